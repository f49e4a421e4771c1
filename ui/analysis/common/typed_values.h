// Values typed into the analysis window's fields, read as the main window's boxes read them.
#pragma once

#include <QString>
#include <optional>

#include "model/model.h"

namespace gainwise::ui {

// A value typed for an input, read as the input's box reads it: the user's regional settings,
// then the box's range. A refusal carries the message the main window gives for it.
struct TypedValue {
    std::optional<double> value;
    QString refusal;
};
TypedValue readInputValue(const QString& text, int slot, const FormatSettings& settings);
// A number typed with the user's regional settings, any size.
TypedValue readNumber(const QString& text, const FormatSettings& settings);

}  // namespace gainwise::ui
