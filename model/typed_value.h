// A value typed for one input, checked as that input's edit box checks it: the same
// conversion, the same accepted range and the same message. No Qt here.
#pragma once

#include <cstdint>
#include <string_view>

#include "model/inputs.h"
#include "model/model.h"

namespace gainwise {

// Numbers as spreadsheets, scripts and the command line write them, whatever the user's
// regional settings: '.' before the decimals, no grouping.
FormatSettings pointDecimalSettings();

// A readable value outside the input's accepted range. what() is the input's name line and
// range line, one a line: "Purchase Price is invalid\nuse a number between $1 and $1000 per cwt".
class RefusedValue : public Error {
public:
    explicit RefusedValue(const InputSpec& input);
    const InputSpec& input() const { return *input_; }

private:
    const InputSpec* input_;
};

// What the input's box makes of `text` the user typed: an empty text reads as the box's
// empty-box text; text that is no number throws Error with the conversion's message ("'12x' is
// not a valid floating point value", "Floating point overflow"); a value outside the range the
// box takes from typing (acceptsTyped) throws RefusedValue. Returns the accepted value.
double typedValue(const InputSpec& input, std::string_view text, const FormatSettings& settings);
// The same for a value a file holds (an exported scenario): any value the bar can write into the
// box is taken (accepts), so that what an export wrote imports again unchanged.
double storedValue(const InputSpec& input, std::string_view text, const FormatSettings& settings);

// The bar position an accepted value gives: value x k rounded as the box rounds it, then
// clamped to the bar's range as the bar clamps a request.
inline std::int32_t positionOfValue(const InputSpec& input, double value) {
    return input.clamp(positionFromValue(value, input.displayDivisor));
}

// What the input's box shows for a position.
inline std::string boxText(const InputSpec& input, std::int32_t position, const FormatSettings& settings) {
    return displayText(position, input.displayDivisor, settings);
}

}  // namespace gainwise
