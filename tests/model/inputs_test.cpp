/*
 * Checks the constant table kInputs row by row, then the functions that turn its rows into
 * positions and answers. A row ties a slot number to a whole-number bar position, and dividing
 * that position by displayDivisor gives the value shown in the box. The bar's range, the typed
 * range, the start-up position and the what-if step must therefore agree with one another. The
 * tests only read constants, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "model/inputs.h"

namespace gainwise {
namespace {

TEST(InputTable, is_in_slot_order_and_the_slot_names_agree) {
    // The index in this list is the expected slot. It needs kInputCount entries, now 27, because
    // the loop below reads one for each slot.
    const char* stems[] = {"purchPrice", "purchWt",   "sellPrice", "purchShrink", "saleShrink", "interest", "tax",
                           "medCost",    "transFdlt", "transMkt",  "facRep",      "fuel",       "death",    "saleComm",
                           "depr",       "labor",     "misc",      "fg",          "pasGain",    "pasDays",  "pasChg",
                           "pasCustChg", "penGain",   "penDays",   "penFeed",     "penCustChg", "noAn"};
    for (int slot = 0; slot < kInputCount; ++slot) {
        EXPECT_EQ(kInputs[slot].slot, slot);
        EXPECT_EQ(kInputs[slot].stem, stems[slot]) << "slot " << slot;
    }
    EXPECT_EQ(kInputs[Slot::fg].stem, "fg");
    EXPECT_EQ(kInputs[Slot::noAn].stem, "noAn");
}

TEST(InputTable, every_position_the_bar_reaches_passes_the_box_again) {
    for (const InputSpec& input : kInputs) {
        SCOPED_TRACE(std::string(input.stem));
        EXPECT_LT(input.min, input.max);
        // The top of the bar is exactly the highest value the box takes, while the bottom may
        // stand above the lowest.
        EXPECT_EQ(static_cast<double>(input.max) / input.displayDivisor, input.highestTyped);
        EXPECT_GE(static_cast<double>(input.min) / input.displayDivisor, input.lowestTyped);
        // A sell price position of 7500 shows as $75 per cwt and calculates as $0.75 a pound,
        // hence the factor of 100 some rows have.
        EXPECT_TRUE(input.calcDivisor == input.displayDivisor || input.calcDivisor == 100 * input.displayDivisor);
        EXPECT_TRUE(input.emptyText == (input.stem == "purchPrice" ? "1" : "0"));
    }
}

TEST(InputTable, control_names_follow_the_stem_except_the_market_transport_bar) {
    std::set<std::string_view> labels;
    for (const InputSpec& input : kInputs) {
        EXPECT_EQ(input.editName, std::string(input.stem) + "Edit");
        if (input.stem == "transMkt")
            EXPECT_EQ(input.scrollBarName, "transmktScrollBar");
        else
            EXPECT_EQ(input.scrollBarName, std::string(input.stem) + "ScrollBar");
        labels.insert(input.captionLabelName);
    }
    // A set drops duplicates, so 27 entries prove that no two inputs share a caption label.
    EXPECT_EQ(labels.size(), 27u);
}

TEST(InputTable, start_up_keeps_its_three_rates_inside_the_wider_bars_and_leaves_six_bars_where_they_stand) {
    // Where the narrower bars used to stop these three, and no longer at an end.
    EXPECT_EQ(kInputs[Slot::interest].startupPosition(), 1500);
    EXPECT_EQ(kInputs[Slot::death].startupPosition(), 1000);
    EXPECT_EQ(kInputs[Slot::saleComm].startupPosition(), 1000);
    EXPECT_LT(kInputs[Slot::interest].startupPosition(), kInputs[Slot::interest].max);
    EXPECT_LT(kInputs[Slot::death].startupPosition(), kInputs[Slot::death].max);

    std::set<std::string_view> unmoved;
    const Positions startup = startupPositions(), design = designPositions();
    for (const InputSpec& input : kInputs)
        if (startup[input.slot] == design[input.slot]) unmoved.insert(input.stem);
    // Comparing whole sets catches both a bar that starts to move at start-up and one that stops
    // moving.
    EXPECT_EQ(unmoved, (std::set<std::string_view>{"tax", "facRep", "fuel", "depr", "labor", "pasCustChg"}));
}

TEST(InputTable, clamps_requests_into_the_bar_range) {
    // A request beyond either end becomes that end: 0 gives the minimum 1, and 1000000 gives the
    // maximum 100000.
    EXPECT_EQ(kInputs[Slot::noAn].clamp(0), 1);
    EXPECT_EQ(kInputs[Slot::purchWt].clamp(-5), 300);
    EXPECT_EQ(kInputs[Slot::penGain].clamp(0), 1);
    EXPECT_EQ(kInputs[Slot::facRep].clamp(100000001), 100000000);
    EXPECT_EQ(kInputs[Slot::noAn].clamp(1000000), 100000);
}

TEST(InputTable, purchase_price_accepts_every_bar_value_but_refuses_negatives) {
    const InputSpec& price = kInputs[Slot::purchPrice];
    // accepts() follows the bar, which can stand at 0, although the message asks for at least $1.
    EXPECT_TRUE(price.accepts(0));
    EXPECT_TRUE(price.accepts(0.5));
    EXPECT_TRUE(price.accepts(1000));
    EXPECT_FALSE(price.accepts(1000.01));
    EXPECT_FALSE(price.accepts(-0.01));
    EXPECT_EQ(price.rangeLine, "use a number between $1 and $1000 per cwt");
    // What the user types is held to that message; every other input takes its whole range.
    EXPECT_FALSE(price.acceptsTyped(0.99));
    EXPECT_TRUE(price.acceptsTyped(1));
    EXPECT_TRUE(price.acceptsTyped(1000));
    for (const InputSpec& input : kInputs) {
        if (input.slot != Slot::purchPrice) {
            EXPECT_TRUE(input.acceptsTyped(input.lowestTyped)) << input.stem;
        }
    }
}

// What-if tables step from value to value by a whole number of bar positions.
TEST(InputTable, every_what_if_step_is_a_whole_number_of_positions) {
    for (const InputSpec& input : kInputs) {
        SCOPED_TRACE(std::string(input.stem));
        const std::int32_t positions = positionFromValue(input.whatIfStep, input.displayDivisor);
        EXPECT_GT(positions, 0);
        // Dividing back shows that no rounding was hidden: with a divisor of 100, a step of 0.05
        // is 5 positions.
        EXPECT_EQ(static_cast<double>(positions) / input.displayDivisor, input.whatIfStep);
        // Eight steps must fit between the ends of the bar, which leaves room for nine values.
        EXPECT_LE(8 * positions, input.max - input.min);
    }
}

}  // namespace
}  // namespace gainwise
