// What a screen reader finds in the window (walked through Qt's accessibility interfaces, as
// the desktop's bridge walks it), and the keyboard's ways to what the mouse reaches.
#include <QAccessible>
#include <QDir>
#include <QLabel>
#include <QTemporaryDir>
#include <cmath>
#include <functional>

#include "model/budget.h"
#include "ui/kit/controls.h"
#include "ui/main_window/help_texts.h"
#include "window_fixture.h"

using namespace gainwise;
using namespace gainwise::testing;

namespace {

// Passes the length along, so the view need not end in a zero byte.
QString qs(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// One accessible object as it was during the walk. The texts are copies and do not follow later
// changes; iface still reaches the live object, so it may be used only while the window exists.
struct Node {
    QAccessible::Role role;
    QString name, description, value;
    QAccessibleInterface* iface;
};

// Walks depth first, with each parent before its children, and takes in the window itself.
// Children that come back null are skipped.
QList<Node> accessibleTree(QWidget* window) {
    QList<Node> nodes;
    // A named std::function, because the lambda has to call itself for the children.
    std::function<void(QAccessibleInterface*)> walk = [&](QAccessibleInterface* iface) {
        nodes.append({iface->role(), iface->text(QAccessible::Name), iface->text(QAccessible::Description),
                      iface->text(QAccessible::Value), iface});
        for (int i = 0; i < iface->childCount(); ++i)
            if (QAccessibleInterface* child = iface->child(i)) walk(child);
    };
    walk(QAccessible::queryAccessibleInterface(window));
    return nodes;
}

// Matches role and name exactly and may return none or several, so the tests check the size before
// they take an element.
QList<Node> find(const QList<Node>& nodes, QAccessible::Role role, const QString& name) {
    QList<Node> found;
    for (const Node& node : nodes)
        if (node.role == role && node.name == name) found.append(node);
    return found;
}

// WCAG 2's contrast ratio of two colours.
double contrastRatio(const QColor& a, const QColor& b) {
    // Relative luminance: each channel is turned from its sRGB value into linear light, then
    // weighted. The weights add up to 1, so black gives 0 and white gives 1.
    const auto luminance = [](const QColor& c) {
        const auto linear = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
    };
    const double la = luminance(a), lb = luminance(b);
    // The lighter colour goes on top, so the order of the arguments does not matter. Equal colours
    // give 1; black and white give 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The help text with its line breaks and runs of blanks reduced to single spaces, as the
// accessible descriptions are expected to hold it. The help memo is compared with the unreduced
// text instead. The label must be one that findHelpLabel knows, since its result is dereferenced
// unchecked.
QString helpOf(std::string_view captionLabel) { return qs(findHelpLabel(captionLabel)->helpText).simplified(); }

// Each result's value label and the caption label beside it, left column then right column.
const std::pair<const char*, const char*> kResultCaptions[] = {
    {"saleWtlabel", "Label29"},      {"FeedConLabel", "Label31"},     {"ADGLabel", "Label51"},
    {"daysLabel", "Label33"},        {"ttlIntLabel", "Label35"},      {"costHdLabel", "Label39"},
    {"costGainTtlLabel", "Label37"}, {"costGainDayLabel", "Label41"}, {"costGainLbLabel", "Label43"},
    {"returnLabel", "Label45"},      {"bepLabel", "Label47"},         {"besLabel", "Label49"},
};

}  // namespace

// Gives each test, and each row of a data-driven one, a started window of its own, while the
// temporary folder serves the whole run. Qt Test calls the private slots by name: a slot ending in
// _data fills the table for the test of the same name without that ending.
class AccessibilityTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TForm1> window_;
    QTemporaryDir folder_;  // FILES opens the data file in the working directory

    QStringList helpLines() const { return memoLines(child<QPlainTextEdit>(*window_, "helpMemo")); }
    // Asks about visibility relative to the window, so the answer depends on the memo and the
    // widgets between them, not on whether the window itself is showing.
    bool helpShown() const { return child(*window_, "helpMemo")->isVisibleTo(window_.get()); }
    // Checks that the focus arrived before sending the key. Without that, a control that refuses
    // the focus could still seem to work, because the key is sent straight to the widget.
    void focusAndPress(QWidget* widget, Qt::Key key) {
        widget->setFocus();
        QCOMPARE(QApplication::focusWidget(), widget);
        QTest::keyClick(widget, key);
    }

private Q_SLOTS:
    // Has to come before the first window: the data file is found through the working directory,
    // so the tests must already be in the temporary folder.
    void initTestCase() { QVERIFY(QDir::setCurrent(folder_.path())); }
    // QApplication::focusWidget() gives a widget only while a window of the program is active, so
    // the window is exposed and activated before any test asks about the focus.
    void init() {
        window_ = startedWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
        window_->activateWindow();
        QApplication::processEvents();
    }
    // Runs after each test or row, also after a failed one, so no focus, open panel or changed
    // input carries over.
    void cleanup() { window_.reset(); }

    void every_input_is_found_by_its_caption_with_its_help_and_value_data() {
        QTest::addColumn<QString>("stem");
        for (const InputSpec& input : kInputs) QTest::newRow(input.stem.data()) << qs(input.stem);
    }
    void every_input_is_found_by_its_caption_with_its_help_and_value() {
        QFETCH(QString, stem);
        // The stem comes from kInputs through the data table, so the lookup finds an entry and can
        // be dereferenced.
        const InputSpec& input = *findInput(stem.toStdString());
        const QList<Node> tree = accessibleTree(window_.get());
        const QString caption = qs(input.caption);
        const QString help = helpOf(input.captionLabelName);

        // The box and the bar of an input carry the same caption as their name; the role tells
        // them apart. Exactly one of each may match, or a user searching by name could land on the
        // wrong control.
        const QList<Node> boxes = find(tree, QAccessible::EditableText, caption);
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].iface->object(), editOf(*window_, input.stem.data()));
        QCOMPARE(boxes[0].description, help);
        QCOMPARE(boxes[0].value, editOf(*window_, input.stem.data())->text());

        const QList<Node> bars = find(tree, QAccessible::ScrollBar, caption);
        QCOMPARE(bars.size(), 1);
        QCOMPARE(bars[0].iface->object(), barOf(*window_, input.stem.data()));
        QCOMPARE(bars[0].description, help);
        // In the units the box shows: 85 for a purchase price at position 8500.
        QAccessibleValueInterface* value = bars[0].iface->valueInterface();
        QVERIFY(value);
        // The bar works in whole positions and the divisor turns them into the box's units. Value,
        // both limits and the step must be scaled alike, or a screen reader would announce a value
        // outside the range it was given.
        const double k = input.displayDivisor;
        QCOMPARE(value->currentValue().toDouble(), input.startupPosition() / k);
        QCOMPARE(value->minimumValue().toDouble(), input.min / k);
        QCOMPARE(value->maximumValue().toDouble(), input.max / k);
        QCOMPARE(value->minimumStepSize().toDouble(), input.smallChange / k);
    }

    void a_screen_reader_sets_a_bar_in_the_units_of_its_box() {
        const QList<Node> bars =
            find(accessibleTree(window_.get()), QAccessible::ScrollBar, QStringLiteral("Purch. price, $/cwt"));
        QCOMPARE(bars.size(), 1);
        // Only the difference is compared later, so updates counted while the window started do
        // not matter.
        const int before = window_->cellupdateCount();
        // With a divisor of 100 this must reach the bar as position 9050, so the setter has to
        // multiply where the getter divides.
        bars[0].iface->valueInterface()->setCurrentValue(90.5);
        QCOMPARE(barOf(*window_, "purchPrice")->value(), 9050);
        QCOMPARE(editOf(*window_, "purchPrice")->text(), QStringLiteral("90.5"));
        QCOMPARE(window_->cellupdateCount() - before, 2);  // as for an arrow
        QCOMPARE(bars[0].iface->valueInterface()->currentValue().toDouble(), 90.5);
    }

    void every_result_is_found_by_its_caption_with_its_text_as_value() {
        const QList<Node> tree = accessibleTree(window_.get());
        for (auto [valueLabel, captionLabel] : kResultCaptions) {
            const QString caption = qs(findHelpLabel(captionLabel)->caption);
            // More than one static text may carry the caption as its name, so the value label is
            // then picked out by the widget behind the node.
            const QList<Node> named = find(tree, QAccessible::StaticText, caption);
            QList<Node> values;
            for (const Node& node : named)
                if (node.iface->object() == child(*window_, valueLabel)) values.append(node);
            QVERIFY2(values.size() == 1, valueLabel);
            QCOMPARE(values[0].value, child<QLabel>(*window_, valueLabel)->text());
            QCOMPARE(values[0].description, helpOf(captionLabel));
            // Its text, also for readers that read a label's text rather than a value.
            QAccessibleTextInterface* text = values[0].iface->textInterface();
            QVERIFY(text);
            QCOMPARE(text->text(0, text->characterCount()), child<QLabel>(*window_, valueLabel)->text());
        }
        // Fixes the figure for the startup inputs, with a loss shown in parentheses. The
        // comparisons above would also hold if label and accessible value were wrong together.
        const QList<Node> netReturn = find(tree, QAccessible::StaticText, QStringLiteral("Net return (loss) per head"));
        QVERIFY(std::any_of(netReturn.begin(), netReturn.end(),
                            [](const Node& node) { return node.value == QStringLiteral("($86.93)"); }));
    }

    void panels_are_named_after_their_headings_and_buttons_keep_their_captions() {
        const QList<Node> tree = accessibleTree(window_.get());
        const std::pair<const char*, const char*> panels[] = {
            {"Panel1", "Purchase"}, {"Panel2", "PASTURE PHASE"}, {"Panel3", "PEN PHASE"},
            {"Panel4", "Costs"},    {"Panel5", "OUTPUT"},
        };
        // A heading must name exactly one group, and that group must be the panel itself and not
        // some other container with the same name.
        for (auto [panel, name] : panels) {
            const QList<Node> found = find(tree, QAccessible::Grouping, QString::fromUtf8(name));
            QVERIFY2(found.size() == 1, name);
            QCOMPARE(found[0].iface->object(), child(*window_, panel));
        }
        for (const char* caption : {"FILES", "PRINT", "HELP", "EXIT", "ABOUT"})
            QVERIFY2(find(tree, QAccessible::Button, QString::fromUtf8(caption)).size() == 1, caption);
    }

    void screen_readers_meet_the_results_in_reading_order_beside_the_scenario_and_date() {
        QAccessibleInterface* panel = QAccessible::queryAccessibleInterface(child(*window_, "Panel5"));
        QStringList met;
        // Takes the panel's direct children in the order a reader steps through them. Static texts
        // with an empty value are passed over, which leaves the results to compare with
        // kResultCaptions, left column first.
        for (int i = 0; i < panel->childCount(); ++i)
            if (panel->child(i)->role() == QAccessible::StaticText &&
                !panel->child(i)->text(QAccessible::Value).isEmpty())
                met << panel->child(i)->object()->objectName();
        QStringList expected;
        for (auto [valueLabel, captionLabel] : kResultCaptions) expected << QString::fromLatin1(valueLabel);
        QCOMPARE(met, expected);

        QAccessibleInterface* window = QAccessible::queryAccessibleInterface(window_.get());
        QCOMPARE(window->role(), QAccessible::Window);
        QCOMPARE(window->text(QAccessible::Name), QStringLiteral("Gainwise"));
        const QList<Node> tree = accessibleTree(window_.get());
        // These two texts have names of their own instead of captions from the results table. The
        // date is compared with what its label shows, so the test does not depend on the day it
        // runs.
        const std::pair<const char*, QString> named[] = {{"Scenario", QStringLiteral("Default Screen")},
                                                         {"Date", child<QLabel>(*window_, "dateLabel")->text()}};
        for (const auto& [name, value] : named) {
            const QList<Node> found = find(tree, QAccessible::StaticText, QString::fromLatin1(name));
            QVERIFY2(found.size() == 1, name);
            QCOMPARE(found[0].value, value);
        }
    }

    void results_update_their_value_with_every_recalculation() {
        // Changes one input the result depends on. Comparing with the startup figure below rules
        // out a label and an accessible value that both stayed as they were; the name must not
        // change with the value.
        pasteOver(editOf(*window_, "sellPrice"), QStringLiteral("90"));
        QApplication::processEvents();
        QAccessibleInterface* result = QAccessible::queryAccessibleInterface(child(*window_, "returnLabel"));
        QCOMPARE(result->text(QAccessible::Value), child<QLabel>(*window_, "returnLabel")->text());
        QVERIFY(result->text(QAccessible::Value) != QStringLiteral("($86.93)"));
        QCOMPARE(result->text(QAccessible::Name), QStringLiteral("Net return (loss) per head"));
    }

    // The keyboard reaches what the mouse reaches.

    void the_splash_ok_has_the_keyboard_at_start() {
        // A window still showing its splash panel, unlike window_ from init, which has been
        // started already. It must be activated too, since the focus is looked up in the active
        // window.
        auto fresh = makeWindow();
        fresh->show();
        QVERIFY(QTest::qWaitForWindowExposed(fresh.get()));
        fresh->activateWindow();
        QApplication::processEvents();
        QWidget* ok = child(*fresh, "openOKbutton");
        QCOMPARE(QApplication::focusWidget(), ok);
        // Space goes to the button as a user would press it. The panel must then be gone and the
        // focus moved on, not left on a hidden button.
        QTest::keyClick(ok, Qt::Key_Space);
        QVERIFY(!child(*fresh, "OpenPanel")->isVisible());
        QCOMPARE(child<QLabel>(*fresh, "caseLabel")->text(), QStringLiteral("Default Screen"));
        // The keyboard goes on where the designed order starts.
        QCOMPARE(QApplication::focusWidget(), barOf(*fresh, "purchPrice"));
    }

    void f1_shows_the_help_of_the_focused_bar_or_box_data() {
        QTest::addColumn<QString>("stem");
        QTest::addColumn<bool>("onTheBar");
        // Two rows for each input, because its box and its bar take the key separately.
        for (const InputSpec& input : kInputs) {
            QTest::addRow("%s box", input.stem.data()) << qs(input.stem) << false;
            QTest::addRow("%s bar", input.stem.data()) << qs(input.stem) << true;
        }
    }
    void f1_shows_the_help_of_the_focused_bar_or_box() {
        QFETCH(QString, stem);
        QFETCH(bool, onTheBar);
        const QByteArray name = stem.toLatin1();
        const InputSpec& input = *findInput(name.constData());
        QWidget* control = onTheBar ? static_cast<QWidget*>(barOf(*window_, name.constData()))
                                    : static_cast<QWidget*>(editOf(*window_, name.constData()));
        // Kept to show that F1 in a box asks for help without editing the text.
        const QString textBefore = editOf(*window_, name.constData())->text();
        focusAndPress(control, Qt::Key_F1);
        QVERIFY(helpShown());
        QCOMPARE(helpLines(), QStringList{qs(findHelpLabel(input.captionLabelName)->helpText)});
        QCOMPARE(editOf(*window_, name.constData())->text(), textBefore);
        // The help must not take the focus, so the user can go on with the same control.
        QCOMPARE(QApplication::focusWidget(), control);
    }

    void the_results_captions_follow_the_cost_panel_in_the_tab_order() {
        barOf(*window_, "misc")->setFocus();
        QStringList visited;
        // Twelve captions and the two buttons after them make 14 Tab presses. Each key goes to
        // whatever has the focus at that moment, so one wrong stop shifts the rest of the list.
        for (std::size_t i = 0; i < std::size(kResultCaptions) + 2; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            visited << QApplication::focusWidget()->objectName();
        }
        QStringList expected;
        for (auto [valueLabel, captionLabel] : kResultCaptions) expected << QString::fromLatin1(captionLabel);
        expected << QStringLiteral("whatIfButton") << QStringLiteral("filesButton");
        QCOMPARE(visited, expected);
        // Going back comes the same way.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("whatIfButton"));
        // The second step back leaves the buttons and must land on Label49, the last caption of
        // the table.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget()->objectName(), QString::fromLatin1(std::rbegin(kResultCaptions)->second));
    }

    void a_focused_result_caption_shows_its_help_on_enter_space_or_f1_data() {
        QTest::addColumn<QString>("captionLabel");
        QTest::addColumn<int>("key");
        const Qt::Key keys[] = {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space, Qt::Key_F1};
        for (std::size_t i = 0; i < std::size(kResultCaptions); ++i) {
            // Deals the four keys out in turn, so the twelve captions use each key three times
            // without testing every pair. Caption 5, Label39, gets keys[5 % 4], which is Enter.
            const Qt::Key key = keys[i % std::size(keys)];
            QTest::addRow("%s key %x", kResultCaptions[i].second, key)
                << QString::fromLatin1(kResultCaptions[i].second) << static_cast<int>(key);
        }
    }
    void a_focused_result_caption_shows_its_help_on_enter_space_or_f1() {
        QFETCH(QString, captionLabel);
        QFETCH(int, key);
        auto* label = child<QLabel>(*window_, captionLabel);
        QCOMPARE(label->focusPolicy(), Qt::TabFocus);  // a mouse click leaves the focus where it was
        focusAndPress(label, static_cast<Qt::Key>(key));
        QVERIFY(helpShown());
        QCOMPARE(helpLines(), QStringList{qs(findHelpLabel(captionLabel.toStdString())->helpText)});
        // A screen reader's "press" does the same.
        QTest::mouseClick(child(*window_, "helpButtonOk"), Qt::LeftButton);
        // The help must be closed again first; otherwise the checks after the press action would
        // pass on what the key had opened.
        QVERIFY(!helpShown());
        QAccessibleActionInterface* actions = QAccessible::queryAccessibleInterface(label)->actionInterface();
        QVERIFY(actions);
        QVERIFY(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
        actions->doAction(QAccessibleActionInterface::pressAction());
        QVERIFY(helpShown());
        QCOMPARE(helpLines(), QStringList{qs(findHelpLabel(captionLabel.toStdString())->helpText)});
    }

    void f1_in_the_files_panel_explains_it_and_elsewhere_gives_the_instructions() {
        QTest::mouseClick(child(*window_, "filesButton"), Qt::LeftButton);
        // The button lies in the files panel, and F1 there must explain the panel and close it.
        // The print button below lies outside it, so the same key gives the general instructions.
        focusAndPress(child(*window_, "openButton"), Qt::Key_F1);
        QVERIFY(!child(*window_, "filesPanel")->isVisible());  // as a click on its free area
        QCOMPARE(helpLines(), QStringList{qs(kScenarioCommandsHelp)});

        focusAndPress(child(*window_, "printButton"), Qt::Key_F1);
        QCOMPARE(helpLines(), QStringList{qs(kGeneralInstructions)});
    }

    void keyboard_access_leaves_the_look_of_unfocused_captions_alone() {
        // A caption the keyboard can reach paints as one the mouse only reaches, until it has
        // the focus.
        auto* caption = child<QLabel>(*window_, "Label45");
        child(*window_, "purchPriceEdit")->setFocus();
        const QImage reachable = caption->grab().toImage();
        // Taking the caption out of the Tab order for a moment gives the picture to compare with.
        // The policy is put back afterwards, or the Tab below would pass it by.
        caption->setFocusPolicy(Qt::NoFocus);
        QCOMPARE(caption->grab().toImage(), reachable);
        caption->setFocusPolicy(Qt::TabFocus);
        // Label43 comes just before Label45 in the Tab order, so one key press brings the focus
        // here the way a keyboard user would.
        QWidget* before = child(*window_, "Label43");
        before->setFocus();
        QTest::keyClick(before, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), caption);
        QVERIFY(caption->grab().toImage() != reachable);
    }

    // After a Tab, Right changed the pasture gain with no mark anywhere: a bar with the focus is
    // framed in the highlight colour, inside its own rectangle, and the keys still move it.
    void a_bar_with_the_focus_is_framed_where_it_stands() {
        QScrollBar* bar = barOf(*window_, "pasGain");
        // Compared again once the bar has the focus: the frame must be drawn inside the bar, not
        // make room for itself by moving or resizing it.
        const QRect placed = bar->geometry();
        QWidget* before = child(*window_, "noAnEdit");
        before->setFocus();
        const QImage unfocused = bar->grab().toImage();
        QTest::keyClick(before, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), bar);
        const QImage focused = bar->grab().toImage();
        QCOMPARE(bar->geometry(), placed);
        QVERIFY(focused != unfocused);
        const QColor mark = bar->palette().color(QPalette::Active, QPalette::Highlight);
        const int w = focused.width(), h = focused.height();
        // Samples the outer two pixels in the middle of each side. With a width of 100 these are
        // columns 0, 1, 98 and 99, so a frame one pixel thick or open on one side fails.
        for (const QPoint edge : {QPoint(0, h / 2), QPoint(1, h / 2), QPoint(w - 1, h / 2), QPoint(w - 2, h / 2),
                                  QPoint(w / 2, 0), QPoint(w / 2, 1), QPoint(w / 2, h - 1), QPoint(w / 2, h - 2)})
            QCOMPARE(focused.pixelColor(edge), mark);
        // The mark stands out against the panel behind the bar (WCAG's 3:1 for what is not text).
        QVERIFY(contrastRatio(mark, window_->palette().color(QPalette::Button)) >= 3);

        const int position = bar->value();
        // The arrow must move the bar by exactly one, which needs a startup position below the
        // maximum. The edge is looked at again because the move repaints the bar.
        QTest::keyClick(bar, Qt::Key_Right);
        QCOMPARE(bar->value(), position + 1);
        QCOMPARE(bar->grab().toImage().pixelColor(0, h / 2), mark);
        QTest::keyClick(bar, Qt::Key_Tab);
        // Once the focus has gone, the edge must have its earlier colour back, so that no two
        // controls look focused at once.
        QCOMPARE(bar->grab().toImage().pixelColor(0, h / 2), unfocused.pixelColor(0, h / 2));
    }

    // Every control the Tab key reaches looks different while it has the focus: the input panels,
    // the output panel and the files panel with each of its commands' controls shown.
    void every_control_the_tab_key_reaches_shows_that_it_has_the_focus_data() {
        // The clicks are made in order and bring up the controls to be tested. The reached name is
        // one that must turn up in the round, which proves that the clicks really showed it.
        QTest::addColumn<QStringList>("clicks");
        QTest::addColumn<QString>("reached");
        QTest::newRow("files panel") << QStringList{"filesButton"} << QStringLiteral("deleteButton");
        QTest::newRow("save") << QStringList{"filesButton", "saveButton"} << QStringLiteral("saveEdit");
        QTest::newRow("open") << QStringList{"filesButton", "openButton"} << QStringLiteral("openListBox");
        QTest::newRow("delete") << QStringList{"filesButton", "deleteButton"} << QStringLiteral("deleteListBox");
        QTest::newRow("help") << QStringList{"helpButton"} << QStringLiteral("helpButtonOk");
    }
    void every_control_the_tab_key_reaches_shows_that_it_has_the_focus() {
        QFETCH(QStringList, clicks);
        QFETCH(QString, reached);
        RecordedErrors errors;
        for (const QString& name : clicks) QTest::mouseClick(child(*window_, name), Qt::LeftButton);
        QWidget* first = barOf(*window_, "purchPrice");
        first->setFocus();
        QStringList unmarked, visited;
        QWidget* focused = first;
        // Goes once round the Tab order, taking a picture of each control with the focus and
        // another after it has passed on. Each control is compared with itself, so any visible
        // difference counts as a mark. The limit of 200 stops the round if the order never comes
        // back to the first bar.
        do {
            const QImage with = focused->grab().toImage();
            QTest::keyClick(focused, Qt::Key_Tab);
            QWidget* next = QApplication::focusWidget();
            QVERIFY(next);
            if (focused->grab().toImage() == with) unmarked << focused->objectName();
            visited << focused->objectName();
            focused = next;
        } while (focused != first && visited.size() < 200);
        // Without this a panel that failed to open would pass, since its controls would simply be
        // missing from the round. The failure message lists the controls visited.
        QVERIFY2(visited.contains(reached), qPrintable(visited.join(QLatin1Char(' '))));
        QVERIFY2(unmarked.isEmpty(), qPrintable(QStringLiteral("no focus mark on ") + unmarked.join(QLatin1Char(' '))));
        QCOMPARE(errors.messages, QStringList());
    }

    // A caption the keyboard reaches keeps the size and the pixels of an ordinary label with its
    // text, font and alignment, though it lays its text out without Qt's text document.
    void a_reachable_caption_measures_and_paints_as_an_ordinary_label_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("alignment");
        QTest::addColumn<int>("margin");
        QTest::addColumn<int>("pixelSize");
        // The rows vary font size, alignment, margin, writing direction and number of lines, since
        // each of these can shift the text by a pixel when it is laid out another way.
        QTest::addRow("result caption") << qs(findHelpLabel("Label45")->caption) << int(Qt::AlignLeft | Qt::AlignTop)
                                        << 0 << 17;
        QTest::addRow("ampersand, large")
            << QStringLiteral("Feed & hay, $/ton") << int(Qt::AlignLeft | Qt::AlignTop) << 0 << 41;
        QTest::addRow("right-aligned, margin")
            << QStringLiteral("Total costs/hd") << int(Qt::AlignRight | Qt::AlignVCenter) << 3 << 15;
        QTest::addRow("right to left") << QString::fromUtf8("\u05de\u05d7\u05d9\u05e8 $/cwt")
                                       << int(Qt::AlignLeft | Qt::AlignTop) << 0 << 17;
        QTest::addRow("two lines") << QStringLiteral("Net return\n(loss)") << int(Qt::AlignLeft | Qt::AlignTop) << 0
                                   << 19;
    }
    void a_reachable_caption_measures_and_paints_as_an_ordinary_label() {
        QFETCH(QString, text);
        QFETCH(int, alignment);
        QFETCH(int, margin);
        QFETCH(int, pixelSize);
        QWidget panel;
        QFont font(QStringLiteral("Arial"));
        font.setPixelSize(pixelSize);
        // Both labels take the font from their parent, so neither can differ by a setting of its
        // own.
        panel.setFont(font);
        ui::HelpLabel caption(&panel);
        QLabel ordinary(&panel);
        // Everything is set on both labels in one loop, which leaves the class and the focus
        // policy as the only differences between them.
        for (QLabel* label : {static_cast<QLabel*>(&caption), &ordinary}) {
            label->setTextFormat(Qt::PlainText);
            label->setText(text);
            label->setAlignment(Qt::Alignment(alignment));
            label->setMargin(margin);
        }
        // Set on the caption alone, because the claim is about one the keyboard can reach. Neither
        // label is given the focus, so no focus mark enters the comparison.
        caption.setFocusPolicy(Qt::TabFocus);
        QCOMPARE(caption.sizeHint(), ordinary.sizeHint());
        QCOMPARE(caption.minimumSizeHint(), ordinary.minimumSizeHint());
        // Also in a box larger than the text, where the alignment places it.
        const QSize box = ordinary.sizeHint() + QSize(40, 12);
        // The extra 40 by 12 pixels give right and centred alignment somewhere to move the text;
        // in a box of exactly the hinted size a wrong alignment could go unnoticed.
        caption.resize(box);
        ordinary.resize(box);
        QCOMPARE(caption.grab().toImage(), ordinary.grab().toImage());
    }
};

// Supplies main with a QApplication, which widgets need before they are made, and runs the slots.
// The include after it brings in the meta-object code for the Q_OBJECT class, which is defined in
// this source file and not in a header.
QTEST_MAIN(AccessibilityTest)
#include "accessibility_test.moc"
