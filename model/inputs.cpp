/*
 * Holds the table that describes every budget input, and the few functions that look inputs up,
 * fill a set of positions from it, or put it in screen order. An entry's slot equals its index in
 * the table, and other code depends on that: kInputs is indexed by slot here and in the CSV grid,
 * and Positions is filled by slot. A new input therefore goes at the end with the next slot
 * number, while its group and row decide where it appears on screen. Bar limits, start-up and
 * design values are whole bar positions, whereas the typed limits are in box units.
 */
#include "model/inputs.h"

#include <algorithm>
#include <utility>

namespace gainwise {

// The purchase price box accepts 0..1000 when the bar writes into it, although its message says
// "$1": every position the bar can reach must pass the box again when the bar rewrites it. What
// the user types is held to the message: $1 at least (the last column).
// The ranges hold today's prices and costs (calves at $250-$400/cwt, labor for a large group).
// Start-up asks for 15 % interest and 10 % death loss and commission, where these bars stood
// when their ranges ended there, so the start-up scenario keeps its values.
// (Kept three lines an input, as the comment in it names the fields.)
// clang-format off
const std::array<InputSpec, kInputCount> kInputs{{
    // slot, stem, bar, box, caption label, group, row, caption,
    //  unit, min, max, small, large, k, c, lowest typed, highest typed, start-up, design,
    //  empty-box text, name line, range line, what-if step
    { 0, "purchPrice", "purchPriceScrollBar", "purchPriceEdit", "Label1", InputGroup::Purchase, 0, "Purch. price, $/cwt",
     "$ per cwt", 0, 100000, 100, 100, 100, 10000, 0, 1000, 8500, 1,
     "1", "Purchase Price is invalid", "use a number between $1 and $1000 per cwt", 2, 1},
    { 1, "purchWt", "purchWtScrollBar", "purchWtEdit", "Label2", InputGroup::Purchase, 1, "Purchase weight, lbs",
     "lb per head", 300, 1000, 1, 10, 1, 1, 300, 1000, 475, 300,
     "0", "Purchase weight is invalid", "use a number between 300 and 1000 lbs", 25},
    { 2, "sellPrice", "sellPriceScrollBar", "sellPriceEdit", "Label3", InputGroup::Purchase, 2, "Selling price, $/cwt",
     "$ per cwt", 0, 100000, 100, 1, 100, 10000, 0, 1000, 7500, 0,
     "0", "Selling price is invalid", "use a number between $0 and $1000 per cwt", 2},
    { 3, "purchShrink", "purchShrinkScrollBar", "purchShrinkEdit", "Label4", InputGroup::Purchase, 3, "Shrink at purchase, %",
     "%", 0, 800, 10, 1, 100, 10000, 0, 8, 200, 0,
     "0", "Purchase shrink is invalid", "use a number between 0% and 8.00%", 0.5},
    { 4, "saleShrink", "saleShrinkScrollBar", "saleShrinkEdit", "Label5", InputGroup::Purchase, 4, "Shrink at sale, %",
     "%", 0, 800, 10, 1, 100, 10000, 0, 8, 300, 0,
     "0", "Sale shrink is invalid", "use a number between 0% and 8.00%", 0.5},
    { 5, "interest", "interestScrollBar", "interestEdit", "Label16", InputGroup::Costs, 0, "Interest % on loan",
     "% per year", 0, 3000, 1, 1, 100, 10000, 0, 30, 1500, 0,
     "0", "Interest rate is invalid", "use a number between 0 and 30.00%", 1},
    { 6, "tax", "taxScrollBar", "taxEdit", "Label17", InputGroup::Costs, 1, "Tax on livestock, $/hd",
     "$ per head", 0, 10000, 1, 1, 100, 100, 0, 100, 0, 0,
     "0", "Tax, $ per head, is invalid", "use a number between 0 and $100.00", 0.5},
    { 7, "medCost", "medCostScrollBar", "medCostEdit", "Label18", InputGroup::Costs, 2, "Vet/med costs, $/hd",
     "$ per head", 0, 20000, 1, 1, 100, 100, 0, 200, 500, 0,
     "0", "Medical cost, $ per head, is invalid", "use a number between 0 and $200.00", 2},
    { 8, "transFdlt", "transFdltScrollBar", "transFdltEdit", "Label19", InputGroup::Costs, 3, "Transp.  to feedlot, $/hd",
     "$ per head", 0, 20000, 1, 1, 100, 100, 0, 200, 500, 0,
     "0", "Transportation cost to feedlot is invalid", "use a number between 0 and $200.00", 2},
    { 9, "transMkt", "transmktScrollBar", "transMktEdit", "Label20", InputGroup::Costs, 4, "Transp. to market, $/hd",
     "$ per head", 0, 20000, 1, 1, 100, 100, 0, 200, 500, 0,
     "0", "Transportation cost to market is invalid", "use a number between 0 and $200.00", 2},
    {10, "facRep", "facRepScrollBar", "facRepEdit", "Label21", InputGroup::Costs, 5, "Facility repair cost, $",
     "$ for the whole group of animals", 0, 100000000, 1000, 1, 100, 100, 0, 1000000, 0, 0,
     "0", "Facility repair cost is invalid", "use a number between 0 and $1000000.00", 250},
    {11, "fuel", "fuelScrollBar", "fuelEdit", "Label22", InputGroup::Costs, 6, "Total fuel cost, $",
     "$ for the whole group", 0, 100000000, 1, 1, 100, 100, 0, 1000000, 0, 0,
     "0", "Fuel cost is invalid", "use a number between 0 and $1000000.00", 250},
    {12, "death", "deathScrollBar", "deathEdit", "Label23", InputGroup::Costs, 7, "Death loss, %",
     "%", 0, 2500, 1, 1, 100, 10000, 0, 25, 1000, 0,
     "0", "Death % is invalid", "use a number between 0 and 25.00%", 0.5},
    {13, "saleComm", "saleCommScrollBar", "saleCommEdit", "Label24", InputGroup::Costs, 8, "Sale com., yardage, %",
     "%", 0, 1000, 1, 1, 100, 10000, 0, 10, 1000, 0,
     "0", "Sales commission, yardage % is invalid", "use a number between 0 and 10.00%", 0.5},
    {14, "depr", "deprScrollBar", "deprEdit", "Label25", InputGroup::Costs, 9, "Total depreciation, $",
     "$ for the whole group", 0, 10000000, 1, 1, 100, 100, 0, 100000, 0, 0,
     "0", "Depreciation $ is invalid", "use a number between 0 and $100000.00", 25},
    {15, "labor", "laborScrollBar", "laborEdit", "Label26", InputGroup::Costs, 10, "Labor costs, $",
     "$ for the whole group", 0, 100000000, 1, 1, 100, 100, 0, 1000000, 0, 0,
     "0", "Labor $ is invalid", "use a number between 0 and $1000000.00", 250},
    {16, "misc", "miscScrollBar", "miscEdit", "Label27", InputGroup::Costs, 11, "Misc. costs, $/hd",
     "$ per head", 0, 50000, 1, 1, 100, 100, 0, 500, 300, 0,
     "0", "Miscellaneous $ is invalid", "use a number between 0 and $500.00", 1},
    {17, "fg", "fgScrollBar", "fgEdit", "Label42", InputGroup::Pen, 0, "Feed/gain, as fed basis,lb",
     "lb feed per lb gain, as fed", 0, 400, 1, 1, 10, 10, 0, 40, 75, 0,
     "0", "Feed per gain is invalid", "use a number between 0 and 40.0", 0.5},
    {18, "pasGain", "pasGainScrollBar", "pasGainEdit", "Label7", InputGroup::Pasture, 0, "Est. daily gain, lbs",
     "lb per day", 0, 400, 1, 1, 100, 100, 0, 4, 175, 0,
     "0", "Pasture gain is invalid", "use a number between 0 and 4 lb/day", 0.25},
    {19, "pasDays", "pasDaysScrollBar", "pasDaysEdit", "Label8", InputGroup::Pasture, 1, "Days on pasture",
     "days", 0, 365, 1, 1, 1, 1, 0, 365, 100, 1,
     "0", "Pasture days is invalid", "use a number between 0 and 365 days", 15},
    {20, "pasChg", "pasChgScrollBar", "pasChgEdit", "Label9", InputGroup::Pasture, 2, "Past. cost, $/hd/mo",
     "$ per head per month", 0, 10000, 1, 1, 100, 100, 0, 100, 1200, 0,
     "0", "Pasture charge is invalid", "use a number between 0 and $100.00", 1},
    {21, "pasCustChg", "pasCustChgScrollBar", "pasCustChgEdit", "Label10", InputGroup::Pasture, 3, "Custom cost, $/hd/d",
     "$ per head per day", 0, 500, 1, 1, 100, 100, 0, 5, 0, 0,
     "0", "Pasture custom charge is invalid", "use a number between 0 and $5.00", 0.05},
    {22, "penGain", "penGainScrollBar", "penGainEdit", "Label12", InputGroup::Pen, 1, "Expected daily gain , lbs",
     "lb per day", 1, 400, 1, 1, 100, 100, 0, 4, 225, 1,
     "0", "Pen gain is invalid", "use a number between 0 and 4.00 lb/day", 0.25},
    {23, "penDays", "penDaysScrollBar", "penDaysEdit", "Label13", InputGroup::Pen, 2, "Days on feed",
     "days", 0, 365, 1, 1, 1, 1, 0, 365, 100, 1,
     "0", "Pen days is invalid", "use a number between 0 and 365 days", 15},
    {24, "penFeed", "penFeedScrollBar", "penFeedEdit", "Label14", InputGroup::Pen, 3, "Pen ration cost, $ per ton",
     "$ per ton of ration", 0, 100000, 1, 1, 100, 100, 0, 1000, 8000, 0,
     "0", "Pen feed cost is invalid", "use a number between 0 and $1000.00", 10},
    {25, "penCustChg", "penCustChgScrollBar", "penCustChgEdit", "Label15", InputGroup::Pen, 4, "Custom charges, $/hd/d",
     "$ per head per day", 0, 500, 1, 1, 100, 100, 0, 5, 25, 0,
     "0", "Pen custom charge is invalid", "use a number between 0 and $5.00", 0.05},
    {26, "noAn", "noAnScrollBar", "noAnEdit", "Label54", InputGroup::Purchase, 5, "Number of animals",
     "head", 1, 100000, 1, 1, 1, 1, 1, 100000, 100, 1,
     "0", "Number of animals is invalid", "use a number between 1 and 100000", 25},
}};
// clang-format on

const InputSpec* findInput(std::string_view stem) {
    // A plain scan, which is enough for so short a table. The match is exact and case-sensitive:
    // "purchWt" finds slot 1, while "purchwt" and "purch" find nothing. Stems are unique in the
    // table, so the first match is the only one; a second entry with the same stem would never be
    // found. Look inputs up by stem and not by a bar name built from it, since the two can differ
    // in case: the stem "transMkt" goes with "transmktScrollBar".
    for (const InputSpec& input : kInputs)
        if (input.stem == stem) return &input;
    // Null means that no input has this stem, so callers must test the result before using it. Any
    // other result points into kInputs itself and must not be deleted.
    return nullptr;
}

// The positions the program starts with, asked of each entry through startupPosition(). Interest
// starts at 1500 on its bar, which is 15 %.
Positions startupPositions() {
    Positions positions{};
    // Stored by the entry's slot and not by a loop count, so each value lands where code that
    // indexes Positions by slot will look for it.
    for (const InputSpec& input : kInputs) positions[input.slot] = input.startupPosition();
    return positions;
}

// The second set of positions, copied straight from the table. No clamp is applied, so each design
// value has to lie within its bar's own limits, as all of them do now: purchase weight has 300 on
// a bar that begins at 300, and pen gain has 1 on a bar that begins at 1. Keep to this when
// raising a minimum.
Positions designPositions() {
    Positions positions{};
    for (const InputSpec& input : kInputs) positions[input.slot] = input.designPosition;
    return positions;
}

// Slot numbers ordered by group and then by row within the group, which is not the order of the
// table. The number of animals is slot 26 but sits in row 5 of the purchase group, right after
// slot 4; feed per gain is slot 17 but opens the pen group, ahead of slots 22 to 25. The result
// holds each slot once.
std::vector<int> inputsInScreenOrder() {
    std::vector<int> slots;
    for (const InputSpec& input : kInputs) slots.push_back(input.slot);
    // Slots are sorted rather than the entries, so kInputs stays as it is. No two inputs share
    // both group and row at present; if two ever did, the stable sort would keep them in table
    // order instead of leaving their order open.
    std::stable_sort(slots.begin(), slots.end(), [](int a, int b) {
        // a and b are slot numbers used directly as indexes, which is right only while every entry
        // stands at the index its slot names.
        const InputSpec& x = kInputs[static_cast<std::size_t>(a)];
        const InputSpec& y = kInputs[static_cast<std::size_t>(b)];
        // The pair compares groups first and looks at rows only when the groups are equal. Groups
        // rank by their numeric value in InputGroup, so reordering that enum would reorder this
        // list.
        return std::pair(static_cast<int>(x.group), x.row) < std::pair(static_cast<int>(y.group), y.row);
    });
    return slots;
}

}  // namespace gainwise
