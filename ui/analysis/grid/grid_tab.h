// The Grid tab: one result of the budget over a range of one input down the rows and of
// another across the columns, every other input as the main window has it, kept up to date
// as the main window changes.
#pragma once

#include <QStringList>
#include <cstdint>
#include <vector>

#include "model/budget.h"
#include "model/model.h"
#include "model/whatif.h"
#include "ui/analysis/analysis_page.h"

class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QSpinBox;
class QTableView;

namespace gainwise::ui {

class GridModel;
class GridLegend;

class GridTab : public AnalysisPage {
    Q_OBJECT
public:
    GridTab(ScenarioHost& host, PageServices& services, QWidget* parent = nullptr);
    ~GridTab() override;

    Commands commands() const override { return SaveCsv | Copy | Print; }
    // Every cell unrounded, as the shortest text that reads back to the same number.
    std::string csvText() const override;
    QString suggestedFileStem() const override;
    // The selected cells, or the whole grid when none is selected, as they are shown.
    QString clipboardText() const override;
    PrintedPage printedPage() const override;
    // Computes the grid again on the main window's scenario.
    void refresh() override;
    const GridModel& model() const { return *model_; }
    QTableView* view() const { return view_; }

private:
    // One axis as last accepted: the input, its first and last values and how many values.
    struct Axis {
        int slot = 0;
        double first = 0, last = 0;
        int count = 9;
        std::vector<std::int32_t> positions;
    };
    struct AxisControls {
        Axis axis;
        QComboBox* input = nullptr;
        QLineEdit* first = nullptr;
        QLineEdit* last = nullptr;
        QSpinBox* count = nullptr;
        QLineEdit* step = nullptr;
        QLabel* message = nullptr;
    };
    struct AxisTexts;

    void buildAxisRow(QGridLayout* layout, int row, AxisControls& controls, const AxisTexts& texts);
    // The axis over these positions of the input, shown in its box's units.
    Axis axisOver(int slot, int count, PositionRange range) const;
    Axis defaultAxis(int slot, int count) const;
    // `count` round values `step` apart (made a round step) around the input's value on screen.
    Axis roundAxis(int slot, int count, double step) const;
    void showAxis(AxisControls& controls);
    // The step between the axis's values as they stand.
    void showStep(AxisControls& controls);
    void axisInputChosen(AxisControls& changed, AxisControls& other);
    void axisValuesEdited(AxisControls& controls);
    void axisStepEdited(AxisControls& controls);
    void resizeColumns();
    void describe();
    QString tableHeading() const;  // the result and both inputs with their units

    FormatSettings settings_;
    AxisControls rows_, columns_;
    QComboBox* resultChoice_ = nullptr;
    GridLegend* legend_ = nullptr;
    QLineEdit* note_ = nullptr;  // printed under the title
    QTableView* view_ = nullptr;
    GridModel* model_ = nullptr;
    QStringList measuredHeadings_;  // the column headings headingWidth_ was measured for
    int headingWidth_ = 0;
};

}  // namespace gainwise::ui
