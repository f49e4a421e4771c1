// The analysis window's status line: the main window's net return per head and its two breakeven
// prices as the main window shows them, so that they stay in sight whatever the window covers;
// and, while a market plan is in force, what the plan makes of the scenario on screen ("Priced
// by weight and season: $262.14/cwt at 842 lb on 3 Apr 2027") with the switch that turns the plan
// off for a comparison.
#pragma once

#include <QString>
#include <QWidget>
#include <array>

class QCheckBox;
class QGridLayout;
class QLabel;

namespace gainwise::ui {

class MarketPlanSource;
class ScenarioHost;

class StatusLine : public QWidget {
    Q_OBJECT
public:
    // Follows the host's inputs and the plan from now on.
    StatusLine(ScenarioHost& host, MarketPlanSource& plan, QWidget* parent = nullptr);

    // The results' part ("Net return (loss), $/hd: ($86.93)  ...") and the plan's.
    QString resultsText() const;
    QString planText() const;
    QCheckBox* planSwitch() const { return switch_; }

    // Shows the host's scenario and the plan as they are now.
    void refresh();

    // As narrow as a few words: where the window is narrower than the line, its parts wrap.
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // The plan's part beside the results where the line has room for both, else under them.
    void arrange();

    ScenarioHost& host_;
    MarketPlanSource& plan_;
    QLabel* results_ = nullptr;
    QCheckBox* switch_ = nullptr;
    QLabel* planLine_ = nullptr;
    QWidget* planPart_ = nullptr;  // the switch and the plan's line
    QGridLayout* parts_ = nullptr;
    bool beside_ = true;
    // What the main window's result labels last showed: a budget that faults leaves the labels it
    // did not reach as they were.
    std::array<QString, 3> shown_;
};

}  // namespace gainwise::ui
