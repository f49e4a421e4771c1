// The report printed through a real CUPS queue: the window after its splash panel's OK, PRINT
// pressed and the dialog confirmed on the queue GainwisePDF that script/cups-queue sets up,
// which hands every job to cups-pdf. CUPS keeps each job's document in its spool
// folder as it received it, and that is what the test reads back; the PDF that cups-pdf
// writes re-encodes the fonts, so its text cannot be extracted, and the test only checks
// that it appeared. Where there is no such queue (not root, no scheduler), the same report
// goes through QPrinter to a PDF file instead, and the test says which way it took.
#include <pwd.h>
#include <unistd.h>

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include "../ui/window_fixture.h"
#include "model/model.h"
#include "print_check.h"
#include "report/report_printer.h"

using namespace gainwise;
using gainwise::test::asReadBack;
using gainwise::test::pdfTextLines;
using gainwise::test::runTool;
using gainwise::test::sampleReport;

namespace {

const QString kQueue = "GainwisePDF";
const QString kSpoolDir = "/var/spool/cups";
constexpr int kJobWaitMs = 60000;

// A job title no earlier run and no other program uses. The program itself gives its jobs
// no title; the test names its own so that it finds them among all others in the spool
// folder and in cups-pdf's output folder.
QString uniqueTitle() {
    static int count = 0;
    return QString("gainwise-report-test-%1-%2-%3")
        .arg(QCoreApplication::applicationPid())
        .arg(QDateTime::currentMSecsSinceEpoch())
        .arg(++count);
}

DialogRunner confirmOnQueue(const QString& title) {
    return [title](QPrintDialog& dialog) {
        dialog.printer()->setPrinterName(kQueue);
        dialog.printer()->setDocName(title);
        return true;
    };
}

bool waitFor(const std::function<bool()>& done) {
    const QDeadlineTimer deadline(kJobWaitMs);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QThread::msleep(100);
    }
    return true;
}

// The ids of the jobs whose documents lie in the spool folder (dNNNNN-001).
std::set<int> spooledJobs() {
    static const QRegularExpression documentFile("^d(\\d+)-001$");
    std::set<int> ids;
    for (const QString& name : QDir(kSpoolDir).entryList(QDir::Files)) {
        const QRegularExpressionMatch match = documentFile.match(name);
        if (match.hasMatch()) ids.insert(match.captured(1).toInt());
    }
    return ids;
}

// The job titled so in the control file cNNNNN. CUPS writes that file a while after the
// job arrives, but it has the document dNNNNN-001 on disk before it answers the client.
std::optional<int> findJobTitled(const QString& title) {
    static const QRegularExpression controlFile("^c(\\d+)$");
    const QDir spool(kSpoolDir);
    for (const QString& name : spool.entryList(QDir::Files)) {
        const QRegularExpressionMatch match = controlFile.match(name);
        if (!match.hasMatch()) continue;
        QFile file(spool.filePath(name));
        if (file.open(QIODevice::ReadOnly) && file.readAll().contains(title.toUtf8())) return match.captured(1).toInt();
    }
    return std::nullopt;
}

// The job a print just made: the one document that was not in the spool folder before, or,
// should something else have printed at the same time, the job bearing the title.
std::optional<int> jobOfPrint(const std::set<int>& before, const QString& title) {
    std::vector<int> added;
    for (int id : spooledJobs())
        if (!before.contains(id)) added.push_back(id);
    if (added.size() == 1) return added.front();
    if (added.empty()) return std::nullopt;
    std::optional<int> id;
    waitFor([&] { return (id = findJobTitled(title)).has_value(); });
    return id;
}

QString documentOfJob(int id) { return QDir(kSpoolDir).filePath(QString("d%1-001").arg(id, 5, 10, QChar('0'))); }

bool jobPending(int id) {
    const test::ToolRun run = runTool("lpstat", {"-W", "not-completed", "-o", kQueue});
    return run.finished && run.output.contains(QString("%1-%2 ").arg(kQueue).arg(id).toUtf8());
}

// Where cups-pdf puts the PDFs of this user's jobs ("Out" in its configuration).
QString cupsPdfOutputDir() {
    QString out = "/var/spool/cups-pdf/${USER}";
    QFile config("/etc/cups/cups-pdf.conf");
    if (config.open(QIODevice::ReadOnly | QIODevice::Text)) {
        static const QRegularExpression outLine("^\\s*Out\\s+(\\S.*?)\\s*$");
        for (const QString& line : QString::fromUtf8(config.readAll()).split('\n')) {
            const QRegularExpressionMatch match = outLine.match(line);
            if (match.hasMatch()) out = match.captured(1);
        }
    }
    // cups-pdf takes both from the password entry of the job's user, not from the environment.
    const passwd* user = getpwuid(geteuid());
    if (user == nullptr) return out;
    return out.replace("${HOME}", QString::fromLocal8Bit(user->pw_dir))
        .replace("${USER}", QString::fromLocal8Bit(user->pw_name));
}

// The PDF cups-pdf wrote for the job with this title: its name holds the title.
QString cupsPdfOutputOf(const QString& title) {
    const QDir dir(cupsPdfOutputDir());
    const QStringList found = dir.entryList({"*" + title + "*.pdf"}, QDir::Files);
    return found.isEmpty() ? QString() : dir.filePath(found.first());
}

// Runs an administration command on the queue now and its opposite when the scope ends.
class QueueSetting {
public:
    QueueSetting(const QString& command, const QString& undo) : undo_(undo) {
        const test::ToolRun run = runTool(command, {kQueue});
        done_ = run.finished;
        problem_ = run.problem;
    }
    ~QueueSetting() { runTool(undo_, {kQueue}); }
    bool done() const { return done_; }
    QString problem() const { return problem_; }

private:
    QString undo_;
    bool done_ = false;
    QString problem_;
};

}  // namespace

class ReportCupsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void the_report_goes_through_the_queue_as_composed();
    void a_queue_that_rejects_jobs_makes_printing_an_error();
    void a_stopped_queue_holds_the_job_until_it_is_started();
    void cleanupTestCase();

private:
    bool queueReady_ = false;
    QString whyNot_;
    QStringList outputsToRemove_;  // what cups-pdf wrote for this run's jobs

    // The PDF document holds the report as composed, line for line.
    void checkPrintedPage(const QString& document, const std::vector<std::string>& lines);
};

void ReportCupsTest::initTestCase() {
    if (QPrinterInfo::printerInfo(kQueue).isNull())
        whyNot_ = "there is no print queue " + kQueue + " (script/cups-queue start sets it up)";
    else if (!QDir(kSpoolDir).isReadable() || geteuid() != 0)
        whyNot_ = "the CUPS spool folder " + kSpoolDir + " is for root only";
    queueReady_ = whyNot_.isEmpty();
    if (queueReady_)
        qInfo("printing through the CUPS queue %s", qPrintable(kQueue));
    else
        qInfo("no printing through CUPS: %s; printing through QPrinter to a PDF file instead", qPrintable(whyNot_));
}

void ReportCupsTest::checkPrintedPage(const QString& document, const std::vector<std::string>& lines) {
    QString problem;
    const QStringList printed = pdfTextLines(document, &problem);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QCOMPARE(printed, asReadBack(lines));
    QCOMPARE(printed.size(), 55);
    QCOMPARE(printed.at(0), "GAINWISE - DATA AND RESULTS");
    QCOMPARE(printed.at(2), "Default Screen");
    QCOMPARE(printed.at(8), "Purchase weight, lbs = 475");
}

void ReportCupsTest::the_report_goes_through_the_queue_as_composed() {
    testing::RecordedErrors errors;
    const auto window = testing::makeWindow();
    window->show();
    testing::pressSplashOk(*window);
    const std::vector<std::string> lines = window->reportLines();
    QCOMPARE(QString::fromStdString(lines.at(53)),
             "Total cost/hd including purchase = " + testing::child<QLabel>(*window, "costHdLabel")->text());
    const auto print = [&](const DialogRunner& runDialog) {
        window->setPrintDialogRunner(runDialog);
        QTest::mouseClick(testing::child(*window, "printButton"), Qt::LeftButton);
        QCOMPARE(errors.messages, QStringList());
    };

    if (!queueReady_) {
        qInfo("printing to a PDF file: %s", qPrintable(whyNot_));
        QTemporaryDir dir;
        const QString path = dir.filePath("report.pdf");
        print(test::confirmToPdfFile(path));
        checkPrintedPage(path, lines);
        return;
    }

    const QString title = uniqueTitle();
    const std::set<int> before = spooledJobs();
    print(confirmOnQueue(title));

    const std::optional<int> id = jobOfPrint(before, title);
    QVERIFY2(id.has_value(), qPrintable("CUPS has no job titled " + title));
    QString output;
    const bool printed = waitFor([&] {
        output = cupsPdfOutputOf(title);
        return !output.isEmpty() && !jobPending(*id);
    });
    if (!output.isEmpty()) outputsToRemove_.append(output);
    QVERIFY2(printed, qPrintable(QString("job %1 did not complete with a PDF in %2 within %3 s")
                                     .arg(*id)
                                     .arg(cupsPdfOutputDir())
                                     .arg(kJobWaitMs / 1000)));
    QVERIFY(QFileInfo(output).size() > 0);

    const QString document = documentOfJob(*id);
    QVERIFY2(QFile::exists(document), qPrintable(document + " is missing: CUPS did not keep the job's document"));
    checkPrintedPage(document, lines);
}

void ReportCupsTest::a_queue_that_rejects_jobs_makes_printing_an_error() {
    if (!queueReady_) QSKIP(qPrintable(whyNot_));
    const QueueSetting rejecting("cupsreject", "cupsaccept");
    QVERIFY2(rejecting.done(), qPrintable(rejecting.problem()));

    const QString title = uniqueTitle();
    const std::set<int> before = spooledJobs();
    std::optional<std::string> error;
    try {
        printReport(sampleReport(), nullptr, confirmOnQueue(title));
    } catch (const Error& e) {
        error = e.what();
    }
    QCOMPARE(error, std::optional<std::string>("The printer refused the print job"));
    QCOMPARE(spooledJobs(), before);
}

// A stopped queue takes the job and keeps it: it prints once the queue is started again,
// so printing it is no error.
void ReportCupsTest::a_stopped_queue_holds_the_job_until_it_is_started() {
    if (!queueReady_) QSKIP(qPrintable(whyNot_));
    const QString title = uniqueTitle();
    std::optional<int> id;
    {
        const QueueSetting stopped("cupsdisable", "cupsenable");
        QVERIFY2(stopped.done(), qPrintable(stopped.problem()));
        const std::set<int> before = spooledJobs();
        printReport(sampleReport(), nullptr, confirmOnQueue(title));
        id = jobOfPrint(before, title);
        QVERIFY2(id.has_value(), qPrintable("CUPS has no job titled " + title));
        QVERIFY(jobPending(*id));
    }
    QString output;
    const bool printed = waitFor([&] {
        output = cupsPdfOutputOf(title);
        return !output.isEmpty() && !jobPending(*id);
    });
    if (!output.isEmpty()) outputsToRemove_.append(output);
    QVERIFY2(printed, qPrintable(QString("job %1 did not complete once the queue started").arg(*id)));
}

void ReportCupsTest::cleanupTestCase() {
    for (const QString& output : outputsToRemove_) QFile::remove(output);
}

QTEST_MAIN(ReportCupsTest)
#include "report_cups_test.moc"
