#include "ui/main_window/accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QKeySequence>
#include <QPushButton>
#include <QShortcut>
#include <algorithm>
#include <cmath>

#include "model/inputs.h"
#include "model/model.h"
#include "ui/kit/controls.h"
#include "ui/kit/guard.h"
#include "ui/kit/text.h"
#include "ui/main_window/help_texts.h"
#include "ui/main_window/main_window.h"
#include "ui/main_window/scenario_list.h"

namespace gainwise::ui {

namespace {

// Each result's value label and the caption beside it that explains it, left column top to
// bottom, then the right column: the order in which the keyboard reaches the captions.
const std::pair<const char*, const char*> kResultCaptions[] = {
    {"saleWtlabel", "Label29"},      {"FeedConLabel", "Label31"},     {"ADGLabel", "Label51"},
    {"daysLabel", "Label33"},        {"ttlIntLabel", "Label35"},      {"costHdLabel", "Label39"},
    {"costGainTtlLabel", "Label37"}, {"costGainDayLabel", "Label41"}, {"costGainLbLabel", "Label43"},
    {"returnLabel", "Label45"},      {"bepLabel", "Label47"},         {"besLabel", "Label49"},
};

// Containers named by the heading they show.
const std::pair<const char*, const char*> kNamedByHeading[] = {
    {"Panel2", "Label6"},      {"Panel3", "Label11"},    {"Panel5", "Label50"},
    {"closePanel", "Label44"}, {"OpenPanel", "Label28"},
};
// Controls without a heading or caption of their own, named by what they hold.
const std::pair<const char*, const char*> kNamedByContent[] = {
    {"caseLabel", "Scenario"},
    {"dateLabel", "Date"},
    {"Panel1", "Purchase"},
    {"Panel4", "Costs"},
    {"filesPanel", "Files"},
    {"helpMemo", "Help"},
    {"wrongMemo", "Message"},
    {"openListBox", "Scenarios to open"},
    {"deleteListBox", "Scenarios to delete"},
    {"saveEdit", "Scenario name"},
};

// A label's text, readable by character as screen readers read text. A label with an
// accessible name of its own (a result, named by its caption) gives its text as its value.
// A caption that explains itself offers that as its "press" action.
class LabelAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit LabelAccessible(QWidget* label) : QAccessibleWidget(label, QAccessible::StaticText) {}

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text kind) const override {
        const bool named = !label()->accessibleName().isEmpty();
        switch (kind) {
        case QAccessible::Name: return named ? label()->accessibleName() : label()->text();
        case QAccessible::Value: return named ? label()->text() : QString();
        default: return QAccessibleWidget::text(kind);
        }
    }

    QStringList actionNames() const override {
        QStringList names = QAccessibleWidget::actionNames();
        if (helpLabel()) names.prepend(pressAction());
        return names;
    }
    void doAction(const QString& action) override {
        HelpLabel* help = helpLabel();
        if (action == pressAction() && help && help->onClick)
            help->onClick();
        else
            QAccessibleWidget::doAction(action);
    }

    // Read-only text: no selection, no caret.
    void selection(int, int* startOffset, int* endOffset) const override { *startOffset = *endOffset = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QString text(int startOffset, int endOffset) const override {
        return label()->text().mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return static_cast<int>(label()->text().size()); }
    QRect characterRect(int offset) const override {
        const QString text = label()->text();
        if (offset < 0 || offset >= text.size()) return {};
        const QFontMetrics metrics(label()->font());
        const QRect box = label()->contentsRect();
        int left = box.left();
        if (label()->alignment() & Qt::AlignRight) left = box.right() + 1 - metrics.horizontalAdvance(text);
        const QRect rect(left + metrics.horizontalAdvance(text.left(offset)), box.top(),
                         metrics.horizontalAdvance(text.at(offset)), metrics.height());
        return QRect(label()->mapToGlobal(rect.topLeft()), rect.size());
    }
    int offsetAtPoint(const QPoint& point) const override {
        for (int offset = 0; offset < characterCount(); ++offset)
            if (characterRect(offset).contains(point)) return offset;
        return -1;
    }
    void scrollToSubstring(int, int) override {}
    QString attributes(int, int* startOffset, int* endOffset) const override {
        *startOffset = 0;
        *endOffset = characterCount();
        return {};
    }

private:
    const QLabel* label() const { return static_cast<const QLabel*>(widget()); }
    HelpLabel* helpLabel() const { return dynamic_cast<HelpLabel*>(widget()); }
};

// An input's bar, valued in the units its edit box shows; setting the value moves the bar as
// the user would, with the same handling.
class BarAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit BarAccessible(QWidget* bar) : QAccessibleWidget(bar, QAccessible::ScrollBar) {}

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::ValueInterface) return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Value) return QString::number(inUnits(bar()->value()), 'g', 15);
        return QAccessibleWidget::text(kind);
    }

    QVariant currentValue() const override { return inUnits(bar()->value()); }
    void setCurrentValue(const QVariant& value) override {
        const double wanted = std::clamp(value.toDouble(), inUnits(bar()->minimum()), inUnits(bar()->maximum()));
        if (std::isnan(wanted)) return;
        bar()->setValue(positionFromValue(wanted, bar()->displayDivisor()));
    }
    QVariant maximumValue() const override { return inUnits(bar()->maximum()); }
    QVariant minimumValue() const override { return inUnits(bar()->minimum()); }
    QVariant minimumStepSize() const override { return inUnits(bar()->singleStep()); }

    QStringList actionNames() const override {
        return QStringList{increaseAction(), decreaseAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& action) override {
        if (action == increaseAction())
            bar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        else if (action == decreaseAction())
            bar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
        else
            QAccessibleWidget::doAction(action);
    }

private:
    StepperBar* bar() const { return static_cast<StepperBar*>(widget()); }
    double inUnits(int position) const { return position / static_cast<double>(bar()->displayDivisor()); }
};

QAccessibleInterface* accessibleFor(const QString& className, QObject* object) {
    if (!object || !object->isWidgetType()) return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    if (className == QLatin1String(FitLabel::staticMetaObject.className())) return new LabelAccessible(widget);
    if (className == QLatin1String(StepperBar::staticMetaObject.className())) return new BarAccessible(widget);
    if (className == QLatin1String(TForm1::staticMetaObject.className()) && widget->isWindow())
        return new QAccessibleWidget(widget, QAccessible::Window);
    // The window's panels: plain frames (or frames that size themselves) that group controls.
    if (object->metaObject() == &QFrame::staticMetaObject || object->metaObject() == &FitPanel::staticMetaObject)
        return new QAccessibleWidget(widget, QAccessible::Grouping);
    return nullptr;
}

// In the OPEN and DELETE lists an arrow key chooses the next line at once, as designed. So
// that the keyboard can choose any line, as a click can, Ctrl with an arrow, Home or End moves
// to a line without choosing it, and Enter chooses the line there (Space already does).
class ListKeys : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        auto* list = static_cast<ScenarioListBox*>(watched);
        const auto* key = static_cast<const QKeyEvent*>(event);
        const int last = list->count() - 1;
        const int row = list->currentRow();
        if (last < 0) return false;
        if (key->modifiers() == Qt::ControlModifier) {
            int target = row;
            switch (key->key()) {
            case Qt::Key_Up: target = std::max(0, row - 1); break;
            case Qt::Key_Down: target = std::min(last, row + 1); break;
            case Qt::Key_Home: target = 0; break;
            case Qt::Key_End: target = last; break;
            default: return false;
            }
            list->selectionModel()->setCurrentIndex(list->model()->index(target, 0), QItemSelectionModel::NoUpdate);
            list->scrollToLine(target);
            return true;
        }
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (enter && key->modifiers() == Qt::NoModifier && row >= 0) {
            list->selectionModel()->select(list->model()->index(row, 0), QItemSelectionModel::ClearAndSelect);
            return true;
        }
        return false;
    }
};

// The start-up panel: Enter or Escape anywhere on it acts as its OK. A focused button takes Enter
// itself; a key it leaves comes up to the panel.
class SplashKeys : public QObject {
public:
    SplashKeys(QPushButton* ok, QObject* parent) : QObject(parent), ok_(ok) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool acts = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Escape;
        if (!acts || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
        ok_->click();
        return true;
    }

private:
    QPushButton* ok_;
};

template <class T = QWidget>
T* find(const TForm1& window, const char* name) {
    return window.findChild<T*>(QString::fromLatin1(name));
}

QString helpTextOf(std::string_view captionLabel) { return qText(findHelpLabel(captionLabel)->helpText).simplified(); }

void showHelpOfFocus(TForm1& window) {
    if (!find(window, "OpenPanel")->isHidden()) return;  // nothing under the splash panel is in reach
    QWidget* focus = window.focusWidget();
    if (!focus) return window.helpButtonClick();
    if (dynamic_cast<HelpLabel*>(focus)) return window.helpLabelClick(focus->objectName());
    for (const InputSpec& input : kInputs)
        if (focus->objectName() == qText(input.editName) || focus->objectName() == qText(input.scrollBarName))
            return window.helpLabelClick(qText(input.captionLabelName));
    if (find(window, "filesPanel")->isAncestorOf(focus)) return window.filesPanelClick();
    window.helpButtonClick();
}

}  // namespace

void installAccessibleInterfaces() {
    static const bool installed = (QAccessible::installFactory(&accessibleFor), true);
    (void)installed;
}

void describeForAssistiveTechnology(TForm1& window) {
    for (const InputSpec& input : kInputs) {
        const QString caption = qText(input.caption);
        const QString help = helpTextOf(input.captionLabelName);
        auto* bar = window.findChild<StepperBar*>(qText(input.scrollBarName));
        auto* edit = window.findChild<QWidget*>(qText(input.editName));
        bar->setDisplayDivisor(input.displayDivisor);
        for (QWidget* control : {static_cast<QWidget*>(bar), edit}) {
            control->setAccessibleName(caption);
            control->setAccessibleDescription(help);
        }
        window.findChild<QWidget*>(qText(input.captionLabelName))->setAccessibleDescription(help);
    }
    for (auto [valueLabel, captionLabel] : kResultCaptions) {
        const QString help = helpTextOf(captionLabel);
        QWidget* value = find(window, valueLabel);
        value->setAccessibleName(qText(findHelpLabel(captionLabel)->caption));
        value->setAccessibleDescription(help);
        find(window, captionLabel)->setAccessibleDescription(help);
    }
    for (auto [control, heading] : kNamedByHeading)
        find(window, control)->setAccessibleName(find<QLabel>(window, heading)->text());
    for (auto [control, name] : kNamedByContent) find(window, control)->setAccessibleName(QString::fromUtf8(name));
}

void addKeyboardAccess(TForm1& window) {
    // The designed order ends with the cost panel (and the exit question in it); the results'
    // captions come next, then the command buttons as they stand on screen.
    QWidget* previous = find(window, "Button2");
    for (auto [valueLabel, captionLabel] : kResultCaptions) {
        QWidget* caption = find(window, captionLabel);
        caption->setFocusPolicy(Qt::TabFocus);  // a click shows help and leaves the focus alone
        QWidget::setTabOrder(previous, caption);
        previous = caption;
    }
    QWidget::setTabOrder(find(window, "closeButton"), find(window, "Button4"));

    for (const char* list : {"openListBox", "deleteListBox"})
        find(window, list)->installEventFilter(new ListKeys(find(window, list)));

    // Enter presses the focused button as Space does; an input box keeps Enter to itself.
    for (QPushButton* button : window.findChildren<QPushButton*>()) button->setAutoDefault(true);
    QWidget* splash = find(window, "OpenPanel");
    splash->installEventFilter(new SplashKeys(find<QPushButton>(window, "openOKbutton"), splash));

    find(window, "openOKbutton")->setFocus();

    auto* help = new QShortcut(QKeySequence(Qt::Key_F1), &window);
    help->setContext(Qt::WindowShortcut);
    QObject::connect(help, &QShortcut::activated, &window, [&window] { guarded([&] { showHelpOfFocus(window); }); });
}

}  // namespace gainwise::ui
