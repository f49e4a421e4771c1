// The Risk tab: some inputs uncertain, each with a distribution around the value on screen,
// drawn together many times by the risk engine (model/risk.h). Shows the probability of a profit,
// the spread of a result, a histogram of the net return with its cumulative curve, the tornado of
// what moves it most and the risk-rated purchase and selling prices. Every run goes off the
// window's thread; it follows the main window as the grid does, one run for the bars one command
// moves, and a new run drops the one it replaces.
#pragma once

#include <QString>
#include <array>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "model/risk.h"
#include "model/risk_prices.h"
#include "model/risk_setup.h"
#include "ui/analysis/analysis_page.h"
#include "ui/kit/scenario_host.h"

class QChartView;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTimer;

namespace gainwise::ui {

class RiskTab : public AnalysisPage {
    Q_OBJECT
public:
    RiskTab(ScenarioHost& host, PageServices& services, QWidget* parent = nullptr);
    ~RiskTab() override;

    Commands commands() const override;
    // Every figure unrounded, as the shortest text that reads back to the same number.
    std::string csvText() const override;
    QString suggestedFileStem() const override { return QStringLiteral("Gainwise risk"); }
    // The assumptions and the figures as shown, a caption and a value a line.
    QString clipboardText() const override;
    PrintedPage printedPage() const override;
    // Save risk setup and Open risk setup.
    QList<QAction*> fileActions() const override { return fileActions_; }
    // After a first run, the last run's setup again on the scenario now on screen; a run still
    // going is dropped for it.
    void refresh() override;

    // The setup as the fields give it (the inputs not uncertain as on screen); nullopt, with the
    // refusal shown beside the fields, when one of them is refused.
    std::optional<RiskSetupForm> readForm();

    // Reads the fields and starts a run off the window's thread; a run still going is dropped.
    void run();
    // Stops the run going on; the figures of the last finished run stay.
    void cancel();
    bool running() const { return current_ != nullptr; }

    // Rows of the table of uncertain inputs and of correlations.
    void removeInput(int row);
    void removeCorrelation(int row);
    int inputCount() const { return static_cast<int>(inputRows_.size()); }
    QComboBox* inputChoice(int row) const { return inputRows_[static_cast<std::size_t>(row)].input; }
    QComboBox* shapeChoice(int row) const { return inputRows_[static_cast<std::size_t>(row)].shape; }
    // The distribution's values: mean and sd, min and max, or min, most likely and max.
    QLineEdit* valueField(int row, int which) const {
        return inputRows_[static_cast<std::size_t>(row)].values[static_cast<std::size_t>(which)];
    }

    // Save and open the setup as JSON (the form `gainwise-cli risk --setup` reads) through the
    // window's file dialogs.
    void saveSetup();
    void openSetup();
    // Where the last setup is kept: $XDG_CONFIG_HOME/gainwise/risk.json, ~/.config without it.
    static QString configFilePath();

    struct Results {
        RiskSetup setup;
        std::optional<double> level;  // risk level, percent
        RiskRun run;
        std::vector<double> sortedNetReturns;
        std::vector<TornadoBar> tornado;
        std::optional<RiskRatedPrices> prices;
        QString pricesNote;  // why there are no risk-rated prices
    };
    const std::optional<Results>& results() const { return results_; }
    // What the figures' labels show, caption and value, in order.
    std::vector<std::pair<QString, QString>> figureLines() const;

Q_SIGNALS:
    // A run ended: finished (its results shown), cancelled or refused; not sent for a run that a
    // newer one replaced.
    void runEnded();

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Fills the fields from a form: its uncertain inputs, correlations, trials, seed, result and
    // risk level (what it leaves out stays as it is; a scenario and set values are not used here).
    void showForm(const RiskSetupForm& form);
    void addInput(int slot);  // a distribution around the value on screen
    void addCorrelation();
    int correlationCount() const { return static_cast<int>(correlationRows_.size()); }

    struct InputRow {
        QComboBox* input = nullptr;
        QComboBox* shape = nullptr;
        std::array<QLineEdit*, 3> values{};
        QPushButton* remove = nullptr;
    };
    struct CorrelationRow {
        QComboBox* first = nullptr;
        QComboBox* second = nullptr;
        QLabel* rhoLabel = nullptr;
        QLineEdit* rho = nullptr;
        QPushButton* remove = nullptr;
    };
    struct RunState {
        std::uint64_t id = 0;
        std::atomic<bool> cancelled{false};
    };
    struct Job {
        std::shared_ptr<RunState> state;
        RiskSetup setup;
        std::optional<double> level;
    };

    void layOutInputRows();
    void layOutCorrelationRows();
    void orderTabs();
    void describeShape(InputRow& row);
    void fillAround(InputRow& row, double centre);
    void showDistribution(InputRow& row, const Distribution& distribution);
    void startRun(RiskSetup setup, std::optional<double> level);
    void progressed(std::uint64_t id, int phase, int done, int count);
    void finished(std::uint64_t id, std::shared_ptr<Results> results, QString error);
    void endRun(const QString& status);
    void showResults();
    void keepSetup(const RiskSetupForm& form);
    void restoreSetup();
    void work();
    void runJob(const Job& job);
    RiskSetupForm formOfResults() const;
    QString numberText(double value) const;

    ScenarioHost& host_;
    FormatSettings settings_;
    std::vector<InputRow> inputRows_;
    std::vector<CorrelationRow> correlationRows_;
    QGridLayout* inputGrid_ = nullptr;
    QGridLayout* correlationGrid_ = nullptr;
    QWidget* inputsBox_ = nullptr;
    QPushButton* addInputButton_ = nullptr;
    QPushButton* addCorrelationButton_ = nullptr;
    QSpinBox* trials_ = nullptr;
    QLineEdit* seed_ = nullptr;
    QSpinBox* level_ = nullptr;
    QComboBox* resultChoice_ = nullptr;
    QLabel* message_ = nullptr;
    QLabel* status_ = nullptr;
    QPushButton* runButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QTimer* progressDelay_ = nullptr;
    std::vector<QLabel*> figureValues_;
    std::vector<QLabel*> figureCaptions_;
    QChartView* returnView_ = nullptr;
    QChartView* tornadoView_ = nullptr;

    std::optional<Results> results_;
    std::shared_ptr<RunState> current_;
    std::uint64_t lastId_ = 0;
    std::optional<RiskSetupForm> lastForm_;  // of the last run: the runs that follow the main window reuse it
    // One worker thread takes the newest job; a job replaced before it starts never runs.
    std::mutex mutex_;
    std::condition_variable wake_;
    std::optional<Job> next_;
    bool stopping_ = false;
    std::thread worker_;
    bool restored_ = false;
    std::string keptJson_;  // what the config file was last given
    QList<QAction*> fileActions_;
};

}  // namespace gainwise::ui
