// The Sale date tab: when to sell. The pen days (or the pasture days) of the scenario on screen
// run over a range, each row sold that many days later at its own weight and at the price the
// market plan in force gives it (the Sell price as typed without one); the table, the chart of
// the net return with the best day marked and the marginal value and cost of gain, and the
// sentence that names the best day. "Use this day" puts a row's days into the main window.
#pragma once

#include <QElapsedTimer>
#include <QString>
#include <optional>

#include "model/model.h"
#include "model/sale_date.h"
#include "ui/analysis/analysis_page.h"

class QChartView;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableView;
class QTimer;

namespace gainwise::ui {

class SaleDateChart;
class SaleDateModel;

class SaleDateTab : public AnalysisPage {
    Q_OBJECT
public:
    SaleDateTab(ScenarioHost& host, PageServices& services, QWidget* parent = nullptr);

    Commands commands() const override;
    std::string csvText() const override;
    QString suggestedFileStem() const override { return QStringLiteral("Gainwise sale date"); }
    QString clipboardText() const override;  // the sentence and the table (or the cells selected)
    PrintedPage printedPage() const override;
    // Up to 366 budgets and a chart: at once for the first change, then, while the inputs keep
    // changing, after a wait of several times what the last one cost (a frame at least), so that
    // an arrow held down in the main window stays quick.
    void refresh() override;

    const SaleDateTable& table() const;
    QString sentence() const;
    // The days "Use this day" puts into the main window: the row chosen in the table, else the best.
    std::optional<int> dayToUse() const;

private:
    void showNow();
    void daysChosen();
    void useDay();
    int chosenSlot() const;

    FormatSettings settings_;
    QComboBox* daysChoice_ = nullptr;
    QSpinBox* from_ = nullptr;
    QSpinBox* to_ = nullptr;
    QSpinBox* step_ = nullptr;
    QLabel* message_ = nullptr;
    QLabel* sentence_ = nullptr;
    SaleDateModel* model_ = nullptr;
    QTableView* view_ = nullptr;
    SaleDateChart* chart_ = nullptr;  // owned by the view
    QChartView* chartView_ = nullptr;
    QPushButton* useButton_ = nullptr;
    QLineEdit* note_ = nullptr;
    QTimer* frame_ = nullptr;             // runs while the wait after the last change shown is not over
    bool pending_ = false;                // a change came during the wait
    std::optional<SalePricing> pricing_;  // the plan in force as the table was made, for the page
};

}  // namespace gainwise::ui
