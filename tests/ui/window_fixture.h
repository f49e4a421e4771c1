// Shared pieces of the main window's tests: a window with known regional settings and its controls
// by name (see widget_fixture.h for errors recorded and the user's ways of editing a box).
#pragma once

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>
#include <memory>

#include "../model/positions_fixtures.h"
#include "../model/settings_fixtures.h"
#include "model/inputs.h"
#include "storage/scenario_record.h"
#include "ui/kit/guard.h"
#include "ui/main_window/main_window.h"
#include "ui/main_window/scenario_list.h"
#include "widget_fixture.h"

namespace gainwise::testing {

inline std::unique_ptr<TForm1> makeWindow() { return std::make_unique<TForm1>(dollarsWithParentheses()); }

inline void pressSplashOk(TForm1& window) {
    QTest::mouseClick(window.findChild<QWidget*>(QStringLiteral("openOKbutton")), Qt::LeftButton);
}

// The bytes of a data file that holds these records, in this order.
inline QByteArray dataFileOf(const std::vector<ScenarioRecord>& records) {
    QByteArray bytes;
    for (const ScenarioRecord& record : records) {
        const RecordBytes encoded = encodeRecord(record);
        bytes.append(reinterpret_cast<const char*>(encoded.data()), static_cast<qsizetype>(encoded.size()));
    }
    return bytes;
}

// A shown window after the splash panel's OK, as a user works with it.
inline std::unique_ptr<TForm1> startedWindow() {
    auto window = makeWindow();
    window->show();
    pressSplashOk(*window);
    return window;
}

template <class T = QWidget>
T* child(const TForm1& window, const QString& name) {
    T* found = window.findChild<T*>(name);
    if (!found) qFatal("no control named %s", qPrintable(name));
    return found;
}

inline QLineEdit* editOf(const TForm1& window, const char* stem) {
    return child<QLineEdit>(window, QString::fromLatin1(findInput(stem)->editName.data()));
}

inline QScrollBar* barOf(const TForm1& window, const char* stem) {
    const std::string_view name = findInput(stem)->scrollBarName;
    return child<QScrollBar>(window, QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size())));
}

inline QStringList memoLines(const QPlainTextEdit* memo) { return memo->toPlainText().split(QLatin1Char('\n')); }

}  // namespace gainwise::testing
