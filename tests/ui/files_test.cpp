// The files panel: saving, opening and deleting scenarios through the window, with the data
// file in a fresh folder for every test.
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <csignal>
#include <functional>
#include <limits>

#include "storage/scenario_file.h"
#include "storage/scenario_record.h"
#include "storage/writer_lock.h"
#include "ui/kit/controls.h"
#include "window_fixture.h"

using namespace gainwise;
using namespace gainwise::testing;

namespace {

// A relative name, so it means the data file of whatever folder is current. init() makes the
// test's own temporary folder current before the window starts, and every helper below relies on
// that.
const QString kDataFile = QStringLiteral("Gainwise.dat");

// Builds the expected bytes with the program's own encoder, so a comparison with it shows which
// record was written and where, not that the layout itself is right. The layout is pinned
// separately by literal numbers in the tests, such as a size of 140 bytes for one record.
QByteArray recordBytes(const std::string& name, const Positions& positions) {
    const RecordBytes bytes = encodeRecord(ScenarioRecord{name, positions});
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

// Replaces the whole content, and the QFile destructor flushes and closes it before the caller
// goes on. A failing QVERIFY here returns from this helper alone; the test that called it still
// runs on, already marked as failed.
void writeFile(const QByteArray& contents) {
    QFile file(kDataFile);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(contents);
}

// Gives an empty array both for an empty file and for one that can't be opened, so a test that
// must tell the two apart asks QFile::exists as well.
QByteArray fileBytes() {
    QFile file(kDataFile);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Another writer holding the data file's lock: a WriterLock of this process (as a second
// ScenarioFile or an import holds it) or of a child process, until release().
class LockHolder {
public:
    // Returns once the lock is held, so a test can start its command right after it. The wait
    // given to WriterLock is zero milliseconds, since nobody else should hold the lock yet. In the
    // forked case two pipes tie the processes together: the child reports over `ready` that it has
    // the lock, then blocks on `release_` until the parent writes to it.
    LockHolder(bool otherProcess, const QString& dataFile) {
        const std::string path = dataFile.toStdString();
        // canonicalFilePath() is empty for a file that does not exist, so the data file has to be
        // there first. The tests see to that by pressing FILES or calling writeFile before they
        // build a holder.
        const std::string resolved = QFileInfo(dataFile).canonicalFilePath().toStdString();
        if (!otherProcess) {
            lock_ = std::make_unique<WriterLock>(path, resolved, waitAtMost(std::chrono::milliseconds(0)));
            return;
        }
        // Both pipes must exist before the fork, because the child gets its ends by inheriting
        // them.
        int ready[2];
        if (pipe(ready) != 0 || pipe(release_) != 0) qFatal("no pipe");
        pid_ = fork();
        // The child must not return from this block, or it would carry on running the test suite
        // as a second copy. It leaves by _exit, which skips the exit handlers and output buffers
        // it inherited from the parent. The success path reaches _exit(0) after the try block has
        // closed, so the lock's destructor has run by then.
        if (pid_ == 0) {
            try {
                const WriterLock lock(path, resolved, waitAtMost(std::chrono::milliseconds(0)));
                char byte = 'l';
                if (write(ready[1], &byte, 1) != 1) _exit(1);
                // The lock is held for as long as this read blocks. Which byte arrives does not
                // matter.
                if (read(release_[0], &byte, 1) < 0) _exit(1);
            } catch (...) {
                _exit(1);
            }
            _exit(0);
        }
        // The parent has to drop its own copy of the writing end. Then a child that exits without
        // reporting makes the read below return 0 instead of blocking for good, and a failed fork
        // ends the same way: nobody holds the writing end, so `locked` is false.
        close(ready[1]);
        char byte = 0;
        const bool locked = read(ready[0], &byte, 1) == 1;
        close(ready[0]);
        if (!locked) qFatal("the child process could not take the lock");
    }
    // release() comes first because it still needs the pipe. A holder within this process keeps
    // pid_ at -1 and has no pipe to close, while a forked one has pid_ at 0 by now and does.
    ~LockHolder() {
        release();
        if (pid_ >= 0) close(release_[1]);
    }
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;

    // May be called more than once: resetting an empty pointer does nothing, and pid_ drops to 0
    // after the first round. The tests use this, as they release by hand and the destructor
    // releases again. waitpid makes the release complete on return, since the child has destroyed
    // its lock and exited by then.
    void release() {
        lock_.reset();
        if (pid_ > 0) {
            const char byte = 'r';
            if (write(release_[1], &byte, 1) != 1) qFatal("no release");
            waitpid(pid_, nullptr, 0);
            pid_ = 0;
        }
    }

private:
    std::unique_ptr<WriterLock> lock_;
    // -1 means no child was forked, a positive number is a child still holding the lock, and 0 is
    // a child that has been released and reaped.
    pid_t pid_ = -1;
    int release_[2] = {-1, -1};
};

// Stands in for the busy message: counts its showings, and answers each poll as `poll` says.
struct FakeBusyMessages {
    int shown = 0;
    QString path;
    // Has to be set before a message is polled, as calling an empty std::function throws. It is
    // looked up at each poll, so a test may capture local variables and change its answer between
    // polls.
    std::function<bool()> poll;  // true: Cancel pressed
    ui::BusyMessageMaker previous;

    // Installs a maker that captures `this`, so the object must stay where it is for as long as
    // the maker is in place. The destructor puts the earlier maker back, so that the next test
    // gets the real message again.
    FakeBusyMessages() {
        previous = ui::setBusyMessageMaker([this](const QString& dataPath) -> std::unique_ptr<ui::BusyMessage> {
            struct Message : ui::BusyMessage {
                FakeBusyMessages* owner;
                explicit Message(FakeBusyMessages* o) : owner(o) {}
                bool cancelled() override { return owner->poll(); }
            };
            ++shown;
            path = dataPath;
            return std::make_unique<Message>(this);
        });
    }
    ~FakeBusyMessages() { ui::setBusyMessageMaker(std::move(previous)); }
};

// overrideCursor() is null when no override is set, hence the check before the shape is read.
// Tests run this in the middle of a waiting command, from a timer or a poll.
bool waitCursorShown() {
    const QCursor* cursor = QGuiApplication::overrideCursor();
    return cursor && cursor->shape() == Qt::WaitCursor;
}

QStringList lines(const gainwise::ui::ScenarioListBox* list) {
    QStringList result;
    for (int row = 0; row < list->count(); ++row) result << list->lineText(row);
    return result;
}

}  // namespace

// Each test slot runs between init() and cleanup(), with a new folder, window and error recorder,
// so tests share nothing and can run in any order. A slot whose name ends in _data supplies rows
// to the test of the same name without that ending, which then runs once for each row. Commands
// are driven by clicks and keys, and results are read back from the controls, the recorded
// messages and the bytes on disk.
class FilesTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> folder_;
    std::unique_ptr<TForm1> window_;
    std::unique_ptr<RecordedErrors> errors_;

    QWidget* w(const char* name) const { return child(*window_, name); }
    gainwise::ui::ScenarioListBox* list(const char* name) const {
        return child<gainwise::ui::ScenarioListBox>(*window_, name);
    }
    // isVisibleTo asks whether the control would show if the window were shown, so the answer does
    // not depend on the window itself being on screen. Plain isVisible() would be false for every
    // control of a hidden window.
    bool shown(const char* name) const { return w(name)->isVisibleTo(window_.get()); }
    void click(const char* name) { QTest::mouseClick(w(name), Qt::LeftButton); }
    // The click goes to the viewport because a scrolling list gets its mouse events there, and
    // lineRect is used in the viewport's coordinates. Choosing a line runs the pending OPEN or
    // DELETE at once, with no further button.
    void choose(const char* listName, int row) {
        gainwise::ui::ScenarioListBox* box = list(listName);
        QTest::mouseClick(box->viewport(), Qt::LeftButton, {}, box->lineRect(row).center());
    }
    // Goes through the whole command from FILES on, and can be called with the panel already open.
    // It checks nothing itself: after a failed save the panel is left open with the name in the
    // box, and the test looks at the messages.
    void save(const QString& name) {
        click("filesButton");
        click("saveButton");
        child<QLineEdit>(*window_, "saveEdit")->setText(name);
        click("saveButtonOk");
    }
    // The text is in whole units while the bar counts in hundredths, so setPrice("95") makes
    // price() return 9500.
    void setPrice(const char* text) { pasteOver(editOf(*window_, "purchPrice"), QString::fromLatin1(text)); }
    int price() const { return barOf(*window_, "purchPrice")->value(); }
    QString caseName() const { return child<QLabel>(*window_, "caseLabel")->text(); }

private Q_SLOTS:
    // The folder has to be current before the window starts, as the data file is found by its
    // relative name. The recorder comes last, so `messages` begins empty and holds what the test's
    // own commands report.
    void init() {
        folder_ = std::make_unique<QTemporaryDir>();
        QVERIFY(QDir::setCurrent(folder_->path()));
        window_ = startedWindow();
        errors_ = std::make_unique<RecordedErrors>();
    }
    // The window goes first, while the recorder is still in place. The current folder is then
    // moved away before the temporary one is deleted, so the process is not left standing in a
    // folder that no longer exists.
    void cleanup() {
        window_.reset();
        errors_.reset();
        QDir::setCurrent(QDir::tempPath());
        folder_.reset();
    }

    void files_creates_the_data_file_and_empty_lists() {
        QVERIFY(!QFile::exists(kDataFile));
        click("filesButton");
        QVERIFY(shown("filesPanel"));
        QVERIFY(QFile::exists(kDataFile));
        click("openButton");
        QCOMPARE(list("openListBox")->count(), 0);
        click("deleteButton");
        QCOMPARE(list("deleteListBox")->count(), 0);
        QVERIFY(errors_->messages.isEmpty());
    }

    // The steps form one continuous session, each starting from the state the step before it left,
    // so reordering them changes what is expected. Closing with Button3 hides the panel but not
    // the choice made inside it: pressing FILES again brings back the DELETE list and the OK
    // button.
    void each_command_shows_and_hides_its_controls() {
        struct Step {
            const char* command;
            QStringList shownAfter;
        };
        const QString panel = "filesPanel";
        const Step steps[] = {
            {"filesButton", {panel}},
            {"saveButton", {panel, "saveEdit", "saveButtonOk"}},
            {"saveButtonOk", {panel, "saveEdit", "saveButtonOk", "pleaseNameButton"}},  // no name yet
            {"pleaseNameButton", {panel, "saveEdit", "saveButtonOk"}},
            {"openButton", {panel, "saveButtonOk", "openListBox"}},
            {"deleteButton", {panel, "saveButtonOk", "deleteListBox"}},
            {"Button3", {}},
            {"filesButton", {panel, "saveButtonOk", "deleteListBox"}},
            {"saveButton", {panel, "saveEdit", "saveButtonOk"}},
        };
        const char* const controls[] = {"filesPanel",       "saveEdit",    "saveButtonOk",
                                        "pleaseNameButton", "openListBox", "deleteListBox"};
        for (const Step& step : steps) {
            click(step.command);
            // Every control is checked after every step, so one that is missing from shownAfter
            // must be hidden, not merely unmentioned.
            for (const char* control : controls)
                QVERIFY2(shown(control) == step.shownAfter.contains(QLatin1String(control)),
                         qPrintable(QStringLiteral("%1 after %2").arg(control, step.command)));
        }
        QVERIFY(fileBytes().isEmpty());  // OK with no name wrote nothing
        QVERIFY(errors_->messages.isEmpty());
    }

    void save_writes_the_bars_and_closes_the_panel_keeping_the_name() {
        setPrice("90");
        save("Steers fall");
        QVERIFY(!shown("filesPanel"));
        const QByteArray bytes = fileBytes();
        QCOMPARE(bytes.size(), 140);
        QCOMPARE(bytes, recordBytes("Steers fall", window_->positions()));
        // The window still shows the caption it started with; opening a scenario is what puts its
        // name there.
        QCOMPARE(caseName(), QStringLiteral("Default Screen"));  // saving does not rename the screen
        click("filesButton");
        click("saveButton");
        QCOMPARE(child<QLineEdit>(*window_, "saveEdit")->text(), QStringLiteral("Steers fall"));
    }

    void save_puts_the_keyboard_in_the_name_box_so_a_typed_name_and_enter_save_it() {
        window_->show();
        // QApplication::focusWidget() is null unless a window of the program is active, so the
        // focus checks below need the window shown and active first.
        QVERIFY(QTest::qWaitForWindowActive(window_.get()));
        click("filesButton");
        click("saveButton");
        auto* box = child<QLineEdit>(*window_, "saveEdit");
        QCOMPARE(QApplication::focusWidget(), box);
        // A space and a name go into the box; DELETE, next in the Tab order, stays unpressed.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Fall steers"));
        QCOMPARE(box->text(), QStringLiteral("Fall steers"));
        QVERIFY(!shown("deleteListBox"));
        // OK by the keyboard: Tab to it, Enter presses it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), w("saveButtonOk"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(!shown("filesPanel"));
        QCOMPARE(fileBytes(), recordBytes("Fall steers", window_->positions()));

        // Saved without a name: once "please name" is dismissed, the box has the keyboard again.
        click("filesButton");
        click("saveButton");
        // The box keeps the last saved name, so it must be emptied to get the "please name" reply.
        box->clear();
        click("saveButtonOk");
        click("pleaseNameButton");
        QCOMPARE(QApplication::focusWidget(), box);
        QVERIFY(errors_->messages.isEmpty());
    }

    void open_loads_the_later_of_two_like_named_and_delete_removes_the_earlier() {
        setPrice("90");
        save("Heifers");
        setPrice("95");
        save("Heifers");
        // A third price on screen, so the 9500 expected below can only have come from the file.
        setPrice("80");

        click("filesButton");
        click("openButton");
        QCOMPARE(lines(list("openListBox")), (QStringList{"Heifers", "Heifers"}));
        choose("openListBox", 0);
        QCOMPARE(price(), 9500);
        QCOMPARE(caseName(), QStringLiteral("Heifers"));
        QVERIFY(!shown("filesPanel"));
        QCOMPARE(list("openListBox")->count(), 0);

        click("filesButton");
        click("deleteButton");
        choose("deleteListBox", 1);
        // One record of 140 bytes is left out of two. The size does not say which one went, so the
        // test opens it again to find out.
        QCOMPARE(fileBytes().size(), 140);
        click("filesButton");
        click("openButton");
        choose("openListBox", 0);
        QCOMPARE(price(), 9500);  // the later one is left

        click("filesButton");
        click("deleteButton");
        choose("deleteListBox", 0);
        QCOMPARE(fileBytes().size(), 0);
        QCOMPARE(price(), 9500);  // deleting changes nothing on screen
        QVERIFY(errors_->messages.isEmpty());
    }

    // Names are matched exactly. A name of blanks counts as a name too, unlike an empty one, which
    // gets the "please name" reply.
    void names_differing_by_case_or_a_trailing_blank_are_different_scenarios() {
        const std::pair<const char*, const char*> saves[] = {
            {"Plan", "81"}, {"plan", "82"}, {"Plan ", "83"}, {"   ", "84"}};
        for (auto [name, value] : saves) {
            setPrice(value);
            save(QString::fromLatin1(name));
        }
        click("filesButton");
        click("openButton");
        QCOMPARE(lines(list("openListBox")), (QStringList{"Plan", "plan", "Plan ", "   "}));
        for (int row : {2, 0, 3, 1}) {
            // The list is already open for the first choice. Each choice closes the panel and
            // empties the OPEN list, so the later ones have to bring it back.
            if (row != 2) {
                click("filesButton");
                click("openButton");
            }
            choose("openListBox", row);
            QCOMPARE(price(), 8100 + 100 * row);
        }
    }

    void a_long_name_is_stored_as_its_first_30_characters() {
        // The name box itself sets no limit.
        click("filesButton");
        click("saveButton");
        // 40004 characters is beyond QLineEdit's default maximum length of 32767, so the text
        // would come back shortened if the box still had that default.
        const QString veryLong = QStringLiteral("Long") + QString(40000, QLatin1Char('g'));
        pasteOver(child<QLineEdit>(*window_, "saveEdit"), veryLong);
        QCOMPARE(child<QLineEdit>(*window_, "saveEdit")->text(), veryLong);

        save(QStringLiteral("A name that is much longer than thirty characters"));
        click("filesButton");
        click("openButton");
        QCOMPARE(lines(list("openListBox")), QStringList{"A name that is much longer tha"});
    }

    // 300 bytes hold two whole records of 140 and a remainder of 20, which is not listed. The next
    // save starts at the last whole boundary, 2 * 140 = 280, and covers the remainder, so the file
    // ends at 3 * 140 = 420 bytes.
    void a_file_of_300_bytes_lists_two_and_the_next_save_lands_at_byte_280() {
        QByteArray contents = recordBytes("first", startupPositions()) + recordBytes("second", startupPositions());
        contents += recordBytes("torn", startupPositions()).left(20);  // a SAVE cut short
        writeFile(contents);
        click("filesButton");
        click("openButton");
        QCOMPARE(lines(list("openListBox")), (QStringList{"first", "second"}));
        QCOMPARE(list("openListBox")->lineRect(1).height(), TForm1::scaleEdge(22, window_->scalePercent()));
        click("saveButton");
        child<QLineEdit>(*window_, "saveEdit")->setText("third");
        click("saveButtonOk");
        const QByteArray bytes = fileBytes();
        QCOMPARE(bytes.size(), 420);
        QCOMPARE(bytes.mid(280), recordBytes("third", window_->positions()));
        QCOMPARE(bytes.left(280), contents.left(280));
    }

    // DELETE hides the name box but leaves OK shown and the name in place. OK therefore still
    // saves under the name typed before, though the box can't be seen.
    void save_then_delete_leaves_ok_acting_on_the_hidden_name() {
        click("filesButton");
        click("saveButton");
        child<QLineEdit>(*window_, "saveEdit")->setText("hidden");
        click("deleteButton");
        QVERIFY(!shown("saveEdit"));
        QVERIFY(shown("saveButtonOk"));
        click("saveButtonOk");
        QVERIFY(!shown("filesPanel"));
        QCOMPARE(fileBytes(), recordBytes("hidden", window_->positions()));
    }

    // Names stay in the list from the last OPEN, and pressing FILES does not read them again. The
    // values are read when a line is chosen, so "two" gives 12000 from the rewritten file and not
    // the price it was saved with.
    void closing_the_panel_keeps_the_list_and_a_choice_searches_the_file_as_it_is_now() {
        save("one");
        save("two");
        click("filesButton");
        click("openButton");
        click("Button3");
        QVERIFY(!shown("filesPanel"));
        // Another program rewrites the file meanwhile: "two" now holds other values.
        Positions changed = startupPositions();
        changed[Slot::purchPrice] = 12000;
        writeFile(recordBytes("one", startupPositions()) + recordBytes("two", changed));
        click("filesButton");
        QCOMPARE(lines(list("openListBox")), (QStringList{"one", "two"}));
        choose("openListBox", 1);
        QCOMPARE(price(), 12000);
    }

    void loading_clamps_stored_values_and_sets_feed_per_gain_after_the_pasture() {
        Positions stored = startupPositions();
        stored[Slot::purchPrice] = 999999;  // above the maximum
        stored[Slot::noAn] = -5;            // below the minimum
        stored[Slot::fg] = 100;
        writeFile(recordBytes("<b>wild</b>", stored));
        const int before = window_->cellupdateCount();
        click("filesButton");
        click("openButton");
        choose("openListBox", 0);
        QCOMPARE(price(), 100000);
        QCOMPARE(barOf(*window_, "noAn")->value(), 1);
        QCOMPARE(editOf(*window_, "fg")->text(), QStringLiteral("10"));
        QCOMPARE(caseName(), QStringLiteral("<b>wild</b>"));
        // QLabel's default format guesses from the text and would render this name in bold without
        // its tags. Plain text shows a name from the file character by character.
        QCOMPARE(child<QLabel>(*window_, "caseLabel")->textFormat(), Qt::PlainText);
        // Three bars change (two recalculations each), then one more at the end.
        QCOMPARE(window_->cellupdateCount() - before, 7);
    }

    void loading_the_values_on_screen_only_renames_and_recalculates_once() {
        save("same");
        const int before = window_->cellupdateCount();
        click("filesButton");
        click("openButton");
        choose("openListBox", 0);
        QCOMPARE(caseName(), QStringLiteral("same"));
        // No bar changes, so the two recalculations per changed bar fall away and the one at the
        // end is left.
        QCOMPARE(window_->cellupdateCount() - before, 1);
    }

    void a_fault_while_loading_is_shown_twice_and_ends_the_command() {
        Positions stored = startupPositions();
        stored[Slot::pasDays] = 0;
        stored[Slot::penDays] = 0;
        stored[Slot::purchPrice] = 9000;
        stored[Slot::penFeed] = 9000;  // set after the failing bar: stays as it was
        // Two records share the name, and the faulty one comes first. Loading goes through the
        // matches in file order, which is why the later normally wins; here the fault in the first
        // ends the command, so the sound second record is not reached. The price of 9000 below
        // shows whose values are on screen.
        writeFile(recordBytes("no days", stored) + recordBytes("no days", startupPositions()));
        click("filesButton");
        click("openButton");
        choose("openListBox", 0);
        const QString invalid = QStringLiteral("Invalid floating point operation");
        QCOMPARE(errors_->messages, (QStringList{invalid, invalid}));
        // The caption has already changed when the fault strikes, and the bars set before it keep
        // their new values. A failed load is not undone.
        QCOMPARE(caseName(), QStringLiteral("no days"));
        QCOMPARE(price(), 9000);
        QCOMPARE(barOf(*window_, "penDays")->value(), 0);
        QCOMPARE(barOf(*window_, "penFeed")->value(), 8000);
        QVERIFY(shown("openListBox"));
        QVERIFY(shown("filesPanel"));
        // The file is still open: saving works without pressing FILES again.
        click("saveButton");
        child<QLineEdit>(*window_, "saveEdit")->setText("after");
        click("saveButtonOk");
        // Three records of 140 bytes: the two written above and "after".
        QCOMPARE(fileBytes().size(), 420);
    }

    // After a failed choice the list stays shown with its line selected; clicking beside the
    // lines, or Ctrl+clicking the selected line away, chooses nothing and runs nothing.
    void a_click_that_chooses_no_line_does_nothing_data() {
        QTest::addColumn<QString>("listName");
        QTest::newRow("OPEN list after a failing load") << QStringLiteral("openListBox");
        QTest::newRow("DELETE list without an open file") << QStringLiteral("deleteListBox");
    }
    void a_click_that_chooses_no_line_does_nothing() {
        QFETCH(QString, listName);
        const QByteArray name = listName.toLatin1();
        if (listName == QLatin1String("openListBox")) {
            Positions stored = startupPositions();
            stored[Slot::pasDays] = 0;
            stored[Slot::penDays] = 0;
            writeFile(recordBytes("no days", stored) + recordBytes("other", startupPositions()));
            click("filesButton");
            click("openButton");
        } else {
            // The list must have lines to click while no file is open. It is filled from a good
            // file first, and the panel is closed with the lines kept, before the file is swapped
            // for the broken link.
            save("one");
            save("two");
            click("filesButton");
            click("deleteButton");
            click("Button3");
            // The data file gives way to a link that leads nowhere: FILES fails, no file is open.
            QVERIFY(QFile::remove(kDataFile));
            QVERIFY(QFile::link(folder_->filePath("missing/elsewhere.dat"), kDataFile));
            click("filesButton");
        }
        gainwise::ui::ScenarioListBox* box = list(name.constData());
        const QRect lastLine = box->lineRect(box->count() - 1);
        // Six pixels under the last line. The two checks that follow make sure the point is inside
        // the list and on no line; otherwise the click would miss the list or choose something.
        const QPoint belowTheLines(lastLine.center().x(), lastLine.bottom() + 6);
        QVERIFY(box->viewport()->rect().contains(belowTheLines));
        QVERIFY(!box->indexAt(belowTheLines).isValid());
        const std::pair<const char*, std::function<void()>> nonChoices[] = {
            {"a click below the lines", [&] { QTest::mouseClick(box->viewport(), Qt::LeftButton, {}, belowTheLines); }},
            {"a Ctrl+click on the selected line",
             [&] {
                 QTest::mouseClick(box->viewport(), Qt::LeftButton, Qt::ControlModifier, box->lineRect(0).center());
             }},
        };
        for (const auto& [what, nonChoice] : nonChoices) {
            errors_->messages.clear();
            // A fresh failing choice for each case, because the case before it has cleared the
            // selection.
            choose(name.constData(), 0);
            QVERIFY2(!errors_->messages.isEmpty(), what);
            QVERIFY2(shown(name.constData()), what);
            QCOMPARE(box->selectionModel()->selectedRows().size(), 1);
            // The state is recorded after the failed choice, since a failing load has by then
            // changed the caption and some bars. What follows must leave exactly this state, and
            // add no message.
            const QStringList afterChoice = errors_->messages;
            const Positions positions = window_->positions();
            const QString caption = caseName();

            nonChoice();
            // The selection does change here, from one line to none, and the list must not take
            // that change for a choice.
            QVERIFY2(box->selectionModel()->selectedRows().isEmpty(), what);
            QCOMPARE(errors_->messages, afterChoice);
            QVERIFY2(shown(name.constData()), what);
            QCOMPARE(box->count(), 2);
            QCOMPARE(window_->positions(), positions);
            QCOMPARE(caseName(), caption);
        }
    }

    // An arrow key chooses the next line at once; Ctrl with an arrow, Home or End moves to a
    // line without choosing it, and Enter or Space chooses the line there.
    void the_keyboard_chooses_any_line_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("chooseKey");
        QTest::addColumn<int>("chosen");
        QTest::newRow("OPEN, Enter") << QStringLiteral("openButton") << int(Qt::Key_Return) << 83;
        QTest::newRow("OPEN, Space") << QStringLiteral("openButton") << int(Qt::Key_Space) << 83;
        QTest::newRow("OPEN, an arrow chooses the next") << QStringLiteral("openButton") << int(Qt::Key_Down) << 84;
        QTest::newRow("DELETE, Enter") << QStringLiteral("deleteButton") << int(Qt::Key_Enter) << 83;
    }
    void the_keyboard_chooses_any_line() {
        QFETCH(QString, command);
        QFETCH(int, chooseKey);
        QFETCH(int, chosen);
        const bool opening = command == QLatin1String("openButton");
        const char* listName = opening ? "openListBox" : "deleteListBox";
        for (const char* price : {"81", "82", "83", "84"}) {
            setPrice(price);
            save(QStringLiteral("plan ") + QLatin1String(price));
        }
        // A price that none of the four scenarios holds, so the 9000 checked after the walk proves
        // that moving with Ctrl loaded nothing.
        setPrice("90");
        click("filesButton");
        click(command.toLatin1().constData());
        gainwise::ui::ScenarioListBox* box = list(listName);
        window_->activateWindow();
        box->setFocus(Qt::TabFocusReason);
        // Each pair is a key pressed with Ctrl and the line it should land on. Going by way of
        // both ends covers moves in either direction, and the selection must stay empty
        // throughout.
        for (auto [key, row] : {std::pair{Qt::Key_Home, 0},
                                {Qt::Key_Down, 1},
                                {Qt::Key_End, 3},
                                {Qt::Key_Up, 2},
                                {Qt::Key_Home, 0},
                                {Qt::Key_Down, 1},
                                {Qt::Key_Down, 2}}) {
            QTest::keyClick(box, key, Qt::ControlModifier);
            QCOMPARE(box->currentRow(), row);
            QVERIFY(box->selectionModel()->selectedRows().isEmpty());
        }
        QVERIFY(shown(listName));
        QCOMPARE(price(), 9000);

        QTest::keyClick(box, static_cast<Qt::Key>(chooseKey));
        QVERIFY(!shown("filesPanel"));
        QVERIFY(errors_->messages.isEmpty());
        const QString chosenName = QStringLiteral("plan %1").arg(chosen);
        if (opening) {
            QCOMPARE(price(), chosen * 100);
            QCOMPARE(caseName(), chosenName);
        } else {
            // After a delete the list is read again from the file: only the chosen name may be
            // gone, and the others keep their order.
            click("filesButton");
            click("openButton");
            QStringList left{"plan 81", "plan 82", "plan 83", "plan 84"};
            left.removeOne(chosenName);
            QCOMPARE(lines(list("openListBox")), left);
        }
    }

    void damaged_files_list_and_open_without_harm() {
        // Three whole records and 7 bytes over, filled by a fixed formula so that every run sees
        // the same content.
        QByteArray garbage(140 * 3 + 7, '\0');
        for (int i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<char>((i * 73 + 11) & 0xff);
        garbage[0] = static_cast<char>(200);  // length byte above 30
        writeFile(garbage);
        click("filesButton");
        click("openButton");
        QCOMPARE(list("openListBox")->count(), 3);
        // The length byte says 200, but a name has room for 30 characters, so the line shows 30.
        QCOMPARE(list("openListBox")->lineText(0).size(), 30);
        choose("openListBox", 0);
        // The stored values are arbitrary 32-bit numbers, yet each bar must end up within its own
        // range.
        for (const InputSpec& input : kInputs) {
            const int value = barOf(*window_, input.stem.data())->value();
            QVERIFY(value >= input.min && value <= input.max);
        }
        // Listing and opening must leave the file as it was, damaged bytes included.
        QCOMPARE(fileBytes(), garbage);
    }

    // Nothing of these is ever used as the data file: a save would go nowhere, and opening a
    // pipe for reading would wait for a writer.
    void a_folder_device_or_pipe_at_the_data_file_is_refused_and_gets_nothing_written() {
        const std::pair<const char*, std::function<bool()>> cases[] = {
            {"a folder", [] { return QDir().mkdir(kDataFile); }},
            {"a link to /dev/null", [] { return QFile::link("/dev/null", kDataFile); }},
            {"a named pipe", [] { return ::mkfifo(qPrintable(kDataFile), 0666) == 0; }},
        };
        for (const auto& [what, make] : cases) {
            QVERIFY2(make(), what);
            errors_->messages.clear();
            click("filesButton");
            QVERIFY2(shown("filesPanel"), what);
            save("nowhere");
            // One refusal for the FILES click above and one for the FILES click inside save().
            // With no file open, OK then reports I/O error 103.
            QCOMPARE(errors_->messages, (QStringList{"File access denied", "File access denied", "I/O error 103"}));
            QVERIFY(shown("saveEdit"));
            click("Button3");
            // remove() takes away the link itself, not what it points to, and the pipe; the folder
            // needs rmdir(). rmdir() works on an empty folder only, so it also shows that nothing
            // was written inside.
            QVERIFY(QFile::remove(kDataFile) || QDir().rmdir(kDataFile));
        }
    }

    void a_save_stopped_part_way_by_a_file_size_limit_reports_a_full_disk() {
        click("filesButton");
        click("saveButton");
        child<QLineEdit>(*window_, "saveEdit")->setText("too big");
        rlimit limit{};
        QCOMPARE(::getrlimit(RLIMIT_FSIZE, &limit), 0);
        const rlimit before = limit;
        // Room for 100 of the record's 140 bytes, so the write starts and then stops. Only the
        // soft limit is lowered, because a process without privileges can't raise its hard limit
        // again.
        limit.rlim_cur = 100;
        // By default SIGXFSZ ends the process when it writes past the limit. With the signal
        // ignored, the write fails with an error the program can report.
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        QCOMPARE(::setrlimit(RLIMIT_FSIZE, &limit), 0);
        click("saveButtonOk");
        ::setrlimit(RLIMIT_FSIZE, &before);
        // Limit and handler apply to the whole process, so both are put back before any check can
        // leave the test early. The limit goes first, so that no write meets it with the default
        // handler in place.
        std::signal(SIGXFSZ, oldHandler);

        QCOMPARE(errors_->messages, QStringList{"Disk full"});
        QCOMPARE(fileBytes().size(), 100);
        QVERIFY(shown("saveEdit"));
        click("openButton");
        QCOMPARE(list("openListBox")->count(), 0);  // the part record is ignored...
        click("saveButton");
        // The name is still in the box, so OK repeats the same save. There are no whole records
        // before it, so the new one starts at byte 0 and covers the 100 bytes left over.
        click("saveButtonOk");
        QCOMPARE(fileBytes(), recordBytes("too big", window_->positions()));  // ...and saved over
    }

    void a_file_of_more_than_a_million_records_is_refused_by_open_and_delete() {
        {
            QFile file(kDataFile);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QVERIFY(file.resize(3'000'000'000));  // sparse: 21 million records of zeros
        }
        const QString tooLarge = QString::fromLatin1(kTooLargeMessage);
        click("filesButton");
        click("openButton");
        // The two commands differ when the file is refused: OPEN shows its list, which stays
        // empty, while DELETE does not show its list at all.
        QVERIFY(shown("openListBox"));
        QCOMPARE(list("openListBox")->count(), 0);
        click("deleteButton");
        QVERIFY(!shown("deleteListBox"));
        QCOMPARE(errors_->messages, (QStringList{tooLarge, tooLarge}));
        QCOMPARE(QFileInfo(kDataFile).size(), 3'000'000'000);
    }

    // Another running copy of the program has the file open while this one deletes.
    void after_a_delete_another_opening_of_the_file_goes_on_with_the_new_file() {
        save("first");
        save("second");
        // A second opening within this process, made before the window deletes. It stands for the
        // other running copy.
        ScenarioFile other(kScenarioFileName);
        other.open();
        click("filesButton");
        click("deleteButton");
        choose("deleteListBox", 0);
        QVERIFY(errors_->messages.isEmpty());
        // The other opening still holds the replaced file; its write goes to the new one.
        other.append(ScenarioRecord{"kept", startupPositions()});
        QCOMPARE(fileBytes(), recordBytes("second", window_->positions()) + recordBytes("kept", startupPositions()));

        // And the other way round: this window's next command after someone else's delete.
        click("filesButton");
        // The window pressed FILES just before, so its own opening dates from before this removal.
        // Record 0 is "second", which leaves "kept" as the only line.
        other.open();
        other.remove(0);
        click("openButton");
        QVERIFY(errors_->messages.isEmpty());
        QCOMPARE(list("openListBox")->count(), 1);
        QCOMPARE(list("openListBox")->lineText(0), QStringLiteral("kept"));
    }

    void records_with_wild_values_load_clamped_and_change_nothing() {
        const std::int32_t extremes[] = {std::numeric_limits<std::int32_t>::max(),
                                         std::numeric_limits<std::int32_t>::min()};
        QByteArray contents;
        // The records lie at bytes 0 and 140. In each, the name part takes the first 32 bytes and
        // the values follow at 4 bytes apiece, low byte first, so the patch below reaches the pen
        // days of the second record and sets them to 1.
        for (std::int32_t value : extremes) {
            Positions stored;
            stored.fill(value);
            contents += recordBytes(value > 0 ? "highest" : "lowest", stored);
        }
        // No day in the pen is a fault of its own (shown twice while loading).
        contents.replace(140 + 32 + 4 * Slot::penDays, 4, QByteArray("\x01\x00\x00\x00", 4));
        contents[0] = static_cast<char>(255);  // a name length far over 30
        writeFile(contents);
        for (int row : {0, 1}) {
            click("filesButton");
            click("openButton");
            choose("openListBox", row);
            for (const InputSpec& input : kInputs)
                QCOMPARE(barOf(*window_, input.stem.data())->value(),
                         row == 0 ? input.max : input.clamp(input.slot == Slot::penDays ? 1 : input.min));
        }
        QCOMPARE(caseName(), QStringLiteral("lowest"));
        QVERIFY(errors_->messages.isEmpty());
        QCOMPARE(fileBytes(), contents);
    }

    void without_an_open_file_the_commands_fail_as_not_open() {
        // A link that leads nowhere is neither followed nor replaced: no file is open.
        QVERIFY(QFile::link(folder_->filePath("missing/elsewhere.dat"), kDataFile));
        click("filesButton");
        QCOMPARE(errors_->messages.size(), 1);
        QVERIFY(shown("filesPanel"));
        // From here on the messages pile up, so the sizes checked below are running totals: 1
        // after OPEN, 2 after DELETE and 3 after OK.
        errors_->messages.clear();

        click("openButton");
        QVERIFY(shown("openListBox"));
        QCOMPARE(errors_->messages, QStringList{"I/O error 103"});

        click("deleteButton");
        QVERIFY(!shown("deleteListBox"));
        QCOMPARE(errors_->messages.size(), 2);

        click("saveButton");
        child<QLineEdit>(*window_, "saveEdit")->setText("nowhere");
        click("saveButtonOk");
        QCOMPARE(errors_->messages.size(), 3);
        QCOMPARE(errors_->messages.last(), QStringLiteral("I/O error 103"));
        QVERIFY(shown("saveEdit"));
    }

    void a_file_removed_while_open_is_reported_and_nothing_is_saved_elsewhere() {
        click("filesButton");
        QVERIFY(QFile::remove(kDataFile));
        click("saveButton");
        child<QLineEdit>(*window_, "saveEdit")->setText("lost?");
        click("saveButtonOk");
        QCOMPARE(errors_->messages, QStringList{"File not found"});
        // A save must not quietly make a new file in place of the one that was removed.
        QVERIFY(!QFile::exists(kDataFile));
    }

    // ---- Another writer holding the lock ----

    void a_save_waits_for_the_lock_with_a_busy_cursor_and_finishes_once_released_data() {
        QTest::addColumn<bool>("otherProcess");
        QTest::newRow("another ScenarioFile of this process") << false;
        QTest::newRow("another process") << true;
    }
    void a_save_waits_for_the_lock_with_a_busy_cursor_and_finishes_once_released() {
        QFETCH(bool, otherProcess);
        click("filesButton");
        FakeBusyMessages messages;
        messages.poll = [] { return false; };
        LockHolder holder(otherProcess, kDataFile);
        bool cursorWhileHeld = false;
        // The timer can fire only if the waiting save keeps handling events, as everything here
        // runs on one thread. That the cursor was seen also proves that the save had reached its
        // wait within the 300 ms, rather than starting after the release.
        QTimer::singleShot(300, [&] {
            cursorWhileHeld = waitCursorShown();
            QVERIFY(fileBytes().isEmpty());  // nothing written while the other writer holds it
            holder.release();
        });
        setPrice("260");
        save(QStringLiteral("Waited"));
        QVERIFY(cursorWhileHeld);
        QVERIFY(!QGuiApplication::overrideCursor());
        QCOMPARE(messages.shown, 0);  // released within 2 s: no message
        QVERIFY(errors_->messages.isEmpty());
        QCOMPARE(fileBytes(), recordBytes("Waited", window_->positions()));
        QVERIFY(!shown("filesPanel"));
    }

    void past_two_seconds_a_delete_shows_the_message_and_finishes_once_released() {
        writeFile(recordBytes("Old", startupPositions()) + recordBytes("Kept", startupPositions()));
        click("filesButton");
        click("deleteButton");
        // Taken after the list is filled, so that the choice is the step that meets the lock. The
        // child process keeps it until the first poll.
        LockHolder holder(true, kDataFile);
        FakeBusyMessages messages;
        QElapsedTimer waited;
        qint64 shownAfter = -1;
        // The first poll notes the time and lets go of the lock. Answering false means Cancel was
        // not pressed, so the delete goes on waiting and then succeeds. Further polls do no harm,
        // since release() can be repeated.
        messages.poll = [&] {
            if (shownAfter < 0) shownAfter = waited.elapsed();
            holder.release();
            return false;
        };
        waited.start();
        choose("deleteListBox", 0);
        QCOMPARE(messages.shown, 1);
        QVERIFY2(shownAfter >= 2000, qPrintable(QString::number(shownAfter)));
        QCOMPARE(messages.path, kDataFile);
        QVERIFY(!QGuiApplication::overrideCursor());
        QVERIFY(errors_->messages.isEmpty());
        QCOMPARE(fileBytes(), recordBytes("Kept", startupPositions()));
    }

    void the_real_message_is_application_modal_names_the_file_and_cancels() {
        click("filesButton");
        LockHolder holder(false, kDataFile);
        QString text;
        Qt::WindowModality modality = Qt::NonModal;
        // save() does not return while the message is up, so Cancel has to be pressed from a
        // timer. The function starts itself again every 100 ms until it finds a visible message
        // box, and it is a std::function because a plain lambda can't name itself.
        std::function<void()> pressCancel = [&] {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (auto* box = qobject_cast<QMessageBox*>(top); box && box->isVisible()) {
                    text = box->text();
                    modality = box->windowModality();
                    QTest::mouseClick(box->button(QMessageBox::Cancel), Qt::LeftButton);
                    return;
                }
            QTimer::singleShot(100, pressCancel);  // not shown yet
        };
        QTimer::singleShot(2000, pressCancel);
        save(QStringLiteral("Never"));
        QCOMPARE(modality, Qt::ApplicationModal);
        QVERIFY2(text.contains(kDataFile), qPrintable(text));
        QCOMPARE(errors_->messages, QStringList{"Data file busy: " + kDataFile});
        QVERIFY(fileBytes().isEmpty());
        QVERIFY(!QGuiApplication::overrideCursor());
        // A closed box may still be among the top-level widgets, so what counts is that none is
        // visible.
        for (QWidget* top : QApplication::topLevelWidgets())
            QVERIFY(!qobject_cast<QMessageBox*>(top) || !top->isVisible());
    }

    void cancel_on_the_message_reports_busy_writes_nothing_and_keeps_the_panel() {
        writeFile(recordBytes("Old", startupPositions()));
        click("filesButton");
        LockHolder holder(false, kDataFile);
        FakeBusyMessages messages;
        bool cursorAtMessage = false;
        // Answers true at the first poll, which is Cancel. The wait cursor must still be on at
        // that moment and gone once the command has ended.
        messages.poll = [&] {
            cursorAtMessage = waitCursorShown();
            return true;
        };
        setPrice("260");
        save(QStringLiteral("Never"));
        QCOMPARE(messages.shown, 1);
        QVERIFY(cursorAtMessage);
        QVERIFY(!QGuiApplication::overrideCursor());
        QCOMPARE(errors_->messages, QStringList{"Data file busy: " + kDataFile});
        QCOMPARE(fileBytes(), recordBytes("Old", startupPositions()));
        for (const char* stays : {"filesPanel", "saveEdit", "saveButtonOk"}) QVERIFY2(shown(stays), stays);
        // Once the other writer lets go, the same SAVE goes through.
        holder.release();
        // The panel is open and the name still in the box, so OK alone repeats the save. The
        // message count stays at 1, the earlier refusal, and the record lands after "Old".
        click("saveButtonOk");
        QCOMPARE(errors_->messages.size(), 1);
        QCOMPARE(fileBytes(), recordBytes("Old", startupPositions()) + recordBytes("Never", window_->positions()));
    }
};

// Supplies main() with a QApplication and runs the slots. The moc output is included below because
// a class with Q_OBJECT that is defined in a .cpp file needs its generated code compiled along
// with it.
QTEST_MAIN(FilesTest)
#include "files_test.moc"
