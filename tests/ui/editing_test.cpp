// Editing the inputs: which handlers run for each user action, how often the budget is
// recalculated, what the box and the bar show afterwards, and which messages appear.
#include <QLabel>
#include <QStyle>
#include <QStyleOptionSlider>
#include <functional>

#include "window_fixture.h"

using namespace gainwise;
using namespace gainwise::testing;

namespace {

using Action = std::function<void(TForm1&, QLineEdit*, QScrollBar*)>;

// Goes through the slider's own step action, as a key or an arrow click does. At the maximum the
// value cannot change, so the bar reports no change and the row for interest at 3000 expects 0
// recalculations.
void arrowRight(TForm1&, QLineEdit*, QScrollBar* bar) { bar->triggerAction(QAbstractSlider::SliderSingleStepAdd); }
// The returned action keeps only the pointer, so the text must outlive the table. String literals
// do, and so does the namespace-scope string behind the 40001-character row, whose c_str() is
// passed here.
Action paste(const char* text) {
    return [text](TForm1&, QLineEdit* edit, QScrollBar*) { pasteOver(edit, QString::fromUtf8(text)); };
}
// Moves the cursor to the end without selecting, so the keys are added to what is there: 8 pasted
// by the set-up and 5 typed here read 85.
Action type(const char* keys) {
    return [keys](TForm1&, QLineEdit* edit, QScrollBar*) {
        edit->end(false);
        typeInto(edit, QString::fromUtf8(keys));
    };
}
// Replaces the whole text by typing, so partial texts are judged on the way. For 475 the box
// passes through 4 and 47, both refused, before 475 is accepted, which makes three recalculations.
Action typeOver(const char* keys) {
    return [keys](TForm1&, QLineEdit* edit, QScrollBar*) { replaceText(edit, QString::fromUtf8(keys)); };
}
// Selects the last character and types over it. With 85 in the box and 5 as the key, the text ends
// up the same as before, and the row expects no handler to run.
Action typeOverLastCharacter(const char* keys) {
    return [keys](TForm1&, QLineEdit* edit, QScrollBar*) {
        edit->end(false);
        // The first argument extends the selection while the cursor moves. Without it the key
        // would be inserted before the last character instead of replacing it.
        edit->cursorBackward(true, 1);
        typeInto(edit, QString::fromUtf8(keys));
    };
}
void empty(TForm1&, QLineEdit* edit, QScrollBar*) { emptyBox(edit); }
void backspace(TForm1&, QLineEdit* edit, QScrollBar*) { deleteLastCharacter(edit); }
void nothing(TForm1&) {}
// The position is in bar units, not in the units of the box: 3000 for interest is 30. The call
// runs inside ui::guarded because a set-up may make the recalculation fault, as noDaysAtAll does,
// and the row must still get to its action.
std::function<void(TForm1&)> setBar(const char* stem, int position) {
    return [stem, position](TForm1& window) {
        ui::guarded([&] { window.setBarPosition(findInput(stem)->slot, position); });
    };
}
// The stem need not be the input under test. Some rows first paste 1001 into sellPrice to leave
// its refusal on screen; if the action on purchPrice then really runs nothing, that foreign
// message is still there afterwards.
std::function<void(TForm1&)> pasteFirst(const char* stem, const char* text) {
    return [stem, text](TForm1& window) { pasteOver(editOf(window, stem), QString::fromUtf8(text)); };
}
// Both day inputs at 0: every recalculation fails with the 0/0 fault.
void noDaysAtAll(TForm1& window) {
    // One of the two at 0 is not enough for the fault: the row that empties penDays while it
    // stands at 0 expects recalculations without an error.
    setBar("pasDays", 0)(window);
    setBar("penDays", 0)(window);
}

// Builds the four lines wrongMemo should show for a refused value: the word Retry, a blank line,
// then the name and range lines of the input. The last two come from the program's own InputSpec,
// so a change of wording there needs no change here.
QStringList message(const char* stem) {
    // The result is dereferenced unchecked, so the stem must be one that findInput knows.
    const InputSpec& input = *findInput(stem);
    // The length is passed along with the data, so the conversion does not depend on a terminating
    // zero.
    return {"Retry", "", QString::fromUtf8(input.nameLine.data(), input.nameLine.size()),
            QString::fromUtf8(input.rangeLine.data(), input.rangeLine.size())};
}

const QString kInvalid = QStringLiteral("Invalid floating point operation");
// More characters than Qt's default limit of a line edit (32767).
const std::string kFortyThousandBlanksThen5 = std::string(40000, ' ') + "5";

// One row of the table: a starting state, one user action and everything that must hold
// afterwards. Text, position, message, count and errors are checked together, because a wrong
// chain of handlers can end with the right value and still recalculate too often or report twice.
struct Chain {
    const char* name;
    // Common part of the input's name, used to look up both its box and its bar.
    const char* stem;
    std::function<void(TForm1&)> setup;  // after the start-up scenario
    Action action;
    // Compared character by character, which tells a kept text from a rewritten one: 85.0 stays as
    // typed when the bar is already at 8500, while 90.0 becomes 90 when the bar has to move.
    const char* boxAfter;
    // In bar units. For purchPrice 85 is 8500 and for penGain 0.01 is 1, while purchWt is one to
    // one.
    int positionAfter;
    QStringList memo;  // empty: wrongMemo hidden
    // Counted for the action alone. Unreadable text gives 0, and a refused value, or an accepted
    // one that leaves the bar where it is, gives 1. Typing that moves the bar but keeps the text
    // gives 2, and a rewritten box 3. Typing 0.125 adds up to 7: one each for 0 and 0., two each
    // for 0.1 and 0.12, and one for 0.125, which stays at position 12.
    int recalculations;
    // Order and repeats both count. A fault also shortens the chain: typing 5 after 8 recalculates
    // twice normally, but once with one error under the 0/0 fault, and pasting 90.0 drops from
    // three to two, with an error for each.
    QStringList errors;
};

// The table is built on the first call and lives until the program ends, so references and indices
// into it stay valid. It uses the namespace-scope strings above, so it must not be called while
// globals are still being initialised. The two rounding rows fix how halves are treated: 0.125 is
// 12.5 positions and goes to 12, 0.375 is 37.5 and goes to 38, so a half goes to the even
// neighbour.
const std::vector<Chain>& chains() {
    // clang-format off
    static const std::vector<Chain> table = {
        {"arrow moves the bar", "purchWt", nothing, arrowRight, "476", 476, {}, 2, {}},
        {"arrow at the maximum does nothing", "interest", setBar("interest", 3000), arrowRight, "30", 3000, {}, 0, {}},
        {"refused value leaves the bar", "purchPrice", nothing, paste("1200"), "1200", 8500, message("purchPrice"), 1, {}},
        {"accepted value at the same position keeps the typed text", "purchPrice", nothing, paste("85.0"), "85.0", 8500, {}, 1, {}},
        {"typing 5 after 8 moves the bar once", "purchPrice", pasteFirst("purchPrice", "8"), type("5"), "85", 8500, {}, 2, {}},
        {"pasting 90.0 rewrites the box", "purchPrice", nothing, paste("90.0"), "90", 9000, {}, 3, {}},
        {"deleting the last digit of 85.5 shows 85", "purchPrice", pasteFirst("purchPrice", "85.5"), backspace, "85", 8500, {}, 3, {}},
        {"emptied box takes the empty-box text and moves", "purchPrice", nothing, empty, "1", 100, {}, 3, {}},
        {"emptied pen gain stops at its minimum", "penGain", nothing, empty, "0.01", 1, {}, 4, {}},
        {"emptied box at the same position", "penDays", setBar("penDays", 0), empty, "0", 0, {}, 2, {}},
        {"emptied purchase weight is refused twice", "purchWt", nothing, empty, "0", 475, message("purchWt"), 2, {}},
        {"emptied number of animals is refused twice", "noAn", nothing, empty, "0", 100, message("noAn"), 2, {}},
        {"unreadable text shows only the error", "purchPrice", nothing, paste("12x"), "12x", 8500, {}, 0, {"'12x' is not a valid floating point value"}},
        {"a lone minus is unreadable", "purchPrice", nothing, typeOver("-"), "-", 8500, {}, 0, {"'-' is not a valid floating point value"}},
        {"a single space is unreadable", "purchPrice", nothing, typeOver(" "), " ", 8500, {}, 0, {"' ' is not a valid floating point value"}},
        {"a comma is not the decimal separator", "purchPrice", nothing, paste("1,5"), "1,5", 8500, {}, 0, {"'1,5' is not a valid floating point value"}},
        {"a lone separator reads 0", "sellPrice", nothing, paste("."), "0", 0, {}, 3, {}},
        {"a typed purchase price below $1 is refused, as its message says", "purchPrice", nothing, paste("0.99"), "0.99", 8500, message("purchPrice"), 1, {}},
        {"an exponent without digits reads 0", "purchPrice", nothing, paste("5e"), "5", 500, {}, 3, {}},
        {"a text beyond 32767 characters is read whole", "purchPrice", nothing, paste(kFortyThousandBlanksThen5.c_str()), "5", 500, {}, 3, {}},
        {"pasting 0.125 rounds to 12 and rewrites", "pasCustChg", nothing, paste("0.125"), "0.12", 12, {}, 3, {}},
        {"pasting 0.375 rounds to 38", "pasCustChg", nothing, paste("0.375"), "0.38", 38, {}, 3, {}},
        {"typing 0.125 key by key keeps the typed text", "pasCustChg", nothing, type("0.125"), "0.125", 12, {}, 7, {}},
        {"zero pen gain moves the bar to its minimum", "penGain", setBar("penGain", 5), paste("0"), "0.01", 1, {}, 3, {}},
        {"zero pen gain at the minimum keeps the typed 0", "penGain", setBar("penGain", 1), paste("0"), "0", 1, {}, 1, {}},
        {"475 key by key shows the message for 4 and 47 only", "purchWt", nothing, typeOver("475"), "475", 475, {}, 3, {}},
        {"a fault during an arrow step is shown twice", "purchWt", noDaysAtAll, arrowRight, "476", 476, {}, 2, {kInvalid, kInvalid}},
        {"a fault with a typed value that keeps the box is shown once", "purchPrice", [](TForm1& w) {noDaysAtAll(w); pasteFirst("purchPrice", "8")(w);}, type("5"), "85", 8500, {}, 1, {kInvalid}},
        {"a fault with a rewritten box is shown twice", "purchPrice", noDaysAtAll, paste("90.0"), "90", 9000, {}, 2, {kInvalid, kInvalid}},
        {"pasting the same text over it runs nothing", "purchPrice", pasteFirst("sellPrice", "1001"), paste("85"), "85", 8500, message("sellPrice"), 0, {}},
        {"typing the selected last digit again runs nothing", "purchPrice", pasteFirst("sellPrice", "1001"), typeOverLastCharacter("5"), "85", 8500, message("sellPrice"), 0, {}},
        {"unreadable text pasted over itself is not reported again", "purchPrice", pasteFirst("purchPrice", "12x"), paste("12x"), "12x", 8500, {}, 0, {}},
        {"a fault with a refused value is shown once", "purchPrice", noDaysAtAll, paste("1200"), "1200", 8500, message("purchPrice"), 1, {kInvalid}},
    };
    // clang-format on
    return table;
}

}  // namespace

// QtTest runs the private slots as tests and calls a slot ending in _data first to supply the rows
// of its namesake. Every test builds its own window and gets past the splash, so no message, value
// or count carries over from one row to the next.
class EditingTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Hands over only the index of each row. A Chain holds std::function members and is not a type
    // QtTest's columns know without further declaration.
    void every_action_runs_its_chain_data() {
        QTest::addColumn<int>("index");
        // The cast matters: the streamed type has to match the int column declared above.
        for (std::size_t i = 0; i < chains().size(); ++i) QTest::newRow(chains()[i].name) << static_cast<int>(i);
    }
    // Runs one row: start-up, set-up, baseline, action, then the comparisons. The order matters,
    // since the set-up itself may recalculate, show messages and raise errors.
    void every_action_runs_its_chain() {
        QFETCH(int, index);
        const Chain& chain = chains()[static_cast<std::size_t>(index)];
        auto window = makeWindow();
        pressSplashOk(*window);
        // Has to exist before the set-up, because noDaysAtAll already provokes errors there.
        RecordedErrors errors;
        chain.setup(*window);
        // Faults of the set-up itself are not what this row is about.
        errors.messages.clear();
        // Taken after the set-up, so that recalculations caused by setBar or pasteFirst are not
        // charged to the action.
        const int before = window->cellupdateCount();

        QLineEdit* edit = editOf(*window, chain.stem);
        QScrollBar* bar = barOf(*window, chain.stem);
        chain.action(*window, edit, bar);

        QCOMPARE(edit->text(), QString::fromUtf8(chain.boxAfter));
        QCOMPARE(bar->value(), chain.positionAfter);
        auto* memo = child<QPlainTextEdit>(*window, "wrongMemo");
        // The window is never shown in this test, so isVisible() would be false for the memo in
        // any case. isVisibleTo asks whether it would appear if the window were shown.
        QCOMPARE(memo->isVisibleTo(window.get()), !chain.memo.isEmpty());
        if (!chain.memo.isEmpty()) QCOMPARE(memoLines(memo), chain.memo);
        QCOMPARE(window->cellupdateCount() - before, chain.recalculations);
        QCOMPARE(errors.messages, chain.errors);
    }

    // The limits are tested from both sides and belong to the accepted range: for purchWt 300 and
    // 1000 pass, 299.9 and 1000.1 do not.
    void each_box_accepts_its_own_range_data() {
        QTest::addColumn<QString>("stem");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accepted");
        const std::tuple<const char*, const char*, bool> cases[] = {
            {"purchPrice", "1000", true},  {"purchPrice", "1000.01", false},
            {"purchPrice", "1200", false}, {"purchPrice", "0.5", false},  // the message says $1 at least
            {"purchPrice", "1", true},     {"purchPrice", "-1", false},
            {"sellPrice", "1000", true},   {"sellPrice", "1000.01", false},
            {"purchWt", "300", true},      {"purchWt", "1000", true},
            {"purchWt", "299.9", false},   {"purchWt", "1000.1", false},
            {"noAn", "0.5", false},        {"noAn", "1", true},
            {"facRep", "1000000", true},   {"facRep", "1000000.01", false},
            {"penGain", "0", true},        {"interest", "30", true},
            {"interest", "30.5", false},
        };
        // The row name is formatted from stem and text, for example "purchWt 299.9", so a failure
        // names its case.
        for (auto [stem, text, accepted] : cases)
            QTest::addRow("%s %s", stem, text) << QString::fromLatin1(stem) << QString::fromLatin1(text) << accepted;
    }
    // Takes the absence of wrongMemo as acceptance. The bar is checked for refused values, which
    // must not move it, and for one accepted value; penGain 0, for instance, is only required to
    // raise no message.
    void each_box_accepts_its_own_range() {
        QFETCH(QString, stem);
        QFETCH(QString, text);
        QFETCH(bool, accepted);
        auto window = makeWindow();
        pressSplashOk(*window);
        // Named so that the bytes behind constData() stay alive for both lookups below.
        const QByteArray stemBytes = stem.toLatin1();
        QScrollBar* bar = barOf(*window, stemBytes.constData());
        const int before = bar->value();
        pasteOver(editOf(*window, stemBytes.constData()), text);
        const bool messageShown = child(*window, "wrongMemo")->isVisibleTo(window.get());
        QCOMPARE(messageShown, !accepted);
        if (!accepted) QCOMPARE(bar->value(), before);
        // Ties the upper limit to the scale of the bar: 1000 times 100 positions is 100000.
        if (accepted && stem == QLatin1String("purchPrice") && text == QLatin1String("1000"))
            QCOMPARE(bar->value(), 100000);
    }

    // The pasted text has four characters: 1, 2, NUL and x. The message must show the NUL as the
    // visible symbol U+2400 and still contain the x, which would be lost if the text were handled
    // as a zero-terminated string on its way to the message.
    void a_pasted_nul_character_does_not_cut_the_message_short() {
        auto window = makeWindow();
        pressSplashOk(*window);
        RecordedErrors errors;
        pasteOver(editOf(*window, "purchPrice"), QStringLiteral("12") + QChar(u'\0') + QStringLiteral("x"));
        QCOMPARE(errors.messages, QStringList{QStringLiteral("'12\u2400x' is not a valid floating point value")});
    }

    // The message belongs to the window rather than to the box that caused it. The first half
    // clears it with a value typed into another input, the second with a bar step on another
    // input.
    void a_message_goes_with_the_next_accepted_value_anywhere() {
        auto window = makeWindow();
        pressSplashOk(*window);
        QWidget* memo = child(*window, "wrongMemo");
        pasteOver(editOf(*window, "purchPrice"), QStringLiteral("1200"));
        QVERIFY(memo->isVisibleTo(window.get()));
        pasteOver(editOf(*window, "misc"), QStringLiteral("4"));
        QVERIFY(!memo->isVisibleTo(window.get()));

        pasteOver(editOf(*window, "sellPrice"), QStringLiteral("1001"));
        // Makes sure the memo now carries the text for sellPrice and not the earlier one for
        // purchPrice, before the bar step has to hide it.
        QCOMPARE(memoLines(qobject_cast<QPlainTextEdit*>(memo)), message("sellPrice"));
        barOf(*window, "fuel")->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        QVERIFY(!memo->isVisibleTo(window.get()));
    }

    // Both values are refused, by different inputs. Comparing all lines with those for fg shows
    // that nothing of the purchPrice message is left and that the two are not joined.
    void a_second_refusal_replaces_the_message() {
        auto window = makeWindow();
        pressSplashOk(*window);
        pasteOver(editOf(*window, "purchPrice"), QStringLiteral("1200"));
        pasteOver(editOf(*window, "fg"), QStringLiteral("41"));
        QCOMPARE(memoLines(child<QPlainTextEdit>(*window, "wrongMemo")), message("fg"));
    }

    // Each position is worked out from the start at 475: a single step gives 474 or 476, a page
    // step 465 or 485.
    void bar_keys_step_the_way_the_arrows_point_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("position");
        // purchPrice stands at 8500; steps 100 and 100. purchWt: 475, steps 1 and 10.
        QTest::newRow("left lowers") << int(Qt::Key_Left) << 474;
        QTest::newRow("right raises") << int(Qt::Key_Right) << 476;
        QTest::newRow("up lowers") << int(Qt::Key_Up) << 474;
        QTest::newRow("down raises") << int(Qt::Key_Down) << 476;
        QTest::newRow("page up lowers by the page") << int(Qt::Key_PageUp) << 465;
        QTest::newRow("page down raises by the page") << int(Qt::Key_PageDown) << 485;
        // Home and End reach the ends of the bar's range, the same 300 and 1000 that the box
        // accepts as its limits.
        QTest::newRow("home goes to the minimum") << int(Qt::Key_Home) << 300;
        QTest::newRow("end goes to the maximum") << int(Qt::Key_End) << 1000;
    }
    void bar_keys_step_the_way_the_arrows_point() {
        QFETCH(int, key);
        QFETCH(int, position);
        auto window = makeWindow();
        pressSplashOk(*window);
        QScrollBar* bar = barOf(*window, "purchWt");
        // Checked separately because keyClick delivers the key straight to the bar, so the steps
        // below would pass even if the user could not reach the bar with Tab or a click.
        QCOMPARE(bar->focusPolicy(), Qt::StrongFocus);
        const int before = window->cellupdateCount();
        QTest::keyClick(bar, static_cast<Qt::Key>(key));
        QCOMPARE(bar->value(), position);
        // Position and text can be compared directly only because purchWt is one to one;
        // purchPrice would need the factor 100.
        QCOMPARE(editOf(*window, "purchWt")->text(), QString::number(position));
        // Two recalculations whatever the distance: End moves the bar by 525 positions in one
        // change, just as an arrow key moves it by 1.
        QCOMPARE(window->cellupdateCount() - before, 2);
    }

    // Finds the arrow buttons through the style instead of fixed pixels, because their size and
    // place depend on the style in use. The window is shown first so that the bar has its real
    // geometry.
    void a_click_on_the_right_arrow_steps_once() {
        auto window = makeWindow();
        window->show();
        pressSplashOk(*window);
        QScrollBar* bar = barOf(*window, "purchPrice");
        // Filled by hand, since the scroll bar's own initStyleOption is protected. Range, position
        // and steps must match the bar, or the style may compute rectangles for a different one.
        QStyleOptionSlider option;
        option.initFrom(bar);
        option.orientation = Qt::Horizontal;
        option.minimum = bar->minimum();
        option.maximum = bar->maximum();
        option.sliderPosition = bar->value();
        option.sliderValue = bar->value();
        option.singleStep = bar->singleStep();
        option.pageStep = bar->pageStep();
        // The rectangles are in the bar's own coordinates, which is what mouseClick expects for
        // its position.
        const QRect add = bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarAddLine, bar);
        const QRect sub = bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSubLine, bar);
        QTest::mouseClick(bar, Qt::LeftButton, {}, add.center());
        QCOMPARE(bar->value(), 8600);
        QCOMPARE(editOf(*window, "purchPrice")->text(), QStringLiteral("86"));
        // Two clicks take 8600 past the starting 8500 down to 8400, so the left arrow is seen to
        // lower the value and not merely to undo the step before.
        QTest::mouseClick(bar, Qt::LeftButton, {}, sub.center());
        QTest::mouseClick(bar, Qt::LeftButton, {}, sub.center());
        QCOMPARE(bar->value(), 8400);
    }

    // Follows the real keyboard focus, which exists only in an active window; hence the window is
    // shown, exposed and activated before the first bar gets the focus.
    void tab_walks_the_input_panels_in_their_order() {
        auto window = makeWindow();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        window->activateWindow();
        pressSplashOk(*window);
        QWidget* first = barOf(*window, "purchPrice");
        first->setFocus();
        // Object names are compared exactly, including the lower-case m in transmktScrollBar
        // beside transMktEdit. The list holds the box and the bar of each of the 27 inputs, 54
        // stops in all, and not always in the same order: fg and the cost inputs have their boxes
        // first.
        const QStringList expected = {"purchPriceScrollBar",
                                      "purchPriceEdit",
                                      "purchWtScrollBar",
                                      "sellPriceScrollBar",
                                      "purchShrinkScrollBar",
                                      "saleShrinkScrollBar",
                                      "purchWtEdit",
                                      "sellPriceEdit",
                                      "purchShrinkEdit",
                                      "saleShrinkEdit",
                                      "noAnScrollBar",
                                      "noAnEdit",
                                      "pasGainScrollBar",
                                      "pasDaysScrollBar",
                                      "pasChgScrollBar",
                                      "pasCustChgScrollBar",
                                      "pasGainEdit",
                                      "pasDaysEdit",
                                      "pasChgEdit",
                                      "pasCustChgEdit",
                                      "penGainScrollBar",
                                      "penDaysScrollBar",
                                      "penFeedScrollBar",
                                      "penCustChgScrollBar",
                                      "penGainEdit",
                                      "penDaysEdit",
                                      "penFeedEdit",
                                      "penCustChgEdit",
                                      "fgEdit",
                                      "fgScrollBar",
                                      "interestEdit",
                                      "taxEdit",
                                      "medCostEdit",
                                      "transFdltEdit",
                                      "transMktEdit",
                                      "facRepEdit",
                                      "fuelEdit",
                                      "deathEdit",
                                      "saleCommEdit",
                                      "deprEdit",
                                      "laborEdit",
                                      "miscEdit",
                                      "interestScrollBar",
                                      "taxScrollBar",
                                      "medCostScrollBar",
                                      "transFdltScrollBar",
                                      "transmktScrollBar",
                                      "facRepScrollBar",
                                      "fuelScrollBar",
                                      "deathScrollBar",
                                      "saleCommScrollBar",
                                      "deprScrollBar",
                                      "laborScrollBar",
                                      "miscScrollBar"};
        QStringList visited;
        // Records the focused widget before pressing Tab on it, so the starting bar is the first
        // entry. The last Tab leaves miscScrollBar, and where it lands is not checked.
        for (int i = 0; i < expected.size(); ++i) {
            QWidget* focused = QApplication::focusWidget();
            // Stops with a clear failure when nothing has the focus, instead of reading the name
            // of a null widget.
            QVERIFY(focused);
            visited << focused->objectName();
            QTest::keyClick(focused, Qt::Key_Tab);
        }
        QCOMPARE(visited, expected);
    }

    // A shown message or help text keeps its place in the order between the pen panel and
    // the cost panel; Tab and Shift+Tab leave it and never type into it.
    void tab_passes_through_shown_memos_on_to_the_cost_panel_data() {
        // The flags say which memos to bring up, and stops lists the widgets from the last bar
        // before them to the first box after. With both shown, wrongMemo comes between helpMemo
        // and its button.
        QTest::addColumn<bool>("refusal");
        QTest::addColumn<bool>("help");
        QTest::addColumn<QStringList>("stops");
        QTest::newRow("a refusal") << true << false << QStringList{"fgScrollBar", "wrongMemo", "interestEdit"};
        QTest::newRow("a help text") << false << true
                                     << QStringList{"fgScrollBar", "helpMemo", "helpButtonOk", "interestEdit"};
        QTest::newRow("both") << true << true
                              << QStringList{"fgScrollBar", "helpMemo", "wrongMemo", "helpButtonOk", "interestEdit"};
    }
    // Walks the same stops forwards and then backwards, which also shows that a memo does not trap
    // the focus in either direction.
    void tab_passes_through_shown_memos_on_to_the_cost_panel() {
        QFETCH(bool, refusal);
        QFETCH(bool, help);
        QFETCH(QStringList, stops);
        auto window = startedWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        window->activateWindow();
        if (refusal) pasteOver(editOf(*window, "purchPrice"), QStringLiteral("1200"));
        if (help) QTest::mouseClick(child(*window, "Label1"), Qt::LeftButton);
        // Read after the memos have been filled and before any key is pressed, as the reference
        // for the check at the end.
        const QString wrongText = child<QPlainTextEdit>(*window, "wrongMemo")->toPlainText();
        const QString helpText = child<QPlainTextEdit>(*window, "helpMemo")->toPlainText();

        for (Qt::KeyboardModifier direction : {Qt::NoModifier, Qt::ShiftModifier}) {
            QStringList visited;
            // Tab starts at the first stop and Shift+Tab at the last, so each pass covers the
            // whole list without relying on where the previous one ended.
            child(*window, direction == Qt::NoModifier ? stops.first() : stops.last())->setFocus();
            for (int i = 0; i < stops.size(); ++i) {
                QWidget* focused = QApplication::focusWidget();
                QVERIFY(focused);
                visited << focused->objectName();
                // Qt reports Shift+Tab as the separate key Backtab, so both the key and the
                // modifier change with the direction.
                QTest::keyClick(focused, direction == Qt::NoModifier ? Qt::Key_Tab : Qt::Key_Backtab, direction);
            }
            QStringList expected = stops;
            if (direction == Qt::ShiftModifier) std::reverse(expected.begin(), expected.end());
            QCOMPARE(visited, expected);
        }
        // An editable QPlainTextEdit takes Tab as a character by default. Unchanged texts show
        // that the passes left no tab characters behind.
        QCOMPARE(child<QPlainTextEdit>(*window, "wrongMemo")->toPlainText(), wrongText);
        QCOMPARE(child<QPlainTextEdit>(*window, "helpMemo")->toPlainText(), helpText);
    }
};

// Supplies main with a QApplication, which the widgets need, and runs the slots. The moc include
// after it is required because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(EditingTest)
#include "editing_test.moc"
