// Regional settings and dates used across the tests, written out rather than read from the machine.
#pragma once

#include <ctime>

#include "model/model.h"

namespace gainwise::testing {

// A calendar day as the budget's date takes it.
inline std::tm dayOf(int year, int month, int day) {
    std::tm date{};
    date.tm_year = year - 1900;
    date.tm_mon = month - 1;
    date.tm_mday = day;
    return date;
}

// Dollar before the amount, comma groups, decimal point, negative amounts in parentheses.
inline FormatSettings dollarsWithParentheses() {
    FormatSettings s;
    s.negativeSignPosition = 0;
    return s;
}

// Dollar before the amount with a leading minus, as the POSIX en_US locale has it.
inline FormatSettings dollarsWithMinus() { return FormatSettings{}; }

// Decimal comma, full-stop groups, euro after the amount: as de_DE.
inline FormatSettings germanLike() {
    FormatSettings s;
    s.decimalSeparator = ",";
    s.thousandsSeparator = ".";
    s.moneyDecimalSeparator = ",";
    s.moneyThousandsSeparator = ".";
    s.currencySymbol = "\u20AC";
    s.symbolBeforePositive = false;
    s.spaceWithPositive = true;
    s.symbolBeforeNegative = false;
    s.spaceWithNegative = true;
    s.negativeSignPosition = 1;
    s.shortMonthNames = {"Jan", "Feb", "M\u00E4r", "Apr", "Mai", "Jun", "Jul", "Aug", "Sep", "Okt", "Nov", "Dez"};
    return s;
}

}  // namespace gainwise::testing
