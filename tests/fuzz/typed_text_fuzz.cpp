// Typed text and display text under regional settings drawn from the input.
//
// Input: one byte choosing the decimal separator (a real locale's, or up to four bytes of the
// input's own), one byte choosing an input or a bare divisor, four bytes of bar position, and
// the rest as text typed into a box.
//
// Properties: typing any text either gives a finite value or throws gainwise::Error; every
// position's display text reads back to the same position.
#include <cmath>
#include <cstdint>
#include <string>

#include "model/inputs.h"
#include "model/model.h"
#include "tests/fuzz/fuzz_input.h"

namespace {

using namespace gainwise;
using gainwise::fuzz::broken;
using gainwise::fuzz::visible;

// Every display divisor the inputs use.
constexpr int kDivisors[] = {1, 10, 100};

// What glibc's locales use, and "٫" (U+066B, Persian and Pashto) is more than one byte.
const char* const kLocaleSeparators[] = {".", ",", "\u066B"};

// A separator of the input's own may be anything that cannot be taken for part of a number.
bool usableSeparator(std::string_view separator) {
    if (separator.empty()) return false;
    for (const char c : separator)
        if ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == 'E' || c == 'e' || c == ' ') return false;
    return true;
}

FormatSettings settingsFrom(gainwise::fuzz::InputBytes& input) {
    FormatSettings settings;
    const std::uint8_t choice = input.byte();
    if (choice < 3 * 64) {
        settings.decimalSeparator = kLocaleSeparators[choice % 3];
    } else {
        const std::string_view own = input.take(1 + choice % 4);
        settings.decimalSeparator = usableSeparator(own) ? std::string(own) : ".";
    }
    return settings;
}

void displayTextReadsBack(std::int32_t position, int divisor, const FormatSettings& settings) {
    const std::string text = displayText(position, divisor, settings);
    double value = 0;
    try {
        value = textToFloat(text, settings);
    } catch (const Error& error) {
        broken("display text '" + visible(text) + "' of position " + std::to_string(position) + " / " +
               std::to_string(divisor) + " does not read back: " + error.what());
    }
    const std::int32_t back = positionFromValue(value, divisor);
    if (back != position)
        broken("position " + std::to_string(position) + " / " + std::to_string(divisor) + " shows '" + visible(text) +
               "', which reads back as position " + std::to_string(back));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    gainwise::fuzz::InputBytes input(data, size);
    const FormatSettings settings = settingsFrom(input);

    // Mostly a position within one input's range under its divisor; otherwise any position
    // under any divisor the inputs use.
    const std::uint8_t target = input.byte();
    const std::uint32_t raw = input.uint32();
    if (target < 27 * 8) {
        const InputSpec& spec = kInputs[target % kInputCount];
        const auto span = static_cast<std::uint32_t>(spec.max - spec.min) + 1;
        displayTextReadsBack(spec.min + static_cast<std::int32_t>(raw % span), spec.displayDivisor, settings);
    } else {
        displayTextReadsBack(static_cast<std::int32_t>(raw), kDivisors[target % 3], settings);
    }

    const std::string_view typed = input.rest();
    try {
        const double value = textToFloat(typed, settings);
        if (!std::isfinite(value)) broken("'" + visible(typed) + "' reads as a value that is not finite");
        for (const int divisor : kDivisors) (void)positionFromValue(value, divisor);
    } catch (const Error&) {
        // Refusing a text is a correct outcome; anything else escaping is not.
    }
    return 0;
}
