/*
 * Builds the page that compares each protection in the market plan with none, as a table, two
 * charts and a printout. A change in the plan or the scenario reaches refresh(), which settles the
 * plan into pricing_, then redraws through showFigures() and, after a first Run, starts a new run.
 * A run goes through startRun() to the RiskRunner and comes back through finished(), which keeps
 * the results in results_ and redraws. Edits in the table travel the other way, from
 * entriesEdited() into the plan. The printed page reuses the chart data that showFigures() last
 * stored.
 */
#include "ui/analysis/protection/protection_tab.h"

#include <QChartView>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <set>
#include <thread>

#include "model/calculation_values.h"
#include "model/format.h"
#include "model/market_plan.h"
#include "model/risk_setup.h"
#include "model/strategies.h"
#include "ui/analysis/common/captions.h"
#include "ui/analysis/common/handout.h"
#include "ui/analysis/common/labels.h"
#include "ui/analysis/common/market_plan_source.h"
#include "ui/analysis/common/risk_setup_source.h"
#include "ui/analysis/common/table_views.h"
#include "ui/analysis/protection/protection_charts.h"
#include "ui/analysis/protection/protection_editor.h"
#include "ui/analysis/protection/protection_figures.h"
#include "ui/analysis/protection/protection_printout.h"
#include "ui/analysis/risk/distribution_texts.h"
#include "ui/kit/guard.h"

namespace gainwise::ui {

namespace {

constexpr int kProgressShownAfterMs = 250;  // a run shorter than this shows no progress bar

// The trials of every row at once, the strategies' net returns kept and sorted for the curves.
std::shared_ptr<RiskResults> runProtectionJob(const RiskSetup& setup, std::optional<double>,
                                              const RiskRunProgress& progress) {
    RiskRunOptions options;
    // One processor is left to the windows; the figures do not depend on the number of threads.
    options.threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency() - 1));
    // The runner's callback takes one argument more than the run's, so 0 goes in first. Its answer
    // is handed back to runRisk().
    options.progress = [&](int done, int count) { return progress(0, done, count); };
    options.keepStrategyReturns = true;
    std::optional<RiskRun> run = runRisk(setup, options);
    // A run that gives no result becomes a null pointer, which finished() takes as an end without
    // new figures: the earlier results stay.
    if (!run) return nullptr;
    auto results = std::make_shared<RiskResults>();
    results->setup = setup;
    results->run = std::move(*run);
    // The returns without protection are copied before sorting, so run.netReturns keeps the order
    // it came in. The strategies' returns below are sorted in place, so from here on index i in a
    // strategy no longer matches index i in run.netReturns.
    results->sortedNetReturns = results->run.netReturns;
    std::sort(results->sortedNetReturns.begin(), results->sortedNetReturns.end());
    for (StrategyFigures& strategy : results->run.strategies)
        std::sort(strategy.netReturns.begin(), strategy.netReturns.end());
    return results;
}

// "Futures price at sale, $/cwt: normal, mean 78, standard deviation 6".
QString uncertainLine(const UncertainInput& input, const FormatSettings& settings) {
    const Distribution& d = input.distribution;
    const QStringList names = valueNames(d.shape);
    // A shape has up to three parameters, and the number of names decides how many are written. A
    // normal shape with a = 78 and b = 6 has two names, mean and standard deviation, so c is left
    // out. A shape with more than three names would read past this array.
    const double values[3] = {d.a, d.b, d.c};
    QString line = inputCaption(input.slot) + QStringLiteral(": ") + shapeWord(d.shape).toLower();
    for (int k = 0; k < names.size(); ++k)
        line +=
            QStringLiteral(", ") + names[k].toLower() + QLatin1Char(' ') + distributionValueText(values[k], settings);
    return line;
}

}  // namespace

// Creates the widgets, then the runner, then the layout, since the layout and the tab order use
// pointers that the helper functions fill in. No figures are computed here; the closing call only
// marks the page as out of date.
ProtectionTab::ProtectionTab(ScenarioHost& host, PageServices& services, RiskSetupSource& riskSetup, QWidget* parent)
    : AnalysisPage(host, services, parent), riskSetup_(riskSetup) {
    setObjectName(QStringLiteral("protectionTab"));
    setAccessibleName(QStringLiteral("Protection"));

    status_ = plainTextLabel(QStringLiteral("The market plan and the risk inputs"), this);
    status_->setObjectName(QStringLiteral("protectionStatus"));
    editor_ = new ProtectionEditor(settings(), this);
    connect(editor_, &ProtectionEditor::edited, this, [this] { guarded([&] { entriesEdited(); }); });

    figures_ = new ProtectionFiguresModel(this);
    auto* view = new CopyKeysTableView(this);
    view->setObjectName(QStringLiteral("protectionFigures"));
    view->setAccessibleName(QStringLiteral("Figures of each protection"));
    view->setModel(figures_);
    view->onCopy = [this] { Q_EMIT copyRequested(); };
    setUpReadOnlyTable(view, fontMetrics().height() + 6, QStringLiteral("Select every figure"));
    view->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    view->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    view->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    // The scroll bars can be off because fitTableToRows() gives the view a fixed size that holds
    // every row and column. Rows set without that call afterwards could be cut off with no way to
    // reach them.
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    figuresView_ = view;
    notes_ = plainTextLabel(QStringLiteral("Notes on the protections"), this);
    notes_->setObjectName(QStringLiteral("protectionNotes"));
    makeCharts();

    runner_ = new RiskRunner(this, runProtectionJob);
    connect(runner_, &RiskRunner::progressed, this,
            [this](int, int percent) { controls_.progress->setValue(percent); });
    // Connected once for all runs. The handler goes through guarded(), as the button handlers do,
    // because it redraws the whole page.
    connect(runner_, &RiskRunner::finished, this,
            [this](std::shared_ptr<const RiskResults> results, const QString& error) {
                guarded([&] { finished(std::move(results), error); });
            });
    // The Risk tab's setup feeds the status line, the payoff chart's span and the runs, so a
    // change there makes this page out of date just as a change in the plan does.
    connect(&riskSetup_, &RiskSetupSource::changed, this, &ProtectionTab::somethingChanged);

    auto* charts = new QHBoxLayout;
    charts->addWidget(charts_.payoff, 1);
    charts->addWidget(charts_.distribution, 1);
    // The run's controls, the notes and the printed page's note beside the table, which is only
    // as wide as its figures.
    auto* beside = new QVBoxLayout;
    // makeRunRow() must come first: it creates the progress bar and the state label that the next
    // two lines lay out, and the buttons that the tab order below names.
    beside->addLayout(makeRunRow());
    beside->addWidget(controls_.progress);
    beside->addWidget(controls_.state);
    beside->addWidget(notes_);
    beside->addStretch(1);
    // Fills in note_ through the pointer, so it has to run before note_ is used in the tab order.
    beside->addLayout(makeNoteRow(QStringLiteral("protectionNote"), this, &note_));
    auto* figures = new QHBoxLayout;
    figures->addWidget(figuresView_, 0, Qt::AlignTop);
    figures->addLayout(beside, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(status_);
    layout->addWidget(editor_);
    layout->addLayout(figures);
    layout->addLayout(charts, 1);
    QWidget::setTabOrder(editor_->addButton(), controls_.run);
    QWidget::setTabOrder(controls_.run, controls_.cancel);
    QWidget::setTabOrder(controls_.cancel, figuresView_);
    QWidget::setTabOrder(figuresView_, note_);
    somethingChanged();  // filled in when first shown
}

ProtectionTab::~ProtectionTab() = default;

// Run and Cancel in a row; the progress of a run and its state, which the caller lays out.
QLayout* ProtectionTab::makeRunRow() {
    // The progress bar and the state label are created here but are not in the returned row; the
    // caller places them under it. Cancel starts disabled and the bar hidden, the same state
    // endRun() restores after a run.
    auto& c = controls_;
    c.run = new QPushButton(QStringLiteral("R&un"), this);
    c.run->setObjectName(QStringLiteral("protectionRun"));
    c.run->setAccessibleName(QStringLiteral("Run the trials for every protection"));
    c.run->setToolTip(QStringLiteral("The Risk tab's uncertain inputs, trials and seed; the same draws for every row"));
    connect(c.run, &QPushButton::clicked, this, [this] { guarded([&] { run(); }); });
    c.cancel = new QPushButton(QStringLiteral("Cance&l"), this);
    c.cancel->setObjectName(QStringLiteral("protectionCancel"));
    c.cancel->setAccessibleName(QStringLiteral("Cancel the run"));
    c.cancel->setEnabled(false);
    connect(c.cancel, &QPushButton::clicked, this, [this] { guarded([&] { cancel(); }); });
    c.progress = new QProgressBar(this);
    c.progress->setObjectName(QStringLiteral("protectionProgress"));
    c.progress->setAccessibleName(QStringLiteral("Progress of the run"));
    c.progress->setFormat(QStringLiteral("Trials %p%"));
    c.progress->hide();
    c.state = plainTextLabel(QStringLiteral("State of the run"), this);
    c.state->setObjectName(QStringLiteral("protectionRunState"));
    auto* row = new QHBoxLayout;
    row->addWidget(c.run);
    row->addWidget(c.cancel);
    row->addStretch(1);
    return row;
}

// Both views start with empty charts, so showFigures() can treat the first drawing like any later
// one: put in a new chart and delete the old.
void ProtectionTab::makeCharts() {
    charts_.payoff = new QChartView(makePayoffChart({}, {}, std::nullopt), this);
    charts_.payoff->setObjectName(QStringLiteral("protectionPayoffChart"));
    charts_.payoff->setAccessibleName(QStringLiteral("Net return per head against the futures price at sale"));
    charts_.distribution = new QChartView(makeDistributionChart({}, {}), this);
    charts_.distribution->setObjectName(QStringLiteral("protectionDistributionChart"));
    charts_.distribution->setAccessibleName(QStringLiteral("Cumulative distributions of the net return"));
    for (QChartView* view : {charts_.payoff, charts_.distribution}) {
        view->setRenderHint(QPainter::Antialiasing);
        // The height follows the font, 18 text lines: at 16 pixels a line the charts are at least
        // 288 pixels high.
        view->setMinimumHeight(fontMetrics().height() * 18);
    }
}

// Saving, copying and printing depend on pricing_ alone, so refresh() has to announce a change
// whenever pricing_ appears or goes away.
AnalysisPage::Commands ProtectionTab::commands() const {
    return pricing_ ? Commands(SaveCsv | Copy | Print) : Commands();
}

bool ProtectionTab::running() const { return runner_->running(); }

// ----- following the plan, the main window and the Risk tab

void ProtectionTab::refresh() {
    const MarketPlanSource& source = services().marketPlan();
    // Remembered before pricing_ is replaced, so that commandsChanged goes out only when a plan
    // comes into force or drops out of it, not on every refresh.
    const bool wasInForce = pricing_.has_value();
    pricing_ = source.pricingFor(host().positions());
    // A plan whose entries were set elsewhere (a file opened): the table shows them. Otherwise the
    // table stays as the user left it, an entry half typed included.
    if (source.plan().protection != tableEntries_) {
        tableEntries_ = source.plan().protection;
        editor_->showEntries(tableEntries_);
    }
    // New entries start at the price the scenario leads to expect, with or without the switch.
    const SalePricing expected(source.plan(), host().positions(), localToday());
    const CalculationValues values(host().positions());
    const BudgetResult budget = computeBudget(values, &expected, nullptr);
    // The sale price is multiplied by 100 to reach the scale per hundredweight, so 0.78 goes in as
    // 78; statusText() and showFigures() do the same and have to stay in step. The budget may stop
    // before it reaches the sale weight. That result is read only when resultsReached is above its
    // index, and 0 is passed otherwise.
    editor_->setStartingPoint(
        expected.futuresAt(values.sellPrice * 100, values.pasDays + values.penDays),
        budget.resultsReached > static_cast<int>(Result::SaleWeight) ? budget[Result::SaleWeight] : 0);
    // The budget's figures and the payoff are redrawn at once. The run that may follow fills in
    // its own figures later, when finished() redraws.
    showFigures();
    if (wasInForce != pricing_.has_value()) Q_EMIT commandsChanged();
    if (following_) startRun();
}

// Passes the edited table on to the plan. While an entry is incomplete readEntries() gives
// nothing, and the plan keeps its last whole entries.
void ProtectionTab::entriesEdited() {
    const std::optional<std::vector<Protection>> entries = editor_->readEntries();
    if (!entries) return;
    MarketPlanSource& source = services().marketPlan();
    MarketPlan plan = source.plan();
    // Without this check an edit that leaves the entries equal would still set the plan, and so
    // cause a refresh and, after a first Run, another run.
    if (plan.protection == *entries) return;
    plan.protection = *entries;
    source.setPlan(std::move(plan));  // the page refreshes on the plan's change
    // Records what the plan now holds, so that a later refresh finds no difference and leaves the
    // user's table alone.
    tableEntries_ = *entries;
}

// Built anew at each call from the plan, the scenario and the Risk tab's form, for the screen and
// for the printed page. Without a plan in force it tells a plan switched off from one that is
// missing or empty, since the user has to do something different in each case.
QString ProtectionTab::statusText() const {
    const MarketPlanSource& source = services().marketPlan();
    if (!pricing_)
        return !source.switchedOn()
                   ? QStringLiteral("The market plan is switched off: no protection counts until it is switched on.")
                   : QStringLiteral(
                         "No market plan in force: add a protection, or open a market plan from the File menu.");
    const CalculationValues values(host().positions());
    const double futures = pricing_->futuresAt(values.sellPrice * 100, values.pasDays + values.penDays);
    QString text = QStringLiteral("Expected at sale: futures ") + moneyText(futures, settings()) +
                   QStringLiteral("/cwt, basis ") + moneyText(pricing_->basisOf(), settings()) +
                   QStringLiteral("/cwt. ");
    QString refusal;
    const std::optional<RiskSetupForm> form = riskSetup_.form(&refusal);
    // A refused setup still leaves the expected prices in the text, because they come from the
    // plan and not from the risk inputs.
    if (!form) return text + QStringLiteral("The Risk tab's setup is refused: ") + refusal;
    text += QStringLiteral("Uncertain inputs, as on the Risk tab (Alt+R): ");
    for (std::size_t i = 0; i < form->inputs.size(); ++i)
        text += (i ? QStringLiteral("; ") : QString()) + uncertainLine(form->inputs[i], settings());
    if (form->inputs.empty()) text += QStringLiteral("none");
    text +=
        QStringLiteral(". ") +
        QString::fromStdString(formatNumber(form->trials.value_or(kDefaultRiskTrials), 0, 1, settings())).trimmed() +
        QStringLiteral(" trials") +
        (form->seed ? QStringLiteral(", seed ") + QString::number(*form->seed) : QString()) + QLatin1Char('.');
    return text;
}

// ----- runs

void ProtectionTab::run() {
    // Set before the attempt and kept even if startRun() refuses, so once the user mends the plan
    // or the setup, the next refresh starts the run without another click.
    following_ = true;
    startRun();
}

// Checks the plan, the form and the finished setup in that order and stops at the first that
// fails. Both run() and refresh() come through here, so the reason has to reach the state label
// rather than a message box.
void ProtectionTab::startRun() {
    // A run still going is cancelled before the refusal is shown. Otherwise it could finish
    // afterwards, wipe out the reason and show figures for inputs that no longer hold.
    auto refuse = [&](const QString& why) {
        runner_->cancel();
        endRun(why);
    };
    if (!pricing_) return refuse(QStringLiteral("No market plan in force"));
    QString refusal;
    const std::optional<RiskSetupForm> form = riskSetup_.form(&refusal);
    if (!form) return refuse(QStringLiteral("The Risk tab's setup is refused: ") + refusal);
    RiskSetup setup = riskSetupFrom(*form, host().positions());
    // The run has to use the very pricing on screen: showFigures() later compares the protections
    // in this setup with those in force to decide whether the results fit.
    setup.pricing = pricing_;
    setup.result = Result::NetReturn;  // every figure here is of the net return
    // The pricing and the result are set before the check so that it sees the setup exactly as it
    // will run. A refusal arrives as an exception, and its text becomes the state shown.
    try {
        checkRiskSetup(setup);
    } catch (const RiskSetupError& bad) {
        return refuse(QString::fromUtf8(bad.what()));
    }
    // The second argument is a value that runProtectionJob() ignores, so none is given.
    runner_->start(std::move(setup), std::nullopt);
    controls_.cancel->setEnabled(true);
    controls_.state->setText(QStringLiteral("Running..."));
    controls_.progress->setValue(0);
    // If the bar is still showing from a run this one replaces, it stays up and starts again from
    // 0 instead of blinking. Otherwise it waits: a run of 100 ms is over when the timer fires at
    // 250 ms, and the check on running() then keeps the bar hidden. The bar is the timer's
    // context, so the call is dropped if the bar is gone.
    if (!controls_.progress->isVisible())
        QTimer::singleShot(kProgressShownAfterMs, controls_.progress, [this] {
            if (running()) controls_.progress->show();
        });
}

// An error leaves results_ and the figures as they were and shows only the message. Null results
// without an error just close the run.
void ProtectionTab::finished(std::shared_ptr<const RiskResults> results, const QString& error) {
    if (!error.isEmpty()) return endRun(error);
    if (results) {
        // Stored before the redraw, because showFigures() reads the run from results_ and takes no
        // argument.
        results_ = std::move(results);
        showFigures();
    }
    endRun(QString());
}

// The common end of finished, cancelled and refused runs. An empty text clears "Running...". The
// signal goes out last, so whoever listens finds the controls already at rest.
void ProtectionTab::endRun(const QString& state) {
    controls_.progress->hide();
    controls_.cancel->setEnabled(false);
    controls_.state->setText(state);
    Q_EMIT runEnded();
}

// With no run going this does nothing, so no second runEnded is sent. The last finished results
// are kept, and the text says whether there are any on screen.
void ProtectionTab::cancel() {
    if (!running()) return;
    runner_->cancel();
    endRun(results_ ? QStringLiteral("Cancelled: the figures are those of the last finished run")
                    : QStringLiteral("Cancelled"));
}

// ----- figures and charts

void ProtectionTab::showFigures() {
    // Redraws everything below the editor from pricing_ and results_, so both must be up to date
    // before the call. It starts no run and is called by refresh() and by finished().
    status_->setText(statusText());
    // A new object each time, never a change to the one shown before: a page from printedPage()
    // may still hold that one and must go on drawing what it was given.
    auto charts = std::make_shared<ProtectionCharts>();
    if (!pricing_) {
        figures_->setRows({}, settings());
        notes_->clear();
    } else {
        const Positions positions = host().positions();
        // The run's figures stand beside the rows where it ran these very protections.
        const bool runFits = results_ && results_->setup.pricing &&
                             results_->setup.pricing->plan().protection == pricing_->plan().protection;
        figures_->setRows(protectionRows(*pricing_, positions, runFits ? &results_->run : nullptr), settings());
        for (const ProtectionRow& row : figures_->rows()) charts->names << row.name;

        const CalculationValues values(positions);
        const BudgetResult budget = computeBudget(values, &*pricing_, nullptr);
        QStringList notes;
        for (const std::string& note : protectionNotes(*pricing_, values, budget, settings()))
            notes << QString::fromStdString(note);
        notes << QStringLiteral(
            "Premiums are counted whenever they are paid, and margin calls are left out. At an LRP "
            "endorsement's end, the futures price stands for the Feeder Cattle Index.");
        notes_->setText(notes.join(QLatin1Char('\n')));

        charts->expectedFutures = pricing_->futuresAt(values.sellPrice * 100, values.pasDays + values.penDays);
        // The payoff needs no run. If the Risk tab's setup is refused, a default setup with the
        // pricing alone still gives the chart a span of prices.
        RiskSetup setup;
        if (const std::optional<RiskSetupForm> form = riskSetup_.form()) setup = riskSetupFrom(*form, positions);
        setup.pricing = pricing_;
        charts->payoff = strategyPayoff(
            *pricing_, values, payoffPrices(payoffSpan(setup, *charts->expectedFutures), pricing_->plan().protection));
        // The order has to follow the names, with no protection first and then each strategy. Two
        // protections give three names and three curves. The returns were sorted by the job, as a
        // cumulative curve needs.
        if (runFits) {
            charts->sortedReturns.push_back(results_->sortedNetReturns);
            for (const StrategyFigures& strategy : results_->run.strategies)
                charts->sortedReturns.push_back(strategy.netReturns);
        }
    }
    // Runs with or without a plan; without one the data is empty, and so the old curves are
    // cleared.
    for (auto [view, chart] :
         {std::pair{charts_.payoff, makePayoffChart(charts->payoff, charts->names, charts->expectedFutures)},
          std::pair{charts_.distribution, makeDistributionChart(charts->sortedReturns, charts->names)}}) {
        // setChart() takes ownership of the new chart and gives up the old one without deleting
        // it. The old pointer has to be fetched first and deleted only after the exchange, or each
        // redraw would leak a chart.
        QChart* old = view->chart();
        view->setChart(chart);
        delete old;
    }
    charts_.payoff->setAccessibleDescription(payoffDescription(charts->payoff, charts->names, settings()));
    charts_.distribution->setAccessibleDescription(
        distributionDescription(charts->sortedReturns, charts->names, settings()));
    // Moved only here, after the last use of the local pointer. From now on the data is const and
    // shared with printed pages.
    charts_.shown = std::move(charts);
    fitTableToRows();
}

// As high and wide as its rows and columns: a handful of rows need no scroll bars.
void ProtectionTab::fitTableToRows() {
    QTableView* view = figuresView_;
    // The columns are resized first because the sum below reads their widths. The frame counts
    // twice, once for each side: a row header of 80, a frame of 1 and three columns of 60 make 80
    // + 2 + 180 = 262 pixels.
    view->resizeColumnsToContents();
    const int frame = 2 * view->frameWidth();
    int width = view->verticalHeader()->sizeHint().width() + frame;
    for (int column = 0; column < figures_->columnCount(); ++column) width += view->columnWidth(column);
    int height = view->horizontalHeader()->sizeHint().height() + frame;
    for (int row = 0; row < figures_->rowCount(); ++row) height += view->rowHeight(row);
    view->setFixedSize(width, height);
}

// ----- what the page gives out

std::string ProtectionTab::csvText() const { return protectionCsv(rows()); }

QString ProtectionTab::clipboardText() const {
    const std::vector<ProtectionRow>& shown = rows();
    const FormatSettings& format = settings();
    // Headings may hold a line break for the screen; it becomes a space so that the copied heading
    // row stays on one line. The cells use the display format, while csvText() gives the figures
    // unrounded.
    return copiedText(figuresView_,
                      {{QStringLiteral("Protection")},
                       [](int column) { return protectionColumnHeading(column).replace(QLatin1Char('\n'), ' '); },
                       [&](int row) { return QStringList{shown[static_cast<std::size_t>(row)].name}; },
                       [&](int row, int column) {
                           return protectionCellText(shown[static_cast<std::size_t>(row)], column, format);
                       }});
}

PrintedPage ProtectionTab::printedPage() const {
    // The page is a snapshot: texts, rows and settings are copied and the chart data is shared.
    // The returned function holds it through the shared pointer, so it draws what was on screen at
    // this moment, whatever the tab shows later.
    auto page = std::make_shared<ProtectionPrintout>();
    Handout& head = page->head;
    head.title = scenarioTitle(host());
    head.date = todayText(settings());
    head.result = QStringLiteral("Net return per head with each protection, ") + resultUnit(Result::NetReturn);
    // Trims the note and turns each run of white space into one space, so "  June   lot " prints
    // as "June lot".
    head.note = note_->text().simplified();
    // The slots of the uncertain inputs, which the assumptions leave out because the status line
    // already describes them. If the setup is refused the set stays empty, and every input counts
    // as an assumption.
    std::set<int> drawn;
    if (const std::optional<RiskSetupForm> form = riskSetup_.form())
        for (const UncertainInput& input : form->inputs) drawn.insert(input.slot);
    head.assumptionsHeading = QStringLiteral("Assumptions: every input that is not drawn, as on screen");
    head.assumptions = assumptionsOf(host().positions(), drawn, settings());
    page->status = statusText();
    // Without a plan in force the page has no protection lines, and the status text gives the
    // reason.
    if (pricing_)
        for (const Protection& protection : pricing_->plan().protection)
            page->entries << protectionLine(protection, settings());
    page->rows = rows();
    page->notes = notes_->text();
    page->charts = charts_.shown;
    page->settings = settings();
    return {[page](QPainter& painter) { drawProtectionPage(painter, *page); }, PageOrientation::Portrait};
}

}  // namespace gainwise::ui

#include "moc_protection_tab.cpp"
