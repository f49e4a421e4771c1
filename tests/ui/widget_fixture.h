// What the window tests share that needs no main window: errors recorded instead of shown, and
// the user's ways of editing a box.
#pragma once

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QStringList>
#include <QTest>

#include "ui/kit/guard.h"

namespace gainwise::testing {

// Records every error the windows report while it lives.
class RecordedErrors {
public:
    RecordedErrors() {
        previous_ = ui::setErrorReporter([this](const QString& message) { messages.append(message); });
    }
    ~RecordedErrors() { ui::setErrorReporter(std::move(previous_)); }
    QStringList messages;

private:
    ui::ErrorReporter previous_;
};

// The user's edits, as key presses reach the box.
inline void typeInto(QLineEdit* edit, const QString& keys) { QTest::keyClicks(edit, keys); }
inline void replaceText(QLineEdit* edit, const QString& text) {
    edit->selectAll();
    QTest::keyClicks(edit, text);  // the first key replaces the selection
}
inline void emptyBox(QLineEdit* edit) {
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
}
inline void deleteLastCharacter(QLineEdit* edit) {
    edit->end(false);
    QTest::keyClick(edit, Qt::Key_Backspace);
}
inline void pasteOver(QLineEdit* edit, const QString& text) {
    QGuiApplication::clipboard()->setText(text);
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
}

}  // namespace gainwise::testing
