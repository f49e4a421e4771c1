// Printing one page: the standard print dialog, then the page drawn on the chosen printer in
// its own dots. The report's lines stand at fixed positions; other pages draw themselves.
#pragma once

#include <functional>
#include <string>
#include <vector>

class QPageSize;
class QPainter;
class QPrintDialog;
class QString;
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

// Draws a page on a painter that is active on the chosen printer; the page's printable area
// is the painter's device, from (0, 0) to its width and height in printer dots.
using PageDrawer = std::function<void(QPainter& painter)>;

enum class PageOrientation { AsThePrinterHasIt, Portrait, Landscape };

// The paper of the user's regional settings (LC_PAPER of the POSIX locale, read with
// nl_langinfo): Letter where it is 216 x 279 mm (en_US), A4 where it is 210 x 297 mm (de_DE),
// any other size as given; A4 when the locale gives none.
QPageSize localePaperSize();

// Shows the standard print dialog (parent: `parent`) offering printing to a file (PDF) and no
// other option, the printer set to the locale's paper and turned to `orientation` before it
// shows, and on confirmation draws one page on the chosen printer (or file) in its own
// resolution. Cancelling prints nothing and says nothing.
// Throws gainwise::Error when no printer is installed, when the print job cannot start, or
// when the printer refuses the job.
void printPage(const PageDrawer& drawPage, QWidget* parent, const DialogRunner& runDialog = {},
               PageOrientation orientation = PageOrientation::AsThePrinterHasIt);

// Writes one page to a PDF file at `path` on the locale's paper, turned to `orientation`, drawn
// by the same code as on a printer (1200 dots an inch, margins as Qt's PDF printer has them).
// The file is written beside `path` and renamed over it: a failure leaves an older file whole.
// Throws gainwise::Error when the file cannot be written.
void writePdf(const PageDrawer& drawPage, const QString& path,
              PageOrientation orientation = PageOrientation::AsThePrinterHasIt);

// The PRINT command: shows the standard print dialog (parent: the window) offering printing to
// a file, and on confirmation prints the lines on one page of the chosen printer in
// its own resolution and default font. Cancelling prints nothing and says nothing.
// Throws gainwise::Error when no printer is installed, when the print job cannot start, or
// when the printer refuses the job.
void printReport(const std::vector<std::string>& lines, QWidget* parent, const DialogRunner& runDialog = {});

// printReport under a name that can be looked up: the main window loads this library (and Qt's
// print support with it) only when PRINT is first chosen.
using PrintReport = void (*)(const std::vector<std::string>& lines, QWidget* parent, const DialogRunner& runDialog);
inline constexpr const char* kPrintReportSymbol = "gainwise_print_report";

}  // namespace gainwise
