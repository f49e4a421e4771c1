// The Protection tab on paper, as a handout: its head (title, date, note, the inputs not drawn),
// what the page runs on (the expected prices, the risk inputs), the protections, the table of
// figures, the payoff chart and the cumulative distributions side by side, and the notes.
#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

#include "model/model.h"
#include "model/protection.h"
#include "model/strategies.h"
#include "ui/analysis/common/handout.h"
#include "ui/analysis/protection/protection_figures.h"

class QPainter;

namespace gainwise::ui {

// What the two charts draw, kept as shown so that paper draws the same.
struct ProtectionCharts {
    QStringList names;  // a row's each, "None" first
    StrategyPayoff payoff;
    std::optional<double> expectedFutures;
    std::vector<std::vector<double>> sortedReturns;  // each row's, where a run gave them
};

struct ProtectionPrintout {
    Handout head;
    QString status;
    QStringList entries;  // a line for each protection
    std::vector<ProtectionRow> rows;
    QString notes;
    std::shared_ptr<const ProtectionCharts> charts;
    FormatSettings settings;
};

// "June put: put, 1 contract, strike $76.00/cwt, premium $2.10/cwt, commission $20.00 a contract".
QString protectionLine(const Protection& protection, const FormatSettings& settings);

// Draws the page on the painter's device, from its top-left corner across its whole width.
void drawProtectionPage(QPainter& painter, const ProtectionPrintout& page);

}  // namespace gainwise::ui
