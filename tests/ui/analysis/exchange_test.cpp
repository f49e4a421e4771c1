// The saved scenarios to and from CSV through the analysis window's File menu, with the data
// file in a fresh folder for every test.
#include <QAction>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QListView>
#include <QMenu>
#include <QTabWidget>
#include <QTemporaryDir>

#include "main_window_fixture.h"
#include "storage/scenario_csv.h"
#include "storage/scenario_file.h"
#include "storage/writer_lock.h"
#include "ui/analysis/analysis_window.h"
#include "ui/analysis/compare/compare_tab.h"
#include "ui/kit/controls.h"

using namespace gainwise;
using namespace gainwise::testing;
using gainwise::ui::AnalysisWindow;

namespace {

// Runs the window's export and import actions against real files and judges them by the bytes left
// on disk. A test writes its data file or CSV, puts the path in chosenFile_, and triggers a menu
// action; the replaced file dialogs answer with that path, notices gather in notices_ and errors
// in the fixture's errors_. The data file is named without a folder, so init() makes the test's
// own folder current before the window is set up, and cleanup() leaves that folder before it is
// deleted.
const QString kDataFile = QStringLiteral("Gainwise.dat");

// An unreadable or missing file gives the same empty array as an empty file, so tests that mean
// "was not created" ask QFile::exists instead.
QByteArray bytesOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The bytes are on disk when this returns, because the local QFile closes as it goes out of scope.
// A failed QVERIFY marks the test as failed but returns from this helper alone.
void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// Only the purchase price differs from the startup positions. Prices are positions in hundredths:
// 8500 comes out in the CSV as 85.
ScenarioRecord scenario(const std::string& name, int purchPrice) {
    ScenarioRecord record{name, startupPositions()};
    record.slots[Slot::purchPrice] = purchPrice;
    return record;
}

}  // namespace

class ExchangeTest : public QObject, public MainWindowFixture {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> folder_;
    QStringList notices_;
    // The dialogs read this when they are asked, not when they are installed, so a test may set it
    // at any time before the trigger.
    QString chosenFile_;  // what the file dialogs answer; empty: the user cancelled

    AnalysisWindow* analysis() { return window(); }
    // Looks the action up by object name and insists that it sits directly in the File menu, so an
    // action that exists but has left the menu fails the test. The null check comes first, and a
    // failure returns before the trigger.
    void trigger(const char* action) {
        QAction* found = analysis()->findChild<QAction*>(QString::fromLatin1(action));
        QVERIFY2(found && analysis()->fileMenu()->actions().contains(found), action);
        found->trigger();
    }
    QString inFolder(const QString& name) const { return folder_->filePath(name); }

private Q_SLOTS:
    void init() {
        folder_ = std::make_unique<QTemporaryDir>();
        // The current folder has to change before setUp(), so that the bare data file name means
        // this folder from the start.
        QVERIFY(QDir::setCurrent(folder_->path()));
        setUp();
        notices_.clear();
        chosenFile_.clear();
        analysis()->setSaveFileChooser([this](QWidget*, const QString&) { return chosenFile_; });
        analysis()->setOpenFileChooser([this](QWidget*, const QString&) { return chosenFile_; });
        analysis()->setNoticeShower([this](QWidget*, const QString& message) { notices_ << message; });
    }
    void cleanup() {
        errors_->messages.clear();  // each test looks at the errors it expects
        tearDown();
        // The current folder is left first because some platforms refuse to delete a folder that a
        // process is standing in.
        QDir::setCurrent(QDir::tempPath());
        folder_.reset();
    }

    void export_writes_every_saved_scenario_as_the_command_line_does() {
        // The first name holds a comma and must come out quoted. The second price, 199999, is
        // beyond the bar's end of 100000 and must come out as 1000.
        const std::vector<ScenarioRecord> saved{scenario("Steers, fall", 8500), scenario("Heifers", 199999)};
        writeBytes(kDataFile, dataFileOf(saved));
        chosenFile_ = inFolder("out.csv");
        trigger("exportScenariosAction");
        QVERIFY(errors_->messages.isEmpty());
        QCOMPARE(bytesOf(chosenFile_), QByteArray::fromStdString(scenariosToCsv(saved)));
        QVERIFY(bytesOf(chosenFile_).contains("\"Steers, fall\",85,"));
        QVERIFY(bytesOf(chosenFile_).contains("Heifers,1000,"));  // clamped to the bar, as OPEN shows it
    }

    void export_without_a_data_file_says_so_and_creates_nothing() {
        chosenFile_ = inFolder("out.csv");
        trigger("exportScenariosAction");
        QCOMPARE(errors_->messages, QStringList{"File not found"});
        // Looking for scenarios to export must not create the data file as a side effect.
        QVERIFY(!QFile::exists(kDataFile));
        QVERIFY(!QFile::exists(chosenFile_));
    }

    void no_csv_is_ever_written_over_the_data_file() {
        const QByteArray data = dataFileOf({scenario("Keep me", 8000)});
        writeBytes(kDataFile, data);
        // The link gives the data file a second name, which a plain comparison of file names would
        // take for another file.
        QVERIFY(QFile::link(kDataFile, inFolder("alias.csv")));
        for (const QString& target : {inFolder(kDataFile), inFolder("alias.csv")}) {
            errors_->messages.clear();
            chosenFile_ = target;
            trigger("exportScenariosAction");
            QCOMPARE(errors_->messages.size(), 1);
            QVERIFY(errors_->messages[0].contains(QStringLiteral("is the data file")));
            QCOMPARE(bytesOf(kDataFile), data);
        }
    }

    void import_appends_every_row_and_says_how_many() {
        writeBytes(kDataFile, dataFileOf({scenario("Already there", 8000)}));
        auto* compare = analysis()->findChild<gainwise::ui::CompareTab*>(QStringLiteral("compareTab"));
        analysis()->tabs()->setCurrentWidget(compare);
        // The list is counted before the import too, with the tab in front, so the later count of
        // 4 shows that an open tab is refreshed: the screen's scenario, the old record and the two
        // new ones.
        QCOMPARE(compare->scenarioList()->model()->rowCount(), 2);  // on screen, and the one record
        const std::vector<ScenarioRecord> incoming{scenario("From the sheet", 9000), scenario("Another", 9100)};
        chosenFile_ = inFolder("in.csv");
        writeBytes(chosenFile_, QByteArray::fromStdString(scenariosToCsv(incoming)));
        trigger("importScenariosAction");
        QVERIFY(errors_->messages.isEmpty());
        QCOMPARE(notices_, QStringList{"2 scenarios added to Gainwise.dat"});
        // The old record stays first and the rows follow in the order of the CSV.
        QCOMPARE(bytesOf(kDataFile), dataFileOf({scenario("Already there", 8000), incoming[0], incoming[1]}));
        QCOMPARE(compare->scenarioList()->model()->rowCount(), 4);  // the Compare tab lists them at once

        // The files panel lists them at once.
        QTest::mouseClick(child(*main_, "filesButton"), Qt::LeftButton);
        QTest::mouseClick(child(*main_, "openButton"), Qt::LeftButton);
        // Three here against four in the Compare tab, since this list holds the file's records
        // without the scenario on screen.
        QCOMPARE(child<gainwise::ui::ScenarioListBox>(*main_, "openListBox")->count(), 3);
    }

    void import_of_a_bad_line_names_it_and_writes_nothing() {
        std::string text = scenariosToCsv(std::vector<ScenarioRecord>{scenario("Good", 9000), scenario("Bad", 9000)});
        text.replace(text.rfind("Bad,90,"), 7, "Bad,1001,");
        chosenFile_ = inFolder("in.csv");
        writeBytes(chosenFile_, QByteArray::fromStdString(text));
        trigger("importScenariosAction");
        QCOMPARE(errors_->messages.size(), 1);
        QCOMPARE(errors_->messages[0],
                 QStringLiteral("Nothing was imported from %1:\nline 3, purchPrice: Purchase Price is invalid; use a "
                                "number between $1 and $1000 per cwt")
                     .arg(chosenFile_));
        QVERIFY(notices_.isEmpty());
        QVERIFY(!QFile::exists(kDataFile));  // not even an empty data file
    }

    void an_import_waits_for_another_writer_and_cancel_writes_nothing() {
        const QByteArray data = dataFileOf({scenario("Already there", 8000)});
        // The data file has to exist before the lock is taken, as canonicalFilePath() gives an
        // empty string for a missing file.
        writeBytes(kDataFile, data);
        chosenFile_ = inFolder("in.csv");
        writeBytes(chosenFile_, QByteArray::fromStdString(scenariosToCsv(std::vector{scenario("Waits", 9000)})));
        // Another writer (a SAVE of the main window, another program) holds the data file.
        auto holder = std::make_unique<WriterLock>(kDataFile.toStdString(),
                                                   QFileInfo(kDataFile).canonicalFilePath().toStdString(),
                                                   waitAtMost(std::chrono::milliseconds(0)));
        bool cancel = true;
        int shown = 0;
        bool cursorShown = false;
        // Stands in for the busy message; the import asks cancelled() while it waits, which lets
        // the test act in the middle of the wait.
        struct Message : ui::BusyMessage {
            std::function<bool()> poll;
            bool cancelled() override { return poll(); }
        };
        // Puts the former maker back however the test ends, a failed check included. The maker
        // refers to locals of this test, so restore is declared after them and is destroyed before
        // them.
        struct Restore {
            ui::BusyMessageMaker previous;
            ~Restore() { ui::setBusyMessageMaker(std::move(previous)); }
        } const restore{ui::setBusyMessageMaker([&](const QString&) -> std::unique_ptr<ui::BusyMessage> {
            ++shown;
            auto message = std::make_unique<Message>();
            message->poll = [&] {
                const QCursor* cursor = QGuiApplication::overrideCursor();
                cursorShown = cursor && cursor->shape() == Qt::WaitCursor;
                // Releasing the lock and answering "not cancelled" lets the waiting import go on
                // and take it.
                if (!cancel) holder.reset();  // the other writer lets go
                return cancel;
            };
            return message;
        })};
        trigger("importScenariosAction");
        QCOMPARE(errors_->messages, QStringList{"Data file busy: Gainwise.dat"});
        QCOMPARE(shown, 1);
        QVERIFY(cursorShown);
        // The wait cursor seen during the wait must be gone after a cancel as well.
        QVERIFY(!QGuiApplication::overrideCursor());
        QVERIFY(notices_.isEmpty());
        QCOMPARE(bytesOf(kDataFile), data);

        cancel = false;  // this time the other writer finishes while the message is up
        errors_->messages.clear();
        trigger("importScenariosAction");
        QVERIFY(errors_->messages.isEmpty());
        // One more message for the second import, not one per poll.
        QCOMPARE(shown, 2);
        QCOMPARE(notices_, QStringList{"1 scenario added to Gainwise.dat"});
        QCOMPARE(bytesOf(kDataFile), dataFileOf({scenario("Already there", 8000), scenario("Waits", 9000)}));
    }

    void cancelling_either_file_dialog_does_nothing() {
        trigger("exportScenariosAction");
        trigger("importScenariosAction");
        QVERIFY(errors_->messages.isEmpty());
        QVERIFY(notices_.isEmpty());
        // chosenFile_ is still empty from init(), and neither action may leave a file behind.
        QCOMPARE(QDir(folder_->path()).entryList(QDir::Files), QStringList());
    }
};

QTEST_MAIN(ExchangeTest)
#include "exchange_test.moc"
