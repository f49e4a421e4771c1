/*
 * Sends error messages to one replaceable reporter, or to a modal box while none is set, and runs
 * the application's event delivery inside guarded().
 */
#include "ui/guard.h"

#include <QMessageBox>

#include "ui/controls.h"
#include "ui/product_settings.h"

namespace gainwise::ui {

namespace {
// Built on the first call, so it is ready however early a reporter is set; it starts empty, which
// selects the box.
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

void reportError(const QString& message) {
    // Comes before the display: exec() runs an event loop of its own, in which a held arrow would
    // go on stepping.
    StepperBar::stopActiveRepeat();
    if (currentReporter())
        currentReporter()(message);
    else
        showErrorBox(message);
}

void showErrorBox(const QString& message) {
    QMessageBox box(QMessageBox::Critical,
                    QString::fromUtf8(product::kApplicationTitle.data(), product::kApplicationTitle.size()),
                    message + QLatin1Char('.'), QMessageBox::Ok, QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText);  // messages quote what the user typed
    box.exec();
}

bool GuardedApplication::notify(QObject* receiver, QEvent* event) {
    bool handled = false;
    guarded([&] { handled = QApplication::notify(receiver, event); });
    return handled;
}

}  // namespace gainwise::ui
