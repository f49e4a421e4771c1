// PRINT from the window: what goes on the page, the working list, and failures.
#include <QDir>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QTemporaryDir>

#include "../report/print_check.h"
#include "report/report_lines.h"
#include "window_fixture.h"

using namespace gainwise;
using namespace gainwise::testing;

// Clicks the window's printButton and checks the PDF text lines, the text left in Memo1 and the
// recorded errors. Each test starts with a new window and a new error recorder, but the temporary
// folder is shared, so the tests give their PDFs different names. The runner passed to
// setPrintDialogRunner plays the user at the dialog: it must be set before the click, and its
// return value means print (true) or cancel (false).
class PrintTest : public QObject {
    Q_OBJECT

    QTemporaryDir folder_;
    std::unique_ptr<TForm1> window_;
    std::unique_ptr<RecordedErrors> errors_;

    // Replaces whatever runner an earlier step set. The file is read as soon as the click returns,
    // so the job has to be finished by then. A reading problem is logged as a warning, and the
    // caller judges the lines.
    QStringList printToPdf(const QString& fileName) {
        const QString path = folder_.filePath(fileName);
        window_->setPrintDialogRunner(test::confirmToPdfFile(path));
        QTest::mouseClick(child(*window_, "printButton"), Qt::LeftButton);
        QString problem;
        const QStringList lines = test::pdfTextLines(path, &problem);
        if (!problem.isEmpty()) qWarning("%s", qPrintable(problem));
        return lines;
    }
    QString workingList() const { return child<QPlainTextEdit>(*window_, "Memo1")->toPlainText(); }
    QString labelText(const char* name) const { return child<QLabel>(*window_, name)->text(); }

private Q_SLOTS:
    void init() {
        window_ = startedWindow();
        errors_ = std::make_unique<RecordedErrors>();
    }
    void cleanup() {
        // The window is destroyed while the error recorder still exists, the reverse of the order
        // in init.
        window_.reset();
        errors_.reset();
    }

    void the_page_holds_the_55_lines_of_what_the_window_shows() {
        const QStringList page = printToPdf("start-up.pdf");
        QVERIFY(errors_->messages.isEmpty());
        QCOMPARE(page.size(), 55);
        QCOMPARE(page[0], QStringLiteral("GAINWISE - DATA AND RESULTS"));
        QCOMPARE(page[2], QStringLiteral("Default Screen"));
        QCOMPARE(page[3], labelText("dateLabel"));
        QCOMPARE(page[7], QStringLiteral("Purchase price, $/cwt = $85"));
        // Boxes still empty after start-up print as bare captions.
        QCOMPARE(page[19], QStringLiteral("Pasture custom charge, $/hd/d = $"));
        QCOMPARE(page[30], QStringLiteral("Tax on Livestock, $/hd = $"));
        QCOMPARE(page[50], "Net return(loss) per head = " + labelText("returnLabel"));
        QCOMPARE(page[54], "Break even selling price = " + labelText("besLabel"));
        QVERIFY(workingList().isEmpty());
    }

    void a_refused_value_left_in_a_box_prints_as_it_stands() {
        pasteOver(editOf(*window_, "purchPrice"), QStringLiteral("1200"));
        const QStringList page = printToPdf("refused.pdf");
        QCOMPARE(page[7], QStringLiteral("Purchase price, $/cwt = $1200"));
    }

    // Both prints use one window, so report lines left over from one would lengthen the other. C++
    // does not fix which argument runs first; the separate file names make either order work.
    void two_prints_in_a_row_give_the_same_page() { QCOMPARE(printToPdf("first.pdf"), printToPdf("second.pdf")); }

    void cancel_then_print_gives_exactly_one_report() {
        bool dialogRan = false;
        QAbstractPrintDialog::PrintDialogOptions options;
        window_->setPrintDialogRunner([&](QPrintDialog& dialog) {
            dialogRan = true;
            options = dialog.options();
            return false;
        });
        QTest::mouseClick(child(*window_, "printButton"), Qt::LeftButton);
        QVERIFY(dialogRan);
        // Printing to a file (PDF), and no page range or selection: there is only one page.
        QCOMPARE(options, QAbstractPrintDialog::PrintDialogOptions(QAbstractPrintDialog::PrintToFile));
        QVERIFY(workingList().isEmpty());
        QVERIFY(errors_->messages.isEmpty());
        const QStringList page = printToPdf("after-cancel.pdf");
        QCOMPARE(page.size(), 55);
        // Together with the 55 lines, a single title shows that nothing of the cancelled report
        // was carried over.
        QCOMPARE(page.count(QStringLiteral("GAINWISE - DATA AND RESULTS")), 1);
    }

    void the_working_list_holds_the_report_while_the_dialog_runs() {
        QString duringDialog;
        window_->setPrintDialogRunner([&](QPrintDialog&) {
            // Read inside the runner, because the list is empty again once the click returns.
            duringDialog = workingList();
            return false;
        });
        QTest::mouseClick(child(*window_, "printButton"), Qt::LeftButton);
        // split gives one piece more than there are line breaks: 55 pieces mean 54 breaks, and a
        // trailing break would make 56.
        QCOMPARE(duringDialog.split('\n').size(), 55);
        QVERIFY(duringDialog.startsWith(QStringLiteral("GAINWISE - DATA AND RESULTS\n \nDefault Screen\n")));
    }

    void a_job_that_cannot_start_is_an_error_and_the_next_print_starts_afresh() {
        window_->setPrintDialogRunner([](QPrintDialog& dialog) {
            dialog.printer()->setOutputFormat(QPrinter::PdfFormat);
            // The dialog is confirmed, but the output file lies in a folder that does not exist,
            // so the failure comes after the user's consent.
            dialog.printer()->setOutputFileName(QStringLiteral("/nonexistent-folder/report.pdf"));
            return true;
        });
        QTest::mouseClick(child(*window_, "printButton"), Qt::LeftButton);
        QCOMPARE(errors_->messages, QStringList{"The printer could not start the print job"});
        QVERIFY(workingList().isEmpty());
        // printToPdf installs its own runner, which replaces the failing one.
        QCOMPARE(printToPdf("afterwards.pdf").size(), 55);
    }
};

QTEST_MAIN(PrintTest)
#include "print_test.moc"
