/*
 * Turns typed or stored text into a number for one input: both readers convert first, so
 * unreadable text raises the conversion's own error, and RefusedValue is left for numbers that the
 * input's range check turns down.
 */
#include "model/typed_value.h"

#include <string>

namespace gainwise {

FormatSettings pointDecimalSettings() {
    FormatSettings settings;
    settings.decimalSeparator = ".";
    settings.thousandsSeparator.clear();
    return settings;
}

// Only the input's address is kept, so the InputSpec has to outlive the exception.
RefusedValue::RefusedValue(const InputSpec& input)
    : Error(std::string(input.nameLine) + "\n" + std::string(input.rangeLine)), input_(&input) {}

double typedValue(const InputSpec& input, std::string_view text, const FormatSettings& settings) {
    const double value = textToFloat(text.empty() ? input.emptyText : text, settings);
    if (!input.acceptsTyped(value)) throw RefusedValue(input);
    return value;
}

double storedValue(const InputSpec& input, std::string_view text, const FormatSettings& settings) {
    const double value = textToFloat(text.empty() ? input.emptyText : text, settings);
    if (!input.accepts(value)) throw RefusedValue(input);
    return value;
}

}  // namespace gainwise
