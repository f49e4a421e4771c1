// The Sale date tab on paper, as a handout: its head (title, date, note, the market plan, the
// inputs not varied), the best day's sentence, the table side by side in as many blocks as the
// page's width holds (every nth day where the rows would not fit, the best day always among them)
// and the chart.
#pragma once

#include <QString>

#include "model/model.h"
#include "model/sale_date.h"
#include "ui/analysis/common/handout.h"

class QPainter;

namespace gainwise::ui {

struct SaleDatePrintout {
    Handout head;
    QString sentence;
    SaleDateTable table;
    FormatSettings settings;
};

// The rows printed when `room` rows fit: all of them, or every nth (n as small as fits) with the
// best day put in for the row it falls beside.
std::vector<std::size_t> printedRows(const SaleDateTable& table, std::size_t room);

// Draws the page on the painter's device, from its top-left corner across its whole width.
void drawSaleDatePage(QPainter& painter, const SaleDatePrintout& page);

}  // namespace gainwise::ui
