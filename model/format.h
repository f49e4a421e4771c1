// Numbers, money and dates as the user sees them. Nothing here reads the C library's
// current locale: the settings come in explicitly.
#pragma once

#include <ctime>
#include <string>

#include "model/model.h"

namespace gainwise {

// A value rounded for display: first to 18 significant digits, then to `decimals` places with
// halves away from zero. `integerDigits` has no leading zeros ("0" for values below one);
// `fractionDigits` has exactly `decimals` digits. A value that rounds to zero is never negative.
struct RoundedDecimal {
    bool negative = false;
    std::string integerDigits;
    std::string fractionDigits;
};
RoundedDecimal roundForDisplay(double value, int decimals);

// "%W.Dn": grouped number with D decimals, at least W characters (leading blanks).
std::string formatNumber(double value, int decimals, int minWidth, const FormatSettings& settings);
// "%W.Dm": money in the user's currency form.
std::string formatMoney(double value, int decimals, int minWidth, const FormatSettings& settings);
// "d mmm yyyy".
std::string formatDate(const std::tm& date, const FormatSettings& settings);

}  // namespace gainwise
