// What the command line and the analysis window share for exchanging numbers: typed values
// checked as their boxes check them, the results' names, and the What-if grid as CSV.
#include <gtest/gtest.h>

#include <charconv>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "model/csv.h"
#include "model/grid_csv.h"
#include "model/inputs.h"
#include "model/result_names.h"
#include "model/typed_value.h"
#include "model/whatif.h"
#include "positions_fixtures.h"
#include "settings_fixtures.h"

namespace gainwise {
namespace {

// One typed text and its outcome. A null error means the text is accepted and position counts;
// otherwise position is unused and error holds the whole message.
struct TypedCase {
    const char* stem;
    const char* text;
    std::int32_t position;  // when accepted
    const char* error;      // what() when not, or nullptr
};

TEST(TypedValue, reads_refuses_and_rounds_as_the_input_box_does) {
    // Positions are scaled per input: 260 becomes 26000 for the purchase price, 7.5 becomes 75 for
    // fg, and 500 animals stay 500. The typed range is checked before scaling, so 0.99 is refused
    // and not rounded up to $1. Rounding and clamping come afterwards: 450.5 goes to the even 450,
    // and a penGain of 0 ends at the bar's minimum of 1.
    const TypedCase cases[] = {
        {"purchPrice", "1000", 100000, nullptr},
        {"purchPrice", "260", 26000, nullptr},  // calves in 2026
        {"purchPrice", "0.5", 0, "Purchase Price is invalid\nuse a number between $1 and $1000 per cwt"},
        {"purchPrice", "0.99", 0, "Purchase Price is invalid\nuse a number between $1 and $1000 per cwt"},
        {"purchPrice", "1", 100, nullptr},
        {"purchPrice", "1000.01", 0, "Purchase Price is invalid\nuse a number between $1 and $1000 per cwt"},
        {"purchPrice", "-1", 0, "Purchase Price is invalid\nuse a number between $1 and $1000 per cwt"},
        {"purchPrice", "", 100, nullptr},  // an emptied box reads its empty-box text, "1"
        {"purchWt", "", 0, "Purchase weight is invalid\nuse a number between 300 and 1000 lbs"},
        {"purchWt", " 450.5 ", 450, nullptr},  // ties to even
        {"purchWt", "451.5", 452, nullptr},
        {"pasCustChg", "0.015", 1, nullptr},  // the product in extended precision lies below 1.5
        {"pasCustChg", "0.025", 3, nullptr},
        {"penGain", "0", 1, nullptr},  // accepted, then clamped to the bar's minimum
        {"fg", "7.5", 75, nullptr},
        {"noAn", "5e2", 500, nullptr},
        {"noAn", "100000", 100000, nullptr},
        {"noAn", "100001", 0, "Number of animals is invalid\nuse a number between 1 and 100000"},
        {"labor", "1000000", 100000000, nullptr},
        {"labor", "1000000.01", 0, "Labor $ is invalid\nuse a number between 0 and $1000000.00"},
        {"sellPrice", "12x", 0, "'12x' is not a valid floating point value"},
        {"sellPrice", "85,5", 0, "'85,5' is not a valid floating point value"},  // never a decimal comma here
        {"sellPrice", "1e400", 0, "Floating point overflow"},
    };
    for (const TypedCase& c : cases) {
        // The pointer is used without a check, so every stem in the table has to be one that
        // findInput knows.
        const InputSpec& input = *findInput(c.stem);
        const std::string where = std::string(c.stem) + " \"" + c.text + "\"";
        try {
            // The two steps work as a pair: typedValue reads and checks the text and throws on
            // refusal, and positionOfValue turns the accepted number into a bar position.
            const std::int32_t position = positionOfValue(input, typedValue(input, c.text, pointDecimalSettings()));
            EXPECT_EQ(c.error, nullptr) << where << " was accepted";
            EXPECT_EQ(position, c.position) << where;
        } catch (const RefusedValue& refused) {
            // If the table expected acceptance, error is null here, and the comparison fails
            // because null differs from any text. An unexpected refusal is therefore reported, not
            // passed over.
            EXPECT_STREQ(refused.what(), c.error) << where;
            // Addresses are compared, so the exception has to refer to the very entry of the input
            // table and not to a copy of it.
            EXPECT_EQ(&refused.input(), &input) << where;
        } catch (const Error& error) {
            EXPECT_STREQ(error.what(), c.error) << where;
        }
    }
    // A file holds what the bar can: an exported $0.50 purchase price imports again.
    EXPECT_EQ(storedValue(*findInput("purchPrice"), "0.5", pointDecimalSettings()), 0.5);
    // Stored values are held to the bar's range, which starts at 0, not to the typed minimum of
    // $1. So 0.5 passes above, and one cent below zero is still refused.
    EXPECT_THROW(storedValue(*findInput("purchPrice"), "-0.01", pointDecimalSettings()), RefusedValue);
    // The regional decimal separator is the caller's choice.
    EXPECT_EQ(typedValue(*findInput("sellPrice"), "85,5", testing::germanLike()), 85.5);
    // The position 175 counts hundredths, so only the separator differs between the two settings.
    EXPECT_EQ(boxText(*findInput("pasGain"), 175, testing::germanLike()), "1,75");
    EXPECT_EQ(boxText(*findInput("pasGain"), 175, pointDecimalSettings()), "1.75");
}

TEST(ResultNames, follow_the_result_order_and_find_each_key) {
    // Collecting the keys in a set lets the size check after the loop reveal duplicates, which
    // would make a lookup by key ambiguous.
    std::set<std::string_view> keys;
    for (int i = 0; i < kResultCount; ++i) {
        const ResultName& name = kResultNames[static_cast<std::size_t>(i)];
        // The table is indexed by the enum value, so an entry out of place would give a result the
        // name of another.
        EXPECT_EQ(static_cast<int>(name.result), i) << name.key;
        // findResult returns a pointer into the table itself. An unknown key gives null, and case
        // counts: NetReturn is not found although netReturn is.
        EXPECT_EQ(findResult(name.key), &name);
        keys.insert(name.key);
    }
    EXPECT_EQ(keys.size(), static_cast<std::size_t>(kResultCount));
    EXPECT_EQ(findResult("NetReturn"), nullptr);
    EXPECT_EQ(resultName(Result::NetReturn).key, "netReturn");
    // The analysis's four follow the twelve, in this order.
    const std::pair<std::string_view, std::string_view> added[] = {
        {"zeroReturnPurchase", "Purchase price for $0 net return, $/cwt"},
        {"zeroReturnSale", "Selling price for $0 net return, $/cwt"},
        {"valueOfGain", "Value of gain, $/cwt"},
        {"costOfGainPerCwt", "Cost of gain, $/cwt"},
    };
    for (std::size_t i = 0; i < std::size(added); ++i) {
        // The added names start right after the shown results, so kShownResultCount is the index
        // of the first of them.
        const ResultName& name = kResultNames[kShownResultCount + i];
        EXPECT_EQ(std::pair(name.key, name.caption), added[i]);
    }
}

using testing::with;

// Reads a number back the way a program would, whatever the locale. The end pointer has to reach
// the end of the text, so trailing characters count as a failure and not as a shorter number.
double readBack(const std::string& text) {
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    EXPECT_TRUE(error == std::errc() && end == text.data() + text.size()) << text;
    return value;
}

TEST(GridCsv, names_both_inputs_shows_box_values_with_a_point_and_cells_unrounded) {
    const Positions base = startupPositions();
    // Out-of-range positions are clamped, in the headings as in the budgets.
    const std::vector<std::int32_t> rows{8450, 200000};
    // -5 lies below the pasture gain's range and 200000 above the purchase price's, so the
    // headings become 0 and 1000, next to 8450 as 84.5.
    const std::vector<std::int32_t> columns{-5, 175, 400};
    const std::string text = gridCsv(base, Slot::purchPrice, rows, Slot::pasGain, columns, Result::NetReturn);

    std::string expected =
        "\"Net return (loss) per head ($ per head); rows: Purch. price, $/cwt ($ per cwt); "
        "columns: Est. daily gain, lbs (lb per day)\",0,1.75,4\r\n";
    // Each heading is paired with the position after clamping, and the cells are computed from
    // those. A grid that clamped its headings but not its budgets would differ.
    for (const auto& [rowHeading, rowPosition] : {std::pair{"84.5", 8450}, std::pair{"1000", 100000}}) {
        expected += rowHeading;
        for (std::int32_t gain : {0, 175, 400}) {
            const double cell =
                computeBudget(with(with(base, Slot::purchPrice, rowPosition), Slot::pasGain, gain))[Result::NetReturn];
            expected += "," + shortestNumber(cell);
            // The shortest text has to give back exactly the same double, so the comparison is
            // exact and nothing is lost by exporting.
            EXPECT_EQ(readBack(shortestNumber(cell)), cell);
        }
        expected += "\r\n";
    }
    EXPECT_EQ(text, expected);

    // The window's cells give the same text.
    const std::vector<BudgetResult> cells = budgetGrid(base, Slot::purchPrice, rows, Slot::pasGain, columns);
    // This form takes budgets already computed and does not need the base. Its cells have to be in
    // the order budgetGrid returns them.
    EXPECT_EQ(gridCsv(Slot::purchPrice, rows, Slot::pasGain, columns, Result::NetReturn, cells), text);
    std::ostringstream streamed;
    writeGridCsv(streamed, base, Slot::purchPrice, rows, Slot::pasGain, columns, Result::NetReturn);
    EXPECT_EQ(streamed.str(), text);
}

TEST(GridCsv, a_cell_whose_budget_faults_before_the_result_is_empty) {
    // No pasture gain: no days at all faults before the average daily gain; pasture days
    // without pen days fault before the cost of gain per pound, after the daily gain.
    const Positions base = with(startupPositions(), Slot::pasGain, 0);
    // The same two values serve both axes, which gives the four combinations of no days, one kind
    // alone and both.
    const std::vector<std::int32_t> days{0, 10};
    // With 10 pen days alone the daily gain is 2.25. Ten idle pasture days beside them halve it to
    // 1.125, and pasture days alone give 0, which is a value and not an empty cell. Only the
    // corner without any days is empty.
    const std::string gain = gridCsv(base, Slot::pasDays, days, Slot::penDays, days, Result::AverageDailyGain);
    // The cost of gain per pound is empty in the whole first column, because without pen days
    // there is no gain to divide by.
    const std::string perLb = gridCsv(base, Slot::pasDays, days, Slot::penDays, days, Result::CostOfGainPerLb);
    const std::string corner =
        "Average daily gain for total program (lb per day); rows: Days on pasture (days); "
        "columns: Days on feed (days)";
    const double penOnly =
        computeBudget(with(with(base, Slot::pasDays, 0), Slot::penDays, 10))[Result::CostOfGainPerLb];
    const double both = computeBudget(with(with(base, Slot::pasDays, 10), Slot::penDays, 10))[Result::CostOfGainPerLb];
    EXPECT_EQ(gain, corner + ",0,10\r\n0,,2.25\r\n10,0,1.125\r\n");
    EXPECT_EQ(perLb,
              "Cost of gain per pound ($ per lb of gain); rows: Days on pasture (days); "
              "columns: Days on feed (days),0,10\r\n0,," +
                  shortestNumber(penOnly) + "\r\n10,," + shortestNumber(both) + "\r\n");
}

TEST(GridCsv, value_of_gain_is_empty_where_the_sale_weight_is_not_above_the_purchase_weight) {
    // At 3% shrink at sale, one day on pasture loses weight; the price for a $0 return is there.
    const Positions base = with(startupPositions(), Slot::penDays, 0);
    const std::vector<std::int32_t> days{1, 100};
    const std::vector<std::int32_t> prices{7500};
    const std::string value = gridCsv(base, Slot::pasDays, days, Slot::sellPrice, prices, Result::ValueOfGain);
    const std::string zero = gridCsv(base, Slot::pasDays, days, Slot::sellPrice, prices, Result::ZeroReturnSale);
    // The selling price is not set here, so the expected cells match only because the single 7500
    // column, $75, equals the start-up price.
    const auto cell = [&](std::int32_t pasDays, Result result) {
        return shortestNumber(computeBudget(with(base, Slot::pasDays, pasDays))[result]);
    };
    EXPECT_EQ(value,
              "\"Value of gain, $/cwt ($ per cwt of gain); rows: Days on pasture (days); columns: Selling price, "
              "$/cwt ($ per cwt)\",75\r\n1,\r\n100," +
                  cell(100, Result::ValueOfGain) + "\r\n");
    // The line ends on both sides tie the match to the whole row for day 1, so a filled cell is
    // required where the value of gain is empty.
    EXPECT_NE(zero.find("\r\n1," + cell(1, Result::ZeroReturnSale) + "\r\n"), std::string::npos);
}

TEST(GridCsv, refuses_what_budget_grid_refuses_and_cells_that_do_not_fit) {
    const std::vector<std::int32_t> two{1, 2};
    // The contents do not matter to these checks, which turn on the number of cells: two rows by
    // two columns need four.
    const std::vector<BudgetResult> four(4);
    // One input cannot vary along both axes, and in the next line kInputCount is one past the last
    // slot. In the third, three cells are too few for the grid.
    EXPECT_THROW(gridCsv(startupPositions(), Slot::fuel, two, Slot::fuel, two, Result::NetReturn), Error);
    EXPECT_THROW(gridCsv(startupPositions(), Slot::fuel, two, kInputCount, two, Result::NetReturn), Error);
    EXPECT_THROW(gridCsv(Slot::fuel, two, Slot::labor, two, Result::NetReturn, std::span(four).first(3)), Error);
    EXPECT_NO_THROW(gridCsv(Slot::fuel, two, Slot::labor, two, Result::NetReturn, four));
}

}  // namespace
}  // namespace gainwise
