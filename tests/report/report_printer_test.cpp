// Printing the report: where the lines land on the page, and the PRINT command from dialog
// to printed file, read back with pdftotext.
#include <clocale>
#include <optional>
#include <string>
#include <vector>

#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontMetrics>
#include <QPageLayout>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTextItem>

#include "model/model.h"
#include "print_check.h"
#include "report/report_lines.h"
#include "report/report_printer.h"

using namespace gainwise;
using gainwise::test::asReadBack;
using gainwise::test::confirmToPdfFile;
using gainwise::test::pdfTextLines;
using gainwise::test::sampleReport;

namespace {

// A page that keeps what is drawn on it: each text with its baseline point and its font.
class RecordingEngine : public QPaintEngine {
public:
    struct Text {
        QPointF baseline;
        QString text;
        QFont font;
    };
    std::vector<Text> texts;

    RecordingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawTextItem(const QPointF& p, const QTextItem& item) override {
        texts.push_back({p, item.text(), item.font()});
    }
    Type type() const override { return QPaintEngine::User; }
};

// A page of US Letter size at the given resolution, like a printer's.
class RecordingPage : public QPaintDevice {
public:
    explicit RecordingPage(int dotsPerInch) : dpi_(dotsPerInch) {}
    QPaintEngine* paintEngine() const override { return &engine_; }
    const std::vector<RecordingEngine::Text>& texts() const { return engine_.texts; }

protected:
    int metric(PaintDeviceMetric metric) const override {
        switch (metric) {
        case PdmWidth: return dpi_ * 17 / 2;
        case PdmHeight: return dpi_ * 11;
        case PdmWidthMM: return 216;
        case PdmHeightMM: return 279;
        case PdmNumColors: return 256;
        case PdmDepth: return 8;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY: return dpi_;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return static_cast<int>(devicePixelRatioFScale());
        }
        return 0;
    }

private:
    int dpi_;
    mutable RecordingEngine engine_;
};

// What printReport threw, if anything.
std::optional<std::string> errorOf(const std::vector<std::string>& lines, const DialogRunner& runDialog) {
    try {
        printReport(lines, nullptr, runDialog);
    } catch (const Error& error) {
        return std::string(error.what());
    }
    return std::nullopt;
}

}  // namespace

class ReportPrinterTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void lines_stand_at_fixed_dots_one_line_height_apart_data();
    void lines_stand_at_fixed_dots_one_line_height_apart();
    void the_dialog_offers_printing_to_a_file_only_and_the_page_is_the_report();
    void the_page_has_the_paper_of_the_regional_settings_data();
    void the_page_has_the_paper_of_the_regional_settings();
    void a_pdf_written_directly_is_the_page_the_printer_gets();
    void a_pdf_that_cannot_be_written_is_an_error_and_leaves_the_old_file();
    void on_the_printer_the_lines_stand_at_fixed_dots_from_the_printable_area();
    void printing_twice_gives_the_same_page_twice();
    void cancelling_prints_nothing_and_the_next_print_one_report();
    void a_print_job_that_cannot_start_is_an_error();
    void confirming_with_no_printer_installed_is_an_error();

private:
    QTemporaryDir dir_;
    QString pathOf(const QString& name) const { return dir_.filePath(name); }
};

void ReportPrinterTest::lines_stand_at_fixed_dots_one_line_height_apart_data() {
    QTest::addColumn<int>("dotsPerInch");
    QTest::newRow("1200 dpi (PDF)") << 1200;
    QTest::newRow("600 dpi") << 600;
    QTest::newRow("300 dpi") << 300;
}

// The top-left corner of line k is at (200, 200 + k * h) dots whatever the resolution, h
// being the height of the device's default font there; drawText's point is the baseline,
// one ascent below the top.
void ReportPrinterTest::lines_stand_at_fixed_dots_one_line_height_apart() {
    QFETCH(int, dotsPerInch);
    RecordingPage page(dotsPerInch);
    const std::vector<std::string> lines = sampleReport();
    {
        QPainter painter(&page);
        drawReport(painter, lines);
    }

    const QFont defaultFont(QFont(), &page);
    const QFontMetrics metrics(defaultFont);
    const int h = metrics.height();
    QVERIFY(h > 0);

    const std::vector<RecordingEngine::Text>& texts = page.texts();
    QCOMPARE(texts.size(), lines.size());
    for (int k = 1; k <= static_cast<int>(texts.size()); ++k) {
        const RecordingEngine::Text& text = texts[k - 1];
        QCOMPARE(text.text, QString::fromStdString(lines[k - 1]));
        QCOMPARE(text.baseline.x(), 200.0);
        QCOMPARE(text.baseline.y() - metrics.ascent(), 200.0 + k * h);
        QCOMPARE(text.font, defaultFont);
    }
    // The last line stays on the one page: a 9-point font is far from filling it.
    QVERIFY(texts.back().baseline.y() < page.height());
}

// Printing to a file is offered (a machine without a printer can still make a PDF); a page
// range or a selection are not, since there is only ever one page.
void ReportPrinterTest::the_dialog_offers_printing_to_a_file_only_and_the_page_is_the_report() {
    std::optional<QAbstractPrintDialog::PrintDialogOptions> offered;
    const QString path = pathOf("report.pdf");
    const std::vector<std::string> lines = sampleReport();
    printReport(lines, nullptr, [&](QPrintDialog& dialog) {
        offered = dialog.options();
        return confirmToPdfFile(path)(dialog);
    });

    QVERIFY(offered.has_value());
    QCOMPARE(*offered, QAbstractPrintDialog::PrintDialogOptions(QAbstractPrintDialog::PrintToFile));
    QString problem;
    const QStringList printed = pdfTextLines(path, &problem);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QCOMPARE(printed, asReadBack(lines));
    QCOMPARE(printed.size(), 55);
    QCOMPARE(printed.first(), "GAINWISE - DATA AND RESULTS");
    QCOMPARE(printed.at(2), "Default Screen");
    QCOMPARE(printed.last(), "Break even selling price = $85.36");
}

// The same on a real printer (PDF output): in its own 1200 dots an inch, not in screen
// pixels, measured from the top-left corner of the printable area, h being the height of
// the printer's default font. HTML-escaped characters do not matter: only positions are
// compared. pdftotext takes a line's top from the font's own ascent, which may differ from
// Qt's by a fraction of a dot.
void ReportPrinterTest::on_the_printer_the_lines_stand_at_fixed_dots_from_the_printable_area() {
    const QString path = pathOf("positions.pdf");
    int dotsPerInch = 0, h = 0;
    QRect printable;
    printReport(sampleReport(), nullptr, [&](QPrintDialog& dialog) {
        const bool confirmed = confirmToPdfFile(path)(dialog);
        QPrinter& printer = *dialog.printer();
        dotsPerInch = printer.resolution();
        printable = printer.pageLayout().paintRectPixels(dotsPerInch);
        h = QFontMetrics(QFont(QFont(), &printer)).height();
        return confirmed;
    });
    QCOMPARE(dotsPerInch, 1200);
    QVERIFY(h > 0);

    QString problem;
    const std::vector<test::PdfTextLine> boxes = test::pdfTextLineBoxes(path, &problem);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    const std::vector<std::string> lines = sampleReport();
    std::vector<int> marked;  // line numbers of the lines that leave a mark
    for (int k = 1; k <= static_cast<int>(lines.size()); ++k)
        if (lines[k - 1] != " ") marked.push_back(k);
    QCOMPARE(boxes.size(), marked.size());

    const double pointsPerDot = 72.0 / dotsPerInch;
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        const int k = marked[i];
        const double left = boxes[i].left / pointsPerDot - printable.left();
        const double top = boxes[i].top / pointsPerDot - printable.top();
        const QString where = QString("line %1 (%2) at %3, %4 dots").arg(k).arg(boxes[i].text).arg(left).arg(top);
        QVERIFY2(qAbs(left - 200) <= 1, qPrintable(where));
        QVERIFY2(qAbs(top - (200 + k * h)) <= 1, qPrintable(where));
    }
}

void ReportPrinterTest::printing_twice_gives_the_same_page_twice() {
    const std::vector<std::string> lines = sampleReport();
    QStringList pages[2];
    for (int run = 0; run < 2; ++run) {
        const QString path = pathOf(QString("twice-%1.pdf").arg(run));
        printReport(lines, nullptr, confirmToPdfFile(path));
        QString problem;
        pages[run] = pdfTextLines(path, &problem);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }
    QCOMPARE(pages[0], asReadBack(lines));
    QCOMPARE(pages[1], pages[0]);
}

void ReportPrinterTest::cancelling_prints_nothing_and_the_next_print_one_report() {
    const std::vector<std::string> lines = sampleReport();
    const QString path = pathOf("cancelled-then-printed.pdf");
    std::optional<std::string> error = errorOf(lines, [&](QPrintDialog& dialog) {
        confirmToPdfFile(path)(dialog);  // the printer is set up, then the user cancels
        return false;
    });
    QCOMPARE(error, std::nullopt);
    QVERIFY(!QFile::exists(path));

    printReport(lines, nullptr, confirmToPdfFile(path));
    QString problem;
    const QStringList printed = pdfTextLines(path, &problem);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QCOMPARE(printed, asReadBack(lines));
}

void ReportPrinterTest::a_print_job_that_cannot_start_is_an_error() {
    const QString path = pathOf("no-such-folder/report.pdf");
    QTest::ignoreMessage(QtWarningMsg, "QPainter::begin(): Returned false");
    const std::optional<std::string> error = errorOf(sampleReport(), confirmToPdfFile(path));
    QCOMPARE(error, std::optional<std::string>("The printer could not start the print job"));
    QVERIFY(!QFile::exists(path));
}

// ctest runs this case a second time with CUPS pointed at a scheduler that does not exist,
// which is how a machine without any printer looks to Qt.
void ReportPrinterTest::confirming_with_no_printer_installed_is_an_error() {
    if (!QPrinterInfo::availablePrinters().isEmpty())
        QSKIP("a printer is installed; the case runs under report_printer_tests_without_printer");
    QTest::ignoreMessage(QtWarningMsg, "QPainter::begin(): Returned false");
    const std::optional<std::string> error = errorOf(sampleReport(), [](QPrintDialog&) { return true; });
    QCOMPARE(error, std::optional<std::string>("No printer is installed"));
}

void ReportPrinterTest::the_page_has_the_paper_of_the_regional_settings_data() {
    QTest::addColumn<QByteArray>("locale");
    QTest::addColumn<QString>("size");
    QTest::newRow("en_US: Letter") << QByteArray("en_US.UTF-8") << "612 x 792 pts (letter)";
    QTest::newRow("de_DE: A4") << QByteArray("de_DE.UTF-8") << "595 x 842 pts (A4)";
}

// The printer's page follows LC_PAPER before the dialog shows, both through the print dialog's
// file output and through writePdf; the report is the same 55 lines on either paper.
void ReportPrinterTest::the_page_has_the_paper_of_the_regional_settings() {
    QFETCH(QByteArray, locale);
    QFETCH(QString, size);
    const std::string before = setlocale(LC_PAPER, nullptr);
    if (!setlocale(LC_PAPER, locale.constData())) QSKIP("the locale is not installed (localedef makes it)");
    const auto restore = qScopeGuard([&] { setlocale(LC_PAPER, before.c_str()); });

    const std::vector<std::string> lines = sampleReport();
    const QString printed = pathOf("paper-printed.pdf"), written = pathOf("paper-written.pdf");
    printReport(lines, nullptr, confirmToPdfFile(printed));
    writePdf([&lines](QPainter& painter) { drawReport(painter, lines); }, written);
    for (const QString& path : {printed, written}) {
        const test::ToolRun info = test::runTool("pdfinfo", {path});
        QVERIFY2(info.finished, qPrintable(info.problem));
        const QString text = QString::fromUtf8(info.output);
        QVERIFY2(text.contains(QRegularExpression("^Pages: +1$", QRegularExpression::MultilineOption)),
                 qPrintable(text));
        QVERIFY2(text.contains(QRegularExpression("^Page size: +" + QRegularExpression::escape(size) + "$",
                                                  QRegularExpression::MultilineOption)),
                 qPrintable(text));
        QString problem;
        QCOMPARE(pdfTextLines(path, &problem), asReadBack(lines));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }
}

// Export PDF's way: the same drawing, the same dots and the same printable area as the print
// dialog's PDF file, so the two files hold the same text at the same places.
void ReportPrinterTest::a_pdf_written_directly_is_the_page_the_printer_gets() {
    const std::vector<std::string> lines = sampleReport();
    const QString printed = pathOf("direct-printed.pdf"), written = pathOf("direct-written.pdf");
    printReport(lines, nullptr, confirmToPdfFile(printed));
    writePdf([&lines](QPainter& painter) { drawReport(painter, lines); }, written);
    QString problem;
    const std::vector<test::PdfTextLine> fromPrinter = test::pdfTextLineBoxes(printed, &problem);
    const std::vector<test::PdfTextLine> direct = test::pdfTextLineBoxes(written, &problem);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QCOMPARE(direct.size(), fromPrinter.size());
    QVERIFY(!direct.empty());
    for (std::size_t i = 0; i < direct.size(); ++i) {
        QCOMPARE(direct[i].text, fromPrinter[i].text);
        QVERIFY(qAbs(direct[i].left - fromPrinter[i].left) < 0.01);
        QVERIFY(qAbs(direct[i].top - fromPrinter[i].top) < 0.01);
    }
}

void ReportPrinterTest::a_pdf_that_cannot_be_written_is_an_error_and_leaves_the_old_file() {
    const auto draw = [](QPainter& painter) { drawReport(painter, sampleReport()); };
    try {
        writePdf(draw, pathOf("no-such-folder/report.pdf"));
        QFAIL("no error for a folder that does not exist");
    } catch (const Error& error) {
        QVERIFY2(QString(error.what())
                     .startsWith("The file " + pathOf("no-such-folder/report.pdf") + " could not be written: "),
                 error.what());
    }
    // A drawing that fails half way leaves the file that was there as it was.
    const QString path = pathOf("kept.pdf");
    {
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("the old file");
    }
    try {
        writePdf([](QPainter&) { throw Error("the page failed"); }, path);
        QFAIL("the drawing's error was lost");
    } catch (const Error& error) {
        QCOMPARE(QString(error.what()), QString("the page failed"));
    }
    QFile kept(path);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray("the old file"));
    QCOMPARE(QDir(dir_.path()).entryList({"kept.pdf*"}, QDir::Files | QDir::Hidden), QStringList{"kept.pdf"});
}

QTEST_MAIN(ReportPrinterTest)
#include "report_printer_test.moc"
