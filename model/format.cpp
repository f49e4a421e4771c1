/*
 * Turns doubles and dates into display text under settings passed in by the caller. formatNumber
 * and formatMoney share one path: roundForDisplay does the rounding on decimal digits held as
 * text, unsignedAmount adds the separators, then the sign and any currency symbol go on, and
 * padLeft comes last so that the width counts them all. The sign is decided after rounding, so
 * both callers test rounded.negative and not the value itself.
 */
#include "model/format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>

namespace gainwise {

namespace {

// Scientific form puts one digit before the point, so to_chars is asked for one fewer than this.
constexpr int kSignificantDigits = 18;

// Characters, not bytes: separators and currency symbols may be multi-byte UTF-8.
std::size_t displayWidth(std::string_view text) {
    // UTF-8 continuation bytes start with the bits 10, so counting the others counts characters:
    // "€5" is four bytes and gives 2.
    std::size_t width = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++width;
    return width;
}

// Text already wider than minWidth is returned whole, never cut. minWidth must not be negative,
// because it is converted to an unsigned size.
std::string padLeft(std::string text, int minWidth) {
    std::size_t width = displayWidth(text);
    if (width < static_cast<std::size_t>(minWidth)) text.insert(0, static_cast<std::size_t>(minWidth) - width, ' ');
    return text;
}

// Expects digits only, without sign or point. "INF" and "NAN" from roundForDisplay are three
// characters long and so pass through ungrouped.
std::string groupThousands(const std::string& digits, const std::string& separator) {
    if (separator.empty() || digits.size() <= 3) return digits;
    std::string grouped;
    // The first group takes what is left over from threes, or a full three when nothing is:
    // "1234567" starts with "1", "123456" with "123".
    std::size_t lead = digits.size() % 3;
    if (lead == 0) lead = 3;
    grouped.append(digits, 0, lead);
    for (std::size_t at = lead; at < digits.size(); at += 3) {
        grouped += separator;
        grouped.append(digits, at, 3);
    }
    return grouped;
}

std::string unsignedAmount(const RoundedDecimal& rounded, const std::string& thousands, const std::string& decimal) {
    std::string text = groupThousands(rounded.integerDigits, thousands);
    // With no fraction digits (decimals of 0, infinity, NaN) the decimal separator is dropped too.
    if (!rounded.fractionDigits.empty()) text += decimal + rounded.fractionDigits;
    return text;
}

// Symbol and amount joined as the currency form asks.
std::string placeSymbol(const std::string& amount, const std::string& symbol, bool before, bool space) {
    const char* gap = space && !symbol.empty() ? " " : "";
    return before ? symbol + gap + amount : amount + gap + symbol;
}

}  // namespace

// Rounds on the digit string, not by multiplying the double. 1234.567 to 2 places has exponent 3,
// so 6 digits are kept: "123456", raised to "123457" by the 7 that follows, then split into "1234"
// and "57". decimals must not be negative.
RoundedDecimal roundForDisplay(double value, int decimals) {
    RoundedDecimal result;
    if (!std::isfinite(value)) {
        // An infinity keeps its sign; a NaN is shown without one even when its sign bit is set.
        result.negative = std::signbit(value) && !std::isnan(value);
        result.integerDigits = std::isnan(value) ? "NAN" : "INF";
        return result;
    }
    // d.ddddddddddddddddde[+-]xx: the 18 significant digits, correctly rounded.
    char buffer[64];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::scientific,
                                   kSignificantDigits - 1);
    (void)ec;  // the buffer always suffices
    std::string_view text(buffer, static_cast<std::size_t>(end - buffer));
    std::string digits;
    digits += text[0];
    digits.append(text.substr(2, kSignificantDigits - 1));
    int exponent = std::atoi(std::string(text.substr(text.find('e') + 1)).c_str());

    // Digits kept: those before the point (exponent + 1) and `decimals` after it.
    int kept = exponent + 1 + decimals;
    std::string roundedDigits;  // integer and fraction digits together, no point
    // The first digit lies at least two places past the last one shown, so it cannot round up:
    // 0.004 to 1 place keeps -1 digits.
    if (kept < 0) {
        roundedDigits = "0";
    } else if (kept >= kSignificantDigits) {
        // 18 kept digits belong here as well, since there is no next digit to round by. 1e21 to 2
        // places keeps 24, so 6 zeros are added.
        roundedDigits = digits + std::string(static_cast<std::size_t>(kept - kSignificantDigits), '0');
    } else {
        roundedDigits = digits.substr(0, static_cast<std::size_t>(kept));
        if (digits[static_cast<std::size_t>(kept)] >= '5') {  // halves away from zero
            // The carry runs left over nines: 9.996 to 2 places goes from "999" to "000" and then
            // "1000", shown as 10.00. With no digits kept, at starts at -1 and the 1 is simply
            // inserted: 0.06 to 1 place gives 0.1.
            int at = kept - 1;
            while (at >= 0 && roundedDigits[static_cast<std::size_t>(at)] == '9')
                roundedDigits[static_cast<std::size_t>(at--)] = '0';
            if (at >= 0)
                ++roundedDigits[static_cast<std::size_t>(at)];
            else
                roundedDigits.insert(0, 1, '1');
        }
    }
    // Leading zeros so that there is at least one integer digit.
    std::size_t needed = static_cast<std::size_t>(decimals) + 1;
    // 0.05 to 2 places holds just "5" here and becomes "005", which splits into "0" and "05".
    if (roundedDigits.size() < needed) roundedDigits.insert(0, needed - roundedDigits.size(), '0');

    std::size_t split = roundedDigits.size() - static_cast<std::size_t>(decimals);
    result.integerDigits = roundedDigits.substr(0, split);
    result.fractionDigits = roundedDigits.substr(split);
    std::size_t firstNonZero = result.integerDigits.find_first_not_of('0');
    result.integerDigits.erase(0, firstNonZero == std::string::npos ? result.integerDigits.size() - 1 : firstNonZero);
    bool zero = roundedDigits.find_first_not_of('0') == std::string::npos;
    // Tested on the rounded digits, so -0.004 to 2 places shows as 0.00 without a sign.
    result.negative = value < 0 && !zero;
    return result;
}

std::string formatNumber(double value, int decimals, int minWidth, const FormatSettings& settings) {
    RoundedDecimal rounded = roundForDisplay(value, decimals);
    std::string text = unsignedAmount(rounded, settings.thousandsSeparator, settings.decimalSeparator);
    if (rounded.negative) text.insert(0, "-");
    return padLeft(std::move(text), minWidth);
}

std::string formatMoney(double value, int decimals, int minWidth, const FormatSettings& settings) {
    RoundedDecimal rounded = roundForDisplay(value, decimals);
    std::string amount = unsignedAmount(rounded, settings.moneyThousandsSeparator, settings.moneyDecimalSeparator);
    // The positive form also serves a small loss that rounds to zero, and it carries no sign.
    const std::string& symbol = settings.currencySymbol;
    if (!rounded.negative)
        return padLeft(placeSymbol(amount, symbol, settings.symbolBeforePositive, settings.spaceWithPositive),
                       minWidth);

    const std::string& sign = settings.negativeSign;
    bool before = settings.symbolBeforeNegative;
    bool space = settings.spaceWithNegative;
    std::string text;
    // Numbered as n_sign_posn in the C library. For 5.00 with "$" in front, no space and "-" as
    // the sign, 0 to 4 give ($5.00), -$5.00, $5.00-, -$5.00 and $-5.00. Positions 1 and 3 differ
    // once the symbol follows the amount: -5.00 € against 5.00 -€.
    switch (settings.negativeSignPosition) {
    case 0: text = "(" + placeSymbol(amount, symbol, before, space) + ")"; break;
    case 2: text = placeSymbol(amount, symbol, before, space) + sign; break;
    case 3: text = placeSymbol(amount, sign + symbol, before, space); break;
    case 4: text = placeSymbol(amount, symbol + sign, before, space); break;
    default:  // 1, and locales that leave it unspecified
        text = sign + placeSymbol(amount, symbol, before, space);
        break;
    }
    return padLeft(std::move(text), minWidth);
}

std::string formatDate(const std::tm& date, const FormatSettings& settings) {
    // Keeps the index inside the twelve month names when tm_mon is out of range.
    int month = std::clamp(date.tm_mon, 0, 11);
    std::string year = std::to_string(date.tm_year + 1900);
    // Years before 1000 are filled to four digits: 850 becomes 0850.
    if (year.size() < 4) year.insert(0, 4 - year.size(), '0');
    return std::to_string(date.tm_mday) + " " + settings.shortMonthNames[static_cast<std::size_t>(month)] + " " + year;
}

}  // namespace gainwise
