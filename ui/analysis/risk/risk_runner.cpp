/*
 * Runs the risk computation on one background thread and reports back to the thread the runner
 * lives on. A request goes into a slot that holds a single job, where a newer one overwrites it.
 * Every request has its own id and cancel flag: the flag tells the computation to stop, and the id
 * lets late messages be recognised and dropped on arrival. The worker never emits signals itself
 * but queues calls to progress() and done(), which do.
 */
#include "ui/analysis/risk/risk_runner.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

#include <sys/resource.h>
#include <unistd.h>

#include "model/risk.h"
#include "model/risk_prices.h"

namespace gainwise::ui {

struct RiskRunner::Worker {
    // Shared by the window's thread, which sets the flag, and the worker, which reads it in
    // mid-run without the lock; hence the atomic.
    struct RunState {
        std::uint64_t id = 0;
        std::atomic<bool> cancelled{false};
    };
    struct Job {
        std::shared_ptr<RunState> state;
        RiskSetup setup;
        std::optional<double> level;
    };

    RiskJob job;
    // The window's thread only.
    std::shared_ptr<RunState> current;  // the run whose results are awaited
    std::uint64_t lastId = 0;
    // Shared with the worker thread, under the lock.
    std::mutex mutex;
    std::condition_variable wake;
    // Room for one waiting job: storing a new one discards a job the worker has not taken yet.
    std::optional<Job> next;
    bool stopping = false;
    std::thread thread;
};

// The steps go from the trials to the tornado to the prices. A null return from either long step
// means it was cancelled, and the whole result is then given up.
std::shared_ptr<RiskResults> runRiskJob(const RiskSetup& setup, std::optional<double> level,
                                        const RiskRunProgress& progress) {
    RiskRunOptions options;
    // One processor is left to the windows; the figures do not depend on the number of threads.
    options.threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency() - 1));
    options.progress = [&](int done, int count) { return progress(0, done, count); };
    std::optional<RiskRun> run = runRisk(setup, options);
    if (!run) return nullptr;
    auto results = std::make_shared<RiskResults>();
    results->setup = setup;
    results->level = level;
    results->run = std::move(*run);
    // Sorting works on a copy, so the run's own net returns stay in their order.
    results->sortedNetReturns = results->run.netReturns;
    std::sort(results->sortedNetReturns.begin(), results->sortedNetReturns.end());
    results->tornado = tornado(setup);
    if (level) {
        // The same options serve both long steps, so the callback is replaced to report phase 1
        // from here on.
        options.progress = [&](int done, int count) { return progress(1, done, count); };
        // A setup the price search refuses costs the prices alone: the trials and tornado are kept
        // and the message goes along as a note. Other exceptions leave the function.
        try {
            std::optional<RiskRatedPrices> prices = riskRatedPrices(setup, *level, options);
            if (!prices) return nullptr;
            results->prices = std::move(*prices);
        } catch (const RiskSetupError& bad) {
            results->pricesNote = bad.what();
        }
    }
    return results;
}

RiskRunner::RiskRunner(QObject* parent, RiskJob job) : QObject(parent), worker_(std::make_unique<Worker>()) {
    worker_->job = std::move(job);
}

// The flag, the emptied slot and the cancel mark cover the worker whether it is waiting, about to
// take a job or computing. The join must finish before the members go, because the worker uses
// them.
RiskRunner::~RiskRunner() {
    {
        const std::lock_guard lock(worker_->mutex);
        worker_->stopping = true;
        worker_->next.reset();
        if (worker_->current) worker_->current->cancelled = true;
    }
    worker_->wake.notify_all();
    if (worker_->thread.joinable()) worker_->thread.join();
}

bool RiskRunner::running() const { return worker_->current != nullptr; }

// Call this on the runner's own thread, as `current` and the id counter have no lock.
void RiskRunner::start(RiskSetup setup, std::optional<double> level) {
    auto state = std::make_shared<Worker::RunState>();
    state->id = ++worker_->lastId;
    {
        const std::lock_guard lock(worker_->mutex);
        if (worker_->current) worker_->current->cancelled = true;  // its results are dropped if they still come
        worker_->next = Worker::Job{state, std::move(setup), level};
    }
    worker_->current = state;
    // The thread is made at the first start and reused afterwards. The job is already in its slot,
    // so the worker finds it even if it begins to wait after the notification.
    if (!worker_->thread.joinable()) {
        worker_->thread = std::thread([this] {
            Worker& worker = *worker_;
            // Below the windows' priority, and so are the engine's threads, which inherit it: the
            // trials take the time the windows leave.
            ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), 10);
            for (;;) {
                Worker::Job job;
                {
                    std::unique_lock lock(worker.mutex);
                    // The condition is checked before sleeping and after each waking, so neither
                    // an early notification nor a spurious one does harm.
                    worker.wake.wait(lock, [&] { return worker.stopping || worker.next.has_value(); });
                    if (worker.stopping) return;
                    job = std::move(*worker.next);
                    worker.next.reset();
                }
                if (job.state->cancelled) continue;
                // Touches nothing of the runner but posts to it.
                const std::uint64_t id = job.state->id;
                int lastPhase = -1, lastPercent = -1;
                // Posts a message when the phase or the whole percent changes, not for each chunk:
                // 3 of 40 chunks is 7 percent. This keeps the window's event queue short.
                const RiskRunProgress progress = [&](int phase, int done, int count) {
                    const int percent = count > 0 ? done * 100 / count : 100;
                    if (phase != lastPhase || percent != lastPercent) {
                        lastPhase = phase;
                        lastPercent = percent;
                        QMetaObject::invokeMethod(
                            this, [this, id, phase, percent] { this->progress(id, phase, percent); },
                            Qt::QueuedConnection);
                    }
                    return !job.state->cancelled.load();
                };
                std::shared_ptr<const RiskResults> results;
                QString error;
                try {
                    results = worker.job(job.setup, job.level, progress);
                } catch (const std::exception& bad) {
                    error = QString::fromUtf8(bad.what());
                }
                if (job.state->cancelled) continue;  // nobody waits for it
                // A cancel may still come after the check above; done() then drops the message by
                // its id.
                QMetaObject::invokeMethod(
                    this, [this, id, results, error] { done(id, results, error); }, Qt::QueuedConnection);
            }
        });
    }
    worker_->wake.notify_one();
}

// No finished() follows a cancel, and running() is false at once even if the computation needs a
// moment to stop.
void RiskRunner::cancel() {
    if (!worker_->current) return;
    worker_->current->cancelled = true;
    worker_->current.reset();
}

void RiskRunner::progress(std::uint64_t id, int phase, int percent) {
    if (worker_->current && worker_->current->id == id) Q_EMIT progressed(phase, percent);
}

void RiskRunner::done(std::uint64_t id, std::shared_ptr<const RiskResults> results, QString error) {
    if (!worker_->current || worker_->current->id != id) return;  // replaced or cancelled: dropped
    // Cleared before the signal, so that a listener sees running() as false and may start the next
    // run from its handler.
    worker_->current.reset();
    Q_EMIT finished(std::move(results), std::move(error));
}

}  // namespace gainwise::ui

#include "moc_risk_runner.cpp"
