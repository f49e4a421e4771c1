/*
 * Builds the main window from the layout tables, connects the user's actions to the form's
 * commands, and writes the budget and the help texts to the screen. Each control goes into
 * controls_, where later steps find it by name, and into placed_, which keeps its design measures
 * for scaling. The tables therefore have to be worked through before commands and keyboard order
 * are connected. Signals and clicks connected here run their commands inside guarded. The bars
 * hold the input values: cellupdate reads all of them through positions() and writes the results
 * into budgetLabels_ by index.
 */
#include "ui/main_window/main_window.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>

#include "model/budget.h"
#include "storage/scenario_file.h"
#include "ui/kit/controls.h"
#include "ui/kit/guard.h"
#include "ui/kit/product_settings.h"
#include "ui/kit/text.h"
#include "ui/main_window/accessibility.h"
#include "ui/main_window/help_texts.h"
#include "ui/main_window/layout.h"
#include "ui/main_window/scenario_list.h"

using gainwise::InputGroup;
using gainwise::kInputs;
using namespace gainwise::ui;

namespace {

// The design's font at the window's scale.
QFont fontOf(const FontSpec& spec, int percent) {
    // Qt accepts only pixel sizes above zero, so the scaled size is held to at least 1. That also
    // covers a FontSpec that leaves its size at 0.
    QFont font(qText(spec.family));
    font.setPixelSize(std::max(1, TForm1::scaleEdge(spec.pixelSize, percent)));
    font.setBold(spec.bold);
    font.setItalic(spec.italic);
    return font;
}

// Scaled when the list's row delegate asks for it, not when the list is made.
constexpr int kListLineHeight = 22;  // design pixels

// The Windows "active border" grey the output panel was designed with.
const QColor kOutputPanelColor(180, 180, 180);

// Panel names without a case of their own count as Costs. In the layout table that is Panel4, so a
// further panel with input rows needs its own line here, or it would receive a second set of the
// cost inputs.
InputGroup groupOfPanel(std::string_view panel) {
    if (panel == "Panel1") return InputGroup::Purchase;
    if (panel == "Panel2") return InputGroup::Pasture;
    if (panel == "Panel3") return InputGroup::Pen;
    return InputGroup::Costs;
}

using Command = void (TForm1::*)();
// Pairs a control's name with the member function to run. The name has to match the layout table
// exactly, since it is the key for the lookup in controls_.
struct ControlCommand {
    const char* control;
    Command command;
};
// Commands run by a button's clicked signal. whatIfButton is the one button of the layout table
// not listed, so connectCommands leaves it alone.
const ControlCommand kButtonCommands[] = {
    {"openOKbutton", &TForm1::openOKbuttonClick}, {"closeButton", &TForm1::closeButtonClick},
    {"Button1", &TForm1::Button1Click},           {"Button2", &TForm1::Button2Click},
    {"filesButton", &TForm1::filesButtonClick},   {"saveButton", &TForm1::saveButtonClick},
    {"saveButtonOk", &TForm1::saveButtonOkClick}, {"pleaseNameButton", &TForm1::pleaseNameButtonClick},
    {"openButton", &TForm1::openButtonClick},     {"deleteButton", &TForm1::deleteButtonClick},
    {"Button3", &TForm1::Button3Click},           {"helpButton", &TForm1::helpButtonClick},
    {"Button4", &TForm1::Button4Click},           {"helpButtonOk", &TForm1::helpButtonOkClick},
    {"printButton", &TForm1::printButtonClick},
};
// Kept apart from the buttons because these run on a change of selection, not on a click, and the
// controls are of another class.
const ControlCommand kListCommands[] = {
    {"openListBox", &TForm1::openListBoxClick},
    {"deleteListBox", &TForm1::deleteListBoxClick},
};

// Keyboard order inside the input panels, panel by panel; the output panel's controls
// come between the pen panel and the cost panel.
const char* const kTabOrder[] = {
    "purchPriceScrollBar",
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
    "helpMemo",
    "wrongMemo",
    "helpButtonOk",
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
    "miscScrollBar",
};

}  // namespace

// Hands over to the other constructor, which does all the building, with no parent widget.
TForm1::TForm1() : TForm1(gainwise::FormatSettings::fromSystem()) {}

// The order of the steps matters. The scale comes first because fonts are made with it, then the
// controls, then whatever looks them up by name. The settings are moved into the member, so the
// parameter is spent once the body starts.
TForm1::TForm1(gainwise::FormatSettings settings, QWidget* parent) : QWidget(parent), settings_(std::move(settings)) {
    installAccessibleInterfaces();
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(qText(gainwise::product::kApplicationTitle));
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(true);
    // The design's "MS Sans Serif" is a Windows face; without a substitute fontconfig falls back
    // to a wider face of another family, loaded for one heading. Arial's stand-in takes its place.
    QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("Arial"));
    // Controls are made at the screen's scale at once: every font resolved twice, or changed
    // on a parent with all its children in place, would cost start-up time for nothing.
    scalePercent_ = screenScalePercent();
    setFont(fontOf(kWindowFont, scalePercent_));
    // The window is the first entry of placed_, ahead of all controls, so it is scaled from the
    // same list as they are.
    placed_.push_back({this, 0, 0, kDesignClientWidth, kDesignClientHeight, kWindowFont.pixelSize, false});
    buildControls();
    connectCommands();
    setTabOrder();
    describeForAssistiveTechnology(*this);
    addKeyboardAccess(*this);
    connectWhatIf();
    scenarioFile_ = std::make_unique<gainwise::ScenarioFile>();
    // Runs last because it scales the finished design, so everything listed in placed_ has to
    // exist by now.
    FormCreate();
}

// Defined here and not in the header, which only forward-declares ScenarioFile: the unique_ptr
// needs the complete type to delete it.
TForm1::~TForm1() = default;

void TForm1::buildControls() {
    for (const ControlLayout& layout : controlLayouts()) {
        // value() gives a null pointer for a name not yet in the table, and a widget made with a
        // null parent would be a window of its own. Parents therefore have to be listed first.
        QWidget* parent = layout.parent.empty() ? this : controls_.value(qText(layout.parent));
        if (layout.kind == ControlKind::InputRows) {
            createInputRows(parent, groupOfPanel(layout.parent));
            // Skips the registration below, which is why four marker rows can share the name
            // "inputs" without overwriting one another in controls_.
            continue;
        }
        QWidget* widget = createControl(layout, parent);
        widget->setObjectName(qText(layout.name));
        if (!layout.font.family.empty()) widget->setFont(fontOf(layout.font, scalePercent_));
        // Only -1 means no colour, so 0 would be a real black. Label28's 0x000080 becomes red 0,
        // green 0, blue 128.
        if (layout.font.color >= 0) {
            QPalette palette = widget->palette();
            palette.setColor(QPalette::WindowText, QColor::fromRgb(static_cast<QRgb>(layout.font.color)));
            widget->setPalette(palette);
        }
        // Shown controls need no call: they appear with their parent. Showing a label here
        // would size it to its text now and again after scaling.
        if (!layout.visibleAtStart) widget->hide();
        controls_.insert(qText(layout.name), widget);
        // A font size of 0 tells the scaling that the control has no font of its own and follows
        // its parent.
        placed_.push_back({widget, layout.left, layout.top, layout.width, layout.height,
                           layout.font.family.empty() ? 0 : layout.font.pixelSize,
                           layout.kind == ControlKind::ValueLabel});
    }
    // Labels have no window of their own in the design: they lie below their siblings. Among
    // themselves they keep the order they were made in, which screen readers present.
    for (auto placed = placed_.rbegin(); placed != placed_.rend(); ++placed)
        if (qobject_cast<QLabel*>(placed->widget)) placed->widget->lower();

    // These pointers spare later code the lookup. control() returns null when the name is unknown
    // or the widget is of another class, so a name or kind changed in the layout table has to be
    // followed here.
    openPanel_ = control<QWidget>("OpenPanel");
    closePanel_ = control<QWidget>("closePanel");
    filesPanel_ = control<QWidget>("filesPanel");
    wrongMemo_ = control<QPlainTextEdit>("wrongMemo");
    helpMemo_ = control<QPlainTextEdit>("helpMemo");
    memo1_ = control<QPlainTextEdit>("Memo1");
    helpButtonOk_ = control<QPushButton>("helpButtonOk");
    caseLabel_ = control<FitLabel>("caseLabel");
    // Index 0 is the date and result i sits at i + 1. cellupdate relies on this being the order in
    // which budgetTexts lists its texts.
    budgetLabels_[0] = control<FitLabel>("dateLabel");
    for (std::size_t i = 0; i < gainwise::kResults.size(); ++i)
        budgetLabels_[i + 1] = control<FitLabel>(gainwise::kResults[i].labelName);
}

// Returns the control unplaced; the caller records the design measures that scaling uses. Apart
// from help labels, which need their name for the click, naming is also left to the caller.
QWidget* TForm1::createControl(const ControlLayout& layout, QWidget* parent) {
    const QString text = qText(layout.text);
    switch (layout.kind) {
    case ControlKind::Label:
    case ControlKind::ValueLabel: {
        auto* label = new FitLabel(
            layout.kind == ControlKind::ValueLabel ? FitLabel::Anchor::Right : FitLabel::Anchor::Left, parent);
        label->setText(text);
        return label;
    }
    case ControlKind::HelpLabel:
        // The result is dereferenced untested, so each HelpLabel row of the layout needs an entry
        // of the same name in the help table.
        return makeHelpLabel(qText(layout.name), qText(gainwise::findHelpLabel(layout.name)->caption), parent);
    case ControlKind::Panel:
    case ControlKind::SplashPanel:
    case ControlKind::WhitePanel: {
        auto* panel = new QFrame(parent);
        panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
        panel->setLineWidth(layout.kind == ControlKind::Panel ? 2 : 1);
        panel->setAutoFillBackground(true);
        if (layout.kind == ControlKind::WhitePanel) {
            QPalette palette = panel->palette();
            palette.setColor(QPalette::Window, Qt::white);
            panel->setPalette(palette);
            panel->setBackgroundRole(QPalette::Window);  // the window's role would be inherited
        } else {
            panel->setBackgroundRole(QPalette::Button);
        }
        return panel;
    }
    case ControlKind::OutputPanel: {
        auto* panel = new FitPanel(parent);
        panel->setFrameStyle(QFrame::Box | QFrame::Plain);
        panel->setAutoFillBackground(true);
        QPalette palette = panel->palette();
        palette.setColor(QPalette::Window, kOutputPanelColor);
        panel->setPalette(palette);
        panel->setBackgroundRole(QPalette::Window);  // the window's role would be inherited
        return panel;
    }
    case ControlKind::FilesPanel: {
        auto* panel = new ClickPanel(parent);
        panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
        panel->setAutoFillBackground(true);
        panel->setBackgroundRole(QPalette::Button);
        panel->onClick = [this] { guarded([&] { filesPanelClick(); }); };
        return panel;
    }
    case ControlKind::Button: return new QPushButton(text, parent);
    case ControlKind::LineEdit: {
        auto* edit = new QLineEdit(parent);
        liftLengthLimit(edit);
        return edit;
    }
    case ControlKind::Memo:
    case ControlKind::WrapMemo: {
        auto* memo = new QPlainTextEdit(parent);
        memo->setPlainText(text);
        // Tab moves on through the window's order: a memo must not keep the keyboard.
        memo->setTabChangesFocus(true);
        if (layout.kind == ControlKind::WrapMemo) {
            memo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
            memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        } else {
            memo->setLineWrapMode(QPlainTextEdit::NoWrap);
        }
        return memo;
    }
    case ControlKind::ListBox: {
        auto* list = new gainwise::ui::ScenarioListBox(parent);
        // The delegate reads the scale through a function each time, so a later change of
        // scalePercent_ counts without a new delegate. It gets the list as its parent because
        // setItemDelegate does not take ownership.
        list->setItemDelegate(new FixedRowHeight([this] { return scaleEdge(kListLineHeight, scalePercent_); }, list));
        return list;
    }
    case ControlKind::InputRows: break;
    }
    // Reached only for InputRows, which buildControls handles before it calls this method. It
    // gives that path a valid return value.
    return new QWidget(parent);
}

// Called once for each panel that has input rows. Each call goes through the whole row table and
// builds the box, bar and caption of the inputs in its group.
void TForm1::createInputRows(QWidget* panel, InputGroup group) {
    for (const InputRowLayout& layout : inputRowLayouts()) {
        const gainwise::InputSpec& spec = *gainwise::findInput(layout.stem);
        if (spec.group != group) continue;
        // rows_ is indexed by the input's slot, not by its place on screen, so position() and the
        // handlers can go straight from slot to widgets.
        InputRow& row = rows_[static_cast<std::size_t>(spec.slot)];
        row.spec = &spec;

        row.edit = new InputEdit(panel);
        row.edit->setObjectName(qText(spec.editName));
        placed_.push_back({row.edit, layout.editLeft, layout.editTop, layout.editWidth, layout.editHeight, 0, false});

        row.bar = new StepperBar(panel);
        row.bar->setObjectName(qText(spec.scrollBarName));
        // The range has to be set before the value: a new scroll bar runs from 0 to 99, and a
        // design position of 500, say, would be cut to 99.
        row.bar->setRange(spec.min, spec.max);
        row.bar->setSingleStep(spec.smallChange);
        row.bar->setPageStep(spec.largeChange);
        // The signals are connected further down, so this first value runs no handler and starts
        // no calculation while other controls are still missing.
        row.bar->setValue(spec.designPosition);
        placed_.push_back({row.bar, layout.barLeft, layout.barTop, layout.barWidth, layout.barHeight, 0, false});

        HelpLabel* caption = makeHelpLabel(qText(spec.captionLabelName), qText(spec.caption), panel);
        placed_.push_back({caption, layout.captionLeft, layout.captionTop, 0, 0, 0, false});
        for (QWidget* widget :
             {static_cast<QWidget*>(row.edit), static_cast<QWidget*>(row.bar), static_cast<QWidget*>(caption)})
            controls_.insert(widget->objectName(), widget);

        // Copied so that the handlers below hold their own number; the loop's references are gone
        // by the time they run.
        const int slot = spec.slot;
        // User actions only: the program's own changes go through setBarPosition and
        // setEditText, which call the handlers directly.
        connect(row.bar, &QScrollBar::valueChanged, this, [this, slot] { guarded([&] { scrollBarChange(slot); }); });
        connect(row.edit, &InputEdit::userChangedText, this,
                [this, slot] { guarded([&] { editChange(slot, Typing::ByUser); }); });
    }
}

HelpLabel* TForm1::makeHelpLabel(const QString& name, const QString& caption, QWidget* parent) {
    auto* label = new HelpLabel(parent);
    label->setObjectName(name);
    label->setText(caption);
    // The name is captured by value and looked up on the click. Input captions and the result
    // captions of the output panel both come through here.
    label->onClick = [this, name] { guarded([&] { helpLabelClick(name); }); };
    return label;
}

void TForm1::connectCommands() {
    for (const ControlCommand& entry : kButtonCommands) {
        auto* button = control<QPushButton>(entry.control);
        const Command command = entry.command;
        // The lambda drops the checked flag that clicked sends, since the commands take no
        // argument.
        connect(button, &QPushButton::clicked, this, [this, command] { guarded([&] { (this->*command)(); }); });
    }
    for (const ControlCommand& entry : kListCommands) {
        const Command command = entry.command;
        // Filling and emptying the lists block their signals, so this is the user's doing; a
        // change that leaves no line selected chooses nothing, and the command does nothing.
        connect(control<gainwise::ui::ScenarioListBox>(entry.control),
                &gainwise::ui::ScenarioListBox::itemSelectionChanged, this,
                [this, command] { guarded([&] { (this->*command)(); }); });
    }
}

// Links neighbouring names pair by pair, from front to back. Each call moves the second widget
// directly behind the first, so the pairs have to run in this direction for the chain to hold.
void TForm1::setTabOrder() {
    for (std::size_t i = 1; i < std::size(kTabOrder); ++i)
        QWidget::setTabOrder(controls_.value(QString::fromLatin1(kTabOrder[i - 1])),
                             controls_.value(QString::fromLatin1(kTabOrder[i])));
}

// ---- Start-up and exit ----------------------------------------------------------------------

void TForm1::openOKbuttonClick() {
    openPanel_->hide();
    caseLabel_->setDisplayText(QStringLiteral("Default Screen"));
    // Replaces the design positions given in createInputRows with the start-up scenario, input by
    // input in the order of kInputs.
    for (const gainwise::InputSpec& input : kInputs) setBarPosition(input.slot, input.startupRequest);
}

void TForm1::closeButtonClick() {
    // Only brings up the question; the window closes in Button1Click.
    closePanel_->show();
    control<QWidget>("Button1")->setFocus();  // Yes: Enter or Space exits, Tab reaches No
}

void TForm1::Button1Click() { close(); }

void TForm1::Button2Click() { closePanel_->hide(); }

// ---- The budget ---------------------------------------------------------------------------

void TForm1::cellupdate() {
    // Counts each run, including one that ends in the exception below.
    ++cellupdateCount_;
    const gainwise::BudgetTexts texts = gainwise::budgetTexts(positions(), settings_);
    // Writes as many labels as there are texts. If a fault left only five, indexes 0 to 4 would
    // change and 5 to 12 would keep what they showed before.
    for (std::size_t i = 0; i < texts.labels.size(); ++i)
        budgetLabels_[i]->setDisplayText(QString::fromStdString(texts.labels[i].second));
    // Thrown after the loop so that the results worked out before the fault are already on screen.
    if (!texts.fault.empty()) throw gainwise::Error(texts.fault);
}

// The slot is not checked and has to lie between 0 and kInputCount - 1. The value comes from the
// bar, so text in a box counts only once it has moved the bar.
std::int32_t TForm1::position(int slot) const { return rows_[static_cast<std::size_t>(slot)].bar->value(); }

gainwise::Positions TForm1::positions() const {
    gainwise::Positions result{};
    for (int slot = 0; slot < gainwise::kInputCount; ++slot) result[static_cast<std::size_t>(slot)] = position(slot);
    return result;
}

// ---- Help ---------------------------------------------------------------------------------

void TForm1::showHelp(const std::vector<std::string>& lines) {
    helpMemo_->show();
    // Help texts share this one box, so the previous one has to go before the new lines are
    // appended. Each entry becomes a paragraph, and an empty one after the first leaves a blank
    // line.
    helpMemo_->clear();
    helpButtonOk_->show();
    for (const std::string& line : lines) helpMemo_->appendPlainText(QString::fromStdString(line));
}

void TForm1::helpButtonClick() { showHelp({std::string(gainwise::kGeneralInstructions)}); }

void TForm1::Button4Click() { showHelp(gainwise::aboutLines()); }

void TForm1::filesPanelClick() {
    // The files panel lies over the output panel, where the help box appears, and would cover most
    // of the text if it stayed open.
    filesPanel_->hide();
    showHelp({std::string(gainwise::kScenarioCommandsHelp)});
}

void TForm1::helpLabelClick(const QString& labelName) {
    // A label without an entry gives null, and the click then leaves the help area as it is.
    if (const gainwise::HelpLabelText* label = gainwise::findHelpLabel(labelName.toStdString()))
        showHelp({std::string(label->helpText)});
}

void TForm1::helpButtonOkClick() {
    helpMemo_->clear();
    helpMemo_->hide();
    helpButtonOk_->hide();
}

#include "moc_main_window.cpp"
