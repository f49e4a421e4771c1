/*
 * Checks the conversions between typed text, double values and integer positions. textToFloat
 * turns text into a double or throws Error, positionFromValue scales that double by a divisor and
 * rounds it to a 32-bit position, and displayText goes the other way. Most tests walk a table and
 * name the failing row; the last one chains all three calls into a round trip. Separators come
 * from the FormatSettings passed to each call.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <string>

#include "model/model.h"
#include "settings_fixtures.h"

namespace gainwise {
namespace {

struct AcceptedText {
    const char* text;
    double value;
};

// Spaces around the number are skipped, a lone separator counts as zero, and an exponent mark
// without digits adds nothing, so "5e-" is 5. A value too small for a double, such as 1e-400,
// becomes 0 instead of an error.
TEST(TypedText, accepts_the_number_grammar) {
    const AcceptedText cases[] = {
        {"85", 85},
        {"85.5", 85.5},
        {"  475  ", 475},
        {"+3", 3},
        {"-0.5", -0.5},
        {".", 0},
        {"-.", 0},
        {"+.", 0},
        {"5.", 5},
        {".25", 0.25},
        {"5e", 5},
        {"5E2", 500},
        {"5e+", 5},
        {"5e-", 5},
        {"1.5e-1", 0.15},
        {"0.015", 0.015},
        {"007", 7},
        {"1e-400", 0},
        {"   .", 0},
        {"90.0", 90},
        {"1.7976931348623157e308", 1.7976931348623157e308},
        {"0.1000000000000000055511151231257827", 0.1},
    };
    // The comparison is exact, with no tolerance, so "1.5e-1" must give the very double that the
    // literal 0.15 gives.
    for (const AcceptedText& c : cases)
        EXPECT_EQ(textToFloat(c.text, FormatSettings{}), c.value) << '"' << c.text << '"';
}

struct RefusedText {
    const char* text;
    const char* message;
};

// Only the space is skipped, not the tab, and group separators are refused even where they would
// be well placed, as in "1,000". Size errors come in two kinds: 1e309 and 1e4932 exceed a double
// but fit the 80-bit extended range and report overflow, while 2e4933 exceeds that range too and
// is reported as invalid text.
TEST(TypedText, refuses_everything_else_with_the_whole_text_in_the_message) {
    const RefusedText cases[] = {
        {"12x", "'12x' is not a valid floating point value"},
        {"", "'' is not a valid floating point value"},
        {" ", "' ' is not a valid floating point value"},
        {"-", "'-' is not a valid floating point value"},
        {"1,5", "'1,5' is not a valid floating point value"},
        {"1,000", "'1,000' is not a valid floating point value"},
        {"e5", "'e5' is not a valid floating point value"},
        {"\t5", "'\t5' is not a valid floating point value"},
        {"5 5", "'5 5' is not a valid floating point value"},
        {"--5", "'--5' is not a valid floating point value"},
        {"$85", "'$85' is not a valid floating point value"},
        {"0x10", "'0x10' is not a valid floating point value"},
        {"inf", "'inf' is not a valid floating point value"},
        {"nan", "'nan' is not a valid floating point value"},
        {"5e5e", "'5e5e' is not a valid floating point value"},
        {"2e4933", "'2e4933' is not a valid floating point value"},
        {"1e99999999999999", "'1e99999999999999' is not a valid floating point value"},
        {"1e309", "Floating point overflow"},
        {"-1.8e308", "Floating point overflow"},
        {"1e4932", "Floating point overflow"},
    };
    for (const RefusedText& c : cases) {
        try {
            textToFloat(c.text, FormatSettings{});
            ADD_FAILURE() << '"' << c.text << "\" was accepted";
        } catch (const Error& error) {
            // Compares characters; EXPECT_EQ on two char pointers would compare addresses.
            EXPECT_STREQ(error.what(), c.message);
        }
    }
}

TEST(TypedText, quotes_a_nul_character_as_its_symbol_so_that_the_message_goes_on) {
    try {
        // The explicit length 5 keeps both NULs in the string; built from the pointer alone it
        // would end at "12".
        textToFloat(std::string("12\0x\0", 5), FormatSettings{});
        ADD_FAILURE() << "accepted";
    } catch (const Error& error) {
        EXPECT_STREQ(error.what(), "'12\u2400x\u2400' is not a valid floating point value");
    }
}

TEST(TypedText, reads_the_regional_separator_and_not_the_c_library_locale) {
    const FormatSettings german = testing::germanLike();
    EXPECT_EQ(textToFloat("1,5", german), 1.5);
    EXPECT_EQ(textToFloat(",", german), 0);
    // The full stop is the German group separator, and it is refused rather than skipped, which
    // would have read 15.
    EXPECT_THROW(textToFloat("1.5", german), Error);
    // Whatever the process locale says, the settings decide.
    const char* previous = std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    EXPECT_EQ(textToFloat("2.25", FormatSettings{}), 2.25);
    EXPECT_EQ(displayText(225, 100, FormatSettings{}), "2.25");
    // setlocale returns null when it cannot switch, leaving the locale untouched, so only a
    // successful switch is undone.
    if (previous) std::setlocale(LC_NUMERIC, "C");
}

struct PositionCase {
    double value;
    int divisor;
    std::int32_t position;
};

// Halves go to the even neighbour: 0.125 x 100 = 12.5 gives 12, 0.375 x 100 = 37.5 gives 38. A
// product rounded to double first would turn 0.015 x 100 into exactly 1.5, hence 2 instead of 1.
// Products beyond 32 bits stop at the nearest limit.
TEST(TypedText, position_is_the_extended_product_rounded_to_even) {
    const PositionCase cases[] = {
        {0.125, 100, 12},
        {0.375, 100, 38},
        {450.5, 1, 450},
        {451.5, 1, 452},
        // 0.015 and 0.025 are stored just below and above: the exact product decides.
        {0.015, 100, 1},
        {0.025, 100, 3},
        {85.5, 100, 8550},
        {7.5, 10, 75},
        {0, 100, 0},
        {-0.0, 100, 0},
        {130, 100, 13000},
        {0.004, 100, 0},
        {1e12, 100, 2147483647},
        {-1e12, 1, -2147483647 - 1},
    };
    for (const PositionCase& c : cases)
        EXPECT_EQ(positionFromValue(c.value, c.divisor), c.position) << c.value << " x " << c.divisor;
}

// text is expected under default settings, german under germanLike; both show position / divisor.
struct DisplayCase {
    std::int32_t position;
    int divisor;
    const char* text;
    const char* german;
};

// Trailing zeros are dropped and no group separators appear, so 99999999 / 100 is "999999.99". A
// very small value switches to exponent form, as 1 / 1000000 does.
TEST(TypedText, display_text_is_the_general_format_with_15_digits) {
    const DisplayCase cases[] = {
        {8500, 100, "85", "85"},
        {8550, 100, "85.5", "85,5"},
        {1, 100, "0.01", "0,01"},
        {0, 100, "0", "0"},
        {500000, 100, "5000", "5000"},
        {75, 10, "7.5", "7,5"},
        {475, 1, "475", "475"},
        {12, 100, "0.12", "0,12"},
        {13000, 100, "130", "130"},
        {1, 10, "0.1", "0,1"},
        {-5, 100, "-0.05", "-0,05"},
        {499999, 100, "4999.99", "4999,99"},
        {99999999, 100, "999999.99", "999999,99"},  // the widest text of the largest bars
        {100000000, 100, "1000000", "1000000"},
        {2147483647, 1, "2147483647", "2147483647"},
        {1, 1000000, "1E-6", "1E-6"},
    };
    for (const DisplayCase& c : cases) {
        EXPECT_EQ(displayText(c.position, c.divisor, FormatSettings{}), c.text) << c.position;
        EXPECT_EQ(displayText(c.position, c.divisor, testing::germanLike()), c.german) << c.position;
    }
}

TEST(TypedText, every_bar_position_survives_the_trip_through_its_box) {
    // What the bar writes into the box must read back as the same position, up to the
    // 100,000,000 positions of the largest bars.
    const auto survives = [](std::int32_t position, int divisor) {
        const std::string text = displayText(position, divisor, FormatSettings{});
        // ASSERT_EQ leaves only the lambda, so the loops go on to the next position after a
        // mismatch.
        ASSERT_EQ(positionFromValue(textToFloat(text, FormatSettings{}), divisor), position) << text;
    };
    for (int divisor : {1, 10, 100}) {
        // Steps of 37, and 9973 below, share no factor with 100, so the samples run through every
        // pair of final digits.
        for (std::int32_t position = 0; position <= 500000; position += (position < 2000 ? 1 : 37))
            survives(position, divisor);
        for (std::int32_t position = 500000; position <= 100000000; position += 9973) survives(position, divisor);
        // The top 2001 positions are all tried, since the largest values leave the fewest spare
        // digits for the fraction.
        for (std::int32_t position = 99998000; position <= 100000000; ++position) survives(position, divisor);
    }
}

}  // namespace
}  // namespace gainwise
