// How the analysis window, its printed pages and gainwise-cli's text name every input, result and
// figure: one caption each, its unit and a tooltip, written once here. Inputs of a phase say which
// ("Pasture: daily gain, lb", "Pen: daily gain, lb"); money names the currency of the regional
// settings ("$/cwt", "€/cwt"). The main window, its report and the scenario record keep the
// captions of the input table (kInputs[].caption), and JSON and CSV keep their keys. No Qt here.
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model/budget.h"
#include "model/model.h"

namespace gainwise {

// One entry of the tables below. '$' stands for the currency of the regional settings, so no
// text here writes an amount with it.
struct CaptionText {
    std::string_view key;      // the input's stem, the result's key, the figure's JSON key
    std::string_view caption;  // "Pen: ration cost, $/ton"
    std::string_view unit;     // "$ per ton of ration"
    std::string_view tooltip;  // one or two sentences: what it is and how it is reached
};

// In slot order: kInputCaptions[s].key == kInputs[s].stem.
extern const std::array<CaptionText, kInputCount> kInputCaptions;
// In Result order: kResultCaptions[r].key == resultName(r).key.
extern const std::array<CaptionText, kResultCount> kResultCaptions;
// Figures beside the budget's results that pages and commands show (the market plan's sale price
// and date, the marginal value and cost of gain, the risk figures, the market prices a risk run
// may draw, a protection's figures), by their JSON keys where they have one.
std::span<const CaptionText> figureCaptions();

// The currency as the regional settings write it beside an amount: "$", "€".
std::string currencyName(const FormatSettings& settings);
// `text` with every '$' written as that currency.
std::string inCurrency(std::string_view text, const FormatSettings& settings);

// A caption, unit and tooltip in the regional settings' currency.
struct Caption {
    std::string caption, unit, tooltip;
};
Caption captionOf(const CaptionText& text, const FormatSettings& settings);
Caption inputCaption(int slot, const FormatSettings& settings);
Caption resultCaption(Result result, const FormatSettings& settings);
// An input a risk run may draw: one of the 27, or the futures price or the basis at the sale
// (the slots beyond them, see model/risk.h).
Caption uncertainInputCaption(int slot, const FormatSettings& settings);
// The figure of that JSON key; throws std::out_of_range for a key the table lacks.
Caption figureCaption(std::string_view key, const FormatSettings& settings);

// A caption broken at blanks into lines of at most `longest` characters (UTF-8 characters, as a
// terminal counts them), for the heading of a narrow column; a longer word keeps a line of its own.
std::vector<std::string> captionLines(std::string_view caption, std::size_t longest);
// The characters of a UTF-8 text.
std::size_t characterCount(std::string_view utf8);

// A caption without the phase it starts with ("Daily gain, lb" for "Pen: daily gain, lb"), for a
// list already headed by its phase; a caption without a phase as it stands.
std::string withoutPhase(std::string_view caption);

}  // namespace gainwise
