// The Risk tab's runner without a window: the engine's figures off the calling thread, the newest
// run winning, cancelling, and nothing of a replaced or cancelled run arriving. The runs are stand-
// ins that the test holds and lets go, so that every case takes milliseconds.
#include <QSignalSpy>
#include <QTest>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <semaphore>
#include <thread>
#include <vector>

#include "model/risk.h"
#include "model/risk_prices.h"
#include "ui/analysis/risk/risk_runner.h"

using namespace gainwise;
using gainwise::ui::RiskJob;
using gainwise::ui::RiskResults;
using gainwise::ui::RiskRunner;
using gainwise::ui::RiskRunProgress;

Q_DECLARE_METATYPE(std::shared_ptr<const gainwise::ui::RiskResults>)

namespace {

// A run is told apart by its number of trials.
RiskSetup setupOf(int trials) {
    RiskSetup setup;
    setup.inputs = {{Slot::sellPrice, {DistributionShape::Normal, 80, 5, 0}}};
    setup.trials = trials;
    setup.seed = 2026;
    return setup;
}

// Stand-in runs: each reports a step of progress, the first one then waits until the test lets
// it go, and each gives results carrying its number of trials.
class HeldJobs {
public:
    RiskJob job() {
        return [this](const RiskSetup& setup, std::optional<double>, const RiskRunProgress& progress) {
            {
                const std::lock_guard lock(mutex_);
                ran_.push_back(setup.trials);
            }
            progress(0, 1, 2);
            if (holdFirst_.exchange(false)) {
                started_.release();
                go_.acquire();
            }
            auto results = std::make_shared<RiskResults>();
            results->run.figures.trials = setup.trials;
            return results;
        };
    }
    void waitUntilTheFirstStarted() { started_.acquire(); }
    void letGo() { go_.release(); }
    std::vector<int> ran() {
        const std::lock_guard lock(mutex_);
        return ran_;
    }

private:
    std::atomic<bool> holdFirst_{true};
    std::binary_semaphore started_{0}, go_{0};
    std::mutex mutex_;
    std::vector<int> ran_;
};

int trialsOf(const QList<QVariant>& finished) {
    return finished.at(0).value<std::shared_ptr<const RiskResults>>()->run.figures.trials;
}

}  // namespace

class RiskRunnerTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { qRegisterMetaType<std::shared_ptr<const RiskResults>>(); }

    void a_run_gives_the_engines_figures_and_prices_off_the_calling_thread() {
        std::atomic<bool> elsewhere{false};
        const auto caller = std::this_thread::get_id();
        RiskRunner runner(nullptr,
                          [&](const RiskSetup& setup, std::optional<double> level, const RiskRunProgress& progress) {
                              elsewhere = std::this_thread::get_id() != caller;
                              return ui::runRiskJob(setup, level, progress);
                          });
        QSignalSpy finished(&runner, &RiskRunner::finished);
        runner.start(setupOf(1000), 70);
        QVERIFY(runner.running());
        QVERIFY(finished.wait(10000));
        QVERIFY(!runner.running());
        QVERIFY(elsewhere);
        const auto results = finished.at(0).at(0).value<std::shared_ptr<const RiskResults>>();
        QVERIFY(results);
        QVERIFY(finished.at(0).at(1).toString().isEmpty());
        const std::optional<RiskRun> engine = runRisk(setupOf(1000));
        QVERIFY(results->run.figures.mean == engine->figures.mean);
        QVERIFY(results->run.netReturns == engine->netReturns);
        QVERIFY(std::is_sorted(results->sortedNetReturns.begin(), results->sortedNetReturns.end()));
        QCOMPARE(results->sortedNetReturns.size(), engine->netReturns.size());
        QVERIFY(results->level == 70.0);
        const std::optional<RiskRatedPrices> prices = riskRatedPrices(setupOf(1000), 70);
        QVERIFY(results->prices && results->prices->purchase == prices->purchase);
        QCOMPARE(results->tornado.size(), std::size_t{1});
    }

    // The worker takes the newest run: one asked for while another goes on replaces it, and one
    // replaced before it started never runs. What the replaced run reported is dropped.
    void the_newest_run_wins_and_nothing_of_a_replaced_one_arrives() {
        HeldJobs jobs;
        RiskRunner runner(nullptr, jobs.job());
        QSignalSpy finished(&runner, &RiskRunner::finished);
        QSignalSpy progressed(&runner, &RiskRunner::progressed);
        runner.start(setupOf(100), std::nullopt);
        jobs.waitUntilTheFirstStarted();  // its progress is posted already
        runner.start(setupOf(200), std::nullopt);
        runner.start(setupOf(300), std::nullopt);
        jobs.letGo();
        QVERIFY(finished.wait(5000));
        QCOMPARE(finished.count(), 1);
        QCOMPARE(trialsOf(finished.at(0)), 300);
        QCOMPARE(jobs.ran(), (std::vector<int>{100, 300}));
        QCOMPARE(progressed.count(), 1);  // the last run's; the first one's was dropped
        QTest::qWait(20);
        QCOMPARE(finished.count(), 1);
    }

    void a_cancelled_run_ends_at_once_and_nothing_of_it_arrives() {
        HeldJobs jobs;
        RiskRunner runner(nullptr, jobs.job());
        QSignalSpy finished(&runner, &RiskRunner::finished);
        QSignalSpy progressed(&runner, &RiskRunner::progressed);
        runner.start(setupOf(100), std::nullopt);
        jobs.waitUntilTheFirstStarted();
        runner.cancel();
        QVERIFY(!runner.running());
        jobs.letGo();
        // A run after it is the only one heard of.
        runner.start(setupOf(200), std::nullopt);
        QVERIFY(finished.wait(5000));
        QCOMPARE(finished.count(), 1);
        QCOMPARE(trialsOf(finished.at(0)), 200);
        QCOMPARE(progressed.count(), 1);
    }

    void an_error_in_the_run_arrives_as_its_message() {
        RiskRunner runner(
            nullptr,
            [](const RiskSetup&, std::optional<double>, const RiskRunProgress&) -> std::shared_ptr<RiskResults> {
                throw RiskSetupError("no uncertain input");
            });
        QSignalSpy finished(&runner, &RiskRunner::finished);
        runner.start(setupOf(100), std::nullopt);
        QVERIFY(finished.wait(5000));
        QVERIFY(!finished.at(0).at(0).value<std::shared_ptr<const RiskResults>>());
        QCOMPARE(finished.at(0).at(1).toString(), QStringLiteral("no uncertain input"));
        QVERIFY(!runner.running());
    }

    // A window closed while its run goes on: the run is told to stop and waited for.
    void the_runner_goes_only_once_its_run_has_stopped() {
        std::atomic<bool> stopped{false};
        std::binary_semaphore started{0};
        auto runner = std::make_unique<RiskRunner>(
            nullptr, [&](const RiskSetup&, std::optional<double>, const RiskRunProgress& progress) {
                started.release();
                while (progress(0, 0, 1)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
                stopped = true;
                return std::shared_ptr<RiskResults>();
            });
        runner->start(setupOf(100), std::nullopt);
        started.acquire();
        runner.reset();
        QVERIFY(stopped);
    }
};

QTEST_GUILESS_MAIN(RiskRunnerTest)
#include "risk_runner_test.moc"
