// A comparison on paper: a title, the table with its marks, the cost chart below it and the
// legend, all on one page; the table shrinks to leave the chart room.
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

#include "model/comparison.h"
#include "model/model.h"
#include "report/report_printer.h"

class QPainter;

namespace gainwise::ui {

class CompareModel;

struct ComparePrintout {
    QString title;
    QString legend;  // the marks and the chart's notes, in words
    QStringList rowHeadings, columnHeadings;
    QStringList cells;       // row-major, as the cells show them
    std::vector<int> marks;  // row-major, CompareModel::Mark
    int firstResultRow = 0;
    std::vector<ComparedScenario> scenarios;  // for the chart
    FormatSettings settings;
};

// A copy of what the tab shows, so that the page does not change while it prints.
ComparePrintout comparePrintout(const CompareModel& model, QString title, QString legend, FormatSettings settings);

// Landscape where the table is wider than a portrait page shows it best.
PageOrientation orientationFor(const ComparePrintout& page);

// Draws the page on the painter's device, from its top-left corner across its whole width.
void drawComparePage(QPainter& painter, const ComparePrintout& page);

}  // namespace gainwise::ui
