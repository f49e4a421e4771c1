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
// How the analysis window and its printed pages name inputs and results: from the one table of
// captions (model/captions.h), each input of a phase naming its phase ("Pen: daily gain, lb") and
// money in the currency of the regional settings. A risk run under a market plan may also draw
// the two market prices of the sale day (kFuturesAtSaleSlot, kBasisSlot), which have captions
// and units of their own.
QString inputCaption(int slot);
QString inputUnit(int slot);
QString inputTooltip(int slot);
bool isMarketPrice(int slot);
QString resultCaption(Result result);
QString resultUnit(Result result);
QString resultTooltip(Result result);
// The regional settings whose currency the captions above name. The analysis window gives the
// main window's when it opens; the locale is the process's, so one setting serves every page.
void nameCurrencyOf(const FormatSettings& settings);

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
