// The Compare tab: choosing saved scenarios and the one on screen, the table and its marks, the
// cost chart against the split of each budget, the data file read only when asked, "Open on
// screen", and what the tab gives out (CSV, the clipboard, paper). The data file lives in a fresh
// folder for every test.
#include <QAccessible>
#include <QAccessibleTableInterface>
#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QHorizontalStackedBarSeries>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QListView>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <functional>

#include "../../report/print_check.h"
#include "main_window_fixture.h"
#include "model/comparison.h"
#include "model/cost_split.h"
#include "storage/scenario_file.h"
#include "storage/scenario_record.h"
#include "ui/analysis/analysis_window.h"
#include "ui/analysis/common/captions.h"
#include "ui/analysis/compare/compare_model.h"
#include "ui/analysis/compare/compare_tab.h"
#include "ui/analysis/compare/cost_chart.h"

using namespace gainwise;
using namespace gainwise::testing;
using gainwise::ui::AnalysisWindow;
using gainwise::ui::CompareModel;
using gainwise::ui::CompareRowsModel;
using gainwise::ui::CompareTab;
using gainwise::ui::CostChart;

namespace {

// Drives the Compare tab through its real widgets and checks its table, chart, list, messages and
// exports against the budget functions and the main window. A test usually writes records with
// writeFile(), opens the tab, adds columns with choose(), then compares model() with what the same
// positions give elsewhere. The bare file name below is looked up in the current directory, so
// init() must enter the temporary folder before the fixture starts. Error boxes collect in
// errors_->messages, and a test that provokes one has to clear it before it checks for further
// ones. Chart checks first let the pending frame come, because the table changes at once and the
// chart later.
const QString kDataFile = QStringLiteral("Gainwise.dat");

// The array comes in by value, so the caller's positions stay as they were and calls can be nested
// on the result of another. Values are bar positions, not displayed amounts: a purchase price of
// 8750 is shown as 87.5.
Positions with(Positions positions, std::initializer_list<std::pair<int, std::int32_t>> changes) {
    for (auto [slot, position] : changes) positions[static_cast<std::size_t>(slot)] = position;
    return positions;
}

// A profit at the start-up inputs but a higher selling price; a loss the start-up scenario has.
const Positions kProfit = with(startupPositions(), {{Slot::sellPrice, 9400}});
// No days at all: the budget stops at the average daily gain, before the cost per head.
const Positions kNoDays = with(startupPositions(), {{Slot::pasDays, 0}, {Slot::penDays, 0}});

// Another program writes the data file.
void writeFile(const std::vector<ScenarioRecord>& records) {
    // Truncating replaces whatever records were there before. QVERIFY returns from this helper
    // alone, so when the open fails the failure is recorded but the calling test still runs on.
    QFile file(kDataFile);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(dataFileOf(records));
}

// QVERIFY needs a void function, so a file that cannot be opened gives empty bytes here. Comparing
// them with the expected records then fails in the test itself.
QByteArray fileBytes() {
    QFile file(kDataFile);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// How many descriptors of this process name the data file.
int openDescriptorsOfTheDataFile() {
    // The links under /proc/self/fd point to absolute paths, so the bare file name has to be made
    // absolute before the two can match.
    const QString target = QFileInfo(kDataFile).absoluteFilePath();
    int count = 0;
    // Descriptors that are not plain files are listed as well, and their targets simply do not
    // match. Where /proc does not exist the list is empty and the count is 0.
    for (const QFileInfo& link : QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::System | QDir::Files))
        if (link.symLinkTarget() == target) ++count;
    return count;
}

// Gives the positions that comparing a stored record arrives at, so a test can state what a loaded
// record should be without repeating the limits of the bars. The name passed plays no part in the
// positions read back.
Positions clamped(const Positions& stored) { return compareScenario("", stored).positions; }

}  // namespace

// QTest::addColumn and QFETCH carry values through QVariant, which needs the type registered. The
// macro specialises a Qt template, so it has to stand outside the anonymous namespace and before
// the test that uses it.
Q_DECLARE_METATYPE(gainwise::Positions)

class CompareTest : public QObject, public MainWindowFixture {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> folder_;

    // The window comes from the fixture on each call and is not kept here, so a test that replaces
    // main_ halfway goes on with the new window's analysis.
    AnalysisWindow* analysis() { return window(); }
    // The Compare tab in front, which lists the data file the first time.
    CompareTab* tab() { return page<CompareTab>(); }
    // Reading the model goes through tab(), so it also brings the Compare tab to the front. A test
    // that wants the tab hidden must not call this, or a helper built on it, until it wants the
    // tab shown again.
    const CompareModel& model() { return tab()->model(); }
    // A real mouse click on the named control, so a disabled button does nothing, just as it would
    // for the user.
    void click(const char* name) { QTest::mouseClick(in(name), Qt::LeftButton); }
    QStringList listLines() {
        QStringList lines;
        const QAbstractItemModel* list = tab()->scenarioList()->model();
        for (int row = 0; row < list->rowCount(); ++row) lines << list->index(row, 0).data().toString();
        return lines;
    }
    // Selects these lines of the list (0: on screen, k: record k - 1) and presses Add.
    void choose(std::initializer_list<int> lines) {
        // The selection is cleared first because the lines below are added to it one at a time.
        // Without that, lines left selected by an earlier call would be passed to Add again and
        // could change which column becomes current.
        QListView* list = tab()->scenarioList();
        list->clearSelection();
        for (int line : lines)
            list->selectionModel()->select(list->model()->index(line, 0), QItemSelectionModel::Select);
        click("compareAdd");
    }
    // Column headings from left to right in the model's order, which tells in one comparison which
    // scenarios are compared, in what order and how like names are told apart.
    QStringList headings() {
        QStringList texts;
        for (int column = 0; column < model().columnCount(); ++column) texts << model().columnHeading(column);
        return texts;
    }
    // Result rows follow one another in the order of the enum, so the row is an offset from the
    // first result. The number is a row of the comparison. The view also has heading lines, so it
    // must go through rows().lineOf() before it is used there.
    int rowOf(Result result) { return model().firstResultRow() + static_cast<int>(result); }
    // Inputs are looked up by their slot, because their order in the table need not be that of the
    // slots. A fault row stands before the inputs and moves them down by one, so a row found
    // before a fault appears or goes is out of date afterwards.
    int rowOf(int slot) {
        for (int row = model().firstInputRow(); row < model().rowCount(); ++row)
            if (model().comparisonRow(row).slot == slot) return row;
        // There is no row to return, and a made-up one would let later checks read the wrong cell,
        // so the whole test program stops here.
        qFatal("no row for slot %d", slot);
    }
    QString caseName() const { return child<QLabel>(*main_, "caseLabel")->text(); }

    // Every bar of the chart is its column's cost split, in the table's order, with the sale
    // value marked across it; a column without parts has no bar and its label says why.
    void verifyTheChartFollowsTheTable() {
        // Keeps the event loop running until the chart has caught up. Without the wait, a check
        // straight after a change would compare the new table with the old bars.
        QTRY_VERIFY(!tab()->chartPending());  // the frame the chart waits for
        CostChart* chart = tab()->chart();
        const QList<QBarSet*> sets = chart->bars()->barSets();
        QCOMPARE(sets.size(), kCostPartCount);
        const int columns = model().columnCount();
        QCOMPARE(chart->scenarioAxis()->count(), columns);
        QCOMPARE(static_cast<int>(chart->saleMarks().size()), columns);
        for (int column = 0; column < columns; ++column) {
            // The expected split is worked out again from the column's own positions, so the chart
            // is held against the budget itself and not against numbers it could have stored
            // wrongly.
            const ComparedScenario& scenario = model().columns()[static_cast<std::size_t>(column)].scenario;
            const CostSplit split = splitCostPerHead(scenario.positions);
            // The bar's place on the axis is not the column number: the axis runs upwards, so with
            // four columns column 0 is bar 3. Whatever reads the sets or the axis has to go
            // through barIndex(), while saleMarks() is indexed by column.
            const int bar = chart->barIndex(column);
            QCOMPARE(chart->scenarioAxis()->at(bar), CostChart::categoryLabel(scenario));
            for (int part = 0; part < kCostPartCount; ++part) {
                QCOMPARE(sets[part]->label(),
                         QString::fromUtf8(kCostParts[static_cast<std::size_t>(part)].caption.data()));
                // Each set holds one value per bar, so a column without parts still has its place
                // and must hold 0 in each set. A missing value would shift the bars after it.
                QCOMPARE(sets[part]->at(bar), split.hasParts() ? split.parts[static_cast<std::size_t>(part)] : 0.0);
            }
            // The sale mark is a line of its own for each column: empty when the budget stops
            // early, otherwise two points at the sale value.
            const QList<QPointF> mark = chart->saleMarks()[static_cast<std::size_t>(column)]->points();
            if (!split.hasParts()) {
                QVERIFY(mark.isEmpty());
                // The label is broken into lines with <br>, which may fall inside the fault
                // message. Turning the breaks into spaces lets the whole message be found as one
                // text.
                const QString label =
                    chart->scenarioAxis()->at(bar).replace(QStringLiteral("<br>"), QStringLiteral(" "));
                QVERIFY2(
                    label.contains(QStringLiteral("(no bar: ") + QString::fromUtf8(faultMessage(split.fault).data())),
                    qPrintable(label));
                continue;
            }
            QCOMPARE(mark.size(), 2);
            for (const QPointF& point : mark) QCOMPARE(point.x(), split.saleValue);
            // The bars lie sideways, so the amount is on x and the place on y. The two ends must
            // lie on either side of the bar's centre, so that the mark crosses this bar.
            QVERIFY(mark[0].y() < bar && bar < mark[1].y());
        }
    }

private Q_SLOTS:
    // The folder is made current before setUp(), because the program opens its data file by bare
    // name. The other way round, the fixture would start in the directory left by the previous
    // test.
    void init() {
        folder_ = std::make_unique<QTemporaryDir>();
        QVERIFY(QDir::setCurrent(folder_->path()));
        setUp();
    }
    // The order matters: the windows go first while their folder still exists, then the process
    // leaves the folder, and only then is it deleted. Some systems refuse to delete a current
    // directory, and on others the process would be left standing in one that is gone.
    void cleanup() {
        tearDown();
        QDir::setCurrent(QDir::tempPath());
        folder_.reset();
    }

    // ---- Choosing ------------------------------------------------------------------------------

    void the_list_names_records_as_the_files_panel_does_like_names_told_apart_by_their_place() {
        // Covers the forms a line can take: a unique name as it is, a repeated name with its
        // record number, an empty name replaced by its number, and a name with a byte beyond ASCII
        // and markup characters. The byte E9 must come out as the letter U+00E9.
        writeFile({{"Heifers", with(startupPositions(), {{Slot::sellPrice, 8000}})},
                   {"Steers", kProfit},
                   {"Heifers", with(startupPositions(), {{Slot::sellPrice, 8200}})},
                   {"", startupPositions()},
                   {"Caf\xE9 <b>bold</b>", startupPositions()}});
        QCOMPARE(listLines(),
                 (QStringList{"On screen (main window)", "Heifers (record 1)", "Steers", "Heifers (record 3)",
                              "Record 4 (no name)", QStringLiteral("Caf\u00E9 <b>bold</b>")}));
        QCOMPARE(tab()->status(), QStringLiteral("5 saved scenarios."));
        QCOMPARE(headings(), QStringList{"On screen"});  // the comparison starts with the scenario on screen

        // Added in list order, whatever order they were chosen in; each column is its own record.
        choose({5, 3, 1});
        QCOMPARE(headings(), (QStringList{"On screen", "Heifers (record 1)", "Heifers (record 3)",
                                          QStringLiteral("Caf\u00E9 <b>bold</b>")}));
        // The two like-named records differ in selling price, 8000 and 8200, so the price proves
        // which record each column really holds.
        QCOMPARE(model().columns()[1].scenario.positions[Slot::sellPrice], 8000);
        QCOMPARE(model().columns()[2].scenario.positions[Slot::sellPrice], 8200);
        // The place counts from 0 while the heading counts from 1, so "record 3" has place 2.
        QCOMPARE(model().columns()[2].source.place, std::optional<std::size_t>(2));
        QCOMPARE(tab()->currentColumn(), 1);  // the first one added
        // A line chosen again is not added twice; its column becomes the current one.
        choose({3, 0});
        QCOMPARE(model().columnCount(), 4);
        QCOMPARE(tab()->currentColumn(), 0);

        // Names are plain text everywhere: in the table's heading, and escaped in the chart, which
        // would take them for markup.
        QCOMPARE(model().headerData(3, Qt::Horizontal).toString(), QStringLiteral("Caf\u00E9 <b>bold</b>"));
        // The axis label is drawn as rich text, so the name must arrive with its angle brackets
        // escaped. The plain tag must be absent as well, or the name would be shown in bold
        // instead of as written.
        const QString label = tab()->chart()->scenarioAxis()->at(tab()->chart()->barIndex(3));
        QVERIFY2(label.contains(QStringLiteral("&lt;b&gt;bold&lt;/b&gt;")), qPrintable(label));
        QVERIFY(!label.contains(QStringLiteral("<b>")));
        QVERIFY(errors_->messages.isEmpty());
    }

    void the_keyboard_chooses_with_enter_and_the_buttons_mnemonics() {
        writeFile({{"Steers", kProfit}, {"Heifers", startupPositions()}});
        AnalysisWindow* window = analysis();
        tab();
        // Alt mnemonics are matched in the active window, so the test waits for activation before
        // it sends the first key.
        QVERIFY(QTest::qWaitForWindowActive(window));
        QTest::keyClick(window->windowHandle(), Qt::Key_V, Qt::AltModifier);
        QListView* list = tab()->scenarioList();
        QCOMPARE(QApplication::focusWidget(), list);
        list->setCurrentIndex(list->model()->index(2, 0));  // Heifers, selected as a click selects
        QTest::keyClick(list, Qt::Key_Return);
        // Return adds the selected line just as the Add button does. Steers, added afterwards,
        // goes behind Heifers although it stands before it in the file: list order holds within
        // one Add, not across several.
        QCOMPARE(headings(), (QStringList{"On screen", "Heifers"}));
        list->setCurrentIndex(list->model()->index(1, 0));
        QTest::keyClick(window->windowHandle(), Qt::Key_A, Qt::AltModifier);  // an animated click
        // A mnemonic presses the button down and releases it a moment later, so the column appears
        // after the key event has returned. Hence the waiting comparison.
        QTRY_COMPARE(headings(), (QStringList{"On screen", "Heifers", "Steers"}));
    }

    // ---- The table -----------------------------------------------------------------------------

    void every_cell_reads_as_the_main_windows_box_or_label_shows_that_scenario() {
        // The purchase price lies far beyond the end of its bar and the daily gain is an odd
        // value, so the loop below meets both clamping and the rounding of displayed decimals.
        writeFile({{"Dear", with(startupPositions(), {{Slot::purchPrice, 199999}, {Slot::pasGain, 213}})}});
        tab();
        choose({1});
        // The record's column, once that record is on screen, reads as the on-screen column does,
        // and both read as the main window's boxes and labels.
        tab()->openOnScreen(1);
        // The expected text comes from one of three sources: the bar position for an input, the
        // main window's label for a result that has one, and a fresh budget for the remaining
        // results. Columns 0 and 1 must both match it, since the record has just been opened on
        // screen.
        for (int row = 0; row < model().rowCount(); ++row) {
            const ComparisonRow& line = model().comparisonRow(row);
            QString shown;
            if (line.kind == ComparisonRow::Kind::Input) {
                const InputSpec& input = kInputs[static_cast<std::size_t>(line.slot)];
                shown = QString::fromStdString(
                    displayText(main_->position(line.slot), input.displayDivisor, main_->formatSettings()));
                // A box the start-up left empty (its bar never moved) shows the value once set.
                const QString box = child<QLineEdit>(*main_, QString::fromUtf8(input.editName.data()))->text();
                // An empty box is passed over. The cell is still compared with the text made from
                // the bar's position, so the row does not go unchecked.
                if (!box.isEmpty()) QCOMPARE(box, shown);
            } else if (static_cast<int>(line.result) < kShownResultCount) {
                shown = child<QLabel>(*main_, QString::fromUtf8(resultSpec(line.result).labelName.data()))
                            ->text()
                            .trimmed();
            } else {  // no label in the main window: as its label would show it
                // The budget is computed from the main window's present positions and formatted
                // with its own settings, so a change in either would show up here.
                shown = ui::resultText(line.result, computeBudget(main_->positions())[line.result],
                                       main_->formatSettings());
            }
            QCOMPARE(model().cellText(row, 0), shown);
            QCOMPARE(model().cellText(row, 1), shown);
            QCOMPARE(model().rowHeading(row), model().rowCaption(row) + " (" + model().rowUnit(row) + ")");
        }
        // The stored 199999 would read 1999.99 at two decimals. The column reads 1000, the end of
        // the purchase price bar, as the main window does after loading the record.
        QCOMPARE(model().cellText(rowOf(Slot::purchPrice), 1), QStringLiteral("1000"));  // clamped to the bar
        QCOMPARE(model().rowHeading(0), QStringLiteral("Sale weight after shrink, lb (lb per head)"));
        QCOMPARE(model().rowHeading(rowOf(Slot::purchPrice)), QStringLiteral("Purchase price, $/cwt ($ per cwt)"));
        QCOMPARE(model().rowHeading(rowOf(Result::NetReturn)), QStringLiteral("Net return (loss), $/hd ($ per head)"));
        QCOMPARE(model().rowCount(), kInputCount + kResultCount);
    }

    void differences_from_the_first_column_and_the_best_net_return_are_marked_in_colour_type_and_words() {
        writeFile({{"Profit", kProfit},
                   {"Profit too", kProfit},
                   {"More head", with(startupPositions(), {{Slot::noAn, 120}})}});
        tab();
        choose({1, 3});  // on screen (a loss), Profit, More head
        auto marks = [&](int row, int column) { return model().marks(row, column); };
        // The row numbers are taken once and stay good for the whole test, because none of these
        // scenarios faults and so no fault row comes in to move the inputs.
        const int price = rowOf(Slot::sellPrice), head = rowOf(Slot::noAn), net = rowOf(Result::NetReturn);
        QCOMPARE(marks(price, 0), int(CompareModel::NoMark));  // the first column is the measure
        QCOMPARE(marks(price, 1), int(CompareModel::Differs));
        QCOMPARE(marks(head, 1), int(CompareModel::NoMark));
        QCOMPARE(marks(head, 2), int(CompareModel::Differs));
        // The marks are flags and can be combined: Profit differs from the loss on screen and also
        // has the best net return.
        QCOMPARE(marks(net, 1), CompareModel::Differs | CompareModel::BestNetReturn);
        // More animals do not change the number of days, so this result stays unmarked although
        // the scenario as a whole differs from the first column.
        QCOMPARE(marks(rowOf(Result::TotalDays), 2), int(CompareModel::NoMark));

        // Colour, bold type and words: each says it alone.
        const QModelIndex best = model().index(net, 1);
        QVERIFY(best.data(Qt::BackgroundRole).isValid());
        QVERIFY(best.data(Qt::FontRole).value<QFont>().bold());
        QCOMPARE(best.data(Qt::AccessibleDescriptionRole).toString(),
                 QStringLiteral("Best net return; Differs from the base column"));
        const QModelIndex differs = model().index(price, 1);
        // A cell with both marks takes the best-return colour, which must not be the colour of a
        // plain difference, or the best column could not be told from the others.
        QVERIFY(differs.data(Qt::BackgroundRole).value<QBrush>().color() !=
                best.data(Qt::BackgroundRole).value<QBrush>().color());
        QVERIFY(differs.data(Qt::FontRole).value<QFont>().bold());
        QCOMPARE(differs.data(Qt::AccessibleDescriptionRole).toString(),
                 QStringLiteral("Differs from the base column"));
        const QModelIndex same = model().index(head, 1);
        QVERIFY(!same.data(Qt::BackgroundRole).isValid());
        QVERIFY(!same.data(Qt::FontRole).isValid());
        QAccessibleInterface* table = QAccessible::queryAccessibleInterface(tab()->view());
        // The accessible table counts the lines of the view, headings included, so the
        // comparison's row is translated with lineOf() first.
        QAccessibleInterface* cell = table->tableInterface()->cellAt(tab()->rows().lineOf(net), 1);
        QCOMPARE(cell->text(QAccessible::Description), QStringLiteral("Best net return; Differs from the base column"));
        QCOMPARE(cell->text(QAccessible::Name), model().shownCellText(net, 1));

        // With Profit first, the others are measured against it.
        tab()->moveColumn(1, 0);
        // Moving a column to the front also makes it the measure. More head keeps the start-up
        // selling price, so that cell, unmarked as a column equal to the first before, now differs
        // from Profit's 9400.
        QCOMPARE(headings(), (QStringList{"Profit", "On screen", "More head"}));
        QCOMPARE(marks(price, 0), int(CompareModel::NoMark));
        QCOMPARE(marks(price, 1), int(CompareModel::Differs));
        QCOMPARE(marks(price, 2), int(CompareModel::Differs));
        QCOMPARE(marks(net, 0), int(CompareModel::BestNetReturn));

        // Net returns that show alike are all best.
        choose({2});
        // The choice adds "Profit too" as column 3, with the same positions as Profit in column 0.
        // Both share the best mark, and the loss on screen in column 1 does not get it.
        QCOMPARE(marks(net, 0), int(CompareModel::BestNetReturn));
        QCOMPARE(marks(net, 3), int(CompareModel::BestNetReturn));
        QCOMPARE(marks(net, 1) & CompareModel::BestNetReturn, 0);
    }

    // The lines of the table view: headings and the comparison's rows, by caption.
    QStringList viewLines() {
        // The view's lines are not the comparison's rows: headings are put in between and rows may
        // be filtered out. Headings get "# " in front, so that a test can tell them from a row of
        // the same caption.
        QStringList lines;
        const CompareRowsModel& rows = tab()->rows();
        for (int line = 0; line < rows.rowCount(); ++line)
            lines << (rows.isHeading(line) ? QStringLiteral("# ") + rows.headerData(line, Qt::Vertical).toString()
                                           : model().rowCaption(rows.sourceRow(line)));
        return lines;
    }

    void results_come_first_under_headings_and_only_differences_shows_just_the_rows_that_differ() {
        writeFile({{"More head", with(startupPositions(), {{Slot::noAn, 120}})}, {"No days", kNoDays}});
        tab();
        choose({1});
        QStringList lines = viewLines();
        QCOMPARE(lines.size(), 2 + kResultCount + kInputCount);
        QCOMPARE(lines[0], QStringLiteral("# Results"));
        QCOMPARE(lines[1], QStringLiteral("Sale weight after shrink, lb"));
        QCOMPARE(lines[kResultCount], QStringLiteral("Cost of gain, $/cwt of pay-weight gain"));
        QCOMPARE(lines[1 + kResultCount], QStringLiteral("# Inputs"));
        QCOMPARE(lines[2 + kResultCount], QStringLiteral("Purchase price, $/cwt"));
        QCOMPARE(tab()->view()->columnSpan(0, 0), 2);  // a heading reads across the table

        // More head: the number of head and what it changes differ, the prices are alike.
        const QString head = model().rowCaption(rowOf(Slot::noAn));
        auto* only = in<QCheckBox>("compareOnlyDifferences");
        only->click();
        lines = viewLines();
        QVERIFY(lines.contains(head));
        QVERIFY(!lines.contains(QStringLiteral("Purchase price, $/cwt")));
        QVERIFY(!lines.contains(QStringLiteral("Sale weight after shrink, lb")));
        QCOMPARE(lines.first(), QStringLiteral("# Results"));
        QVERIFY(lines.contains(QStringLiteral("# Inputs")));
        // Checking each shown row with rowDiffers() covers one direction, that nothing alike slips
        // in. The lines looked up by caption cover the other, that rows which differ are not lost.
        for (int line = 0; line < tab()->rows().rowCount(); ++line)
            if (!tab()->rows().isHeading(line)) QVERIFY(model().rowDiffers(tab()->rows().sourceRow(line)));
        // A column added later, or a fault, list their rows too; the fault's stands with the results.
        choose({2});
        // The filter must be worked out again when a column arrives. "No days" brings in rows that
        // were alike until now, and its fault row takes the last place among the results, directly
        // above the Inputs heading.
        lines = viewLines();
        QVERIFY(lines.contains(QStringLiteral("Total days")));
        QCOMPARE(lines.indexOf(QStringLiteral("Fault")), lines.indexOf(QStringLiteral("# Inputs")) - 1);
        QVERIFY(lines.contains(model().rowCaption(rowOf(Slot::pasDays))));
        // Copy gives the rows shown, without the headings.
        QGuiApplication::clipboard()->clear();
        // With nothing selected, Copy takes all the rows shown, so a selection left by the earlier
        // steps has to go first.
        tab()->view()->clearSelection();
        analysis()->copy();
        const QString copied = QGuiApplication::clipboard()->text();
        QVERIFY(!copied.contains(QStringLiteral("Purch. price")));
        QVERIFY(!copied.contains(QStringLiteral("Results")));
        QVERIFY(copied.contains(head));
        only->click();
        // With the filter off, the full table is back and one line longer than at the start, for
        // the fault row of "No days".
        QCOMPARE(viewLines().size(), 2 + kResultCount + 1 + kInputCount);
        QVERIFY(errors_->messages.isEmpty());
    }

    void every_other_column_shows_its_signed_difference_from_the_base_column_the_user_picks() {
        writeFile({{"Dearer", with(startupPositions(), {{Slot::purchPrice, 8750}, {Slot::noAn, 97}})}});
        tab();
        choose({1});
        const int price = rowOf(Slot::purchPrice), head = rowOf(Slot::noAn), days = rowOf(Slot::pasDays);
        // Reads the text the view displays, which carries the difference in brackets.
        // model().cellText() gives the bare value, so the two must not be mixed up in the checks.
        auto shown = [&](int row, int column) {
            return tab()->rows().index(tab()->rows().lineOf(row), column).data().toString();
        };
        QCOMPARE(model().baseColumn(), 0);  // the first by default
        QCOMPARE(shown(price, 0), QStringLiteral("85"));
        // The base is 8500, shown as 85, and the column is 8750, shown as 87.5, which makes +2.5.
        // In the same way, 97 head against 100 makes -3 in the next check.
        QCOMPARE(shown(price, 1), QStringLiteral("87.5  (+2.5)"));
        QCOMPARE(shown(head, 1), QStringLiteral("97  (-3)"));
        QCOMPARE(shown(days, 1), model().cellText(days, 1));  // alike: no difference
        const int net = rowOf(Result::NetReturn);
        // The exact amount is left open. What counts is that the cell starts with its own value,
        // followed by a negative difference in dollars, since a dearer purchase lowers the net
        // return.
        QVERIFY2(shown(net, 1).startsWith(model().cellText(net, 1) + QStringLiteral("  (-$")),
                 qPrintable(shown(net, 1)));

        auto* base = in<QComboBox>("compareBase");
        QCOMPARE(base->count(), 2);
        QCOMPARE(base->itemText(1), QStringLiteral("Dearer"));
        base->setCurrentIndex(1);
        // Setting the index from code does not send activated(), which Qt keeps for a choice made
        // by the user. The test sends it itself, as the tab would otherwise not learn of the new
        // base.
        Q_EMIT base->activated(1);
        QCOMPARE(model().baseColumn(), 1);
        // The signs turn round with the base: 85 against 87.5 is -2.5, and the new base column
        // shows its bare value without any difference.
        QCOMPARE(shown(price, 0), QStringLiteral("85  (-2.5)"));
        QCOMPARE(shown(price, 1), QStringLiteral("87.5"));
        QCOMPARE(model().marks(price, 1), int(CompareModel::NoMark));
        QCOMPARE(model().marks(price, 0), int(CompareModel::Differs));
        // Removing a column before the base keeps the base with its column.
        tab()->removeColumn(0);
        // The base was column 1. Once column 0 is gone the same scenario stands at 0, so the index
        // has to move for the base to remain "Dearer".
        QCOMPARE(model().baseColumn(), 0);
        QCOMPARE(base->currentText(), QStringLiteral("Dearer"));
        QVERIFY(errors_->messages.isEmpty());
    }

    void the_list_shows_whole_names_and_a_long_one_whole_in_its_tooltip() {
        const std::string longName = "Heifers bought at the Oct sale";  // as long as a name can be
        writeFile({{longName, startupPositions()}, {"Steers", kProfit}});
        tab();
        QListView* list = tab()->scenarioList();
        QTRY_VERIFY(list->isVisible());
        for (int line : {0, 1, 2}) {
            const QModelIndex index = list->model()->index(line, 0);
            // The width is measured with the list's own font, so the check holds for whatever font
            // the screen uses. Either the item or the visible area must be wide enough for the
            // name.
            const int needed = list->fontMetrics().horizontalAdvance(index.data().toString());
            QVERIFY2(list->visualRect(index).width() >= needed || list->viewport()->width() >= needed,
                     qPrintable(index.data().toString()));
        }
        QCOMPARE(list->model()->index(1, 0).data(Qt::ToolTipRole).toString(), QString::fromStdString(longName));
        // A name too long for a narrowed list loses its middle, so the beginning and a record
        // number at the end both remain readable.
        QCOMPARE(list->textElideMode(), Qt::ElideMiddle);
        choose({1});
        QCOMPARE(model().headerData(1, Qt::Horizontal, Qt::ToolTipRole).toString(), QString::fromStdString(longName));
    }

    // Only on a 1366x768 screen (compare_test_on_1366x768).
    void at_1366x768_the_table_shows_twenty_rows_with_the_chart_visible() {
        const QSize screen = QGuiApplication::primaryScreen()->size();
        // The row count below depends on the height of the screen, so on any other size the test
        // is skipped and not reported as failed.
        if (screen != QSize(1366, 768)) QSKIP("needs the 1366x768 screen");
        tab();
        QVERIFY(QTest::qWaitForWindowExposed(analysis()));
        // It first opens above the main window's results (its tabs scroll); the user gives it the
        // screen's height.
        const QRect free = QGuiApplication::primaryScreen()->availableGeometry();
        // The available area is compared with the frame, while setGeometry() takes the area inside
        // it. Moving the top and bottom by the differences therefore lets the title bar and
        // borders fit on the screen too.
        const QRect frame = analysis()->frameGeometry();
        analysis()->setGeometry(
            analysis()->geometry().adjusted(0, free.top() - frame.top(), 0, free.bottom() - frame.bottom()));
        QCoreApplication::processEvents();
        QTableView* view = tab()->view();
        // Rows are counted by dividing the visible height by the default row height. The division
        // drops a remainder, so a row cut off at the bottom does not count.
        const int rows = view->viewport()->height() / view->verticalHeader()->defaultSectionSize();
        QVERIFY2(rows >= 20, qPrintable(QString::number(rows)));
        auto* chart = in<QChartView>("compareChart");
        QVERIFY(chart->isVisible());
        QVERIFY(chart->height() >= chart->minimumHeight());
        // isVisible() is also true for a widget that is scrolled out of sight, so the whole
        // rectangles are mapped into the window and must lie inside it.
        for (QWidget* whole : {static_cast<QWidget*>(chart), static_cast<QWidget*>(view)})  // not scrolled away
            QVERIFY(analysis()->rect().contains(QRect(whole->mapTo(analysis(), QPoint(0, 0)), whole->size())));
        QVERIFY(analysis()->frameGeometry().bottom() <= QGuiApplication::primaryScreen()->availableGeometry().bottom());
    }

    // Read sideways, every column against the base: the base column's copy stands over the edge
    // the base column left by, only that column, its rows in step with the table's.
    void the_base_column_stays_in_sight_when_the_table_scrolls_sideways() {
        writeFile({{"Steers", kProfit}, {"Heifers", startupPositions()}, {"Pairs", kProfit}, {"Bulls", kProfit}});
        tab();
        choose({1, 2, 3, 4});
        QTableView* view = tab()->view();
        QTableView* frozen = tab()->frozenView();
        const int columns = model().columnCount();
        QCOMPARE(columns, 5);
        // Five columns at half the visible width each need two and a half widths, so the table has
        // to scroll sideways whatever the size of the window.
        for (int column = 0; column < columns; ++column) view->setColumnWidth(column, view->viewport()->width() / 2);
        QCoreApplication::processEvents();  // the scroll bar's range follows
        const QRect viewport = view->viewport()->geometry();
        // Checks the frozen copy while it should be showing: the same model as the table, the base
        // column alone, the same width and header height, and a place at the edge the base column
        // went out by.
        const auto verifyFrozen = [&](int base, bool atLeft) {
            QVERIFY(frozen->isVisible());
            QCOMPARE(frozen->model(), view->model());
            for (int column = 0; column < columns; ++column) QCOMPARE(frozen->isColumnHidden(column), column != base);
            QCOMPARE(frozen->columnWidth(base), view->columnWidth(base));
            QCOMPARE(frozen->columnViewportPosition(base), 0);
            if (atLeft)
                QCOMPARE(frozen->geometry().left(), viewport.left());
            else
                QCOMPARE(frozen->geometry().right(), viewport.right());
            QCOMPARE(frozen->geometry().bottom(), viewport.bottom());
            QCOMPARE(frozen->horizontalHeader()->height(), view->horizontalHeader()->height());
            QCOMPARE(frozen->focusPolicy(), Qt::NoFocus);  // keys and Copy stay the table's
        };

        QVERIFY(!frozen->isVisible());  // the base column in sight where it stands
        view->horizontalScrollBar()->setValue(view->horizontalScrollBar()->maximum());
        verifyFrozen(0, true);
        view->verticalScrollBar()->setValue(5);
        // Both views must scroll vertically together. If they fell out of step, the base values
        // would stand beside the wrong rows.
        QCOMPARE(frozen->verticalScrollBar()->value(), 5);
        QCOMPARE(frozen->rowAt(0), view->rowAt(0));
        // A current cell that the arrow keys take under the base column comes out from under it.
        const int row = tab()->rows().lineOf(rowOf(Result::NetReturn));
        view->setFocus();
        view->setCurrentIndex(view->model()->index(row, columns - 1));
        // Walks left from the last column and stops at column 1, because column 0 is the base
        // itself. At each step the current cell must start to the right of the frozen copy, not
        // beneath it.
        for (int column = columns - 1; column > 1; --column) {
            QTest::keyClick(view, Qt::Key_Left);
            QCOMPARE(view->currentIndex().column(), column - 1);
            if (frozen->isVisible())
                QVERIFY(view->columnViewportPosition(column - 1) >= frozen->geometry().right() + 1 - viewport.left());
        }

        // The last column as the base: over the right edge until the table reaches it.
        tab()->setBaseColumn(columns - 1);
        for (int column = 0; column < columns; ++column) view->setColumnWidth(column, view->viewport()->width() / 2);
        QCoreApplication::processEvents();  // the scroll bar's range follows
        view->horizontalScrollBar()->setValue(0);
        // Scrolled fully left, the last column is beyond the right edge, so its copy stands there.
        // At the far end of the scroll range the real column is in sight and the copy must
        // disappear.
        verifyFrozen(columns - 1, false);
        view->horizontalScrollBar()->setValue(view->horizontalScrollBar()->maximum());
        QVERIFY(!frozen->isVisible());
    }

    void the_chart_follows_a_run_of_changes_on_screen_at_most_once_a_frame() {
        tab();
        const int purchase = tab()->chart()->barIndex(0);
        QBarSet* bought = tab()->chart()->bars()->barSets()[static_cast<int>(CostPart::Purchase)];
        // The chart must have settled before the edits start, so that the pending state seen
        // afterwards comes from them and not from opening the tab.
        QTRY_VERIFY(!tab()->chartPending());
        const double before = bought->at(purchase);
        // The three edits follow one another without a wait in the test. The table already shows
        // 62 while the bar still has its old value, which is what tells one update per frame from
        // one per edit.
        for (const char* price : {"60", "61", "62"})
            replaceText(editOf(*main_, "purchPrice"), QString::fromLatin1(price));
        QCOMPARE(model().cellText(rowOf(Slot::purchPrice), 0), QStringLiteral("62"));  // the table at once
        QVERIFY(tab()->chartPending());
        QCOMPARE(bought->at(purchase), before);  // the chart when the frame comes
        verifyTheChartFollowsTheTable();
        // The bar set fetched at the start must now hold the value for the last price. With the
        // number of columns unchanged, the chart fills the same sets and does not replace them.
        QCOMPARE(bought->at(purchase), splitCostPerHead(main_->positions())[CostPart::Purchase]);
    }

    void a_budget_that_faults_shows_what_it_reached_and_its_fault_and_has_no_bar_saying_why() {
        writeFile({{"No days", kNoDays}});
        tab();
        choose({1});
        // A fault in any compared column adds a single row to the table. It stands behind the
        // results, so its index is kResultCount, and it is empty for the columns that do not
        // fault.
        QCOMPARE(model().rowCount(), kInputCount + kResultCount + 1);
        const int fault = kResultCount;  // with the results, before the inputs
        QCOMPARE(model().rowHeading(fault), QStringLiteral("Fault"));
        QCOMPARE(model().cellText(fault, 1), QStringLiteral("Invalid floating point operation"));
        QCOMPARE(model().cellText(fault, 0), QString());
        QCOMPARE(model().cellText(rowOf(Result::TotalDays), 1), QStringLiteral("0"));  // reached before the fault
        // A result the budget did not reach shows a dash, not 0, because 0 is a real value here:
        // the total days just above were reached and are 0.
        QCOMPARE(model().cellText(rowOf(Result::AverageDailyGain), 1), QStringLiteral("\u2013"));
        QVERIFY(model()
                    .index(rowOf(Result::NetReturn), 1)
                    .data(Qt::ToolTipRole)
                    .toString()
                    .contains(QStringLiteral("fault")));
        verifyTheChartFollowsTheTable();
        const QString note = in<QLabel>("compareChartNotes")->text();
        QVERIFY2(note.startsWith(QStringLiteral("No bar for No days: its budget stops at")) &&
                     note.contains(QStringLiteral("Invalid floating point operation")),
                 qPrintable(note));
        QVERIFY(in<QLabel>("compareChartNotes")->isVisible());
        QVERIFY(tab()->chart()->description().contains(QStringLiteral("No days: no bar")));
        QVERIFY(errors_->messages.isEmpty());  // a fault in a column is no error

        tab()->removeColumn(1);
        // The last faulting column takes the fault row and the note under the chart with it, so
        // neither may outlive its cause.
        QCOMPARE(model().rowCount(), kInputCount + kResultCount);
        QVERIFY(!in<QLabel>("compareChartNotes")->isVisible());
    }

    // ---- The chart -----------------------------------------------------------------------------

    void the_chart_shows_each_columns_cost_split_and_sale_value_and_follows_every_change_of_the_table() {
        writeFile({{"Profit", kProfit},
                   {"No days", kNoDays},
                   {"Dear", with(startupPositions(), {{Slot::purchPrice, 99999}})}});
        tab();
        verifyTheChartFollowsTheTable();
        choose({1, 2, 3});
        verifyTheChartFollowsTheTable();
        const QList<QBarSet*> sets = tab()->chart()->bars()->barSets();
        const CostSplit profit = splitCostPerHead(kProfit);
        QCOMPARE(sets[static_cast<int>(CostPart::Purchase)]->at(tab()->chart()->barIndex(1)),
                 profit[CostPart::Purchase]);
        // The axis counts from the bottom, so with four columns the first is bar 3. This keeps the
        // chart in the same order from top to bottom as the table has from left to right.
        QCOMPARE(tab()->chart()->barIndex(0), 3);  // the first column's bar at the top
        tab()->moveColumn(3, 0);
        verifyTheChartFollowsTheTable();
        // After the move the order is Dear, On screen, Profit, No days, so column 2 is Profit. The
        // loss on screen and the fault stay for the steps that follow.
        tab()->removeColumn(2);
        verifyTheChartFollowsTheTable();
        // The scenario on screen, live.
        replaceText(editOf(*main_, "purchPrice"), QStringLiteral("60"));
        verifyTheChartFollowsTheTable();
        QCOMPARE(headings(), (QStringList{"Dear", "On screen", "No days"}));
        QCOMPARE(model().columns()[1].scenario.positions[Slot::purchPrice], 6000);
        // With both kinds of days at 0 the scenario on screen faults as well. The main window
        // reports that in boxes of its own, which are cleared because here they are expected.
        replaceText(editOf(*main_, "pasDays"), QStringLiteral("0"));
        replaceText(editOf(*main_, "penDays"), QStringLiteral("0"));
        errors_->messages.clear();  // the main window's own fault boxes
        verifyTheChartFollowsTheTable();
        // Column 1 is the scenario on screen. Its sale mark must lose the points it had before the
        // fault, or a line would be left where there is no bar.
        QVERIFY(!tab()->chart()->saleMarks()[1]->count());
        QVERIFY(tab()->chart()->description().contains(QStringLiteral("On screen: no bar")));
        QVERIFY(tab()->chart()->description().contains(QStringLiteral("Dear: cost ")));
    }

    void on_screen_follows_the_main_window_and_a_hidden_tab_catches_up_when_shown() {
        tab();
        const int price = rowOf(Slot::purchPrice), net = rowOf(Result::NetReturn);
        replaceText(editOf(*main_, "purchPrice"), QStringLiteral("70"));
        QCOMPARE(model().cellText(price, 0), QStringLiteral("70"));
        // The net return is compared with the main window's label and not with a fixed figure, so
        // table and main window are shown to agree after the edit.
        QCOMPARE(model().cellText(net, 0), child<QLabel>(*main_, "returnLabel")->text().trimmed());

        // The edit that follows happens while the Compare tab is hidden. Its first reading
        // afterwards goes through tab(), which shows the tab again, so that showing alone must
        // bring the table up to date.
        analysis()->tabs()->setCurrentIndex(0);  // the grid in front
        replaceText(editOf(*main_, "purchPrice"), QStringLiteral("72"));
        QCOMPARE(tab()->model().cellText(price, 0), QStringLiteral("72"));  // tab() shows it again
        QCOMPARE(model().cellText(net, 0), child<QLabel>(*main_, "returnLabel")->text().trimmed());
        verifyTheChartFollowsTheTable();
    }

    void columns_are_removed_and_reordered_by_buttons_keys_and_dragging_a_heading() {
        writeFile({{"A", kProfit}, {"B", startupPositions()}, {"C", kProfit}});
        tab();
        QVERIFY(QTest::qWaitForWindowActive(analysis()));
        choose({1, 2, 3});
        QTableView* view = tab()->view();
        auto current = [&](int column) {
            view->setFocus();
            view->setCurrentIndex(view->model()->index(3, column));
        };
        // One way of changing the columns, with the order and the current column it must leave
        // behind. The text names the step when a check fails.
        struct Step {
            const char* what;
            std::function<void()> act;
            QStringList after;
            int currentAfter;
        };
        // The steps build on one another: each starts from the order the one before left,
        // beginning with On screen, A, B, C. A step put in or taken out changes what the later
        // ones must expect.
        const Step steps[] = {
            {"Alt+Right",
             [&] {
                 current(1);
                 QTest::keyClick(view, Qt::Key_Right, Qt::AltModifier);
             },
             {"On screen", "B", "A", "C"},
             2},
            {"Alt+Left",
             [&] {
                 current(2);
                 QTest::keyClick(view, Qt::Key_Left, Qt::AltModifier);
             },
             {"On screen", "A", "B", "C"},
             1},
            {"Alt+Left at the first column",
             [&] {
                 current(0);
                 QTest::keyClick(view, Qt::Key_Left, Qt::AltModifier);
             },
             {"On screen", "A", "B", "C"},
             0},
            {"Move right",
             [&] {
                 current(2);
                 click("compareRight");
             },
             {"On screen", "A", "C", "B"},
             3},
            {"Move left", [&] { click("compareLeft"); }, {"On screen", "A", "B", "C"}, 2},
            {"dragging a heading",
             [&] { view->horizontalHeader()->moveSection(3, 0); },
             {"C", "On screen", "A", "B"},
             0},
            {"Delete",
             [&] {
                 current(1);
                 QTest::keyClick(view, Qt::Key_Delete);
             },
             {"C", "A", "B"},
             1},
            {"Remove",
             [&] {
                 current(2);
                 click("compareRemove");
             },
             {"C", "A"},
             1},
        };
        for (const Step& step : steps) {
            step.act();
            QVERIFY2(headings() == step.after, step.what);
            QVERIFY2(tab()->currentColumn() == step.currentAfter, step.what);
            // A dragged heading moves a section in the header alone. The tab must carry the move
            // over to the model and put the header back in its natural order, or the next move
            // would count from a shuffled header.
            for (int visual = 0; visual < model().columnCount(); ++visual)  // the header shows the model's order
                QCOMPARE(view->horizontalHeader()->logicalIndex(visual), visual);
            verifyTheChartFollowsTheTable();
        }
        // Two columns are left and the second is current, so it cannot go further right but can
        // still go left.
        QVERIFY(!in("compareRight")->isEnabled());
        QVERIFY(in("compareLeft")->isEnabled());
        tab()->removeColumn(0);
        tab()->removeColumn(0);
        QCOMPARE(model().columnCount(), 0);
        QVERIFY(!in("compareRemove")->isEnabled());
        // With no columns left the page offers no commands at all, so the window cannot save, copy
        // or print an empty comparison.
        QCOMPARE(tab()->commands(), ui::AnalysisPage::Commands());  // nothing to save, copy or print
        QVERIFY(errors_->messages.isEmpty());
    }

    // ---- Open on screen ------------------------------------------------------------------------

    // The same record through OPEN in one window and "Open on screen" in another: the same bars,
    // case label and errors.
    void open_on_screen_loads_the_one_record_exactly_as_open_does_data() {
        // The three records take different paths through loading: values inside the bars, values
        // beyond both ends that have to be clamped, and a budget that faults while the positions
        // are being set and so raises error messages.
        QTest::addColumn<Positions>("stored");
        QTest::newRow("in range") << kProfit;
        QTest::newRow("beyond its bars") << with(kProfit,
                                                 {{Slot::purchPrice, 99999}, {Slot::noAn, -5}, {Slot::fg, 100}});
        QTest::newRow("faulting as it loads") << with(kNoDays, {{Slot::penFeed, 9000}});
    }
    void open_on_screen_loads_the_one_record_exactly_as_open_does() {
        QFETCH(Positions, stored);
        writeFile({{"Steers", stored}, {"Other", startupPositions()}});
        QStringList openErrors;
        Positions opened;
        QString openedName;
        {
            // The reference window lives in this block alone. What it shows and reports is copied
            // out before it closes, and the shared error list is emptied, so the messages
            // collected later belong to "Open on screen" only.
            std::unique_ptr<TForm1> other = startedWindow();
            QTest::mouseClick(child(*other, "filesButton"), Qt::LeftButton);
            QTest::mouseClick(child(*other, "openButton"), Qt::LeftButton);
            auto* list = child<gainwise::ui::ScenarioListBox>(*other, "openListBox");
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->lineRect(0).center());
            opened = other->positions();
            openedName = child<QLabel>(*other, "caseLabel")->text();
            openErrors = errors_->messages;
            errors_->messages.clear();
        }
        tab();
        choose({1});
        QVERIFY(in("compareOpen")->isEnabled());
        click("compareOpen");
        QCOMPARE(main_->positions(), opened);
        QCOMPARE(caseName(), openedName);
        QCOMPARE(caseName(), QStringLiteral("Steers"));
        QCOMPARE(errors_->messages, openErrors);
        errors_->messages.clear();
        // The scenario on screen follows; the file was only read.
        QCOMPARE(model().columns()[0].scenario.positions, main_->positions());
        // The bytes are compared with freshly made records, so the clamped values of a loaded
        // record must not find their way back into the file.
        QCOMPARE(fileBytes(), dataFileOf({{"Steers", stored}, {"Other", startupPositions()}}));
        // The on-screen column has nothing to open.
        tab()->view()->setCurrentIndex(tab()->view()->model()->index(1, 0));
        QVERIFY(!in("compareOpen")->isEnabled());
    }

    void open_on_screen_loads_that_record_of_like_named_ones_where_open_loads_the_last() {
        const Positions first = with(startupPositions(), {{Slot::sellPrice, 8100}});
        writeFile({{"Heifers", first}, {"Heifers", kProfit}});
        tab();
        choose({1});
        // Both records have the same name, so the name cannot decide which one is loaded. The
        // price of 8100 shows that it is the record behind the column.
        tab()->openOnScreen(1);
        QCOMPARE(main_->positions(), clamped(first));
        QCOMPARE(caseName(), QStringLiteral("Heifers"));
    }

    // ---- The data file -------------------------------------------------------------------------

    void a_missing_data_file_lists_nothing_and_is_never_created() {
        tab();
        QCOMPARE(listLines(), QStringList{"On screen (main window)"});
        QCOMPARE(tab()->status(), QStringLiteral("No scenarios saved yet: there is no data file."));
        click("compareReload");
        QVERIFY(!QFile::exists(kDataFile));
        // QFile::exists() also says no for a link whose target is missing, so the name is checked
        // for being a link as well.
        QVERIFY(!QFileInfo(kDataFile).isSymLink());
        QVERIFY(errors_->messages.isEmpty());
    }

    void the_data_file_is_read_only_while_listing_and_never_written() {
        writeFile({{"Steers", kProfit}});
        // Without write permission, an ordinary user's attempt to open the file for writing would
        // fail and show up as an error message. The unchanged time and bytes below catch a write
        // that got through.
        QFile::setPermissions(kDataFile, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
        const QDateTime modified = QFileInfo(kDataFile).lastModified();
        // The count has to be 0 before the tab opens, otherwise the same check afterwards would
        // not show that the tab closed what it had opened.
        QCOMPARE(openDescriptorsOfTheDataFile(), 0);
        tab();
        choose({1});
        click("compareReload");
        QCOMPARE(listLines().size(), 2);
        QCOMPARE(openDescriptorsOfTheDataFile(), 0);  // closed again right after
        QCOMPARE(QFileInfo(kDataFile).lastModified(), modified);
        QCOMPARE(fileBytes(), dataFileOf({{"Steers", kProfit}}));
        QVERIFY(errors_->messages.isEmpty());
    }

    void a_data_file_that_cannot_be_read_shows_the_files_panels_message_and_keeps_the_columns_data() {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("message");
        QTest::newRow("a folder of that name") << "folder"
                                               << "File access denied";
        QTest::newRow("more than a million records") << "huge" << QString::fromLatin1(kTooLargeMessage);
    }
    void a_data_file_that_cannot_be_read_shows_the_files_panels_message_and_keeps_the_columns() {
        QFETCH(QString, what);
        QFETCH(QString, message);
        writeFile({{"Steers", kProfit}});
        tab();
        choose({1});
        // The readable file goes only after its record has become a column, so the test can tell
        // what happens to columns already compared. The name must be free before a folder can be
        // made under it.
        QVERIFY(QFile::remove(kDataFile));
        if (what == "folder") {
            QVERIFY(QDir().mkdir(kDataFile));
        } else {
            QFile file(kDataFile);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // Resizing sets the length without writing the contents, so the test needs hardly any
            // time or disk space on file systems that support sparse files.
            QVERIFY(file.resize(qint64{141} * 1'000'000));  // sparse: just over a million records
        }
        click("compareReload");
        QCOMPARE(errors_->messages, QStringList{message});
        errors_->messages.clear();
        QCOMPARE(listLines(), QStringList{"On screen (main window)"});
        QCOMPARE(tab()->status(), QStringLiteral("The data file could not be read: ") + message + QLatin1Char('.'));
        // A file that cannot be read empties the list but leaves the columns, since nothing shows
        // that their records are gone. A file that is missing altogether does remove them, as the
        // reload test shows.
        QCOMPARE(headings(), (QStringList{"On screen", "Steers"}));  // what was read stays compared
        // The folder must still be there: a failed read may not replace it with a file.
        if (what == "folder") QVERIFY(QFileInfo(kDataFile).isDir());
    }

    void the_first_showing_reports_a_file_that_cannot_be_read_once() {
        // A folder under the data file's name makes the read fail on the first showing, before a
        // readable file has ever been listed.
        QVERIFY(QDir().mkdir(kDataFile));
        tab();
        QCOMPARE(errors_->messages, QStringList{"File access denied"});
        errors_->messages.clear();
        analysis()->tabs()->setCurrentIndex(0);
        tab();  // shown again: not read again until Reload
        QVERIFY(errors_->messages.isEmpty());
    }

    void reload_reads_the_file_afresh_after_another_program_changed_it() {
        const Positions dearer = with(kProfit, {{Slot::purchPrice, 9000}});
        writeFile({{"A", startupPositions()}, {"B", kProfit}, {"C", startupPositions()}});
        tab();
        choose({2, 3});
        QCOMPARE(headings(), (QStringList{"On screen", "B", "C"}));

        // A deleted and C changed where it stands, by another program: nothing changes until Reload.
        writeFile({{"B", kProfit}, {"X", startupPositions()}, {"C", dearer}});
        QCOMPARE(listLines(), (QStringList{"On screen (main window)", "A", "B", "C"}));
        // The column works on the record as it was read, so a change made on disk does not reach
        // the comparison until Reload.
        QCOMPARE(model().columns()[2].scenario.positions, startupPositions());
        click("compareReload");
        QCOMPARE(listLines(), (QStringList{"On screen (main window)", "B", "X", "C"}));
        QCOMPARE(headings(), (QStringList{"On screen", "B", "C"}));
        // B's record is unchanged but stands at place 0 instead of 1, so its column follows it. C
        // has the same name and place as before with other values, and its column takes over the
        // new ones.
        QCOMPARE(model().columns()[1].source.place, std::optional<std::size_t>(0));  // B moved up
        QCOMPARE(model().columns()[1].scenario.positions, kProfit);
        QCOMPARE(model().columns()[2].source.place, std::optional<std::size_t>(2));
        QCOMPARE(model().columns()[2].scenario.positions, dearer);  // C read afresh
        verifyTheChartFollowsTheTable();
        QCOMPARE(tab()->status(), QStringLiteral("3 saved scenarios."));

        // C gone, and a second record named B: B keeps its own record, now told apart by its place.
        writeFile({{"B", startupPositions()}, {"B", kProfit}});
        click("compareReload");
        // The name alone would fit both records. The column stays with the one that has its
        // positions, now the second, and the heading gains the record number because the name is
        // no longer unique.
        QCOMPARE(headings(), (QStringList{"On screen", "B (record 2)"}));
        QCOMPARE(model().columns()[1].scenario.positions, kProfit);
        QCOMPARE(tab()->status(),
                 QStringLiteral(
                     "2 saved scenarios. 1 compared scenario is no longer in the data file: its column was removed."));

        // The file gone: the record columns go with it, the scenario on screen stays.
        QVERIFY(QFile::remove(kDataFile));
        click("compareReload");
        // A missing file is treated as an empty one: no error, no record columns and no new file
        // on disk. The column on screen does not depend on the file and stays.
        QCOMPARE(headings(), QStringList{"On screen"});
        QVERIFY(!QFile::exists(kDataFile));
        QVERIFY(errors_->messages.isEmpty());
    }

    void this_programs_own_save_and_delete_list_again_at_once() {
        writeFile({{"A", startupPositions()}});
        tab();
        choose({1});
        // Opens the main window's files panel and picks one of its commands. Save and Delete go
        // through the same controls the user has, and the Compare tab has to notice them without
        // Reload.
        auto files = [this](const char* command) {
            QTest::mouseClick(child(*main_, "filesButton"), Qt::LeftButton);
            QTest::mouseClick(child(*main_, command), Qt::LeftButton);
        };
        files("saveButton");
        child<QLineEdit>(*main_, "saveEdit")->setText(QStringLiteral("B"));
        QTest::mouseClick(child(*main_, "saveButtonOk"), Qt::LeftButton);
        QCOMPARE(listLines(), (QStringList{"On screen (main window)", "A", "B"}));
        QCOMPARE(headings(), (QStringList{"On screen", "A"}));

        files("deleteButton");
        auto* list = child<gainwise::ui::ScenarioListBox>(*main_, "deleteListBox");
        // A click on the first line deletes record A. Its column goes as well, while B, which was
        // listed but not compared, only moves up in the list.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->lineRect(0).center());
        QCOMPARE(listLines(), (QStringList{"On screen (main window)", "B"}));
        QCOMPARE(headings(), QStringList{"On screen"});  // A's record is gone, and its column with it
        QVERIFY(errors_->messages.isEmpty());
    }

    // ---- Out -----------------------------------------------------------------------------------

    void save_as_csv_writes_the_table_the_same_under_any_regional_settings() {
        writeFile({{"Steers, \"big\"", kProfit}, {"No days", kNoDays}});
        tab();
        choose({1, 2});
        const std::string expected = comparisonCsv(model().scenarios());
        QCOMPARE(tab()->csvText(), expected);
        const QStringList lines = QString::fromStdString(expected).split(QStringLiteral("\r\n"));
        // The name contains a comma and quotation marks, so the field is put in quotes and the
        // marks inside are doubled. Other programs then still read it as a single column.
        QCOMPARE(lines[0], QStringLiteral("Input or result,Unit,On screen,\"Steers, \"\"big\"\"\",No days"));
        // The four commas stand for an empty unit and empty cells under On screen and Steers,
        // which brings the message under "No days".
        QCOMPARE(lines[1 + kResultCount], QStringLiteral("Fault,,,,Invalid floating point operation"));
        QCOMPARE(lines[2 + kResultCount], QStringLiteral("\"Purch. price, $/cwt\",$ per cwt,85,85,85"));

        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("comparison.csv"));
        QString suggested;
        // The chooser stands in for the file dialog, which would wait for a user. It also records
        // the suggested name, so that can be checked.
        analysis()->setSaveFileChooser([&](QWidget*, const QString& name) {
            suggested = name;
            return path;
        });
        analysis()->saveAsCsv();
        QCOMPARE(suggested, QStringLiteral("Gainwise comparison.csv"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll().toStdString(), expected);

        // A new main window with other regional settings replaces the first, and its analysis
        // starts without the earlier columns, so they are chosen again. The table then shows
        // "1,75" with a decimal comma, while the CSV must match the earlier text byte for byte.
        main_ = std::make_unique<TForm1>(germanLike());
        main_->show();
        pressSplashOk(*main_);
        tab();
        choose({1, 2});
        QCOMPARE(model().cellText(rowOf(Slot::pasGain), 0), QStringLiteral("1,75"));
        QCOMPARE(tab()->csvText(), expected);
    }

    void copy_gives_the_selection_or_the_whole_table_as_shown_tab_separated() {
        writeFile({{"No days", kNoDays}});
        tab();
        choose({1});
        QGuiApplication::clipboard()->clear();
        tab()->view()->clearSelection();
        analysis()->copy();
        QStringList lines = QGuiApplication::clipboard()->text().split(QLatin1Char('\n'));
        // Each line ends with a line break, so splitting leaves one empty text after the last one.
        // That is the final 1 in the sum; the one before it is the fault row.
        QCOMPARE(lines.size(), 1 + kInputCount + kResultCount + 1 + 1);  // headings, rows, the fault, the end
        QCOMPARE(lines[0], QStringLiteral("Input or result\tUnit\tOn screen\tNo days"));
        // The heading line comes first, so a row of the comparison is found one further down. The
        // loss is in brackets as on screen, and the column that faulted has an empty field, which
        // keeps the number of tabs the same.
        QCOMPARE(lines[1 + rowOf(Result::NetReturn)],
                 QStringLiteral("Net return (loss), $/hd\t$ per head\t($86.93)\t"));
        QCOMPARE(lines[1 + kResultCount], QStringLiteral("Fault\t\t\tInvalid floating point operation"));
        QCOMPARE(lines[2 + kResultCount], QStringLiteral("Purchase price, $/cwt\t$ per cwt\t85\t85"));

        // A block chosen with the keyboard, copied with Ctrl+C in the table.
        QTableView* view = tab()->view();
        view->setFocus();
        view->setCurrentIndex(view->model()->index(tab()->rows().lineOf(rowOf(Result::CostPerHead)), 0));
        // Shift and Down extend the selection to two rows of the first value column. Copy then
        // gives the heading line, those two rows and the empty end, and leaves out the column that
        // is not selected.
        QTest::keyClick(view, Qt::Key_Down, Qt::ShiftModifier);
        QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
        lines = QGuiApplication::clipboard()->text().split(QLatin1Char('\n'));
        QCOMPARE(lines.size(), 4);
        QCOMPARE(lines[0], QStringLiteral("Input or result\tUnit\tOn screen"));
        QVERIFY(lines[1].startsWith(QStringLiteral("Total cost with purchase, $/hd\t$ per head\t$")));
    }

    // The page is a handout: the names compared, the date and the user's note on top; the inputs
    // equal in every column as assumptions (caption, value, unit) and out of the table; the table
    // keeps the inputs that differ and the results; the chart below.
    void print_puts_a_handout_with_the_table_and_the_chart_on_one_page() {
        writeFile({{"Steers", kProfit}, {"No days", kNoDays}});
        tab();
        choose({1, 2});
        replaceText(in<QLineEdit>("compareNote"), QStringLiteral("Two ways to run the calves"));
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("comparison.pdf"));
        // The runner takes the place of the print dialog and sends the page to a PDF file, whose
        // text can then be read back.
        analysis()->setPrintDialogRunner(test::confirmToPdfFile(path));
        analysis()->print();
        QVERIFY(errors_->messages.isEmpty());
        QString problem;
        const QStringList page = test::pdfTextLines(path, &problem);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        const QString text = page.join(QLatin1Char('\n'));
        // The text taken from the PDF has a form feed between pages, so its absence shows that
        // everything fitted on one.
        QVERIFY(!text.contains(QLatin1Char('\f')));  // one page
        QVERIFY2(page[0].startsWith(QStringLiteral("Compared: Default Screen (on screen), Steers, No days")),
                 qPrintable(page[0]));
        QVERIFY2(page[0].endsWith(child<QLabel>(*main_, "dateLabel")->text().trimmed()), qPrintable(page[0]));
        QCOMPARE(page[1].trimmed(), QStringLiteral("Two ways to run the calves"));
        // Joining the lines and collapsing the spaces makes the search independent of column gaps
        // and line ends in the extracted text.
        const QString words = page.join(QLatin1Char(' ')).simplified();
        for (const QString& expected :
             {QStringLiteral("Assumptions: the inputs alike in every column"),
              QStringLiteral("Purchase price, $/cwt 85 $ per cwt"), QStringLiteral("Number of head 100 head"),
              QStringLiteral("Selling price, $/cwt ($ per cwt)"), QStringLiteral("Pen: days on feed (days)"),
              QStringLiteral("Steers"), QStringLiteral("($86.93)"), QStringLiteral("Invalid floating point operation"),
              QStringLiteral("Bold on yellow: differs from the base column"),
              QStringLiteral("Cost per head by part"),        // the chart's title
              QStringLiteral("Pen feed and custom charges"),  // its legend
              QStringLiteral("No bar for No days")})
            QVERIFY2(words.contains(expected), qPrintable(expected + QStringLiteral(" in: ") + words));
        // An input alike in both columns is not a row of the table, nor a differing one an assumption.
        QVERIFY(!words.contains(QStringLiteral("Purchase price, $/cwt ($ per cwt)")));
        QVERIFY(!words.contains(QStringLiteral("Days on feed 100 days")));
    }

    // ---- Keyboard and screen readers -----------------------------------------------------------

    void every_control_has_a_name_and_tab_and_a_mnemonic_reach_it() {
        CompareTab* page = tab();
        QVERIFY(QTest::qWaitForWindowActive(analysis()));
        QSet<QWidget*> reached;
        // Tab is pressed more often than the page has stops, so the focus goes round at least
        // once. The set keeps what was reached, and going round twice does no harm.
        for (int press = 0; press < 40; ++press) {
            QVERIFY(QApplication::focusWidget());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            reached.insert(QApplication::focusWidget());
        }
        // A list, table or chart has no text of its own to carry a mnemonic. It gets one from a
        // label that names it as its buddy, so these are collected for the check below.
        QSet<QWidget*> buddies;
        for (QLabel* label : page->findChildren<QLabel*>())
            if (label->buddy()) buddies.insert(label->buddy());
        for (QWidget* control : page->findChildren<QWidget*>()) {
            const bool interactive = qobject_cast<QAbstractButton*>(control) ||
                                     qobject_cast<QAbstractItemView*>(control) || qobject_cast<QChartView*>(control);
            if (!interactive || qobject_cast<QHeaderView*>(control)) continue;
            const QString name = control->objectName() + QLatin1Char(' ') + control->metaObject()->className();
            // The name is asked for before the checks on focus and visibility, so a control that
            // is hidden or out of the Tab order at the moment still needs one.
            QVERIFY2(!control->accessibleName().isEmpty(), qPrintable(name));
            if (!(control->focusPolicy() & Qt::TabFocus) || !control->isVisible()) continue;
            // A disabled control cannot take the focus, so it is excused from being reached but
            // not from having a mnemonic.
            if (control->isEnabled()) QVERIFY2(reached.contains(control), qPrintable(name));
            const bool ownMnemonic = qobject_cast<QAbstractButton*>(control) &&
                                     static_cast<QAbstractButton*>(control)->text().contains(QLatin1Char('&'));
            QVERIFY2(ownMnemonic || buddies.contains(control), qPrintable(name));
        }
        const std::pair<Qt::Key, const char*> mnemonics[] = {
            {Qt::Key_V, "compareChoices"}, {Qt::Key_Y, "compareView"}, {Qt::Key_H, "compareChart"}};
        for (auto [key, name] : mnemonics) {
            QTest::keyClick(analysis()->windowHandle(), key, Qt::AltModifier);
            QCOMPARE(QApplication::focusWidget(), in(name));
        }
        // Alt+G leaves for the grid tab and Alt+C comes back, which shows that the mnemonics of
        // the tabs work from inside a page and do not clash with those of its controls.
        QTest::keyClick(analysis()->windowHandle(), Qt::Key_G, Qt::AltModifier);
        QCOMPARE(analysis()->tabs()->currentWidget()->objectName(), QStringLiteral("gridTab"));
        QTest::keyClick(analysis()->windowHandle(), Qt::Key_C, Qt::AltModifier);
        QCOMPARE(analysis()->tabs()->currentWidget(), page);
    }

    void a_screen_reader_reads_the_table_and_the_chart_in_words() {
        writeFile({{"Steers", kProfit}});
        tab();
        choose({1});
        QAccessibleInterface* table = QAccessible::queryAccessibleInterface(tab()->view());
        QCOMPARE(table->text(QAccessible::Name), QStringLiteral("Comparison"));
        QVERIFY(table->text(QAccessible::Description).contains(QStringLiteral("best net return")));
        QCOMPARE(table->tableInterface()->columnDescription(1), QStringLiteral("Steers"));
        QCOMPARE(table->tableInterface()->rowDescription(0), QStringLiteral("Results"));
        QCOMPARE(table->tableInterface()->rowDescription(tab()->rows().lineOf(rowOf(Slot::purchPrice))),
                 QStringLiteral("Purchase price, $/cwt ($ per cwt)"));
        const QString chart = QAccessible::queryAccessibleInterface(in("compareChart"))->text(QAccessible::Description);
        const ComparedScenario& steers = model().columns()[1].scenario;
        // The amount is formatted by the function that writes the results, with the main window's
        // settings, so the spoken text must agree with the table to the last digit.
        const QString cost = ui::resultText(Result::CostPerHead, steers.split.costPerHead, main_->formatSettings());
        QVERIFY2(chart.contains(QStringLiteral("Steers: cost ") + cost + QStringLiteral(", sale value ")),
                 qPrintable(chart));
        QVERIFY(chart.contains(QStringLiteral("net return ") + model().cellText(rowOf(Result::NetReturn), 1)));
    }
};

// Creates the application object, runs the slots of the class and returns the result to the
// caller. The class with Q_OBJECT is defined in a source file, so the generated moc code has to be
// included after it for the program to link.
QTEST_MAIN(CompareTest)
#include "compare_test.moc"
