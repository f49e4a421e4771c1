// What the printing tests share: a realistic report, reading printed PDF files back as text,
// and running the command-line tools that do it.
#pragma once

#include <string>
#include <vector>

#include <QByteArray>
#include <QString>
#include <QStringList>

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

// Confirms the print dialog with its printer set to write a PDF file at path.
DialogRunner confirmToPdfFile(const QString& path);

}  // namespace gainwise::test
