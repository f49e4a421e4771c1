// The printed report's 55 lines: one table of fixed captions and the controls whose texts
// follow them, and the composition of the lines from the texts the window shows. No Qt.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace gainwise {

inline constexpr int kReportLineCount = 55;

struct ReportLine {
    std::string_view caption;  // fixed text, printed first; a separator line holds " "
    std::string_view control;  // object name of the control whose text follows, or empty
};

// Line k of the report (1..55) is kReportLines[k - 1].
extern const std::array<ReportLine, kReportLineCount> kReportLines;

// The current text of the control with this object name.
using ControlText = std::function<std::string(std::string_view controlName)>;

// The 55 lines in order: each caption directly followed by its control's text, copied as it
// is (an empty text leaves the caption alone). textOf is asked only for the table's controls.
std::vector<std::string> composeReport(const ControlText& textOf);

}  // namespace gainwise
