// The Grid tab on a fake host: its axes and their refusals, the cells and their shading, how it
// catches up with the host, and what it gives out (CSV, the clipboard, paper, PDF).
#include <QAccessible>
#include <QAccessibleTableInterface>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPen>
#include <QPrintDialog>
#include <QPrinter>
#include <QScopeGuard>
#include <QSpinBox>
#include <QTableView>
#include <QTemporaryDir>

#include "../../report/print_check.h"
#include "analysis_fixture.h"
#include "model/csv.h"
#include "model/whatif.h"
#include "ui/analysis/common/captions.h"
#include "ui/analysis/grid/grid_model.h"
#include "ui/analysis/grid/grid_tab.h"

using namespace gainwise;
using namespace gainwise::testing;
using gainwise::ui::AnalysisWindow;
using gainwise::ui::GridData;
using gainwise::ui::GridModel;
using gainwise::ui::GridTab;

// Works the Grid tab through its own fields and boxes, on a host whose scenario the tests change,
// and compares the cells with budgets computed afresh. Unless a test changes the axes, rows are
// purchase prices from 77 to 93 and columns selling prices from 67 to 83, nine of each in steps of
// 2, with the scenario's 85 and 75 in the middle cell (4, 4). The same model is then followed into
// its outputs: CSV text, clipboard, printed page and screen reader. Refusals appear beside the
// field, while failures to write a file arrive in errors_, which a test empties once it has
// checked them.
class GridTest : public QObject, public FakeHostFixture {
    Q_OBJECT

    GridTab* grid() { return page<GridTab>(); }
    const GridModel& model() { return grid()->model(); }
    // Gives the headings as the text on screen, first to last, so one comparison covers the number
    // of values, their spacing and their format.
    QStringList rowHeadings() {
        QStringList headings;
        for (int row = 0; row < model().rowCount(); ++row) headings << model().rowHeading(row);
        return headings;
    }
    QStringList columnHeadings() {
        QStringList headings;
        for (int column = 0; column < model().columnCount(); ++column) headings << model().columnHeading(column);
        return headings;
    }
    void typeAxisValue(const char* field, const QString& text) { typeAndEnter(field, text); }
    void chooseInput(const char* box, int slot) { chooseItem(box, slot); }
    // Results and input slots are both chosen by number, so the result is cast to go through the
    // same chooseItem().
    void chooseResult(const char* box, Result result) { chooseItem(box, static_cast<int>(result)); }
    // Every cell is the budget of the host's scenario with the two inputs at the cell's
    // positions, shown as the result's label shows it.
    void verifyCellsAreTheBudgetsOfTheScenarioOnScreen() {
        const GridData& data = model().grid();
        // The base is compared first: a grid that has not caught up with the host fails here,
        // before its cells are blamed.
        QCOMPARE(data.base, host().positions());
        for (int row = 0; row < model().rowCount(); ++row)
            for (int column = 0; column < model().columnCount(); ++column) {
                // The inner with() sets the row's input and the outer one the column's; all other
                // inputs stay as the host has them.
                const Positions positions =
                    with(with(host().positions(), data.rowSlot, data.rowPositions[static_cast<std::size_t>(row)]),
                         data.columnSlot, data.columnPositions[static_cast<std::size_t>(column)]);
                const BudgetResult budget = computeBudget(positions);
                // A result that the budget did not reach has no number to format, so the cell must
                // show the model's mark for no value instead.
                const QString expected = reached(budget, data.result)
                                             ? ui::resultText(data.result, budget[data.result], host().formatSettings())
                                             : QString::fromUtf8(GridModel::kNoValue);
                QCOMPARE(model().data(model().index(row, column)).toString(), expected);
            }
    }

private Q_SLOTS:
    void init() { setUp(); }
    void cleanup() { tearDown(); }

    // Changes that come faster than a screen shows them are painted together, and surely.
    void a_burst_of_changes_is_painted_when_the_next_frame_comes() {
        QTableView* view = grid()->view();
        // A window that is not yet exposed gets no paint events, so the counter would have nothing
        // to count.
        QVERIFY(QTest::qWaitForWindowExposed(window()));
        int paints = 0;
        // Counts paint events on their way to the viewport. Returning false passes them on, so the
        // view still paints as usual.
        struct Counter : QObject {
            int* count;
            explicit Counter(int* c) : count(c) {}
            bool eventFilter(QObject*, QEvent* event) override {
                if (event->type() == QEvent::Paint) ++*count;
                return false;
            }
        } counter(&paints);
        // An item view paints its cells on the viewport, and paint events for them go there rather
        // than to the view itself.
        view->viewport()->installEventFilter(&counter);
        // Paints at once, so that a paint left over from opening the window is not mistaken for
        // one caused by the burst.
        view->viewport()->repaint();
        // The three changes follow each other without a return to the event loop, as when a bar is
        // dragged faster than the screen refreshes.
        for (int step = 0; step < 3; ++step) host().setPosition(Slot::purchWt, host().position(Slot::purchWt) + 1);
        paints = 0;  // whatever was painted during the burst, the last change is painted too
        // QTRY_VERIFY runs the event loop until the delayed paint arrives, or fails when its time
        // is up.
        QTRY_VERIFY(paints >= 1);
        verifyCellsAreTheBudgetsOfTheScenarioOnScreen();
        view->viewport()->removeEventFilter(&counter);
    }

    void a_grid_that_is_not_shown_catches_up_when_shown_again() {
        // The model is held by reference from before the close, so the check on the closed window
        // need not ask for the page again.
        const GridModel& closedModel = grid()->model();
        window()->close();
        host().setValue(Slot::purchWt, 500);
        QVERIFY(closedModel.grid().base != host().positions());  // nothing spent while closed
        // Asking for the window shows it again, and the grid must then be up to date without a
        // further change in the host.
        window();
        verifyCellsAreTheBudgetsOfTheScenarioOnScreen();
    }

    // Qt Test calls this before the test of the same name without _data, and runs that test once
    // for each row added here. The message column holds the whole text expected beside the fields,
    // starting with the name of the refused field.
    void a_refused_axis_value_shows_the_box_message_beside_its_field_and_the_grid_stays_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::newRow("not a number") << "rowFirst"
                                      << "12x"
                                      << "First value: '12x' is not a valid floating point value";
        // A number in good form but half a dollar past the upper limit, so the refusal comes from
        // the range and not from reading the text.
        QTest::newRow("above the range") << "rowLast"
                                         << "1000.5"
                                         << "Last value: Purchase Price is invalid: use a number between $1 and "
                                            "$1000 per cwt";
        QTest::newRow("empty") << "rowFirst"
                               << ""
                               << "First value: '' is not a valid floating point value";
        QTest::newRow("a decimal comma where the point is the separator")
            << "rowLast"
            << "90,5"
            << "Last value: '90,5' is not a valid floating point value";
    }

    void a_refused_axis_value_shows_the_box_message_beside_its_field_and_the_grid_stays() {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        const QStringList before = rowHeadings();
        auto* edit = in<QLineEdit>(field.toLatin1().constData());
        // The normal colour is remembered before anything is typed, both to see that a refusal
        // changes it and that a good value brings it back.
        const QColor normalBase = edit->palette().color(QPalette::Base);
        typeAxisValue(field.toLatin1().constData(), typed);
        QCOMPARE(in<QLabel>("rowMessage")->text(), message);
        QVERIFY(edit->palette().color(QPalette::Base) != normalBase);
        // The description is the message without its leading field name. Taking everything from
        // the second part to the last keeps later colons: "Last value: Purchase Price is invalid:
        // use a number..." gives "Purchase Price is invalid: use a number...".
        QCOMPARE(edit->accessibleDescription(), message.section(QStringLiteral(": "), 1, -1));
        QCOMPARE(edit->text(), typed);  // left as typed, to be put right
        QCOMPARE(rowHeadings(), before);
        // The grid still follows the main window on its last good axes.
        host().setPosition(Slot::sellPrice, host().position(Slot::sellPrice) + 1);
        QCOMPARE(rowHeadings(), before);
        verifyCellsAreTheBudgetsOfTheScenarioOnScreen();

        // A good value moves its own end and leaves the other alone: 81 typed as the first value
        // gives 81 to 93, and 89 typed as the last gives 77 to 89.
        typeAxisValue(field.toLatin1().constData(), field == "rowFirst" ? "81" : "89");
        QVERIFY(in<QLabel>("rowMessage")->text().isEmpty());
        QCOMPARE(edit->palette().color(QPalette::Base), normalBase);
        QCOMPARE(rowHeadings().first(), field == "rowFirst" ? QStringLiteral("81") : QStringLiteral("77"));
        QCOMPARE(rowHeadings().last(), field == "rowFirst" ? QStringLiteral("93") : QStringLiteral("89"));
        QVERIFY(errors_->messages.isEmpty());  // beside the field, not in a box
    }

    void choosing_another_input_centres_its_values_and_the_same_input_twice_swaps_the_axes() {
        // 100 days on pasture, in round steps of 20 days (the days' 15 made round).
        chooseInput("rowInput", Slot::pasDays);
        QCOMPARE(rowHeadings(), QStringList({"20", "40", "60", "80", "100", "120", "140", "160", "180"}));
        QCOMPARE(in<QLineEdit>("rowStep")->text(), QStringLiteral("20"));
        // A new input for the rows leaves the columns as they were.
        QCOMPARE(columnHeadings().first(), QStringLiteral("67"));
        chooseInput("columnInput", Slot::pasDays);
        // The columns have taken the rows' input, so the rows get the columns' former one together
        // with its values: 67 now heads the rows, and 20 to 180 days run across the columns.
        QCOMPARE(in<QComboBox>("rowInput")->currentData().toInt(), int{Slot::sellPrice});
        QCOMPARE(rowHeadings().first(), QStringLiteral("67"));
        QCOMPARE(columnHeadings().first(), QStringLiteral("20"));
        QCOMPARE(in<QLineEdit>("columnLast")->text(), QStringLiteral("180"));
        verifyCellsAreTheBudgetsOfTheScenarioOnScreen();
    }

    void a_value_off_the_steps_gives_round_values_around_it_and_the_step_field_sets_the_step() {
        host().setValue(Slot::purchPrice, 100.71);
        // Another input is chosen in between because the axis is laid out anew when its input
        // changes; the new price alone would leave the old values standing.
        chooseInput("rowInput", Slot::purchWt);
        chooseInput("rowInput", Slot::purchPrice);  // centred anew on the value on screen
        // With a step of 2 the middle value is the multiple nearest to 100.71, which is 100. Four
        // steps to either side give 92 and 108.
        QCOMPARE(rowHeadings(), QStringList({"92", "94", "96", "98", "100", "102", "104", "106", "108"}));
        QCOMPARE(in<QLineEdit>("rowStep")->text(), QStringLiteral("2"));
        // A step typed is made round: 3 -> 2.5, 0.4 -> 0.5.
        const std::pair<const char*, QStringList> steps[] = {
            {"3", {"90", "92.5", "95", "97.5", "100", "102.5", "105", "107.5", "110"}},
            {"0.4", {"98.5", "99", "99.5", "100", "100.5", "101", "101.5", "102", "102.5"}},
        };
        // The rounded step also decides the middle value: 2.5 puts it at 100, while 0.5 puts it at
        // 100.5, the nearest half to 100.71, so that axis begins at 98.5.
        for (const auto& [typed, headings] : steps) {
            typeAxisValue("rowStep", QString::fromLatin1(typed));
            QCOMPARE(rowHeadings(), headings);
        }
        // The box shows the step in use, 0.5, and not the 0.4 that was typed.
        QCOMPARE(in<QLineEdit>("rowStep")->text(), QStringLiteral("0.5"));
        QCOMPARE(in<QLineEdit>("rowFirst")->text(), QStringLiteral("98.5"));
        // A step of nothing is refused and the grid stays.
        typeAxisValue("rowStep", QStringLiteral("0"));
        // The message begins with the field's name, as it does for the first and last values.
        QVERIFY(in<QLabel>("rowMessage")->text().startsWith(QStringLiteral("Step: ")));
        QCOMPARE(rowHeadings().first(), QStringLiteral("98.5"));
        verifyCellsAreTheBudgetsOfTheScenarioOnScreen();
        QVERIFY(errors_->messages.isEmpty());
    }

    void a_typed_range_survives_tabbing_on_through_the_step_box_which_shows_the_step_in_force() {
        AnalysisWindow* analysis = window();
        grid();
        analysis->activateWindow();
        // Tab moves the focus only in an active window, and QApplication::focusWidget() is null
        // while none is active.
        QVERIFY(QTest::qWaitForWindowActive(analysis));
        auto* first = in<QLineEdit>("rowFirst");
        auto* step = in<QLineEdit>("rowStep");
        first->setFocus();
        replaceText(first, QStringLiteral("300"));
        QTest::keyClick(first, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), in<QLineEdit>("rowLast"));
        replaceText(in<QLineEdit>("rowLast"), QStringLiteral("360"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);  // to the number of values
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), step);
        // Nine values have eight gaps, and 60 / 8 = 7.5.
        QCOMPARE(step->text(), QStringLiteral("7.5"));  // 300 to 360 in 9 values
        // Leaving the step box must not count as typing a step. If it did, the axis would be
        // centred on the scenario's 85 again and the typed range would be lost.
        QTest::keyClick(step, Qt::Key_Tab);             // and on, the step untouched
        QVERIFY(QApplication::focusWidget() != step);
        const QStringList typed{"300", "307.5", "315", "322.5", "330", "337.5", "345", "352.5", "360"};
        QCOMPARE(rowHeadings(), typed);
        QCOMPARE(step->text(), QStringLiteral("7.5"));
        // Fewer values over the same range: a longer step, the range kept.
        in<QSpinBox>("rowCount")->setValue(7);
        // Seven values have six gaps, and 60 / 6 = 10.
        QCOMPARE(rowHeadings(), QStringList({"300", "310", "320", "330", "340", "350", "360"}));
        QCOMPARE(step->text(), QStringLiteral("10"));
        // A step typed in the box still centres round values on the scenario.
        step->setFocus();
        replaceText(step, QStringLiteral("5"));
        QTest::keyClick(step, Qt::Key_Tab);
        // Three steps of 5 to either side of the scenario's 85 give 70 to 100; the count of seven
        // stays, while the range typed before is given up.
        QCOMPARE(rowHeadings(), QStringList({"70", "75", "80", "85", "90", "95", "100"}));
        verifyCellsAreTheBudgetsOfTheScenarioOnScreen();
    }

    void net_return_and_breakeven_prices_are_shaded_by_profit_and_loss_with_a_legend() {
        // Selling prices up to $115 give profits in the right-hand columns.
        typeAxisValue("columnLast", QStringLiteral("115"));
        // Reads the colour the model hands to the view, so the shading is checked without looking
        // at pixels.
        auto background = [&](int row, int column) {
            return model().data(model().index(row, column), Qt::BackgroundRole).value<QBrush>().color();
        };
        auto* legend = in("gridLegend");
        // For all three results the shade follows the sign and size of the net return, even where
        // the number in the cell is a breakeven price. The checks below therefore look at the net
        // return whichever result is chosen.
        for (Result result : {Result::NetReturn, Result::BreakevenPurchase, Result::BreakevenSale}) {
            chooseResult("gridResult", result);
            QVERIFY(legend->isVisible());
            // Row 8 is the dearest purchase, 93. Column 0 sells at 67 and column 2 at 79, as 67 to
            // 115 in nine values makes steps of 6. The cheapest purchase with the dearest sale, at
            // (0, 8), is the best corner.
            const QColor loss = background(8, 0), smallLoss = background(8, 2), profit = background(0, 8);
            // These three checks make sure that the chosen cells really are a large loss, a
            // smaller loss and a profit, without which the colour checks would prove nothing.
            QVERIFY(model().cell(8, 0)[Result::NetReturn] < model().cell(8, 2)[Result::NetReturn]);
            QVERIFY(model().cell(8, 2)[Result::NetReturn] < 0);
            QVERIFY(model().cell(0, 8)[Result::NetReturn] > 0);
            QVERIFY(loss.red() > loss.blue());                  // orange
            QVERIFY(profit.blue() > profit.red());              // blue
            QVERIFY(loss.lightness() < smallLoss.lightness());  // the larger loss is deeper
            QVERIFY(legend->accessibleDescription().contains(QStringLiteral("orange cells lose money")));
        }
        chooseResult("gridResult", Result::SaleWeight);
        // A sale weight is neither profit nor loss, so the model gives no background at all and
        // the legend goes away with the colours.
        QVERIFY(!model().data(model().index(0, 0), Qt::BackgroundRole).isValid());
        QVERIFY(!legend->isVisible());
    }

    void a_cell_whose_budget_faults_shows_a_dash_and_says_why_in_its_tooltip() {
        // With no gain on pasture, the cells in the column of 0 pen days have no gain from either
        // source. That makes their budgets fault.
        host().setValue(Slot::pasGain, 0);
        chooseInput("rowInput", Slot::pasDays);
        chooseInput("columnInput", Slot::penDays);
        typeAxisValue("rowFirst", QStringLiteral("0"));
        typeAxisValue("rowLast", QStringLiteral("1"));
        // Two values leave just the two ends, 0 and 1, on the axis.
        in<QSpinBox>("rowCount")->setValue(2);
        typeAxisValue("columnFirst", QStringLiteral("0"));
        typeAxisValue("columnLast", QStringLiteral("1"));
        in<QSpinBox>("columnCount")->setValue(2);
        QCOMPARE(model().cellText(0, 0), QStringLiteral("\u2013"));
        const QString tip = model().data(model().index(0, 0), Qt::ToolTipRole).toString();
        QVERIFY2(tip.contains(QStringLiteral("Invalid floating point operation")), qPrintable(tip));
        QCOMPARE(model().cellText(1, 0), QStringLiteral("\u2013"));
        // One day on pasture without gain faults in another way than no days at all, so the two
        // tooltips must differ: each cell reports its own fault.
        QVERIFY(model()
                    .data(model().index(1, 0), Qt::ToolTipRole)
                    .toString()
                    .contains(QStringLiteral("Floating point division by zero")));
        // One day in the pen is enough for a budget, so a fault in one column must not spill over
        // into its neighbour.
        QVERIFY(model().hasValue(0, 1));
        QVERIFY(model().hasValue(1, 1));
        QVERIFY(errors_->messages.isEmpty());  // no box per cell
        // Faulting cells stay empty in the CSV text and on the clipboard.
        const QStringList csv = QString::fromStdString(grid()->csvText()).split(QStringLiteral("\r\n"));
        QVERIFY(csv[1].startsWith(QStringLiteral("0,,")));
        QVERIFY(csv[2].startsWith(QStringLiteral("1,,")));
        QVERIFY(grid()->clipboardText().split(QLatin1Char('\n'))[1].startsWith(QStringLiteral("0\t\t")));
    }

    void the_csv_text_names_everything_in_its_corner_and_reads_back_exactly() {
        // Fewer values keep the range, so two rows are 77 and 93 and three columns are 67, 75 and
        // 83.
        in<QSpinBox>("rowCount")->setValue(2);
        in<QSpinBox>("columnCount")->setValue(3);
        // The corner is quoted because its text contains commas.
        const QString corner = QStringLiteral(
            "\"Net return (loss) per head ($ per head); rows: Purch. price, $/cwt ($ per cwt); columns: Selling "
            "price, $/cwt ($ per cwt)\"");
        const Positions base = host().positions();
        // Computes the expected number apart from the grid. Prices are positions in hundredths, so
        // 7700 is $77, and the text is the unrounded number rather than the rounded amount seen on
        // screen.
        auto cell = [&](std::int32_t price, std::int32_t sale) {
            return QString::fromStdString(shortestNumber(
                computeBudget(with(with(base, Slot::purchPrice, price), Slot::sellPrice, sale))[Result::NetReturn]));
        };
        const QString expected = corner + QStringLiteral(",67,75,83\r\n") +  //
                                 "77," + cell(7700, 6700) + ',' + cell(7700, 7500) + ',' + cell(7700, 8300) +
                                 "\r\n" +  //
                                 "93," + cell(9300, 6700) + ',' + cell(9300, 7500) + ',' + cell(9300, 8300) + "\r\n";
        // Checks the order of rows and columns as well as the numbers, and the CR LF at the end of
        // each line, the last one included.
        QCOMPARE(QString::fromStdString(grid()->csvText()), expected);
        // Guards the check above: a whole number would not show whether the cells had been
        // rounded.
        QVERIFY(cell(7700, 6700).contains(QLatin1Char('.')));  // unrounded, with a decimal point

        // Save as CSV writes exactly that text to the file the user names.
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("grid.csv"));
        QString suggested;
        window()->setSaveFileChooser([&](QWidget*, const QString& name) {
            suggested = name;
            return path;
        });
        window()->saveAsCsv();
        QVERIFY(suggested.endsWith(QStringLiteral(".csv")));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(file.readAll()), expected);

        // A file that cannot be written is an error the user sees; a cancel is silent.
        window()->setSaveFileChooser(
            [](QWidget*, const QString&) { return QStringLiteral("/nonexistent-folder/grid.csv"); });
        // The test counts on Save as CSV being the first entry of the File menu. Going through the
        // action, rather than calling saveAsCsv(), lets the failure take the way a user's click
        // would take.
        QAction* save = window()->fileMenu()->actions().first();
        save->trigger();
        QCOMPARE(errors_->messages.size(), 1);
        // The start of the message is enough here; what comes after it is left open.
        QVERIFY(errors_->messages[0].startsWith(
            QStringLiteral("The file /nonexistent-folder/grid.csv could not be written")));
        errors_->messages.clear();
        window()->setSaveFileChooser([](QWidget*, const QString&) { return QString(); });
        save->trigger();
        QVERIFY(errors_->messages.isEmpty());
    }

    void the_csv_text_is_the_same_under_any_regional_settings() {
        const std::string dollars = grid()->csvText();
        // The text is kept from before the restart. The page is then asked for again, since
        // startAgain() sets the fixture up anew under the other settings.
        startAgain(germanLike());
        QCOMPARE(grid()->csvText(), dollars);
    }

    void copy_gives_the_selection_or_the_whole_grid_tab_separated_with_headings() {
        QTableView* view = grid()->view();
        // Emptied first, so that text left by something else cannot pass for the copy.
        QGuiApplication::clipboard()->clear();
        const QString heading = QStringLiteral(
            "Net return (loss) per head ($ per head); rows: Purch. price, $/cwt ($ per cwt); columns: Selling price, "
            "$/cwt ($ per cwt)");
        // Nothing selected: the whole grid.
        window()->copy();
        QStringList lines = QGuiApplication::clipboard()->text().split(QLatin1Char('\n'));
        QCOMPARE(lines.size(), 11);  // heading row, nine rows, and the empty rest after the last line end
        QCOMPARE(lines[0], heading + QStringLiteral("\t67\t69\t71\t73\t75\t77\t79\t81\t83"));
        QCOMPARE(lines[5].split(QLatin1Char('\t'))[5], QStringLiteral("($86.93)"));
        QVERIFY(lines[10].isEmpty());

        // A block chosen with the keyboard, copied with Ctrl+C in the grid.
        view->setFocus();
        view->setCurrentIndex(model().index(4, 4));
        // Shift with an arrow stretches the selection from the current cell: one to the right and
        // one down make the block of rows 4 and 5 by columns 4 and 5.
        QTest::keyClick(view, Qt::Key_Right, Qt::ShiftModifier);
        QTest::keyClick(view, Qt::Key_Down, Qt::ShiftModifier);
        QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
        lines = QGuiApplication::clipboard()->text().split(QLatin1Char('\n'));
        // The heading line, two rows and the empty rest after the last line end.
        QCOMPARE(lines.size(), 4);
        // Only the headings of the selected columns are copied, so the block can stand alone in a
        // spreadsheet.
        QCOMPARE(lines[0], heading + QStringLiteral("\t75\t77"));
        QCOMPARE(lines[1], QStringLiteral("85\t") + model().cellText(4, 4) + '\t' + model().cellText(4, 5));
        QCOMPARE(lines[2], QStringLiteral("87\t") + model().cellText(5, 4) + '\t' + model().cellText(5, 5));
    }

    void printing_puts_the_grid_on_one_page_turned_to_landscape_when_it_is_wide_data() {
        QTest::addColumn<int>("columns");
        QTest::addColumn<bool>("landscape");
        QTest::newRow("9 x 9: portrait") << 9 << false;
        QTest::newRow("9 x 21: landscape") << 21 << true;
    }

    void printing_puts_the_grid_on_one_page_turned_to_landscape_when_it_is_wide() {
        QFETCH(int, columns);
        QFETCH(bool, landscape);
        in<QSpinBox>("columnCount")->setValue(columns);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("grid.pdf"));
        QPageLayout::Orientation orientation = QPageLayout::Portrait;
        // The orientation is read while the dialog is being run, which shows that the page was
        // turned before the user gets to see the dialog. The dialog is then confirmed with a PDF
        // file as its target, so no real printer is needed.
        window()->setPrintDialogRunner([&](QPrintDialog& dialog) {
            orientation = dialog.printer()->pageLayout().orientation();
            return test::confirmToPdfFile(path)(dialog);
        });
        window()->print();
        QCOMPARE(orientation, landscape ? QPageLayout::Landscape : QPageLayout::Portrait);

        QString problem;
        const QStringList page = test::pdfTextLines(path, &problem);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        // A form feed in the extracted text marks a new page.
        QVERIFY(!page.join('\n').contains(QLatin1Char('\f')));  // one page
        QVERIFY2(page[0].startsWith(QStringLiteral("Default Screen")), qPrintable(page[0]));
        const QString words = page.join(QLatin1Char(' ')).simplified();  // the legend may wrap
        QVERIFY(words.contains(QStringLiteral("Net return (loss), $/hd")));
        QVERIFY(words.contains(QStringLiteral("($86.93)")));
        QVERIFY(words.contains(QStringLiteral("Framed: the scenario on screen")));
        // The dialog's setting is not proof of the result, so the finished file is measured as
        // well. This needs the pdfinfo tool on the machine.
        const test::ToolRun info = test::runTool(QStringLiteral("pdfinfo"), {path});
        QVERIFY2(info.finished, qPrintable(info.problem));
        // Cuts out the rest of the "Page size:" line, which reads like "width x height pts". Split
        // at spaces, part 0 is the width, part 1 the "x" and part 2 the height.
        const QString size =
            QString::fromUtf8(info.output).section(QStringLiteral("Page size:"), 1).section('\n', 0, 0);
        const QStringList points = size.simplified().split(QLatin1Char(' '));
        QVERIFY2(points.size() >= 3, qPrintable(size));
        // The page is wider than it is high exactly when landscape is expected.
        QCOMPARE(points[0].toDouble() > points[2].toDouble(), landscape);
    }

    void export_pdf_that_is_cancelled_refused_or_cannot_be_written_leaves_the_files_alone() {
        AnalysisWindow* analysis = window();
        QTemporaryDir folder;
        analysis->setSaveFileChooser([](QWidget*, const QString&) { return QString(); });
        analysis->findChild<QAction*>(QStringLiteral("exportPdfAction"))->trigger();
        QVERIFY(errors_->messages.isEmpty());
        QVERIFY(QDir(folder.path()).isEmpty());

        // The parent folder does not exist, so the file cannot be opened for writing. The export
        // must report that and not create the folder.
        const QString path = folder.filePath(QStringLiteral("no-such-folder/handout.pdf"));
        analysis->setSaveFileChooser([&](QWidget*, const QString&) { return path; });
        analysis->findChild<QAction*>(QStringLiteral("exportPdfAction"))->trigger();
        QCOMPARE(errors_->messages.size(), 1);
        QVERIFY2(errors_->messages[0].startsWith(QStringLiteral("The file ") + path +
                                                 QStringLiteral(" could not be written")),
                 qPrintable(errors_->messages[0]));
        errors_->messages.clear();
        QVERIFY(QDir(folder.path()).isEmpty());

        // A PDF over the data file would lose every saved scenario.
        QVERIFY(QDir::setCurrent(folder.path()));
        // The host knows the data file by its bare name while the dialog will answer with the full
        // path, so the two have to be recognised as one file although their texts differ.
        host().setScenarioFilePath("Gainwise.dat");  // where the main window keeps it
        // Declared after the temporary folder and therefore run before its removal, so the folder
        // is no longer the current one when it is deleted. It also runs when a check fails and
        // returns early.
        const auto back = qScopeGuard([] { QDir::setCurrent(QDir::tempPath()); });
        QFile data(QStringLiteral("Gainwise.dat"));
        QVERIFY(data.open(QIODevice::WriteOnly));
        data.write("saved scenarios");
        // Closed so that the bytes are on disk before the export is tried, and so that the same
        // object can be opened for reading afterwards.
        data.close();
        const QString dataPath = folder.filePath(QStringLiteral("Gainwise.dat"));
        analysis->setSaveFileChooser([&](QWidget*, const QString&) { return dataPath; });
        analysis->findChild<QAction*>(QStringLiteral("exportPdfAction"))->trigger();
        QCOMPARE(errors_->messages,
                 QStringList{QStringLiteral("The file ") + dataPath +
                             QStringLiteral(" is the data file of the saved scenarios; choose another name")});
        errors_->messages.clear();
        QVERIFY(data.open(QIODevice::ReadOnly));
        // The message alone would not show that the file was spared; its contents must be
        // unchanged too.
        QCOMPARE(data.readAll(), QByteArray("saved scenarios"));
    }

    // The pen style travels as an int, which needs no declaration as a test data type. Both rows
    // expect the whole sentence under the table, so the figures and the remark about the frame are
    // checked together.
    void the_framed_cell_prints_dashed_where_the_scenario_lies_between_two_values_data() {
        QTest::addColumn<QString>("purchasePrice");
        QTest::addColumn<int>("style");
        QTest::addColumn<QString>("underTheTable");
        QTest::newRow("on a row's value: solid")
            << "85" << int(Qt::SolidLine)
            << "The scenario on screen: 85 down the rows, 75 across the columns; Net return (loss), $/hd = "
               "($86.93). Its cell is framed.";
        // Round axis values stay: the page gives the scenario's own figures and says what the
        // frame marks. Between 85 and 87 the frame takes the first of the two; the net return is
        // half way between their cells' ($86.93) and ($97.01), as the budget is straight in the price.
        QTest::newRow("between two rows' values: dashed")
            << "86" << int(Qt::DashLine)
            << "The scenario on screen: 86 down the rows, 75 across the columns; Net return (loss), $/hd = "
               "($91.97). It lies between the table's values; the dashed frame marks the cell nearest to it, at 85 "
               "and 75.";
    }

    void the_framed_cell_prints_dashed_where_the_scenario_lies_between_two_values() {
        QFETCH(QString, purchasePrice);
        QFETCH(int, style);
        QFETCH(QString, underTheTable);
        // The tab is asked for before the price changes, so its rows are already laid out around
        // 85. The 86 of the second case then falls between the rows 85 and 87 instead of getting a
        // row of its own.
        grid();
        host().setValue(Slot::purchPrice, purchasePrice.toDouble());
        // Records what is drawn instead of showing it, so that pens and texts can be looked up
        // afterwards.
        test::PageRecorder page;
        {
            // The braces end the painter, and with it the drawing, before the recorded page is
            // read.
            QPainter painter(&page);
            grid()->printedPage().draw(painter);
        }
        // The frame is the one rectangle drawn with a pen as wide as an eighth of a row.
        std::vector<Qt::PenStyle> frames;
        for (const auto& [rect, pen] : page.rects())
            if (pen.widthF() > 1) frames.push_back(pen.style());
        // Exactly one is asked for: none would mean a missing frame, and a second would leave it
        // unclear which cell holds the scenario.
        QCOMPARE(frames.size(), std::size_t{1});
        QCOMPARE(int(frames[0]), style);
        const QString words = page.allText().simplified();
        const qsizetype scenario = words.indexOf(QStringLiteral("The scenario on screen"));
        QVERIFY(scenario >= 0);
        // Takes as many characters as the expected text has, so a mismatch prints both sentences
        // side by side and text further down the page does not matter.
        QCOMPARE(words.mid(scenario, underTheTable.size()), underTheTable);
    }

    void a_screen_reader_reads_every_cell_and_heading() {
        QTableView* view = grid()->view();
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(view);
        // Qt gives a null interface when it has none for the widget, and the lines below would
        // then have nothing to ask.
        QVERIFY(accessible);
        QCOMPARE(accessible->text(QAccessible::Name), QStringLiteral("What-if grid"));
        QVERIFY(accessible->text(QAccessible::Description).startsWith(QStringLiteral("Net return (loss) per head")));
        QAccessibleTableInterface* table = accessible->tableInterface();
        QVERIFY(table);
        // The counts cover the cells without the heading row and column, so cellAt(4, 4) below is
        // the scenario's own cell.
        QCOMPARE(table->rowCount(), 9);
        QCOMPARE(table->columnCount(), 9);
        QAccessibleInterface* centre = table->cellAt(4, 4);
        QCOMPARE(centre->text(QAccessible::Name), QStringLiteral("($86.93)"));
        const QString description = centre->text(QAccessible::Description);
        // The colours and the frame tell a screen reader nothing, so the description has to put
        // them into words: the input values, that the cell is a loss, and that it is the scenario
        // on screen.
        QVERIFY2(description.contains(QStringLiteral("Purchase price, $/cwt = 85")) &&
                     description.contains(QStringLiteral("a loss")) &&
                     description.contains(QStringLiteral("scenario on screen")),
                 qPrintable(description));
        // The headings at opposite ends are read, first column and last row, so swapped axes would
        // show: 67 is a selling price and 93 a purchase price.
        QCOMPARE(table->columnDescription(0), QStringLiteral("67"));
        QCOMPARE(table->rowDescription(8), QStringLiteral("93"));
    }
};

// Supplies main() with the application object the widgets need. The moc output is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(GridTest)
#include "grid_test.moc"
