/*
 * Turns slots, results and typed texts into what the analysis pages show, and back. Captions,
 * units and limits come from the model's tables through inputSpec and resultName, so the pages
 * repeat none of them. Choice boxes carry the slot or result as item data, which chosenSlot and
 * chosenResult read back. Typed text goes through readInputValue or readNumber, which turn the
 * model's exceptions into a TypedValue whose refusal can go to markRefused. The table views limit
 * repainting and redirect the copy keys.
 */
#include "ui/analysis/analysis_common.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QTimer>
#include <algorithm>

#include "model/result_names.h"
#include "model/typed_value.h"

namespace gainwise::ui {

namespace {

// A light tint that marks a refused field without hiding its text.
const QColor kRefusedFieldTint(255, 226, 222);
const QColor kRefusalText(176, 0, 32);

}  // namespace

// The access is checked: a slot past the end throws, and so does a negative one, which the cast
// turns into a very large index.
const InputSpec& inputSpec(int slot) { return kInputs.at(static_cast<std::size_t>(slot)); }

QString inputCaption(int slot) { return qText(inputSpec(slot).caption).trimmed(); }

QString resultCaption(Result result) { return qText(resultName(result).caption); }

QString resultUnit(Result result) { return qText(resultName(result).unit); }

// The qualification is needed: without gainwise:: the name would find this function itself and
// recurse without end.
std::vector<int> inputsInScreenOrder() { return gainwise::inputsInScreenOrder(); }

// Fills each line greedily, counting the joining blank. With longest 8, "Cost of gain per day"
// gives "Cost of", "gain per" (exactly 8) and "day". A word that is too long never causes an empty
// line before it, because only a line with text is broken.
QString inLines(const QString& heading, int longest) {
    QString lines, line;
    for (const QString& word : heading.split(QLatin1Char(' '))) {
        if (!line.isEmpty() && line.size() + 1 + word.size() > longest) {
            lines += line + QLatin1Char('\n');
            line.clear();
        }
        line += (line.isEmpty() ? QString() : QStringLiteral(" ")) + word;
    }
    return lines + line;
}

void FramedTableView::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles) {
    if (framePending_) return;  // the whole table is painted when the frame comes
    // Time is counted from the last paint, and a table never painted counts as due. A change 5 ms
    // after a paint waits 11 ms, and later changes in that wait are dropped because the pending
    // update covers the whole table.
    const qint64 since = lastPaint_.isValid() ? lastPaint_.elapsed() : kFrameMs;
    if (since >= kFrameMs) {
        QTableView::dataChanged(topLeft, bottomRight, roles);
        return;
    }
    framePending_ = true;
    // Passing this as context cancels the timer if the view is destroyed first. The model is asked
    // for its size only when the timer fires, since it may have been emptied meanwhile.
    QTimer::singleShot(kFrameMs - since, this, [this] {
        framePending_ = false;
        if (model()->rowCount() > 0 && model()->columnCount() > 0)
            QTableView::dataChanged(model()->index(0, 0),
                                    model()->index(model()->rowCount() - 1, model()->columnCount() - 1), {});
    });
}

void FramedTableView::paintEvent(QPaintEvent* event) {
    // Started before painting, so the time the paint takes counts towards the 16 ms.
    lastPaint_.start();
    QTableView::paintEvent(event);
}

void CopyKeysTableView::keyPressEvent(QKeyEvent* event) {
    // Without an onCopy the key falls through to Qt's own copying of the current cell.
    if (event->matches(QKeySequence::Copy) && onCopy) {
        onCopy();
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

// The view must have a model. Rows and columns are collected separately, so selecting (1,2) and
// (3,4) also takes in (1,4) and (3,2). The sets drop duplicates and keep both in ascending order.
CopiedBlock copiedBlock(const QAbstractItemView* view) {
    CopiedBlock block;
    for (const QModelIndex& index : view->selectionModel()->selectedIndexes()) {
        block.rows.insert(index.row());
        block.columns.insert(index.column());
    }
    if (block.rows.empty()) {
        for (int row = 0; row < view->model()->rowCount(); ++row) block.rows.insert(row);
        for (int column = 0; column < view->model()->columnCount(); ++column) block.columns.insert(column);
    }
    return block;
}

namespace {

// Long captions need not make the box, and so the window, wide: the box shows about 20
// characters and its list opens as wide as the longest caption.
void fitChoices(QComboBox* box) {
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(20);
    // Measures the items already in the list, so the box must be filled first.
    box->view()->setMinimumWidth(box->view()->sizeHintForColumn(0) + 2 * box->view()->frameWidth() + 16);
}

}  // namespace

void fillInputChoices(QComboBox* box, int selected) {
    // Adding the first item to an empty box makes it current, which would otherwise signal a
    // choice nobody made. The blocker inside choose restores the blocked state it found, so the
    // box stays quiet until this function returns.
    const QSignalBlocker quiet(box);
    for (int slot : inputsInScreenOrder()) box->addItem(inputCaption(slot), slot);
    fitChoices(box);
    choose(box, selected);
}

void fillResultChoices(QComboBox* box, Result selected) {
    const QSignalBlocker quiet(box);
    for (const ResultName& name : kResultNames) box->addItem(resultCaption(name.result), static_cast<int>(name.result));
    fitChoices(box);
    choose(box, static_cast<int>(selected));
}

// With no current item the data is invalid and toInt gives 0, which cannot be told from slot 0.
int chosenSlot(const QComboBox* box) { return box->currentData().toInt(); }
Result chosenResult(const QComboBox* box) { return static_cast<Result>(box->currentData().toInt()); }

void choose(QComboBox* box, int data) {
    const QSignalBlocker quiet(box);
    // Data that no item carries gives index -1, which leaves the box with nothing selected.
    box->setCurrentIndex(box->findData(data));
}

QString boxText(int slot, std::int32_t position, const FormatSettings& settings) {
    return QString::fromStdString(displayText(position, inputSpec(slot).displayDivisor, settings));
}

QString resultText(Result result, double value, const FormatSettings& settings) {
    return QString::fromStdString(formatResult(value, resultSpec(result).format, settings)).trimmed();
}

// Sets either a value or a refusal, so callers can test value alone. No range is applied.
TypedValue readNumber(const QString& text, const FormatSettings& settings) {
    try {
        return {textToFloat(text.toStdString(), settings), {}};
    } catch (const Error& error) {
        return {std::nullopt, QString::fromUtf8(error.what())};
    }
}

TypedValue readInputValue(const QString& text, int slot, const FormatSettings& settings) {
    // An empty field is no value here, where the box would read its empty-box text.
    if (text.isEmpty()) return readNumber(text, settings);
    const InputSpec& input = inputSpec(slot);
    try {
        // A value the input refuses is reported with its name and range lines; other errors bring
        // their own text.
        return {typedValue(input, text.toStdString(), settings), {}};
    } catch (const RefusedValue&) {
        return {std::nullopt, qText(input.nameLine) + QStringLiteral(": ") + qText(input.rangeLine)};
    } catch (const Error& error) {
        return {std::nullopt, QString::fromUtf8(error.what())};
    }
}

void markRefused(QLineEdit* field, const QString& refusal) {
    field->setAccessibleDescription(refusal);
    if (refusal.isEmpty()) {
        // A default palette drops the field's own colours, so it follows its parent and the style
        // again.
        field->setPalette(QPalette());
        return;
    }
    QPalette tinted = field->palette();
    tinted.setColor(QPalette::Base, kRefusedFieldTint);
    field->setPalette(tinted);
}

// The parent owns the label; without one the caller must delete it.
QLabel* makeMessageLabel(const QString& accessibleName, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);  // messages quote what the user typed
    label->setWordWrap(true);
    label->setAccessibleName(accessibleName);
    QPalette red = label->palette();
    red.setColor(QPalette::WindowText, kRefusalText);
    label->setPalette(red);
    return label;
}

}  // namespace gainwise::ui
