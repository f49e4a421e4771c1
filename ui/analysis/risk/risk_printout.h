// A risk run on paper, one page: the title, the assumptions, the uncertain inputs with their
// distributions, the figures, then the histogram with its cumulative curve and the tornado.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "model/model.h"
#include "model/risk.h"
#include "report/report_printer.h"

class QPainter;

namespace gainwise::ui {

struct RiskResults;

struct RiskPrintout {
    QString title;
    QStringList plan;                                  // the market plan the trials were priced by
    QStringList assumptions;                           // trials, seed, the inputs that are not uncertain
    QStringList uncertain;                             // one line an uncertain input or correlation
    std::vector<std::pair<QString, QString>> figures;  // caption, value
    std::vector<double> sortedNetReturns;
    std::optional<double> probabilityOfProfit;
    std::vector<TornadoBar> tornado;
    FormatSettings settings;
};

// A copy of what the tab shows of a run, so that the page does not change while it prints; an
// empty page without one.
RiskPrintout riskPrintout(const RiskResults* results, const FormatSettings& settings);

// Draws the page on the painter's device, from its top-left corner across its whole width.
void drawRiskPage(QPainter& painter, const RiskPrintout& page);

}  // namespace gainwise::ui
