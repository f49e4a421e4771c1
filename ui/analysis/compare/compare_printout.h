// A comparison on paper, as a handout: its head (title, date, note, and the inputs equal in every
// column as assumptions), the table of what differs with its marks, the cost chart below it and
// the legend, all on one page; the table shrinks to leave the chart room.
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

#include "model/comparison.h"
#include "model/model.h"
#include "report/report_printer.h"
#include "ui/analysis/common/handout.h"

class QPainter;

namespace gainwise::ui {

class CompareModel;

struct ComparePrintout {
    Handout head;
    QString legend;  // the marks and the chart's notes, in words
    QStringList rowHeadings, columnHeadings;
    QStringList cells;                        // row-major, as the cells show them
    std::vector<int> marks;                   // row-major, CompareModel::Mark
    std::vector<bool> inputRows;              // per row: an input's (a rule parts them from the others)
    std::vector<ComparedScenario> scenarios;  // for the chart
    FormatSettings settings;
};

// A copy of what the tab shows, so that the page does not change while it prints: each cell with
// its difference from the base column in brackets, as on screen, and the base column's heading
// marked "(base)". An input equal in every column leaves the table for the head's assumptions.
ComparePrintout comparePrintout(const CompareModel& model, Handout head, QString legend, FormatSettings settings);

// Landscape where the table is wider than a portrait page shows it best.
PageOrientation orientationFor(const ComparePrintout& page);

// Draws the page on the painter's device, from its top-left corner across its whole width.
void drawComparePage(QPainter& painter, const ComparePrintout& page);

}  // namespace gainwise::ui
