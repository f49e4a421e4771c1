/*
 * Pins the composed report against the table behind it, with no window or printer: composeReport
 * is given a callback that maps a control's name to its text, and each case swaps in a callback
 * that suits what it checks. Names in brackets show which control feeds which line, a recording
 * callback shows which controls are asked for, and fixed texts show that nothing is altered on the
 * way. The last case reads the table directly. Line numbers count from 1 as on the page, so line k
 * is at index k - 1.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "model/inputs.h"
#include "model/model.h"
#include "report/report_lines.h"

namespace gainwise {
namespace {

// Every control's text is its own name in brackets, so each line shows where it came from.
std::string nameInBrackets(std::string_view control) { return "<" + std::string(control) + ">"; }

// The expected page is written out in full instead of being built from kReportLines, so a changed
// caption, control or order in that table fails here.
TEST(ReportComposition, reads_the_page_top_to_bottom_from_the_named_controls) {
    const std::vector<std::string> expected{
        "GAINWISE - DATA AND RESULTS",
        " ",
        "<caseLabel>",
        "<dateLabel>",
        " ",
        "--- INPUT DATA ---",
        " ",
        "Purchase price, $/cwt = $<purchPriceEdit>",
        "Purchase weight, lbs = <purchWtEdit>",
        "Selling price, $/cwt = $<sellPriceEdit>",
        "Shrink at purchase, % = <purchShrinkEdit>",
        "Shrink at sale, % = <saleShrinkEdit>",
        "Number of animals = <noAnEdit>",
        " ",
        "PASTURE PHASE",
        " ",
        "Expected daily gain, lbs = <pasGainEdit>",
        "Days on pasture = <pasDaysEdit>",
        "Pasture charge, $/hd/mo = $<pasChgEdit>",
        "Pasture custom charge, $/hd/d = $<pasCustChgEdit>",
        " ",
        "PEN PHASE",
        " ",
        "Feed per gain, lbs, as fed basis = <fgEdit>",
        "Expected daily gain, lbs = <penGainEdit>",
        "Days on feed = <penDaysEdit>",
        "Ration cost, $/ton = $<penFeedEdit>",
        "Pen custom charge, $/hd/d = $<penCustChgEdit>",
        "Interest rate on borrowed money, % = <interestEdit>",
        "Transportation to market, $/hd = $<transMktEdit>",
        "Tax on Livestock, $/hd = $<taxEdit>",
        "Facility repair cost = $<facRepEdit>",
        "Medical cost, $/hd = $<medCostEdit>",
        "Total fuel cost = $<fuelEdit>",
        "Transportation to feedlot, $/hd = $<transFdltEdit>",
        "Death loss, % = <deathEdit>",
        "Sales commission, yardage, % = <saleCommEdit>",
        "Total depreciation, $ = $<deprEdit>",
        "Labor costs = $<laborEdit>",
        "Miscellaneous costs, $/hd = $<miscEdit>",
        " ",
        "--- DATA OUTPUT ---",
        " ",
        "Computed shrank sale wt, lbs = <saleWtlabel>",
        "Cost of gain excluding purchase = <costGainTtlLabel>",
        "Estimated feed per lb gain, lbs = <FeedConLabel>",
        "Cost of gain per day = <costGainDayLabel>",
        "Average daily gain, total program, lbs = <ADGLabel>",
        "Cost of gain per pound = <costGainLbLabel>",
        "Total days on program = <daysLabel>",
        "Net return(loss) per head = <returnLabel>",
        "Interest charge, $ per head = <ttlIntLabel>",
        "Break even purchase price = <bepLabel>",
        "Total cost/hd including purchase = <costHdLabel>",
        "Break even selling price = <besLabel>",
    };
    const std::vector<std::string> lines = composeReport(nameInBrackets);
    // An assertion, not an expectation: the loop below indexes expected by the position in lines,
    // so a longer report would read past its end.
    ASSERT_EQ(lines.size(), 55u);
    for (std::size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i], expected[i]) << "line " << i + 1;
}

// The names must be the window's object names: the 27 input boxes of the input table, the
// labels the budget writes, the scenario name. A misspelt name would print a wrong or
// missing value.
TEST(ReportComposition, asks_each_input_box_and_result_label_once_and_nothing_else) {
    // A multiset keeps repeats, so a control asked for twice differs from one asked for once; a
    // set would hide that.
    std::multiset<std::string> asked;
    composeReport([&](std::string_view control) {
        asked.insert(std::string(control));
        // The text does not matter here, only the name asked for; the composed lines are thrown
        // away.
        return std::string();
    });

    std::multiset<std::string> expected{"caseLabel"};
    for (const InputSpec& input : kInputs) expected.insert(std::string(input.editName));
    const BudgetTexts budget = budgetTexts(startupPositions(), FormatSettings{});
    // The label names come from this budget, so a faulted one could not serve as the expectation.
    ASSERT_TRUE(budget.fault.empty());
    for (const auto& [label, text] : budget.labels) expected.insert(label);  // with dateLabel

    // The case and date labels, 27 inputs and 12 results make 41. The fixed count also catches a
    // control added to or dropped from both sides, which the comparison below would accept.
    EXPECT_EQ(expected.size(), 2u + 27u + 12u);
    EXPECT_EQ(asked, expected);
}

TEST(ReportComposition, separator_lines_hold_one_space_and_no_other_line_is_blank) {
    const std::vector<std::string> lines = composeReport(nameInBrackets);
    std::set<int> separators, blank;
    for (int k = 1; k <= static_cast<int>(lines.size()); ++k) {
        const std::string& line = lines[k - 1];
        if (line == " ") separators.insert(k);
        // This also catches an empty line and one of several spaces, so equal sets mean that each
        // blank line is exactly one space.
        if (line.find_first_not_of(' ') == std::string::npos) blank.insert(k);
    }
    const std::set<int> expected{2, 5, 7, 14, 16, 21, 23, 41, 43};
    EXPECT_EQ(separators, expected);
    EXPECT_EQ(blank, expected);
}

// Whatever a control holds is printed as it is behind its caption: no checking, no
// reformatting, no wrapping, and an empty text leaves the caption alone.
TEST(ReportComposition, copies_every_control_text_as_it_is) {
    const std::string longText(300, '9');
    // The list needs one element type, hence c_str() on the long text; each entry is then copied
    // into a std::string.
    for (const std::string text :
         {"", "12x", "  padded  ", "-$86.93", "1.234,50 \u20ac", "(86,93 $)", longText.c_str()}) {
        SCOPED_TRACE("text \"" + text + "\"");
        const std::vector<std::string> lines = composeReport([&](std::string_view) { return text; });
        ASSERT_EQ(lines.size(), 55u);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const ReportLine& row = kReportLines[i];
            EXPECT_EQ(lines[i], std::string(row.caption) + (row.control.empty() ? "" : text)) << "line " << i + 1;
        }
    }
}

TEST(ReportComposition, only_the_two_daily_gains_share_a_caption) {
    std::map<std::string_view, std::vector<int>> linesOfCaption;
    for (int k = 1; k <= kReportLineCount; ++k) {
        const std::string_view caption = kReportLines[k - 1].caption;
        // Separators repeat the caption " " and the case and date lines have an empty one, so
        // neither counts as sharing.
        if (caption != " " && !caption.empty()) linesOfCaption[caption].push_back(k);
    }
    std::map<std::string_view, std::vector<int>> shared;
    for (const auto& [caption, lines] : linesOfCaption)
        if (lines.size() > 1) shared.emplace(caption, lines);

    const std::map<std::string_view, std::vector<int>> expected{{"Expected daily gain, lbs = ", {17, 25}}};
    EXPECT_EQ(shared, expected);
    // With the same caption on both lines, only the control tells the pasture gain from the pen
    // gain, so a swap would go unseen in the captions.
    EXPECT_EQ(kReportLines[17 - 1].control, "pasGainEdit");
    EXPECT_EQ(kReportLines[25 - 1].control, "penGainEdit");
}

}  // namespace
}  // namespace gainwise
