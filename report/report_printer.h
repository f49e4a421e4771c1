// Printing the report: the standard print dialog, then the lines on one page of the chosen
// printer, at fixed positions in the printer's own dots.
#pragma once

#include <functional>
#include <string>
#include <vector>

class QPainter;
class QPrintDialog;
class QWidget;

namespace gainwise {

// Where the lines go, in device units of the painter's device (printer dots).
inline constexpr int kReportLeft = 200;
inline constexpr int kReportTop = 200;

// Runs the print dialog; true when the user confirmed. Tests replace it to confirm or
// cancel without a modal loop, or to point the dialog's printer at a PDF file.
using DialogRunner = std::function<bool(QPrintDialog& dialog)>;

// Draws the lines on the page the painter is on, in the painter's current font: line k
// (from 1) with its top-left corner at (kReportLeft, kReportTop + k * h), h being the line's
// text height in that font on that device. Never starts another page: lines below the
// printable area are lost.
void drawReport(QPainter& painter, const std::vector<std::string>& lines);

// The PRINT command: shows the standard print dialog (parent: the window) with no options
// switched on, and on confirmation prints the lines on one page of the chosen printer in
// its own resolution and default font. Cancelling prints nothing and says nothing.
// Throws gainwise::Error when no printer is installed, when the print job cannot start, or
// when the printer refuses the job.
void printReport(const std::vector<std::string>& lines, QWidget* parent,
                 const DialogRunner& runDialog = {});

}  // namespace gainwise
