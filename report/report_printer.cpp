#include "report/report_printer.h"

#include <dlfcn.h>
#include <langinfo.h>

#include <cstdint>

#include <QFileInfo>
#include <QFontMetrics>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPoint>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QSaveFile>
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

// The margins of an exported page: those of Qt's own PDF printer.
const QMarginsF kPdfMargins(10, 10, 10, 10);  // points

void turn(QPrinter& printer, PageOrientation orientation) {
    if (orientation != PageOrientation::AsThePrinterHasIt)
        printer.setPageOrientation(orientation == PageOrientation::Landscape ? QPageLayout::Landscape
                                                                             : QPageLayout::Portrait);
}

}  // namespace

QPageSize localePaperSize() {
    // glibc gives the paper's sides in millimetres as the value of the returned pointer.
    const auto millimetres = [](nl_item item) {
        return static_cast<int>(reinterpret_cast<std::intptr_t>(nl_langinfo(item)));
    };
    const int width = millimetres(_NL_PAPER_WIDTH), height = millimetres(_NL_PAPER_HEIGHT);
    if (width <= 0 || height <= 0) return QPageSize(QPageSize::A4);
    // Whole millimetres: Letter (215.9 x 279.4 mm) is given as 216 x 279.
    if (width == 216 && height == 279) return QPageSize(QPageSize::Letter);
    if (width == 210 && height == 297) return QPageSize(QPageSize::A4);
    return QPageSize(QSizeF(width, height), QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch);
}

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
    printer.setPageSize(localePaperSize());
    turn(printer, orientation);
    QPrintDialog dialog(&printer, parent);
    // Printing to a file (PDF) is what a machine without a printer can still do; no page
    // range and no selection, since there is only ever one page.
    dialog.setOptions(QAbstractPrintDialog::PrintToFile);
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

void writePdf(const PageDrawer& drawPage, const QString& path, PageOrientation orientation) {
    auto failed = [&path](const QString& why) {
        return Error("The file " + path.toStdString() + " could not be written: " + why.toStdString());
    };
    if (QFileInfo(path).isDir()) throw failed(QStringLiteral("it is a folder"));
    // Written beside the chosen file and renamed over it once whole.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) throw failed(file.errorString());
    {
        QPdfWriter writer(&file);
        writer.setResolution(1200);  // as QPrinter::HighResolution gives for PDF
        writer.setCreator(QStringLiteral("Gainwise"));
        const QPageLayout::Orientation turned =
            orientation == PageOrientation::Landscape ? QPageLayout::Landscape : QPageLayout::Portrait;
        writer.setPageLayout(QPageLayout(localePaperSize(), turned, kPdfMargins, QPageLayout::Point));
        QPainter painter;
        if (!painter.begin(&writer)) throw failed(QStringLiteral("the PDF could not be started"));
        drawPage(painter);
        if (!painter.end()) throw failed(QStringLiteral("the PDF could not be finished"));
    }
    if (!file.commit()) throw failed(file.errorString());
}

}  // namespace gainwise

extern "C" Q_DECL_EXPORT void gainwise_print_report(const std::vector<std::string>& lines, QWidget* parent,
                                                    const gainwise::DialogRunner& runDialog) {
    gainwise::printReport(lines, parent, runDialog);
}
