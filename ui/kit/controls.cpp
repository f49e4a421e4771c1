#include "ui/kit/controls.h"

#include <QAccessible>
#include <QApplication>
#include <QChildEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionFocusRect>
#include <QStyleOptionFrame>
#include <QStylePainter>
#include <algorithm>
#include <limits>
#include <utility>

#include "ui/kit/product_settings.h"
#include "ui/kit/text.h"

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

void StepperBar::paintEvent(QPaintEvent* event) {
    QScrollBar::paintEvent(event);
    if (!hasFocus()) return;
    QPainter painter(this);
    drawFocusMark(painter, *this, rect());
}

void drawFocusMark(QPainter& painter, const QWidget& widget, const QRect& rect, int width) {
    const QColor colour = widget.palette().color(QPalette::Active, QPalette::Highlight);
    for (int inset = 0; inset < width; ++inset) {
        const QRect ring = rect.adjusted(inset, inset, -inset, -inset);
        painter.fillRect(QRect(ring.left(), ring.top(), ring.width(), 1), colour);
        painter.fillRect(QRect(ring.left(), ring.bottom(), ring.width(), 1), colour);
        painter.fillRect(QRect(ring.left(), ring.top(), 1, ring.height()), colour);
        painter.fillRect(QRect(ring.right(), ring.top(), 1, ring.height()), colour);
    }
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
    connect(this, &QLineEdit::textChanged, this, [this] {
        lastText_ = text();
        fitFont();
    });
}

namespace {

// The font a widget takes from its parent.
QFont inheritedFont(const QWidget& widget) {
    return widget.parentWidget() ? widget.parentWidget()->font() : QApplication::font();
}

// Where `font` is too large for `text` to take at most `room` pixels (as `width` measures
// it), the largest smaller pixel size at which it fits; 1 at the least.
template <class Width>
QFont shrunkToFit(QFont font, int room, Width width) {
    while (font.pixelSize() > 1 && width(QFontMetrics(font)) > room) font.setPixelSize(font.pixelSize() - 1);
    return font;
}

// Back to the parent's font where another was set.
void inheritFont(QWidget& widget) {
    if (widget.testAttribute(Qt::WA_SetFont)) widget.setFont(QFont());
}

}  // namespace

int InputEdit::textRoom() const {
    QStyleOptionFrame option;
    initStyleOption(&option);
    const QRect contents =
        style()->subElementRect(QStyle::SE_LineEditContents, &option, this).marginsRemoved(textMargins());
    // QLineEdit keeps 2 pixels free on either side of its text, and the cursor takes one more.
    constexpr int kLineEditMargins = 2 * 2 + 1;
    return contents.width() - kLineEditMargins;
}

void InputEdit::resizeEvent(QResizeEvent* event) {
    QLineEdit::resizeEvent(event);
    fitFont();
}

void InputEdit::fitFont() {
    const QString shown = text();
    const QFont base = inheritedFont(*this);
    const int room = textRoom();
    const auto width = [&](const QFontMetrics& metrics) { return metrics.horizontalAdvance(shown); };
    if (shown.isEmpty() || room <= 0 || width(QFontMetrics(base)) <= room) {
        inheritFont(*this);
        return;
    }
    const QFont fitted = shrunkToFit(base, room, width);
    if (!testAttribute(Qt::WA_SetFont) || font() != fitted) setFont(fitted);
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

namespace {

// How a label without a frame or an indent lays out its plain text; centring only rounds, the
// size is the same.
int plainTextFlags(const QLabel& label) { return int(label.alignment()) & ~(Qt::AlignVCenter | Qt::AlignHCenter); }

}  // namespace

QSize HelpLabel::sizeHint() const {
    const QMargins margins = contentsMargins();
    const int extra = 2 * margin();
    const int room = 2000 - extra - margins.left() - margins.right();
    const QRect text = fontMetrics().boundingRect(0, 0, room, 2000, plainTextFlags(*this), this->text());
    return QSize(text.width() + extra + margins.left() + margins.right(),
                 text.height() + extra + margins.top() + margins.bottom())
        .expandedTo(minimumSize());
}

void HelpLabel::paintEvent(QPaintEvent*) {
    {
        QPainter painter(this);
        drawFrame(&painter);
        QStyleOption option;
        option.initFrom(this);
        const QRect textRect = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
        const int direction = text().isRightToLeft() ? Qt::TextForceRightToLeft : Qt::TextForceLeftToRight;
        style()->drawItemText(&painter, textRect, int(alignment()) | direction, option.palette, isEnabled(), text(),
                              foregroundRole());
    }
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

void FitLabel::setLeftLimit(int x) {
    leftLimit_ = x;
    fitToText();
}

namespace {

// The width a label needs for `text` in `metrics`: the wider of the text's advance and the box
// QLabel lays it out in (each rounds its own way), and the label's margins.
int labelWidth(const QLabel& label, const QFontMetrics& metrics, const QString& text) {
    const QMargins margins = label.contentsMargins();
    const int laidOut = metrics.boundingRect(QRect(0, 0, 4000, 4000), int(label.alignment()), text).width();
    return std::max(metrics.horizontalAdvance(text), laidOut) + margins.left() + margins.right() + 2 * label.margin();
}

}  // namespace

void FitLabel::fitFont() {
    if (anchor_ != Anchor::Right || leftLimit_ < 0) return;
    const QString shown = text();
    const QFont base = inheritedFont(*this);
    const int room = fixedEdge_ - leftLimit_;
    const auto width = [&](const QFontMetrics& metrics) { return labelWidth(*this, metrics, shown); };
    if (width(QFontMetrics(base)) <= room) {
        inheritFont(*this);
        if (!toolTip().isEmpty()) setToolTip(QString());
        return;
    }
    const QFont fitted = shrunkToFit(base, room, width);
    if (!testAttribute(Qt::WA_SetFont) || font() != fitted) setFont(fitted);
    setToolTip(shown);
}

void FitLabel::fitToText() {
    fitFont();
    QSize size = sizeHint();
    if (leftLimit_ >= 0) size.setWidth(std::max(size.width(), labelWidth(*this, fontMetrics(), text())));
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

// ---- Waiting for the writers' lock ------------------------------------------------------

namespace {

class BusyBox : public BusyMessage {
public:
    explicit BusyBox(const QString& dataPath) {
        box_.setIcon(QMessageBox::Information);
        box_.setWindowTitle(qText(product::kApplicationTitle));
        box_.setText(QStringLiteral("Another program is writing %1. Waiting for it to finish...").arg(dataPath));
        box_.setStandardButtons(QMessageBox::Cancel);
        box_.setWindowModality(Qt::ApplicationModal);
        QObject::connect(&box_, &QMessageBox::finished, &box_, [this] { cancelled_ = true; });
        box_.show();
    }
    bool cancelled() override {
        // The box is application modal: the user's input reaches it and nothing else.
        QCoreApplication::processEvents();
        return cancelled_;
    }

private:
    QMessageBox box_;
    bool cancelled_ = false;
};

BusyMessageMaker& busyMessageMaker() {
    static BusyMessageMaker maker;
    return maker;
}

}  // namespace

BusyMessageMaker setBusyMessageMaker(BusyMessageMaker maker) {
    return std::exchange(busyMessageMaker(), std::move(maker));
}

struct LockWaitScope::State {
    QString dataPath;
    bool active = true;
    bool cursor = false;
    std::unique_ptr<BusyMessage> message;
};

LockWaitScope::LockWaitScope(QString dataPath) : state_(std::make_shared<State>()) {
    state_->dataPath = std::move(dataPath);
}

LockWaitScope::~LockWaitScope() {
    state_->active = false;
    state_->message.reset();
    if (state_->cursor) QGuiApplication::restoreOverrideCursor();
}

LockWait LockWaitScope::lockWait() const {
    return [state = state_](std::chrono::milliseconds waited) {
        if (!state->active) return false;
        if (!state->cursor) {
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
            state->cursor = true;
        }
        if (waited < kBusyMessageAfter) {
            // The cursor and the window are drawn; the user's input waits with the write.
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            return true;
        }
        if (!state->message) {
            const BusyMessageMaker& maker = busyMessageMaker();
            state->message = maker ? maker(state->dataPath) : std::make_unique<BusyBox>(state->dataPath);
        }
        return !state->message->cancelled();
    };
}

}  // namespace gainwise::ui

#include "moc_controls.cpp"
