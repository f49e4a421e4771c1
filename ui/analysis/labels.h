// Refused fields and the messages shown beside them.
#pragma once

#include <QString>

class QLabel;
class QLineEdit;
class QWidget;

namespace gainwise::ui {

// Marks a refused field: tinted, and described by the refusal for screen readers; an empty
// refusal clears the mark.
void markRefused(QLineEdit* field, const QString& refusal);
// A label that shows refusals beside their fields: plain text in a warning colour.
QLabel* makeMessageLabel(const QString& accessibleName, QWidget* parent);

}  // namespace gainwise::ui
