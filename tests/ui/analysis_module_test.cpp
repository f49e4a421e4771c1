// The analysis window and printing as the program gets them: not linked, but loaded the first
// time they are asked for. This test links the main window alone, as the program does.
#include <QFile>
#include <QMainWindow>
#include <QTest>

#include "tests/ui/window_fixture.h"

namespace gainwise {
namespace {

// Whether a library whose file name contains `name` is mapped into this process.
bool isLoaded(const char* name) {
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly)) return false;
    return maps.readAll().contains(name);
}

void askForTheWindow(TForm1& window) {
    QTest::mouseClick(window.findChild<QWidget*>(QStringLiteral("whatIfButton")), Qt::LeftButton);
}

// PRINT, with a dialog that the user cancels; returns whether the dialog came up.
bool printAndCancel(TForm1& window) {
    bool dialogShown = false;
    window.setPrintDialogRunner([&dialogShown](QPrintDialog&) {
        dialogShown = true;
        return false;
    });
    QTest::mouseClick(window.findChild<QWidget*>(QStringLiteral("printButton")), Qt::LeftButton);
    return dialogShown;
}

class AnalysisModuleTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Printing first: the analysis module, once loaded, brings the print library with it.
    void a_print_library_that_cannot_be_loaded_is_named_when_print_is_chosen() {
        qputenv("GAINWISE_PRINT_LIBRARY", "/nonexistent/libgainwise_print.so");
        testing::RecordedErrors errors;
        const auto window = testing::startedWindow();
        QVERIFY(errors.messages.isEmpty());
        QVERIFY(!printAndCancel(*window));
        QCOMPARE(errors.messages.size(), 1);
        QVERIFY2(errors.messages.first().startsWith(
                     QStringLiteral("The report cannot be printed: its library libgainwise_print.so could not be "
                                    "loaded (")),
                 qPrintable(errors.messages.first()));
        QVERIFY2(errors.messages.first().contains(QStringLiteral("/nonexistent/libgainwise_print.so")),
                 qPrintable(errors.messages.first()));
        qunsetenv("GAINWISE_PRINT_LIBRARY");
    }

    // Found beside the windows' shared core, as in the build tree and when installed.
    void printing_and_qt_print_support_load_only_when_print_is_chosen() {
        testing::RecordedErrors errors;
        const auto window = testing::startedWindow();
        QVERIFY(!isLoaded("libgainwise_print.so"));
        QVERIFY(!isLoaded("libQt6PrintSupport"));
        QVERIFY(printAndCancel(*window));
        QVERIFY2(errors.messages.isEmpty(), qPrintable(errors.messages.join(QLatin1Char('\n'))));
        QVERIFY(isLoaded("libgainwise_print.so"));
        QVERIFY(isLoaded("libQt6PrintSupport"));
        QVERIFY(printAndCancel(*window));
    }

    // In this order: a failed load is not remembered, a good one is.
    void a_module_that_cannot_be_loaded_is_named_when_the_window_is_asked_for() {
        qputenv("GAINWISE_ANALYSIS_LIBRARY", "/nonexistent/libgainwise_analysis.so");
        testing::RecordedErrors errors;
        const auto window = testing::startedWindow();
        QVERIFY(errors.messages.isEmpty());  // start-up does not look for it
        askForTheWindow(*window);
        QCOMPARE(errors.messages.size(), 1);
        QVERIFY2(errors.messages.first().startsWith(
                     QStringLiteral("The What-if window cannot be opened: its library libgainwise_analysis.so "
                                    "could not be loaded (")),
                 qPrintable(errors.messages.first()));
        QVERIFY2(errors.messages.first().contains(QStringLiteral("/nonexistent/libgainwise_analysis.so")),
                 qPrintable(errors.messages.first()));
        QVERIFY(!window->analysisWindow<QWidget>());
    }

    void the_window_and_qt_charts_load_only_when_asked_for() {
        qputenv("GAINWISE_ANALYSIS_LIBRARY", GAINWISE_ANALYSIS_MODULE);
        testing::RecordedErrors errors;
        const auto window = testing::startedWindow();
        QVERIFY(!isLoaded("libgainwise_analysis.so"));
        QVERIFY(!isLoaded("libQt6Charts"));
        askForTheWindow(*window);
        QVERIFY2(errors.messages.isEmpty(), qPrintable(errors.messages.join(QLatin1Char('\n'))));
        QVERIFY(isLoaded("libgainwise_analysis.so"));
        QVERIFY(isLoaded("libQt6Charts"));
        auto* analysis = qobject_cast<QMainWindow*>(window->analysisWindow<QWidget>());
        QVERIFY(analysis);
        QCOMPARE(analysis->objectName(), QStringLiteral("analysisWindow"));
        QVERIFY(analysis->isVisible());
        // Asked again, the same window comes back.
        analysis->close();
        askForTheWindow(*window);
        QCOMPARE(window->analysisWindow<QWidget>(), analysis);
        QVERIFY(analysis->isVisible());
    }
};

}  // namespace
}  // namespace gainwise

QTEST_MAIN(gainwise::AnalysisModuleTest)
#include "analysis_module_test.moc"
