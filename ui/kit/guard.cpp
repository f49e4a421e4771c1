/*
 * Holds the process-wide error reporter and delivers the application's events through guarded(),
 * whose catch blocks lead to reportError() and so to the reporter or the default box.
 */
#include "ui/kit/guard.h"

#include <QMessageBox>

#include "ui/kit/controls.h"
#include "ui/kit/product_settings.h"
#include "ui/kit/text.h"

namespace gainwise::ui {

namespace {
ErrorReporter& currentReporter() {
    static ErrorReporter reporter;
    return reporter;
}
}  // namespace

ErrorReporter setErrorReporter(ErrorReporter reporter) {
    ErrorReporter previous = std::move(currentReporter());
    currentReporter() = std::move(reporter);
    return previous;
}

// A reporter must not throw: guarded() calls this from its catch blocks and is noexcept, so the
// exception would end the program.
void reportError(const QString& message) {
    StepperBar::stopActiveRepeat();
    if (currentReporter())
        currentReporter()(message);
    else
        showErrorBox(message);
}

void showErrorBox(const QString& message) {
    QMessageBox box(QMessageBox::Critical, qText(product::kApplicationTitle), message + QLatin1Char('.'),
                    QMessageBox::Ok, QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText);  // messages quote what the user typed
    box.exec();
}

bool GuardedApplication::notify(QObject* receiver, QEvent* event) {
    // Stays false when an exception skips the assignment below.
    bool handled = false;
    guarded([&] { handled = QApplication::notify(receiver, event); });
    return handled;
}

}  // namespace gainwise::ui
