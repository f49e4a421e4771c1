/*
 * Composes the printed report from one constant table, read from top to bottom, where a row's
 * place is its line number on paper. A row joins a fixed caption to the text of a named control,
 * which the caller's function looks up, so nothing here depends on the window itself. Headings and
 * spacers are rows without a control. The table's length is fixed by kReportLineCount: a row too
 * many does not compile, while a missing one leaves an empty row at the end.
 */
#include "report/report_lines.h"

namespace gainwise {

// Captions of money inputs end in "$" because the edit boxes hold bare numbers; the result
// labels bring their own formats, so no result caption does. Lines 17 and 25 share their
// caption: only the heading above tells the pasture gain from the pen gain.
const std::array<ReportLine, kReportLineCount> kReportLines{{
    {"GAINWISE - DATA AND RESULTS", ""},  //  1
    {" ", ""},
    {"", "caseLabel"},
    {"", "dateLabel"},
    {" ", ""},  //  5
    {"--- INPUT DATA ---", ""},
    {" ", ""},
    {"Purchase price, $/cwt = $", "purchPriceEdit"},
    {"Purchase weight, lbs = ", "purchWtEdit"},
    {"Selling price, $/cwt = $", "sellPriceEdit"},  // 10
    {"Shrink at purchase, % = ", "purchShrinkEdit"},
    {"Shrink at sale, % = ", "saleShrinkEdit"},
    {"Number of animals = ", "noAnEdit"},
    {" ", ""},
    {"PASTURE PHASE", ""},  // 15
    {" ", ""},
    {"Expected daily gain, lbs = ", "pasGainEdit"},
    {"Days on pasture = ", "pasDaysEdit"},
    {"Pasture charge, $/hd/mo = $", "pasChgEdit"},
    {"Pasture custom charge, $/hd/d = $", "pasCustChgEdit"},  // 20
    {" ", ""},
    {"PEN PHASE", ""},
    {" ", ""},
    {"Feed per gain, lbs, as fed basis = ", "fgEdit"},
    {"Expected daily gain, lbs = ", "penGainEdit"},  // 25
    {"Days on feed = ", "penDaysEdit"},
    {"Ration cost, $/ton = $", "penFeedEdit"},
    {"Pen custom charge, $/hd/d = $", "penCustChgEdit"},
    {"Interest rate on borrowed money, % = ", "interestEdit"},
    {"Transportation to market, $/hd = $", "transMktEdit"},  // 30
    {"Tax on Livestock, $/hd = $", "taxEdit"},
    {"Facility repair cost = $", "facRepEdit"},
    {"Medical cost, $/hd = $", "medCostEdit"},
    {"Total fuel cost = $", "fuelEdit"},
    {"Transportation to feedlot, $/hd = $", "transFdltEdit"},  // 35
    {"Death loss, % = ", "deathEdit"},
    {"Sales commission, yardage, % = ", "saleCommEdit"},
    {"Total depreciation, $ = $", "deprEdit"},
    {"Labor costs = $", "laborEdit"},
    {"Miscellaneous costs, $/hd = $", "miscEdit"},  // 40
    {" ", ""},
    {"--- DATA OUTPUT ---", ""},
    {" ", ""},
    // The output panel's two columns, row by row, left label first.
    {"Computed shrank sale wt, lbs = ", "saleWtlabel"},
    {"Cost of gain excluding purchase = ", "costGainTtlLabel"},  // 45
    {"Estimated feed per lb gain, lbs = ", "FeedConLabel"},
    {"Cost of gain per day = ", "costGainDayLabel"},
    {"Average daily gain, total program, lbs = ", "ADGLabel"},
    {"Cost of gain per pound = ", "costGainLbLabel"},
    {"Total days on program = ", "daysLabel"},  // 50
    {"Net return(loss) per head = ", "returnLabel"},
    {"Interest charge, $ per head = ", "ttlIntLabel"},
    {"Break even purchase price = ", "bepLabel"},
    {"Total cost/hd including purchase = ", "costHdLabel"},
    {"Break even selling price = ", "besLabel"},  // 55
}};

// Joins without adding a space or a unit, so the caption has to end just as the value should
// follow: "Days on feed = " and "120" give "Days on feed = 120". An exception from textOf passes
// to the caller and no partial report is returned.
std::vector<std::string> composeReport(const ControlText& textOf) {
    std::vector<std::string> lines;
    lines.reserve(kReportLines.size());
    for (const ReportLine& line : kReportLines) {
        std::string text(line.caption);
        // Headings and spacers name no control, so textOf is never asked for an empty name. The
        // case and date rows have an empty caption, and their line is the control's text alone.
        if (!line.control.empty()) text += textOf(line.control);
        // Added even when the text is empty, since skipping a line would shift the ones below it.
        lines.push_back(std::move(text));
    }
    return lines;
}

}  // namespace gainwise
