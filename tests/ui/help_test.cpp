// The help area: every caption explains itself, HELP, ABOUT, the files panel's free area, OK.
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>

#include "ui/main_window/help_texts.h"
#include "window_fixture.h"

using namespace gainwise;
using namespace gainwise::testing;

namespace {

// The view's length is passed along, so the text needs no terminating null, and its bytes are read
// as UTF-8.
QString qs(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

}  // namespace

// Each test gets its own started window from init(), finds controls in it by object name, clicks
// them and reads the result back through memoLines() and helpShown(). No test depends on what an
// earlier one left in the help area.
class HelpTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TForm1> window_;
    // Borrowed from the window, as is ok_: both dangle once cleanup() resets window_, and init()
    // looks them up again.
    QPlainTextEdit* memo_ = nullptr;
    QWidget* ok_ = nullptr;
    QTemporaryDir folder_;  // FILES opens the data file in the working directory

    // isVisibleTo() leaves out whether the window itself is on screen and asks just about the memo
    // and the parents between the two.
    bool helpShown() const { return memo_->isVisibleTo(window_.get()); }

private Q_SLOTS:
    void initTestCase() { QVERIFY(QDir::setCurrent(folder_.path())); }

    // Qt Test calls this before each test function and again before each data row, so a label's
    // row can't pass on help text left by the row before.
    void init() {
        window_ = startedWindow();
        memo_ = child<QPlainTextEdit>(*window_, "helpMemo");
        ok_ = child(*window_, "helpButtonOk");
    }
    void cleanup() { window_.reset(); }

    void every_help_label_shows_its_own_text_data() {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("text");
        // The row name is handed over as a plain C string, so labelName must end in a null; qs()
        // has no such need.
        for (const HelpLabelText& help : kHelpLabels)
            QTest::newRow(help.labelName.data()) << qs(help.labelName) << qs(help.caption) << qs(help.helpText);
    }
    void every_help_label_shows_its_own_text() {
        QFETCH(QString, label);
        QFETCH(QString, caption);
        QFETCH(QString, text);
        auto* captionLabel = child<QLabel>(*window_, label);
        QCOMPARE(captionLabel->text(), caption);
        QCOMPARE(captionLabel->cursor().shape(), Qt::WhatsThisCursor);
        QTest::mouseClick(captionLabel, Qt::LeftButton);
        QVERIFY(helpShown());
        QVERIFY(ok_->isVisible());
        // Comparing the whole list also fails on an extra line or on a break inside the text.
        QCOMPARE(memoLines(memo_), QStringList{text});
    }

    void a_second_help_replaces_the_first() {
        QTest::mouseClick(child(*window_, "Label1"), Qt::LeftButton);
        QTest::mouseClick(child(*window_, "Label49"), Qt::LeftButton);
        // The list must hold the second text alone: appending to the memo instead of replacing its
        // text would give two entries.
        QCOMPARE(memoLines(memo_), QStringList{qs(findHelpLabel("Label49")->helpText)});
    }

    void help_shows_the_general_instructions() {
        QTest::mouseClick(child(*window_, "helpButton"), Qt::LeftButton);
        QCOMPARE(memoLines(memo_), QStringList{qs(kGeneralInstructions)});
        QVERIFY(
            memoLines(memo_).first().startsWith("General Instruction - The program uses a partial budget approach;"));
    }

    void about_shows_seven_lines_with_every_second_one_empty() {
        QTest::mouseClick(child(*window_, "Button4"), Qt::LeftButton);
        const QStringList lines = memoLines(memo_);
        QCOMPARE(lines.size(), 7);
        // A failed size check above leaves the test, so these indexes stay within the seven lines.
        for (int i : {1, 3, 5}) QVERIFY(lines[i].isEmpty());
        for (int i : {0, 2, 4, 6}) QVERIFY(!lines[i].isEmpty());
        // The three literals are joined into one string, so the sentences must follow each other
        // on the same line, each led by two blanks.
        QVERIFY(lines[0].contains(
            "  As with all simulation or what if software, the output cannot be any better than the input."
            "  Please research the input data carefully."
            "  For more information about the program, or help, please contact the authors at "));
        QVERIFY(lines[0].endsWith(":  "));
    }

    void ok_empties_the_memo_and_hides_the_help_area() {
        QTest::mouseClick(child(*window_, "helpButton"), Qt::LeftButton);
        // The cursor goes to the end so that the typed words follow the help text; OK has to clear
        // the user's own words as well.
        memo_->moveCursor(QTextCursor::End);
        QTest::keyClicks(memo_, "notes of my own");
        QTest::mouseClick(ok_, Qt::LeftButton);
        QVERIFY(!helpShown());
        QVERIFY(!ok_->isVisible());
        QVERIFY(memo_->toPlainText().isEmpty());
        // A further caption must still open the area after OK, with nothing of the notes left in
        // it.
        QTest::mouseClick(child(*window_, "Label2"), Qt::LeftButton);
        QCOMPARE(memoLines(memo_), QStringList{qs(findHelpLabel("Label2")->helpText)});
    }

    void headings_values_and_panels_do_nothing_on_a_click() {
        for (const char* name : {"Label6", "Label11", "Label50", "Label52", "saleWtlabel", "returnLabel", "caseLabel",
                                 "dateLabel", "Panel1", "Panel2", "Panel3", "Panel4", "Panel5"}) {
            QWidget* target = child(*window_, name);
            // The point is in the target's own coordinates, near its top left corner; without it
            // the click would land in the centre.
            QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(2, 2));
            QVERIFY2(!helpShown(), name);
        }
    }

    void the_files_panel_free_area_closes_it_and_explains_the_commands() {
        QWidget* panel = child(*window_, "filesPanel");
        QTest::mouseClick(child(*window_, "filesButton"), Qt::LeftButton);
        QVERIFY(panel->isVisible());
        // Five pixels in from the left and up from the bottom: in a panel 200 high that is (5,
        // 195).
        QTest::mouseClick(panel, Qt::LeftButton, {}, QPoint(5, panel->height() - 5));
        QVERIFY(!panel->isVisible());
        QCOMPARE(memoLines(memo_), QStringList{qs(kScenarioCommandsHelp)});
    }

    void a_files_panel_button_does_only_its_own_command() {
        QWidget* panel = child(*window_, "filesPanel");
        QTest::mouseClick(child(*window_, "filesButton"), Qt::LeftButton);
        // Qt passes a mouse event that a widget ignores on to its parent, so a click leaking
        // through the button would reach the panel, close it and show its help.
        QTest::mouseClick(child(*window_, "saveButton"), Qt::LeftButton);
        QVERIFY(!helpShown());
        QVERIFY(child(*window_, "saveEdit")->isVisible());
        QTest::mouseClick(child(*window_, "Button3"), Qt::LeftButton);
        QVERIFY(!panel->isVisible());
        QVERIFY(!helpShown());
    }

    void the_help_area_stays_open_while_inputs_change() {
        QTest::mouseClick(child(*window_, "Label16"), Qt::LeftButton);
        barOf(*window_, "purchWt")->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        pasteOver(editOf(*window_, "purchPrice"), QStringLiteral("1200"));
        QVERIFY(helpShown());
        QCOMPARE(memoLines(memo_), QStringList{qs(findHelpLabel("Label16")->helpText)});
        // The refusal message lies above the help memo, and OK above both.
        auto* panel = child(*window_, "Panel5");
        // Qt keeps sibling widgets in stacking order, lowest first, so a larger index means nearer
        // to the user.
        const QObjectList order = panel->children();
        QVERIFY(order.indexOf(memo_) < order.indexOf(child(*window_, "wrongMemo")));
        QVERIFY(order.indexOf(child(*window_, "wrongMemo")) < order.indexOf(ok_));
    }
};

// QTEST_MAIN supplies main() with the application object widgets need. The .moc include after it
// is required because a Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(HelpTest)
#include "help_test.moc"
