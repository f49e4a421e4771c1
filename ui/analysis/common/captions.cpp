#include "ui/analysis/common/captions.h"

#include <QStringList>

#include "model/captions.h"
#include "model/result_names.h"
#include "model/risk.h"
#include "ui/kit/text.h"

namespace gainwise::ui {

const InputSpec& inputSpec(int slot) { return kInputs.at(static_cast<std::size_t>(slot)); }

namespace {

FormatSettings& captionSettings() {
    static FormatSettings settings;
    return settings;
}

}  // namespace

void nameCurrencyOf(const FormatSettings& settings) { captionSettings() = settings; }

QString inputCaption(int slot) { return qText(uncertainInputCaption(slot, captionSettings()).caption); }

QString inputUnit(int slot) {
    return qText(inCurrency(isMarketPrice(slot) ? riskInputUnit(slot) : inputSpec(slot).unit, captionSettings()));
}

QString inputTooltip(int slot) { return qText(uncertainInputCaption(slot, captionSettings()).tooltip); }

bool isMarketPrice(int slot) { return slot == kFuturesAtSaleSlot || slot == kBasisSlot; }

QString resultCaption(Result result) { return qText(gainwise::resultCaption(result, captionSettings()).caption); }

QString resultUnit(Result result) { return qText(inCurrency(resultName(result).unit, captionSettings())); }

QString resultTooltip(Result result) { return qText(gainwise::resultCaption(result, captionSettings()).tooltip); }

std::vector<int> inputsInScreenOrder() { return gainwise::inputsInScreenOrder(); }

QString inLines(const QString& heading, int longest) {
    QString lines, line;
    for (const QString& word : heading.split(QLatin1Char(' '))) {
        if (!line.isEmpty() && line.size() + 1 + word.size() > longest) {
            lines += line + QLatin1Char('\n');
            line.clear();
        }
        line += (line.isEmpty() ? QString() : QStringLiteral(" ")) + word;
    }
    return lines + line;
}

QString boxText(int slot, std::int32_t position, const FormatSettings& settings) {
    return QString::fromStdString(displayText(position, inputSpec(slot).displayDivisor, settings));
}

QString resultText(Result result, double value, const FormatSettings& settings) {
    return QString::fromStdString(formatResult(value, resultSpec(result).format, settings)).trimmed();
}

}  // namespace gainwise::ui
