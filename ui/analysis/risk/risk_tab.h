// The Risk tab: some inputs uncertain, each with a distribution around the value on screen,
// drawn together many times by the risk engine (model/risk.h). Shows the probability of a profit,
// the spread of a result, a histogram of the net return with its cumulative curve, the tornado of
// what moves it most and the risk-rated purchase and selling prices. The setup is edited in a
// RiskSetupEditor and run off the window's thread by a RiskRunner; after a first run the tab
// follows the main window, one run for the bars one command moves, a new run dropping the one it
// replaces. The last setup run, saved or opened is kept for the next session. Runs are priced by
// the market plan in force, and may then draw the market prices of the sale day; other pages that
// run the same trials take the setup from setupSource().
#pragma once

#include <QList>
#include <QString>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "model/risk_setup.h"
#include "ui/analysis/analysis_page.h"
#include "ui/analysis/risk/risk_runner.h"

class QChartView;
class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

namespace gainwise::ui {

class RiskSetupEditor;
class RiskSetupSource;

class RiskTab : public AnalysisPage {
    Q_OBJECT
public:
    RiskTab(ScenarioHost& host, PageServices& services, QWidget* parent = nullptr);
    ~RiskTab() override;

    Commands commands() const override;
    // Every figure unrounded, as the shortest text that reads back to the same number.
    std::string csvText() const override;
    QString suggestedFileStem() const override { return QStringLiteral("Gainwise risk"); }
    // The figures as shown, a caption and a value a line, and the tornado's lines.
    QString clipboardText() const override;
    PrintedPage printedPage() const override;
    // Save risk setup and Open risk setup.
    QList<QAction*> fileActions() const override { return fileActions_; }
    // After a first run, the last run's setup again on the scenario now on screen.
    void refresh() override;

    RiskSetupEditor& editor() const { return *editor_; }
    // The setup as the fields give it, for other pages; they hear when the user changes it.
    RiskSetupSource& setupSource() const;

    // Reads the fields and starts a run off the window's thread; a run still going is dropped.
    void run();
    // Stops the run going on; the figures of the last finished run stay.
    void cancel();
    bool running() const;

    // Save and open the setup as JSON (the form `gainwise-cli risk --setup` reads).
    void saveSetup();
    void openSetup();
    // Where the last setup is kept: $XDG_CONFIG_HOME/gainwise/risk.json, ~/.config without it.
    static QString configFilePath();

    // The last finished run; none before one.
    const std::shared_ptr<const RiskResults>& results() const { return results_; }
    // What the figures' labels show, caption and value, in order.
    std::vector<std::pair<QString, QString>> figureLines() const;

Q_SIGNALS:
    // A run ended: finished (its results shown), cancelled or refused; not sent for a run that a
    // newer one replaced.
    void runEnded();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* makeFigures();
    QLayout* makeRunRow();
    void makeCharts();
    void makeFileActions();
    const FormatSettings& settings() const { return host().formatSettings(); }
    // The setup of `form` on the scenario on screen, priced by the plan in force without its
    // protections (the Protection tab's).
    RiskSetup setupOnScreen(const RiskSetupForm& form) const;
    void startRun(RiskSetup setup, std::optional<double> level);
    // The market prices of the sale day are offered while a plan is in force, around what it expects.
    void offerMarketPrices();
    void progressed(int phase, int percent);
    void finished(std::shared_ptr<const RiskResults> results, const QString& error);
    void endRun(const QString& status);
    void showResults();
    // The last setup run or saved, for the next session; a failure here costs only that.
    void keepSetup(const RiskSetupForm& form);
    void restoreSetup();

    RiskSetupEditor* editor_ = nullptr;
    RiskRunner* runner_ = nullptr;
    QPushButton* runButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QTimer* progressDelay_ = nullptr;  // a run shorter than this shows no progress bar
    QLabel* status_ = nullptr;
    std::vector<std::pair<QLabel*, QLabel*>> figureLabels_;  // caption, value
    QChartView* returnView_ = nullptr;
    QChartView* tornadoView_ = nullptr;
    QList<QAction*> fileActions_;
    std::shared_ptr<const RiskResults> results_;
    std::optional<RiskSetupForm> lastForm_;  // of the last run: the runs that follow the main window reuse it
    class SharedSetup;
    SharedSetup* shared_ = nullptr;
    struct KeptSetup {
        bool restored = false;  // from the config file, the first time the tab was shown
        std::string json;       // what the config file was last given
    } kept_;
};

}  // namespace gainwise::ui
