// The market plan the analysis window prices by: one for the whole window, kept from one session
// to the next, edited in the Market plan tab and opened or saved from the File menu. Every page
// reaches it through PageServices::marketPlan() and follows its changes (the page contract
// refreshes a page when planChanged() is sent, as when the main window's inputs change).
#pragma once

#include <QObject>
#include <QString>
#include <optional>
#include <string>

#include "model/market_plan.h"
#include "model/model.h"
#include "model/sale_pricing.h"

namespace gainwise::ui {

class MarketPlanSource : public QObject {
    Q_OBJECT
public:
    // Starts with the plan kept from the last session, if any; one that cannot be read leaves no
    // plan, and restoreMessage() says why.
    explicit MarketPlanSource(QObject* parent = nullptr);

    const MarketPlan& plan() const { return plan_; }
    // The plan is in force when it prices something or protects something and the user has not
    // switched it off.
    bool inForce() const;
    // Checked first: throws MarketPlanError (naming the key) for a plan checkMarketPlan refuses,
    // and nothing changes. Kept in keptFilePath() for the next session.
    void setPlan(MarketPlan plan);
    // The status line's switch: off prices every page as typed, for a comparison.
    void setSwitchedOn(bool on);
    bool switchedOn() const { return switchedOn_; }
    // The plan settled on `start` (the host's scenario) with today's date, or nullopt when none is
    // in force.
    std::optional<SalePricing> pricingFor(const Positions& start) const;

    // Reads a plan from the file at `path` (at most kMaxSetupBytes) and sets it, switched on.
    // Throws gainwise::Error naming the file when it cannot be read or is not a market plan.
    void openFile(const QString& path);
    // The plan as the file Save market plan writes (the JSON form gainwise-cli --plan reads).
    std::string json() const;

    // Why the kept plan was not restored; empty when it was, or when there was none.
    const QString& restoreMessage() const { return restoreMessage_; }
    // $XDG_CONFIG_HOME/gainwise/market.json (~/.config without it).
    static QString keptFilePath();

Q_SIGNALS:
    // The plan, the switch or whether the plan is in force changed: pages refresh.
    void planChanged();

private:
    void restore();
    void keep();

    MarketPlan plan_;
    bool switchedOn_ = true;
    QString restoreMessage_;
    std::string keptJson_;  // what the kept file was last given or read
};

}  // namespace gainwise::ui
