// What the printing tests share: a realistic report, reading printed PDF files back as text,
// and running the command-line tools that do it.
#pragma once

#include <string>
#include <vector>

#include <QByteArray>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPen>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QTransform>

#include "report/report_printer.h"

namespace gainwise::test {

// The report of the start-up scenario as the window shows it on 16 Dec 2026.
std::vector<std::string> sampleReport();

struct ToolRun {
    bool finished = false;  // started and ended by itself with exit code 0
    QByteArray output;      // standard output
    QString problem;        // why not, for a failure message
};
// Runs a program to its end (at most timeoutMs), without a shell.
ToolRun runTool(const QString& program, const QStringList& arguments, int timeoutMs = 60000);

// The lines of a PDF's text as `pdftotext -layout` lays them out, with trailing white space
// cut off, the closing form feed and the blank lines after the last text dropped. Empty with
// *problem set when the file cannot be read.
QStringList pdfTextLines(const QString& pdfPath, QString* problem);

// A line of text on a PDF page as `pdftotext -bbox` finds it: its words joined by single
// spaces, the left edge of its first word and its top, in points from the page's top-left
// corner. Separator lines leave no mark and so have no entry.
struct PdfTextLine {
    QString text;
    double left = 0;
    double top = 0;
};
std::vector<PdfTextLine> pdfTextLineBoxes(const QString& pdfPath, QString* problem);

// The lines as pdftotext gives them back (see pdfTextLines): trailing white space cut off.
QStringList asReadBack(const std::vector<std::string>& lines);

// A page that keeps what is drawn on it instead of ink: every piece of text with the box its ink
// covers (cut to the clip, on the page in device units) and every rectangle with its pen. A Letter sheet's printable area at 1200 dots an inch, as Qt's PDF
// output gives it, turned as asked.
struct DrawnText {
    QString text;
    QRectF box;
};
class PageEngine : public QPaintEngine {
public:
    PageEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
    std::vector<DrawnText> texts;
    std::vector<std::pair<QRectF, QPen>> rects;

    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState& state) override;
    void drawRects(const QRectF* drawn, int count) override;
    void drawTextItem(const QPointF& baseline, const QTextItem& item) override;
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawPath(const QPainterPath&) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawLines(const QLineF*, int) override {}
    Type type() const override { return QPaintEngine::User; }

private:
    QPen pen_;
    QTransform transform_;
};
class PageRecorder : public QPaintDevice {
public:
    explicit PageRecorder(bool landscape = false) : landscape_(landscape) {}
    QPaintEngine* paintEngine() const override { return &engine_; }
    const std::vector<DrawnText>& texts() const { return engine_.texts; }
    const std::vector<std::pair<QRectF, QPen>>& rects() const { return engine_.rects; }
    // Every text drawn, in the order drawn, a line each.
    QString allText() const;
    // Each pair of texts whose boxes cover a common area, in words; empty when none does.
    QStringList overlaps() const;

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    bool landscape_;
    mutable PageEngine engine_;
};

// Confirms the print dialog with its printer set to write a PDF file at path.
DialogRunner confirmToPdfFile(const QString& path);

}  // namespace gainwise::test
