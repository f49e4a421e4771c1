/*
 * Shows one budget result as a table over two inputs, with a row of fields for each axis above it.
 * An edit in those fields first updates an Axis, the last accepted values, then writes it back to
 * the fields, and then calls refresh(). refresh() copies both axes and the host's positions into a
 * GridData, has the cells computed and gives the lot to the model. The column widths, legend, CSV,
 * copied cells and printed page are then read from the model, so they must come after setGrid(). A
 * refused entry changes neither the axis nor the grid.
 */
#include "ui/analysis/grid/grid_tab.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <memory>

#include "model/grid_csv.h"
#include "model/whatif.h"
#include "ui/analysis/common/captions.h"
#include "ui/analysis/common/choice_boxes.h"
#include "ui/analysis/common/handout.h"
#include "ui/analysis/common/labels.h"
#include "ui/analysis/common/market_plan_source.h"
#include "ui/analysis/common/table_views.h"
#include "ui/analysis/common/typed_values.h"
#include "ui/analysis/grid/grid_legend.h"
#include "ui/analysis/grid/grid_model.h"
#include "ui/analysis/grid/grid_printout.h"
#include "ui/analysis/grid/grid_view.h"
#include "ui/kit/guard.h"
#include "ui/kit/text.h"

namespace gainwise::ui {

namespace {

QString unitOf(int slot) { return qText(inputSpec(slot).unit); }

// A value as the axis fields show it: as the input's box would, once converted to a position.
QString valueText(int slot, double value, const FormatSettings& settings) {
    return boxText(slot, positionFromValue(value, inputSpec(slot).displayDivisor), settings);
}

}  // namespace

// Texts of one axis row. The stem starts the object names ("row" gives "rowFirst") and the words
// end the accessible names ("First value down the rows").
struct GridTab::AxisTexts {
    const char* name;        // object name stem: "row", "column"
    const char* inputLabel;  // with the mnemonic
    const char* fromLabel;
    const char* toLabel;
    const char* countLabel;
    const char* stepLabel;
    const char* words;  // "down the rows"
};

// Builds the widgets, gives both axes their starting values, connects the signals and fills the
// grid once, in that order. The signals come after the starting values so that setting up the
// fields does not run the edit handlers on a half-built page.
GridTab::GridTab(ScenarioHost& host, PageServices& services, QWidget* parent)
    : AnalysisPage(host, services, parent), settings_(host.formatSettings()) {
    setObjectName(QStringLiteral("gridTab"));
    setAccessibleName(QStringLiteral("Grid"));

    auto* axes = new QGridLayout;
    // The letter after each & is an Alt shortcut. The two rows, the result label and the grid
    // label use twelve different letters, since Qt treats a repeated one as ambiguous.
    buildAxisRow(axes, 0, rows_, {"row", "&Down the rows:", "fr&om", "t&hrough", "&values", "&by", "down the rows"});
    buildAxisRow(axes, 1, columns_,
                 {"column", "&Across the columns:", "fro&m", "thro&ugh", "va&lues", "b&y", "across the columns"});
    // Column 11 is the message, the last that buildAxisRow() fills: 0 to 9 are labels and fields,
    // 10 is a gap. It takes the spare width, so this number must follow when a field is added to
    // the row.
    axes->setColumnStretch(11, 1);

    resultChoice_ = new QComboBox(this);
    resultChoice_->setObjectName(QStringLiteral("gridResult"));
    resultChoice_->setAccessibleName(QStringLiteral("Result shown in the grid"));
    fillResultChoices(resultChoice_, Result::NetReturn);
    QLabel* resultLabel = buddyLabel("Result sho&wn:", resultChoice_, this);
    legend_ = new GridLegend(this);
    auto* resultRow = new QHBoxLayout;
    resultRow->addWidget(resultLabel);
    resultRow->addWidget(resultChoice_);
    resultRow->addSpacing(fontMetrics().averageCharWidth() * 3);
    resultRow->addWidget(legend_, 1);

    model_ = new GridModel(settings_, this);
    // onCopy belongs to FramedTableView while view_ is a plain QTableView, hence the local
    // pointer. The view's delegate keeps a reference to the model, so the model is made first.
    FramedTableView* view = makeGridView(*model_, this);
    view->onCopy = [this] { Q_EMIT copyRequested(); };
    view_ = view;
    QLabel* gridLabel = buddyLabel("Gr&id:", view_, this);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(axes);
    layout->addLayout(resultRow);
    layout->addLayout(makeNoteRow(QStringLiteral("gridNote"), this, &note_));
    layout->addWidget(gridLabel);
    layout->addWidget(view_, 1);

    // The two axes must start on different inputs: axisInputChosen() keeps them different from
    // then on by swapping them.
    rows_.axis = defaultAxis(Slot::purchPrice, 9);
    columns_.axis = defaultAxis(Slot::sellPrice, 9);
    showAxis(rows_);
    showAxis(columns_);

    connect(resultChoice_, &QComboBox::currentIndexChanged, this, [this] { guarded([&] { refresh(); }); });
    for (AxisControls* axis : {&rows_, &columns_}) {
        AxisControls* other = axis == &rows_ ? &columns_ : &rows_;
        connect(axis->input, &QComboBox::currentIndexChanged, this,
                [this, axis, other] { guarded([&] { axisInputChosen(*axis, *other); }); });
        for (QLineEdit* field : {axis->first, axis->last})
            connect(field, &QLineEdit::editingFinished, this,
                    [this, axis] { guarded([&] { axisValuesEdited(*axis); }); });
        // A new count keeps the ends and changes the step: 100 to 140 is 5 apart with 9 values and
        // 10 apart with 5.
        connect(axis->count, &QSpinBox::valueChanged, this,
                [this, axis] { guarded([&] { axisValuesEdited(*axis); }); });
        connect(axis->step, &QLineEdit::editingFinished, this,
                [this, axis] { guarded([&] { axisStepEdited(*axis); }); });
    }
    refresh();
}

GridTab::~GridTab() = default;

// Makes one axis's widgets and lays them out in the given row. It connects nothing and leaves the
// values empty; the constructor does both once the two rows exist.
void GridTab::buildAxisRow(QGridLayout* layout, int row, AxisControls& controls, const AxisTexts& texts) {
    const QString stem = QString::fromLatin1(texts.name);
    const QString words = QString::fromLatin1(texts.words);
    controls.input = new QComboBox(this);
    controls.input->setObjectName(stem + QStringLiteral("Input"));
    controls.input->setAccessibleName(QStringLiteral("Input ") + words);
    fillInputChoices(controls.input, row == 0 ? Slot::purchPrice : Slot::sellPrice);

    const int fieldWidth = fontMetrics().horizontalAdvance(QStringLiteral("00000.000"));
    auto field = [&](const char* suffix, const QString& name) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(stem + QString::fromLatin1(suffix));
        edit->setAccessibleName(name + QLatin1Char(' ') + words);
        edit->setMaximumWidth(fieldWidth);
        edit->setAlignment(Qt::AlignRight);
        return edit;
    };
    controls.first = field("First", QStringLiteral("First value"));
    controls.last = field("Last", QStringLiteral("Last value"));
    controls.count = new QSpinBox(this);
    controls.count->setObjectName(stem + QStringLiteral("Count"));
    controls.count->setAccessibleName(QStringLiteral("Number of values ") + words);
    // At least 2, because showStep() divides by the count less one. At 101 on both axes a refresh
    // computes 10,201 cells.
    controls.count->setRange(2, 101);
    controls.count->setKeyboardTracking(false);  // typing "101" is not first a grid of 10
    controls.step = field("Step", QStringLiteral("Step between the values"));
    controls.step->setToolTip(
        QStringLiteral("The values are centred on the input's value on screen, this step apart; a step is made round "
                       "(1, 2, 2.5 or 5 times a power of ten)"));
    controls.message = makeMessageLabel(QStringLiteral("Message on the values ") + words, this);
    controls.message->setObjectName(stem + QStringLiteral("Message"));

    // The row reads as a sentence, "Down the rows: ... from ... through ... 9 values by ...",
    // which is why the count stands before its label and the other fields after theirs.
    int column = 0;
    layout->addWidget(buddyLabel(texts.inputLabel, controls.input, this), row, column++);
    layout->addWidget(controls.input, row, column++);
    layout->addWidget(buddyLabel(texts.fromLabel, controls.first, this), row, column++);
    layout->addWidget(controls.first, row, column++);
    layout->addWidget(buddyLabel(texts.toLabel, controls.last, this), row, column++);
    layout->addWidget(controls.last, row, column++);
    layout->addWidget(controls.count, row, column++);
    layout->addWidget(buddyLabel(texts.countLabel, controls.count, this), row, column++);
    layout->addWidget(buddyLabel(texts.stepLabel, controls.step, this), row, column++);
    layout->addWidget(controls.step, row, column++);
    layout->addItem(new QSpacerItem(fontMetrics().averageCharWidth(), 0), row, column++);
    layout->addWidget(controls.message, row, column++);
}

// Turns a range of positions into the values the fields show, then spaces the count of positions
// between those values. With a divisor of 100, positions 12000 to 13000 become the values 120 to
// 130.
GridTab::Axis GridTab::axisOver(int slot, int count, PositionRange range) const {
    const double divisor = inputSpec(slot).displayDivisor;
    Axis axis;
    axis.slot = slot;
    axis.first = range.first / divisor;
    axis.last = range.last / divisor;
    axis.count = count;
    // The positions are what the grid is computed from, so they must be worked out again whenever
    // the slot, the ends or the count change; axisValuesEdited() does the same for typed ends.
    axis.positions = evenlySpacedPositions(slot, axis.first, axis.last, count);
    return axis;
}

GridTab::Axis GridTab::defaultAxis(int slot, int count) const {
    return axisOver(slot, count, defaultWhatIfRange(slot, host().position(slot), count));
}

GridTab::Axis GridTab::roundAxis(int slot, int count, double step) const {
    // The step is rounded before the range is built, so that the ends are laid out with the round
    // step and not with the one typed. A step of 0 asks for the input's own.
    step = roundWhatIfStep(slot, step);
    return axisOver(slot, count, roundWhatIfRange(slot, host().position(slot), count, step));
}

// Writes an accepted axis into its fields and clears the refusal marks and the message left from
// earlier entries. It does not compute the grid; the callers do that afterwards.
void GridTab::showAxis(AxisControls& controls) {
    const Axis& axis = controls.axis;
    choose(controls.input, axis.slot);
    controls.first->setText(valueText(axis.slot, axis.first, settings_));
    controls.last->setText(valueText(axis.slot, axis.last, settings_));
    showStep(controls);
    {
        // setValue() would emit valueChanged and run axisValuesEdited() in the middle of this,
        // reading the ends back from their rounded texts. The line edits need no such block, as
        // setText() does not emit editingFinished.
        const QSignalBlocker quiet(controls.count);
        controls.count->setValue(axis.count);
    }
    controls.first->setToolTip(qText(inputSpec(axis.slot).rangeLine));
    controls.last->setToolTip(qText(inputSpec(axis.slot).rangeLine));
    markRefused(controls.first, {});
    markRefused(controls.last, {});
    controls.message->clear();
}

void GridTab::showStep(AxisControls& controls) {
    const Axis& axis = controls.axis;
    // The ends may be typed from high to low: 140 to 100 with 9 values gives -5, shown as 5.
    // setText() also resets the box's modified flag, which axisStepEdited() relies on to tell a
    // typed step from a shown one.
    const double spacing = (axis.last - axis.first) / (axis.count - 1);
    controls.step->setText(valueText(axis.slot, std::fabs(spacing), settings_));
    markRefused(controls.step, {});
}

// Compares the choice with the other axis's accepted input, then shows the changed axis and
// computes the grid once for both outcomes.
void GridTab::axisInputChosen(AxisControls& changed, AxisControls& other) {
    const int slot = chosenSlot(changed.input);
    if (slot == other.axis.slot) {
        // One input cannot vary both ways: the two axes change places.
        std::swap(changed.axis, other.axis);
        // The whole Axis moves, range and count included. If the rows have 9 purchase prices and
        // the columns 5 sell prices, choosing the sell price for the rows leaves 5 sell prices
        // down and 9 purchase prices across.
        showAxis(other);
    } else {
        // The count stays, but the old ends were values of another input, so the range is laid out
        // afresh around the new input's position.
        changed.axis = roundAxis(slot, changed.axis.count, 0);  // the input's own step, made round
    }
    showAxis(changed);
    refresh();
}

// Takes over the two ends and the count together or not at all.
void GridTab::axisValuesEdited(AxisControls& controls) {
    const int slot = controls.axis.slot;
    const TypedValue first = readInputValue(controls.first->text(), slot, settings_);
    const TypedValue last = readInputValue(controls.last->text(), slot, settings_);
    // Both fields are marked before the early return, so two bad values are both tinted although
    // the message names just the first.
    markRefused(controls.first, first.refusal);
    markRefused(controls.last, last.refusal);
    if (!first.value || !last.value) {
        // The grid keeps its last good state until the values are put right.
        controls.message->setText(!first.value ? QStringLiteral("First value: ") + first.refusal
                                               : QStringLiteral("Last value: ") + last.refusal);
        return;
    }
    controls.message->clear();
    Axis& axis = controls.axis;
    axis.first = *first.value;
    axis.last = *last.value;
    // The count is read from its box here, so one changed while an end was refused takes effect as
    // soon as both ends can be read.
    axis.count = controls.count->value();
    axis.positions = evenlySpacedPositions(slot, axis.first, axis.last, axis.count);
    showStep(controls);  // the typed range sets the step: the box says which
    refresh();
}

void GridTab::axisStepEdited(AxisControls& controls) {
    // Leaving the box as it was shown is no new step: a range typed before stays.
    if (!controls.step->isModified()) return;
    // Read without the slot, unlike the ends: a step is a distance between values, not a value of
    // the input itself.
    const TypedValue step = readNumber(controls.step->text(), settings_);
    const QString refusal = !step.value        ? step.refusal
                            : *step.value <= 0 ? QStringLiteral("the step must be above zero")
                                               : QString();
    markRefused(controls.step, refusal);
    if (!refusal.isEmpty()) {
        controls.message->setText(QStringLiteral("Step: ") + refusal);
        // The refused text stays in the box and still counts as modified, so it is checked again
        // the next time editing finishes there.
        return;
    }
    // Uses the count in the box, not the axis's: a count changed while an end was refused is not
    // yet in the axis. The ends are replaced, so a refused end is put right here too.
    controls.axis = roundAxis(controls.axis.slot, controls.count->value(), *step.value);
    showAxis(controls);
    refresh();
}

void GridTab::refresh() {
    GridData grid;
    // One copy of the positions serves the pricing, the scenario and the cells, so the framed
    // scenario and the table around it belong to the same state of the main window.
    grid.base = host().positions();
    grid.rowSlot = rows_.axis.slot;
    grid.columnSlot = columns_.axis.slot;
    grid.rowPositions = rows_.axis.positions;
    grid.columnPositions = columns_.axis.positions;
    grid.result = chosenResult(resultChoice_);
    // An empty result is passed on as a null pointer. Otherwise the pointer is to this local,
    // which must outlive both calls below.
    const std::optional<SalePricing> pricing = services().marketPlan().pricingFor(grid.base);
    grid.scenario = computeBudget(grid.base, pricing ? &*pricing : nullptr);
    grid.cells = budgetGrid(grid.base, grid.rowSlot, grid.rowPositions, grid.columnSlot, grid.columnPositions,
                            pricing ? &*pricing : nullptr);
    model_->setGrid(std::move(grid));
    // Both calls read the model, so they follow setGrid(); the local grid has been moved from and
    // must not be read any more.
    resizeColumns();
    describe();
}

// One width for every column, from the longest text a cell or heading shows: the longest
// value text comes from the lowest or the highest value.
void GridTab::resizeColumns() {
    const QFontMetrics metrics = view_->fontMetrics();
    // The no-value text is measured even when no cell shows it, which also gives a width to a grid
    // without a single value.
    QStringList texts{QString::fromUtf8(GridModel::kNoValue)};
    std::optional<std::pair<int, int>> lowest, highest;
    for (int row = 0; row < model_->rowCount(); ++row)
        for (int column = 0; column < model_->columnCount(); ++column) {
            // Cells without a value are left out of the comparison; if none has one, lowest and
            // highest stay empty. Cell indices are kept because cellText() is asked by row and
            // column. Among -12.50, 3.00 and 110.00, just -12.50 and 110.00 are measured.
            if (!model_->hasValue(row, column)) continue;
            const double value = model_->value(row, column);
            if (!lowest || value < model_->value(lowest->first, lowest->second)) lowest = {row, column};
            if (!highest || value > model_->value(highest->first, highest->second)) highest = {row, column};
        }
    if (lowest) texts << model_->cellText(lowest->first, lowest->second);
    if (highest) texts << model_->cellText(highest->first, highest->second);
    // Headings are few, but measured after every change of the main window they would count.
    if (model_->columnHeadings() != measuredHeadings_) {
        measuredHeadings_ = model_->columnHeadings();
        headingWidth_ = 0;
        for (const QString& heading : measuredHeadings_)
            headingWidth_ = std::max(headingWidth_, metrics.horizontalAdvance(heading));
    }
    int width = headingWidth_;
    for (const QString& text : texts) width = std::max(width, metrics.horizontalAdvance(text));
    // The delegate leaves one average character free on each side of the text; the third is slack.
    // A widest text of 60 pixels with characters of 7 gives 81.
    width += 3 * metrics.averageCharWidth();
    // Set only when it changes, since a new default size makes the header lay its columns out
    // again and this runs on every refresh.
    if (view_->horizontalHeader()->defaultSectionSize() != width)
        view_->horizontalHeader()->setDefaultSectionSize(width);
}

void GridTab::describe() {
    const QString heading = tableHeading();
    if (view_->accessibleDescription() != heading) view_->setAccessibleDescription(heading);
    legend_->setVisible(model_->colouredByReturn());
    if (model_->colouredByReturn()) {
        const double amount = model_->largestAmount();
        legend_->setAmounts(QStringLiteral("Net return"), resultText(Result::NetReturn, amount, settings_));
    }
}

QString GridTab::tableHeading() const {
    // Taken from the axes and the result box, not from the model; the two agree once refresh() has
    // run after a change.
    return QString::fromStdString(gridCorner(rows_.axis.slot, columns_.axis.slot, chosenResult(resultChoice_)));
}

std::string GridTab::csvText() const {
    const GridData& grid = model_->grid();
    return gridCsv(grid.rowSlot, grid.rowPositions, grid.columnSlot, grid.columnPositions, grid.result, grid.cells);
}

QString GridTab::suggestedFileStem() const {
    // A slash cannot stand in a file name, so "$/cwt" in a caption becomes "$cwt".
    return QStringLiteral("Gainwise what-if - ") + resultCaption(model_->grid().result).remove(QLatin1Char('/'));
}

QString GridTab::clipboardText() const {
    return copiedText(view_, {{tableHeading()},
                              [this](int column) { return model_->columnHeading(column); },
                              [this](int row) { return QStringList{model_->rowHeading(row)}; },
                              [this](int row, int column) {
                                  // A cell without a value is copied as empty text instead of the
                                  // mark the table shows, so a spreadsheet gets a blank cell.
                                  return model_->hasValue(row, column) ? model_->cellText(row, column) : QString();
                              }});
}

PrintedPage GridTab::printedPage() const {
    const GridData& grid = model_->grid();
    Handout head;
    head.title = scenarioTitle(host());
    head.date = todayText(settings_);
    head.result = resultCaption(grid.result);  // the caption names its unit
    head.note = note_->text().simplified();
    // Priced from the positions the grid was computed on, not from the host's current ones, so
    // that the plan lines match the printed cells.
    head.plan = planLines(services().marketPlan().pricingFor(grid.base), settings_);
    const QString subtitle = QStringLiteral("Down the rows: ") + inputCaption(grid.rowSlot) + QStringLiteral(" (") +
                             unitOf(grid.rowSlot) + QStringLiteral("). Across the columns: ") +
                             inputCaption(grid.columnSlot) + QStringLiteral(" (") + unitOf(grid.columnSlot) +
                             QStringLiteral(").");
    const QString legend = model_->colouredByReturn() ? legend_->text() : GridLegend::kFramedText;
    auto page = std::make_shared<GridPrintout>(gridPrintout(*model_, head, subtitle, legend, settings_));
    // The lambda copies the shared pointer. Moving it in would leave `page` null for
    // orientationFor(), because the parts of a braced list are evaluated from left to right.
    return {[page](QPainter& painter) { drawGridPage(painter, *page); }, orientationFor(*page)};
}

}  // namespace gainwise::ui

#include "moc_grid_tab.cpp"
