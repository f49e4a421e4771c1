// The Protection tab: what LRP insurance, a short futures hedge or a put does to the bet, each
// beside no protection. The protections are the market plan's, edited in a table here; the
// figures come from the budget at the expected price and from one risk run over the same draws
// for every row, on the Risk tab's uncertain inputs. A payoff chart draws the net return per head
// against the futures price at sale, and a chart of cumulative distributions the whole spread of
// the net return with each. Runs go off the window's thread (a RiskRunner); after a first Run the
// tab follows the main window, the plan and the Risk tab's setup.
#pragma once

#include <QString>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/sale_pricing.h"
#include "ui/analysis/analysis_page.h"
#include "ui/analysis/protection/protection_figures.h"
#include "ui/analysis/protection/protection_printout.h"
#include "ui/analysis/risk/risk_runner.h"

class QChartView;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTableView;

namespace gainwise::ui {

class ProtectionEditor;
class RiskSetupSource;

class ProtectionTab : public AnalysisPage {
    Q_OBJECT
public:
    // `riskSetup`: the Risk tab's setup, whose uncertain inputs, trials and seed the runs take.
    ProtectionTab(ScenarioHost& host, PageServices& services, RiskSetupSource& riskSetup, QWidget* parent = nullptr);
    ~ProtectionTab() override;

    // While a market plan is in force.
    Commands commands() const override;
    // The rows' figures unrounded (protectionCsv).
    std::string csvText() const override;
    QString suggestedFileStem() const override { return QStringLiteral("Gainwise protection"); }
    // The selected cells of the table, or all of it, as shown, then the notes.
    QString clipboardText() const override;
    PrintedPage printedPage() const override;
    // The entries, figures and payoff again; after a first Run, a run again too.
    void refresh() override;

    ProtectionEditor& editor() const { return *editor_; }
    QTableView* figuresView() const { return figuresView_; }
    const std::vector<ProtectionRow>& rows() const { return figures_->rows(); }
    // The last finished run (strategies' net returns sorted); none before one.
    const std::shared_ptr<const RiskResults>& results() const { return results_; }
    // What the page says above the table: the plan's state and the risk inputs it runs on.
    QString statusText() const;

    // Starts a run off the window's thread on the Risk tab's setup; a run still going is dropped.
    void run();
    void cancel();
    bool running() const;

Q_SIGNALS:
    // A run ended: finished, cancelled or refused (not sent for a run a newer one replaced).
    void runEnded();

private:
    QLayout* makeRunRow();
    void makeCharts();
    const FormatSettings& settings() const { return host().formatSettings(); }
    // The user edited the entries: the plan takes them once every one is whole.
    void entriesEdited();
    void startRun();
    void finished(std::shared_ptr<const RiskResults> results, const QString& error);
    void endRun(const QString& status);
    // The rows, notes and charts of the plan in force and the last run, where it ran these
    // protections.
    void showFigures();
    void fitTableToRows();

    RiskSetupSource& riskSetup_;
    ProtectionEditor* editor_ = nullptr;
    RiskRunner* runner_ = nullptr;
    struct RunControls {
        QPushButton* run = nullptr;
        QPushButton* cancel = nullptr;
        QProgressBar* progress = nullptr;
        QLabel* state = nullptr;
    } controls_;
    QLabel* status_ = nullptr;  // the plan's state and the risk inputs
    QTableView* figuresView_ = nullptr;
    ProtectionFiguresModel* figures_ = nullptr;
    QLabel* notes_ = nullptr;
    struct Charts {
        QChartView* payoff = nullptr;
        QChartView* distribution = nullptr;
        std::shared_ptr<const ProtectionCharts> shown;  // what both draw, for the printed page too
    } charts_;
    QLineEdit* note_ = nullptr;           // for the printed page
    std::optional<SalePricing> pricing_;  // the plan in force, settled on the scenario on screen
    std::shared_ptr<const RiskResults> results_;
    // The entries the table last showed or gave the plan: a plan with others was set elsewhere.
    std::vector<Protection> tableEntries_;
    bool following_ = false;  // after a first Run: runs again on every change it follows
};

}  // namespace gainwise::ui
