/*
 * Turns input slots and results into display text by looking up the model's tables and formatters;
 * the two market prices are branched off before the input table is consulted.
 */
#include "ui/analysis/common/captions.h"

#include <QStringList>

#include "model/result_names.h"
#include "model/risk.h"
#include "ui/kit/text.h"

namespace gainwise::ui {

// The cast makes a negative slot a huge index, so at() rejects it just as it does one past the
// end.
const InputSpec& inputSpec(int slot) { return kInputs.at(static_cast<std::size_t>(slot)); }

QString inputCaption(int slot) {
    return isMarketPrice(slot) ? qText(riskInputCaption(slot)) : qText(inputSpec(slot).caption).trimmed();
}

QString inputUnit(int slot) { return qText(isMarketPrice(slot) ? riskInputUnit(slot) : inputSpec(slot).unit); }

bool isMarketPrice(int slot) { return slot == kFuturesAtSaleSlot || slot == kBasisSlot; }

QString resultCaption(Result result) { return qText(resultName(result).caption); }

QString resultUnit(Result result) { return qText(resultName(result).unit); }

std::vector<int> inputsInScreenOrder() { return gainwise::inputsInScreenOrder(); }

// Fills lines greedily: "Pen cost per day" with longest 8 gives "Pen cost" (3+1+4 fits), then "per
// day".
QString inLines(const QString& heading, int longest) {
    QString lines, line;
    for (const QString& word : heading.split(QLatin1Char(' '))) {
        // Without the isEmpty test, an overlong first word would leave a blank line above it.
        if (!line.isEmpty() && line.size() + 1 + word.size() > longest) {
            lines += line + QLatin1Char('\n');
            line.clear();
        }
        line += (line.isEmpty() ? QString() : QStringLiteral(" ")) + word;
    }
    return lines + line;
}

// Takes input slots only: unlike inputCaption, it has no branch for market prices.
QString boxText(int slot, std::int32_t position, const FormatSettings& settings) {
    return QString::fromStdString(displayText(position, inputSpec(slot).displayDivisor, settings));
}

QString resultText(Result result, double value, const FormatSettings& settings) {
    return QString::fromStdString(formatResult(value, resultSpec(result).format, settings)).trimmed();
}

}  // namespace gainwise::ui
