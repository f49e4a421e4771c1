// Inputs and results as the main window names and shows them: their captions and units, the
// inputs' order on screen, and values as the inputs' boxes and the results' labels show them.
#pragma once

#include <QString>
#include <cstdint>
#include <vector>

#include "model/budget.h"
#include "model/inputs.h"
#include "model/model.h"

namespace gainwise::ui {

const InputSpec& inputSpec(int slot);
// The captions beside the input and the result on the main window, without their outer
// blanks (a result's also without doubled ones), as the command line names them too. A risk run
// under a market plan may also draw the two market prices of the sale day (kFuturesAtSaleSlot,
// kBasisSlot), which have captions and units of their own.
QString inputCaption(int slot);
QString inputUnit(int slot);
bool isMarketPrice(int slot);
QString resultCaption(Result result);
QString resultUnit(Result result);

// The 27 slots in the order the inputs stand on screen: purchase, pasture, pen, costs.
std::vector<int> inputsInScreenOrder();

// A heading for a narrow column: broken at blanks into lines of at most `longest` characters
// where it can be (a longer word keeps a line of its own).
QString inLines(const QString& heading, int longest);

// A position as the input's box shows it ("85", "2.25").
QString boxText(int slot, std::int32_t position, const FormatSettings& settings);
// A result as its label shows it, without the leading blanks of its width.
QString resultText(Result result, double value, const FormatSettings& settings);

}  // namespace gainwise::ui
