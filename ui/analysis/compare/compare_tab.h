// The Compare tab: saved scenarios and the one on screen side by side, one column each, with
// what differs from the first column and the best net return marked, and a chart of where each
// one's money goes. The data file is opened for reading only, and only while the tab lists its
// records (when first shown, and on Reload); the columns keep the records as they were read.
#pragma once

#include <QString>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/model.h"
#include "model/sale_pricing.h"
#include "storage/scenario_record.h"
#include "ui/analysis/analysis_page.h"
#include "ui/analysis/compare/frozen_column.h"

class QChartView;
class QCheckBox;
class QComboBox;
class QHBoxLayout;
class QTimer;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QTableView;

namespace gainwise::ui {

class CompareModel;
class CompareRowsModel;
class CostChart;
class ScenarioListModel;
struct ComparedSource;

class CompareTab : public AnalysisPage {
    Q_OBJECT
public:
    CompareTab(ScenarioHost& host, PageServices& services, QWidget* parent = nullptr);
    ~CompareTab() override;

    Commands commands() const override;
    // The table: inputs as their boxes show them with a '.' decimal point, results unrounded.
    std::string csvText() const override;
    QString suggestedFileStem() const override { return QStringLiteral("Gainwise comparison"); }
    // The selected cells, or the whole table when none is selected, as they are shown.
    QString clipboardText() const override;
    // The table and the chart on one page.
    PrintedPage printedPage() const override;
    // The scenario on screen's column: the table at once, the chart when the next frame comes.
    void refresh() override;
    // Lists the file again now if the tab is shown, else when it is next shown.
    void scenariosChanged() override;

    // Reads the data file's records afresh; columns of records are matched to the file as it now
    // is (a record that moved keeps its column, one that is gone loses it). A missing file lists
    // nothing; any other failure empties the list and throws gainwise::Error with the files
    // panel's message.
    void reload();
    // Adds the lines of the list (0: on screen, k: the data file's record k - 1) as columns, in
    // list order; a line already compared is not added again. The first column added becomes the
    // current one (or, when every line was compared already, the first line's column).
    void addLines(std::vector<int> lines);
    // The current column's commands.
    void removeColumn(int column);
    void moveColumn(int from, int to);
    // Loads the column's record into the main window as OPEN loads a record (errors as OPEN's).
    void openOnScreen(int column);
    int currentColumn() const;  // -1 without one
    // The column the others are measured against, and the rows shown.
    void setBaseColumn(int column);
    void setOnlyDifferences(bool only);

    // The chart follows the inputs on screen at most once a frame; true while it lags.
    bool chartPending() const;

    const CompareModel& model() const { return *model_; }
    CostChart* chart() const { return chart_; }
    QListView* scenarioList() const { return list_; }
    QTableView* view() const { return view_; }
    // The base column's copy over the table's edge, shown while the table is scrolled sideways
    // so far that the base column would leave the view.
    QTableView* frozenView() const { return frozen_; }
    const CompareRowsModel& rows() const { return *rows_; }
    // The data file's records as last read, in file order.
    const std::vector<ScenarioRecord>& records() const;
    QString status() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The parts of the tab, made and laid out when it is made.
    QWidget* makeChooser();  // the list of scenarios, the data file's status, Add and Reload
    QWidget* makeTable();    // the column commands, the table and the legend of its marks
    // The table's caption, Only differences, the base column and the current column's commands.
    QHBoxLayout* makeColumnCommands();
    QWidget* makeChart();  // the chart, its notes and the note for the printed page
    void layOut(QWidget* chooser, QWidget* table, QWidget* chartBox);
    void connectCommands();

    void addChosenLines();  // the lines selected in the list

    std::vector<QString> headings(const std::vector<ComparedSource>& sources) const;
    void showColumns(std::vector<ComparedSource> sources, int current);
    void updateButtons();
    void showChartNotes();
    void setCurrentColumn(int column);
    void showHeadings();
    void showBaseChoices();
    void updateChart();
    // The market plan in force settled on the scenario on screen, said under the table.
    std::optional<SalePricing> settledPlan();

    FormatSettings settings_;
    ScenarioListModel* listModel_ = nullptr;
    CompareModel* model_ = nullptr;
    CompareRowsModel* rows_ = nullptr;
    QCheckBox* onlyDifferences_ = nullptr;
    QComboBox* baseChoice_ = nullptr;
    QTimer* chartTimer_ = nullptr;
    CostChart* chart_ = nullptr;
    QListView* list_ = nullptr;
    QLabel* status_ = nullptr;
    QTableView* view_ = nullptr;
    FrozenColumn* frozen_ = nullptr;  // the base column, while the table is scrolled past it
    QChartView* chartView_ = nullptr;
    QLabel* chartNotes_ = nullptr;
    QLineEdit* note_ = nullptr;  // printed under the title
    QPushButton* addButton_ = nullptr;
    QPushButton* reloadButton_ = nullptr;
    QPushButton* leftButton_ = nullptr;
    QPushButton* rightButton_ = nullptr;
    QPushButton* removeButton_ = nullptr;
    QPushButton* openButton_ = nullptr;
    QLabel* planNote_ = nullptr;  // that a market plan prices every column, and which
    bool listed_ = false;
    bool pricedByPlan_ = false;  // the columns were last priced by a plan
    bool chartEvery_ = false;    // every column's bar is to follow at the next frame
};

}  // namespace gainwise::ui
