// The Sale date tab: its table is the model's saleDateTable of the scenario on screen, priced by
// the plan in force (as typed without one), for pen or pasture days over the range chosen; the
// best day is marked in the table and on the chart and named above it; "Use this day" moves the
// main window's bar; CSV, Copy and the printed page; the Alt keys.
#include <QAction>
#include <QApplication>
#include <QBrush>
#include <QChart>
#include <QChartView>
#include <QClipboard>
#include <QComboBox>
#include <QPushButton>
#include <QScatterSeries>
#include <QSpinBox>
#include <QTableView>
#include <QTemporaryDir>

#include "../../report/print_check.h"
#include "analysis_fixture.h"
#include "mnemonics.h"
#include "model/csv.h"
#include "model/format.h"
#include "model/sale_date.h"
#include "ui/analysis/sale_date/sale_date_printout.h"
#include "ui/analysis/sale_date/sale_date_tab.h"
#include "ui/analysis/sale_date/sale_date_table.h"

using namespace gainwise;
using namespace gainwise::testing;
using gainwise::ui::SaleDateTab;

namespace {

// The plan the market plan's documentation shows: $27/cwt per 100 lb over 800 lb and a season, the
// Sell price holding on a day of its own (so a move of the scenario's days moves no row).
constexpr const char* kPlanJson = R"({"priceSlide": {"kind": "dollars", "baseWeight": 800, "perHundred": 27},
    "purchaseDate": "2026-10-20", "referenceDate": "2027-04-03",
    "seasonalIndex": [1.02, 1.04, 1.06, 1.05, 1.03, 1.00, 0.99, 0.99, 0.97, 0.95, 0.96, 0.98]})";

// Compares exactly, and the sizes before the rows, so that the index is valid in both tables.
// Marginals that are empty in both count as equal. It gives a bool instead of failing by itself,
// so that tests can repeat it in QTRY_VERIFY until the tab has caught up, and can also ask that
// two tables differ.
bool sameRows(const SaleDateTable& shown, const SaleDateTable& expected) {
    if (shown.slot != expected.slot || shown.best != expected.best || shown.rows.size() != expected.rows.size())
        return false;
    for (std::size_t i = 0; i < shown.rows.size(); ++i) {
        const SaleDateRow &a = shown.rows[i], &b = expected.rows[i];
        if (a.days != b.days || a.date != b.date || a.price() != b.price() || a.netReturn() != b.netReturn() ||
            a.budget[Result::SaleWeight] != b.budget[Result::SaleWeight] ||
            a.marginalValueOfGain != b.marginalValueOfGain || a.marginalCostOfGain != b.marginalCostOfGain)
            return false;
    }
    return true;
}

}  // namespace

// Each test sets the tab's controls, has the model work out the same table through expected(), and
// waits until sameRows() finds the two alike before looking at what is shown, copied, saved or
// printed. The tab follows changes with a delay, hence the polling. A plan, where a test needs
// one, goes into the window before the expected table is worked out, as both sides price by the
// plan in force.
class SaleDateTest : public QObject, public FakeHostFixture {
    Q_OBJECT

    QTemporaryDir folder_;

    SaleDateTab* tab() { return page<SaleDateTab>(); }
    // What the model makes of the scenario on screen, priced as the tab prices it.
    SaleDateTable expected(int slot, int from, int to, int step) {
        // pricingFor() gives nothing when no plan applies, and the fallback, made with an empty
        // plan, then prices the sale as typed. Scenario and plan are read at the moment of the
        // call, so a table made before a change on the host is out of date after it.
        const SalePricing pricing = window()
                                        ->marketPlan()
                                        .pricingFor(host().positions())
                                        .value_or(SalePricing({}, host().positions(), localToday()));
        return saleDateTable(host().positions(), pricing, slot, from, to, step);
    }
    QString expectedSentence(const SaleDateTable& table) {
        const SalePricing pricing = window()
                                        ->marketPlan()
                                        .pricingFor(host().positions())
                                        .value_or(SalePricing({}, host().positions(), localToday()));
        // The sentence sets the best day against the scenario's own day, so besides the table it
        // needs the scenario's budget, worked out under the same pricing.
        return QString::fromStdString(
            bestDaySentence(table, computeBudget(host().positions(), &pricing), host().formatSettings()));
    }
    // The boxes are set one after the other, so the tab passes through ranges in between. If the
    // new From lies above the old To, it refuses that one until To has been set: going from 0-100
    // to 150-200 it first sees 150-100. Wait for the table after the last of the three.
    void setRange(int from, int to, int step) {
        for (auto [name, value] :
             {std::pair{"saleDateFrom", from}, std::pair{"saleDateTo", to}, std::pair{"saleDateStep", step}})
            in<QSpinBox>(name)->setValue(value);
    }
    QTableView* view() { return in<QTableView>("saleDateTable"); }

private Q_SLOTS:
    void init() { setUp(); }
    void cleanup() { tearDown(); }

    void the_range_starts_at_0_and_ends_at_the_bars_upper_end_a_day_at_a_time() {
        tab();
        QCOMPARE(in<QComboBox>("saleDateDays")->currentData().toInt(), int(Slot::penDays));
        QCOMPARE(in<QSpinBox>("saleDateFrom")->value(), 0);
        QCOMPARE(in<QSpinBox>("saleDateTo")->value(), kInputs[Slot::penDays].max);
        QCOMPARE(in<QSpinBox>("saleDateStep")->value(), 1);
        // Both ends of the range have a row, hence the one more: days 0 to 365 make 366 rows.
        QCOMPARE(view()->model()->rowCount(), kInputs[Slot::penDays].max + 1);
    }

    void the_table_agrees_with_the_models_sale_date_table_data() {
        QTest::addColumn<bool>("planned");
        QTest::addColumn<int>("slot");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<int>("step");
        // The cases cover both ways of pricing, both kinds of days, a step above 1 and a range
        // that starts above 0. In the last case From equals To, which is a valid range of one row.
        QTest::newRow("pen days as typed") << false << int(Slot::penDays) << 0 << 365 << 1;
        QTest::newRow("pen days by the plan") << true << int(Slot::penDays) << 0 << 365 << 1;
        QTest::newRow("pasture days by the plan, a week at a time") << true << int(Slot::pasDays) << 30 << 300 << 7;
        QTest::newRow("a single day") << true << int(Slot::penDays) << 62 << 62 << 1;
    }
    void the_table_agrees_with_the_models_sale_date_table() {
        QFETCH(bool, planned);
        QFETCH(int, slot);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(int, step);
        if (planned) window()->marketPlan().setPlan(readMarketPlan(kPlanJson));
        SaleDateTab* page = tab();
        chooseItem("saleDateDays", slot);
        setRange(from, to, step);
        const SaleDateTable want = expected(slot, from, to, step);
        // The tab works its table out after the boxes have changed, so the comparison is repeated
        // until it holds or times out. The table wanted is made once, as nothing on the host
        // changes meanwhile.
        QTRY_VERIFY(sameRows(page->table(), want));
        QCOMPARE(page->sentence(), expectedSentence(want));
        QVERIFY2(page->sentence().startsWith(QStringLiteral("Best: sell on ")), qPrintable(page->sentence()));
        // The cells as shown, every row, in the regional settings.
        QAbstractItemModel* shown = view()->model();
        QCOMPARE(shown->rowCount(), static_cast<int>(want.rows.size()));
        for (int row = 0; row < shown->rowCount(); ++row)
            for (int column = 0; column < ui::kSaleDateColumns; ++column)
                QCOMPARE(shown->index(row, column).data().toString(),
                         ui::saleDateCell(want.rows[static_cast<std::size_t>(row)], column, host().formatSettings()));
        // The main window's change is followed.
        host().setValue(Slot::penGain, 1.5);
        settle();
        // The expected table is made anew here, from the scenario with the changed gain.
        QTRY_VERIFY(sameRows(page->table(), expected(slot, from, to, step)));
        // Shows that the new gain does alter the table. Without this, a tab that had not moved at
        // all could pass the line above.
        QVERIFY(!sameRows(page->table(), want));
    }

    void the_columns_are_named_from_the_caption_table() {
        tab();
        QAbstractItemModel* shown = view()->model();
        QStringList headings;
        // Taken from the tooltips of the header, which give each caption in full with its unit.
        for (int column = 0; column < shown->columnCount(); ++column)
            headings << shown->headerData(column, Qt::Horizontal, Qt::ToolTipRole).toString();
        QCOMPARE(headings, (QStringList{QStringLiteral("Pen: days on feed"), QStringLiteral("Sale date"),
                                        QStringLiteral("Sale weight after shrink, lb"),
                                        QStringLiteral("Sale price, $/cwt"), QStringLiteral("Net return (loss), $/hd"),
                                        QStringLiteral("Marginal value of gain, $/cwt"),
                                        QStringLiteral("Marginal cost of gain, $/cwt")}));
    }

    void the_best_day_is_marked_in_the_table_and_on_the_chart() {
        window()->marketPlan().setPlan(readMarketPlan(kPlanJson));
        SaleDateTab* page = tab();
        const SaleDateTable want = expected(Slot::penDays, 0, 365, 1);
        QTRY_VERIFY(sameRows(page->table(), want));
        QVERIFY(want.best.has_value());
        const int best = static_cast<int>(*want.best);
        QAbstractItemModel* shown = view()->model();
        // Column 4 is the net return. The first and last rows are looked at beside the best one;
        // since each is compared with row == best, the check also holds should the best day be at
        // an end of the range.
        for (int row : {0, best, shown->rowCount() - 1})
            QCOMPARE(shown->index(row, 4).data(Qt::BackgroundRole).isValid(), row == best);
        QVERIFY(shown->index(best, 4).data(Qt::FontRole).value<QFont>().bold());
        // The series is found by the start of its name because the date follows it. A series of
        // that name that is not a scatter series gives null in the cast, which the check below
        // catches.
        QScatterSeries* mark = nullptr;
        for (QAbstractSeries* series : in<QChartView>("saleDateChart")->chart()->series())
            if (series->name().startsWith(QStringLiteral("Best day"))) mark = qobject_cast<QScatterSeries*>(series);
        QVERIFY(mark);
        QCOMPARE(mark->count(), 1);
        QCOMPARE(mark->at(0).y(), *want.rows[*want.best].netReturn());
        const QString date =
            QString::fromStdString(formatDate(calendarTm(want.rows[*want.best].date), host().formatSettings()));
        QCOMPARE(mark->name(), QStringLiteral("Best day: ") + date);
        QVERIFY(page->sentence().contains(date));
        QVERIFY(
            in<QChartView>("saleDateChart")->accessibleDescription().contains(QStringLiteral("Highest on ") + date));
    }

    void use_this_day_moves_the_main_windows_bar_to_the_best_day_or_the_row_chosen() {
        window()->marketPlan().setPlan(readMarketPlan(kPlanJson));
        SaleDateTab* page = tab();
        const SaleDateTable want = expected(Slot::penDays, 0, 365, 1);
        QTRY_VERIFY(sameRows(page->table(), want));
        const int bestDays = want.rows[*want.best].days;
        // No row has been chosen by the test yet, so the button takes the best day. The host's
        // last move must then be the pen days' bar, at a position equal to the number of days.
        in<QPushButton>("useDayButton")->click();
        QCOMPARE(host().moves.back(), (std::pair<int, std::int32_t>(Slot::penDays, bestDays)));
        QCOMPARE(host().position(Slot::penDays), bestDays);
        // Now the scenario's own day is the best.
        QTRY_VERIFY(page->sentence().endsWith(QStringLiteral("as much as the scenario's day.")));

        chooseItem("saleDateDays", Slot::pasDays);
        setRange(10, 200, 10);
        // 10 to 200 by tens makes 190 / 10 + 1 = 20 rows, and row 3 is day 10 + 3 x 10 = 40. The
        // row is chosen only after the new table has arrived; before that, index 3 would mean
        // another day.
        QTRY_COMPARE(view()->model()->rowCount(), 20);
        view()->setCurrentIndex(view()->model()->index(3, 0));
        in<QPushButton>("useDayButton")->click();
        QCOMPARE(host().moves.back(), (std::pair<int, std::int32_t>(Slot::pasDays, 40)));
    }

    void a_range_that_ends_before_it_starts_is_refused_and_the_table_stays() {
        SaleDateTab* page = tab();
        setRange(0, 100, 5);
        // 0 to 100 by fives is 21 rows. From 150 with To still at 100 must leave these 21
        // standing, and To 200 then gives 150 to 200 by fives, 11 rows, and clears the message.
        QTRY_COMPARE(view()->model()->rowCount(), 21);
        in<QSpinBox>("saleDateFrom")->setValue(150);
        QCOMPARE(in<QLabel>("saleDateMessage")->text(),
                 QStringLiteral("From 150 lies after To 100: the table stays as it was"));
        QCOMPARE(page->table().rows.size(), std::size_t{21});
        in<QSpinBox>("saleDateTo")->setValue(200);
        QTRY_COMPARE(view()->model()->rowCount(), 11);
        QVERIFY(in<QLabel>("saleDateMessage")->text().isEmpty());
    }

    // The keys and numbers gainwise-cli sale-date --format csv writes, whatever the regional settings.
    void the_csv_has_a_record_a_row_with_the_command_lines_keys() {
        window()->marketPlan().setPlan(readMarketPlan(kPlanJson));
        SaleDateTab* page = tab();
        setRange(60, 90, 15);
        const SaleDateTable want = expected(Slot::penDays, 60, 90, 15);
        QTRY_VERIFY(sameRows(page->table(), want));
        const QStringList records = QString::fromStdString(page->csvText()).split(QStringLiteral("\r\n"));
        QCOMPARE(records.size(), 5);  // the heading, three rows and the empty rest after the last CR LF
        QCOMPARE(records[0], QStringLiteral("days,date,saleWeight,price,netReturn,marginalValueOfGain,"
                                            "marginalCostOfGain,fault"));
        for (int i = 0; i < 3; ++i) {
            const SaleDateRow& row = want.rows[static_cast<std::size_t>(i)];
            // Splitting at each comma is enough: dates are in ISO form and numbers have a decimal
            // point, so no field of these rows contains one.
            const QStringList fields = records[i + 1].split(QLatin1Char(','));
            QCOMPARE(fields.size(), 8);
            QCOMPARE(fields[0], QString::number(60 + 15 * i));
            QCOMPARE(fields[1], QString::fromStdString(isoDate(row.date)));
            QCOMPARE(fields[3].toDouble(), row.price());  // read back exactly
            QCOMPARE(fields[4].toDouble(), *row.netReturn());
            // The fields are empty, not 0, where there is no marginal, so a reader can tell the
            // two apart.
            QCOMPARE(fields[5].isEmpty(), i == 2);  // the last row has no marginals
            QCOMPARE(fields[6].isEmpty(), i == 2);
            if (i < 2) QCOMPARE(fields[5].toDouble(), *row.marginalValueOfGain);
            QCOMPARE(fields[7], QString());
        }
        // A session whose regional settings write numbers in another way, to show that they do not
        // reach the CSV. The plan and the range are set again for it, and joining the records with
        // CR LF restores the first text whole, its last line end included.
        startAgain(germanLike());
        window()->marketPlan().setPlan(readMarketPlan(kPlanJson));
        setRange(60, 90, 15);
        QTRY_COMPARE(QString::fromStdString(tab()->csvText()), records.join(QStringLiteral("\r\n")));
    }

    void copy_gives_the_sentence_and_the_cells_as_shown() {
        SaleDateTab* page = tab();
        setRange(0, 2, 1);
        QTRY_COMPARE(view()->model()->rowCount(), 3);
        window()->copy();
        // Copied lines end in a bare LF and cells are parted by tabs, unlike the CSV. The figures
        // are in the regional format, so the third cell of the first row is compared with the text
        // the table shows there.
        const QStringList lines = QGuiApplication::clipboard()->text().split(QLatin1Char('\n'));
        QCOMPARE(lines[0], page->sentence());
        QVERIFY2(lines[1].startsWith(QStringLiteral("Pen: days on feed\tSale date\t")), qPrintable(lines[1]));
        QCOMPARE(lines[2].split(QLatin1Char('\t')).size(), ui::kSaleDateColumns);
        QCOMPARE(lines[2].section(QLatin1Char('\t'), 2, 2), view()->model()->index(0, 2).data().toString());
        QCOMPARE(lines.size(), 6);  // the sentence, the headings, three rows, nothing after the last line end
    }

    void the_printed_page_names_the_best_day_and_lists_the_plan() {
        window()->marketPlan().setPlan(readMarketPlan(kPlanJson));
        SaleDateTab* page = tab();
        QTRY_VERIFY(sameRows(page->table(), expected(Slot::penDays, 0, 365, 1)));
        const QString path = folder_.filePath(QStringLiteral("sale-date.pdf"));
        window()->setSaveFileChooser([&](QWidget*, const QString&) { return path; });
        window()->findChild<QAction*>(QStringLiteral("exportPdfAction"))->trigger();
        QString problem;
        // A long sentence may be broken over several lines of the page. Joining the lines and then
        // reducing each run of white space to one blank lets the phrases below be found wherever
        // they were broken.
        const QString text = test::pdfTextLines(path, &problem).join(QLatin1Char('\n')).simplified();
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QVERIFY2(text.contains(QStringLiteral("Market plan: $27.00/cwt less for each 100 lb over 800 lb")),
                 qPrintable(text));
        QVERIFY2(text.contains(page->sentence().simplified()), qPrintable(text));
        // 366 rows do not fit: one in n is printed, and the page says so.
        QVERIFY2(text.contains(QStringLiteral("the best day among them; the CSV file has them all")), qPrintable(text));
    }

    void the_printed_rows_are_every_nth_with_the_best_day_among_them_data() {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("best");
        QTest::addColumn<int>("room");
        QTest::addColumn<std::vector<std::size_t>>("printed");
        // With more rows than room, the step is the rows over the room, rounded up: 6 rows in 3
        // places print every 2nd, 7 rows every 3rd. A best day that falls between takes the place
        // of the printed row before it, so with 3 the best, 0, 2, 4 becomes 0, 3, 4 and the count
        // stays within the room. No room gives an empty list.
        QTest::newRow("all fit") << 4 << 2 << 10 << std::vector<std::size_t>{0, 1, 2, 3};
        QTest::newRow("every other, the best among them") << 6 << 2 << 3 << std::vector<std::size_t>{0, 2, 4};
        QTest::newRow("the best in the place of the row before it") << 6 << 3 << 3 << std::vector<std::size_t>{0, 3, 4};
        QTest::newRow("the best the last row") << 7 << 6 << 3 << std::vector<std::size_t>{0, 3, 6};
        QTest::newRow("no room") << 7 << 6 << 0 << std::vector<std::size_t>{};
    }
    void the_printed_rows_are_every_nth_with_the_best_day_among_them() {
        QFETCH(int, rows);
        QFETCH(int, best);
        QFETCH(int, room);
        QFETCH(std::vector<std::size_t>, printed);
        SaleDateTable table;
        // The rows are left at their defaults: the choice of rows to print depends on how many
        // there are, on the best one and on the room.
        table.rows.resize(static_cast<std::size_t>(rows));
        table.best = static_cast<std::size_t>(best);
        QCOMPARE(ui::printedRows(table, static_cast<std::size_t>(room)), printed);
    }

    void every_alt_key_of_the_tab_reaches_one_control() {
        tab();
        GAINWISE_VERIFY_NO_CLASH(window());
        QWindow* handle = window()->windowHandle();
        const std::pair<Qt::Key, const char*> reached[] = {
            {Qt::Key_X, "saleDateDays"}, {Qt::Key_M, "saleDateFrom"},  {Qt::Key_O, "saleDateTo"},
            {Qt::Key_E, "saleDateStep"}, {Qt::Key_D, "saleDateTable"}, {Qt::Key_B, "saleDateChart"},
            {Qt::Key_N, "saleDateNote"},
        };
        for (auto [key, name] : reached) {
            // Sent to the window and not to a widget, as a key press from the system arrives, so
            // it must work wherever the focus is at that time.
            QTest::keyClick(handle, key, Qt::AltModifier);
            QWidget* focused = QApplication::focusWidget();
            // The focus may land on a widget inside the named control, such as a part of the
            // chart's or table's view, which counts as reaching it.
            QVERIFY2(focused == in(name) || in(name)->isAncestorOf(focused), name);
        }
        // These two change tabs and so come last: after Alt+K the controls above are no longer
        // showing. Alt+T then has to lead back from the other tab.
        QTest::keyClick(handle, Qt::Key_K, Qt::AltModifier);
        QCOMPARE(window()->tabs()->currentWidget()->objectName(), QStringLiteral("marketPlanTab"));
        QTest::keyClick(handle, Qt::Key_T, Qt::AltModifier);
        QCOMPARE(window()->tabs()->currentWidget()->objectName(), QStringLiteral("saleDateTab"));
    }
};

QTEST_MAIN(SaleDateTest)
#include "sale_date_test.moc"
