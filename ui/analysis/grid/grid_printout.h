// A what-if grid on paper, as a handout: its head (title, date, result, note, the inputs held
// fixed), the table with its headings, shading and framed cell, the scenario's own values and
// result under it, and a legend; the table shrinks to fit the one page.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "report/report_printer.h"
#include "ui/analysis/common/handout.h"
#include "ui/analysis/grid/grid_model.h"

class QPainter;

namespace gainwise::ui {

struct GridPrintout {
    Handout head;
    QString subtitle;  // what varies down the rows and across the columns
    QString legend;
    // Under the table: the scenario's own values of the two inputs and its result, and how the
    // frame stands to them.
    QString scenario;
    QStringList rowHeadings, columnHeadings;
    QStringList cells;  // row-major, as the cells show them
    std::vector<std::optional<CellShade>> shades;
    int markedRow = -1, markedColumn = -1;
    bool markedBetween = false;  // the scenario lies between two values: framed dashed
};

// A copy of what the grid shows, so that the page does not change while it prints.
// The head's assumptions are the grid's base inputs but the two on its axes, shown in `settings`.
GridPrintout gridPrintout(const GridModel& model, Handout head, QString subtitle, QString legend,
                          const FormatSettings& settings);

// Landscape where the table is wider than a portrait page shows it best.
PageOrientation orientationFor(const GridPrintout& page);

// Draws the page on the painter's device, from its top-left corner across its whole width.
void drawGridPage(QPainter& painter, const GridPrintout& page);

}  // namespace gainwise::ui
