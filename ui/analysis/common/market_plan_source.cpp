/*
 * Holds one market plan, its switch and a kept copy on disk, and turns the plan into sale pricing
 * on request. The constructor restores the kept plan; later changes go through setPlan, which
 * checks, stores, keeps and then announces them. openFile takes the same path and then switches
 * the plan on. The switch itself is not kept, so each session starts with it on.
 */
#include "ui/analysis/common/market_plan_source.h"

#include <QFile>

#include "storage/posix_file.h"
#include "ui/analysis/common/files.h"

namespace gainwise::ui {

MarketPlanSource::MarketPlanSource(QObject* parent) : QObject(parent) { restore(); }

QString MarketPlanSource::keptFilePath() { return ui::keptFilePath(QStringLiteral("market.json")); }

void MarketPlanSource::restore() {
    const QString path = keptFilePath();
    if (!QFile::exists(path)) return;
    try {
        plan_ = readMarketPlan(readWholeFile(localPath(path), kMaxSetupBytes));
        // Made from the plan as read, not from the file's text, so a file that is merely laid out
        // differently does not count as changed.
        keptJson_ = marketPlanJson(plan_);
    } catch (const std::exception& bad) {
        // The session goes on without a plan; the kept file stays for the user to look at until
        // a plan is set.
        restoreMessage_ = QStringLiteral("The last market plan (") + path + QStringLiteral(") was not restored: ") +
                          QString::fromUtf8(bad.what());
    }
}

void MarketPlanSource::keep() {
    const std::string json = marketPlanJson(plan_);
    if (json == keptJson_) return;
    // A failed write leaves keptJson_ as it was, so the next change of plan tries again.
    if (keepFile(keptFilePath(), json)) keptJson_ = json;
}

bool MarketPlanSource::inForce() const { return switchedOn_ && (plan_.prices() || !plan_.protection.empty()); }

void MarketPlanSource::setPlan(MarketPlan plan) {
    checkMarketPlan(plan);
    if (plan == plan_) return;
    plan_ = std::move(plan);
    restoreMessage_.clear();
    keep();
    Q_EMIT planChanged();
}

void MarketPlanSource::setSwitchedOn(bool on) {
    if (on == switchedOn_) return;
    switchedOn_ = on;
    Q_EMIT planChanged();
}

std::optional<SalePricing> MarketPlanSource::pricingFor(const Positions& start) const {
    if (!inForce()) return std::nullopt;
    return SalePricing(plan_, start, localToday());
}

std::optional<SalePricing> MarketPlanSource::pricingWithoutProtectionFor(const Positions& start) const {
    // Asked of the whole plan: one that only protects still yields a pricing here, with its
    // protection taken out.
    if (!inForce()) return std::nullopt;
    MarketPlan prices = plan_;
    prices.protection.clear();
    return SalePricing(std::move(prices), start, localToday());
}

void MarketPlanSource::openFile(const QString& path) {
    const std::string text = readWholeFile(localPath(path), kMaxSetupBytes);
    MarketPlan plan;
    try {
        plan = readMarketPlan(text);
    } catch (const MarketPlanError& bad) {
        throw Error("The file " + path.toStdString() + " is not a market plan: " + bad.what());
    }
    // The file has been parsed in full by now, so one that cannot be read leaves the old plan in
    // place.
    setPlan(std::move(plan));
    setSwitchedOn(true);
}

std::string MarketPlanSource::json() const { return marketPlanJson(plan_); }

}  // namespace gainwise::ui

#include "moc_market_plan_source.cpp"
#include "moc_risk_setup_source.cpp"
