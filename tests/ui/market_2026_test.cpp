// Today's prices in the window: every result and every box shows its whole text for the
// largest values the ranges allow, at every scale, in dollars and in euros.
#include <QAccessible>
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListView>
#include <QTabWidget>
#include <QTemporaryDir>

#include "../report/print_check.h"
#include "../storage/market_2026.h"
#include "model/budget.h"
#include "model/typed_value.h"
#include "storage/scenario_csv.h"
#include "ui/analysis/analysis_window.h"
#include "ui/analysis/compare/compare_model.h"
#include "ui/analysis/compare/compare_tab.h"
#include "ui/analysis/grid/grid_model.h"
#include "ui/analysis/grid/grid_tab.h"
#include "ui/analysis/solve/solve_tab.h"
#include "ui/kit/controls.h"
#include "window_fixture.h"

using namespace gainwise;
using namespace gainwise::testing;

namespace {

// Inputs that take one result to its widest text (found by walking every bar to its ends),
// with that text in en_US. Bar positions in slot order.
struct Extreme {
    const char* label;
    // Written without the leading blanks of the label's text, and compared in the minus sign row
    // alone, since other settings write the same amount differently.
    const char* widest;
    Positions positions;
};
// clang-format off
const Extreme kExtremes[] = {
    {"saleWtlabel", "3,920", {8500, 1000, 7500, 0, 0, 1500, 0, 500, 500, 500, 0, 0, 1000, 1000, 0, 0, 300, 75, 400, 365, 1200, 0, 400, 365, 8000, 25, 100}},
    {"FeedConLabel", "29.20", {8500, 475, 7500, 200, 300, 1500, 0, 500, 500, 500, 0, 0, 1000, 1000, 0, 0, 300, 400, 175, 100, 1200, 0, 400, 365, 8000, 25, 100}},
    {"daysLabel", "730", {8500, 475, 7500, 200, 300, 1500, 0, 500, 500, 500, 0, 0, 1000, 1000, 0, 0, 300, 75, 175, 365, 1200, 0, 225, 365, 8000, 25, 100}},
    {"ADGLabel", "4.00", {8500, 475, 7500, 200, 300, 1500, 0, 500, 500, 500, 0, 0, 1000, 1000, 0, 0, 300, 75, 400, 365, 1200, 0, 400, 100, 8000, 25, 100}},
    {"ttlIntLabel", "$1,827,040.00", {100000, 1000, 7500, 0, 300, 3000, 10000, 20000, 20000, 500, 100000000, 100000000, 1000, 1000, 0, 100000000, 50000, 400, 175, 365, 10000, 500, 400, 365, 100000, 500, 1}},
    {"costHdLabel", "$4,986,026.67", {100000, 1000, 100000, 0, 0, 3000, 10000, 20000, 20000, 20000, 100000000, 100000000, 2500, 1000, 10000000, 100000000, 50000, 400, 400, 365, 10000, 500, 400, 365, 100000, 500, 1}},
    {"costGainDayLabel", "$3,107,273.86", {100000, 1000, 100000, 0, 0, 3000, 10000, 20000, 20000, 20000, 100000000, 100000000, 2500, 1000, 10000000, 100000000, 50000, 400, 400, 0, 1200, 0, 400, 1, 100000, 500, 1}},
    {"costGainLbLabel", "$401,443,826.05", {100000, 1000, 100000, 0, 0, 3000, 10000, 20000, 20000, 20000, 100000000, 100000000, 2500, 1000, 10000000, 100000000, 50000, 400, 0, 365, 10000, 500, 1, 1, 100000, 500, 1}},
    {"returnLabel", "-$4,972,306.67", {100000, 1000, 0, 0, 300, 3000, 10000, 20000, 20000, 20000, 100000000, 100000000, 1000, 1000, 10000000, 100000000, 50000, 400, 175, 365, 10000, 500, 400, 365, 100000, 500, 1}},
    {"bepLabel", "-$1,652,702.22", {100000, 300, 0, 0, 0, 3000, 10000, 20000, 20000, 20000, 100000000, 100000000, 2500, 1000, 10000000, 100000000, 50000, 400, 0, 365, 10000, 500, 400, 365, 100000, 500, 1}},
    {"besLabel", "$1,910,392.63", {100000, 300, 100000, 800, 800, 3000, 10000, 20000, 20000, 20000, 100000000, 100000000, 2500, 1000, 10000000, 100000000, 50000, 400, 0, 365, 10000, 500, 1, 365, 100000, 500, 1}},
};
// clang-format on

// The screens the window is made for, smallest to largest.
const QSize kScreens[] = {{800, 600}, {1024, 768}, {1280, 1024}, {1366, 768}, {1920, 1080}};

// Stored by slot number, so the order of kInputs doesn't matter.
Positions maxima() {
    Positions result{};
    for (const InputSpec& input : kInputs) result[static_cast<std::size_t>(input.slot)] = input.max;
    return result;
}

// Searches all levels below the window. A missing name ends the whole run through qFatal(), so
// callers use the result without a null check.
template <class T = QWidget>
T* in(QWidget* window, const char* name) {
    T* found = window->findChild<T*>(QString::fromLatin1(name));
    if (!found) qFatal("no control named %s", name);
    return found;
}

// Takes blanks off the left end alone, unlike QString::trimmed(), so a stray blank at the right
// end still fails a comparison.
QString trimmedLeft(QString text) {
    while (text.startsWith(QLatin1Char(' '))) text.remove(0, 1);
    return text;
}

}  // namespace

// The tests type values through the edit boxes, let pending events run, then measure the labels
// and boxes as they stand on screen. typeAll() brings a window to a set of positions and
// checkWhole() judges its layout; the last test carries one scenario through the other commands
// and compares their output with the net return first shown.
class Market2026Test : public QObject {
    Q_OBJECT

    // The user types each input's text for `positions` into its box.
    static void typeAll(TForm1& window, const Positions& positions, const FormatSettings& settings) {
        // Each position is turned into text and typed, so the window has to parse it back.
        // `settings` must be those of the window, or a comma or point could be read with another
        // meaning.
        for (const InputSpec& input : kInputs) {
            const std::int32_t position = positions[static_cast<std::size_t>(input.slot)];
            // A box already at its position is left untouched, text and all.
            if (window.position(input.slot) == position) continue;
            replaceText(editOf(window, input.stem.data()), QString::fromStdString(boxText(input, position, settings)));
        }
        QCoreApplication::processEvents();  // the labels size themselves to their new texts
    }

    // Every result label and every box of `window` shows its whole text; none overlaps
    // another label of the output panel.
    static void checkWhole(const TForm1& window, const QString& where) {
        // The checks below return from this function alone when they fail, so a caller has to ask
        // QTest::currentTestFailed() before it goes on.
        const QWidget* panel = child(window, "Panel5");
        // Direct children share the panel's coordinates, so their rectangles can be compared as
        // they are; a label nested deeper would be measured from another origin.
        const QList<QLabel*> labels = panel->findChildren<QLabel*>(Qt::FindDirectChildrenOnly);
        for (const ResultSpec& result : kResults) {
            const auto* label = child<ui::FitLabel>(window, QString::fromLatin1(result.labelName.data()));
            const QString what =
                where + QStringLiteral(", ") + label->objectName() + QStringLiteral(" ") + label->text();
            // Measured in the label's current font, so a text that was shrunk to fit passes here;
            // the tooltip check below covers the shrinking itself.
            QVERIFY2(label->fontMetrics().horizontalAdvance(label->text()) <= label->contentsRect().width(),
                     qPrintable(what));
            // Within the panel's border: nothing cut on the left.
            QVERIFY2(label->geometry().left() >= panel->contentsRect().left(),
                     qPrintable(what + QStringLiteral(" starts at %1").arg(label->geometry().left())));
            // Hidden labels are skipped because they cover nothing. Rectangles that merely touch
            // don't intersect, so neighbours may stand edge to edge.
            for (const QLabel* other : labels)
                if (other != label && other->isVisible())
                    QVERIFY2(!other->geometry().intersects(label->geometry()),
                             qPrintable(what + QStringLiteral(" overlaps ") + other->objectName()));
            // A caption keeps its place to the right of its result.
            const QWidget* caption = child(window, QString::fromLatin1(result.captionLabelName.data()));
            // QRect::right() is the last column inside the rectangle: a label at 10 with width 50
            // ends at 59, so its caption may start at 60 but not at 59.
            QVERIFY2(label->geometry().right() < caption->geometry().left(), qPrintable(what));
            // Screen readers hear the whole text.
            QCOMPARE(QAccessible::queryAccessibleInterface(const_cast<ui::FitLabel*>(label))->text(QAccessible::Value),
                     label->text());
            // A shrunk label says its whole text in its tooltip; one that fits keeps the panel's font.
            if (label->font() == panel->font())
                QVERIFY2(label->toolTip().isEmpty(), qPrintable(what));
            else
                QCOMPARE(label->toolTip(), label->text());
        }
        // The boxes are held to the room they report for text, not to their outer width, which
        // also takes in the frame.
        for (const InputSpec& input : kInputs) {
            const auto* edit = child<ui::InputEdit>(window, QString::fromLatin1(input.editName.data()));
            QVERIFY2(
                edit->fontMetrics().horizontalAdvance(edit->text()) <= edit->textRoom(),
                qPrintable(where + QStringLiteral(", ") + edit->objectName() + QStringLiteral(" ") + edit->text()));
        }
    }

private Q_SLOTS:
    // The row carries a number rather than the settings themselves, which spares registering their
    // type with Qt; the test turns it back into settings.
    void the_widest_texts_show_whole_at_every_scale_data() {
        QTest::addColumn<int>("settings");
        QTest::newRow("en_US, minus sign") << 0;
        QTest::newRow("en_US, parentheses") << 1;
        QTest::newRow("de_DE") << 2;
    }
    void the_widest_texts_show_whole_at_every_scale() {
        QFETCH(int, settings);
        const FormatSettings format = settings == 0   ? dollarsWithMinus()
                                      : settings == 1 ? dollarsWithParentheses()
                                                      : germanLike();
        // Built directly because the format has to be chosen here, so the test must show the
        // window and dismiss the splash itself before it types.
        TForm1 window(format);
        window.show();
        pressSplashOk(window);
        const RecordedErrors errors;
        struct Case {
            QString name;
            Positions positions;
        };
        // Eleven table rows and two more cases make 13, each checked on 5 screens: 65 layouts for
        // each settings row.
        std::vector<Case> cases;
        for (const Extreme& extreme : kExtremes)
            cases.push_back({QStringLiteral("widest %1").arg(QLatin1String(extreme.label)), extreme.positions});
        cases.push_back({QStringLiteral("every input at its maximum"), maxima()});
        // One step is one cent in these boxes, so 99999999 reads 999999.99. Both decimals are
        // needed there, which can make the text wider than that of the round maximum above it.
        Positions justBelow = maxima();  // "999999.99" in the cost boxes, "99999.99" in depreciation
        for (const int slot : {Slot::facRep, Slot::fuel, Slot::labor, Slot::depr})
            justBelow[static_cast<std::size_t>(slot)] -= 1;
        cases.push_back({QStringLiteral("the cost boxes a cent below their maximum"), justBelow});
        for (const Case& scenario : cases) {
            typeAll(window, scenario.positions, format);
            // Confirms that the texts were read back to the intended positions before any layout
            // is judged; a refused or rounded value would otherwise test a narrower text.
            QCOMPARE(window.positions(), scenario.positions);
            for (const QSize screen : kScreens) {
                // The texts stay in place while the scale changes, so the labels must refit on
                // resizing as well as on new text. From the second case on, typing happens at the
                // 1920x1080 scale, and the first step goes back down to 800x600.
                window.scaleTo(TForm1::scalePercentForScreen(screen));
                // Lets pending layout and resize events run, or the old geometry would be
                // measured.
                QCoreApplication::processEvents();
                checkWhole(window,
                           QStringLiteral("%1 at %2x%3").arg(scenario.name).arg(screen.width()).arg(screen.height()));
                // Without this the loop would carry on after a failure in checkWhole() and report
                // the same fault for the remaining layouts.
                if (QTest::currentTestFailed()) return;
            }
        }
        // The table's widest texts are those the window shows (in en_US with a minus sign).
        if (settings == 0)
            for (const Extreme& extreme : kExtremes) {
                // The loop above has left the window at its last case, so each row is typed again.
                // The scale no longer matters, as just the text is compared.
                typeAll(window, extreme.positions, format);
                QCOMPARE(trimmedLeft(child<QLabel>(window, QLatin1String(extreme.label))->text()),
                         QString::fromLatin1(extreme.widest));
            }
        if (settings == 2) {
            // Index 7 is the costGainLbLabel row, so a row inserted before it in the table would
            // break this. The same amount swaps its separators and moves the currency sign behind
            // it: $401,443,826.05 becomes 401.443.826,05 €.
            typeAll(window, kExtremes[7].positions, format);
            QCOMPARE(trimmedLeft(child<QLabel>(window, "costGainLbLabel")->text()),
                     QString::fromUtf8("401.443.826,05 \u20AC"));
        }
        Q_UNUSED(errors);
    }

    void a_text_that_fits_again_takes_the_panel_font_back() {
        auto window = startedWindow();
        // The labels settle into their start-up sizes first; otherwise the geometry kept below
        // might not be the one they return to.
        QCoreApplication::processEvents();
        const QWidget* panel = child(*window, "Panel5");
        const auto* label = child<ui::FitLabel>(*window, "costGainLbLabel");
        // Font and rectangle are copies, so they keep the start-up state while the label changes.
        const QFont designed = label->font();
        const QRect startup = label->geometry();
        const RecordedErrors errors;
        // The costGainLbLabel row again, at 15 characters the longest text in the table, so the
        // label has to shrink.
        typeAll(*window, kExtremes[7].positions, dollarsWithParentheses());
        QVERIFY(label->shrunk());
        // pixelSize() is -1 for a font set in points, so this comparison means something only
        // while both fonts are sized in pixels.
        QVERIFY(label->font().pixelSize() < panel->font().pixelSize());
        QCOMPARE(label->toolTip(), label->text());
        // Returning to the start-up values must undo the font, the geometry and the tooltip
        // together; one left behind would show here.
        typeAll(*window, startupPositions(), dollarsWithParentheses());
        QVERIFY(!label->shrunk());
        QCOMPARE(label->font(), designed);
        QCOMPARE(label->geometry(), startup);
        QVERIFY(label->toolTip().isEmpty());
        const auto* edit = child<ui::InputEdit>(*window, "laborEdit");
        // The boxes were filled with long texts too, and a box that fits again has to use its
        // parent's font.
        QCOMPARE(edit->font(), edit->parentWidget()->font());
    }

    // The 2026 scenario typed, saved, opened, gridded, solved, compared, printed, exported
    // and imported, every step through the windows as a user takes it.
    void the_2026_scenario_walks_through_every_command() {
        QTemporaryDir folder;
        // The data file is opened by a bare name, so the working directory decides where it lands.
        // This must come before the window starts.
        QVERIFY(QDir::setCurrent(folder.path()));
        auto window = startedWindow();
        // Made before the first text is typed, so the two checks of its messages cover the typing
        // and the commands after it.
        const RecordedErrors errors;
        // The texts come straight from the table instead of boxText(), so they are parsed as
        // written there and then checked against separately listed positions.
        for (const auto& [stem, text] : kMarket2026)
            replaceText(editOf(*window, stem.data()), QString::fromLatin1(text.data()));
        QCOMPARE(window->positions(), kMarket2026Positions);
        QVERIFY2(errors.messages.isEmpty(), qPrintable(errors.messages.join('\n')));
        QCoreApplication::processEvents();
        checkWhole(*window, QStringLiteral("2026 scenario"));
        if (QTest::currentTestFailed()) return;
        // The yardstick for the steps below, kept with its leading blanks. The window's own label
        // is compared as is, while grid, comparison and print are compared with the trimmed text.
        const QString netReturn = child<QLabel>(*window, "returnLabel")->text();

        // SAVE, then OPEN it over the start-up scenario.
        const auto click = [&](const char* name) { QTest::mouseClick(child(*window, name), Qt::LeftButton); };
        click("filesButton");
        click("saveButton");
        // Sets the name directly instead of typing it; the save itself still goes through the OK
        // button.
        child<QLineEdit>(*window, "saveEdit")->setText(QStringLiteral("Fall 2026"));
        click("saveButtonOk");
        const ScenarioRecord saved{"Fall 2026", kMarket2026Positions};
        // The file is compared byte for byte. If it can't be opened, the lambda yields empty
        // bytes, which ends in an ordinary mismatch.
        QCOMPARE(dataFileOf({saved}), [] {
            QFile file(QStringLiteral("Gainwise.dat"));
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        }());
        // The window must hold other values first, or the check after opening would pass even if
        // nothing had been loaded.
        typeAll(*window, startupPositions(), window->formatSettings());
        click("filesButton");
        click("openButton");
        auto* openList = child<gainwise::ui::ScenarioListBox>(*window, "openListBox");
        QCOMPARE(openList->count(), 1);
        // Item views take mouse events on their viewport, so the click is aimed there, at the
        // middle of the first line.
        QTest::mouseClick(openList->viewport(), Qt::LeftButton, {}, openList->lineRect(0).center());
        QCOMPARE(window->positions(), kMarket2026Positions);
        QCOMPARE(child<QLabel>(*window, "caseLabel")->text(), QStringLiteral("Fall 2026"));
        QCOMPARE(child<QLabel>(*window, "returnLabel")->text(), netReturn);

        // The What-if grid centres on it and marks its net return.
        QTest::mouseClick(child(*window, "whatIfButton"), Qt::LeftButton);
        ui::AnalysisWindow* analysis = window->analysisWindow();
        QVERIFY(analysis && analysis->isVisible());
        const auto* grid = analysis->findChild<ui::GridTab*>(QStringLiteral("gridTab"));
        QCOMPARE(grid->model().grid().base, kMarket2026Positions);
        // Stays empty when no cell is marked, which then fails against the net return. Were
        // several cells marked, the last in row order would be taken.
        QString marked;
        for (int row = 0; row < grid->model().rowCount(); ++row)
            for (int column = 0; column < grid->model().columnCount(); ++column)
                if (grid->model().mark(row, column) == ui::GridModel::Mark::Scenario)
                    marked = grid->model().cellText(row, column);
        QCOMPARE(marked, netReturn.trimmed());

        // Solve: the selling price for $50 a head, past the old $120 bar.
        auto* solve = analysis->findChild<ui::SolveTab*>(QStringLiteral("solveTab"));
        // Brings the tab to the front, so that its controls are on screen when the button is
        // clicked.
        analysis->tabs()->setCurrentWidget(solve);
        auto* input = in<QComboBox>(analysis, "solveInput");
        // Looked up by the stored slot value, so the order of the entries in the list may change
        // freely. The result box below works the same way.
        input->setCurrentIndex(input->findData(static_cast<int>(Slot::sellPrice)));
        auto* result = in<QComboBox>(analysis, "solveResult");
        result->setCurrentIndex(result->findData(static_cast<int>(Result::NetReturn)));
        replaceText(in<QLineEdit>(analysis, "solveTarget"), QStringLiteral("50"));
        QTest::mouseClick(in(analysis, "solveButton"), Qt::LeftButton);
        // The answer may be absent, and so may the position within it; both are checked before the
        // position is read.
        QVERIFY(solve->answer() && solve->answer()->position);
        const std::int32_t price = *solve->answer()->position;
        // Positions of the price count cents, so 12000 is $120.00.
        QVERIFY2(price > 12000, qPrintable(QString::number(price)));
        // Puts the price found back into the budget and works out the return afresh. A price moves
        // in whole steps and seldom hits the target exactly, so 50.30 passes and 50.50 does not.
        QVERIFY(std::abs(computeBudget(with(kMarket2026Positions, Slot::sellPrice, price))[Result::NetReturn] - 50) <
                0.5);

        // Compare: the scenario on screen beside the saved one; both read alike.
        auto* compare = analysis->findChild<ui::CompareTab*>(QStringLiteral("compareTab"));
        analysis->tabs()->setCurrentWidget(compare);
        QListView* list = compare->scenarioList();
        // One line for the scenario on screen and one for the saved one.
        QCOMPARE(list->model()->rowCount(), 2);
        // Select adds to the selection, so the second line doesn't drop the first.
        for (int line : {0, 1})
            list->selectionModel()->select(list->model()->index(line, 0), QItemSelectionModel::Select);
        QTest::mouseClick(in(analysis, "compareAdd"), Qt::LeftButton);
        const ui::CompareModel& table = compare->model();
        QCOMPARE(table.columnCount(), 2);
        // Result rows follow each other in the order of the Result values, after the rows that
        // come before firstResultRow().
        const int returnRow = table.firstResultRow() + static_cast<int>(Result::NetReturn);
        QCOMPARE(table.cellText(returnRow, 0), table.cellText(returnRow, 1));
        QCOMPARE(table.cellText(returnRow, 1), netReturn.trimmed());

        // PRINT from the main window.
        const QString pdf = folder.filePath(QStringLiteral("2026.pdf"));
        // Has to be in place before the click: it stands in for the print dialog, which would wait
        // for a user, and sends the page to a PDF file.
        window->setPrintDialogRunner(test::confirmToPdfFile(pdf));
        click("printButton");
        QString problem;
        const QStringList page = test::pdfTextLines(pdf, &problem);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        // Fixes the line count before single lines are read by index, so a line added or lost
        // shows here first.
        QCOMPARE(page.size(), 55);
        QCOMPARE(page[2], QStringLiteral("Fall 2026"));
        QCOMPARE(page[7], QStringLiteral("Purchase price, $/cwt = $260"));
        QCOMPARE(page[50], QStringLiteral("Net return(loss) per head = ") + netReturn.trimmed());

        // Export and import through the analysis window's File menu.
        const QString csv = folder.filePath(QStringLiteral("2026.csv"));
        QStringList notices;
        // Both choosers give the same path, so the import reads just what the export wrote. They
        // replace dialogs that would otherwise wait for an answer.
        analysis->setSaveFileChooser([&](QWidget*, const QString&) { return csv; });
        analysis->setOpenFileChooser([&](QWidget*, const QString&) { return csv; });
        analysis->setNoticeShower([&](QWidget*, const QString& message) { notices << message; });
        analysis->findChild<QAction*>(QStringLiteral("exportScenariosAction"))->trigger();
        QFile exported(csv);
        QVERIFY(exported.open(QIODevice::ReadOnly));
        // The file must hold the saved scenario alone, although the comparison above also listed
        // the one on screen.
        QCOMPARE(exported.readAll(), QByteArray::fromStdString(scenariosToCsv(std::vector<ScenarioRecord>{saved})));
        analysis->findChild<QAction*>(QStringLiteral("importScenariosAction"))->trigger();
        // Counted after both actions, so a single notice means that the export finished without
        // one.
        QCOMPARE(notices.size(), 1);
        QVERIFY2(notices[0].startsWith(QStringLiteral("1 scenario added")), qPrintable(notices[0]));
        QFile data(QStringLiteral("Gainwise.dat"));
        QVERIFY(data.open(QIODevice::ReadOnly));
        // Importing a scenario that is already stored adds it again under the same name instead of
        // replacing it, so the data file now holds two equal records.
        QCOMPARE(data.readAll(), dataFileOf({saved, saved}));
        QVERIFY2(errors.messages.isEmpty(), qPrintable(errors.messages.join('\n')));
        // The window goes first and the working directory then leaves the folder, because some
        // systems refuse to delete a current directory; `folder` removes itself when the test
        // returns.
        window.reset();
        QDir::setCurrent(QDir::tempPath());
    }
};

QTEST_MAIN(Market2026Test)
#include "market_2026_test.moc"
