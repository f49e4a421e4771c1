// Every user event runs under a guard: an error ends the handling at the failing step, is
// shown to the user, and the event loop goes on. Qt itself is built without exception
// support, so no exception may leave a slot; guarded() is the only place that catches.
#pragma once

#include <QApplication>
#include <QString>
#include <exception>
#include <functional>

namespace gainwise::ui {

// Shows one error; the message comes without its closing full stop.
using ErrorReporter = std::function<void(const QString& message)>;

// Replaces the error display (tests record errors instead of showing boxes); an empty
// reporter restores the default modal error box. Returns the previous one.
ErrorReporter setErrorReporter(ErrorReporter reporter);
void reportError(const QString& message);

// The default display: a modal box with the error icon, the application's title and the
// message followed by a full stop.
void showErrorBox(const QString& message);

// Runs `handler`; an error it raises is reported and swallowed. Returns false on error.
template <class Handler>
bool guarded(Handler&& handler) noexcept {
    try {
        handler();
        return true;
    } catch (const std::exception& error) {
        reportError(QString::fromUtf8(error.what()));
    } catch (...) {
        reportError(QStringLiteral("Unexpected error"));
    }
    return false;
}

// A last line of defence for events that reach no guard of their own.
class GuardedApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace gainwise::ui
