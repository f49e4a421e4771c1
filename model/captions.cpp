/*
 * Turns fixed tables of caption, unit and tooltip text into text that carries the user's own
 * currency sign. A lookup finds an entry by its position in a table or by its key, and captionOf
 * then passes the three texts through inCurrency. The tables are constants and the functions keep
 * no state, so calls may come in whatever order. The remaining helpers take a caption and cut it
 * down for tight places, by wrapping it at blanks or by dropping its phase.
 */
#include "model/captions.h"

#include <stdexcept>

#include "model/risk.h"

namespace gainwise {

// An input of the pasture or the pen phase starts with its phase, so that the two daily gains
// and the two custom charges read apart in any list. Units are written out ("lb", "hd", "day")
// and the two costs of gain per weight say which gain they go over: the total gain before
// shrink, or the pay-weight gain (sale weight less purchase weight, both after shrink).
// clang-format off
const std::array<CaptionText, kInputCount> kInputCaptions{{
    {"purchPrice", "Purchase price, $/cwt", "$ per cwt",
     "What the calves cost per hundredweight (100 lb) of purchase weight after the purchase shrink."},
    {"purchWt", "Purchase weight, lb", "lb per head",
     "The weight of a calf when bought, before the purchase shrink."},
    {"sellPrice", "Selling price, $/cwt", "$ per cwt",
     "What the cattle bring per hundredweight of sale weight after the sale shrink."},
    {"purchShrink", "Shrink at purchase, %", "%",
     "Weight lost at purchase, as a share of the purchase weight; the calves are paid for on what remains."},
    {"saleShrink", "Shrink at sale, %", "%",
     "Weight lost at sale, as a share of the weight at the end of the pen; the cattle are sold on what remains."},
    {"interest", "Interest on the loan, %/year", "% per year",
     "Yearly interest on the purchase and the costs per head, charged for the days on pasture and in the pen."},
    {"tax", "Tax on livestock, $/hd", "$ per head",
     "Tax on livestock, per head."},
    {"medCost", "Vet and medicine, $/hd", "$ per head",
     "Veterinary and medicine costs, per head."},
    {"transFdlt", "Transport to feedlot, $/hd", "$ per head",
     "Hauling the calves in, per head."},
    {"transMkt", "Transport to market, $/hd", "$ per head",
     "Hauling the cattle to the sale, per head."},
    {"facRep", "Facility repair, $ for the group", "$ for the whole group",
     "Facility repair for the whole group; the budget shares it out over the number of head."},
    {"fuel", "Fuel, $ for the group", "$ for the whole group",
     "Fuel for the whole group; the budget shares it out over the number of head."},
    {"death", "Death loss, %", "%",
     "Head lost, as a share of the group; the budget charges that share of a head's sale value."},
    {"saleComm", "Sale commission and yardage, %", "%",
     "Sale commission and yardage, as a share of the sale value."},
    {"depr", "Depreciation, $ for the group", "$ for the whole group",
     "Depreciation for the whole group; the budget shares it out over the number of head."},
    {"labor", "Labor, $ for the group", "$ for the whole group",
     "Labor for the whole group; the budget shares it out over the number of head."},
    {"misc", "Other costs, $/hd", "$ per head",
     "Other costs, per head."},
    {"fg", "Pen: feed per lb of gain, lb as fed", "lb of feed per lb of gain, as fed",
     "Pounds of ration, as fed, eaten in the pen for each pound of gain."},
    {"pasGain", "Pasture: daily gain, lb", "lb per head per day",
     "The expected gain of a calf per day on pasture."},
    {"pasDays", "Pasture: days", "days",
     "Days on pasture, before the pen."},
    {"pasChg", "Pasture: rent, $/hd/month", "$ per head per month",
     "Pasture rent per head for a month of 30 days."},
    {"pasCustChg", "Pasture: custom charges, $/hd/day", "$ per head per day",
     "Custom charges per head for each day on pasture."},
    {"penGain", "Pen: daily gain, lb", "lb per head per day",
     "The expected gain of a calf per day in the pen."},
    {"penDays", "Pen: days on feed", "days",
     "Days in the pen, after the pasture."},
    {"penFeed", "Pen: ration cost, $/ton", "$ per ton of ration",
     "The pen ration's cost per ton (2,000 lb), as fed."},
    {"penCustChg", "Pen: custom charges, $/hd/day", "$ per head per day",
     "Custom charges per head for each day in the pen."},
    {"noAn", "Number of head", "head",
     "The head in the group; the costs given for the whole group are shared out over them."},
}};

// Entries are found by position alone: resultCaption casts the Result to an index and does not
// look at the key. An entry out of order would put a wrong caption on a right number without an
// error, so a result moved or inserted in the enum has to move here too. Long tooltips are
// adjacent literals joined with nothing between them, hence the blank before the closing quote of
// a piece that continues.
const std::array<CaptionText, kResultCount> kResultCaptions{{
    {"saleWeight", "Sale weight after shrink, lb", "lb per head",
     "The purchase weight after its shrink, plus the pasture and pen gains, less the sale shrink."},
    {"feedUse", "Pen: feed use, tons/hd", "tons per head",
     "Ration eaten per head in the pen, in tons of 2,000 lb as fed."},
    {"totalDays", "Total days", "days",
     "Days on pasture and in the pen."},
    {"averageDailyGain", "Average daily gain, lb", "lb per head per day",
     "The total gain, before shrink, over the total days."},
    {"interestCharge", "Interest, $/hd", "$ per head",
     "Interest on the purchase and the costs per head for the total days."},
    {"costPerHead", "Total cost with purchase, $/hd", "$ per head",
     "Every cost of a head, the purchase included."},
    {"costOfGain", "Cost of gain, $/hd", "$ per head",
     "The total cost of a head less its purchase."},
    {"costOfGainPerDay", "Cost of gain per day, $/hd", "$ per head per day",
     "The cost of gain per head over the total days."},
    {"costOfGainPerLb", "Cost of gain, $/lb of total gain", "$ per lb of total gain",
     "The cost of gain per head over the total gain: the days on pasture and in the pen times their "
     "daily gains, before shrink. The cost per cwt of pay-weight gain goes over the gain after shrink."},
    {"netReturn", "Net return (loss), $/hd", "$ per head",
     "The sale value of a head less its total cost."},
    {"breakevenPurchase", "Breakeven purchase price, $/cwt", "$ per cwt",
     "The sale value less the cost of gain, over the purchase weight; interest, death loss and "
     "commission held as they are."},
    {"breakevenSale", "Breakeven selling price, $/cwt", "$ per cwt",
     "The total cost per head over the sale weight; death loss and commission held as they are."},
    {"zeroReturnPurchase", "Purchase price for a zero net return, $/cwt", "$ per cwt",
     "The purchase price at which the net return is zero, the interest moving with the price."},
    {"zeroReturnSale", "Selling price for a zero net return, $/cwt", "$ per cwt",
     "The selling price at which the net return is zero, death loss and commission moving with the price."},
    {"valueOfGain", "Value of gain, $/cwt of pay-weight gain", "$ per cwt of pay-weight gain",
     "The sale value less the purchase cost, over the pay-weight gain: the sale weight less the "
     "purchase weight, both after shrink."},
    {"costOfGainPerCwt", "Cost of gain, $/cwt of pay-weight gain", "$ per cwt of pay-weight gain",
     "The cost of gain per head over the pay-weight gain: the sale weight less the purchase weight, "
     "both after shrink. The cost per lb of total gain goes over the gain before shrink."},
}};

// Unlike the two tables above, this one is searched by key, so its order carries no meaning, but a
// second entry with the same key would not be found. The size is written out: a sixteenth entry
// fails to compile until it is raised, while a size larger than the list would leave entries with
// empty texts at the end.
const std::array<CaptionText, 15> kFigures{{
    {"salePrice", "Sale price, $/cwt", "$ per cwt",
     "The price the market plan gives the sale: the selling price slid by the sale weight and moved "
     "by the season to the sale date."},
    {"saleDate", "Sale date", "date",
     "The purchase date plus the days on pasture and in the pen."},
    {"marginalValueOfGain", "Marginal value of gain, $/cwt", "$ per cwt of added pay weight",
     "What the sale value of a head gains from one row to the next, per cwt of added pay weight."},
    {"marginalCostOfGain", "Marginal cost of gain, $/cwt", "$ per cwt of added pay weight",
     "What the cost of a head grows from one row to the next, per cwt of added pay weight."},
    {"probabilityOfProfit", "Probability of a profit", "% of trials",
     "The share of trials whose net return is above zero."},
    {"meanLoss", "Mean loss of the losing trials", "$ per head",
     "The mean net return of the trials whose net return is below zero."},
    {"riskRatedPurchase", "Highest purchase price, $/cwt", "$ per cwt",
     "The highest purchase price that keeps a profit in at least the chosen share of trials."},
    {"riskRatedSale", "Lowest average selling price, $/cwt", "$ per cwt",
     "The lowest mean selling price, its spread kept, that gives a profit in at least the chosen "
     "share of trials."},
    {"futuresAtSale", "Futures price at sale, $/cwt", "$ per cwt",
     "The feeder cattle futures price on the sale day; with the basis it makes the cash price."},
    {"basis", "Basis at sale, $/cwt", "$ per cwt",
     "The cash price of these cattle at the plan's base weight less the futures price."},
    {"protectionPerHead", "Protection, $/hd", "$ per head",
     "What the protection pays or costs per head at the sale: indemnity or gain on the hedge, less "
     "premiums and commissions."},
    {"protectionCostPerHead", "Premiums and commissions, $/hd", "$ per head",
     "What the protection costs per head whatever the price: premiums and commissions."},
    {"netReturnWithProtection", "Net return with the protection, $/hd", "$ per head",
     "The net return per head plus what the protection pays or costs."},
    {"floor", "Floor price, $/cwt", "$ per cwt",
     "The lowest cash price at the plan's base weight that the protection leaves, as extension "
     "publications state it."},
    {"meanProtectionPerHead", "Mean protection, $/hd", "$ per head",
     "What the protection pays or costs per head, on average over the trials."},
}};
// clang-format on

std::span<const CaptionText> figureCaptions() { return kFigures; }

std::string currencyName(const FormatSettings& settings) { return settings.currencySymbol; }

// Works byte by byte, which holds for UTF-8 because '$' is ASCII and cannot occur inside a
// multi-byte character. The inserted currency is not scanned again, so a symbol that itself holds
// a '$' goes in once.
std::string inCurrency(std::string_view text, const FormatSettings& settings) {
    const std::string currency = currencyName(settings);
    std::string written;
    // A first estimate, not a limit: "$/cwt" is 5 bytes and "€/cwt" is 7, and the string grows
    // when it has to.
    written.reserve(text.size());
    for (const char c : text) {
        if (c == '$')
            written += currency;
        else
            written += c;
    }
    return written;
}

Caption captionOf(const CaptionText& text, const FormatSettings& settings) {
    return {inCurrency(text.caption, settings), inCurrency(text.unit, settings), inCurrency(text.tooltip, settings)};
}

// The slot is the index into the table. A negative slot turns into a huge index in the cast, so a
// slot outside 0 to 26 throws std::out_of_range from at(). Slot 18, for example, gives "Pasture:
// daily gain, lb".
Caption inputCaption(int slot, const FormatSettings& settings) {
    return captionOf(kInputCaptions.at(static_cast<std::size_t>(slot)), settings);
}

Caption resultCaption(Result result, const FormatSettings& settings) {
    return captionOf(kResultCaptions.at(static_cast<std::size_t>(result)), settings);
}

// The two market slots lie beyond the input table, so they are caught before inputCaption, whose
// at() would throw for them. Their texts are fetched from kFigures by key, so a key renamed there
// must be renamed here too, or the call throws when run.
Caption uncertainInputCaption(int slot, const FormatSettings& settings) {
    if (slot == kFuturesAtSaleSlot) return figureCaption("futuresAtSale", settings);
    if (slot == kBasisSlot) return figureCaption("basis", settings);
    return inputCaption(slot, settings);
}

// Keys match in full and with case, so "Basis" is not found. A miss is an exception and not an
// empty caption, so a misspelt key shows itself at the first call.
Caption figureCaption(std::string_view key, const FormatSettings& settings) {
    for (const CaptionText& figure : kFigures)
        if (figure.key == key) return captionOf(figure, settings);
    throw std::out_of_range("no caption for the figure " + std::string(key));
}

// Counts the bytes that start a character. A UTF-8 continuation byte has the bits 10xxxxxx, which
// the mask 0xC0 reduces to 0x80. "€" is the three bytes E2 82 AC and counts as 1. A combining mark
// counts as a character of its own.
std::size_t characterCount(std::string_view utf8) {
    std::size_t count = 0;
    for (const char c : utf8) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return count;
}

// Fills lines greedily: a word joins the current line if it fits together with its blank, or else
// starts the next. With `longest` 15, "Purchase price, $/cwt" gives "Purchase price," (8 + 1 + 6 =
// 15 still fits) and "$/cwt"; with 10 it gives three lines. A caption that is empty or blank gives
// no lines.
std::vector<std::string> captionLines(std::string_view caption, std::size_t longest) {
    std::vector<std::string> lines;
    std::string line;
    while (!caption.empty()) {
        const std::size_t blank = caption.find(' ');
        const std::string_view word = caption.substr(0, blank);
        // Without a blank the last word has been taken, and the rest is made empty explicitly:
        // npos + 1 wraps to 0, which would yield the same text again and keep the loop from
        // ending.
        caption = blank == std::string_view::npos ? std::string_view() : caption.substr(blank + 1);
        // Blanks in a row, or at either end, yield empty words; skipping them leaves single blanks
        // within a line.
        if (word.empty()) continue;
        // The test for an empty line lets in a word longer than `longest`; without it an empty
        // line would be pushed ahead of that word.
        if (!line.empty() && characterCount(line) + 1 + characterCount(word) > longest) {
            lines.push_back(std::move(line));
            // A moved-from string holds an unspecified value, so it is cleared before the next
            // word is added.
            line.clear();
        }
        line += (line.empty() ? "" : " ") + std::string(word);
    }
    if (!line.empty()) lines.push_back(std::move(line));
    return lines;
}

// Matches the prefix with its colon and blank, and strips one phase at most, since it returns at
// the first match. The prefixes have to be spelled as in kInputCaptions; a phase worded otherwise
// there would come through uncut.
std::string withoutPhase(std::string_view caption) {
    for (const std::string_view phase : {std::string_view("Pasture: "), std::string_view("Pen: ")})
        if (caption.starts_with(phase)) {
            std::string rest(caption.substr(phase.size()));
            // The word after the phase is raised to a capital now that it comes first: "Pen:
            // ration cost, $/ton" becomes "Ration cost, $/ton". Letters outside a to z stay as
            // they are, and the empty check covers a caption that is nothing but its phase.
            if (!rest.empty() && rest[0] >= 'a' && rest[0] <= 'z') rest[0] = static_cast<char>(rest[0] - 'a' + 'A');
            return rest;
        }
    return std::string(caption);
}

}  // namespace gainwise
