/*
 * Runs one day-count input over a range and shows what a sale on the days of that range would
 * bring, as a sentence, a table and a chart. The constructor builds and connects the widgets, then
 * calls daysChosen(), which fills the day boxes and makes the first table. Changes in the tab's
 * own boxes go straight to showNow(), while refresh() puts its work off as long as frame_ runs.
 * showNow() hands its result to model_; the button, the chart, the CSV, the clipboard text and the
 * printed page all read the table from there, so they agree with one another.
 */
#include "ui/analysis/sale_date/sale_date_tab.h"

#include <QChartView>
#include <QComboBox>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSpinBox>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

#include "model/inputs.h"
#include "ui/analysis/common/captions.h"
#include "ui/analysis/common/handout.h"
#include "ui/analysis/common/labels.h"
#include "ui/analysis/common/market_plan_source.h"
#include "ui/analysis/common/table_views.h"
#include "ui/analysis/sale_date/sale_date_chart.h"
#include "ui/analysis/sale_date/sale_date_printout.h"
#include "ui/analysis/sale_date/sale_date_table.h"
#include "ui/kit/guard.h"

namespace gainwise::ui {

namespace {

// A change shown costs at most a share 1 / (1 + kCostShare) of the time while changes keep coming.
constexpr qint64 kCostShare = 8;
// Caps the wait, so that the tab never lags far behind on a slow machine. The cap decides from a
// cost of 63 ms on (8 * 63 = 504): a change that cost 100 ms waits 500 ms rather than 800, and so
// takes 100 ms of every 600.
constexpr qint64 kLongestWaitMs = 500;

// The box comes without a range of its own; daysChosen() sets the limits, which depend on the
// input chosen.
QSpinBox* dayBox(const char* name, const QString& accessibleName, QWidget* parent) {
    auto* box = new QSpinBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setAccessibleName(accessibleName);
    box->setKeyboardTracking(false);  // a number typed digit by digit counts once it is whole
    return box;
}

}  // namespace

SaleDateTab::SaleDateTab(ScenarioHost& host, PageServices& services, QWidget* parent)
    : AnalysisPage(host, services, parent), settings_(host.formatSettings()) {
    setObjectName(QStringLiteral("saleDateTab"));
    setAccessibleName(QStringLiteral("Sale date"));

    daysChoice_ = new QComboBox(this);
    daysChoice_->setObjectName(QStringLiteral("saleDateDays"));
    daysChoice_->setAccessibleName(QStringLiteral("Days to extend"));
    daysChoice_->addItem(inputCaption(Slot::penDays), Slot::penDays);
    daysChoice_->addItem(inputCaption(Slot::pasDays), Slot::pasDays);
    from_ = dayBox("saleDateFrom", QStringLiteral("From, days"), this);
    to_ = dayBox("saleDateTo", QStringLiteral("To, days"), this);
    step_ = dayBox("saleDateStep", QStringLiteral("Step, days"), this);
    message_ = makeMessageLabel(QStringLiteral("Message on the range of days"), this);
    message_->setObjectName(QStringLiteral("saleDateMessage"));

    sentence_ = plainTextLabel(QStringLiteral("The best day to sell"), this);
    sentence_->setObjectName(QStringLiteral("saleDateBest"));
    sentence_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    sentence_->setFocusPolicy(Qt::StrongFocus);  // read out on Tab
    QFont bold = sentence_->font();
    bold.setBold(true);
    sentence_->setFont(bold);
    useButton_ = new QPushButton(QStringLiteral("&Use this day"), this);
    useButton_->setObjectName(QStringLiteral("useDayButton"));
    useButton_->setAccessibleName(QStringLiteral("Use this day in the main window"));
    useButton_->setToolTip(
        QStringLiteral("Sets the days of the row chosen in the table (the best day when none is "
                       "chosen) in the main window, as moving its bar there does"));

    model_ = new SaleDateModel(settings_, this);
    // Held in a local of its own type because view_ is declared as a plain QTableView, through
    // which onCopy could not be set.
    auto* view = new FramedTableView(this);
    view->setObjectName(QStringLiteral("saleDateTable"));
    view->setAccessibleName(QStringLiteral("Figures of each sale date"));
    view->setModel(model_);
    view->onCopy = [this] { Q_EMIT copyRequested(); };
    setUpReadOnlyTable(view, fontMetrics().height() + 6, QStringLiteral("Select every figure"));
    // Sized to the figures when the rows change, not at every change of a figure: measuring 366
    // rows at every step of a bar would cost more than computing them.
    connect(model_, &QAbstractItemModel::modelReset, view, &QTableView::resizeColumnsToContents);
    view->verticalHeader()->hide();
    view_ = view;
    chart_ = new SaleDateChart(settings_);
    chartView_ = new QChartView(chart_, this);
    chartView_->setObjectName(QStringLiteral("saleDateChart"));
    chartView_->setAccessibleName(QStringLiteral("Net return by sale date"));
    chartView_->setRenderHint(QPainter::Antialiasing);
    chartView_->setFocusPolicy(Qt::StrongFocus);  // so that screen readers read its description on Tab
    chartView_->setMinimumHeight(fontMetrics().height() * 14);

    auto* range = new QHBoxLayout;
    range->addWidget(buddyLabel("Days to e&xtend:", daysChoice_, this));
    range->addWidget(daysChoice_);
    range->addSpacing(fontMetrics().averageCharWidth() * 2);
    for (auto [text, box] : {std::pair{"Fro&m:", from_}, std::pair{"T&o:", to_}, std::pair{"St&ep:", step_}}) {
        range->addWidget(buddyLabel(text, box, this));
        range->addWidget(box);
    }
    range->addStretch(1);
    auto* best = new QHBoxLayout;
    best->addWidget(sentence_, 1);
    best->addWidget(useButton_);
    auto* tablePane = new QWidget(this);
    auto* tableLayout = new QVBoxLayout(tablePane);
    tableLayout->setContentsMargins(0, 0, 0, 0);
    tableLayout->addWidget(buddyLabel("&Day by day:", view_, this));
    tableLayout->addWidget(view_, 1);
    auto* chartPane = new QWidget(this);
    auto* chartLayout = new QVBoxLayout(chartPane);
    chartLayout->setContentsMargins(0, 0, 0, 0);
    chartLayout->addWidget(buddyLabel("Net return &by sale date:", chartView_, this));
    chartLayout->addWidget(chartView_, 1);
    // The chart above the table, each as wide as the page: seven columns of figures leave no room
    // for a chart beside them.
    auto* split = new QSplitter(Qt::Vertical, this);
    split->addWidget(chartPane);
    split->addWidget(tablePane);
    split->setChildrenCollapsible(false);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    split->setSizes({3000, 2000});  // in proportion: three fifths for the chart
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(range);
    layout->addWidget(message_);
    layout->addLayout(best);
    layout->addWidget(split, 1);
    layout->addLayout(makeNoteRow(QStringLiteral("saleDateNote"), this, &note_));

    frame_ = new QTimer(this);
    frame_->setSingleShot(true);
    connect(frame_, &QTimer::timeout, this, [this] {
        // When nothing came during the wait, the timer is left stopped, and the next refresh()
        // shows its change at once. Otherwise showNow() starts it again for the change it shows.
        if (!pending_) return;
        guarded([&] { showNow(); });
    });
    connect(daysChoice_, &QComboBox::currentIndexChanged, this, [this] { guarded([&] { daysChosen(); }); });
    // These call showNow() and not refresh(), so a range the user sets here is shown without
    // waiting for frame_.
    for (QSpinBox* box : {from_, to_, step_})
        connect(box, &QSpinBox::valueChanged, this, [this] { guarded([&] { showNow(); }); });
    connect(useButton_, &QPushButton::clicked, this, [this] { guarded([&] { useDay(); }); });
    // The boxes were filled before the signals were connected, so nothing has been computed yet;
    // this call makes the first table.
    daysChosen();
}

// The slot travels as the item's data, so the order of the items in the box does not matter.
int SaleDateTab::chosenSlot() const { return daysChoice_->currentData().toInt(); }

// A new input to extend: its bar's whole range, a day at a time.
void SaleDateTab::daysChosen() {
    const InputSpec& days = inputSpec(chosenSlot());
    // setRange() moves a value that lies outside the new limits and would then emit valueChanged,
    // computing a table from boxes only partly set. The step starts at 1 whatever the input's
    // minimum, since a step of 0 would never leave the first day.
    for (QSpinBox* box : {from_, to_, step_}) {
        const QSignalBlocker quiet(box);
        box->setRange(box == step_ ? 1 : days.min, days.max);
    }
    {
        // All three stay silent until the last one is set, so the change of input costs one table,
        // made by the showNow() below, and not up to three.
        const QSignalBlocker quietFrom(from_), quietTo(to_), quietStep(step_);
        from_->setValue(days.min);
        to_->setValue(days.max);
        step_->setValue(1);
    }
    showNow();
}

void SaleDateTab::refresh() {
    // Only the fact that something changed is noted: showNow() reads the host's positions when it
    // runs, so any number of changes during one wait end in a single table of the latest state.
    if (frame_->isActive()) {
        pending_ = true;
        return;
    }
    showNow();
}

// Computes the table for the range in the boxes and brings every part of the tab up to date with
// it. Clearing pending_ first matters because this also runs straight from the boxes during a
// wait: the change noted is covered by this run, and the timer need not show it again.
void SaleDateTab::showNow() {
    pending_ = false;
    QElapsedTimer cost;
    cost.start();
    // The next changes wait several times what this one cost, the painting included, so that the
    // tab takes a small share of the time while a bar moves, however slow the machine.
    const auto waitForNext = qScopeGuard([&] {
        // repaint() paints before it returns, where update() would only queue the painting and
        // leave it out of the time measured. As this stands in a scope guard, the wait also starts
        // after a refused range or an exception.
        chartView_->viewport()->repaint();
        view_->viewport()->repaint();
        // A cost of 20 ms gives a wait of 160 ms. The lower bound keeps a very cheap change,
        // measured as 0 ms, from giving no wait at all. Starting a timer that already runs begins
        // its wait afresh.
        frame_->start(static_cast<int>(
            std::clamp<qint64>(kCostShare * cost.elapsed(), FramedTableView::kFrameMs, kLongestWaitMs)));
    });
    // Equal values pass and ask for a single day. On a refusal pricing_, the table, the sentence
    // and the chart are all left alone, so they still belong together.
    if (from_->value() > to_->value()) {
        const QString refusal = QStringLiteral("From ") + QString::number(from_->value()) +
                                QStringLiteral(" lies after To ") + QString::number(to_->value()) +
                                QStringLiteral(": the table stays as it was");
        message_->setText(refusal);
        return;
    }
    message_->clear();
    const Positions positions = host().positions();
    // Kept as a member, empty when there is no plan, so that printedPage() names the plan this
    // table was priced with even if another is in force by then.
    pricing_ = services().marketPlan().pricingFor(positions);
    // Without a plan the sale is priced as typed, bought today.
    const SalePricing pricing = pricing_.value_or(SalePricing({}, positions, localToday()));
    SaleDateTable table = saleDateTable(positions, pricing, chosenSlot(), from_->value(), to_->value(), step_->value());
    sentence_->setText(QString::fromStdString(bestDaySentence(table, computeBudget(positions, &pricing), settings_)));
    // Has to be read before setTable() replaces the rows. commands() depends only on whether there
    // are rows, so the signal is sent only when that changes.
    const bool hadRows = model_->rowCount() > 0;
    // The local table is moved from here on; the lines below must read model_->table(). The button
    // comes after this line too, since dayToUse() looks at the model.
    model_->setTable(std::move(table));
    useButton_->setEnabled(dayToUse().has_value());
    chart_->showTable(model_->table());
    chartView_->setAccessibleDescription(saleDateChartDescription(model_->table(), settings_));
    if (hadRows != (model_->rowCount() > 0)) Q_EMIT commandsChanged();
}

const SaleDateTable& SaleDateTab::table() const { return model_->table(); }

QString SaleDateTab::sentence() const { return sentence_->text(); }

std::optional<int> SaleDateTab::dayToUse() const {
    const SaleDateTable& shown = model_->table();
    const QModelIndex current = view_->currentIndex();
    // A reset of the model clears the view's current row, and the best day takes over. When the
    // table keeps its shape the row number stays chosen, and its days are read from the new table.
    if (current.isValid() && current.row() < model_->rowCount())
        return shown.rows[static_cast<std::size_t>(current.row())].days;
    if (shown.best) return shown.rows[*shown.best].days;
    return std::nullopt;
}

void SaleDateTab::useDay() {
    // The slot is the one stored with the table, not the one in daysChoice_, so the days always go
    // to the input they were computed for.
    if (const std::optional<int> days = dayToUse()) host().moveBarAsUser(model_->table().slot, *days);
}

AnalysisPage::Commands SaleDateTab::commands() const {
    return model_->rowCount() > 0 ? Commands(SaveCsv | Copy | Print) : Commands();
}

std::string SaleDateTab::csvText() const { return saleDateCsv(model_->table()); }

QString SaleDateTab::clipboardText() const {
    // The days head every row already: no column of row headings as the other tables have.
    const SaleDateTable& shown = model_->table();
    // The same rows and columns serve the headings and the cells, so a partial selection still has
    // the right heading over each column.
    const auto [rows, columns] = copiedBlock(view_);
    QString text = sentence_->text() + QLatin1Char('\n');
    QStringList fields;
    for (int column : columns) fields << saleDateHeading(shown.slot, column, settings_);
    text += fields.join(QLatin1Char('\t')) + QLatin1Char('\n');
    for (int row : rows) {
        fields.clear();
        for (int column : columns) fields << saleDateCell(shown.rows[static_cast<std::size_t>(row)], column, settings_);
        text += fields.join(QLatin1Char('\t')) + QLatin1Char('\n');
    }
    return text;
}

PrintedPage SaleDateTab::printedPage() const {
    // The page gets its own copies of the texts and the table, and the drawing function shares
    // ownership of them. It can therefore run later, or more than once, without touching the tab
    // or its widgets.
    auto page = std::make_shared<SaleDatePrintout>();
    Handout& head = page->head;
    head.title = scenarioTitle(host());
    head.date = todayText(settings_);
    head.result = QStringLiteral("Net return per head by sale date, ") + resultUnit(Result::NetReturn);
    head.note = note_->text().simplified();
    head.plan = planLines(pricing_, settings_);
    head.assumptionsHeading = QStringLiteral("Assumptions: every input but the days the table extends, as on screen");
    // The extended input is left out because it has no single value here: it differs from row to
    // row.
    head.assumptions = assumptionsOf(host().positions(), {model_->table().slot}, settings_);
    page->sentence = sentence_->text();
    page->table = model_->table();
    page->settings = settings_;
    return {[page](QPainter& painter) { drawSaleDatePage(painter, *page); }, PageOrientation::Portrait};
}

}  // namespace gainwise::ui

#include "moc_sale_date_tab.cpp"
