/*
 * Gives the print tests a known report and two ways to look at what was printed. A finished PDF is
 * read back through pdftotext, either as plain lines or as lines with their place on the page. A
 * painted page is recorded instead of drawn: PageEngine follows the painter's state and collects
 * rectangles and text boxes in dots, and PageRecorder poses as a 1200 dpi page and searches the
 * boxes for overlaps. Before a comparison, asReadBack puts the expected lines into the form in
 * which the PDF gives them back.
 */
#include "print_check.h"

#include <map>
#include <string_view>

#include <QFontMetricsF>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTextItem>

#include "report/report_lines.h"

namespace gainwise::test {

std::vector<std::string> sampleReport() {
    static const std::map<std::string, std::string, std::less<>> texts{
        {"caseLabel", "Default Screen"},
        {"dateLabel", "16 Dec 2026"},
        {"purchPriceEdit", "85"},
        {"purchWtEdit", "475"},
        {"sellPriceEdit", "75"},
        {"purchShrinkEdit", "2"},
        {"saleShrinkEdit", "3"},
        {"noAnEdit", "100"},
        {"pasGainEdit", "1.75"},
        {"pasDaysEdit", "100"},
        {"pasChgEdit", "12"},
        {"pasCustChgEdit", "0"},
        {"fgEdit", "7.5"},
        {"penGainEdit", "2.25"},
        {"penDaysEdit", "100"},
        {"penFeedEdit", "80"},
        {"penCustChgEdit", "0.25"},
        {"interestEdit", "15"},
        {"transMktEdit", "5"},
        {"taxEdit", "0"},
        {"facRepEdit", "0"},
        {"medCostEdit", "5"},
        {"fuelEdit", "0"},
        {"transFdltEdit", "5"},
        {"deathEdit", "10"},
        {"saleCommEdit", "10"},
        {"deprEdit", "0"},
        {"laborEdit", "0"},
        {"miscEdit", "3"},
        {"saleWtlabel", "840"},
        {"costGainTtlLabel", "$320.91"},
        {"FeedConLabel", "0.84"},
        {"costGainDayLabel", "$1.60"},
        {"ADGLabel", "2.00"},
        {"costGainLbLabel", "$0.80"},
        {"daysLabel", "200"},
        {"returnLabel", "-$86.93"},
        {"ttlIntLabel", "$44.48"},
        {"bepLabel", "$65.00"},
        {"costHdLabel", "$716.59"},
        {"besLabel", "$85.36"},
    };
    // A control without an entry makes the lookup throw, so a report that asks for a new one fails
    // at once instead of printing a blank.
    return composeReport([](std::string_view control) { return texts.at(std::string(control)); });
}

// Waits until the program ends. Every failure leaves finished unset and describes itself in
// problem, starting with the command; the output counts only when finished is set.
ToolRun runTool(const QString& program, const QStringList& arguments, int timeoutMs) {
    ToolRun run;
    QProcess process;
    process.start(program, arguments);
    const QString command = program + ' ' + arguments.join(' ');
    if (!process.waitForStarted()) {
        run.problem = command + ": " + process.errorString();
        return run;
    }
    if (!process.waitForFinished(timeoutMs)) {
        // Killing only asks for the end. The second wait lets the process really stop before the
        // QProcess is destroyed.
        process.kill();
        process.waitForFinished();
        run.problem = command + ": did not end";
        return run;
    }
    run.output = process.readAllStandardOutput();
    // The exit code has a meaning only after a normal exit, so a crash is tested for separately.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        run.problem = command + ": failed with exit code " + QString::number(process.exitCode()) + ": " +
                      QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
        return run;
    }
    run.finished = true;
    return run;
}

namespace {

QString withoutTrailingSpace(QString line) {
    // Works back from the end: "AB" with two blanks has size 4 and is cut to 2. A line of nothing
    // but blanks goes down to 0 and becomes empty.
    qsizetype end = line.size();
    while (end > 0 && line.at(end - 1).isSpace()) --end;
    line.truncate(end);
    return line;
}

}  // namespace

// A line that holds only a space leaves no mark on the page: pdftotext gives it back as an
// empty line, kept in place by the fixed line pitch. Trailing blanks of the other lines are
// equally invisible, so both sides of a comparison drop trailing white space.
QStringList pdfTextLines(const QString& pdfPath, QString* problem) {
    const ToolRun run = runTool("pdftotext", {"-layout", "-enc", "UTF-8", pdfPath, "-"});
    // The problem is written only on failure. A PDF without text also gives an empty list, so the
    // caller has to look at the problem to tell the two apart.
    if (!run.finished) {
        *problem = run.problem;
        return {};
    }
    // pdftotext marks page ends with form feeds, which would otherwise stick to the first line of
    // the next page. The final line break leaves an empty piece after the split, which goes with
    // the other empty lines at the end.
    QStringList lines;
    for (const QString& line : QString::fromUtf8(run.output).split('\n'))
        lines.append(withoutTrailingSpace(QString(line).remove('\f')));
    while (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

std::vector<PdfTextLine> pdfTextLineBoxes(const QString& pdfPath, QString* problem) {
    const ToolRun run = runTool("pdftotext", {"-bbox", "-enc", "UTF-8", pdfPath, "-"});
    if (!run.finished) {
        *problem = run.problem;
        return {};
    }
    // <word xMin="22.02" yMin="32.44" xMax="67.48" yMax="42.92">GAINWISE</word>; the words
    // of one line share their yMin and come left to right.
    static const QRegularExpression word(R"re(<word xMin="([-0-9.]+)" yMin="([-0-9.]+)"[^>]*>([^<]*)</word>)re");
    std::vector<PdfTextLine> lines;
    QString lineTop;
    for (const QRegularExpressionMatch& match : word.globalMatch(QString::fromUtf8(run.output))) {
        // The tops are compared as text, exactly as printed, so no rounding can split a line. The
        // first word of a line supplies its left edge; later words are joined with one space,
        // however wide the gap on the page.
        if (lines.empty() || match.captured(2) != lineTop) {
            lineTop = match.captured(2);
            lines.push_back({match.captured(3), match.captured(1).toDouble(), lineTop.toDouble()});
        } else {
            lines.back().text += ' ' + match.captured(3);
        }
    }
    return lines;
}

// Blank lines at the end are kept, unlike in pdfTextLines, so they count when the two lists are
// compared.
QStringList asReadBack(const std::vector<std::string>& lines) {
    QStringList readBack;
    for (const std::string& line : lines) readBack.append(withoutTrailingSpace(QString::fromStdString(line)));
    return readBack;
}

// The painter reports only what has changed, and the flags tell which parts are valid. The pen and
// the transform are therefore remembered for the drawing calls that follow.
void PageEngine::updateState(const QPaintEngineState& state) {
    if (state.state() & QPaintEngine::DirtyPen) pen_ = state.pen();
    if (state.state() & QPaintEngine::DirtyTransform) transform_ = state.transform();
}

// Rectangles are stored as they were passed, without the transform, whereas text boxes are stored
// in device dots.
void PageEngine::drawRects(const QRectF* drawn, int count) {
    for (int i = 0; i < count; ++i) rects.emplace_back(drawn[i], pen_);
}

void PageEngine::drawTextItem(const QPointF& baseline, const QTextItem& item) {
    if (item.text().trimmed().isEmpty()) return;  // a space leaves no mark
    // The ink of the glyphs, from the font's own measure scaled to the size the item is drawn at.
    const QFontMetricsF metrics(item.font());
    const QRectF ink = metrics.tightBoundingRect(item.text());
    const double advance = metrics.horizontalAdvance(item.text());
    // If the font measures a text as 50 wide and the item is drawn 800 wide, the ink is enlarged
    // 16 times. A text without advance keeps its size, which avoids a division by zero.
    const double scale = advance > 0 ? item.width() / advance : 1;
    QRectF box = transform_.mapRect(QRectF(baseline.x() + ink.left() * scale, baseline.y() + ink.top() * scale,
                                           ink.width() * scale, ink.height() * scale));
    // Text cut by a clip (drawText into a rectangle too small) covers only what shows.
    const QPainter* on = painter();
    // The clip is known in the painter's coordinates and has to be mapped to dots before it can
    // cut the box. Text clipped away entirely leaves an empty box and is not recorded.
    if (on && on->hasClipping()) box &= on->deviceTransform().mapRect(on->clipBoundingRect());
    if (!box.isEmpty()) texts.push_back({item.text(), box});
}

// One line for each drawn item, in the order of drawing, which need not be the order on the page.
QString PageRecorder::allText() const {
    QStringList lines;
    for (const DrawnText& text : texts()) lines << text.text;
    return lines.join(QLatin1Char('\n'));
}

QStringList PageRecorder::overlaps() const {
    // Boxes that only touch, or meet by less than a hundredth of a point (rounding), are apart.
    constexpr double kTolerance = 1200.0 / 72 / 100;
    QStringList found;
    const std::vector<DrawnText>& all = texts();
    // Starting b after a takes each pair once and never compares a text with itself. The overlap
    // must exceed the limit in both directions, since boxes side by side share height without
    // covering each other.
    for (std::size_t a = 0; a < all.size(); ++a)
        for (std::size_t b = a + 1; b < all.size(); ++b) {
            const QRectF common = all[a].box & all[b].box;
            if (common.width() > kTolerance && common.height() > kTolerance)
                found << QStringLiteral("\"%1\" overlaps \"%2\" at %3, %4")
                             .arg(all[a].text, all[b].text)
                             .arg(common.left() / 12, 0, 'f', 0)  // in hundredths of an inch
                             .arg(common.top() / 12, 0, 'f', 0);
        }
    return found;
}

int PageRecorder::metric(PaintDeviceMetric metric) const {
    constexpr int kDots = 1200;                           // PDF output at high resolution
    // 9600 by 12600 dots, that is 8 by 10.5 inches or 203 by 267 mm. The sizes in dots and in
    // millimetres must agree with the resolution and change places together in landscape.
    const int across = kDots * 8, down = kDots * 21 / 2;  // Letter less margins of a quarter inch
    switch (metric) {
    case PdmWidth: return landscape_ ? down : across;
    case PdmHeight: return landscape_ ? across : down;
    case PdmWidthMM: return landscape_ ? 267 : 203;
    case PdmHeightMM: return landscape_ ? 203 : 267;
    case PdmNumColors: return 256;
    case PdmDepth: return 8;
    case PdmDpiX:
    case PdmDpiY:
    case PdmPhysicalDpiX:
    case PdmPhysicalDpiY: return kDots;
    case PdmDevicePixelRatio: return 1;
    case PdmDevicePixelRatioScaled: return static_cast<int>(devicePixelRatioFScale());
    }
    return 0;
}

DialogRunner confirmToPdfFile(const QString& path) {
    // The path is copied into the runner, which may be called after the argument is gone. The
    // format is set explicitly, so the file is a PDF whatever its name ends in, and the dialog is
    // never shown.
    return [path](QPrintDialog& dialog) {
        dialog.printer()->setOutputFormat(QPrinter::PdfFormat);
        dialog.printer()->setOutputFileName(path);
        return true;
    };
}

}  // namespace gainwise::test
