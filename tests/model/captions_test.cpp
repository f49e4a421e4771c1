/*
 * Checks the caption tables for inputs, results and analysis figures: that they line up with the
 * tables they describe, follow common wording rules and come out in the user's currency. The rules
 * run over the raw table entries, where '$' is a placeholder, while the lookups by slot, result or
 * key are checked on finished captions with the currency filled in. One test also computes a
 * budget to prove that two similar captions name the right weights. The last covers breaking
 * captions into lines.
 */
#include "model/captions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "model/inputs.h"
#include "model/result_names.h"
#include "model/risk.h"
#include "settings_fixtures.h"
#include "tests/storage/market_2026.h"

namespace gainwise {
namespace {

// Gathers the three tables so that a rule is written once and covers new entries too. It keeps
// pointers, so the entries must outlive this call, including those from figureCaptions().
std::vector<const CaptionText*> everyEntry() {
    std::vector<const CaptionText*> all;
    for (const CaptionText& text : kInputCaptions) all.push_back(&text);
    for (const CaptionText& text : kResultCaptions) all.push_back(&text);
    for (const CaptionText& text : figureCaptions()) all.push_back(&text);
    return all;
}

// Captions are looked up by index, so a row in the wrong place would put one input's caption on
// another. Comparing keys at each index catches that.
TEST(Captions, follow_the_input_table_and_the_result_names_key_for_key) {
    for (const InputSpec& input : kInputs) EXPECT_EQ(kInputCaptions[input.slot].key, input.stem);
    for (const ResultName& name : kResultNames)
        EXPECT_EQ(kResultCaptions[static_cast<std::size_t>(name.result)].key, name.key);
}

// The analysis window once listed "Expected daily gain , lbs": no caption has a blank before a
// comma, a doubled or an outer blank, and each reads apart from every other.
TEST(Captions, are_tidy_unique_and_explained) {
    // Uniqueness is checked across the three tables together, so an input and a result may not
    // share a caption or a key either.
    std::set<std::string_view> captions, keys;
    for (const CaptionText* text : everyEntry()) {
        SCOPED_TRACE(std::string(text->key));
        for (const std::string_view part : {text->caption, text->unit, text->tooltip}) {
            EXPECT_FALSE(part.empty());
            EXPECT_EQ(part.find(" ,"), std::string_view::npos) << part;
            EXPECT_EQ(part.find("  "), std::string_view::npos) << part;
            EXPECT_NE(part.front(), ' ');
            EXPECT_NE(part.back(), ' ');
            // The unit is written "lb" in singular and plural alike.
            EXPECT_EQ(part.find("lbs"), std::string_view::npos) << part;
        }
        EXPECT_EQ(text->tooltip.back(), '.');
        // insert() reports false in second when the text is already in the set, which marks a
        // duplicate.
        EXPECT_TRUE(captions.insert(text->caption).second) << text->caption;
        EXPECT_TRUE(keys.insert(text->key).second);
    }
}

TEST(Captions, name_the_phase_of_every_pasture_and_pen_input) {
    for (const InputSpec& input : kInputs) {
        const std::string_view caption = kInputCaptions[input.slot].caption;
        SCOPED_TRACE(std::string(caption));
        // Comparing two truth values checks both directions: a pasture input must have the prefix,
        // and any other input must not.
        EXPECT_EQ(caption.starts_with("Pasture: "), input.group == InputGroup::Pasture);
        EXPECT_EQ(caption.starts_with("Pen: "), input.group == InputGroup::Pen);
    }
    const FormatSettings dollars = testing::dollarsWithMinus();
    EXPECT_EQ(inputCaption(Slot::pasGain, dollars).caption, "Pasture: daily gain, lb");
    EXPECT_EQ(inputCaption(Slot::penGain, dollars).caption, "Pen: daily gain, lb");
    EXPECT_EQ(inputCaption(Slot::pasCustChg, dollars).caption, "Pasture: custom charges, $/hd/day");
    EXPECT_EQ(inputCaption(Slot::penCustChg, dollars).caption, "Pen: custom charges, $/hd/day");
    // Dropping the phase also makes the next letter a capital: "Pen: daily gain, lb" becomes
    // "Daily gain, lb". A caption without a phase comes back unchanged, as the last of these lines
    // shows.
    EXPECT_EQ(withoutPhase(kInputCaptions[Slot::penGain].caption), "Daily gain, lb");
    EXPECT_EQ(withoutPhase(kResultCaptions[static_cast<int>(Result::FeedUse)].caption), "Feed use, tons/hd");
    EXPECT_EQ(withoutPhase("Selling price, $/cwt"), "Selling price, $/cwt");
}

// '$' in the tables stands for the currency, so it never stands before an amount; a caption
// naming money has a unit naming it, and the other way round.
TEST(Captions, write_money_in_the_currency_of_the_regional_settings) {
    for (const CaptionText* text : everyEntry())
        for (const std::string_view part : {text->caption, text->unit, text->tooltip})
            for (std::size_t at = part.find('$'); at != std::string_view::npos; at = part.find('$', at + 1))
                EXPECT_FALSE(at + 1 < part.size() && std::isdigit(static_cast<unsigned char>(part[at + 1]))) << part;
    // Both searches must agree, so the test fails if '$' stands in the caption but not in the
    // unit, or in the unit but not in the caption.
    for (const CaptionText& text : kInputCaptions)
        EXPECT_EQ(text.caption.find('$') != std::string_view::npos, text.unit.find('$') != std::string_view::npos)
            << text.key;
    for (const CaptionText& text : kResultCaptions)
        EXPECT_EQ(text.caption.find('$') != std::string_view::npos, text.unit.find('$') != std::string_view::npos)
            << text.key;

    const FormatSettings euros = testing::germanLike();
    EXPECT_EQ(currencyName(euros), "\u20AC");
    EXPECT_EQ(inputCaption(Slot::purchPrice, euros).caption, "Purchase price, \u20AC/cwt");
    EXPECT_EQ(inputCaption(Slot::purchPrice, euros).unit, "\u20AC per cwt");
    EXPECT_EQ(resultCaption(Result::NetReturn, euros).caption, "Net return (loss), \u20AC/hd");
    EXPECT_EQ(figureCaption("riskRatedSale", euros).caption, "Lowest average selling price, \u20AC/cwt");
    // With euros, a '$' left in any finished text would mean that a placeholder was missed, in the
    // tooltip as well as in the caption or unit.
    for (const CaptionText* text : everyEntry()) {
        const Caption written = captionOf(*text, euros);
        for (const std::string& part : {written.caption, written.unit, written.tooltip})
            EXPECT_EQ(part.find('$'), std::string::npos) << part;
    }
    EXPECT_EQ(resultCaption(Result::ZeroReturnSale, testing::dollarsWithMinus()).caption,
              "Selling price for a zero net return, $/cwt");
    // An unknown key is an error and does not give an empty caption.
    EXPECT_THROW(figureCaption("profit", euros), std::out_of_range);

    // The risk engine's two market prices beside the 27 inputs.
    EXPECT_EQ(uncertainInputCaption(Slot::penGain, euros).caption, "Pen: daily gain, lb");
    EXPECT_EQ(uncertainInputCaption(kFuturesAtSaleSlot, euros).caption, "Futures price at sale, \u20AC/cwt");
    EXPECT_EQ(uncertainInputCaption(kBasisSlot, euros).caption, "Basis at sale, \u20AC/cwt");
}

// The fall 2026 purchase: $2.03 per lb over the 462 lb of total gain, and $215.97 per cwt over the
// 433 lb of pay-weight gain, as the two captions say.
TEST(Captions, the_two_costs_of_gain_per_weight_say_which_gain_they_go_over) {
    // Both figures spread the same cost of gain, so their captions have to tell the weights apart.
    // Total gain is what the animal puts on before shrink; pay-weight gain is sale weight less net
    // purchase weight, and is smaller here.
    const FormatSettings dollars = testing::dollarsWithMinus();
    const Caption perLb = resultCaption(Result::CostOfGainPerLb, dollars);
    const Caption perCwt = resultCaption(Result::CostOfGainPerCwt, dollars);
    EXPECT_EQ(perLb.caption, "Cost of gain, $/lb of total gain");
    EXPECT_EQ(perCwt.caption, "Cost of gain, $/cwt of pay-weight gain");
    EXPECT_NE(perLb.tooltip.find("before shrink"), std::string::npos);
    EXPECT_NE(perCwt.tooltip.find("after shrink"), std::string::npos);

    const BudgetResult budget = computeBudget(testing::kMarket2026Positions);
    const double payWeightGain = budget[Result::SaleWeight] - budget.netPurchWt;
    EXPECT_EQ(std::round(budget.ttlGain), 462);
    EXPECT_EQ(std::round(payWeightGain), 433);
    // Rounding after multiplying by 100 compares whole cents: 203 is $2.03 and 21597 is $215.97.
    EXPECT_EQ(std::round(budget[Result::CostOfGainPerLb] * 100), 203);
    EXPECT_EQ(std::round(budget[Result::CostOfGainPerCwt] * 100), 21597);
    // Multiplying each figure by its own weight must give back the same cost. The second is per
    // cwt, hence the division by 100.
    EXPECT_DOUBLE_EQ(budget[Result::CostOfGainPerLb] * budget.ttlGain, budget[Result::CostOfGain]);
    EXPECT_DOUBLE_EQ(budget[Result::CostOfGainPerCwt] * payWeightGain / 100, budget[Result::CostOfGain]);
}

TEST(Captions, break_into_lines_at_blanks_for_narrow_column_headings) {
    using Lines = std::vector<std::string>;
    // A line may fill the width exactly: "Marginal value" and "of gain, $/cwt" are 14 characters
    // each.
    EXPECT_EQ(captionLines("Marginal value of gain, $/cwt", 14), (Lines{"Marginal value", "of gain, $/cwt"}));
    EXPECT_EQ(captionLines("Sale date", 14), (Lines{"Sale date"}));
    EXPECT_EQ(captionLines("Net return (loss), \u20AC/hd", 12), (Lines{"Net return", "(loss), \u20AC/hd"}));
    // Lines break at blanks alone, so a word longer than the width, such as "pay-weight" at width
    // 5, stays whole on a line of its own.
    EXPECT_EQ(captionLines("Cost of gain, $/cwt of pay-weight gain", 5),
              (Lines{"Cost", "of", "gain,", "$/cwt", "of", "pay-weight", "gain"}));
    // An empty caption gives no lines, not one empty line.
    EXPECT_EQ(captionLines("", 10), Lines{});
    EXPECT_EQ(characterCount("\u20AC/cwt"), 5u);
}

}  // namespace
}  // namespace gainwise
