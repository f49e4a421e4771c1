// Today's prices and costs, from the boxes to the data file and CSV and back: a 2026 purchase
// and a scenario with every input at its maximum. Also: a data file written while the bars had
// their earlier, narrower ranges opens with the same positions.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "model/budget.h"
#include "model/comparison.h"
#include "model/inputs.h"
#include "model/typed_value.h"
#include "model/whatif.h"
#include "storage/scenario_csv.h"
#include "storage/scenario_file.h"
#include "storage_fixtures.h"
#include "tests/model/settings_fixtures.h"
#include "tests/storage/market_2026.h"

namespace gainwise {
namespace {

using testing::kMarket2026;
using testing::kMarket2026Positions;

using Labels = std::vector<std::pair<std::string, std::string>>;

using testing::dayOf;

Positions maxima() {
    Positions positions{};
    for (const InputSpec& input : kInputs) positions[static_cast<std::size_t>(input.slot)] = input.max;
    return positions;
}

// The positions a bar takes for what a stored record holds, as OPEN sets them.
Positions opened(const ScenarioRecord& record) {
    Positions positions{};
    for (const InputSpec& input : kInputs)
        positions[static_cast<std::size_t>(input.slot)] =
            input.clamp(record.slots[static_cast<std::size_t>(input.slot)]);
    return positions;
}

void expectSameBudget(const BudgetResult& actual, const BudgetResult& expected, const std::string& where) {
    EXPECT_EQ(actual.fault, expected.fault) << where;
    EXPECT_EQ(actual.resultsReached, expected.resultsReached) << where;
    EXPECT_EQ(actual.results, expected.results) << where;
}

class Market2026 : public testing::StorageTest {};

TEST_F(Market2026, every_value_of_the_2026_purchase_is_accepted_as_typed_in_either_regional_setting) {
    for (const auto& [stem, text] : kMarket2026) {
        const InputSpec& input = *findInput(stem);
        SCOPED_TRACE(std::string(stem) + " = " + std::string(text));
        EXPECT_EQ(positionOfValue(input, typedValue(input, text, testing::dollarsWithMinus())),
                  kMarket2026Positions[static_cast<std::size_t>(input.slot)]);
        std::string german(text);
        for (char& c : german)
            if (c == '.') c = ',';
        EXPECT_EQ(positionOfValue(input, typedValue(input, german, testing::germanLike())),
                  kMarket2026Positions[static_cast<std::size_t>(input.slot)]);
        // The box shows what was typed.
        EXPECT_EQ(boxText(input, kMarket2026Positions[static_cast<std::size_t>(input.slot)], pointDecimalSettings()),
                  text);
    }
}

TEST_F(Market2026, the_2026_purchase_budgets_saves_opens_grids_solves_compares_and_goes_through_csv) {
    const Positions positions = kMarket2026Positions;

    // The twelve results as the labels show them. By hand: 490 lb bought for $1,274.00,
    // 923.44 lb sold for $2,123.91, $200 a head of facility repair, fuel and labor.
    const Labels expected{
        {"dateLabel", "16 Dec 2026"},  {"saleWtlabel", "923"},
        {"FeedConLabel", "0.88"},      {"daysLabel", "210"},
        {"ADGLabel", "2.20"},          {"ttlIntLabel", "$89.72"},
        {"costHdLabel", "$2,210.11"},  {"costGainTtlLabel", "$936.11"},
        {"costGainDayLabel", "$4.46"}, {"costGainLbLabel", "$2.03"},
        {"returnLabel", "-$86.20"},    {"bepLabel", "$237.56"},
        {"besLabel", "$239.33"},
    };
    const BudgetTexts texts = budgetTexts(positions, testing::dollarsWithMinus(), dayOf(2026, 12, 16));
    EXPECT_EQ(texts.labels, expected);
    EXPECT_EQ(texts.fault, "");
    EXPECT_EQ(budgetTexts(positions, testing::germanLike(), dayOf(2026, 12, 16)).labels[6].second, "2.210,11 \u20AC");
    const BudgetResult budget = computeBudget(positions);

    // Saved and opened again: the same positions, the same budget.
    ScenarioFile file(dataPath());
    file.open();
    file.append({"Steers fall 2026", positions});
    const ScenarioRecord stored = file.read(file.find("Steers fall 2026").at(0));
    EXPECT_EQ(stored.slots, positions);
    EXPECT_EQ(opened(stored), positions);

    // A What-if grid around it: $240 to $280 bought, $210 to $250 sold, the middle cell is the scenario.
    const std::vector<std::int32_t> bought = evenlySpacedPositions(Slot::purchPrice, 240, 280, 5);
    const std::vector<std::int32_t> sold = evenlySpacedPositions(Slot::sellPrice, 210, 250, 5);
    EXPECT_EQ(bought, (std::vector<std::int32_t>{24000, 25000, 26000, 27000, 28000}));
    const std::vector<BudgetResult> grid = budgetGrid(positions, Slot::purchPrice, bought, Slot::sellPrice, sold);
    ASSERT_EQ(grid.size(), 25u);
    expectSameBudget(grid[2 * 5 + 2], budget, "the middle cell");
    EXPECT_GT(grid[2 * 5 + 4][Result::NetReturn], 0);  // sold at $250 it pays
    EXPECT_LT(grid[4 * 5 + 0][Result::NetReturn], grid[0 * 5 + 0][Result::NetReturn]);

    // Solving: the selling price for no loss lies above $230, and the labor bill that leaves
    // $50 a head is found on a bar of 100,000,001 positions.
    const std::optional<std::int32_t> breakeven = solveFor(positions, Slot::sellPrice, Result::NetReturn, 0);
    ASSERT_TRUE(breakeven.has_value());
    const auto returnWith = [&](int slot, std::int32_t position) {
        Positions changed = positions;
        changed[static_cast<std::size_t>(slot)] = position;
        return computeBudget(changed)[Result::NetReturn];
    };
    EXPECT_GT(*breakeven, 23000);
    EXPECT_LT(returnWith(Slot::sellPrice, *breakeven - 1), 0);
    EXPECT_GE(returnWith(Slot::sellPrice, *breakeven + 1), 0);
    const std::optional<std::int32_t> labor = solveFor(positions, Slot::labor, Result::NetReturn, 50);
    ASSERT_TRUE(labor.has_value());
    EXPECT_LT(*labor, positions[Slot::labor]);
    EXPECT_GE(returnWith(Slot::labor, *labor - 1), 50);
    EXPECT_LE(returnWith(Slot::labor, *labor + 1), 50);

    // Compare shows it as it was saved.
    const ComparedScenario compared = compareScenario("Steers fall 2026", stored.slots);
    EXPECT_EQ(compared.positions, positions);
    expectSameBudget(compared.budget, budget, "compared");

    // Exported as the boxes show it, imported into another file as the same record.
    const std::string csv = exportScenarios(dataPath());
    EXPECT_NE(csv.find("\r\nSteers fall 2026,260,500,230,2,3,8,2,25,12,15,9000,6000,2,3,15000,45000,10,6.5,1.6,120,"
                       "35,0,3,90,280,0.45,300\r\n"),
              std::string::npos)
        << csv;
    const ImportReport imported = importScenarios(csv, in("copy.dat"));
    EXPECT_TRUE(imported.problems.empty()) << (imported.problems.empty() ? "" : describe(imported.problems[0]));
    EXPECT_EQ(imported.added, 1u);
    EXPECT_EQ(testing::fileBytes(in("copy.dat")), testing::fileBytes(dataPath()));
}

TEST_F(Market2026, every_input_at_its_maximum_budgets_and_survives_the_file_csv_grid_and_solve) {
    const Positions top = maxima();
    // The results as computed: no fault, every label written.
    const Labels expected{
        {"dateLabel", "16 Dec 2026"},
        {"saleWtlabel", "3,533"},
        {"FeedConLabel", "29.20"},
        {"daysLabel", "730"},
        {"ADGLabel", "4.00"},
        {"ttlIntLabel", "$26,578.00"},
        {"costHdLabel", "$83,440.47"},
        {"costGainTtlLabel", "$74,240.47"},
        {"costGainDayLabel", "$101.70"},
        {"costGainLbLabel", "$25.42"},
        {"returnLabel", "-$48,112.47"},
        {"bepLabel", "-$3,891.25"},
        {"besLabel", "$2,361.88"},
    };
    const BudgetTexts texts = budgetTexts(top, testing::dollarsWithMinus(), dayOf(2026, 12, 16));
    EXPECT_EQ(texts.labels, expected);
    EXPECT_EQ(texts.fault, "");
    EXPECT_EQ(budgetTexts(top, testing::germanLike(), dayOf(2026, 12, 16)).labels[10].second, "-48.112,47 \u20AC");

    // Every box text reads back as its position.
    for (const InputSpec& input : kInputs) {
        const std::string text = boxText(input, input.max, pointDecimalSettings());
        EXPECT_EQ(positionOfValue(input, typedValue(input, text, pointDecimalSettings())), input.max) << text;
    }

    ScenarioFile file(dataPath());
    file.open();
    file.append({"Everything at the top", top});
    EXPECT_EQ(opened(file.read(0)), top);
    const ImportReport imported = importScenarios(exportScenarios(dataPath()), in("copy.dat"));
    EXPECT_EQ(imported.added, 1u);
    EXPECT_EQ(testing::fileBytes(in("copy.dat")), testing::fileBytes(dataPath()));

    // Grids reach the top of both bars; solving over every bar finds a position in range.
    const std::vector<std::int32_t> labor = evenlySpacedPositions(Slot::labor, 0, 1000000, 3);
    const std::vector<std::int32_t> head = evenlySpacedPositions(Slot::noAn, 1, 100000, 3);
    const std::vector<BudgetResult> grid = budgetGrid(top, Slot::labor, labor, Slot::noAn, head);
    expectSameBudget(grid.back(), computeBudget(top), "the top corner");
    for (const InputSpec& input : kInputs) {
        const std::optional<std::int32_t> found = solveFor(top, input.slot, Result::NetReturn, 0);
        ASSERT_TRUE(found.has_value()) << input.stem;
        EXPECT_GE(*found, input.min) << input.stem;
        EXPECT_LE(*found, input.max) << input.stem;
    }
}

// The bars' ranges before they were widened for today's prices: what older files hold.
struct EarlierRange {
    int slot;
    std::int32_t min, max;
};
constexpr EarlierRange kEarlierRanges[] = {
    {Slot::purchPrice, 0, 13000}, {Slot::purchWt, 300, 800},  {Slot::sellPrice, 0, 12000}, {Slot::purchShrink, 0, 800},
    {Slot::saleShrink, 0, 800},   {Slot::interest, 0, 1500},  {Slot::tax, 0, 1000},        {Slot::medCost, 0, 4000},
    {Slot::transFdlt, 0, 3000},   {Slot::transMkt, 0, 3000},  {Slot::facRep, 0, 500000},   {Slot::fuel, 0, 500000},
    {Slot::death, 0, 1000},       {Slot::saleComm, 0, 1000},  {Slot::depr, 0, 50000},      {Slot::labor, 0, 500000},
    {Slot::misc, 0, 50000},       {Slot::fg, 0, 400},         {Slot::pasGain, 0, 400},     {Slot::pasDays, 0, 300},
    {Slot::pasChg, 0, 2000},      {Slot::pasCustChg, 0, 200}, {Slot::penGain, 1, 400},     {Slot::penDays, 0, 300},
    {Slot::penFeed, 0, 25000},    {Slot::penCustChg, 0, 200}, {Slot::noAn, 1, 1000},
};

TEST_F(Market2026, a_file_written_with_the_earlier_ranges_opens_with_the_same_positions) {
    std::vector<ScenarioRecord> records(3);
    for (const EarlierRange& range : kEarlierRanges) {
        records[0].slots[static_cast<std::size_t>(range.slot)] = range.min;
        records[1].slots[static_cast<std::size_t>(range.slot)] = range.max;
    }
    records[2].slots = startupPositions();
    std::mt19937 generator(2026);
    for (int n = 0; n < 200; ++n) {
        ScenarioRecord record;
        for (const EarlierRange& range : kEarlierRanges)
            record.slots[static_cast<std::size_t>(range.slot)] =
                std::uniform_int_distribution<std::int32_t>(range.min, range.max)(generator);
        records.push_back(record);
    }
    std::string bytes;
    for (std::size_t i = 0; i < records.size(); ++i) {
        records[i].name = "Earlier " + std::to_string(i);
        bytes += testing::asString(encodeRecord(records[i]));
    }
    testing::putFileBytes(dataPath(), bytes);  // 140 bytes a record, as before

    ScenarioFile file(dataPath());
    file.open();
    ASSERT_EQ(file.recordCount(), records.size());
    for (std::size_t i = 0; i < records.size(); ++i) EXPECT_EQ(opened(file.read(i)), records[i].slots) << i;
    // The start-up scenario saved by the earlier program budgets as the start-up scenario does.
    expectSameBudget(computeBudget(opened(file.read(2))), computeBudget(startupPositions()), "start-up");
}

TEST_F(Market2026, a_slot_beyond_the_new_ranges_is_clamped_on_opening) {
    struct Case {
        int slot;
        std::int32_t stored, opened;
    };
    const Case cases[] = {
        {Slot::purchPrice, 100001, 100000},
        {Slot::purchPrice, -1, 0},
        {Slot::purchWt, 1001, 1000},
        {Slot::purchWt, 0, 300},
        {Slot::labor, INT_MAX, 100000000},
        {Slot::depr, 10000001, 10000000},
        {Slot::noAn, 0, 1},
        {Slot::noAn, 100001, 100000},
        {Slot::pasDays, 366, 365},
        {Slot::penGain, INT_MIN, 1},
        {Slot::interest, 3001, 3000},
        {Slot::death, 2501, 2500},
    };
    for (const Case& c : cases) {
        ScenarioRecord record{"Beyond", startupPositions()};
        record.slots[static_cast<std::size_t>(c.slot)] = c.stored;
        ScenarioFile file(dataPath());
        file.open();
        const std::size_t index = file.append(record);
        Positions expected = startupPositions();
        expected[static_cast<std::size_t>(c.slot)] = c.opened;
        EXPECT_EQ(opened(file.read(index)), expected)
            << kInputs[static_cast<std::size_t>(c.slot)].stem << " " << c.stored;
    }
}

}  // namespace
}  // namespace gainwise
