// A risk run on paper, one page, as a handout: its head (the scenario's name, the date, the run
// and its probability of a profit, the market plan, and the inputs not drawn in columns by
// panel), the uncertain inputs with their distributions, the figures, then the histogram with
// its cumulative curve and the tornado.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "model/model.h"
#include "model/risk.h"
#include "report/report_printer.h"
#include "ui/analysis/common/handout.h"

class QPainter;

namespace gainwise::ui {

struct RiskResults;

struct RiskPrintout {
    Handout head;
    QStringList uncertain;                             // one line an uncertain input or correlation
    std::vector<std::pair<QString, QString>> figures;  // caption, value
    std::vector<double> sortedNetReturns;
    std::optional<double> probabilityOfProfit;
    std::vector<TornadoBar> tornado;
    FormatSettings settings;
};

// A copy of what the tab shows of a run, so that the page does not change while it prints, under
// `head` (its title and date; the rest comes from the run). Only the head without a run.
RiskPrintout riskPrintout(const RiskResults* results, Handout head, const FormatSettings& settings);

// Draws the page on the painter's device, from its top-left corner across its whole width.
void drawRiskPage(QPainter& painter, const RiskPrintout& page);

}  // namespace gainwise::ui
