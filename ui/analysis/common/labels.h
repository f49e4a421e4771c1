// The analysis window's labels: a caption naming the field beside it, a label of plain text
// (names from the data file, what the user typed), and the message shown beside refused fields.
#pragma once

#include <QString>

class QLabel;
class QLineEdit;
class QWidget;

namespace gainwise::ui {

// A caption for `buddy`, its mnemonic (text in UTF-8, '&' before the key) moving the focus there.
QLabel* buddyLabel(const char* text, QWidget* buddy, QWidget* parent);
// A label that shows any text as it is, not as rich text, wrapped at blanks.
QLabel* plainTextLabel(const QString& accessibleName, QWidget* parent);

// Marks a refused field: tinted, and described by the refusal for screen readers; an empty
// refusal clears the mark.
void markRefused(QLineEdit* field, const QString& refusal);
// A label that shows refusals beside their fields: plain text in a warning colour.
QLabel* makeMessageLabel(const QString& accessibleName, QWidget* parent);

}  // namespace gainwise::ui
