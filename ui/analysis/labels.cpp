#include "ui/analysis/labels.h"

#include <QLabel>
#include <QLineEdit>

namespace gainwise::ui {

namespace {

// A light tint that marks a refused field without hiding its text.
const QColor kRefusedFieldTint(255, 226, 222);
const QColor kRefusalText(176, 0, 32);

}  // namespace

void markRefused(QLineEdit* field, const QString& refusal) {
    field->setAccessibleDescription(refusal);
    if (refusal.isEmpty()) {
        field->setPalette(QPalette());
        return;
    }
    QPalette tinted = field->palette();
    tinted.setColor(QPalette::Base, kRefusedFieldTint);
    field->setPalette(tinted);
}

QLabel* makeMessageLabel(const QString& accessibleName, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);  // messages quote what the user typed
    label->setWordWrap(true);
    label->setAccessibleName(accessibleName);
    QPalette red = label->palette();
    red.setColor(QPalette::WindowText, kRefusalText);
    label->setPalette(red);
    return label;
}

}  // namespace gainwise::ui
