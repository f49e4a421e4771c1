// The What-if window beside the main window: opening and closing it, where it opens, the pages
// following every change of the main window and "Use this value" moving its bar, values shown as
// the main window shows them, and how keyboard users reach every control.
#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMultiMap>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollArea>
#include <QSpinBox>
#include <QTabBar>
#include <QTableView>
#include <QTemporaryDir>
#include <clocale>

#include "../../report/print_check.h"
#include "main_window_fixture.h"
#include "model/captions.h"
#include "model/market_plan.h"
#include "model/market_plan_text.h"
#include "model/whatif.h"
#include "storage/scenario_record.h"
#include "ui/analysis/common/captions.h"
#include "ui/analysis/common/market_plan_source.h"
#include "ui/analysis/common/status_line.h"
#include "ui/analysis/grid/grid_model.h"
#include "ui/analysis/grid/grid_tab.h"
#include "ui/analysis/solve/solve_tab.h"
#include "ui/main_window/layout.h"

using namespace gainwise;
using namespace gainwise::testing;
using gainwise::ui::AnalysisWindow;
using gainwise::ui::GridData;
using gainwise::ui::GridModel;
using gainwise::ui::GridTab;
using gainwise::ui::SolveTab;

namespace {

QString money(double value) { return ui::resultText(Result::NetReturn, value, dollarsWithParentheses()); }

// The Alt keys in force in the window as it stands: its tabs', its menus' and those of every
// shown label with a buddy, button and group box, each with what it belongs to.
QMultiMap<QString, QString> altKeysInForce(AnalysisWindow& analysis) {
    QMultiMap<QString, QString> keys;
    const auto add = [&](const QString& text, const QString& owner) {
        const QKeySequence key = QKeySequence::mnemonic(text);
        if (!key.isEmpty()) keys.insert(key.toString(), owner + QStringLiteral(" \"") + text + QLatin1Char('"'));
    };
    const QTabBar* bar = analysis.tabs()->tabBar();
    for (int tab = 0; tab < bar->count(); ++tab) add(bar->tabText(tab), QStringLiteral("the tab"));
    for (const QAction* menu : analysis.menuBar()->actions()) add(menu->text(), QStringLiteral("the menu"));
    for (const QWidget* control : analysis.findChildren<QWidget*>()) {
        if (!control->isVisible()) continue;  // a hidden control's key is not in force
        const QString owner = control->objectName() + QLatin1Char(' ') + control->metaObject()->className();
        if (const auto* label = qobject_cast<const QLabel*>(control); label && label->buddy())
            add(label->text(), owner);
        else if (const auto* button = qobject_cast<const QAbstractButton*>(control))
            add(button->text(), owner);
        else if (const auto* box = qobject_cast<const QGroupBox*>(control))
            add(box->title(), owner);
    }
    return keys;
}

// The main window's result labels and their captions, where they are on the screen.
QList<std::pair<QString, QRect>> resultsOnScreen(const TForm1& main) {
    QList<std::pair<QString, QRect>> results;
    for (const ResultSpec& result : kResults)
        for (const std::string_view name : {result.labelName, result.captionLabelName}) {
            const QWidget* label = child(main, ui::qText(name));
            results.append({ui::qText(name), QRect(label->mapToGlobal(QPoint(0, 0)), label->size())});
        }
    return results;
}

// Heavier calves bring less, and the spring more than the autumn.
constexpr const char* kPlanJson =
    R"({"priceSlide": {"kind": "dollars", "baseWeight": 600, "perHundred": 12},
        "purchaseDate": "2026-10-20",
        "seasonalIndex": [1.02, 1.04, 1.06, 1.05, 1.03, 1.00, 0.99, 0.99, 0.97, 0.95, 0.96, 0.98]})";

}  // namespace

class AnalysisWindowTest : public QObject, public MainWindowFixture {
    Q_OBJECT

    GridTab* grid() { return page<GridTab>(); }
    SolveTab* solveTab() { return page<SolveTab>(); }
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
    void typeAxisValue(const char* field, const QString& text) { typeAndEnter(field, text); }
    void chooseInput(const char* box, int slot) { chooseItem(box, slot); }
    void chooseResult(const char* box, Result result) { chooseItem(box, static_cast<int>(result)); }
    // Every cell is the budget of the main window's scenario with the two inputs at the
    // cell's positions, shown as the result's label shows it.
    void verifyCellsAreTheBudgetsOfTheScenarioOnScreen() {
        const GridData& data = model().grid();
        QCOMPARE(data.base, main_->positions());
        for (int row = 0; row < model().rowCount(); ++row)
            for (int column = 0; column < model().columnCount(); ++column) {
                const Positions positions =
                    with(with(main_->positions(), data.rowSlot, data.rowPositions[static_cast<std::size_t>(row)]),
                         data.columnSlot, data.columnPositions[static_cast<std::size_t>(column)]);
                const BudgetResult budget = computeBudget(positions);
                const QString expected = reached(budget, data.result)
                                             ? ui::resultText(data.result, budget[data.result], main_->formatSettings())
                                             : QString::fromUtf8(GridModel::kNoValue);
                QCOMPARE(model().data(model().index(row, column)).toString(), expected);
            }
    }
    QString returnLabel() const { return child<QLabel>(*main_, "returnLabel")->text(); }
    // The text of the cell framed as the scenario on screen.
    QString markedCellText() {
        for (int row = 0; row < model().rowCount(); ++row)
            for (int column = 0; column < model().columnCount(); ++column)
                if (model().mark(row, column) == GridModel::Mark::Scenario) return model().cellText(row, column);
        return QStringLiteral("(none marked)");
    }

private Q_SLOTS:
    void init() { setUp(); }

    void cleanup() { tearDown(); }

    // ---- Opening and closing ---------------------------------------------------------------

    void the_window_is_built_on_first_use_and_opens_by_the_button_and_by_its_shortcut_data() {
        QTest::addColumn<QString>("way");
        QTest::newRow("the What-if button") << "button";
        QTest::newRow("the button's mnemonic, Alt+W") << "mnemonic";
        QTest::newRow("the shortcut, F9") << "shortcut";
        QTest::newRow("Tab to the button, then Space") << "tab";
    }

    void the_window_is_built_on_first_use_and_opens_by_the_button_and_by_its_shortcut() {
        QFETCH(QString, way);
        QVERIFY(!main_->analysisWindow());
        QVERIFY(QTest::qWaitForWindowExposed(main_.get()));
        auto* button = child<QPushButton>(*main_, "whatIfButton");
        QVERIFY(button->toolTip().contains(QStringLiteral("(F9)")));
        for (int time = 0; time < 2; ++time) {
            main_->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(main_.get()));
            if (way == "button")
                QTest::mouseClick(button, Qt::LeftButton);
            else if (way == "mnemonic")
                QTest::keyClick(main_->windowHandle(), Qt::Key_W, Qt::AltModifier);  // an animated click
            else if (way == "shortcut")
                QTest::keyClick(main_->windowHandle(), Qt::Key_F9);
            else {
                for (int press = 0; press < 100 && QApplication::focusWidget() != button; ++press)
                    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                QCOMPARE(QApplication::focusWidget(), button);
                QTest::keyClick(button, Qt::Key_Space);
            }
            QTRY_VERIFY(main_->analysisWindow() && main_->analysisWindow()->isVisible());
            AnalysisWindow* analysis = main_->analysisWindow();
            QVERIFY(analysis->isWindow());
            QVERIFY(main_->isVisible());  // not modal: both stay in use
            QVERIFY(!analysis->isModal());
            QCOMPARE(main_->findChildren<AnalysisWindow*>().size(), 1);  // the same window again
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
        main_->scaleTo(percent);
        QCoreApplication::sendPostedEvents();  // labels size themselves to their texts
        auto scaled = [percent](int edge) { return TForm1::scaleEdge(edge, percent); };
        QWidget* output = child(*main_, "Panel5");
        QWidget* button = child(*main_, "whatIfButton");
        QCOMPARE(button->parentWidget(), output);
        // Inside the strip above the results (design y 0 to 36) and inside the panel.
        QVERIFY(button->geometry().top() >= 0);
        QVERIFY(button->geometry().bottom() < scaled(36));
        QVERIFY(output->rect().contains(button->geometry()));

        // Every designed control keeps its designed place; the output panel, which grows to
        // hold its labels, keeps its corner and is no larger for the button.
        const auto geometries = [this] {
            QList<QRect> all;
            for (const ui::ControlLayout& layout : ui::controlLayouts())
                if (layout.kind != ui::ControlKind::InputRows)
                    all << child(*main_, QString::fromUtf8(layout.name.data(), layout.name.size()))->geometry();
            return all;
        };
        button->hide();
        const QList<QRect> withoutButton = geometries();
        button->show();
        QCOMPARE(geometries(), withoutButton);
        for (const ui::ControlLayout& layout : ui::controlLayouts()) {
            if (layout.name == "whatIfButton" || layout.width == 0 || layout.kind == ui::ControlKind::ValueLabel)
                continue;
            QWidget* control = child(*main_, QString::fromUtf8(layout.name.data(), layout.name.size()));
            const QRect designed(
                QPoint(scaled(layout.left), scaled(layout.top)),
                QPoint(scaled(layout.left + layout.width) - 1, scaled(layout.top + layout.height) - 1));
            if (layout.kind == ui::ControlKind::OutputPanel) {
                QCOMPARE(control->geometry().topLeft(), designed.topLeft());
                QVERIFY(control->geometry().contains(designed));
            } else {
                QCOMPARE(control->geometry(), designed);
            }
        }
        // No shown control but the panel it lies on shares a pixel with it.
        const QRect buttonOnWindow(button->mapTo(main_.get(), QPoint(0, 0)), button->size());
        for (QWidget* control : main_->findChildren<QWidget*>()) {
            if (control == button || control->isAncestorOf(button) || button->isAncestorOf(control) ||
                !control->isVisibleTo(main_.get()))
                continue;
            const QRect onWindow(control->mapTo(main_.get(), QPoint(0, 0)), control->size());
            QVERIFY2(!onWindow.intersects(buttonOnWindow), qPrintable(control->objectName()));
        }
        // The panels that appear over the results appear over the button too.
        const QObjectList siblings = output->children();
        for (const char* memo : {"helpMemo", "wrongMemo", "helpButtonOk"})
            QVERIFY2(siblings.indexOf(button) < siblings.indexOf(child(*main_, memo)), memo);
        const QObjectList top = main_->children();
        QVERIFY(top.indexOf(output) < top.indexOf(child(*main_, "filesPanel")));
    }

    void closing_the_main_window_closes_the_analysis_window_too() {
        AnalysisWindow* analysis = window();
        QVERIFY(analysis->isVisible());
        QTest::mouseClick(child(*main_, "closeButton"), Qt::LeftButton);
        QTest::mouseClick(child(*main_, "Button1"), Qt::LeftButton);
        QVERIFY(!main_->isVisible());
        QVERIFY(!analysis->isVisible());
        QVERIFY(!analysis->testAttribute(Qt::WA_QuitOnClose));
    }

    // ---- The pages beside the main window --------------------------------------------------

    void the_first_grid_is_nine_purchase_by_nine_selling_prices_of_net_return_around_the_screen() {
        QCOMPARE(in<QComboBox>("rowInput")->currentText(), QStringLiteral("Purchase price, $/cwt"));
        QCOMPARE(in<QComboBox>("columnInput")->currentText(), QStringLiteral("Selling price, $/cwt"));
        QCOMPARE(in<QComboBox>("gridResult")->currentText(), QStringLiteral("Net return (loss), $/hd"));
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
        QVERIFY(model().value(4, 0) < model().value(4, 8));
    }

    void the_choices_list_every_input_in_screen_order_and_every_result_by_its_caption() {
        for (const char* box : {"rowInput", "columnInput", "solveInput"}) {
            auto* choice = in<QComboBox>(box);
            QCOMPARE(choice->count(), kInputCount);
            QSet<int> slots;
            for (int i = 0; i < choice->count(); ++i) {
                const int slot = choice->itemData(i).toInt();
                slots.insert(slot);
                QCOMPARE(choice->itemText(i), ui::qText(gainwise::inputCaption(slot, FormatSettings{}).caption));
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
            for (const ResultSpec& result : kResults) {
                // The caption that stands on the result's line in the output panel.
                const auto* value = child<QLabel>(*main_, ui::qText(result.labelName));
                const auto* caption = child<QLabel>(*main_, ui::qText(result.captionLabelName));
                QCOMPARE(caption->y(), value->y());
                const int gap = caption->x() - value->geometry().right();
                QVERIFY(gap > 0 && gap < 40);  // right beside it, in the same column
                // Named as the caption table names it, with its unit.
                QCOMPARE(choice->itemText(static_cast<int>(result.result)),
                         ui::qText(gainwise::resultCaption(result.result, FormatSettings{}).caption));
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
        if (startup) {
            // Opened over the splash panel, before the start-up scenario is set.
            main_ = makeWindow();
            main_->show();
            window();
            QCOMPARE(model().grid().base, designPositions());
            pressSplashOk(*main_);
            QCOMPARE(main_->positions(), startupPositions());
        } else {
            window();
            chooseResult("gridResult", Result::CostOfGainPerLb);
            chooseResult("gridResult", Result::NetReturn);
            const QStringList rowsBefore = rowHeadings();
            if (change == "arrow") {
                QTest::keyClick(barOf(*main_, "purchWt"), Qt::Key_Right);
                QCOMPARE(main_->position(Slot::purchWt), 476);
            } else if (change == "typed") {
                replaceText(editOf(*main_, "penDays"), QStringLiteral("120"));
                QCOMPARE(main_->position(Slot::penDays), 120);
            } else if (change == "typed on axis") {
                replaceText(editOf(*main_, "purchPrice"), QStringLiteral("80"));
                // Between two rows: the nearest one is dashed, none is the scenario itself.
                QCOMPARE(model().mark(1, 4), GridModel::Mark::Nearest);
                QCOMPARE(markedCellText(), QStringLiteral("(none marked)"));
                replaceText(editOf(*main_, "purchPrice"), QStringLiteral("81"));
            } else {
                QVERIFY(QDir::setCurrent(folder.path()));
                const Positions saved = with(startupPositions(), Slot::pasGain, 150);
                const RecordBytes bytes = encodeRecord(ScenarioRecord{"lighter calves", saved});
                QFile file(QStringLiteral("Gainwise.dat"));
                QVERIFY(file.open(QIODevice::WriteOnly));
                file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
                file.close();
                QTest::mouseClick(child(*main_, "filesButton"), Qt::LeftButton);
                QTest::mouseClick(child(*main_, "openButton"), Qt::LeftButton);
                auto* list = child<gainwise::ui::ScenarioListBox>(*main_, "openListBox");
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->lineRect(0).center());
                QCOMPARE(main_->positions(), saved);
                QDir::setCurrent(QDir::tempPath());
            }
            // The chosen axes stay.
            QCOMPARE(rowHeadings(), rowsBefore);
            QCOMPARE(model().grid().result, Result::NetReturn);
        }
        verifyCellsAreTheBudgetsOfTheScenarioOnScreen();
        if (!startup) QCOMPARE(markedCellText(), returnLabel());
    }

    void values_are_typed_and_shown_with_the_main_windows_regional_settings() {
        main_ = std::make_unique<TForm1>(germanLike());
        main_->show();
        pressSplashOk(*main_);
        typeAxisValue("rowFirst", QStringLiteral("84,5"));
        typeAxisValue("rowLast", QStringLiteral("85,5"));
        // Eighths of a dollar become positions as typed values do: halves of a cent to even.
        QCOMPARE(rowHeadings(),
                 QStringList({"84,5", "84,62", "84,75", "84,88", "85", "85,12", "85,25", "85,38", "85,5"}));
        QCOMPARE(model().cellText(4, 4), QStringLiteral("-86,93 \u20AC"));
        QCOMPARE(model().cellText(4, 4), returnLabel());
        typeAxisValue("rowFirst", QStringLiteral("84.5"));
        QCOMPARE(in<QLabel>("rowMessage")->text(),
                 QStringLiteral("First value: '84.5' is not a valid floating point value"));
    }

    void export_pdf_writes_the_grid_as_a_handout_on_the_paper_of_the_regional_settings_data() {
        QTest::addColumn<QByteArray>("locale");
        QTest::addColumn<QString>("size");
        QTest::newRow("en_US: Letter") << QByteArray("en_US.UTF-8") << "612 x 792 pts (letter)";
        QTest::newRow("de_DE: A4") << QByteArray("de_DE.UTF-8") << "595 x 842 pts (A4)";
    }

    // The handout's head: the scenario's name, today's date, the result and its unit, the note,
    // and every input but the two on the axes with its value and unit.
    void export_pdf_writes_the_grid_as_a_handout_on_the_paper_of_the_regional_settings() {
        QFETCH(QByteArray, locale);
        QFETCH(QString, size);
        const std::string before = setlocale(LC_PAPER, nullptr);
        if (!setlocale(LC_PAPER, locale.constData())) QSKIP("the locale is not installed (localedef makes it)");
        const auto restore = qScopeGuard([&] { setlocale(LC_PAPER, before.c_str()); });

        replaceText(editOf(*main_, "penDays"), QStringLiteral("120"));
        AnalysisWindow* analysis = window();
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
        QVERIFY2(page[0].endsWith(child<QLabel>(*main_, "dateLabel")->text().trimmed()), qPrintable(page[0]));
        QCOMPARE(page[1].trimmed(), QStringLiteral("Producers' meeting, March 3"));
        QCOMPARE(page[2].trimmed(), QStringLiteral("Net return (loss), $/hd"));
        const QString words = page.join(QLatin1Char(' ')).simplified();
        // Assumptions: caption, value as the box shows it, unit.
        for (const char* assumption :
             {"Purchase weight, lb 475 lb per head", "Days on feed 120 days", "Death loss, % 10 %",
              "Facility repair, $ for the group 0 $ for the whole group of animals", "Number of head 100 head"})
            QVERIFY2(words.contains(QLatin1String(assumption)), assumption);
        // The axes' inputs are named once only, where the table varies them.
        QCOMPARE(words.count(QStringLiteral("Purchase price, $/cwt")), 1);
        QCOMPARE(words.count(QStringLiteral("Selling price, $/cwt")), 1);
        QVERIFY(words.contains(QStringLiteral("Down the rows: Purchase price, $/cwt ($ per cwt).")));

        const test::ToolRun info = test::runTool(QStringLiteral("pdfinfo"), {path});
        QVERIFY2(info.finished, qPrintable(info.problem));
        const QString text = QString::fromUtf8(info.output);
        QVERIFY2(text.contains(QRegularExpression(QStringLiteral("^Pages: +1$"), QRegularExpression::MultilineOption)),
                 qPrintable(text));
        QVERIFY2(text.contains(QRegularExpression(
                     QStringLiteral("^Page size: +") + QRegularExpression::escape(size) + QLatin1Char('$'),
                     QRegularExpression::MultilineOption)),
                 qPrintable(text));
    }

    void use_this_value_sets_the_input_as_the_users_own_move_and_everything_follows() {
        SolveTab* tab = solveTab();
        // The breakeven purchase price: a net return of 0.
        const std::int32_t answer = *tab->answer()->position;
        QVERIFY(answer != main_->position(Slot::purchPrice));
        const QString expectedBox = QString::fromStdString(displayText(answer, 100, dollarsWithParentheses()));

        // What the user's own move to that position does, on a twin window.
        auto twin = startedWindow();
        const int twinBefore = twin->cellupdateCount();
        barOf(*twin, "purchPrice")->setValue(answer);
        const int twinRecalculations = twin->cellupdateCount() - twinBefore;

        const QString expectedReturn = money(tab->answer()->value);
        const int before = main_->cellupdateCount();
        QTest::mouseClick(in("useValueButton"), Qt::LeftButton);
        QCOMPARE(main_->position(Slot::purchPrice), answer);
        QCOMPARE(editOf(*main_, "purchPrice")->text(), expectedBox);
        QCOMPARE(main_->cellupdateCount() - before, twinRecalculations);
        for (const char* label : {"returnLabel", "bepLabel", "costHdLabel"})
            QCOMPARE(child<QLabel>(*main_, label)->text(), child<QLabel>(*twin, label)->text());
        QCOMPARE(returnLabel(), expectedReturn);
        // The answer is worked out again on the new scenario; the grid follows when shown.
        QCoreApplication::sendPostedEvents();
        QCOMPARE(tab->answer()->position, answer);
        window()->tabs()->setCurrentWidget(grid());
        verifyCellsAreTheBudgetsOfTheScenarioOnScreen();
    }

    void use_this_value_reports_a_fault_as_the_users_move_does() {
        replaceText(editOf(*main_, "pasDays"), QStringLiteral("0"));
        // What the user's own move to no days on feed reports, on a twin window.
        auto twin = startedWindow();
        replaceText(editOf(*twin, "pasDays"), QStringLiteral("0"));
        barOf(*twin, "penDays")->setValue(0);
        const QStringList reported = errors_->messages;
        QVERIFY(!reported.isEmpty());
        errors_->messages.clear();

        solveTab();
        chooseInput("solveInput", Slot::penDays);
        chooseResult("solveResult", Result::TotalDays);
        replaceText(in<QLineEdit>("solveTarget"), QStringLiteral("0"));
        QTest::mouseClick(in("solveButton"), Qt::LeftButton);
        QCOMPARE(in<QLabel>("solveAnswer")->text(), QStringLiteral("Pen: days on feed: 0"));
        QTest::mouseClick(in("useValueButton"), Qt::LeftButton);
        QCOMPARE(main_->position(Slot::penDays), 0);
        QCOMPARE(errors_->messages, reported);
        errors_->messages.clear();
    }

    // ---- Keyboard and screen readers -------------------------------------------------------

    void every_control_has_a_name_and_tab_and_a_mnemonic_reach_it() {
        AnalysisWindow* analysis = window();
        QVERIFY(QTest::qWaitForWindowActive(analysis));
        for (QWidget* page : {static_cast<QWidget*>(grid()), static_cast<QWidget*>(solveTab())}) {
            analysis->tabs()->setCurrentWidget(page);
            QSet<QWidget*> reached;
            for (int press = 0; press < 60; ++press) {
                QVERIFY(QApplication::focusWidget());
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                reached.insert(QApplication::focusWidget());
            }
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
                if (!interactive || qobject_cast<QLineEdit*>(control->parentWidget()) ||
                    qobject_cast<QAbstractSpinBox*>(control->parentWidget()))
                    continue;  // a spin box's own line edit is the spin box
                const QString name = control->objectName();
                QVERIFY2(!control->accessibleName().isEmpty(),
                         qPrintable(name + QLatin1Char(' ') + control->metaObject()->className()));
                if (!control->isEnabled() || !(control->focusPolicy() & Qt::TabFocus)) continue;
                QVERIFY2(reached.contains(control), qPrintable(name));
                const bool ownMnemonic = qobject_cast<QAbstractButton*>(control) &&
                                         static_cast<QAbstractButton*>(control)->text().contains(QLatin1Char('&'));
                QVERIFY2(ownMnemonic || buddies.contains(control), qPrintable(name));
            }
        }
    }

    // Once Alt+R went to the rows' "from" box and to the Risk tab in turn, and to Reload on
    // Compare. Every tab there is, as it stands when shown.
    void no_two_controls_in_sight_share_an_alt_key_on_any_tab() {
        AnalysisWindow* analysis = window();
        QVERIFY(QTest::qWaitForWindowActive(analysis));
        QTabWidget* tabs = analysis->tabs();
        QVERIFY(tabs->count() >= 5);
        for (int tab = 0; tab < tabs->count(); ++tab) {
            tabs->setCurrentIndex(tab);
            QCoreApplication::processEvents();
            const QMultiMap<QString, QString> keys = altKeysInForce(*analysis);
            for (const QString& key : keys.uniqueKeys())
                QVERIFY2(keys.count(key) == 1, qPrintable(tabs->tabText(tab) + QStringLiteral(": ") + key +
                                                          QStringLiteral(" for ") + keys.values(key).join(", ")));
        }
        // And each tab's key reaches that tab from every other (Alt+R the Risk tab, as the README says).
        QWindow* handle = analysis->windowHandle();
        for (int from = 0; from < tabs->count(); ++from)
            for (int to = 0; to < tabs->count(); ++to) {
                tabs->setCurrentIndex(from);
                const QKeyCombination key = QKeySequence::mnemonic(tabs->tabText(to))[0];
                QTest::keyClick(handle, key.key(), key.keyboardModifiers());
                QVERIFY2(tabs->currentIndex() == to,
                         qPrintable(tabs->tabText(from) + QStringLiteral(" to ") + tabs->tabText(to)));
            }
        QStringList titles;
        for (int tab = 0; tab < tabs->count(); ++tab) titles << tabs->tabText(tab);
        QVERIFY(titles.contains(QStringLiteral("&Risk")));
    }

    // ---- The status line ------------------------------------------------------------------------

    void the_status_line_shows_the_main_windows_key_results_as_its_bars_move_data() {
        QTest::addColumn<QStringList>("changes");  // "stem=typed", or "stem+" for an arrow of its bar
        QTest::newRow("as it opens") << QStringList{};
        QTest::newRow("an arrow of a bar") << QStringList{"sellPrice+"};
        QTest::newRow("a value typed") << QStringList{"purchWt=400"};
        // The main window's labels that the faulting budget does not reach keep their texts.
        QTest::newRow("a budget that faults") << QStringList{"purchPrice=90", "pasDays=0", "penDays=0"};
    }

    void the_status_line_shows_the_main_windows_key_results_as_its_bars_move() {
        QFETCH(QStringList, changes);
        AnalysisWindow* analysis = window();
        for (const QString& change : changes) {
            if (change.endsWith(QLatin1Char('+'))) {
                barOf(*main_, qPrintable(change.chopped(1)))->triggerAction(QAbstractSlider::SliderSingleStepAdd);
            } else {
                const QStringList parts = change.split(QLatin1Char('='));
                replaceText(editOf(*main_, qPrintable(parts[0])), parts[1]);
            }
        }
        errors_->messages.clear();  // the fault, as the main window reports it
        const QString shown = analysis->statusLine()->resultsText();
        for (const auto& [label, result] :
             {std::pair{"returnLabel", Result::NetReturn}, std::pair{"bepLabel", Result::BreakevenPurchase},
              std::pair{"besLabel", Result::BreakevenSale}}) {
            const QString expected = ui::qText(resultCaption(result, main_->formatSettings()).caption) +
                                     QStringLiteral(": ") + child<QLabel>(*main_, label)->text().trimmed();
            QVERIFY2(shown.contains(expected), qPrintable(shown + QStringLiteral(" lacks ") + expected));
        }
        // In sight on every tab.
        for (int tab = 0; tab < analysis->tabs()->count(); ++tab) {
            analysis->tabs()->setCurrentIndex(tab);
            QVERIFY(analysis->statusLine()->isVisible());
        }
    }

    void while_a_market_plan_is_in_force_the_status_line_says_how_it_prices_and_holds_its_switch() {
        AnalysisWindow* analysis = window();
        ui::StatusLine* line = analysis->statusLine();
        ui::MarketPlanSource& source = analysis->marketPlan();
        QCOMPARE(line->planText(), QString());  // no plan: nothing to say or switch
        QVERIFY(!line->planSwitch()->isVisible());
        source.setPlan(readMarketPlan(kPlanJson));
        const auto priced = [&] {
            return ui::qText(
                pricedSaleLine(*source.pricingFor(main_->positions()), main_->positions(), main_->formatSettings()));
        };
        QVERIFY(line->planSwitch()->isVisible());
        QVERIFY(line->planSwitch()->isChecked());
        QVERIFY2(line->planText().startsWith(QStringLiteral("Priced by weight and season: $")),
                 qPrintable(line->planText()));
        QCOMPARE(line->planText(), priced());
        // It follows the bars: more days, another weight and another day.
        const QString before = line->planText();
        replaceText(editOf(*main_, "penDays"), QStringLiteral("150"));
        QVERIFY(line->planText() != before);
        QCOMPARE(line->planText(), priced());
        // The plan moves the grid away from the main window's net return.
        QVERIFY(markedCellText() != returnLabel());

        // Switched off for a comparison: every page prices as typed again.
        QTest::mouseClick(line->planSwitch(), Qt::LeftButton);
        QVERIFY(!source.switchedOn());
        QVERIFY(!source.inForce());
        QVERIFY(line->planSwitch()->isVisible());
        QVERIFY(!line->planText().contains(QStringLiteral("Priced by")));
        QCOMPARE(markedCellText(), returnLabel());
        QTest::mouseClick(line->planSwitch(), Qt::LeftButton);
        QVERIFY(source.inForce());
        QCOMPARE(line->planText(), priced());
        QVERIFY(markedCellText() != returnLabel());
    }

    // ---- Where the window opens ----------------------------------------------------------------

    // Run on several screens (see CMakeLists.txt), a small one at 150% too: where the screen has
    // room above or beside the output panel for a window of use, the main window's results stay
    // in sight, and the tabs scroll inside the window when it is smaller than they are.
    void the_window_opens_clear_of_the_main_windows_results() {
        main_->show();
        QVERIFY(QTest::qWaitForWindowExposed(main_.get()));
        AnalysisWindow* analysis = window();
        QVERIFY(QTest::qWaitForWindowExposed(analysis));
        const QRect place = analysis->frameGeometry();
        QVERIFY(main_->screen()->availableGeometry().contains(place));
        for (const auto& [name, where] : resultsOnScreen(*main_)) QVERIFY2(!place.intersects(where), qPrintable(name));
        // Of use: tall enough for lines of text, its tabs and status line in sight.
        QVERIFY(analysis->height() >= analysis->fontMetrics().height() * 16);
        QVERIFY(analysis->tabs()->tabBar()->isVisible());
        const QRect status(analysis->statusLine()->mapTo(analysis, QPoint(0, 0)), analysis->statusLine()->size());
        QVERIFY(analysis->rect().contains(status));
    }

    // Run on several screens (see CMakeLists.txt): the first place is on the screen, clear of the
    // output panel when the room above it holds the window's minimum size, else as low as allowed.
    void the_window_opens_on_the_screen_clear_of_the_output_panel_when_there_is_room() {
        main_->show();
        QVERIFY(QTest::qWaitForWindowExposed(main_.get()));
        AnalysisWindow* analysis = window();
        QVERIFY(QTest::qWaitForWindowExposed(analysis));
        const QRect free = main_->screen()->availableGeometry();
        const QRect panel = main_->outputPanelRect();
        const QRect place = analysis->frameGeometry();
        QVERIFY2(
            free.contains(place),
            qPrintable(
                QStringLiteral("%1,%2 %3x%4").arg(place.x()).arg(place.y()).arg(place.width()).arg(place.height())));
        const QSize frame = place.size() - analysis->geometry().size();
        const QSize minimum = analysis->minimumSize() + frame;
        if (panel.top() - free.top() >= minimum.height()) {
            QVERIFY(!place.intersects(panel));
        } else {
            QCOMPARE(place.top(), free.top());
            QCOMPARE(place.height(), minimum.height());  // as little of the panel as it can
        }
    }

    // Only on 1024x768 at QT_SCALE_FACTOR=1.5 (analysis_window_test_on_1024x768_at_150).
    void on_a_small_screen_at_a_large_scale_every_control_and_legend_can_be_reached() {
        if (qEnvironmentVariable("QT_SCALE_FACTOR") != QStringLiteral("1.5")) QSKIP("needs QT_SCALE_FACTOR=1.5");
        main_->show();
        AnalysisWindow* analysis = window();
        QVERIFY(QTest::qWaitForWindowExposed(analysis));
        QVERIFY(analysis->screen()->availableGeometry().contains(analysis->frameGeometry()));
        auto* scroller = analysis->findChild<QScrollArea*>(QStringLiteral("analysisScroller"));
        QVERIFY(scroller);
        QWidget* contents = scroller->widget();
        for (int tab = 0; tab < analysis->tabs()->count(); ++tab) {
            analysis->tabs()->setCurrentIndex(tab);
            QCoreApplication::processEvents();
            QWidget* page = analysis->tabs()->currentWidget();
            QVERIFY(contents->isAncestorOf(page));
            for (QWidget* control : page->findChildren<QWidget*>()) {
                const QString kind = QString::fromLatin1(control->metaObject()->className());
                const bool wanted = (control->focusPolicy() & Qt::TabFocus) || kind.endsWith(QStringLiteral("Legend"));
                if (!wanted || !control->isVisibleTo(page)) continue;
                bool insideAView = false;  // a cell editor or a header: the view scrolls it
                for (QWidget* up = control->parentWidget(); up && up != page; up = up->parentWidget())
                    insideAView = insideAView || qobject_cast<QAbstractScrollArea*>(up);
                if (insideAView) continue;
                // Not cut off by any widget around it, up to what the scroll area scrolls.
                for (QWidget* up = control->parentWidget(); up && up != contents->parentWidget();
                     up = up->parentWidget()) {
                    const QRect within(control->mapTo(up, QPoint(0, 0)), control->size());
                    QVERIFY2(up->rect().contains(within),
                             qPrintable(page->objectName() + QLatin1Char(' ') + control->objectName() +
                                        QLatin1Char(' ') + kind + QStringLiteral(" cut by ") + up->objectName()));
                }
            }
        }
    }

    // Run on several screens (see CMakeLists.txt), with a plan of three protections: at the
    // window's first size every caption of every tab is as high as its text, and no control lies
    // over another. (A page given less height than its wrapped text needs squeezed its rows: the
    // Protection tab's two-line captions were cut to one line.)
    void where_the_window_first_opens_every_tab_lays_its_controls_out_whole() {
        main_->show();
        AnalysisWindow* analysis = window();
        QVERIFY(QTest::qWaitForWindowExposed(analysis));
        analysis->marketPlan().setPlan(protectionExamplePlan());
        for (int tab = 0; tab < analysis->tabs()->count(); ++tab) {
            analysis->tabs()->setCurrentIndex(tab);
            // Showing a tab runs over a few turns of the event loop: its refresh, its new controls
            // shown, the layouts above it asked again. Let them all come round.
            for (int turn = 0; turn < 20; ++turn) QCoreApplication::processEvents();
            QWidget* page = analysis->tabs()->currentWidget();
            // The controls a user reads or works, each with its place on the page.
            std::vector<std::pair<QWidget*, QRect>> placed;
            for (QWidget* control : page->findChildren<QWidget*>()) {
                const bool leaf = qobject_cast<QLabel*>(control) || qobject_cast<QLineEdit*>(control) ||
                                  qobject_cast<QAbstractButton*>(control) || qobject_cast<QComboBox*>(control) ||
                                  qobject_cast<QAbstractSpinBox*>(control);
                if (!leaf || !control->isVisibleTo(page)) continue;
                bool inside = false;  // part of a box, a view or another control
                for (QWidget* up = control->parentWidget(); up && up != page; up = up->parentWidget())
                    inside = inside || qobject_cast<QAbstractScrollArea*>(up) || qobject_cast<QComboBox*>(up) ||
                             qobject_cast<QAbstractSpinBox*>(up) || qobject_cast<QLineEdit*>(up);
                if (inside) continue;
                if (const auto* label = qobject_cast<QLabel*>(control); label && !label->wordWrap())
                    QVERIFY2(label->height() >= label->sizeHint().height(),
                             qPrintable(page->objectName() + QStringLiteral(": too low: ") + label->text()));
                placed.emplace_back(control, QRect(control->mapTo(page, QPoint(0, 0)), control->size()));
            }
            const auto named = [](const QWidget* control) {
                const auto* label = qobject_cast<const QLabel*>(control);
                return QString::fromLatin1(control->metaObject()->className()) + QLatin1Char(' ') +
                       (label ? label->text().simplified() : control->objectName());
            };
            for (std::size_t i = 0; i < placed.size(); ++i)
                for (std::size_t j = i + 1; j < placed.size(); ++j)
                    QVERIFY2(!placed[i].second.intersects(placed[j].second),
                             qPrintable(page->objectName() + QStringLiteral(": ") + named(placed[i].first) +
                                        QStringLiteral(" over ") + named(placed[j].first)));
        }
    }

    void mnemonics_arrow_keys_and_escape_work_as_a_keyboard_user_expects() {
        AnalysisWindow* analysis = window();
        QVERIFY(QTest::qWaitForWindowActive(analysis));
        QWindow* handle = analysis->windowHandle();
        const std::pair<Qt::Key, const char*> mnemonics[] = {
            {Qt::Key_D, "rowInput"},   {Qt::Key_O, "rowFirst"},    {Qt::Key_H, "rowLast"},
            {Qt::Key_V, "rowCount"},   {Qt::Key_A, "columnInput"}, {Qt::Key_M, "columnFirst"},
            {Qt::Key_U, "columnLast"}, {Qt::Key_L, "columnCount"}, {Qt::Key_W, "gridResult"},
            {Qt::Key_I, "gridView"},   {Qt::Key_B, "rowStep"},     {Qt::Key_Y, "columnStep"},
        };
        for (auto [key, name] : mnemonics) {
            QTest::keyClick(handle, key, Qt::AltModifier);
            QWidget* focused = QApplication::focusWidget();
            QVERIFY2(focused == in(name) || in(name)->isAncestorOf(focused), name);
        }
        QTest::keyClick(handle, Qt::Key_S, Qt::AltModifier);
        QCOMPARE(analysis->tabs()->currentWidget()->objectName(), QStringLiteral("solveTab"));
        QTest::keyClick(handle, Qt::Key_G, Qt::AltModifier);
        QCOMPARE(analysis->tabs()->currentWidget()->objectName(), QStringLiteral("gridTab"));

        QTableView* view = grid()->view();
        view->setFocus();
        view->setCurrentIndex(model().index(4, 4));
        QTest::keyClick(view, Qt::Key_Right);
        QTest::keyClick(view, Qt::Key_Down);
        QCOMPARE(view->currentIndex(), model().index(5, 5));
        QTest::keyClick(view, Qt::Key_Up);
        QTest::keyClick(view, Qt::Key_Left);
        QCOMPARE(view->currentIndex(), model().index(4, 4));

        QTest::keyClick(view, Qt::Key_Escape);
        QVERIFY(!analysis->isVisible());
        QVERIFY(main_->isVisible());
    }
};

QTEST_MAIN(AnalysisWindowTest)
#include "analysis_window_test.moc"
