#include "print_check.h"

#include <map>
#include <string_view>

#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>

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
    return composeReport([](std::string_view control) { return texts.at(std::string(control)); });
}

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
        process.kill();
        process.waitForFinished();
        run.problem = command + ": did not end";
        return run;
    }
    run.output = process.readAllStandardOutput();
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
    if (!run.finished) {
        *problem = run.problem;
        return {};
    }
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
        if (lines.empty() || match.captured(2) != lineTop) {
            lineTop = match.captured(2);
            lines.push_back({match.captured(3), match.captured(1).toDouble(), lineTop.toDouble()});
        } else {
            lines.back().text += ' ' + match.captured(3);
        }
    }
    return lines;
}

QStringList asReadBack(const std::vector<std::string>& lines) {
    QStringList readBack;
    for (const std::string& line : lines) readBack.append(withoutTrailingSpace(QString::fromStdString(line)));
    return readBack;
}

DialogRunner confirmToPdfFile(const QString& path) {
    return [path](QPrintDialog& dialog) {
        dialog.printer()->setOutputFormat(QPrinter::PdfFormat);
        dialog.printer()->setOutputFileName(path);
        return true;
    };
}

}  // namespace gainwise::test
