// The one window of Gainwise: the 27 inputs, the results, the command buttons and the
// panels that appear over them. Every control carries its name as its objectName.
#pragma once

#include <QHash>
#include <QKeySequence>
#include <QString>
#include <QWidget>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "model/inputs.h"
#include "model/model.h"
#include "report/report_printer.h"
#include "ui/kit/scenario_host.h"
#include "ui/kit/text.h"

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace gainwise {
class ScenarioFile;
struct ScenarioRecord;
namespace ui {
class FitLabel;
class HelpLabel;
class InputEdit;
class ScenarioListBox;
class StepperBar;
struct ControlLayout;
class AnalysisWindow;
}  // namespace ui
}  // namespace gainwise

class TForm1 : public QWidget, public gainwise::ui::ScenarioHost {
    Q_OBJECT
public:
    TForm1();
    // With explicit regional settings instead of the environment's.
    explicit TForm1(gainwise::FormatSettings settings, QWidget* parent = nullptr);
    ~TForm1() override;

    // Start-up and end.
    void FormCreate();         // scales the design to the screen
    void openOKbuttonClick();  // the start-up scenario
    void closeButtonClick();   // EXIT: asks first
    void Button1Click();       // "Yes": closes the window
    void Button2Click();       // "No"

    // The budget: reads the 27 bars, writes the date and the twelve results. Throws
    // gainwise::Error at a zero divisor, after writing the labels that came before it.
    void cellupdate();
    int cellupdateCount() const { return cellupdateCount_; }

    // The inputs. Setting a bar clamps the request and, when the position changes, runs the
    // bar's change handler at once (no guard of its own). Setting a box's text runs the
    // box's change handler at once under its own guard, when the text changes.
    void setBarPosition(int slot, std::int32_t request);
    void setEditText(int slot, const QString& text);
    void scrollBarChange(int slot);  // purchPriceScrollBarChange and its 26 siblings
    // Who wrote the box: the user's typing is held to the box's message ($1 at least for the
    // purchase price), the bar's own values are all taken.
    enum class Typing { ByUser, ByProgram };
    void editChange(int slot, Typing typing);  // purchPriceEditChange and its 26 siblings
    std::int32_t position(int slot) const override;
    gainwise::Positions positions() const override;

    // The scenario file and its panel.
    void filesButtonClick();
    void saveButtonClick();
    void saveButtonOkClick();
    void pleaseNameButtonClick();
    void openButtonClick();
    void openListBoxClick();
    void deleteButtonClick();
    void deleteListBoxClick();
    void Button3Click();
    // Loads one saved scenario as OPEN loads a record: the case label shows its name, the bars
    // are set in OPEN's order (each clamping its position), then the budget is computed. Throws
    // as OPEN does, at the step that fails. For windows that choose a record themselves.
    void openOnScreen(const gainwise::ScenarioRecord& record) override;
    // The data file the files panel works on.
    const std::string& scenarioFilePath() const override;

    // Help.
    void helpButtonClick();
    void Button4Click();
    void filesPanelClick();
    void helpLabelClick(const QString& labelName);  // Label1Click ... Label54Click
    void helpButtonOkClick();

    // The report.
    void printButtonClick();
    // The report's lines from the texts on screen, copied as they stand.
    std::vector<std::string> reportLines() const;
    // Replaces the print dialog's run (tests confirm or cancel it without a modal loop).
    void setPrintDialogRunner(gainwise::DialogRunner runner);

    // What-if: the analysis window, built the first time it is opened (the What-if button or
    // its shortcut), then shown beside this one. Null until then.
    void whatIfButtonClick();
    // (A template, so that only code that links the analysis module needs its class.)
    template <class Window = gainwise::ui::AnalysisWindow>
    Window* analysisWindow() const {
        return static_cast<Window*>(analysisWindow_);
    }
    static QKeySequence whatIfShortcut();
    // The regional settings the boxes and labels use.
    const gainwise::FormatSettings& formatSettings() const override { return settings_; }
    // Moves a bar as the user's own move does: its change handlers run under its guard.
    void moveBarAsUser(int slot, std::int32_t position) override;
    // What the analysis window sees of this one.
    gainwise::ui::ScenarioEvents& scenarioEvents() override { return scenarioEvents_; }
    QWidget* hostWidget() override { return this; }
    QRect outputPanelRect() const override;

    // Scaling: N = trunc(screen height / window height x 100) in extended precision; the
    // design is scaled by N/110, every edge rounded half away from zero.
    static int scalePercentFor(int screenHeight, int windowHeight);
    // The height rule's N for the designed window, where the window so scaled fits the
    // screen's width; elsewhere the largest N at which the scaled client width plus the
    // frame's side borders fits.
    static int scalePercentForScreen(QSize screen);
    static int scaleEdge(int designEdge, int percent);
    void scaleTo(int percent);
    static QSize screenSize();
    static int screenScalePercent();
    int scalePercent() const { return scalePercent_; }

Q_SIGNALS:
    // A bar's position changed, whatever moved it: the user, a typed value, OPEN, start-up.
    // Sent as the bar's change handler starts, before the recalculation.
    void inputsChanged();
    // This program saved or deleted a scenario in the data file.
    void scenariosChanged();

private:
    struct InputRow {
        const gainwise::InputSpec* spec = nullptr;
        gainwise::ui::StepperBar* bar = nullptr;
        gainwise::ui::InputEdit* edit = nullptr;
    };
    // What scaling needs to know of each control.
    struct Placed {
        QWidget* widget;
        int left, top, width, height;  // design; width 0 for self-sizing labels
        int fontPixels;                // 0: the parent's font
        bool rightAnchored;
    };

    void buildControls();
    QWidget* createControl(const gainwise::ui::ControlLayout& layout, QWidget* parent);
    void createInputRows(QWidget* panel, gainwise::InputGroup group);
    gainwise::ui::HelpLabel* makeHelpLabel(const QString& name, const QString& caption, QWidget* parent);
    void connectCommands();
    void setTabOrder();
    void connectWhatIf();
    void showHelp(const std::vector<std::string>& lines);
    void setShown(std::string_view name, bool visible) const;
    gainwise::ui::ScenarioListBox* openList() const;
    gainwise::ui::ScenarioListBox* deleteList() const;
    void loadScenario(const gainwise::ScenarioRecord& record);
    template <class T>
    T* control(std::string_view name) const {
        return qobject_cast<T*>(controls_.value(gainwise::ui::qText(name)));
    }

    gainwise::FormatSettings settings_;
    std::array<InputRow, gainwise::kInputCount> rows_{};
    std::array<gainwise::ui::FitLabel*, 13> budgetLabels_{};  // dateLabel, then the results
    QHash<QString, QWidget*> controls_;
    std::vector<Placed> placed_;
    int cellupdateCount_ = 0;
    int scalePercent_ = 110;

    QWidget* openPanel_ = nullptr;
    QWidget* closePanel_ = nullptr;
    QWidget* filesPanel_ = nullptr;
    QPlainTextEdit* wrongMemo_ = nullptr;
    QPlainTextEdit* helpMemo_ = nullptr;
    QPlainTextEdit* memo1_ = nullptr;
    QPushButton* helpButtonOk_ = nullptr;
    gainwise::ui::FitLabel* caseLabel_ = nullptr;

    std::unique_ptr<gainwise::ScenarioFile> scenarioFile_;
    gainwise::DialogRunner printDialogRunner_;

    gainwise::ui::ScenarioEvents scenarioEvents_;  // forwards inputsChanged and scenariosChanged
    QWidget* analysisWindow_ = nullptr;            // a child window, owned by Qt; loaded on first use
};
