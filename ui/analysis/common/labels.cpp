/*
 * Makes the labels that go with input fields and colours a field whose entry was refused.
 * makeMessageLabel builds on plainTextLabel and only adds the text colour, while markRefused
 * changes the field itself.
 */
#include "ui/analysis/common/labels.h"

#include <QLabel>
#include <QLineEdit>

namespace gainwise::ui {

namespace {

// A light tint that marks a refused field without hiding its text.
const QColor kRefusedFieldTint(255, 226, 222);
const QColor kRefusalText(176, 0, 32);

}  // namespace

QLabel* buddyLabel(const char* text, QWidget* buddy, QWidget* parent) {
    auto* label = new QLabel(QString::fromUtf8(text), parent);
    label->setBuddy(buddy);
    return label;
}

QLabel* plainTextLabel(const QString& accessibleName, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setAccessibleName(accessibleName);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

void markRefused(QLineEdit* field, const QString& refusal) {
    field->setAccessibleDescription(refusal);
    if (refusal.isEmpty()) {
        // A default palette sets no colours of its own, so the field takes its inherited ones
        // again.
        field->setPalette(QPalette());
        return;
    }
    // Starting from the field's own palette keeps its other colours; marking twice just sets the
    // same tint.
    QPalette tinted = field->palette();
    tinted.setColor(QPalette::Base, kRefusedFieldTint);
    field->setPalette(tinted);
}

QLabel* makeMessageLabel(const QString& accessibleName, QWidget* parent) {
    QLabel* label = plainTextLabel(accessibleName, parent);  // messages quote what the user typed
    QPalette red = label->palette();
    red.setColor(QPalette::WindowText, kRefusalText);
    label->setPalette(red);
    return label;
}

}  // namespace gainwise::ui
