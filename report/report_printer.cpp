#include "report/report_printer.h"

#include <dlfcn.h>

#include <QFontMetrics>
#include <QPainter>
#include <QPoint>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QString>

#include "model/model.h"

namespace gainwise {

namespace {

// True when the system's print service turned down the job just handed to it.
//
// Qt's CUPS backend spools the page to a file while the painter draws and passes it to CUPS
// when the painter ends; it ignores CUPS's answer and QPrinter reports success even when
// the queue is rejecting jobs (cupsreject). That answer is still the last status libcups
// keeps for this thread, in the libcups that Qt's backend has loaded. A stopped queue
// (cupsdisable) does take the job and holds it until the queue is enabled again: that is
// not a refusal.
bool printServiceRefusedLastJob() {
    void* cups = dlopen("libcups.so.2", RTLD_LAZY | RTLD_NOLOAD);
    if (cups == nullptr) return false;  // Qt printed without CUPS
    bool refused = false;
    if (void* symbol = dlsym(cups, "cupsLastError")) {
        // ipp_status_t: below 0x0200 is success, redirection and errors come after.
        const int status = reinterpret_cast<int (*)()>(symbol)();
        refused = status >= 0x0200;
    }
    dlclose(cups);
    return refused;
}

// The printer sends its pages to a print service rather than writing a file of our choice.
bool printsThroughService(const QPrinter& printer) {
    return printer.outputFormat() == QPrinter::NativeFormat && printer.outputFileName().isEmpty();
}

}  // namespace

void drawReport(QPainter& painter, const std::vector<std::string>& lines) {
    int k = 0;
    for (const std::string& line : lines) {
        ++k;
        const QFontMetrics metrics = painter.fontMetrics();
        const int top = kReportTop + k * metrics.height();
        // drawText places the baseline; the line's top-left corner is what is fixed.
        painter.drawText(QPoint(kReportLeft, top + metrics.ascent()), QString::fromStdString(line));
    }
}

void printReport(const std::vector<std::string>& lines, QWidget* parent, const DialogRunner& runDialog) {
    printPage([&lines](QPainter& painter) { drawReport(painter, lines); }, parent, runDialog);
}

void printPage(const PageDrawer& drawPage, QWidget* parent, const DialogRunner& runDialog,
               PageOrientation orientation) {
    QPrinter printer(QPrinter::HighResolution);
    if (orientation != PageOrientation::AsThePrinterHasIt)
        printer.setPageOrientation(orientation == PageOrientation::Landscape ? QPageLayout::Landscape
                                                                             : QPageLayout::Portrait);
    QPrintDialog dialog(&printer, parent);
    dialog.setOptions({});  // no page range, no selection, no printing to a file
    const bool confirmed = runDialog ? runDialog(dialog) : dialog.exec() == QDialog::Accepted;
    if (!confirmed) return;

    QPainter painter;
    if (!painter.begin(&printer)) {
        // With no printer at all, Qt's printer falls back to PDF output with no file name.
        if (printer.outputFileName().isEmpty() && QPrinterInfo::availablePrinters().isEmpty())
            throw Error("No printer is installed");
        throw Error("The printer could not start the print job");
    }
    drawPage(painter);
    const bool ended = painter.end();
    if (!ended || printer.printerState() == QPrinter::Error ||
        (printsThroughService(printer) && printServiceRefusedLastJob()))
        throw Error("The printer refused the print job");
}

}  // namespace gainwise
