// The Market plan tab: the window's market plan edited as a form (MarketPlanEditor), what it makes
// of the scenario on screen, and a chart of its price by weight. Every accepted edit sets the plan
// at once (a date once typing stops), and every tab follows it; a refused field leaves the plan as
// it was, the message naming the field. A plan opened from the File menu shows here.
#pragma once

#include <QString>

#include "model/market_plan.h"
#include "ui/analysis/analysis_page.h"

class QChartView;
class QLabel;
class QTimer;

namespace gainwise::ui {

class MarketPlanEditor;

class MarketPlanTab : public AnalysisPage {
    Q_OBJECT
public:
    MarketPlanTab(ScenarioHost& host, PageServices& services, QWidget* parent = nullptr);

    // The plan in words, as the handouts print it, and as the file Save market plan writes.
    Commands commands() const override { return Copy; }
    QString clipboardText() const override;
    // Shows a plan set elsewhere (File > Open market plan), what the plan makes of the scenario on
    // screen, and the chart at its Sell price and sale weight.
    void refresh() override;

    // Reads the form and sets the plan when every field is accepted.
    void apply();

    MarketPlanEditor& editor() const { return *editor_; }
    QString status() const;

private:
    void showStatus();
    void showChart();

    MarketPlanEditor* editor_ = nullptr;
    QLabel* status_ = nullptr;
    QChartView* chartView_ = nullptr;
    QTimer* typing_ = nullptr;      // a date is read once typing stops
    QTimer* chartFrame_ = nullptr;  // the chart follows the main window at most once a frame
    MarketPlan shown_;              // what the form last showed or set
};

}  // namespace gainwise::ui
