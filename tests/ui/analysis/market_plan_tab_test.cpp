// The Market plan tab: it shows the window's plan (and one opened from the File menu), every
// accepted edit sets the plan for every tab, typed values are read as the boxes read them and a
// refusal names its field and leaves the plan as it was, a weight-price table and a seasonal index
// are pasted from a spreadsheet, the dates, the chart by weight, the keyboard, and Copy.
#include <QAction>
#include <QApplication>
#include <QBrush>
#include <QChartView>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>

#include "analysis_fixture.h"
#include "mnemonics.h"
#include "model/budget.h"
#include "model/market_plan_text.h"
#include "storage/posix_file.h"
#include "ui/analysis/common/files.h"
#include "ui/analysis/market_plan/market_plan_editor.h"
#include "ui/analysis/market_plan/market_plan_tab.h"
#include "ui/analysis/market_plan/text_table.h"

using namespace gainwise;
using namespace gainwise::testing;
using gainwise::ui::MarketPlanTab;
using gainwise::ui::TextTableModel;

namespace {

// The Oklahoma combined auction's weight-price table of 8 Nov 2019 (docs/examples), as a
// spreadsheet copies it: a heading row, tab-separated fields, CR LF line ends.
constexpr const char* kOklahomaRows =
    "Weight\tPrice\r\n400\t174.18\r\n450\t169.22\r\n500\t161.82\r\n550\t153.24\r\n600\t148.20\r\n650\t147.02\r\n"
    "700\t147.25\r\n750\t147.46\r\n800\t148.26\r\n850\t146.66\r\n900\t142.69\r\n";

// Sets a value in every part of the form, and also an expected basis and a protection, which the
// form does not show. An edit that dropped either of those two would be noticed when the plans are
// compared.
MarketPlan dollarsPlan() {
    return readMarketPlan(
        R"({"priceSlide": {"kind": "dollars", "baseWeight": 800, "perHundred": 27, "window": 25, "twoWay": true},
            "purchaseDate": "2026-10-20", "referenceDate": "2027-04-03",
            "seasonalIndex": [1.02, 1.04, 1.06, 1.05, 1.03, 1.00, 0.99, 0.99, 0.97, 0.95, 0.96, 0.98],
            "expectedBasis": -2,
            "protection": [{"kind": "put", "name": "April put", "contracts": 1, "strike": 240, "premium": 6.5}]})");
}

}  // namespace

// The tests work the way a user does: they find a control by its object name, type, click or
// paste, and then read the window's plan. An edit goes from the control through the editor to the
// window's MarketPlanSource; a refused one stops at the editor, which keeps the message. Changes
// made at the source come back to the form once settle() has run.
class MarketPlanTabTest : public QObject, public FakeHostFixture {
    Q_OBJECT

    MarketPlanTab* tab() { return page<MarketPlanTab>(); }
    // Asks the window again at each call, so a check made after an edit sees the plan as it is
    // then.
    const MarketPlan& plan() { return window()->marketPlan().plan(); }
    // Empty when the form has nothing to complain of, which is how the tests tell an accepted edit
    // from a refused one.
    QString message() { return tab()->editor().message(); }
    void type(const char* field, const QString& text) { typeAndEnter(field, text); }
    void chooseKind(SlideKind kind) { chooseItem("planSlideKind", int(kind)); }
    // Pastes as the user does: the cell chosen, then Ctrl+V.
    void pasteInto(const char* table, int row, int column, const QString& text) {
        // The current cell is the top left corner of the paste, so it must be chosen before the
        // key is sent: row 2, column 1 of the prices is what the messages call row 3, price. The
        // clipboard used is the application's own, so whatever was in it is replaced.
        auto* view = in<QTableView>(table);
        QGuiApplication::clipboard()->setText(text);
        view->setFocus();
        view->setCurrentIndex(view->model()->index(row, column));
        QTest::keyClick(view, Qt::Key_V, Qt::ControlModifier);
    }

private Q_SLOTS:
    void init() { setUp(); }
    void cleanup() { tearDown(); }

    void the_form_shows_the_plan_of_the_window_and_one_opened_from_the_file_menu() {
        // The first half looks at the form with no plan set: no kind of slide, the slide's fields
        // disabled and the purchase taken to be today.
        MarketPlanTab* page = tab();
        QCOMPARE(in<QComboBox>("planSlideKind")->currentData().toInt(), int(SlideKind::None));
        QVERIFY(!in<QLineEdit>("planPerHundred")->isEnabled());
        QVERIFY(!in<QTableView>("planPrices")->isEnabled());
        QVERIFY(in<QCheckBox>("planBoughtToday")->isChecked());
        QVERIFY2(page->status().startsWith(QStringLiteral("No market plan in force")), qPrintable(page->status()));

        window()->marketPlan().setPlan(dollarsPlan());  // as File > Open market plan sets it
        // The form follows the source on a later turn of the event loop; read before this, it
        // would still show the old state.
        settle();
        QCOMPARE(in<QComboBox>("planSlideKind")->currentData().toInt(), int(SlideKind::Dollars));
        QCOMPARE(in<QLineEdit>("planBaseWeight")->text(), QStringLiteral("800"));
        QCOMPARE(in<QLineEdit>("planPerHundred")->text(), QStringLiteral("27"));
        QCOMPARE(in<QLineEdit>("planWindow")->text(), QStringLiteral("25"));
        QVERIFY(in<QCheckBox>("planTwoWay")->isChecked());
        QVERIFY(!in<QCheckBox>("planBoughtToday")->isChecked());
        QCOMPARE(in<QDateEdit>("planPurchaseDate")->date(), QDate(2026, 10, 20));
        QCOMPARE(in<QDateEdit>("planReferenceDate")->date(), QDate(2027, 4, 3));
        // Row 0 holds the months from column 0, so column 2 is March, the third number of the
        // plan's index.
        QCOMPARE(page->editor().seasonalIndex().text(0, 2), QStringLiteral("1.06"));
        // The expected line is made from the same plan, positions and day by the function that
        // words a priced sale, so the test does not repeat the wording or its figures.
        const SalePricing pricing(dollarsPlan(), host().positions(), localToday());
        QCOMPARE(page->status(),
                 QString::fromStdString(pricedSaleLine(pricing, host().positions(), host().formatSettings())) +
                     QStringLiteral(". Every tab prices by this plan."));
        // Switching off leaves the plan where it is and changes only whether it counts, and the
        // status line has to say so.
        window()->marketPlan().setSwitchedOn(false);
        settle();
        QVERIFY2(page->status().startsWith(QStringLiteral("The plan is switched off")), qPrintable(page->status()));
    }

    void every_accepted_edit_sets_the_plan_and_keeps_what_the_form_does_not_show() {
        window()->marketPlan().setPlan(dollarsPlan());
        tab();
        type("planPerHundred", QStringLiteral("36"));
        QCOMPARE(plan().priceSlide.perHundred, 36.0);
        // Only the kind is changed, so the 36 typed a moment ago has to survive the change from
        // dollars to percent.
        chooseKind(SlideKind::Percent);
        QVERIFY(plan().priceSlide.kind == SlideKind::Percent);
        QCOMPARE(plan().priceSlide.perHundred, 36.0);
        // The plan starts with twoWay on, so one click turns it off.
        in<QCheckBox>("planTwoWay")->click();
        QVERIFY(!plan().priceSlide.twoWay);
        // The expected basis and the protections are the Protection tab's: they stay.
        QCOMPARE(plan().expectedBasis, -2.0);
        QCOMPARE(plan().protection, dollarsPlan().protection);
        // Choosing no slide clears the whole slide and not just its kind: the result equals a
        // default PriceSlide, with the 36 and the weights gone.
        chooseKind(SlideKind::None);
        QVERIFY(plan().priceSlide == PriceSlide{});
        QVERIFY(message().isEmpty());
    }

    // As the main window's boxes read typed values: the regional settings, and the message the
    // box gives; the refusal names the field, and the plan stays as it was.
    void typed_values_are_read_as_the_boxes_read_them_and_refusals_name_the_field_data() {
        QTest::addColumn<QByteArray>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("letters") << QByteArray("planBaseWeight") << QStringLiteral("12x")
                                 << QStringLiteral("Base weight: '12x' is not a valid floating point value");
        // Zero is the edge here: a base weight must be above it, while the slide and the window
        // may be 0 and are refused only below it.
        QTest::newRow("a weight of none") << QByteArray("planBaseWeight") << QStringLiteral("0")
                                          << QStringLiteral("Base weight: a weight above 0 lb, not 0");
        QTest::newRow("empty") << QByteArray("planPerHundred") << QString()
                               << QStringLiteral("Slide per 100 lb: '' is not a valid floating point value");
        QTest::newRow("a negative slide") << QByteArray("planPerHundred") << QStringLiteral("-3")
                                          << QStringLiteral("Slide per 100 lb: a slide of 0 or more, not -3");
        QTest::newRow("a negative window") << QByteArray("planWindow") << QStringLiteral("-25")
                                           << QStringLiteral("Window: a window of 0 lb or more, not -25");
        QTest::newRow("a decimal comma in en_US") << QByteArray("planPerHundred") << QStringLiteral("27,5")
                                                  << QStringLiteral(
                                                         "Slide per 100 lb: '27,5' is not a valid floating point "
                                                         "value");
    }
    // Each row starts from a valid plan and spoils one field. The refusal has to appear in two
    // places with the same words, the editor's message and the field's accessible description, so
    // that a screen reader gives it as well.
    void typed_values_are_read_as_the_boxes_read_them_and_refusals_name_the_field() {
        QFETCH(QByteArray, field);
        QFETCH(QString, typed);
        QFETCH(QString, refusal);
        window()->marketPlan().setPlan(dollarsPlan());
        tab();
        type(field.constData(), typed);
        QCOMPARE(message(), refusal);
        QCOMPARE(in<QLineEdit>(field.constData())->accessibleDescription(), refusal);
        // Compares the whole plan, so a half-taken edit in any other field would fail too.
        QVERIFY(plan() == dollarsPlan());
        // 30 is allowed in all three fields and differs from the 800, 27 and 25 the plan has
        // there, so one value serves every row.
        type(field.constData(), QStringLiteral("30"));  // put right, the plan follows
        QVERIFY(message().isEmpty());
        QVERIFY(plan() != dollarsPlan());
    }

    void a_decimal_comma_is_read_where_the_regional_settings_have_one() {
        // The settings must be in place before the plan is set and the tab opened, because
        // startAgain() begins the fixture anew.
        startAgain(germanLike());
        window()->marketPlan().setPlan(dollarsPlan());
        tab();
        QCOMPARE(in<QLineEdit>("planPerHundred")->text(), QStringLiteral("27"));
        type("planPerHundred", QStringLiteral("27,5"));
        // The plan holds the number itself, 27.5. The comma belongs only to how the form reads and
        // shows it, and the same goes for 1,02 in the seasonal index.
        QCOMPARE(plan().priceSlide.perHundred, 27.5);
        QCOMPARE(in<QLineEdit>("planPerHundred")->text(), QStringLiteral("27,5"));
        QCOMPARE(tab()->editor().seasonalIndex().text(0, 0), QStringLiteral("1,02"));
    }

    void a_weight_price_table_pasted_from_a_spreadsheet_becomes_the_plans_table() {
        tab();
        // The price table is still empty, so the choice cannot become a plan yet. The form stays
        // on the table all the same, with the cells enabled, or nothing could be pasted into it.
        chooseKind(SlideKind::Table);
        QVERIFY(in<QTableView>("planPrices")->isEnabled());
        QVERIFY2(message().startsWith(QStringLiteral("Weight-price table: at least two rows")), qPrintable(message()));
        QVERIFY(plan().priceSlide.kind == SlideKind::None);  // refused: as it was
        // The text has a heading row above its eleven points. The plan must equal the example
        // file, so the heading has to be passed over and not taken for a point or refused.
        pasteInto("planPrices", 0, 0, QString::fromLatin1(kOklahomaRows));
        QVERIFY2(message().isEmpty(), qPrintable(message()));
        const MarketPlan oklahoma = readMarketPlan(readWholeFile(GAINWISE_EXAMPLE_PLAN, kMaxSetupBytes));
        QCOMPARE(plan().priceSlide.prices, oklahoma.priceSlide.prices);
        // The base weight was suggested from the scenario's sale weight, in round 50 lb.
        const double saleWeight = computeBudget(host().positions())[Result::SaleWeight];
        // Rounds to the nearest 50 lb: a sale weight of 812 gives 16.24, then 16, then 800, and
        // one of 830 gives 16.6, then 17, then 850.
        QCOMPARE(plan().priceSlide.baseWeight, std::round(saleWeight / 50) * 50);

        TextTableModel& table = tab()->editor().priceTable();
        // Row 2 of the model is row 3 in the message. 440 is below the 450 in the row before it,
        // which breaks the rule that weights increase down the table.
        pasteInto("planPrices", 2, 0, QStringLiteral("440"));  // a weight out of order
        QCOMPARE(message(), QStringLiteral("Weight-price table, row 3, weight: the weights must increase down the "
                                           "table"));
        QVERIFY(table.data(table.index(2, 0), Qt::BackgroundRole).value<QBrush>().color().isValid());
        // The cell carries the same words as the editor's message, so the user finds the reason on
        // the cell that is marked.
        QCOMPARE(table.data(table.index(2, 0), Qt::ToolTipRole).toString(), message());
        // The table on screen now differs from the plan: the cell keeps what was typed for the
        // user to correct, while the plan keeps its last good prices.
        QCOMPARE(plan().priceSlide.prices, oklahoma.priceSlide.prices);
        // Two cells of row 3 are wrong now, the weight out of order and a price that is no number.
        // The message names the price, so a value that cannot be read is reported ahead of the
        // order of the weights.
        pasteInto("planPrices", 2, 1, QStringLiteral("$161.82"));  // a spreadsheet's currency format
        const QString price =
            QStringLiteral("Weight-price table, row 3, price: '$161.82' is not a valid floating point value");
        QCOMPARE(message(), price);
        pasteInto("planPrices", 2, 0, QStringLiteral("500"));
        // Correcting the weight clears that cell's mark but not the message, which still belongs
        // to the price.
        QCOMPARE(message(), price);
        QCOMPARE(table.data(table.index(2, 0), Qt::ToolTipRole).toString(), QString());  // put right
        // Delete empties the selected cells; an empty row is no point.
        auto* view = in<QTableView>("planPrices");
        // Both cells of the row are selected: emptying only one would leave half a point and not
        // an empty row.
        view->selectionModel()->select(QItemSelection(table.index(2, 0), table.index(2, 1)),
                                       QItemSelectionModel::ClearAndSelect);
        QTest::keyClick(view, Qt::Key_Delete);
        QVERIFY2(message().isEmpty(), qPrintable(message()));
        // Eleven points less the emptied one. The gap in the middle of the table is passed over,
        // and the rows below it still count.
        QCOMPARE(plan().priceSlide.prices.size(), std::size_t{10});
        QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
        // An empty row is copied as two empty fields: the tab between them and the line end, with
        // nothing else.
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("\t\n"));
        view->selectionModel()->select(QItemSelection(table.index(0, 0), table.index(1, 1)),
                                       QItemSelectionModel::ClearAndSelect);
        QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("400\t174.18\n450\t169.22\n"));
    }

    void the_seasonal_index_takes_twelve_values_or_none() {
        tab();
        // A column of a spreadsheet lays across the twelve months.
        pasteInto("planSeasonalIndex", 0, 0,
                  QStringLiteral("1.02\n1.04\n1.06\n1.05\n1.03\n1\n0.99\n0.99\n0.97\n0.95\n0.96\n0.98\n"));
        QVERIFY2(message().isEmpty(), qPrintable(message()));
        // The text has 1 where the plan was read from 1.00. The values are compared as numbers, so
        // the two are equal.
        QVERIFY(plan().seasonalIndex == dollarsPlan().seasonalIndex);
        // A seasonal index is enough to put a plan in force, with no slide chosen.
        QVERIFY(window()->marketPlan().inForce());

        TextTableModel& index = tab()->editor().seasonalIndex();
        // Set through the model, without the view, and the check still runs. One empty month makes
        // the index incomplete, so it is refused and the plan keeps the twelve values it had.
        index.setData(index.index(0, 1), QString());
        QCOMPARE(message(), QStringLiteral("Seasonal index, Feb: type all twelve values (1 is no change), or none"));
        index.setData(index.index(0, 1), QStringLiteral("0"));
        QCOMPARE(message(), QStringLiteral("Seasonal index, Feb: a value above 0, not 0"));
        QVERIFY(plan().seasonalIndex == dollarsPlan().seasonalIndex);
        auto* view = in<QTableView>("planSeasonalIndex");
        // All twelve cells are emptied in one step. Done one at a time, the first would already
        // leave eleven values and be refused.
        view->selectAll();
        QTest::keyClick(view, Qt::Key_Delete);  // none
        QVERIFY(!plan().seasonalIndex);
        // Nothing else in this plan prices or protects, so it goes out of force together with the
        // index.
        QVERIFY(!window()->marketPlan().inForce());
    }

    void the_dates_default_to_today_and_the_scenarios_sale_date() {
        MarketPlanTab* page = tab();
        auto* purchase = in<QDateEdit>("planPurchaseDate");
        auto* reference = in<QDateEdit>("planReferenceDate");
        const QDate today = QDate::currentDate();
        QCOMPARE(purchase->date(), today);
        // Without dates of its own the plan uses today, and today plus the scenario's length for
        // the sale. The boxes show these dates but stay disabled, as they are not the user's to
        // change until a check box is cleared.
        QCOMPARE(reference->date(), today.addDays(200));  // the start-up scenario's days
        QVERIFY(!purchase->isEnabled() && !reference->isEnabled());
        host().setValue(Slot::penDays, 120);
        settle();
        // With 120 days in the pen the scenario takes 220 days in place of 200, so the date shown
        // moves by 20.
        QCOMPARE(reference->date(), today.addDays(220));

        in<QCheckBox>("planBoughtToday")->click();
        QVERIFY(purchase->isEnabled());
        // Clearing the box takes over the date that was on show, so the plan has a purchase date
        // before anything is typed.
        QCOMPARE(plan().purchaseDate, std::optional(localToday()));
        purchase->setDate(QDate(2026, 10, 20));                      // as typing changes it
        QCOMPARE(plan().purchaseDate, std::optional(localToday()));  // not yet: typing may go on
        // The plan follows after a pause. QTRY_VERIFY runs the event loop and looks again until
        // the date arrives or its time is up, so no fixed wait is needed.
        QTRY_VERIFY(plan().purchaseDate ==
                    std::optional(CalendarDate(std::chrono::year(2026), std::chrono::month(10), std::chrono::day(20))));
        settle();
        // 220 days after 20 October 2026 is 28 May 2027: the sale date is counted from the
        // purchase date now in the plan, no longer from today.
        QCOMPARE(reference->date(), QDate(2026, 10, 20).addDays(220));  // the sale date follows the purchase
        in<QCheckBox>("planHoldsOnSaleDate")->click();
        QVERIFY(plan().referenceDate.has_value());  // the date shown, at once
        reference->setDate(QDate(2027, 4, 3));
        // The new date arrives after a pause like the purchase date's. Calling value() is sound
        // meanwhile, because the click above has already given the plan a reference date.
        QTRY_COMPARE(isoDate(plan().referenceDate.value()), std::string("2027-04-03"));
        QVERIFY(page->editor().message().isEmpty());
    }

    void the_chart_prices_by_weight_at_the_sell_price_on_screen() {
        window()->marketPlan().setPlan(dollarsPlan());
        auto* chart = in<QChartView>("planChart");
        // The chart is brought up to date with some delay, so its title is waited for. The $75.00
        // is the start-up scenario's sell price; the plan itself holds no price level for this
        // kind of slide.
        QTRY_VERIFY(chart->chart()->title().contains(QStringLiteral("$75.00/cwt")));
        QVERIFY2(chart->accessibleDescription().contains(QStringLiteral("At the scenario's sale weight")),
                 qPrintable(chart->accessibleDescription()));
        // Only the main window's price changes here and the plan stays the same, so the chart has
        // to follow the scenario as well as the plan.
        host().setValue(Slot::sellPrice, 80);
        settle();
        QTRY_VERIFY(chart->chart()->title().contains(QStringLiteral("$80.00/cwt")));
    }

    void a_kept_plan_that_could_not_be_restored_is_said_on_the_tab() {
        // The file must be there before the first call to message(), which opens the tab and with
        // it the window that restores the kept plan.
        QDir().mkpath(QFileInfo(ui::MarketPlanSource::keptFilePath()).absolutePath());
        // Valid JSON in which priceSlide has a number instead of an object, so the refusal can
        // name the key.
        writeWholeFile(ui::localPath(ui::MarketPlanSource::keptFilePath()), "{\"priceSlide\": 3}");
        QVERIFY2(message().startsWith(QStringLiteral("The last market plan (")), qPrintable(message()));
        QVERIFY2(message().contains(QStringLiteral("priceSlide")), qPrintable(message()));
    }

    void copy_gives_the_plan_in_words_and_as_its_file() {
        window()->marketPlan().setPlan(dollarsPlan());
        const QString text = tab()->clipboardText();
        // The words come first and the JSON after them, so the copied text can be read in a letter
        // and also pasted into a file.
        QVERIFY2(text.startsWith(QStringLiteral("Market plan: $27.00/cwt less for each 100 lb over 800 lb")),
                 qPrintable(text));
        // A negative amount is written in brackets, so the basis of -2 appears as ($2.00). The
        // JSON begins on the line after this sentence.
        QVERIFY(text.contains(QStringLiteral("\nProtection: April put. Expected basis ($2.00)/cwt.\n{")));
        QVERIFY(text.endsWith(QStringLiteral("}\n")));
        // Cuts the text at its first opening brace and reads the rest as a plan. This relies on
        // the words before it having no brace of their own.
        QVERIFY(readMarketPlan(text.mid(text.indexOf(QLatin1Char('{'))).toStdString()) == dollarsPlan());
    }

    void every_alt_key_of_the_tab_reaches_one_control() {
        tab();
        // A disabled control cannot take the focus, so the price table has to be in use before its
        // key is tried. The click on planBoughtToday below does the same for the purchase date.
        chooseKind(SlideKind::Table);
        GAINWISE_VERIFY_NO_CLASH(window());
        // The keys go to the native window and not to one widget, so that they pass through Qt's
        // shortcut handling as a real key press does.
        QWindow* handle = window()->windowHandle();
        const std::pair<Qt::Key, const char*> reached[] = {
            {Qt::Key_I, "planSlideKind"},    {Qt::Key_B, "planBaseWeight"},    {Qt::Key_E, "planPrices"},
            {Qt::Key_O, "planPurchaseDate"}, {Qt::Key_X, "planSeasonalIndex"}, {Qt::Key_Y, "planChart"},
        };
        in<QCheckBox>("planBoughtToday")->click();
        for (auto [key, name] : reached) {
            QTest::keyClick(handle, key, Qt::AltModifier);
            // The focus may land on a child, such as the line edit inside a date box, so being
            // inside the named control counts as reaching it.
            QWidget* focused = QApplication::focusWidget();
            QVERIFY2(focused == in(name) || in(name)->isAncestorOf(focused), name);
        }
        // Alt+G leaves for the grid and Alt+K returns, which shows that the tabs' own keys still
        // work from within a page and are not taken by its controls.
        QTest::keyClick(handle, Qt::Key_G, Qt::AltModifier);
        QCOMPARE(window()->tabs()->currentWidget()->objectName(), QStringLiteral("gridTab"));
        QTest::keyClick(handle, Qt::Key_K, Qt::AltModifier);
        QCOMPARE(window()->tabs()->currentWidget()->objectName(), QStringLiteral("marketPlanTab"));
    }
};

// Supplies main() with the application object the widgets need. The moc file after it is included
// because the class is defined in this .cpp.
QTEST_MAIN(MarketPlanTabTest)
#include "market_plan_tab_test.moc"
