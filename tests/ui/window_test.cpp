// The window: start-up, the start-up scenario, scaling, the exit question, and the errors.
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <ctime>

#include "model/format.h"
#include "window_fixture.h"

using namespace gainwise;
using namespace gainwise::testing;

namespace {

// Formats today's local date through formatDate with the settings makeWindow gives the window, so
// the dateLabel check holds on whatever day the test runs. localtime_r fills the struct passed to
// it and not a shared static one.
QString todayText() {
    std::time_t now = std::time(nullptr);
    std::tm today{};
    localtime_r(&now, &today);
    return QString::fromStdString(formatDate(today, dollarsWithParentheses()));
}

// The order matters: the start-up test pairs these names by index with its list of twelve expected
// texts, so a name moved, added or removed here needs the same change there.
const char* const kResultLabels[] = {"saleWtlabel",     "FeedConLabel", "ADGLabel",         "daysLabel",
                                     "ttlIntLabel",     "costHdLabel",  "costGainTtlLabel", "costGainDayLabel",
                                     "costGainLbLabel", "returnLabel",  "bepLabel",         "besLabel"};

}  // namespace

// Qt Test runs each private slot as a test of its own, and a slot whose name ends in _data
// supplies the rows for the slot without that ending. Each test that needs a window makes its own,
// so clicks, scaling and recalculation counts do not carry over from one test to the next.
class WindowTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The window is not shown here, so isVisible() would be false for every child.
    // isVisibleTo(window) asks instead whether a control would appear once the window is shown,
    // which is what tells the splash panel from the hidden ones.
    void before_ok_the_splash_covers_everything_and_results_show_underscores() {
        auto window = makeWindow();
        QVERIFY(child(*window, "OpenPanel")->isVisibleTo(window.get()));
        QCOMPARE(child<QLabel>(*window, "caseLabel")->text(), QString(53, QLatin1Char('_')));
        QCOMPARE(child<QLabel>(*window, "dateLabel")->text(), QString(8, QLatin1Char('_')));
        for (const char* label : kResultLabels)
            QCOMPARE(child<QLabel>(*window, label)->text(), QStringLiteral("_______"));
        // Before OK the bars already stand at their design positions while the boxes beside them
        // are still empty, so a bar's position does not yet imply a text in its box.
        for (const InputSpec& input : kInputs) {
            QCOMPARE(barOf(*window, input.stem.data())->value(), input.designPosition);
            QVERIFY(editOf(*window, input.stem.data())->text().isEmpty());
        }
        for (const char* hidden : {"filesPanel", "closePanel", "helpMemo", "wrongMemo", "helpButtonOk", "Memo1",
                                   "deleteListBox", "saveEdit", "saveButtonOk", "openListBox", "pleaseNameButton"})
            QVERIFY2(!child(*window, hidden)->isVisibleTo(window.get()), hidden);
        // Building the window and placing its bars must not recalculate. The count of 42 after OK
        // relies on this start from zero.
        QCOMPARE(window->cellupdateCount(), 0);
    }

    void splash_ok_sets_the_start_up_scenario_with_42_recalculations() {
        // Declared before the window so that it is destroyed after it: the reporter it installs
        // refers to this object and must stay valid while the window can still report.
        RecordedErrors errors;
        auto window = makeWindow();
        pressSplashOk(*window);

        QVERIFY(errors.messages.isEmpty());
        // The exact count pins how often the start-up sequence recalculates, not just its final
        // figures. A change that sets the inputs in another way can leave every label right and
        // still fail here.
        QCOMPARE(window->cellupdateCount(), 42);
        QVERIFY(!child(*window, "OpenPanel")->isVisibleTo(window.get()));
        QCOMPARE(child<QLabel>(*window, "caseLabel")->text(), QStringLiteral("Default Screen"));
        QCOMPARE(child<QLabel>(*window, "dateLabel")->text(), todayText());

        // In the order of kResultLabels. The figures can be checked against the boxes below:
        // pasDays 100 and penDays 100 give 200; 100 x 1.75 + 100 x 2.25 = 400, and 400 / 200 =
        // 2.00; $320.91 / 200 = $1.60 and $320.91 / 400 = $0.80.
        const QStringList results = {"840",     "0.84",  "2.00",  "200",      "$44.48", "$716.59",
                                     "$320.91", "$1.60", "$0.80", "($86.93)", "$65.00", "$85.36"};
        for (int i = 0; i < results.size(); ++i) QCOMPARE(child<QLabel>(*window, kResultLabels[i])->text(), results[i]);

        // An empty text means that the box itself must be empty, not that it shows a zero. Its bar
        // is still compared with startupPosition() in the loop below.
        const std::pair<const char*, const char*> boxes[] = {
            {"purchPrice", "85"},   {"purchWt", "475"}, {"sellPrice", "75"}, {"purchShrink", "2"}, {"saleShrink", "3"},
            {"interest", "15"},     {"tax", ""},        {"medCost", "5"},    {"transFdlt", "5"},   {"transMkt", "5"},
            {"facRep", ""},         {"fuel", ""},       {"death", "10"},     {"saleComm", "10"},   {"depr", ""},
            {"labor", ""},          {"misc", "3"},      {"fg", "7.5"},       {"pasGain", "1.75"},  {"pasDays", "100"},
            {"pasChg", "12"},       {"pasCustChg", ""}, {"penGain", "2.25"}, {"penDays", "100"},   {"penFeed", "80"},
            {"penCustChg", "0.25"}, {"noAn", "100"}};
        for (auto [stem, text] : boxes) {
            QCOMPARE(editOf(*window, stem)->text(), QString::fromLatin1(text));
            QCOMPARE(barOf(*window, stem)->value(), findInput(stem)->startupPosition());
        }
        // Bars hold whole numbers, so an input with decimals is scaled: the interest box shows 15
        // while its bar stands at 1500, a factor of 100.
        QCOMPARE(barOf(*window, "interest")->value(), 1500);
    }

    void scale_percent_is_truncated_from_the_extended_ratio_data() {
        QTest::addColumn<int>("screenHeight");
        QTest::addColumn<int>("windowHeight");
        QTest::addColumn<int>("percent");
        // 768 / 699 is 1.0987, so truncation gives 109 where rounding would give 110. Likewise
        // 1080 / 699 = 1.5451 gives 154 and not 155, and 600 / 700 = 0.857 gives 85 and not 86.
        QTest::newRow("768 over 699") << 768 << 699 << 109;
        QTest::newRow("1080 over 699") << 1080 << 699 << 154;
        QTest::newRow("screen as high as the window") << 699 << 699 << 100;
        QTest::newRow("800 over 699") << 800 << 699 << 114;
        QTest::newRow("600 over 700") << 600 << 700 << 85;
    }
    void scale_percent_is_truncated_from_the_extended_ratio() {
        QFETCH(int, screenHeight);
        QFETCH(int, windowHeight);
        QFETCH(int, percent);
        QCOMPARE(TForm1::scalePercentFor(screenHeight, windowHeight), percent);
    }

    // The height rule's N stands wherever the scaled window (client 973 wide plus 8 for the
    // frame's side borders) fits the screen's width; elsewhere the largest N that fits.
    void scale_percent_fits_the_screen_width_data() {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<int>("percent");
        QTest::newRow("1024x768 as before") << QSize(1024, 768) << 109;
        QTest::newRow("1366x768 as before") << QSize(1366, 768) << 109;
        QTest::newRow("1920x1080 as before") << QSize(1920, 1080) << 154;
        QTest::newRow("800x600 as before") << QSize(800, 600) << 85;
        QTest::newRow("1280x800 as before") << QSize(1280, 800) << 114;
        // The height alone would allow 146 (1024 / 699 = 1.4649). At 144 the client is 973 x 144 /
        // 110 = 1274 wide, and with 8 for the borders 1282 exceeds 1280; at 143 it is 1265 + 8 =
        // 1273, which fits.
        QTest::newRow("1280x1024 by its width") << QSize(1280, 1024) << 143;
        QTest::newRow("800x800 by its width") << QSize(800, 800) << 89;
        // At 154 the client is 973 x 154 / 110 = 1362 wide, plus 8 makes 1370. This row and the
        // next stand on both sides of that limit, so an off-by-one comparison fails one of them.
        QTest::newRow("exactly wide enough for 154") << QSize(1370, 1080) << 154;
        QTest::newRow("a pixel too narrow for 154") << QSize(1369, 1080) << 153;
    }
    void scale_percent_fits_the_screen_width() {
        QFETCH(QSize, screen);
        QFETCH(int, percent);
        QCOMPARE(TForm1::scalePercentForScreen(screen), percent);
        // Checks the fit separately from the expected number, so a row with a wrongly worked
        // percent cannot pass by agreeing with a wrong result.
        QVERIFY(TForm1::scaleEdge(973, percent) + 8 <= screen.width());
    }

    // A percent of 110 is the design's own size. 669 at 154 is 936.6 and becomes 937, while 973 at
    // 109 is 964.15 and becomes 964. The two halves show the symmetry: 54.5 goes to 55 and -54.5
    // to -55, not to -54.
    void edges_scale_by_n_over_110_rounding_halves_away_from_zero() {
        const std::tuple<int, int, int> cases[] = {
            {110, 109, 109}, {55, 109, 55} /* 54.5 */,    {0, 109, 0}, {973, 109, 964}, {669, 154, 937},
            {5, 111, 5},     {-55, 109, -55} /* -54.5 */,
        };
        for (auto [edge, percent, expected] : cases) QCOMPARE(TForm1::scaleEdge(edge, percent), expected);
    }

    void scaling_moves_every_edge_and_font_of_the_design() {
        auto window = makeWindow();
        window->scaleTo(154);
        // Panel3 at 618, 24, 351 x 227: edges 618..969 and 24..251.
        const QRect panel3 = child(*window, "Panel3")->geometry();
        // Edges are scaled, not widths: 618 becomes 865 and 969 becomes 1357, a width of 492,
        // where scaling 351 directly would give 491. Controls that share an edge in the design
        // therefore still meet. The -1 is there because QRect's bottom right corner is its last
        // pixel inside.
        QCOMPARE(panel3, QRect(QPoint(TForm1::scaleEdge(618, 154), TForm1::scaleEdge(24, 154)),
                               QPoint(TForm1::scaleEdge(969, 154) - 1, TForm1::scaleEdge(251, 154) - 1)));
        QCOMPARE(child(*window, "fgEdit")->geometry().topLeft(), QPoint(11, 34));
        QCOMPARE(child(*window, "Panel2")->font().pixelSize(), TForm1::scaleEdge(19, 154));
        QCOMPARE(child(*window, "Label28")->font().pixelSize(), TForm1::scaleEdge(51, 154));
        // Value labels keep their right edge.
        pressSplashOk(*window);
        // OK replaces the underscores with a text of another width after the scaling, so the label
        // must be placed again from its scaled right edge: 497 x 1.4 = 695.8, which is 696.
        const QWidget* value = child(*window, "returnLabel");
        QCOMPARE(value->geometry().right() + 1, TForm1::scaleEdge(497, 154));
    }

    void the_output_panel_holds_every_label_at_every_scale_data() {
        QTest::addColumn<int>("percent");
        const std::pair<int, int> screens[] = {{800, 600},   {1024, 768},  {1366, 768},
                                               {1280, 1024}, {1920, 1080}, {2560, 1440}};
        for (auto [width, height] : screens)
            QTest::addRow("%dx%d", width, height) << TForm1::scalePercentForScreen(QSize(width, height));
        // These run beside the percents that real screen sizes lead to: 110 leaves the design
        // unscaled, and 70 and 100 shrink it.
        for (int percent : {70, 100, 110, 125, 133}) QTest::addRow("N = %d", percent) << percent;
    }
    void the_output_panel_holds_every_label_at_every_scale() {
        QFETCH(int, percent);
        auto window = startedWindow();
        // The window has already scaled itself to the test screen, so this also checks that a
        // second scaling starts from the design and does not build on the first.
        window->scaleTo(percent);
        QApplication::processEvents();  // labels given new texts fit them when the loop runs
        auto* panel = child<QFrame>(*window, "Panel5");
        const QRect inside = panel->contentsRect();
        bool touched = false;
        // Only direct children are taken because their geometry is in the panel's own coordinates,
        // the same as contentsRect().
        for (const QLabel* label : panel->findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
            QVERIFY2(inside.contains(label->geometry()), qPrintable(label->objectName()));
            touched = touched || label->geometry().right() == inside.right();
        }
        // It grows where it must and otherwise keeps the design's size (8, 432, 840 x 265).
        const QRect design(QPoint(TForm1::scaleEdge(8, percent), TForm1::scaleEdge(432, percent)),
                           QPoint(TForm1::scaleEdge(848, percent) - 1, TForm1::scaleEdge(697, percent) - 1));
        QCOMPARE(panel->pos(), design.topLeft());
        QVERIFY(panel->width() >= design.width());
        QCOMPARE(panel->height(), design.height());
        // A panel wider than the design must have a label that ends exactly at its inner right
        // edge. This rules out growing further than the texts need.
        QVERIFY(panel->width() == design.width() || touched);
    }

    // Also run on a configured 1280 x 1024 screen (see the build file).
    void window_scales_to_the_screen_when_created() {
        // The size is compared without showing the window, so the scaling has to be finished by
        // the constructor.
        auto window = makeWindow();
        const QScreen* screen = QGuiApplication::primaryScreen();
        QCOMPARE(window->scalePercent(), TForm1::scalePercentForScreen(screen->geometry().size()));
        QCOMPARE(window->size(), screen->geometry().size());
    }

    void every_control_lies_within_the_screen() {
        auto window = startedWindow();
        QApplication::processEvents();
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        for (const QWidget* control : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            // Panels that are hidden until needed are passed over. For the rest, right() and
            // bottom() name the last pixel inside, so on a screen 1280 wide the largest value
            // allowed is 1279.
            if (control->isHidden()) continue;
            QVERIFY2(control->geometry().right() < screen.width() && control->geometry().bottom() < screen.height(),
                     qPrintable(control->objectName()));
        }
    }

    void exit_asks_and_no_leaves_everything_as_it_was() {
        auto window = makeWindow();
        window->show();
        pressSplashOk(*window);
        const int before = window->cellupdateCount();
        QWidget* question = child(*window, "closePanel");
        QTest::mouseClick(child(*window, "closeButton"), Qt::LeftButton);
        // The second press must leave the question open; a handler that toggled the panel would
        // close it here.
        QTest::mouseClick(child(*window, "closeButton"), Qt::LeftButton);
        QVERIFY(question->isVisible());
        QCOMPARE(child<QLabel>(*window, "Label44")->text(), QStringLiteral("Are you sure you want to Exit?"));
        QTest::mouseClick(child(*window, "Button2"), Qt::LeftButton);
        QVERIFY(!question->isVisible());
        QVERIFY(window->isVisible());
        QCOMPARE(window->cellupdateCount(), before);

        QTest::mouseClick(child(*window, "closeButton"), Qt::LeftButton);
        QTest::mouseClick(child(*window, "Button1"), Qt::LeftButton);
        QVERIFY(!window->isVisible());
    }

    void enter_or_escape_on_the_splash_acts_as_its_ok_data() {
        QTest::addColumn<int>("key");
        QTest::newRow("Enter") << int(Qt::Key_Return);
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter);
        QTest::newRow("Escape") << int(Qt::Key_Escape);
    }
    void enter_or_escape_on_the_splash_acts_as_its_ok() {
        QFETCH(int, key);
        auto window = makeWindow();
        window->show();
        // QApplication::focusWidget() is null until the window is active, and the key press below
        // needs a widget to go to.
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
        QVERIFY(!child(*window, "OpenPanel")->isVisibleTo(window.get()));
        // The same 42 as for a mouse click, so the key takes the full OK path and takes it only
        // once.
        QCOMPARE(window->cellupdateCount(), 42);
        QCOMPARE(child<QLabel>(*window, "caseLabel")->text(), QStringLiteral("Default Screen"));
    }

    void exit_gives_yes_the_keyboard_and_enter_or_space_press_the_focused_button() {
        auto window = makeWindow();
        window->show();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        pressSplashOk(*window);
        // Enter in an input box never quits, nor opens the question.
        editOf(*window, "purchPrice")->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(window->isVisible());
        QVERIFY(!child(*window, "closePanel")->isVisible());

        QTest::mouseClick(child(*window, "closeButton"), Qt::LeftButton);
        // The question must take the focus itself; otherwise the following Tab and Space would go
        // to a control behind it.
        QCOMPARE(QApplication::focusWidget(), child(*window, "Button1"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), child(*window, "Button2"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);  // No
        QVERIFY(!child(*window, "closePanel")->isVisible());
        QVERIFY(window->isVisible());

        child(*window, "closeButton")->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);  // EXIT by Enter
        QVERIFY(child(*window, "closePanel")->isVisible());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);  // Yes
        QVERIFY(!window->isVisible());
    }

    void the_close_box_closes_at_once_even_over_the_splash() {
        auto window = makeWindow();
        window->show();
        // The splash is still up because its OK was never pressed. close() returns false when a
        // window refuses to close, so a question asked at this point would fail the test.
        QVERIFY(window->close());
        QVERIFY(!window->isVisible());
    }

    void the_real_error_box_has_the_title_the_icon_and_a_full_stop() {
        auto window = makeWindow();
        window->show();
        pressSplashOk(*window);
        QString title, text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        // Queued before the typing because the error box holds up replaceText until it is closed.
        // The timer fires in the box's own event loop, copies what it shows and accepts it. A
        // QVERIFY that fails in here leaves only the lambda, and then the comparisons below fail
        // on the unset title, text and icon.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            title = box->windowTitle();
            text = box->text();
            icon = box->icon();
            box->accept();
        });
        // No RecordedErrors is alive in this test, so the real reporter runs. 1 and 12 are valid
        // numbers on the way; the refusal comes with the x.
        replaceText(editOf(*window, "purchPrice"), QStringLiteral("12x"));
        QCOMPARE(title, QStringLiteral("Gainwise"));
        QCOMPARE(text, QStringLiteral("'12x' is not a valid floating point value."));
        QCOMPARE(icon, QMessageBox::Critical);
    }

    // QLabel's default format guesses whether a text is rich text, so data that looks like a tag
    // would be rendered and not shown as it stands.
    void labels_that_show_data_never_read_markup() {
        auto window = makeWindow();
        for (const char* label : {"caseLabel", "dateLabel", "returnLabel", "Label1"})
            QCOMPARE(child<QLabel>(*window, label)->textFormat(), Qt::PlainText);
    }
};

QTEST_MAIN(WindowTest)
#include "window_test.moc"
