// Small widgets that behave the way the window needs where Qt's own differ.
#pragma once

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <functional>
#include <memory>

#include "storage/writer_lock.h"

namespace gainwise::ui {

// A small horizontal scroll bar used as a stepper: Left and Up lower the position, Right and
// Down raise it, Page Up lowers and Page Down raises by the page step, Home and End go to the
// ends. Qt's own mapping runs the other way for several of these. Takes keyboard focus, and
// shows it with a frame inside its edge (styles draw none on a scroll bar), so that the keys'
// target is in sight; its size and place stay as laid out.
class StepperBar : public QScrollBar {
    Q_OBJECT
public:
    explicit StepperBar(QWidget* parent = nullptr);

    // Ends a held arrow's auto-repeat: an error box must not be followed by another one
    // for every repeat step while the button is still down.
    static void stopActiveRepeat();

    // The input's display divisor k: screen readers hear the position in the units the edit
    // box shows (85 for a price at position 8500).
    void setDisplayDivisor(int divisor) { displayDivisor_ = divisor; }
    int displayDivisor() const { return displayDivisor_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    static StepperBar* pressed_;
    int displayDivisor_ = 1;
};

// The focus mark of a control its style draws none on: a frame of `width` pixels in the
// palette's highlight colour just inside `rect`.
void drawFocusMark(QPainter& painter, const QWidget& widget, const QRect& rect, int width = 2);

// Qt cuts a line edit's text at 32767 characters unless told otherwise; the window's boxes
// take text of any length.
void liftLengthLimit(QLineEdit* edit);

// An input's edit box. Takes text of any length. userChangedText() reports an edit by the user (a key, a deletion,
// cut, paste or undo) only when it leaves a different text: Qt's textEdited also fires when a
// paste or a key replaces a selection by the same text. Changes made with setText() are
// never reported.
//
// Its text shows whole: where the box is too narrow for it ("999999.99" in a box made for
// "85"), the box shrinks its font until the text fits, and takes its parent's font again once
// the text fits that.
class InputEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit InputEdit(QWidget* parent = nullptr);

    // The width the text takes inside the frame, and the width it has there.
    int textRoom() const;

Q_SIGNALS:
    void userChangedText();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void fitFont();

    QString lastText_;  // the text before the edit now under way
};

// A label that sizes itself to its text and keeps either its left or its right edge where
// it stands. Its text is never interpreted as markup.
//
// A right-anchored label given a left limit (setLeftLimit) never reaches past it: where its
// text is wider than the room between the limit and its fixed edge, it shrinks its font until
// the text fits, and the tooltip then carries the whole text. Its text stays whole, so screen
// readers hear all of it. With a text that fits, it has its parent's font and no tooltip.
class FitLabel : public QLabel {
    Q_OBJECT
public:
    enum class Anchor { Left, Right };
    explicit FitLabel(Anchor anchor, QWidget* parent = nullptr);

    // Sizes itself to the new text when the event loop next runs.
    void setDisplayText(const QString& text);
    // The fixed edge moves here (after scaling); the label is sized again.
    void placeAt(int fixedEdgeX, int top);
    // The leftmost x (in the parent) a right-anchored label may take; sized again.
    void setLeftLimit(int x);
    void fitToText();
    // True while the font is shrunk for a text wider than the room.
    bool shrunk() const { return testAttribute(Qt::WA_SetFont) && leftLimit_ >= 0; }

private:
    void fitFont();

    Anchor anchor_;
    int fixedEdge_ = 0;
    int leftLimit_ = -1;  // none
    bool fitPending_ = false;
};

// ---- Waiting for the writers' lock ------------------------------------------------------

// The message a write shows once it has waited 2 s for another writer: application modal,
// with Cancel. It goes when the object is destroyed.
class BusyMessage {
public:
    virtual ~BusyMessage() = default;
    // Called about every 50 ms while the wait goes on; lets the user act on the message and
    // returns true once Cancel was pressed.
    virtual bool cancelled() = 0;
};
using BusyMessageMaker = std::function<std::unique_ptr<BusyMessage>(const QString& dataPath)>;

// Replaces the message (tests press Cancel through their own); an empty maker restores the
// default box. Returns the previous maker.
BusyMessageMaker setBusyMessageMaker(BusyMessageMaker maker);

inline constexpr std::chrono::milliseconds kBusyMessageAfter{2000};

// One write's wait for the writers' lock of `dataPath`: from the first wait a busy cursor,
// past 2 s the busy message; Cancel gives up (the write then fails with "Data file busy:
// <path>" and writes nothing). The cursor is restored and the message closed when the scope
// ends, however the handler ends. lockWait() is meant for this one write: once the scope has
// ended it gives up at once.
class LockWaitScope {
public:
    explicit LockWaitScope(QString dataPath);
    ~LockWaitScope();
    LockWaitScope(const LockWaitScope&) = delete;
    LockWaitScope& operator=(const LockWaitScope&) = delete;

    LockWait lockWait() const;

private:
    struct State;
    std::shared_ptr<State> state_;
};

// Runs onClick for a left button pressed and released on the widget itself; clicks on its
// children stay theirs.
template <class Base>
class Clickable : public Base {
public:
    using Base::Base;
    std::function<void()> onClick;

protected:
    void mousePressEvent(QMouseEvent* event) override {
        pressed_ = event->button() == Qt::LeftButton;
        event->accept();
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        const bool click =
            pressed_ && event->button() == Qt::LeftButton && this->rect().contains(event->position().toPoint());
        pressed_ = false;
        event->accept();
        if (click && onClick) onClick();
    }

private:
    bool pressed_ = false;
};

// A caption that explains itself on a click, with the help cursor. Where it takes keyboard
// focus, Enter and Space explain it too, and a focus frame shows while it has the focus.
//
// A label the keyboard can reach gets a rich-text engine of Qt's own (a text document per label)
// to measure and paint its text with; a caption's one line of plain text needs none, so the
// caption measures and paints it as Qt does for a label the keyboard cannot reach, and looks the
// same either way.
class HelpLabel : public Clickable<FitLabel> {
public:
    explicit HelpLabel(QWidget* parent = nullptr) : Clickable<FitLabel>(Anchor::Left, parent) {
        setCursor(Qt::WhatsThisCursor);
    }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

// A panel that sizes itself to its contents: its design rectangle is the least it takes, and
// it grows to the right and downwards to hold every child it shows inside its border, also
// when a child's text or font makes that child larger than the layout foresaw.
class FitPanel : public QFrame {
    Q_OBJECT
public:
    explicit FitPanel(QWidget* parent = nullptr) : QFrame(parent) {}

    void setDesignGeometry(const QRect& rect);
    void fitToContents();

protected:
    void childEvent(QChildEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QRect design_;
};

// A panel whose free area reacts to a click.
using ClickPanel = Clickable<QFrame>;

// List lines of one fixed height, whatever the font asks for.
class FixedRowHeight : public QStyledItemDelegate {
public:
    FixedRowHeight(std::function<int()> height, QObject* parent)
        : QStyledItemDelegate(parent), height_(std::move(height)) {}
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        return {QStyledItemDelegate::sizeHint(option, index).width(), height_()};
    }

private:
    std::function<int()> height_;
};

}  // namespace gainwise::ui
