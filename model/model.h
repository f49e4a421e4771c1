// The budget model's public face: positions in, texts out. No window code lives here.
#pragma once

#include <array>
#include <cstdint>
#include <ctime>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace gainwise {

inline constexpr int kInputCount = 27;
using Positions = std::array<std::int32_t, kInputCount>;  // bar positions, indexed by record slot

// The user's regional settings, as the number, money and date formats need them.
// Strings are UTF-8.
struct FormatSettings {
    std::string decimalSeparator = ".";
    std::string thousandsSeparator = ",";  // empty: no grouping

    // Money uses its own separators (they may differ from the plain number's).
    std::string moneyDecimalSeparator = ".";
    std::string moneyThousandsSeparator = ",";
    std::string currencySymbol = "$";
    bool symbolBeforePositive = true;
    bool spaceWithPositive = false;  // a blank between symbol and amount
    bool symbolBeforeNegative = true;
    bool spaceWithNegative = false;
    // Where the negative sign goes, as POSIX n_sign_posn: 0 parentheses around amount and
    // symbol, 1 sign before both, 2 sign after both, 3 sign right before the symbol,
    // 4 sign right after the symbol.
    int negativeSignPosition = 1;
    std::string negativeSign = "-";

    std::array<std::string, 12> shortMonthNames{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

    static FormatSettings fromSystem();  // from the process's POSIX locale
};

struct BudgetTexts {
    // (label object name, text) in the order the window writes them, starting with
    // "dateLabel"; only the labels written before a fault. The main window's twelve results
    // only: a fault in the analysis's results after them is not the window's.
    std::vector<std::pair<std::string, std::string>> labels;
    std::string fault;  // empty, or "Invalid floating point operation" /
                        // "Floating point division by zero"
};
BudgetTexts budgetTexts(const Positions& positions, const FormatSettings& settings);
// The same for a given day, so that callers and tests can fix the date.
BudgetTexts budgetTexts(const Positions& positions, const FormatSettings& settings, const std::tm& today);

// The error every failing conversion or calculation raises; what() is the message
// without the closing full stop.
class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// typed text -> double; throws Error whose what() is the message without the closing
// full stop ("'12x' is not a valid floating point value")
double textToFloat(std::string_view text, const FormatSettings& settings);
std::int32_t positionFromValue(double value, int displayDivisor);  // extended precision, ties to even
std::string displayText(std::int32_t position, int displayDivisor, const FormatSettings& settings);

}  // namespace gainwise
