/*
 * Turns typed text into a TypedValue by catching what the parsers throw: a good text fills value
 * and leaves refusal empty, a failing one leaves value empty and puts the message in refusal.
 */
#include "ui/analysis/common/typed_values.h"

#include "model/typed_value.h"
#include "ui/analysis/common/captions.h"
#include "ui/kit/text.h"

namespace gainwise::ui {

TypedValue readNumber(const QString& text, const FormatSettings& settings) {
    try {
        return {textToFloat(text.toStdString(), settings), {}};
    } catch (const Error& error) {
        return {std::nullopt, QString::fromUtf8(error.what())};
    }
}

TypedValue readInputValue(const QString& text, int slot, const FormatSettings& settings) {
    // An empty field is no value here, where the box would read its empty-box text.
    if (text.isEmpty()) return readNumber(text, settings);
    const InputSpec& input = inputSpec(slot);
    try {
        return {typedValue(input, text.toStdString(), settings), {}};
    } catch (const RefusedValue&) {
        // A refused value is answered with the input's name and range lines, not with the error's
        // own text.
        return {std::nullopt, qText(input.nameLine) + QStringLiteral(": ") + qText(input.rangeLine)};
    } catch (const Error& error) {
        return {std::nullopt, QString::fromUtf8(error.what())};
    }
}

}  // namespace gainwise::ui
