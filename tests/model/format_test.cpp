/*
 * Checks how numbers, money and dates become text under given settings, and how those settings are
 * read from the system locale. The formatting tests pass their settings in, so they do not depend
 * on the machine. The system tests switch LC_ALL for their own duration, skip when an installed
 * locale is needed and absent, and then format through the settings they read.
 */
#include <gtest/gtest.h>

#include <locale.h>
#include <cstdlib>

#include "model/format.h"
#include "settings_fixtures.h"

namespace gainwise {
namespace {

// One value with its decimals, minimum width and expected text. Short results are padded on the
// left, as 90 is to " 90" at width 3, and longer ones are not cut.
struct NumberCase {
    double value;
    int decimals;
    int width;
    const char* dollarsParentheses;  // "%W.Dn" or, with width 4, "%4.2m" in that setting
};

TEST(NumberFormat, rounds_at_18_digits_then_halves_away_from_zero) {
    const FormatSettings s = testing::dollarsWithParentheses();
    // The sign is settled after rounding, so -0.4 without decimals shows "  0" and not "-0".
    // Rounding can also carry into a new group: 999.995 becomes 1,000.00.
    const NumberCase cases[] = {
        {676.5, 0, 3, "677"},
        {-676.5, 0, 3, "-677"},
        {0.125, 2, 2, "0.13"},
        {0.124999, 2, 2, "0.12"},
        {839.535, 0, 3, "840"},
        {90, 0, 3, " 90"},
        {5, 0, 3, "  5"},
        {0, 0, 3, "  0"},
        {-0.4, 0, 3, "  0"},
        {-0.004, 2, 2, "0.00"},
        {-0.0, 2, 2, "0.00"},
        {999.995, 2, 2, "1,000.00"},
        {1234567.891, 2, 2, "1,234,567.89"},
        {2000, 0, 3, "2,000"},
        {-2000, 0, 3, "-2,000"},
        {0.999, 0, 3, "  1"},
        {1e20, 0, 3, "100,000,000,000,000,000,000"},
    };
    for (const NumberCase& c : cases)
        EXPECT_EQ(formatNumber(c.value, c.decimals, c.width, s), c.dollarsParentheses)
            << c.value << " with " << c.decimals << " decimals";
}

TEST(NumberFormat, decimals_stored_just_below_a_half_round_down) {
    // 2.675 is stored as 2.67499999999999982...: its 18 digits stay below the half, as do
    // those of 0.285 (0.28499999999999997...) and 1.005 (1.00499999999999989...).
    EXPECT_EQ(formatNumber(2.675, 2, 2, FormatSettings{}), "2.67");
    EXPECT_EQ(formatNumber(0.285, 2, 2, FormatSettings{}), "0.28");
    EXPECT_EQ(formatNumber(1.005, 2, 2, FormatSettings{}), "1.00");
    // 0.30000000000000004 has its 18th digit at ...000444: rounds to 0.3 cleanly.
    EXPECT_EQ(formatNumber(0.1 + 0.2, 2, 2, FormatSettings{}), "0.30");
}

struct MoneyCase {
    double value;
    const char* parentheses;
    const char* minus;
    const char* german;
};

TEST(MoneyFormat, follows_the_currency_form_of_each_setting) {
    // Each row gives one value in three settings, so a change to rounding shows in every column
    // and a change to sign placement in one.
    const MoneyCase cases[] = {
        {44.4795, "$44.48", "$44.48", "44,48 \u20AC"},
        {-86.93, "($86.93)", "-$86.93", "-86,93 \u20AC"},
        {1234.5, "$1,234.50", "$1,234.50", "1.234,50 \u20AC"},
        {-1234567.891, "($1,234,567.89)", "-$1,234,567.89", "-1.234.567,89 \u20AC"},
        {0, "$0.00", "$0.00", "0,00 \u20AC"},
        // A loss smaller than half a cent shows as zero, without the negative form.
        {-0.004999, "$0.00", "$0.00", "0,00 \u20AC"},
        {-0.005, "($0.01)", "-$0.01", "-0,01 \u20AC"},
    };
    for (const MoneyCase& c : cases) {
        EXPECT_EQ(formatMoney(c.value, 2, 4, testing::dollarsWithParentheses()), c.parentheses) << c.value;
        EXPECT_EQ(formatMoney(c.value, 2, 4, testing::dollarsWithMinus()), c.minus) << c.value;
        EXPECT_EQ(formatMoney(c.value, 2, 4, testing::germanLike()), c.german) << c.value;
    }
}

TEST(MoneyFormat, places_the_sign_as_each_posix_position_says) {
    // The default settings put the symbol first without a space, which is why positions 1 and 3
    // give the same text.
    FormatSettings s;
    const std::pair<int, const char*> cases[] = {
        {0, "($5.00)"}, {1, "-$5.00"}, {2, "$5.00-"}, {3, "-$5.00"}, {4, "$-5.00"}};
    for (auto [position, expected] : cases) {
        s.negativeSignPosition = position;
        EXPECT_EQ(formatMoney(-5, 2, 4, s), expected) << position;
    }
    // With the symbol after the amount, position 4 puts the sign behind the symbol, so "$-5.00"
    // turns into "5.00 $-".
    s.symbolBeforeNegative = false;
    s.spaceWithNegative = true;
    s.negativeSignPosition = 4;
    EXPECT_EQ(formatMoney(-5, 2, 4, s), "5.00 $-");
}

TEST(DateFormat, writes_day_without_zero_short_month_and_four_digit_year) {
    // The fields count as the C library does, years from 1900 and months from 0, so month 0 is
    // January and month 2 below is March.
    std::tm date{};
    date.tm_year = 2027 - 1900;
    date.tm_mon = 0;
    date.tm_mday = 7;
    EXPECT_EQ(formatDate(date, FormatSettings{}), "7 Jan 2027");
    date.tm_mon = 2;
    date.tm_mday = 31;
    EXPECT_EQ(formatDate(date, testing::germanLike()), "31 M\u00E4r 2027");
}

// Sets LANG/LC_ALL for one test and puts them back.
class ScopedLocaleEnvironment {
public:
    // Setting LC_ALL is enough, because it overrides LANG and the single LC_ variables.
    explicit ScopedLocaleEnvironment(const char* name) {
        // The old value is copied at once, since the pointer from getenv may go stale when setenv
        // replaces the variable. The comma makes both assignments depend on the if.
        if (const char* old = std::getenv("LC_ALL")) oldLcAll_ = old, hadLcAll_ = true;
        setenv("LC_ALL", name, 1);
    }
    ~ScopedLocaleEnvironment() {
        // The flag tells a variable that was unset from one that was empty: the first is removed
        // again, the second gets its empty text back.
        if (hadLcAll_)
            setenv("LC_ALL", oldLcAll_.c_str(), 1);
        else
            unsetenv("LC_ALL");
    }

private:
    std::string oldLcAll_;
    bool hadLcAll_ = false;
};

bool localeInstalled(const char* name) {
    // Creating a locale object tests whether the name is available without switching the process
    // to it. The object has to be freed again.
    locale_t locale = newlocale(LC_ALL_MASK, name, static_cast<locale_t>(nullptr));
    if (locale == static_cast<locale_t>(nullptr)) return false;
    freelocale(locale);
    return true;
}

TEST(SystemSettings, read_the_us_english_locale) {
    if (!localeInstalled("en_US.UTF-8")) GTEST_SKIP() << "en_US.UTF-8 is not generated (script/test makes it)";
    // The guard needs a name: an unnamed temporary would restore the environment before fromSystem
    // reads it.
    ScopedLocaleEnvironment environment("en_US.UTF-8");
    const FormatSettings s = FormatSettings::fromSystem();
    EXPECT_EQ(s.decimalSeparator, ".");
    EXPECT_EQ(s.thousandsSeparator, ",");
    EXPECT_EQ(s.currencySymbol, "$");
    EXPECT_EQ(formatMoney(-86.93, 2, 4, s), "-$86.93");
    EXPECT_EQ(formatMoney(1234.5, 2, 4, s), "$1,234.50");
    EXPECT_EQ(s.shortMonthNames[11], "Dec");
}

TEST(SystemSettings, read_the_german_locale_when_present) {
    if (!localeInstalled("de_DE.UTF-8")) GTEST_SKIP() << "de_DE.UTF-8 is not generated";
    ScopedLocaleEnvironment environment("de_DE.UTF-8");
    const FormatSettings s = FormatSettings::fromSystem();
    EXPECT_EQ(s.decimalSeparator, ",");
    EXPECT_EQ(formatMoney(1234.5, 2, 4, s), "1.234,50 \u20AC");
    EXPECT_EQ(formatMoney(-86.93, 2, 4, s), "-86,93 \u20AC");
    EXPECT_EQ(s.shortMonthNames[2], "M\u00E4r");
}

TEST(SystemSettings, fall_back_to_dollars_in_the_c_locale_and_leave_the_process_locale_alone) {
    ScopedLocaleEnvironment environment("C");
    const char* before = setlocale(LC_ALL, nullptr);
    // A null argument only asks for the current locale. The answer is copied because a later
    // setlocale call may overwrite the returned string.
    const std::string processLocale = before ? before : "";
    const FormatSettings s = FormatSettings::fromSystem();
    EXPECT_EQ(s.decimalSeparator, ".");
    // The C locale has no grouping and no currency symbol, so the separator stays empty while the
    // money text falls back to the dollar sign.
    EXPECT_EQ(s.thousandsSeparator, "");
    EXPECT_EQ(formatMoney(-86.93, 2, 4, s), "-$86.93");
    EXPECT_EQ(s.shortMonthNames[0], "Jan");
    EXPECT_EQ(setlocale(LC_ALL, nullptr), processLocale);
}

}  // namespace
}  // namespace gainwise
