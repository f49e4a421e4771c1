// What the user types into an edit box, and what the box shows for a bar position.
// std::from_chars/std::to_chars keep this independent of the C library's locale.
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

#include "model/model.h"

namespace gainwise {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The message quotes the text whole. A NUL character in it (pasted text can hold one) is
// quoted as the symbol for it: the message travels as a C string, which would end there.
[[noreturn]] void notAFloat(std::string_view text) {
    std::string quoted;
    quoted.reserve(text.size());
    for (char c : text) {
        if (c == '\0')
            quoted += "\u2400";
        else
            quoted += c;
    }
    throw Error("'" + quoted + "' is not a valid floating point value");
}

// Largest exponent we bother to count: anything beyond lies far outside every float range.
constexpr long kExponentCap = 1'000'000;

}  // namespace

double textToFloat(std::string_view text, const FormatSettings& settings) {
    const std::string_view separator = settings.decimalSeparator;
    std::size_t at = 0;
    auto skipSpaces = [&] {
        while (at < text.size() && text[at] == ' ') ++at;
    };

    skipSpaces();
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';

    // Mantissa: digits, then optionally the separator and more digits.
    std::string digits;
    long pointShift = 0;  // digits after the separator
    bool sawDigit = false, sawSeparator = false;
    while (at < text.size() && isDigit(text[at])) {
        digits += text[at++];
        sawDigit = true;
    }
    if (!separator.empty() && text.substr(at, separator.size()) == separator) {
        at += separator.size();
        sawSeparator = true;
        while (at < text.size() && isDigit(text[at])) {
            digits += text[at++];
            ++pointShift;
            sawDigit = true;
        }
    }
    if (!sawDigit && !sawSeparator) notAFloat(text);

    // Exponent: "E" or "e", an optional sign, digits (none means 0).
    long exponent = 0;
    if (at < text.size() && (text[at] == 'E' || text[at] == 'e')) {
        ++at;
        bool negativeExponent = false;
        if (at < text.size() && (text[at] == '+' || text[at] == '-')) negativeExponent = text[at++] == '-';
        while (at < text.size() && isDigit(text[at])) {
            if (exponent < kExponentCap) exponent = exponent * 10 + (text[at] - '0');
            ++at;
        }
        if (negativeExponent) exponent = -exponent;
    }
    skipSpaces();
    if (at != text.size()) notAFloat(text);

    const double zero = negative ? -0.0 : 0.0;
    std::size_t firstNonZero = digits.find_first_not_of('0');
    if (firstNonZero == std::string::npos) return zero;  // includes a lone separator
    digits.erase(0, firstNonZero);
    exponent -= pointShift;

    // Decimal exponent of the leading digit decides the hopeless cases before parsing.
    const long leading = exponent + static_cast<long>(digits.size()) - 1;
    if (leading > 4932) notAFloat(text);  // beyond even the extended range
    if (leading < -5000) return zero;     // far below the smallest double

    std::string normalized = digits + "e" + std::to_string(exponent);
    double value = 0;
    auto [end, error] = std::from_chars(normalized.data(), normalized.data() + normalized.size(), value);
    (void)end;
    if (error == std::errc::result_out_of_range) {
        if (leading > 0) {
            // Above the largest double; within the extended range this is an overflow,
            // beyond it the text is unreadable.
            long double wide = 0;
            auto [wideEnd, wideError] = std::from_chars(normalized.data(), normalized.data() + normalized.size(), wide);
            (void)wideEnd;
            if (wideError == std::errc::result_out_of_range) notAFloat(text);
            throw Error("Floating point overflow");
        }
        return zero;  // underflow: too small for a double
    }
    if (error != std::errc()) notAFloat(text);
    if (std::isinf(value)) throw Error("Floating point overflow");
    return negative ? -value : value;
}

std::int32_t positionFromValue(double value, int displayDivisor) {
    if (std::isnan(value)) return 0;
    // The product is exact in the 64-bit significand; nearbyint rounds ties to even.
    long double scaled = std::nearbyint(static_cast<long double>(value) * displayDivisor);
    constexpr long double lowest = std::numeric_limits<std::int32_t>::min();
    constexpr long double highest = std::numeric_limits<std::int32_t>::max();
    if (scaled <= lowest) return std::numeric_limits<std::int32_t>::min();
    if (scaled >= highest) return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(scaled);
}

std::string displayText(std::int32_t position, int displayDivisor, const FormatSettings& settings) {
    constexpr int kPrecision = 15;
    const long double value = static_cast<long double>(position) / displayDivisor;
    if (value == 0) return "0";

    // d.dddddddddddddde[+-]x: 15 significant digits.
    char buffer[64];
    auto [end, error] =
        std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::scientific, kPrecision - 1);
    (void)error;
    std::string_view text(buffer, static_cast<std::size_t>(end - buffer));
    std::string digits;
    digits += text[0];
    digits.append(text.substr(2, kPrecision - 1));
    const int exponent = std::atoi(std::string(text.substr(text.find('e') + 1)).c_str());
    digits.erase(digits.find_last_not_of('0') + 1);

    std::string result = value < 0 ? "-" : "";
    if (exponent >= kPrecision || exponent < -5) {
        // Scientific form, as the general format falls back to for very large or small values.
        result += digits.substr(0, 1);
        if (digits.size() > 1) result += settings.decimalSeparator + digits.substr(1);
        result += "E" + std::to_string(exponent);
        return result;
    }
    if (exponent < 0) {
        result += "0" + settings.decimalSeparator + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
        return result;
    }
    const std::size_t integerDigits = static_cast<std::size_t>(exponent) + 1;
    if (digits.size() <= integerDigits) {
        result += digits + std::string(integerDigits - digits.size(), '0');
    } else {
        result += digits.substr(0, integerDigits) + settings.decimalSeparator + digits.substr(integerDigits);
    }
    return result;
}

}  // namespace gainwise
