// The What-if window: opening it, the Grid and Solve tabs, what they give out (CSV, the
// clipboard, paper), how they follow the main window, and how keyboard and screen-reader users
// reach them.
#include <QAccessible>
#include <QAccessibleTableInterface>
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPaintEngine>
#include <QPainter>
#include <QPen>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollArea>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextItem>
#include <clocale>

#include "../report/print_check.h"
#include "model/csv.h"
#include "model/whatif.h"
#include "storage/scenario_record.h"
#include "ui/analysis/analysis_window.h"
#include "ui/analysis/captions.h"
#include "ui/analysis/grid/grid_model.h"
#include "ui/analysis/grid/grid_tab.h"
#include "ui/analysis/solve_tab.h"
#include "ui/main_window/layout.h"
#include "window_fixture.h"

using namespace gainwise;
using namespace gainwise::testing;
using gainwise::ui::AnalysisWindow;
using gainwise::ui::GridData;
using gainwise::ui::GridModel;
using gainwise::ui::GridTab;
using gainwise::ui::SolveTab;

namespace {

// Takes the positions by value, so the caller's array stays as it was and calls can be nested to
// change two inputs. Where both calls name the same slot, the outer one wins. The slot is used as
// an index without a check, so it has to be a valid input slot.
Positions with(Positions positions, int slot, std::int32_t position) {
    positions[static_cast<std::size_t>(slot)] = position;
    return positions;
}

// Formats an amount as a net return in the dollar style with parentheses, whatever the window
// under test uses: a loss of 86.93 reads ($86.93). Expected texts built with it therefore suit
// windows running on dollar settings, not the one made with germanLike().
QString money(double value) { return ui::resultText(Result::NetReturn, value, dollarsWithParentheses()); }

// A Letter page at 1200 dots an inch that keeps the rectangles drawn on it with their pens.
class RectEngine : public QPaintEngine {
public:
    // In drawing order, each rectangle paired with the pen that was current when it was drawn.
    // Nothing here clears the list, so a second painter on the same device adds to it; a test that
    // counts rectangles needs a new recorder.
    std::vector<std::pair<QRectF, QPen>> rects;
    // Claiming every feature keeps QPainter from emulating what an engine lacks. Emulated shapes
    // could arrive as something other than rectangles, and the empty overrides below would swallow
    // them.
    RectEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    // QPainter reports state changes apart from the shapes, and the pen in the state is meaningful
    // only when the DirtyPen flag is set. It is kept in pen_ because drawRects is not told which
    // pen applies.
    void updateState(const QPaintEngineState& state) override {
        if (state.state() & QPaintEngine::DirtyPen) pen_ = state.pen();
    }
    // The base class converts whole-number rectangles and passes them to this floating-point
    // overload, so both kinds end up in the list.
    void drawRects(const QRectF* drawn, int count) override {
        for (int i = 0; i < count; ++i) rects.emplace_back(drawn[i], pen_);
    }
    // The remaining shapes are dropped on purpose; this override has to exist because the base
    // class declares it pure virtual. A frame drawn as lines, a polygon or a path would leave no
    // trace in rects, and a test that looks for it would find none.
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawTextItem(const QPointF&, const QTextItem&) override {}
    void drawPath(const QPainterPath&) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawLines(const QLineF*, int) override {}
    Type type() const override { return QPaintEngine::User; }

private:
    QPen pen_;
};

// A paint device without pixels: a QPainter opened on it asks for paintEngine() and so draws
// straight into the recording engine. The engine is mutable because paintEngine() is const in Qt
// but hands out a pointer that can be written through.
class RectRecorder : public QPaintDevice {
public:
    QPaintEngine* paintEngine() const override { return &engine_; }
    const std::vector<std::pair<QRectF, QPen>>& rects() const { return engine_.rects; }

protected:
    // The sizes in pixels, in millimetres and in dots per inch have to agree, since layout code
    // may start from whichever it likes. 1200 * 8 dots are 8 inches or 203 mm; 1200 * 21 / 2 is
    // 12600 dots, 10.5 inches or 267 mm. The multiplication must come first, because 21 / 2 alone
    // would be cut to 10.
    int metric(PaintDeviceMetric metric) const override {
        switch (metric) {
        case PdmWidth: return 1200 * 8;
        case PdmHeight: return 1200 * 21 / 2;
        case PdmWidthMM: return 203;
        case PdmHeightMM: return 267;
        case PdmNumColors: return 256;
        case PdmDepth: return 8;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY: return 1200;
        case PdmDevicePixelRatio: return 1;
        // Qt divides this metric by the same scale to get a fractional pixel ratio, so returning
        // the scale itself means a ratio of exactly 1, in agreement with the metric above.
        case PdmDevicePixelRatioScaled: return static_cast<int>(devicePixelRatioFScale());
        }
        // Reached for a metric the switch does not list.
        return 0;
    }

private:
    mutable RectEngine engine_;
};

}  // namespace

// Each test, and each row of a data-driven test, runs on a main window and an error recorder of
// its own, made by init() and checked by cleanup(). The helpers go through open(), so merely
// asking for a control opens the analysis window if it is closed. A test about the closed window
// must fetch what it needs beforehand.
class AnalysisTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TForm1> window_;
    // Collects the messages that would otherwise come up as error boxes. A test that provokes one
    // on purpose has to compare it and then clear the list, or cleanup() fails the test.
    std::unique_ptr<RecordedErrors> errors_;

    // Presses the What-if button's handler only when the window does not exist yet or is hidden,
    // so repeated calls return the same window without touching it. Having no window ends the
    // whole test program through qFatal, because a helper that returns a pointer cannot fail just
    // its test as QVERIFY does.
    AnalysisWindow* open() {
        if (!window_->analysisWindow() || !window_->analysisWindow()->isVisible()) window_->whatIfButtonClick();
        AnalysisWindow* analysis = window_->analysisWindow();
        if (!analysis) qFatal("the analysis window did not open");
        return analysis;
    }
    // Looks the tab up without bringing it to the front, unlike solveTab(). After a visit to the
    // Solve tab, a test that needs the grid shown must switch the tabs itself.
    GridTab* grid() { return open()->findChild<GridTab*>(QStringLiteral("gridTab")); }
    SolveTab* solveTab() {
        AnalysisWindow* analysis = open();
        auto* tab = analysis->findChild<SolveTab*>(QStringLiteral("solveTab"));
        // Clicks, typing and focus need the page to be shown. Showing it also has an effect of its
        // own: tests below find an answer already there after this call, before the Solve button
        // is pressed.
        analysis->tabs()->setCurrentWidget(tab);
        return tab;
    }
    // Matches both the object name and the type T, so a control of another class under the same
    // name counts as missing. The search covers the whole analysis window, both tabs included;
    // that is why the names on the two pages differ, as in rowInput and solveInput.
    template <class T = QWidget>
    T* in(const char* name) {
        T* found = open()->findChild<T*>(QString::fromLatin1(name));
        if (!found) qFatal("no control named %s in the analysis window", name);
        return found;
    }
    // A reference to the live model, not a copy: its contents change with the next edit. Tests
    // that compare before and after keep the headings as a QStringList instead.
    const GridModel& model() { return grid()->model(); }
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
    // Types into an axis field and ends the edit with Enter, as a user does.
    void typeAxisValue(const char* field, const QString& text) {
        auto* edit = in<QLineEdit>(field);
        // The edit starts with the focus in the field and ends with the Return below. Tests rely
        // on that Return to have the value taken or refused before they look at the grid or the
        // message.
        edit->setFocus();
        if (text.isEmpty())
            emptyBox(edit);
        else
            replaceText(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
    }
    // Finds the entry by the slot stored as its data, so the order and wording of the list do not
    // matter. Choosing the entry that is already current emits no change signal; a test that wants
    // the axis set up anew has to choose another input first.
    void chooseInput(const char* box, int slot) {
        auto* choice = in<QComboBox>(box);
        choice->setCurrentIndex(choice->findData(slot));
    }
    // Results are stored in the list as the integer value of the enum, so the lookup has to cast
    // in the same way.
    void chooseResult(const char* box, Result result) {
        auto* choice = in<QComboBox>(box);
        choice->setCurrentIndex(choice->findData(static_cast<int>(result)));
    }
    // Every cell is the budget of the main window's scenario with the two inputs at the
    // cell's positions, shown as the result's label shows it.
    void verifyCellsAreTheBudgetsOfTheScenarioOnScreen() {
        // The base is compared first, so a grid that has not caught up with the main window fails
        // here and not at some cell. A failing QCOMPARE leaves only this helper: the test is
        // marked as failed, but its calling function goes on.
        const GridData& data = model().grid();
        QCOMPARE(data.base, window_->positions());
        for (int row = 0; row < model().rowCount(); ++row)
            for (int column = 0; column < model().columnCount(); ++column) {
                // Rebuilds the cell's scenario from the main window's positions, replacing the
                // row's input first and the column's second. Computing the budget anew here makes
                // the check independent of what the model has stored.
                const Positions positions =
                    with(with(window_->positions(), data.rowSlot, data.rowPositions[static_cast<std::size_t>(row)]),
                         data.columnSlot, data.columnPositions[static_cast<std::size_t>(column)]);
                const BudgetResult budget = computeBudget(positions);
                // A budget can stop at a fault before it gets to the wanted result. Such a cell
                // has to show the model's no-value text; a number is expected only where the
                // result was reached.
                const QString expected = reached(budget, data.result) ? ui::resultText(data.result, budget[data.result],
                                                                                       window_->formatSettings())
                                                                      : QString::fromUtf8(GridModel::kNoValue);
                QCOMPARE(model().data(model().index(row, column)).toString(), expected);
            }
    }
    QString returnLabel() const { return child<QLabel>(*window_, "returnLabel")->text(); }
    // The text of the cell framed as the scenario on screen.
    QString markedCellText() {
        // Looks for the Scenario mark alone. When the main window's value lies between two rows or
        // columns, the closest cell carries the Nearest mark instead and the text for no marked
        // cell comes back.
        for (int row = 0; row < model().rowCount(); ++row)
            for (int column = 0; column < model().columnCount(); ++column)
                if (model().mark(row, column) == GridModel::Mark::Scenario) return model().cellText(row, column);
        return QStringLiteral("(none marked)");
    }

private Q_SLOTS:
    // Qt Test calls this before each test function and again before each data row, so no row sees
    // the values or the open window of another. Some tests replace window_ by a window of their
    // own afterwards; the recorder made here stays in use for them.
    void init() {
        window_ = startedWindow();
        errors_ = std::make_unique<RecordedErrors>();
    }
    // Any message left over fails the test that caused it, with the texts joined into the failure.
    // The window is destroyed before the recorder, so the recorder is still there while the window
    // goes.
    void cleanup() {
        QVERIFY2(errors_->messages.isEmpty(), qPrintable(errors_->messages.join(QLatin1Char('|'))));
        window_.reset();
        errors_.reset();
    }

    // ---- Opening ---------------------------------------------------------------------------

    void the_window_is_built_on_first_use_and_opens_by_the_button_and_by_its_shortcut_data() {
        QTest::addColumn<QString>("way");
        QTest::newRow("the What-if button") << "button";
        QTest::newRow("the button's mnemonic, Alt+W") << "mnemonic";
        QTest::newRow("the shortcut, F9") << "shortcut";
        QTest::newRow("Tab to the button, then Space") << "tab";
    }
    void the_window_is_built_on_first_use_and_opens_by_the_button_and_by_its_shortcut() {
        QFETCH(QString, way);
        // The window must not exist before the first request, so nothing above this line may call
        // open() or a helper that uses it.
        QVERIFY(!window_->analysisWindow());
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
        auto* button = child<QPushButton>(*window_, "whatIfButton");
        QVERIFY(button->toolTip().contains(QStringLiteral("(F9)")));
        // The first round has to build the window and the second has to bring back the closed one.
        // Running both through the same way of opening shows that closing does not use up the
        // button or the shortcut.
        for (int time = 0; time < 2; ++time) {
            window_->activateWindow();
            // Mnemonics and shortcuts are delivered to the active window. In the second round the
            // analysis window had the activation last, so the main window has to take it back
            // before a key is sent.
            QVERIFY(QTest::qWaitForWindowActive(window_.get()));
            if (way == "button")
                QTest::mouseClick(button, Qt::LeftButton);
            else if (way == "mnemonic")
                QTest::keyClick(window_->windowHandle(), Qt::Key_W, Qt::AltModifier);  // an animated click
            else if (way == "shortcut")
                QTest::keyClick(window_->windowHandle(), Qt::Key_F9);
            else {
                // Each Tab goes to whichever control has the focus at that moment, as on a real
                // keyboard. The limit of 100 presses turns a button that cannot be reached into a
                // failed comparison instead of an endless loop.
                for (int press = 0; press < 100 && QApplication::focusWidget() != button; ++press)
                    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                QCOMPARE(QApplication::focusWidget(), button);
                QTest::keyClick(button, Qt::Key_Space);
            }
            // Waits instead of checking once, because the click that a mnemonic triggers is
            // animated and takes effect a moment after the key.
            QTRY_VERIFY(window_->analysisWindow() && window_->analysisWindow()->isVisible());
            AnalysisWindow* analysis = window_->analysisWindow();
            QVERIFY(analysis->isWindow());
            QVERIFY(window_->isVisible());  // not modal: both stay in use
            QVERIFY(!analysis->isModal());
            // The analysis window is a child of the main window though it is a window itself, so
            // findChildren counts it. A second one made in the second round would give 2.
            QCOMPARE(window_->findChildren<AnalysisWindow*>().size(), 1);  // the same window again
            analysis->close();
        }
        QVERIFY(errors_->messages.isEmpty());
    }

    void the_button_lies_in_the_empty_strip_and_moves_no_control_at_any_scale_data() {
        QTest::addColumn<int>("percent");
        for (int percent : {85, 100, 109, 110, 154, 200})
            QTest::newRow(qPrintable(QString::number(percent))) << percent;
    }
    void the_button_lies_in_the_empty_strip_and_moves_no_control_at_any_scale() {
        QFETCH(int, percent);
        window_->scaleTo(percent);
        QCoreApplication::sendPostedEvents();  // labels size themselves to their texts
        // Scales edges, not widths: a control's right edge is worked out from left + width, so two
        // controls that touch in the design use the same scaled number and still touch after
        // rounding.
        auto scaled = [percent](int edge) { return TForm1::scaleEdge(edge, percent); };
        QWidget* output = child(*window_, "Panel5");
        QWidget* button = child(*window_, "whatIfButton");
        // geometry() is relative to the parent, so the checks that follow compare with the strip's
        // design coordinates only as long as the button is a direct child of the output panel.
        QCOMPARE(button->parentWidget(), output);
        // Inside the strip above the results (design y 0 to 36) and inside the panel.
        QVERIFY(button->geometry().top() >= 0);
        // bottom() is the last pixel row that belongs to the button, so it has to be less than the
        // strip's lower edge: with that edge at 36, row 35 is the lowest allowed.
        QVERIFY(button->geometry().bottom() < scaled(36));
        QVERIFY(output->rect().contains(button->geometry()));

        // Every designed control keeps its designed place; the output panel, which grows to
        // hold its labels, keeps its corner and is no larger for the button.
        const auto geometries = [this] {
            // Gathers the geometries in the order of the layout table, so two lists can be
            // compared as wholes. Entries of the InputRows kind are left out.
            QList<QRect> all;
            for (const ui::ControlLayout& layout : ui::controlLayouts())
                if (layout.kind != ui::ControlKind::InputRows)
                    all << child(*window_, QString::fromUtf8(layout.name.data(), layout.name.size()))->geometry();
            return all;
        };
        // Measures with the button hidden and again with it shown. Any layout that gave way to the
        // button would make the two lists differ.
        button->hide();
        const QList<QRect> withoutButton = geometries();
        button->show();
        QCOMPARE(geometries(), withoutButton);
        for (const ui::ControlLayout& layout : ui::controlLayouts()) {
            // Value labels take their size from their texts, so they have no fixed rectangle to
            // compare. The button has been checked above, and an entry of width 0 gives no
            // designed size to hold a control to.
            if (layout.name == "whatIfButton" || layout.width == 0 || layout.kind == ui::ControlKind::ValueLabel)
                continue;
            QWidget* control = child(*window_, QString::fromUtf8(layout.name.data(), layout.name.size()));
            // The QRect constructor with two points takes the bottom right corner as part of the
            // rectangle, hence the - 1: edges at 10 and 30 cover the pixels 10 to 29.
            const QRect designed(
                QPoint(scaled(layout.left), scaled(layout.top)),
                QPoint(scaled(layout.left + layout.width) - 1, scaled(layout.top + layout.height) - 1));
            // The output panel may grow to hold its labels, so it is asked to keep its corner and
            // to cover its designed rectangle, where other controls must match theirs exactly.
            if (layout.kind == ui::ControlKind::OutputPanel) {
                QCOMPARE(control->geometry().topLeft(), designed.topLeft());
                QVERIFY(control->geometry().contains(designed));
            } else {
                QCOMPARE(control->geometry(), designed);
            }
        }
        // No shown control but the panel it lies on shares a pixel with it.
        const QRect buttonOnWindow(button->mapTo(window_.get(), QPoint(0, 0)), button->size());
        // The controls have different parents, so both rectangles are mapped to the main window
        // before they are compared. Ancestors are passed over because they contain the button by
        // nature, and hidden controls because the panels that appear later are meant to cover it.
        for (QWidget* control : window_->findChildren<QWidget*>()) {
            if (control == button || control->isAncestorOf(button) || button->isAncestorOf(control) ||
                !control->isVisibleTo(window_.get()))
                continue;
            const QRect onWindow(control->mapTo(window_.get(), QPoint(0, 0)), control->size());
            QVERIFY2(!onWindow.intersects(buttonOnWindow), qPrintable(control->objectName()));
        }
        // The panels that appear over the results appear over the button too.
        const QObjectList siblings = output->children();
        // Qt paints children in the order of the list, later ones over earlier ones. A lower index
        // for the button thus means that these controls cover it when they are shown.
        for (const char* memo : {"helpMemo", "wrongMemo", "helpButtonOk"})
            QVERIFY2(siblings.indexOf(button) < siblings.indexOf(child(*window_, memo)), memo);
        // The same rule one level up: the files panel is a sibling of the output panel, so it has
        // to come after the whole output panel to cover the button in it.
        const QObjectList top = window_->children();
        QVERIFY(top.indexOf(output) < top.indexOf(child(*window_, "filesPanel")));
    }

    void closing_the_main_window_closes_the_analysis_window_too() {
        AnalysisWindow* analysis = open();
        QVERIFY(analysis->isVisible());
        QTest::mouseClick(child(*window_, "closeButton"), Qt::LeftButton);
        QTest::mouseClick(child(*window_, "Button1"), Qt::LeftButton);
        QVERIFY(!window_->isVisible());
        QVERIFY(!analysis->isVisible());
        // Qt ends the application when the last window with this attribute closes. Without it on
        // the analysis window, an open What-if window cannot keep the program running after the
        // main window has gone.
        QVERIFY(!analysis->testAttribute(Qt::WA_QuitOnClose));
    }

    // ---- The grid --------------------------------------------------------------------------

    void the_first_grid_is_nine_purchase_by_nine_selling_prices_of_net_return_around_the_screen() {
        // The start-up scenario buys at $85 and sells at $75. Nine values in steps of $2 put four
        // on either side: 85 - 4 * 2 = 77 up to 93 for the rows, and 67 to 83 for the columns.
        // That makes cell (4, 4) the scenario itself.
        QCOMPARE(in<QComboBox>("rowInput")->currentText(), QStringLiteral("Purch. price, $/cwt"));
        QCOMPARE(in<QComboBox>("columnInput")->currentText(), QStringLiteral("Selling price, $/cwt"));
        QCOMPARE(in<QComboBox>("gridResult")->currentText(), QStringLiteral("Net return (loss) per head"));
        QCOMPARE(rowHeadings(), QStringList({"77", "79", "81", "83", "85", "87", "89", "91", "93"}));
        QCOMPARE(columnHeadings(), QStringList({"67", "69", "71", "73", "75", "77", "79", "81", "83"}));
        QCOMPARE(in<QLineEdit>("rowFirst")->text(), QStringLiteral("77"));
        QCOMPARE(in<QLineEdit>("rowLast")->text(), QStringLiteral("93"));
        QCOMPARE(in<QSpinBox>("columnCount")->value(), 9);
        verifyCellsAreTheBudgetsOfTheScenarioOnScreen();
        // The centre is the scenario on screen, framed, and shows what the label shows.
        QCOMPARE(model().mark(4, 4), GridModel::Mark::Scenario);
        QCOMPARE(model().cellText(4, 4), returnLabel());
        QCOMPARE(model().cellText(4, 4), QStringLiteral("($86.93)"));
        // Down the rows the price paid rises and the return falls; across, the price got rises.
        QVERIFY(model().value(0, 4) > model().value(8, 4));
        // The orderings guard against swapped axes: with rows and columns exchanged, the centre
        // cell would still be right, but the return would rise and fall the wrong way round.
        QVERIFY(model().value(4, 0) < model().value(4, 8));
    }

    void the_choices_list_every_input_in_screen_order_and_every_result_by_its_caption() {
        for (const char* box : {"rowInput", "columnInput", "solveInput"}) {
            auto* choice = in<QComboBox>(box);
            QCOMPARE(choice->count(), kInputCount);
            // Together the count above and the size of this set show that each input is listed
            // exactly once: a slot listed twice would leave the set smaller than kInputCount.
            QSet<int> slots;
            for (int i = 0; i < choice->count(); ++i) {
                const int slot = choice->itemData(i).toInt();
                slots.insert(slot);
                QCOMPARE(choice->itemText(i), ui::qText(kInputs[slot].caption).trimmed());
            }
            QCOMPARE(slots.size(), kInputCount);
            // Purchase panel first, cost panel last, as on screen.
            QCOMPARE(choice->itemData(0).toInt(), int{Slot::purchPrice});
            QCOMPARE(choice->itemData(5).toInt(), int{Slot::noAn});
            QCOMPARE(choice->itemData(kInputCount - 1).toInt(), int{Slot::misc});
        }
        for (const char* box : {"gridResult", "solveResult"}) {
            auto* choice = in<QComboBox>(box);
            QCOMPARE(choice->count(), kResultCount);
            // The comparison at the end uses the enum's value as the index in the list, so it also
            // fixes the order: the results must stand in the list in the order of the enum.
            for (const ResultSpec& result : kResults) {
                // The caption that stands on the result's line in the output panel.
                const auto* value = child<QLabel>(*window_, ui::qText(result.labelName));
                const auto* caption = child<QLabel>(*window_, ui::qText(result.captionLabelName));
                QCOMPARE(caption->y(), value->y());
                // right() is the last pixel of the value label, so a gap above 0 means that the
                // caption starts beyond it. The upper limit of 40 pixels rules out a caption that
                // belongs to another column at the same height.
                const int gap = caption->x() - value->geometry().right();
                QVERIFY(gap > 0 && gap < 40);  // right beside it, in the same column
                // Its words, without the doubled and trailing blanks the main window keeps.
                QCOMPARE(choice->itemText(static_cast<int>(result.result)), caption->text().simplified());
            }
        }
    }

    void the_grid_follows_every_change_of_the_main_window_data() {
        QTest::addColumn<QString>("change");
        QTest::newRow("an arrow of a bar") << "arrow";
        QTest::newRow("a value typed into a box") << "typed";
        QTest::newRow("a value typed for an input on an axis") << "typed on axis";
        QTest::newRow("OPEN") << "open";
        QTest::newRow("start-up") << "start-up";
    }
    void the_grid_follows_every_change_of_the_main_window() {
        QFETCH(QString, change);
        QTemporaryDir folder;
        const bool startup = change == "start-up";
        // makeWindow() leaves the splash panel up, unlike the window from init(), which this one
        // replaces. The grid is first checked against the design values and then has to follow
        // when OK on the splash sets the start-up scenario.
        if (startup) {
            // Opened over the splash panel, before the start-up scenario is set.
            window_ = makeWindow();
            window_->show();
            open();
            QCOMPARE(model().grid().base, designPositions());
            pressSplashOk(*window_);
            QCOMPARE(window_->positions(), startupPositions());
        } else {
            open();
            // Going to another result and back makes two real changes of the choice and ends on
            // NetReturn. The check after the edit can then tell that the chosen result was kept.
            chooseResult("gridResult", Result::CostOfGainPerLb);
            chooseResult("gridResult", Result::NetReturn);
            const QStringList rowsBefore = rowHeadings();
            if (change == "arrow") {
                // One press of the arrow key moves the bar by one position, here from 475 to 476.
                QTest::keyClick(barOf(*window_, "purchWt"), Qt::Key_Right);
                QCOMPARE(window_->position(Slot::purchWt), 476);
            } else if (change == "typed") {
                replaceText(editOf(*window_, "penDays"), QStringLiteral("120"));
                QCOMPARE(window_->position(Slot::penDays), 120);
            } else if (change == "typed on axis") {
                // 80 lies exactly between row 1 at 79 and row 2 at 81, and of the two it is row 1
                // that gets the mark. The later step to 81 puts the scenario back on a row, so the
                // final check of the framed cell holds here too.
                replaceText(editOf(*window_, "purchPrice"), QStringLiteral("80"));
                // Between two rows: the nearest one is dashed, none is the scenario itself.
                QCOMPARE(model().mark(1, 4), GridModel::Mark::Nearest);
                QCOMPARE(markedCellText(), QStringLiteral("(none marked)"));
                replaceText(editOf(*window_, "purchPrice"), QStringLiteral("81"));
            } else {
                // The data file is written by its bare name, and OPEN has to find it in the
                // current folder, so the test moves to a folder of its own where no other
                // scenarios can turn up.
                QVERIFY(QDir::setCurrent(folder.path()));
                const Positions saved = with(startupPositions(), Slot::pasGain, 150);
                // Writes a file of a single record, so the scenario is the first line of the list,
                // the one clicked below. The saved positions differ from the start-up ones in one
                // input, which is enough to show that the grid took them over.
                const RecordBytes bytes = encodeRecord(ScenarioRecord{"lighter calves", saved});
                QFile file(QStringLiteral("Gainwise.dat"));
                QVERIFY(file.open(QIODevice::WriteOnly));
                file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
                file.close();
                QTest::mouseClick(child(*window_, "filesButton"), Qt::LeftButton);
                QTest::mouseClick(child(*window_, "openButton"), Qt::LeftButton);
                auto* list = child<gainwise::ui::ScenarioListBox>(*window_, "openListBox");
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->lineRect(0).center());
                QCOMPARE(window_->positions(), saved);
                // Leaves the temporary folder before QTemporaryDir removes it at the end of the
                // test; the tests that follow would otherwise start in a folder that no longer
                // exists.
                QDir::setCurrent(QDir::tempPath());
            }
            // The chosen axes stay.
            QCOMPARE(rowHeadings(), rowsBefore);
            QCOMPARE(model().grid().result, Result::NetReturn);
        }
        verifyCellsAreTheBudgetsOfTheScenarioOnScreen();
        if (!startup) QCOMPARE(markedCellText(), returnLabel());
    }

    // Changes that come faster than a screen shows them are painted together, and surely.
    void a_burst_of_changes_is_painted_when_the_next_frame_comes() {
        QTableView* view = grid()->view();
        // A window that is not exposed gets no paint events, so without this wait the count below
        // could stay at 0.
        QVERIFY(QTest::qWaitForWindowExposed(open()));
        int paints = 0;
        // A table view paints its cells on its viewport, so the filter sits there and not on the
        // view. It returns false to let the event through; returning true would swallow the
        // painting that it counts.
        struct Counter : QObject {
            int* count;
            explicit Counter(int* c) : count(c) {}
            bool eventFilter(QObject*, QEvent* event) override {
                if (event->type() == QEvent::Paint) ++*count;
                return false;
            }
        } counter(&paints);
        view->viewport()->installEventFilter(&counter);
        view->viewport()->repaint();
        for (int step = 0; step < 3; ++step) QTest::keyClick(barOf(*window_, "purchWt"), Qt::Key_Right);
        paints = 0;  // whatever was painted during the burst, the last change is painted too
        // Runs the event loop until a paint arrives or the time limit passes. One paint is enough,
        // since several changes may be merged into a single frame.
        QTRY_VERIFY(paints >= 1);
        verifyCellsAreTheBudgetsOfTheScenarioOnScreen();
        view->viewport()->removeEventFilter(&counter);
    }

    void a_grid_that_is_not_shown_catches_up_when_shown_again() {
        // The reference has to be taken while the window is open: asking for the model after the
        // close would go through open(), show the window again and spoil the check.
        const GridModel& closedModel = grid()->model();
        open()->close();
        replaceText(editOf(*window_, "purchWt"), QStringLiteral("500"));
        // Reads the model directly and expects the old base. The positions differ because of the
        // weight typed while the window was closed; the update is put off until the window is
        // shown.
        QVERIFY(closedModel.grid().base != window_->positions());  // nothing spent while closed
        open();
        verifyCellsAreTheBudgetsOfTheScenarioOnScreen();
    }

    // The rows cover a text that is no number, a number outside the input's range, an empty field
    // and the wrong decimal separator. In each expected message the field's name comes first,
    // followed by the text that the input's own box would give.
    void a_refused_axis_value_shows_the_box_message_beside_its_field_and_the_grid_stays_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::newRow("not a number") << "rowFirst"
                                      << "12x"
                                      << "First value: '12x' is not a valid floating point value";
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
        // Taken before the bad value is typed, as the colour to which the field must return once
        // the value is accepted.
        const QColor normalBase = edit->palette().color(QPalette::Base);
        typeAxisValue(field.toLatin1().constData(), typed);
        QCOMPARE(in<QLabel>("rowMessage")->text(), message);
        QVERIFY(edit->palette().color(QPalette::Base) != normalBase);
        // The description is the message without the field's name, which a screen reader has
        // already spoken. Taking the sections from 1 to the last keeps later colons: "Last value:
        // Purchase Price is invalid: use a number" loses only "Last value: ".
        QCOMPARE(edit->accessibleDescription(), message.section(QStringLiteral(": "), 1, -1));
        QCOMPARE(edit->text(), typed);  // left as typed, to be put right
        QCOMPARE(rowHeadings(), before);
        // The grid still follows the main window on its last good axes.
        QTest::keyClick(barOf(*window_, "sellPrice"), Qt::Key_Right);
        QCOMPARE(rowHeadings(), before);
        verifyCellsAreTheBudgetsOfTheScenarioOnScreen();

        // A good value in the same field clears the message and the colour and is applied to the
        // axis, while the other end stays: the rows become 81 to 93 or 77 to 89.
        typeAxisValue(field.toLatin1().constData(), field == "rowFirst" ? "81" : "89");
        QVERIFY(in<QLabel>("rowMessage")->text().isEmpty());
        QCOMPARE(edit->palette().color(QPalette::Base), normalBase);
        QCOMPARE(rowHeadings().first(), field == "rowFirst" ? QStringLiteral("81") : QStringLiteral("77"));
        QCOMPARE(rowHeadings().last(), field == "rowFirst" ? QStringLiteral("93") : QStringLiteral("89"));
        QVERIFY(errors_->messages.isEmpty());  // beside the field, not in a box
    }

    void values_are_typed_and_shown_with_the_main_windows_regional_settings() {
        // Replaces the window from init() by one with German-like settings. It is constructed
        // directly, so the test has to show it and dismiss the splash itself before it can type.
        window_ = std::make_unique<TForm1>(germanLike());
        window_->show();
        pressSplashOk(*window_);
        typeAxisValue("rowFirst", QStringLiteral("84,5"));
        // Nine values from 84,5 to 85,5 are 0,125 apart, while a position is a whole number of
        // cents. So 84,625 is 8462.5 and becomes 8462, shown as 84,62, but 84,875 is 8487.5 and
        // becomes 8488, shown as 84,88.
        typeAxisValue("rowLast", QStringLiteral("85,5"));
        // Eighths of a dollar become positions as typed values do: halves of a cent to even.
        QCOMPARE(rowHeadings(),
                 QStringList({"84,5", "84,62", "84,75", "84,88", "85", "85,12", "85,25", "85,38", "85,5"}));
        QCOMPARE(model().cellText(4, 4), QStringLiteral("-86,93 \u20AC"));
        QCOMPARE(model().cellText(4, 4), returnLabel());
        // The point that dollar settings accept must be refused here, because these settings have
        // the comma as their decimal separator.
        typeAxisValue("rowFirst", QStringLiteral("84.5"));
        QCOMPARE(in<QLabel>("rowMessage")->text(),
                 QStringLiteral("First value: '84.5' is not a valid floating point value"));
    }

    void choosing_another_input_centres_its_values_and_the_same_input_twice_swaps_the_axes() {
        // 100 days on pasture, in round steps of 20 days (the days' 15 made round).
        chooseInput("rowInput", Slot::pasDays);
        // Four steps of 20 on either side of 100 give 20 to 180.
        QCOMPARE(rowHeadings(), QStringList({"20", "40", "60", "80", "100", "120", "140", "160", "180"}));
        QCOMPARE(in<QLineEdit>("rowStep")->text(), QStringLiteral("20"));
        QCOMPARE(columnHeadings().first(), QStringLiteral("67"));
        // The rows already hold this input, and an axis cannot share its input with the other. The
        // rows therefore take over what the columns had, selling price from 67, and the columns
        // get the days from 20 to 180, values included.
        chooseInput("columnInput", Slot::pasDays);
        QCOMPARE(in<QComboBox>("rowInput")->currentData().toInt(), int{Slot::sellPrice});
        QCOMPARE(rowHeadings().first(), QStringLiteral("67"));
        QCOMPARE(columnHeadings().first(), QStringLiteral("20"));
        QCOMPARE(in<QLineEdit>("columnLast")->text(), QStringLiteral("180"));
        verifyCellsAreTheBudgetsOfTheScenarioOnScreen();
    }

    void a_value_off_the_steps_gives_round_values_around_it_and_the_step_field_sets_the_step() {
        replaceText(editOf(*window_, "purchPrice"), QStringLiteral("100.71"));
        // The detour over another input is needed because choosing the current entry again changes
        // nothing. Coming back to the purchase price sets its axis up anew around 100.71.
        chooseInput("rowInput", Slot::purchWt);
        chooseInput("rowInput", Slot::purchPrice);  // centred anew on the value on screen
        // The centre is the multiple of the step nearest to the value: 100.71 / 2 is 50.36, which
        // rounds to 50 and gives 100. Four steps down is 92, four steps up 108.
        QCOMPARE(rowHeadings(), QStringList({"92", "94", "96", "98", "100", "102", "104", "106", "108"}));
        QCOMPARE(in<QLineEdit>("rowStep")->text(), QStringLiteral("2"));
        // A step typed is made round: 3 -> 2.5, 0.4 -> 0.5.
        const std::pair<const char*, QStringList> steps[] = {
            {"3", {"90", "92.5", "95", "97.5", "100", "102.5", "105", "107.5", "110"}},
            {"0.4", {"98.5", "99", "99.5", "100", "100.5", "101", "101.5", "102", "102.5"}},
        };
        // The centre is worked out again for each step. With 2.5, 100.71 goes to 100 and the rows
        // run from 90 to 110; with 0.5 it goes to 100.5 and they run from 98.5 to 102.5.
        for (const auto& [typed, headings] : steps) {
            typeAxisValue("rowStep", QString::fromLatin1(typed));
            QCOMPARE(rowHeadings(), headings);
        }
        // The fields are written back after the rounding, so they show the step and the first
        // value in use, not what was typed.
        QCOMPARE(in<QLineEdit>("rowStep")->text(), QStringLiteral("0.5"));
        QCOMPARE(in<QLineEdit>("rowFirst")->text(), QStringLiteral("98.5"));
        // A step of nothing is refused and the grid stays.
        typeAxisValue("rowStep", QStringLiteral("0"));
        QVERIFY(in<QLabel>("rowMessage")->text().startsWith(QStringLiteral("Step: ")));
        QCOMPARE(rowHeadings().first(), QStringLiteral("98.5"));
        verifyCellsAreTheBudgetsOfTheScenarioOnScreen();
        QVERIFY(errors_->messages.isEmpty());
    }

    void net_return_and_breakeven_prices_are_shaded_by_profit_and_loss_with_a_legend() {
        // Selling prices up to $115 give profits in the right-hand columns.
        typeAxisValue("columnLast", QStringLiteral("115"));
        // Reads the shade as the view does, through the background role. With the last column at
        // 115, the nine columns are 6 apart: column 0 is 67, column 2 is 79 and column 8 is 115.
        auto background = [&](int row, int column) {
            return model().data(model().index(row, column), Qt::BackgroundRole).value<QBrush>().color();
        };
        auto* legend = in("gridLegend");
        // The colours follow the net return of the cell even while a breakeven price is shown in
        // it. That is why the expected signs are checked on NetReturn whichever result is chosen.
        for (Result result : {Result::NetReturn, Result::BreakevenPurchase, Result::BreakevenSale}) {
            chooseResult("gridResult", result);
            QVERIFY(legend->isVisible());
            const QColor loss = background(8, 0), smallLoss = background(8, 2), profit = background(0, 8);
            // These three lines confirm the premises of the colour checks: the corner at 93 and 67
            // loses more than the cell at 93 and 79, and the one at 77 and 115 earns. Should the
            // start-up values change, the test fails here first, not on a colour.
            QVERIFY(model().cell(8, 0)[Result::NetReturn] < model().cell(8, 2)[Result::NetReturn]);
            QVERIFY(model().cell(8, 2)[Result::NetReturn] < 0);
            QVERIFY(model().cell(0, 8)[Result::NetReturn] > 0);
            QVERIFY(loss.red() > loss.blue());                  // orange
            QVERIFY(profit.blue() > profit.red());              // blue
            QVERIFY(loss.lightness() < smallLoss.lightness());  // the larger loss is deeper
            QVERIFY(legend->accessibleDescription().contains(QStringLiteral("orange cells lose money")));
        }
        chooseResult("gridResult", Result::SaleWeight);
        // An invalid variant leaves the cell in the view's ordinary colour. A sale weight says
        // nothing of profit or loss, so the legend goes too.
        QVERIFY(!model().data(model().index(0, 0), Qt::BackgroundRole).isValid());
        QVERIFY(!legend->isVisible());
    }

    void a_cell_whose_budget_faults_shows_a_dash_and_says_why_in_its_tooltip() {
        // With no gain on pasture, the first column, zero pen days, has no weight gain at all.
        // Both axes are then cut down to the values 0 and 1, which gives four cells, two with a
        // fault and two without.
        replaceText(editOf(*window_, "pasGain"), QStringLiteral("0"));
        chooseInput("rowInput", Slot::pasDays);
        chooseInput("columnInput", Slot::penDays);
        typeAxisValue("rowFirst", QStringLiteral("0"));
        typeAxisValue("rowLast", QStringLiteral("1"));
        in<QSpinBox>("rowCount")->setValue(2);
        typeAxisValue("columnFirst", QStringLiteral("0"));
        typeAxisValue("columnLast", QStringLiteral("1"));
        in<QSpinBox>("columnCount")->setValue(2);
        QCOMPARE(model().cellText(0, 0), QStringLiteral("\u2013"));
        const QString tip = model().data(model().index(0, 0), Qt::ToolTipRole).toString();
        // The two faults differ as floating-point arithmetic has it: zero divided by zero is an
        // invalid operation, while another number divided by zero is a division by zero. The
        // second comes up in the next row, where there is one day on pasture.
        QVERIFY2(tip.contains(QStringLiteral("Invalid floating point operation")), qPrintable(tip));
        QCOMPARE(model().cellText(1, 0), QStringLiteral("\u2013"));
        QVERIFY(model()
                    .data(model().index(1, 0), Qt::ToolTipRole)
                    .toString()
                    .contains(QStringLiteral("Floating point division by zero")));
        QVERIFY(model().hasValue(0, 1));
        QVERIFY(model().hasValue(1, 1));
        QVERIFY(errors_->messages.isEmpty());  // no box per cell
        // Faulting cells stay empty in the CSV text and on the clipboard.
        const QStringList csv = QString::fromStdString(grid()->csvText()).split(QStringLiteral("\r\n"));
        // Element 0 is the heading line, so this is the first row: its heading 0, an empty field
        // for the faulting cell, then the value at one pen day. The dash of the screen must not
        // get in, as it would turn a column of numbers into text.
        QVERIFY(csv[1].startsWith(QStringLiteral("0,,")));
        QVERIFY(csv[2].startsWith(QStringLiteral("1,,")));
        QVERIFY(grid()->clipboardText().split(QLatin1Char('\n'))[1].startsWith(QStringLiteral("0\t\t")));
    }

    // ---- Out -------------------------------------------------------------------------------

    void the_csv_text_names_everything_in_its_corner_and_reads_back_exactly() {
        in<QSpinBox>("rowCount")->setValue(2);
        in<QSpinBox>("columnCount")->setValue(3);
        // The corner stands in quotation marks because the captions contain commas, which would
        // otherwise split it into several fields.
        const QString corner = QStringLiteral(
            "\"Net return (loss) per head ($ per head); rows: Purch. price, $/cwt ($ per cwt); columns: Selling "
            "price, $/cwt ($ per cwt)\"");
        const Positions base = window_->positions();
        // Prices are passed as positions in cents, so 7700 is the row at 77. Two rows and three
        // columns keep the ends of the axes and leave 77 and 93 down, 67, 75 and 83 across.
        auto cell = [&](std::int32_t price, std::int32_t sale) {
            return QString::fromStdString(shortestNumber(
                computeBudget(with(with(base, Slot::purchPrice, price), Slot::sellPrice, sale))[Result::NetReturn]));
        };
        const QString expected = corner + QStringLiteral(",67,75,83\r\n") +  //
                                 "77," + cell(7700, 6700) + ',' + cell(7700, 7500) + ',' + cell(7700, 8300) +
                                 "\r\n" +  //
                                 "93," + cell(9300, 6700) + ',' + cell(9300, 7500) + ',' + cell(9300, 8300) + "\r\n";
        QCOMPARE(QString::fromStdString(grid()->csvText()), expected);
        QVERIFY(cell(7700, 6700).contains(QLatin1Char('.')));  // unrounded, with a decimal point

        // Save as CSV writes exactly that text to the file the user names.
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("grid.csv"));
        QString suggested;
        // The chooser stands in for the file dialog: it gets the suggested name and returns the
        // path to write. It stays installed in the window until another one replaces it.
        open()->setSaveFileChooser([&](QWidget*, const QString& name) {
            suggested = name;
            return path;
        });
        open()->saveAsCsv();
        QVERIFY(suggested.endsWith(QStringLiteral(".csv")));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(file.readAll()), expected);

        // A file that cannot be written is an error the user sees; a cancel is silent.
        open()->setSaveFileChooser(
            [](QWidget*, const QString&) { return QStringLiteral("/nonexistent-folder/grid.csv"); });
        // Relies on saving as CSV being the first entry of the File menu. Going through the menu's
        // action covers the way a user takes, where the call above went to the function itself.
        QAction* save = open()->fileMenu()->actions().first();
        save->trigger();
        QCOMPARE(errors_->messages.size(), 1);
        QVERIFY(errors_->messages[0].startsWith(
            QStringLiteral("The file /nonexistent-folder/grid.csv could not be written")));
        // The message was expected and has been checked. It is removed so that the cancel below
        // starts from an empty list and cleanup() finds nothing.
        errors_->messages.clear();
        // An empty path is how the chooser reports a cancelled dialog.
        open()->setSaveFileChooser([](QWidget*, const QString&) { return QString(); });
        save->trigger();
        QVERIFY(errors_->messages.isEmpty());
    }

    void the_csv_text_is_the_same_under_any_regional_settings() {
        // Kept as a copy, since the window that produced it is replaced next. The comparison shows
        // that the file uses neither the comma nor the currency sign of the regional settings, so
        // another program reads the same numbers.
        const std::string dollars = grid()->csvText();
        window_ = std::make_unique<TForm1>(germanLike());
        window_->show();
        pressSplashOk(*window_);
        QCOMPARE(grid()->csvText(), dollars);
    }

    void copy_gives_the_selection_or_the_whole_grid_tab_separated_with_headings() {
        QTableView* view = grid()->view();
        // Removes what an earlier test or another program left, so an old text cannot pass for the
        // result of the copy.
        QGuiApplication::clipboard()->clear();
        const QString heading = QStringLiteral(
            "Net return (loss) per head ($ per head); rows: Purch. price, $/cwt ($ per cwt); columns: Selling price, "
            "$/cwt ($ per cwt)");
        // Nothing selected: the whole grid.
        open()->copy();
        QStringList lines = QGuiApplication::clipboard()->text().split(QLatin1Char('\n'));
        QCOMPARE(lines.size(), 11);  // heading row, nine rows, and the empty rest after the last line end
        QCOMPARE(lines[0], heading + QStringLiteral("\t67\t69\t71\t73\t75\t77\t79\t81\t83"));
        QCOMPARE(lines[5].split(QLatin1Char('\t'))[5], QStringLiteral("($86.93)"));
        QVERIFY(lines[10].isEmpty());

        // A block chosen with the keyboard, copied with Ctrl+C in the grid.
        view->setFocus();
        // Setting the current cell also starts the selection there. Shift with Right and Down
        // stretches it to rows 4 and 5 by columns 4 and 5, so the text has a heading line, two
        // rows and the empty rest, four pieces in all.
        view->setCurrentIndex(model().index(4, 4));
        QTest::keyClick(view, Qt::Key_Right, Qt::ShiftModifier);
        QTest::keyClick(view, Qt::Key_Down, Qt::ShiftModifier);
        QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
        lines = QGuiApplication::clipboard()->text().split(QLatin1Char('\n'));
        QCOMPARE(lines.size(), 4);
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
        // Stands in for the print dialog. It first notes the orientation that the printer was
        // given before the dialog came up, then hands over to the helper that confirms into a PDF
        // file.
        open()->setPrintDialogRunner([&](QPrintDialog& dialog) {
            orientation = dialog.printer()->pageLayout().orientation();
            return test::confirmToPdfFile(path)(dialog);
        });
        open()->print();
        QCOMPARE(orientation, landscape ? QPageLayout::Landscape : QPageLayout::Portrait);

        QString problem;
        const QStringList page = test::pdfTextLines(path, &problem);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QVERIFY(!page.join('\n').contains(QLatin1Char('\f')));  // one page
        QVERIFY2(page[0].startsWith(QStringLiteral("Default Screen")), qPrintable(page[0]));
        const QString words = page.join(QLatin1Char(' ')).simplified();  // the legend may wrap
        QVERIFY(words.contains(QStringLiteral("Net return (loss) per head ($ per head)")));
        QVERIFY(words.contains(QStringLiteral("($86.93)")));
        QVERIFY(words.contains(QStringLiteral("Framed: the scenario on screen")));
        const test::ToolRun info = test::runTool(QStringLiteral("pdfinfo"), {path});
        QVERIFY2(info.finished, qPrintable(info.problem));
        // From a line such as "Page size: 612 x 792 pts" this keeps what follows the colon, up to
        // the line end. Split at blanks, the width is element 0 and the height element 2, so a
        // width above the height means landscape.
        const QString size =
            QString::fromUtf8(info.output).section(QStringLiteral("Page size:"), 1).section('\n', 0, 0);
        const QStringList points = size.simplified().split(QLatin1Char(' '));
        QVERIFY2(points.size() >= 3, qPrintable(size));
        QCOMPARE(points[0].toDouble() > points[2].toDouble(), landscape);
    }

    // ---- PDF handouts ----------------------------------------------------------------------

    void export_pdf_writes_the_grid_as_a_handout_on_the_paper_of_the_regional_settings_data() {
        QTest::addColumn<QByteArray>("locale");
        QTest::addColumn<QString>("size");
        // The sizes are the texts that pdfinfo prints, in points of 1/72 inch: 612 by 792 is 8.5
        // by 11 inches. They are compared as text, the paper's name included.
        QTest::newRow("en_US: Letter") << QByteArray("en_US.UTF-8") << "612 x 792 pts (letter)";
        QTest::newRow("de_DE: A4") << QByteArray("de_DE.UTF-8") << "595 x 842 pts (A4)";
    }
    // The handout's head: the scenario's name, today's date, the result and its unit, the note,
    // and every input but the two on the axes with its value and unit.
    void export_pdf_writes_the_grid_as_a_handout_on_the_paper_of_the_regional_settings() {
        QFETCH(QByteArray, locale);
        QFETCH(QString, size);
        // A call with a null pointer only asks for the present setting. The answer is copied into
        // a string at once, because the next setlocale call may overwrite the buffer it points to.
        const std::string before = setlocale(LC_PAPER, nullptr);
        // setlocale returns null and changes nothing when the system does not have the locale. The
        // guard is set up only after success and runs on each way out, a failed check included, so
        // later tests do not inherit the paper size.
        if (!setlocale(LC_PAPER, locale.constData())) QSKIP("the locale is not installed (localedef makes it)");
        const auto restore = qScopeGuard([&] { setlocale(LC_PAPER, before.c_str()); });

        // Moves one input off its start-up value, so that the 120 days expected among the
        // assumptions must come from the scenario on screen.
        replaceText(editOf(*window_, "penDays"), QStringLiteral("120"));
        AnalysisWindow* analysis = open();
        replaceText(in<QLineEdit>("gridNote"), QStringLiteral("Producers' meeting, March 3"));
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("handout.pdf"));
        QString suggested;
        analysis->setSaveFileChooser([&](QWidget*, const QString& name) {
            suggested = name;
            return path;
        });
        auto* exportAction = analysis->findChild<QAction*>(QStringLiteral("exportPdfAction"));
        QVERIFY(exportAction && exportAction->isEnabled());
        QVERIFY(analysis->fileMenu()->actions().contains(exportAction));
        exportAction->trigger();
        QVERIFY(suggested.endsWith(QStringLiteral(".pdf")));

        QString problem;
        const QStringList page = test::pdfTextLines(path, &problem);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QVERIFY2(page[0].startsWith(QStringLiteral("Default Screen")), qPrintable(page[0]));
        // The date is taken from the main window's label and not from the clock, so the test
        // agrees with whatever form the label uses.
        QVERIFY2(page[0].endsWith(child<QLabel>(*window_, "dateLabel")->text().trimmed()), qPrintable(page[0]));
        QCOMPARE(page[1].trimmed(), QStringLiteral("Producers' meeting, March 3"));
        QCOMPARE(page[2].trimmed(), QStringLiteral("Net return (loss) per head ($ per head)"));
        const QString words = page.join(QLatin1Char(' ')).simplified();
        // Assumptions: caption, value as the box shows it, unit.
        for (const char* assumption :
             {"Purchase weight, lbs 475 lb per head", "Days on feed 120 days", "Death loss, % 10 %",
              "Facility repair cost, $ 0 $ for the whole group of animals", "Number of animals 100 head"})
            QVERIFY2(words.contains(QLatin1String(assumption)), assumption);
        // The axes' inputs are named once only, where the table varies them.
        QCOMPARE(words.count(QStringLiteral("Purch. price, $/cwt")), 1);
        QCOMPARE(words.count(QStringLiteral("Selling price, $/cwt")), 1);
        QVERIFY(words.contains(QStringLiteral("Down the rows: Purch. price, $/cwt ($ per cwt).")));

        const test::ToolRun info = test::runTool(QStringLiteral("pdfinfo"), {path});
        QVERIFY2(info.finished, qPrintable(info.problem));
        const QString text = QString::fromUtf8(info.output);
        // With the multiline option ^ and $ match at each line of the output, so the number has to
        // be 1 and not merely begin with it. The size below is escaped because its parentheses
        // would otherwise form a group.
        QVERIFY2(text.contains(QRegularExpression(QStringLiteral("^Pages: +1$"), QRegularExpression::MultilineOption)),
                 qPrintable(text));
        QVERIFY2(text.contains(QRegularExpression(
                     QStringLiteral("^Page size: +") + QRegularExpression::escape(size) + QLatin1Char('$'),
                     QRegularExpression::MultilineOption)),
                 qPrintable(text));
    }

    void export_pdf_that_is_cancelled_refused_or_cannot_be_written_leaves_the_files_alone() {
        AnalysisWindow* analysis = open();
        QTemporaryDir folder;
        analysis->setSaveFileChooser([](QWidget*, const QString&) { return QString(); });
        analysis->findChild<QAction*>(QStringLiteral("exportPdfAction"))->trigger();
        QVERIFY(errors_->messages.isEmpty());
        QVERIFY(QDir(folder.path()).isEmpty());

        // The folder in the path does not exist, so opening the file fails. The check that the
        // outer folder is still empty shows that neither the folder nor a partial file was made.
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
        // Declared after the temporary folder and so run before the folder is removed, on a failed
        // check as well.
        const auto back = qScopeGuard([] { QDir::setCurrent(QDir::tempPath()); });
        QFile data(QStringLiteral("Gainwise.dat"));
        QVERIFY(data.open(QIODevice::WriteOnly));
        data.write("saved scenarios");
        data.close();
        // The full path of the file just written under its bare name in the current folder. The
        // export has to recognise it as the data file although the user names it in this other
        // form.
        const QString dataPath = folder.filePath(QStringLiteral("Gainwise.dat"));
        analysis->setSaveFileChooser([&](QWidget*, const QString&) { return dataPath; });
        analysis->findChild<QAction*>(QStringLiteral("exportPdfAction"))->trigger();
        QCOMPARE(errors_->messages,
                 QStringList{QStringLiteral("The file ") + dataPath +
                             QStringLiteral(" is the data file of the saved scenarios; choose another name")});
        errors_->messages.clear();
        QVERIFY(data.open(QIODevice::ReadOnly));
        // Reads the file back: a refusal that came after the file had been opened for writing
        // would already have emptied it.
        QCOMPARE(data.readAll(), QByteArray("saved scenarios"));
    }

    void the_framed_cell_prints_dashed_where_the_scenario_lies_between_two_values_data() {
        QTest::addColumn<QString>("purchasePrice");
        QTest::addColumn<int>("style");
        QTest::newRow("on a row's value: solid") << "85" << int(Qt::SolidLine);
        QTest::newRow("between two rows' values: dashed") << "85.5" << int(Qt::DashLine);
    }
    void the_framed_cell_prints_dashed_where_the_scenario_lies_between_two_values() {
        QFETCH(QString, purchasePrice);
        QFETCH(int, style);
        // Opens the window while the price is still 85, so the rows are 77 to 93 before the new
        // price is set. 85 falls on row 4; 85.5 falls between 85 and 87.
        grid();
        replaceText(editOf(*window_, "purchPrice"), purchasePrice);
        RectRecorder page;
        {
            // The inner block ends the painting before the recorded rectangles are read.
            QPainter painter(&page);
            grid()->printedPage().draw(painter);
        }
        // The frame is the one rectangle drawn with a pen as wide as an eighth of a row.
        std::vector<Qt::PenStyle> frames;
        // Thin rules and filled cells have pens of width 1 or less and are passed over. At 1200
        // dots an inch an eighth of a row is far wider than that, so the limit tells the frame
        // apart.
        for (const auto& [rect, pen] : page.rects())
            if (pen.widthF() > 1) frames.push_back(pen.style());
        QCOMPARE(frames.size(), std::size_t{1});
        QCOMPARE(int(frames[0]), style);
    }

    // ---- Solve -----------------------------------------------------------------------------

    void the_answer_is_shown_as_the_box_shows_it_and_says_when_it_is_only_the_closest_data() {
        QTest::addColumn<int>("slot");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("gives");
        QTest::addColumn<QString>("note");
        // The scenario has 100 days on pasture, so 50 days in the pen make the 150 asked for.
        QTest::newRow("reached") << int{Slot::penDays} << int(Result::TotalDays) << "150"
                                 << "Days on feed: 50"
                                 << "Total days on wintering program: 150"
                                 << "This value gives 150.";
        // The net return rises as the purchase price falls, so the best that can be had is at the
        // bottom of the range, a price of 0. Even that stays short of $1,000, and the expected
        // return is worked out by the model and not written down.
        QTest::newRow("only the closest")
            << int{Slot::purchPrice} << int(Result::NetReturn) << "1000"
            << "Purch. price, $/cwt: 0"
            << "Net return (loss) per head: " +
                   money(computeBudget(with(startupPositions(), Slot::purchPrice, 0))[Result::NetReturn])
            << "This is only the closest there is: no value of \u201CPurch. price, $/cwt\u201D "
               "from 0 to 1000 makes \u201CNet return (loss) per head\u201D exactly $1,000.00.";
        QTest::newRow("unreachable") << int{Slot::penGain} << int(Result::AverageDailyGain) << "2"
                                     << "No value reaches this result"
                                     << ""
                                     << "No value of \u201CExpected daily gain , lbs\u201D from 0.01 to 4 gives a "
                                        "\u201CAverage daily gain for total program\u201D: with every one of them the "
                                        "budget stops at a fault before it.";
    }
    void the_answer_is_shown_as_the_box_shows_it_and_says_when_it_is_only_the_closest() {
        QFETCH(int, slot);
        QFETCH(int, result);
        QFETCH(QString, target);
        QFETCH(QString, answer);
        QFETCH(QString, gives);
        QFETCH(QString, note);
        if (QTest::currentDataTag() == QByteArray("unreachable")) {
            // No days at all: the average daily gain divides by zero whatever the pen gain.
            replaceText(editOf(*window_, "pasDays"), QStringLiteral("0"));
            replaceText(editOf(*window_, "penDays"), QStringLiteral("0"));
            // Typing the zeros makes the main window report the fault itself. Those messages
            // belong to the preparation, and cleanup() would count them against the test.
            errors_->messages.clear();
        }
        solveTab();
        chooseInput("solveInput", slot);
        chooseResult("solveResult", static_cast<Result>(result));
        replaceText(in<QLineEdit>("solveTarget"), target);
        QTest::mouseClick(in("solveButton"), Qt::LeftButton);
        QCOMPARE(in<QLabel>("solveAnswer")->text(), answer);
        QCOMPARE(in<QLabel>("solveGives")->text(), gives);
        QCOMPARE(in<QLabel>("solveNote")->text(), note);
        // A value that is only the closest can still be used; the button is off only when there is
        // no value to set.
        QCOMPARE(in("useValueButton")->isEnabled(), QTest::currentDataTag() != QByteArray("unreachable"));
    }

    // Net return moves by several cents per cent of the purchase price: the closest value may
    // show a cent or two beside $0.00 and still be where the net return passes $0.
    void a_target_passed_between_two_values_is_reached_though_the_closest_shows_cents_beside_it() {
        solveTab();
        chooseInput("solveInput", Slot::purchPrice);
        chooseResult("solveResult", Result::NetReturn);
        replaceText(in<QLineEdit>("solveTarget"), QStringLiteral("0"));
        QTest::mouseClick(in("solveButton"), Qt::LeftButton);
        // The calf weighs 475 lb, or 4.75 cwt, so one cent more per cwt costs nearly five cents
        // more per head. The net return moves in jumps of about that size, and the price closest
        // to a return of zero leaves a few cents over.
        QCOMPARE(in<QLabel>("solveAnswer")->text(), QStringLiteral("Purch. price, $/cwt: 67.74"));
        QVERIFY(in<QLabel>("solveGives")->text() != QStringLiteral("Net return (loss) per head: $0.00"));
        QCOMPARE(
            in<QLabel>("solveNote")->text(),
            QStringLiteral("This value reaches $0.00 as closely as \u201CPurch. price, $/cwt\u201D can: the result "
                           "passes the target between this value and the next."));
        // The answer counts as reached although its text is not $0.00: what decides is that the
        // return changes sign between this position and the next.
        QVERIFY(solveTab()->answer()->reached);
    }

    // Where the two kinds of breakeven are chosen, one sentence tells them apart, naming the
    // results as the list does.
    void the_result_choice_says_how_the_two_kinds_of_breakeven_differ() {
        solveTab();
        auto* choice = in<QComboBox>("solveResult");
        for (Result result : {Result::ZeroReturnPurchase, Result::ZeroReturnSale}) {
            QString caption = choice->itemText(choice->findData(int(result)));
            // Cuts the unit off the end of the caption, because the tool tip names the results
            // without it. chop removes that many characters whatever they are, so both captions
            // have to end in this unit.
            caption.chop(QStringLiteral(", $/cwt").size());
            QVERIFY2(choice->toolTip().contains(ui::quoted(caption)), qPrintable(caption));
        }
        QVERIFY(choice->toolTip().contains(QStringLiteral("ignore the purchase shrink")));
        QCOMPARE(choice->whatsThis(), choice->toolTip());
    }

    void a_refused_target_is_shown_beside_it_and_the_last_answer_stays() {
        SolveTab* tab = solveTab();
        // A copy, not a reference, so that it keeps the answer as it was even if the tab replaces
        // its own. The answer exists without a click because showing the tab has already solved
        // its first question.
        const std::optional<SolveTab::Answer> before = tab->answer();
        QVERIFY(before && before->position);
        replaceText(in<QLineEdit>("solveTarget"), QStringLiteral("fifty"));
        QTest::keyClick(in<QLineEdit>("solveTarget"), Qt::Key_Return);
        QCOMPARE(in<QLabel>("solveMessage")->text(), QStringLiteral("'fifty' is not a valid floating point value"));
        // The refused text must not start a new solve or wipe out the old answer.
        QCOMPARE(tab->answer()->position, before->position);
        QVERIFY(errors_->messages.isEmpty());
    }

    void use_this_value_sets_the_input_as_the_users_own_move_and_everything_follows() {
        SolveTab* tab = solveTab();
        // The breakeven purchase price: a net return of 0.
        const std::int32_t answer = *tab->answer()->position;
        // Makes sure that there is something to move: if the scenario already stood at the answer,
        // the checks below would hold even if the button did nothing.
        QVERIFY(answer != window_->position(Slot::purchPrice));
        const QString expectedBox = QString::fromStdString(displayText(answer, 100, dollarsWithParentheses()));

        // What the user's own move to that position does, on a twin window.
        auto twin = startedWindow();
        // Counts the recalculations that one move of the bar causes. The button has to cause the
        // same number, so an update done twice or left out shows even where the final figures
        // agree.
        const int twinBefore = twin->cellupdateCount();
        barOf(*twin, "purchPrice")->setValue(answer);
        const int twinRecalculations = twin->cellupdateCount() - twinBefore;

        // Worked out before the click, since using the value makes the tab solve again and replace
        // its answer.
        const QString expectedReturn = money(tab->answer()->value);
        const int before = window_->cellupdateCount();
        QTest::mouseClick(in("useValueButton"), Qt::LeftButton);
        QCOMPARE(window_->position(Slot::purchPrice), answer);
        QCOMPARE(editOf(*window_, "purchPrice")->text(), expectedBox);
        QCOMPARE(window_->cellupdateCount() - before, twinRecalculations);
        for (const char* label : {"returnLabel", "bepLabel", "costHdLabel"})
            QCOMPARE(child<QLabel>(*window_, label)->text(), child<QLabel>(*twin, label)->text());
        QCOMPARE(returnLabel(), expectedReturn);
        // The answer is worked out again on the new scenario; the grid follows when shown.
        QCoreApplication::sendPostedEvents();
        // Solving replaces the chosen input by trial values and keeps the others, so moving that
        // input to the answer cannot change the answer.
        QCOMPARE(tab->answer()->position, answer);
        // The Solve tab was in front during the click. Bringing the grid forward is what lets it
        // catch up, so it comes before the comparison of the cells.
        open()->tabs()->setCurrentWidget(grid());
        verifyCellsAreTheBudgetsOfTheScenarioOnScreen();
    }

    void use_this_value_reports_a_fault_as_the_users_move_does() {
        replaceText(editOf(*window_, "pasDays"), QStringLiteral("0"));
        // What the user's own move to no days on feed reports, on a twin window.
        auto twin = startedWindow();
        replaceText(editOf(*twin, "pasDays"), QStringLiteral("0"));
        barOf(*twin, "penDays")->setValue(0);
        // Both windows report into the same recorder. The twin's messages are kept as the pattern
        // and then removed, so that the list afterwards holds what the button alone produces.
        const QStringList reported = errors_->messages;
        QVERIFY(!reported.isEmpty());
        errors_->messages.clear();

        solveTab();
        chooseInput("solveInput", Slot::penDays);
        chooseResult("solveResult", Result::TotalDays);
        // With no days on pasture, a total of 0 days asks for 0 days in the pen, the very move
        // that raised the fault on the twin. The solve itself must come through with an answer;
        // the fault is reported when the value is set.
        replaceText(in<QLineEdit>("solveTarget"), QStringLiteral("0"));
        QTest::mouseClick(in("solveButton"), Qt::LeftButton);
        QCOMPARE(in<QLabel>("solveAnswer")->text(), QStringLiteral("Days on feed: 0"));
        QTest::mouseClick(in("useValueButton"), Qt::LeftButton);
        QCOMPARE(window_->position(Slot::penDays), 0);
        QCOMPARE(errors_->messages, reported);
        errors_->messages.clear();
    }

    // ---- Keyboard and screen readers -------------------------------------------------------

    void every_control_has_a_name_and_tab_and_a_mnemonic_reach_it() {
        AnalysisWindow* analysis = open();
        QVERIFY(QTest::qWaitForWindowActive(analysis));
        // Building this list already calls solveTab(), which brings the Solve page to the front,
        // so the loop has to select each page itself, the grid's included.
        for (QWidget* page : {static_cast<QWidget*>(grid()), static_cast<QWidget*>(solveTab())}) {
            analysis->tabs()->setCurrentWidget(page);
            QSet<QWidget*> reached;
            // Collects the controls that get the focus on the way. Sixty presses are meant to be
            // more than one round of the page, so a control that is missing from the set is not in
            // the Tab order.
            for (int press = 0; press < 60; ++press) {
                QVERIFY(QApplication::focusWidget());
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                reached.insert(QApplication::focusWidget());
            }
            // A label with a buddy passes its mnemonic on to that control. The & in its text is
            // what makes the mnemonic, so a label with a buddy but without an & fails here.
            QSet<QWidget*> buddies;
            for (QLabel* label : page->findChildren<QLabel*>())
                if (label->buddy()) {
                    buddies.insert(label->buddy());
                    QVERIFY2(label->text().contains(QLatin1Char('&')), qPrintable(label->text()));
                }
            for (QWidget* control : page->findChildren<QWidget*>()) {
                const bool interactive = qobject_cast<QComboBox*>(control) || qobject_cast<QLineEdit*>(control) ||
                                         qobject_cast<QAbstractButton*>(control) ||
                                         qobject_cast<QAbstractSpinBox*>(control) || qobject_cast<QTableView*>(control);
                // Spin boxes hold a line edit of their own that has neither a name nor a label.
                // The outer control stands for both.
                if (!interactive || qobject_cast<QLineEdit*>(control->parentWidget()) ||
                    qobject_cast<QAbstractSpinBox*>(control->parentWidget()))
                    continue;  // a spin box's own line edit is the spin box
                const QString name = control->objectName();
                QVERIFY2(!control->accessibleName().isEmpty(),
                         qPrintable(name + QLatin1Char(' ') + control->metaObject()->className()));
                // A disabled control, or one that does not take the focus by Tab, cannot be in the
                // set. Its accessible name has been checked above, as it can still be read out.
                if (!control->isEnabled() || !(control->focusPolicy() & Qt::TabFocus)) continue;
                QVERIFY2(reached.contains(control), qPrintable(name));
                // A button carries its mnemonic in its own text; other controls need a label that
                // has them as its buddy.
                const bool ownMnemonic = qobject_cast<QAbstractButton*>(control) &&
                                         static_cast<QAbstractButton*>(control)->text().contains(QLatin1Char('&'));
                QVERIFY2(ownMnemonic || buddies.contains(control), qPrintable(name));
            }
        }
    }

    // ---- Where the window opens ----------------------------------------------------------------

    // Run on several screens (see CMakeLists.txt): the first place is on the screen, clear of the
    // output panel when the room above it holds the window's minimum size, else as low as allowed.
    void the_window_opens_on_the_screen_clear_of_the_output_panel_when_there_is_room() {
        window_->show();
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
        AnalysisWindow* analysis = open();
        QVERIFY(QTest::qWaitForWindowExposed(analysis));
        const QRect free = window_->screen()->availableGeometry();
        // Compared with the window's frame below, so both rectangles have to be in screen
        // coordinates.
        const QRect panel = window_->outputPanelRect();
        const QRect place = analysis->frameGeometry();
        QVERIFY2(
            free.contains(place),
            qPrintable(
                QStringLiteral("%1,%2 %3x%4").arg(place.x()).arg(place.y()).arg(place.width()).arg(place.height())));
        // minimumSize() leaves out the title bar and borders, whereas the place on the screen
        // includes them. The difference between the frame and the contents is added, so that
        // heights of the same kind are compared.
        const QSize frame = place.size() - analysis->geometry().size();
        const QSize minimum = analysis->minimumSize() + frame;
        // Decides by the room between the top of the screen and the panel. With a minimum of 400
        // pixels, a panel that starts 500 below the top leaves the window clear of it; one that
        // starts at 300 forces an overlap, and the window then has to sit at the very top at its
        // minimum height.
        if (panel.top() - free.top() >= minimum.height()) {
            QVERIFY(!place.intersects(panel));
        } else {
            QCOMPARE(place.top(), free.top());
            QCOMPARE(place.height(), minimum.height());  // as little of the panel as it can
        }
    }

    // Only on 1024x768 at QT_SCALE_FACTOR=1.5 (analysis_test_on_1024x768_at_150).
    void on_a_small_screen_at_a_large_scale_every_control_and_legend_can_be_reached() {
        if (qEnvironmentVariable("QT_SCALE_FACTOR") != QStringLiteral("1.5")) QSKIP("needs QT_SCALE_FACTOR=1.5");
        window_->show();
        AnalysisWindow* analysis = open();
        QVERIFY(QTest::qWaitForWindowExposed(analysis));
        QVERIFY(analysis->screen()->availableGeometry().contains(analysis->frameGeometry()));
        auto* scroller = analysis->findChild<QScrollArea*>(QStringLiteral("analysisScroller"));
        QVERIFY(scroller);
        // The widget that the scroll area moves. Whatever lies wholly inside it can be scrolled
        // into view, so it is the outermost widget that is checked for cutting something off.
        QWidget* contents = scroller->widget();
        for (int tab = 0; tab < analysis->tabs()->count(); ++tab) {
            analysis->tabs()->setCurrentIndex(tab);
            // Lets the newly selected page be laid out, because the geometries read below would
            // otherwise be those from before it was shown.
            QCoreApplication::processEvents();
            QWidget* page = analysis->tabs()->currentWidget();
            QVERIFY(contents->isAncestorOf(page));
            for (QWidget* control : page->findChildren<QWidget*>()) {
                const QString kind = QString::fromLatin1(control->metaObject()->className());
                // Legends do not take the focus, so they are recognised by the end of their class
                // name; the name may begin with a namespace. Other plain labels are not looked at.
                const bool wanted = (control->focusPolicy() & Qt::TabFocus) || kind.endsWith(QStringLiteral("Legend"));
                if (!wanted || !control->isVisibleTo(page)) continue;
                // Walks up from the control but stops at the page. The window's own scroll area
                // lies outside the page, so it does not count here and its contents are still
                // checked.
                bool insideAView = false;  // a cell editor or a header: the view scrolls it
                for (QWidget* up = control->parentWidget(); up && up != page; up = up->parentWidget())
                    insideAView = insideAView || qobject_cast<QAbstractScrollArea*>(up);
                if (insideAView) continue;
                // Not cut off by any widget around it, up to what the scroll area scrolls.
                for (QWidget* up = control->parentWidget(); up && up != contents->parentWidget();
                     up = up->parentWidget()) {
                    // A widget clips its children, so a control can be cut off at any level. It is
                    // mapped into each ancestor in turn and has to lie wholly inside that
                    // ancestor's rectangle.
                    const QRect within(control->mapTo(up, QPoint(0, 0)), control->size());
                    QVERIFY2(up->rect().contains(within),
                             qPrintable(page->objectName() + QLatin1Char(' ') + control->objectName() +
                                        QLatin1Char(' ') + kind + QStringLiteral(" cut by ") + up->objectName()));
                }
            }
        }
    }

    void mnemonics_arrow_keys_and_escape_work_as_a_keyboard_user_expects() {
        AnalysisWindow* analysis = open();
        QVERIFY(QTest::qWaitForWindowActive(analysis));
        // Keys sent to the native window take the path of real key presses, on which Qt looks for
        // shortcuts first.
        QWindow* handle = analysis->windowHandle();
        const std::pair<Qt::Key, const char*> mnemonics[] = {
            {Qt::Key_D, "rowInput"},   {Qt::Key_R, "rowFirst"},    {Qt::Key_T, "rowLast"},
            {Qt::Key_V, "rowCount"},   {Qt::Key_A, "columnInput"}, {Qt::Key_M, "columnFirst"},
            {Qt::Key_O, "columnLast"}, {Qt::Key_L, "columnCount"}, {Qt::Key_U, "gridResult"},
            {Qt::Key_I, "gridView"},   {Qt::Key_E, "rowStep"},     {Qt::Key_P, "columnStep"},
        };
        for (auto [key, name] : mnemonics) {
            QTest::keyClick(handle, key, Qt::AltModifier);
            QWidget* focused = QApplication::focusWidget();
            // The focus may land on an inner part of the control, such as a spin box's line edit,
            // so a descendant counts as well.
            QVERIFY2(focused == in(name) || in(name)->isAncestorOf(focused), name);
        }
        // The two tabs have mnemonics of their own. They are tried last because Alt+S leaves the
        // grid's page, where the controls above live; Alt+G comes back to it for the arrow keys
        // below.
        QTest::keyClick(handle, Qt::Key_S, Qt::AltModifier);
        QCOMPARE(analysis->tabs()->currentWidget()->objectName(), QStringLiteral("solveTab"));
        QTest::keyClick(handle, Qt::Key_G, Qt::AltModifier);
        QCOMPARE(analysis->tabs()->currentWidget()->objectName(), QStringLiteral("gridTab"));

        QTableView* view = grid()->view();
        view->setFocus();
        view->setCurrentIndex(model().index(4, 4));
        QTest::keyClick(view, Qt::Key_Right);
        QTest::keyClick(view, Qt::Key_Down);
        // One step right and one down from (4, 4) lead to (5, 5); the way back ends at the start,
        // so the keys move the current cell and do not leave the view.
        QCOMPARE(view->currentIndex(), model().index(5, 5));
        QTest::keyClick(view, Qt::Key_Up);
        QTest::keyClick(view, Qt::Key_Left);
        QCOMPARE(view->currentIndex(), model().index(4, 4));

        // Escape pressed inside the table has to get past the view to the window, which closes.
        // The main window stays open.
        QTest::keyClick(view, Qt::Key_Escape);
        QVERIFY(!analysis->isVisible());
        QVERIFY(window_->isVisible());
    }

    void a_screen_reader_reads_every_cell_and_heading() {
        QTableView* view = grid()->view();
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(view);
        QVERIFY(accessible);
        QCOMPARE(accessible->text(QAccessible::Name), QStringLiteral("What-if grid"));
        QVERIFY(accessible->text(QAccessible::Description).startsWith(QStringLiteral("Net return (loss) per head")));
        QAccessibleTableInterface* table = accessible->tableInterface();
        QVERIFY(table);
        // The counts cover the cells without the headings, which are asked for separately through
        // the row and column descriptions at the end.
        QCOMPARE(table->rowCount(), 9);
        QCOMPARE(table->columnCount(), 9);
        QAccessibleInterface* centre = table->cellAt(4, 4);
        QCOMPARE(centre->text(QAccessible::Name), QStringLiteral("($86.93)"));
        const QString description = centre->text(QAccessible::Description);
        // The name of the cell is its bare figure. The description has to add what a sighted user
        // gets from the position, the colour and the frame: the value on the axis, the loss, and
        // that this is the scenario on screen.
        QVERIFY2(description.contains(QStringLiteral("Purch. price, $/cwt = 85")) &&
                     description.contains(QStringLiteral("a loss")) &&
                     description.contains(QStringLiteral("scenario on screen")),
                 qPrintable(description));
        QCOMPARE(table->columnDescription(0), QStringLiteral("67"));
        QCOMPARE(table->rowDescription(8), QStringLiteral("93"));
    }
};

// Expands to a main() that creates the application object and runs the private slots as tests. The
// moc output is included after it because the class is defined in a source file, so the generated
// code has to see the full definition above.
QTEST_MAIN(AnalysisTest)
#include "analysis_test.moc"
