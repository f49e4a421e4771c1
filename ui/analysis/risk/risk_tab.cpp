/*
 * Runs risk simulations on the scenario on screen and shows what they give as a list of figures,
 * two charts, clipboard text, CSV and a printed page. A run reads the editor's fields into a form,
 * joins it to the scenario and the market plan's pricing, checks it, keeps it on disk and hands it
 * to the runner, whose signals bring back progress and then results or an error. The last finished
 * results stay in place until newer ones replace them, and every output is derived from them. The
 * kept setup must be put back before the fields are first read, so both showing the tab and
 * another page's request for the setup do that first.
 */
#include "ui/analysis/risk/risk_tab.h"

#include <QAction>
#include <QChartView>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "model/calculation_values.h"
#include "model/csv.h"
#include "model/risk_report.h"
#include "storage/posix_file.h"
#include "storage/scenario_file.h"
#include "ui/analysis/common/files.h"
#include "ui/analysis/common/handout.h"
#include "ui/analysis/common/market_plan_source.h"
#include "ui/analysis/common/risk_setup_source.h"
#include "ui/analysis/risk/risk_charts.h"
#include "ui/analysis/risk/risk_printout.h"
#include "ui/analysis/risk/risk_setup_editor.h"
#include "ui/kit/guard.h"

namespace gainwise::ui {

namespace {

// The JSON form `gainwise-cli risk --setup` reads.
constexpr FileType kRiskSetupFile{"Risk setups (*.json)", "json", "Save risk setup"};
constexpr int kProgressDelayMs = 250;  // a run shorter than this shows no progress bar
// The label pairs are made once and filled by position, so a figure past this count would have no
// line on screen. Raise it when the figure list grows.
constexpr int kFigureLines = 17;       // the most figures a run has

}  // namespace

// The setup other pages run on: the fields as they stand, the kept setup put back first.
class RiskTab::SharedSetup : public RiskSetupSource {
public:
    explicit SharedSetup(RiskTab& tab) : RiskSetupSource(&tab), tab_(tab) {}
    // Another page may ask before this tab was ever shown, when the fields still hold the starting
    // row; without the restore it would run on that instead of the kept setup. Refused fields are
    // reported through the argument and not marked in the editor.
    std::optional<RiskSetupForm> form(QString* refusal) override {
        if (!tab_.kept_.restored) tab_.restoreSetup();
        return tab_.editor_->currentForm(refusal);
    }

private:
    RiskTab& tab_;
};

RiskTab::RiskTab(ScenarioHost& host, PageServices& services, QWidget* parent) : AnalysisPage(host, services, parent) {
    setObjectName(QStringLiteral("riskTab"));
    setAccessibleName(QStringLiteral("Risk"));

    editor_ = new RiskSetupEditor(host, this);
    auto* setupColumn = new QVBoxLayout;
    setupColumn->addWidget(editor_);
    setupColumn->addLayout(makeRunRow());
    setupColumn->addWidget(editor_->messageLabel());
    setupColumn->addStretch(1);
    auto* top = new QHBoxLayout;
    top->addLayout(setupColumn, 3);
    top->addWidget(makeFigures(), 2);
    makeCharts();
    auto* charts = new QHBoxLayout;
    charts->addWidget(returnView_, 1);
    charts->addWidget(tornadoView_, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(charts, 1);

    runner_ = new RiskRunner(this);
    connect(runner_, &RiskRunner::progressed, this, &RiskTab::progressed);
    connect(runner_, &RiskRunner::finished, this,
            [this](std::shared_ptr<const RiskResults> results, const QString& error) {
                guarded([&] { finished(std::move(results), error); });
            });
    makeFileActions();
    editor_->addInput(Slot::sellPrice);  // laid out, with the tab order, once every control is there
    // Made and connected after the starting row is added, so that row is not announced to other
    // pages as a change by the user.
    shared_ = new SharedSetup(*this);
    connect(editor_, &RiskSetupEditor::edited, shared_, &RiskSetupSource::changed);
    offerMarketPrices();
    // The expected prices depend on both the scenario's positions and the plan, so a change in
    // either offers them afresh.
    connect(&host.scenarioEvents(), &ScenarioEvents::inputsChanged, this,
            [this] { guarded([&] { offerMarketPrices(); }); });
    connect(&services.marketPlan(), &MarketPlanSource::planChanged, this,
            [this] { guarded([&] { offerMarketPrices(); }); });
    showResults();
}

RiskSetupSource& RiskTab::setupSource() const { return *shared_; }

// Asks the plan for its pricing of the present scenario and passes the expected futures price and
// basis to the editor. With no pricing, nullopt withdraws the offer. The sell price is multiplied
// by 100 to match the $/cwt of the market prices, so 1.85 goes in as 185, and the day is the sum
// of the two feeding periods.
void RiskTab::offerMarketPrices() {
    const std::optional<SalePricing> pricing = services().marketPlan().pricingFor(host().positions());
    if (!pricing) return editor_->offerMarketPrices(std::nullopt);
    const CalculationValues values(host().positions());
    editor_->offerMarketPrices(RiskSetupEditor::MarketPrices{
        pricing->futuresAt(values.sellPrice * 100, values.pasDays + values.penDays), pricing->basisOf()});
}

RiskTab::~RiskTab() = default;

// Run, Cancel, the progress of a run and its state.
QLayout* RiskTab::makeRunRow() {
    runButton_ = new QPushButton(QStringLiteral("R&un"), this);
    runButton_->setObjectName(QStringLiteral("riskRun"));
    runButton_->setAccessibleName(QStringLiteral("Run the trials"));
    runButton_->setDefault(true);
    connect(runButton_, &QPushButton::clicked, this, [this] { guarded([&] { run(); }); });
    cancelButton_ = new QPushButton(QStringLiteral("Cance&l"), this);
    cancelButton_->setObjectName(QStringLiteral("riskCancel"));
    cancelButton_->setAccessibleName(QStringLiteral("Cancel the run"));
    cancelButton_->setEnabled(false);
    connect(cancelButton_, &QPushButton::clicked, this, [this] { guarded([&] { cancel(); }); });
    progress_ = new QProgressBar(this);
    progress_->setObjectName(QStringLiteral("riskProgress"));
    progress_->setAccessibleName(QStringLiteral("Progress of the run"));
    progress_->setRange(0, 100);
    progress_->hide();
    progressDelay_ = new QTimer(this);
    progressDelay_->setSingleShot(true);
    progressDelay_->setInterval(kProgressDelayMs);
    // The bar appears only if the run outlasts the delay; endRun stops the timer, so a short run
    // never flashes it.
    connect(progressDelay_, &QTimer::timeout, this, [this] {
        if (running()) progress_->show();
    });
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("riskStatus"));
    status_->setAccessibleName(QStringLiteral("State of the run"));
    status_->setTextFormat(Qt::PlainText);

    auto* row = new QHBoxLayout;
    row->addWidget(runButton_);
    row->addWidget(cancelButton_);
    row->addWidget(progress_, 1);
    row->addWidget(status_, 1);
    return row;
}

// Figures: a caption and a value a line.
QWidget* RiskTab::makeFigures() {
    auto* box = new QGroupBox(QStringLiteral("Figures"), this);
    auto* grid = new QGridLayout(box);
    for (int i = 0; i < kFigureLines; ++i) {
        auto* caption = new QLabel(box);
        auto* value = new QLabel(box);
        value->setObjectName(QStringLiteral("riskFigure%1").arg(i));
        value->setTextFormat(Qt::PlainText);
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        value->setFocusPolicy(Qt::StrongFocus);  // read out on Tab
        grid->addWidget(caption, i, 0);
        grid->addWidget(value, i, 1);
        // The value labels are hidden too, by the showResults call that ends the constructor.
        caption->hide();
        figureLabels_.emplace_back(caption, value);
    }
    // The rows above are 0 to 16, so this empty row 17 takes the spare height and keeps the
    // figures together at the top.
    grid->setRowStretch(kFigureLines, 1);
    return box;
}

void RiskTab::makeCharts() {
    // Both views start with a chart made from no data, so showResults can swap charts the same way
    // for the first run as for later ones.
    returnView_ = new QChartView(makeReturnChart({}, std::nullopt, settings()), this);
    returnView_->setObjectName(QStringLiteral("riskReturnChart"));
    returnView_->setAccessibleName(QStringLiteral("Histogram of the net return"));
    tornadoView_ = new QChartView(makeTornadoChart({}, settings()), this);
    tornadoView_->setObjectName(QStringLiteral("riskTornadoChart"));
    tornadoView_->setAccessibleName(QStringLiteral("Tornado of the uncertain inputs"));
    for (QChartView* view : {returnView_, tornadoView_}) {
        view->setRenderHint(QPainter::Antialiasing);
        view->setMinimumHeight(fontMetrics().height() * 14);
    }
}

void RiskTab::makeFileActions() {
    auto* saveAction = new QAction(QStringLiteral("Save risk set&up..."), this);
    saveAction->setObjectName(QStringLiteral("saveRiskSetupAction"));
    connect(saveAction, &QAction::triggered, this, [this] { guarded([&] { saveSetup(); }); });
    auto* openAction = new QAction(QStringLiteral("Open risk setu&p..."), this);
    openAction->setObjectName(QStringLiteral("openRiskSetupAction"));
    connect(openAction, &QAction::triggered, this, [this] { guarded([&] { openSetup(); }); });
    fileActions_ = {saveAction, openAction};
}

// Depends only on whether results exist, which is why finished announces a change of commands for
// the first results alone.
AnalysisPage::Commands RiskTab::commands() const { return results_ ? Commands(SaveCsv | Copy | Print) : Commands(); }

bool RiskTab::running() const { return runner_->running(); }

// ----- the setup, kept and exchanged

QString RiskTab::configFilePath() { return keptFilePath(QStringLiteral("risk.json")); }

// Compares the setup as JSON text with what was last kept in this session and writes only a
// difference. Restoring does not fill that text, so the first run after a restore writes the file
// once.
void RiskTab::keepSetup(const RiskSetupForm& form) {
    const std::string json = riskSetupJson(form);
    if (json == kept_.json) return;  // a run that follows the main window keeps nothing new
    kept_.json = json;
    keepFile(configFilePath(), json);  // failing, the next session starts from the default setup
}

void RiskTab::restoreSetup() {
    // Set before the file is read: showForm emits edited, and a page that answers by asking for
    // the form would otherwise start a second restore. It also means a file that fails is tried
    // once, not at each showing.
    kept_.restored = true;
    const QString path = configFilePath();
    if (!QFile::exists(path)) return;
    try {
        // A file that cannot be read, is no setup, or draws a market price while none is offered
        // ends in the message below, and the tab goes on with the fields it has.
        editor_->showForm(readRiskSetupForm(readWholeFile(localPath(path), kMaxSetupBytes)));
    } catch (const std::exception& bad) {
        editor_->showMessage(QStringLiteral("The last risk setup (") + path + QStringLiteral(") was not restored: ") +
                             QString::fromUtf8(bad.what()));
    }
}

void RiskTab::saveSetup() {
    const std::optional<RiskSetupForm> form = editor_->readForm();
    if (!form) throw Error("The risk setup was not saved: " + editor_->message().toStdString());
    // The setup becomes the kept one only if the save went through.
    if (services().saveText(QStringLiteral("Gainwise risk setup"), kRiskSetupFile,
                            [&] { return riskSetupJson(*form); }))
        keepSetup(*form);
}

void RiskTab::openSetup() {
    const QString path = services().chooseFileToOpen(kRiskSetupFile);
    if (path.isEmpty()) return;
    const std::string json = readWholeFile(localPath(path), kMaxSetupBytes);
    RiskSetupForm form;
    try {
        // Only a malformed setup is reworded to name the file; a failure to read the file passes
        // on as it is.
        form = readRiskSetupForm(json);
    } catch (const RiskSetupError& bad) {
        throw Error("The file " + path.toStdString() + " is not a risk setup: " + bad.what());
    }
    // Shown before it is kept, because showForm throws for a form the editor cannot take, and such
    // a form must not become the next session's setup.
    editor_->showForm(form);
    keepSetup(form);
}

void RiskTab::showEvent(QShowEvent* event) {
    if (!kept_.restored) guarded([&] { restoreSetup(); });
    AnalysisPage::showEvent(event);  // then a run on the scenario on screen, if it changed meanwhile
}

// ----- runs

void RiskTab::run() {
    // Each way out of a run that does not start still emits runEnded, so whoever waits for the end
    // is not left waiting.
    const std::optional<RiskSetupForm> form = editor_->readForm();
    if (!form) {
        Q_EMIT runEnded();
        return;
    }
    RiskSetup setup = setupOnScreen(*form);
    try {
        // Checked before anything is stored, so a refused setup is neither kept on disk nor used
        // by later refreshes.
        checkRiskSetup(setup);
    } catch (const RiskSetupError& bad) {
        editor_->showMessage(QString::fromUtf8(bad.what()));
        Q_EMIT runEnded();
        return;
    }
    keepSetup(*form);
    lastForm_ = form;
    startRun(std::move(setup), form->riskRated);
}

void RiskTab::refresh() {
    if (!results_ && !running()) return;  // nothing run yet: nothing to follow
    // Follows the scenario with the form of the last run, not the fields, so half-finished edits
    // neither enter the figures nor raise refusals.
    if (lastForm_)
        startRun(setupOnScreen(*lastForm_), lastForm_->riskRated);
    else
        run();
}

// The form's setup on the scenario on screen, each trial's sale priced by the market plan in force;
// the plan's protections are the Protection tab's.
RiskSetup RiskTab::setupOnScreen(const RiskSetupForm& form) const {
    // The base scenario must be in the setup first, as the pricing on the next line is worked out
    // for it.
    RiskSetup setup = riskSetupFrom(form, host().positions());
    setup.pricing = services().marketPlan().pricingWithoutProtectionFor(setup.base);
    return setup;
}

void RiskTab::startRun(RiskSetup setup, std::optional<double> level) {
    runner_->start(std::move(setup), level);
    cancelButton_->setEnabled(true);
    status_->setText(QStringLiteral("Running..."));
    progress_->setValue(0);
    // When a new run replaces one whose bar is already showing, the bar stays and restarts from 0;
    // otherwise the delay starts over.
    if (!progress_->isVisible()) progressDelay_->start();
}

// Qt puts the percentage in place of %p, so 40 in phase 0 reads "Trials 40%".
void RiskTab::progressed(int phase, int percent) {
    // The trials first, then the risk-rated prices' runs.
    progress_->setFormat(phase == 0 ? QStringLiteral("Trials %p%") : QStringLiteral("Risk-rated prices %p%"));
    progress_->setValue(percent);
}

// An error leaves the earlier results and charts in place. With neither an error nor results, the
// run just ends.
void RiskTab::finished(std::shared_ptr<const RiskResults> results, const QString& error) {
    if (!error.isEmpty()) {
        editor_->showMessage(error);
        endRun(QStringLiteral("The run stopped"));
        return;
    }
    if (results) {
        // Must be noted before the move below fills results_.
        const bool first = !results_;
        results_ = std::move(results);
        showResults();
        if (first) Q_EMIT commandsChanged();
    }
    endRun(QString());
}

// The common end of finished, failed and cancelled runs. The signal comes last, when the controls
// are already back to their idle state.
void RiskTab::endRun(const QString& status) {
    progressDelay_->stop();
    progress_->hide();
    cancelButton_->setEnabled(false);
    status_->setText(status);
    Q_EMIT runEnded();
}

void RiskTab::cancel() {
    if (!running()) return;
    runner_->cancel();
    endRun(results_ ? QStringLiteral("Cancelled: the figures are those of the last finished run")
                    : QStringLiteral("Cancelled"));
}

// ----- results

std::vector<std::pair<QString, QString>> RiskTab::figureLines() const {
    std::vector<std::pair<QString, QString>> lines;
    if (!results_) return lines;
    // The protections' figures are the Protection tab's.
    for (const auto& [caption, value] : riskFigureList(*results_, settings(), false))
        lines.emplace_back(QString::fromStdString(caption), QString::fromStdString(value));
    return lines;
}

// Fills as many label pairs as there are figures and hides the rest; without results all are
// hidden and the empty charts stay.
void RiskTab::showResults() {
    const std::vector<std::pair<QString, QString>> lines = figureLines();
    for (std::size_t i = 0; i < figureLabels_.size(); ++i) {
        auto [caption, value] = figureLabels_[i];
        const bool shown = i < lines.size();
        caption->setVisible(shown);
        value->setVisible(shown);
        if (!shown) continue;
        caption->setText(lines[i].first);
        value->setText(lines[i].second);
        // The focusable value carries its caption as its name, so a screen reader tells which
        // figure it is on.
        value->setAccessibleName(lines[i].first);
    }
    if (!results_) return;
    QString notes = QString::fromStdString(results_->pricesNote);
    if (results_->prices)
        for (const std::string& note : {results_->prices->purchaseMessage, results_->prices->saleMessage})
            if (!note.empty())
                notes += (notes.isEmpty() ? QString() : QStringLiteral("\n")) + QString::fromStdString(note);
    // Notes give way to a message already there, so a refusal or an error is not overwritten.
    if (!notes.isEmpty() && editor_->message().isEmpty()) editor_->showMessage(notes);

    const std::optional<double> probability = results_->run.figures.probabilityOfProfit;
    for (auto [view, chart] :
         {std::pair{returnView_, makeReturnChart(results_->sortedNetReturns, probability, settings())},
          std::pair{tornadoView_, makeTornadoChart(results_->tornado, settings())}}) {
        // setChart hands the previous chart back to the caller instead of deleting it, so it is
        // fetched first and deleted once the view has let go of it.
        QChart* old = view->chart();
        view->setChart(chart);
        delete old;
    }
    returnView_->setAccessibleDescription(returnChartDescription(results_->sortedNetReturns, probability, settings()));
    tornadoView_->setAccessibleDescription(tornadoDescription(results_->tornado, settings()));
}

// One line per figure, caption and value parted by a tab so a spreadsheet splits them into two
// columns, then one line per tornado bar. Empty without results.
QString RiskTab::clipboardText() const {
    QString text;
    for (const auto& [caption, value] : figureLines()) text += caption + QLatin1Char('\t') + value + QLatin1Char('\n');
    if (results_)
        for (const TornadoBar& bar : results_->tornado) text += tornadoLine(bar, settings()) + QLatin1Char('\n');
    return text;
}

// Without results this is the header record alone.
std::string RiskTab::csvText() const { return results_ ? riskCsv(*results_) : csvRecord({"figure", "value"}); }

PrintedPage RiskTab::printedPage() const {
    Handout head;
    head.title = scenarioTitle(host());
    head.date = todayText(settings());
    // Built now and held by a shared pointer, so the drawing function can run after this call has
    // returned, and copies of it share one printout.
    auto page = std::make_shared<RiskPrintout>(riskPrintout(results_.get(), std::move(head), settings()));
    return {[page](QPainter& painter) { drawRiskPage(painter, *page); }, PageOrientation::Portrait};
}

}  // namespace gainwise::ui

#include "moc_risk_tab.cpp"
