// Risk runs off the window's thread: one worker takes the newest run asked for, a run replaced
// before it starts never runs, and nothing of a replaced or cancelled run arrives. The widget
// only asks and listens; the worker, its thread and its lock live in risk_runner.cpp.
#pragma once

#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "model/risk_report.h"

namespace gainwise::ui {

// A finished run, and its net returns sorted for the histogram.
struct RiskResults : RiskOutcome {
    std::vector<double> sortedNetReturns;
};

// Called on the worker thread as a run goes: its phase (0 the trials, 1 the risk-rated prices'
// runs), the chunks done and their count. False when the run is cancelled: the work stops.
using RiskRunProgress = std::function<bool(int phase, int done, int count)>;
// What a run computes on the worker thread; nullptr when it was cancelled. Throws what the
// engine throws. runRiskJob is the engine's; tests give their own.
using RiskJob = std::function<std::shared_ptr<RiskResults>(const RiskSetup& setup, std::optional<double> level,
                                                           const RiskRunProgress& progress)>;
// The trials, the tornado and, at `level`, the risk-rated prices (a setup they refuse gives a
// note instead), on all processors but one.
std::shared_ptr<RiskResults> runRiskJob(const RiskSetup& setup, std::optional<double> level,
                                        const RiskRunProgress& progress);

class RiskRunner : public QObject {
    Q_OBJECT
public:
    explicit RiskRunner(QObject* parent = nullptr, RiskJob job = runRiskJob);
    // Stops the worker: a run going on is cancelled and waited for.
    ~RiskRunner() override;

    // Starts a run of the setup (with the risk-rated prices at `level` percent, if any); a run
    // still going is dropped for it.
    void start(RiskSetup setup, std::optional<double> level);
    // Drops the run going on.
    void cancel();
    bool running() const;

Q_SIGNALS:
    // How far the run going on is: its phase (see RiskRunProgress) and percent done.
    void progressed(int phase, int percent);
    // The run going on ended: its results, or the message of the error that stopped it.
    void finished(std::shared_ptr<const RiskResults> results, QString error);

private:
    struct Worker;
    void progress(std::uint64_t id, int phase, int percent);
    void done(std::uint64_t id, std::shared_ptr<const RiskResults> results, QString error);

    std::unique_ptr<Worker> worker_;
};

}  // namespace gainwise::ui
