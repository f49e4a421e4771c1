// Text between the model's UTF-8 strings and Qt's, as both windows show it.
#pragma once

#include <QChar>
#include <QString>
#include <string_view>

namespace gainwise::ui {

inline QString qText(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// A name or a value quoted in a sentence: “text”.
inline QString quoted(const QString& text) { return QChar(0x201C) + text + QChar(0x201D); }

}  // namespace gainwise::ui
