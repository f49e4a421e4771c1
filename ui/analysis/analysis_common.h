// What the analysis window's pages share: the names of inputs and results as the main window
// shows them, values typed and shown as its boxes do, and the messages beside refused fields.
#pragma once

#include <QElapsedTimer>
#include <QString>
#include <QTableView>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string_view>
#include <vector>

#include "model/budget.h"
#include "model/inputs.h"
#include "model/model.h"
#include "ui/kit/text.h"

class QAbstractItemView;
class QComboBox;
class QLabel;
class QLineEdit;
class QWidget;

namespace gainwise::ui {

const InputSpec& inputSpec(int slot);
// The captions beside the input and the result on the main window, without their outer
// blanks (a result's also without doubled ones), as the command line names them too.
QString inputCaption(int slot);
QString resultCaption(Result result);
QString resultUnit(Result result);

// The 27 slots in the order the inputs stand on screen: purchase, pasture, pen, costs.
std::vector<int> inputsInScreenOrder();

// A heading for a narrow column: broken at blanks into lines of at most `longest` characters
// where it can be (a longer word keeps a line of its own).
QString inLines(const QString& heading, int longest);

// A table view whose copy keys copy what the window's Copy does (the cells with their headings),
// not only the current cell as Qt's own view does.
class CopyKeysTableView : public QTableView {
public:
    using QTableView::QTableView;
    std::function<void()> onCopy;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

// A CopyKeysTableView that paints changed cells at most once a frame: a dragged bar changes a
// table far more often than a screen can show, and painting a table costs more than computing
// it. The model itself is always up to date.
class FramedTableView : public CopyKeysTableView {
public:
    using CopyKeysTableView::CopyKeysTableView;
    static constexpr qint64 kFrameMs = 16;  // a frame at 60 per second

    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles) override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QElapsedTimer lastPaint_;
    bool framePending_ = false;
};

// What Copy takes from a table: the rows and columns of the selected cells, or every row and
// column when no cell is selected.
struct CopiedBlock {
    std::set<int> rows, columns;
};
CopiedBlock copiedBlock(const QAbstractItemView* view);

// Fills a choice box with the inputs (item data: the slot) or the results (item data: the
// Result as int), by caption; selects `selected`.
void fillInputChoices(QComboBox* box, int selected);
void fillResultChoices(QComboBox* box, Result selected);
int chosenSlot(const QComboBox* box);
Result chosenResult(const QComboBox* box);
void choose(QComboBox* box, int data);  // selects the item with this data, quietly

// A position as the input's box shows it ("85", "2.25").
QString boxText(int slot, std::int32_t position, const FormatSettings& settings);
// A result as its label shows it, without the leading blanks of its width.
QString resultText(Result result, double value, const FormatSettings& settings);

// A value typed for an input, read as the input's box reads it: the user's regional settings,
// then the box's range. A refusal carries the message the main window gives for it.
struct TypedValue {
    std::optional<double> value;
    QString refusal;
};
TypedValue readInputValue(const QString& text, int slot, const FormatSettings& settings);
// A number typed with the user's regional settings, any size.
TypedValue readNumber(const QString& text, const FormatSettings& settings);

// Marks a refused field: tinted, and described by the refusal for screen readers; an empty
// refusal clears the mark.
void markRefused(QLineEdit* field, const QString& refusal);
// A label that shows refusals beside their fields: plain text in a warning colour.
QLabel* makeMessageLabel(const QString& accessibleName, QWidget* parent);

}  // namespace gainwise::ui
