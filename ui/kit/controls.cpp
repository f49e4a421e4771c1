#include "ui/kit/controls.h"

#include <QAccessible>
#include <QChildEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyleOptionFocusRect>
#include <QStylePainter>
#include <algorithm>
#include <limits>

namespace gainwise::ui {

StepperBar* StepperBar::pressed_ = nullptr;

StepperBar::StepperBar(QWidget* parent) : QScrollBar(Qt::Horizontal, parent) { setFocusPolicy(Qt::StrongFocus); }

void StepperBar::stopActiveRepeat() {
    if (!pressed_) return;
    pressed_->setRepeatAction(SliderNoAction);
    pressed_->setSliderDown(false);
    pressed_ = nullptr;
}

void StepperBar::keyPressEvent(QKeyEvent* event) {
    SliderAction action = SliderNoAction;
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Up: action = SliderSingleStepSub; break;
    case Qt::Key_Right:
    case Qt::Key_Down: action = SliderSingleStepAdd; break;
    case Qt::Key_PageUp: action = SliderPageStepSub; break;
    case Qt::Key_PageDown: action = SliderPageStepAdd; break;
    case Qt::Key_Home: action = SliderToMinimum; break;
    case Qt::Key_End: action = SliderToMaximum; break;
    default: QScrollBar::keyPressEvent(event); return;
    }
    triggerAction(action);
    event->accept();
}

void StepperBar::mousePressEvent(QMouseEvent* event) {
    pressed_ = this;
    QScrollBar::mousePressEvent(event);
}

void StepperBar::mouseReleaseEvent(QMouseEvent* event) {
    if (pressed_ == this) pressed_ = nullptr;
    QScrollBar::mouseReleaseEvent(event);
}

void liftLengthLimit(QLineEdit* edit) { edit->setMaxLength(std::numeric_limits<int>::max()); }

InputEdit::InputEdit(QWidget* parent) : QLineEdit(parent) {
    liftLengthLimit(this);
    // textEdited comes before textChanged; both read the box itself, since a handler run by
    // textEdited may already have rewritten it when textChanged reports the older text.
    connect(this, &QLineEdit::textEdited, this, [this] {
        if (text() == lastText_) return;
        lastText_ = text();
        Q_EMIT userChangedText();
    });
    connect(this, &QLineEdit::textChanged, this, [this] { lastText_ = text(); });
}

FitLabel::FitLabel(Anchor anchor, QWidget* parent) : QLabel(parent), anchor_(anchor) {
    setTextFormat(Qt::PlainText);
    setAlignment(anchor == Anchor::Right ? Qt::AlignRight | Qt::AlignTop : Qt::AlignLeft | Qt::AlignTop);
}

void FitLabel::setDisplayText(const QString& text) {
    if (text == this->text()) return;
    const QString before = this->text();
    setText(text);
    // QLabel itself tells screen readers only of a new name, and not when the label has an
    // accessible name of its own (a result is named by its caption; its text is its value).
    if (QAccessible::isActive()) {
        QAccessibleTextUpdateEvent event(this, 0, before, text);
        QAccessible::updateAccessibility(&event);
    }
    // One user action may rewrite a label many times (start-up: 42 times); measuring the
    // text once, when the event loop comes back, is enough.
    if (fitPending_) return;
    fitPending_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            fitPending_ = false;
            fitToText();
        },
        Qt::QueuedConnection);
}

void HelpLabel::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        event->accept();
        if (onClick) onClick();
        return;
    default: FitLabel::keyPressEvent(event);
    }
}

void HelpLabel::paintEvent(QPaintEvent* event) {
    FitLabel::paintEvent(event);
    if (!hasFocus()) return;
    QStylePainter painter(this);
    QStyleOptionFocusRect option;
    option.initFrom(this);
    option.backgroundColor = palette().color(backgroundRole());
    painter.drawPrimitive(QStyle::PE_FrameFocusRect, option);
}

void FitLabel::placeAt(int fixedEdgeX, int top) {
    fixedEdge_ = fixedEdgeX;
    move(x(), top);
    fitToText();
}

void FitLabel::fitToText() {
    const QSize size = sizeHint();
    const int left = anchor_ == Anchor::Right ? fixedEdge_ - size.width() : fixedEdge_;
    setGeometry(left, y(), size.width(), size.height());
}

void FitPanel::setDesignGeometry(const QRect& rect) {
    design_ = rect;
    fitToContents();
}

void FitPanel::fitToContents() {
    if (design_.isNull()) return;  // not placed yet
    QRect wanted = design_;
    const QRect children = childrenRect();  // hidden children left out
    if (!children.isNull()) {
        wanted.setWidth(std::max(design_.width(), children.right() + 1 + frameWidth()));
        wanted.setHeight(std::max(design_.height(), children.bottom() + 1 + frameWidth()));
    }
    if (geometry() != wanted) setGeometry(wanted);
}

void FitPanel::childEvent(QChildEvent* event) {
    if (event->added() && event->child()->isWidgetType()) event->child()->installEventFilter(this);
    QFrame::childEvent(event);
}

bool FitPanel::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide: fitToContents(); break;
    default: break;
    }
    return QFrame::eventFilter(watched, event);
}

}  // namespace gainwise::ui
