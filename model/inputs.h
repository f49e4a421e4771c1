// The 27 inputs of the budget: one table that the window, the scenario file and the report
// all read. Every bar position is a scaled integer; the table says how to scale it.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <string_view>
#include <vector>

#include "model/model.h"

namespace gainwise {

// Record slots by name, so that code can say which input it means.
namespace Slot {
enum : int {
    purchPrice,
    purchWt,
    sellPrice,
    purchShrink,
    saleShrink,
    interest,
    tax,
    medCost,
    transFdlt,
    transMkt,
    facRep,
    fuel,
    death,
    saleComm,
    depr,
    labor,
    misc,
    fg,
    pasGain,
    pasDays,
    pasChg,
    pasCustChg,
    penGain,
    penDays,
    penFeed,
    penCustChg,
    noAn,
};
}  // namespace Slot

// The four framed groups of inputs on screen.
enum class InputGroup { Purchase, Pasture, Pen, Costs };

struct InputSpec {
    int slot;               // index in a scenario record and in the start-up order
    std::string_view stem;  // name root of the input's controls
    std::string_view scrollBarName;
    std::string_view editName;
    std::string_view captionLabelName;
    InputGroup group;
    int row;  // top-to-bottom within the group (the cost group column by column)
    std::string_view caption;
    std::string_view unit;  // unit of the value the edit box shows
    std::int32_t min, max;  // the bar's range
    std::int32_t smallChange, largeChange;
    int displayDivisor;                // k: the box shows position / k
    int calcDivisor;                   // c: the budget reads position / c
    double lowestTyped, highestTyped;  // a typed value v is accepted when lo <= v <= hi
    std::int32_t startupRequest;       // what start-up asks for; the bar clamps it
    std::int32_t designPosition;       // where the bar stands before start-up
    std::string_view emptyText;        // put into the box when the user empties it
    std::string_view nameLine;         // third and fourth line of the refusal message
    std::string_view rangeLine;
    // A step a buyer would take between the values of a what-if table, in the box's units
    // ($2/cwt for prices, 15 days for days, ...).
    double whatIfStep;
    // A value the user types below this is refused, where the bar itself reaches lower and the
    // box takes those values when the bar writes them ($1 for the purchase price).
    double lowestTypedByUser = std::numeric_limits<double>::lowest();

    std::int32_t clamp(std::int32_t position) const { return std::clamp(position, min, max); }
    std::int32_t startupPosition() const { return clamp(startupRequest); }
    // What the box takes: every value the bar can write into it, and so also what a file holds.
    bool accepts(double typed) const { return lowestTyped <= typed && typed <= highestTyped; }
    // What the box takes from the user's typing (and the command line's --set): no less than its
    // message says.
    bool acceptsTyped(double typed) const { return accepts(typed) && typed >= lowestTypedByUser; }
};

// In slot order: kInputs[s].slot == s.
extern const std::array<InputSpec, kInputCount> kInputs;

// The input with this stem, or nullptr.
const InputSpec* findInput(std::string_view stem);

// The start-up scenario: every bar at its clamped start-up request.
Positions startupPositions();
// Where the bars stand when the window has just been created.
Positions designPositions();

// The 27 slots in the order the inputs stand on screen: purchase, pasture, pen, costs.
std::vector<int> inputsInScreenOrder();

}  // namespace gainwise
