// A long random session against the window: user events drawn from a seeded generator —
// clicks on whatever lies under a point of any shown control, keys and pasted text (junk,
// invalid UTF-8, very long lines) into any box, the bars' keys, the files panel's commands on
// a data file in a fresh folder, help, and a print that is cancelled. After every event:
// no exception reached Qt's event delivery, every error reported is one the program means to
// give, no dialog or menu opened, every bar stands in its range, a moved bar's box shows its
// position, the results agree with the bars, and the data file holds exactly what the
// commands used say (a model of it is kept: SAVE appends the name box's text as stored,
// DELETE removes the first record of the chosen name, nothing else changes it).
//
// GAINWISE_SESSION_EVENTS sets the number of events (100,000 by default); GAINWISE_SESSION_SEED
// repeats a run whose seed was printed; GAINWISE_SESSION_LONG_LINES=0 leaves out pasting lines
// of thousands of characters. A line "session: N events" goes to standard error every 10,000
// events (bench/session_memory.sh reads the process's memory at each).
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QWheelEvent>
#include <QWindow>

#include <sys/stat.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <iostream>
#include <limits>
#include <optional>
#include <random>

#include "model/budget.h"
#include "storage/scenario_file.h"
#include "storage/scenario_record.h"
#include "ui/analysis/analysis_window.h"
#include "ui/analysis/grid/grid_model.h"
#include "ui/analysis/grid/grid_tab.h"
#include "ui/kit/controls.h"
#include "window_fixture.h"

using namespace gainwise;
using namespace gainwise::testing;

namespace {

const QString kDataFile = QString::fromLatin1(kScenarioFileName);
constexpr int kProgressEvery = 10'000;

std::uint64_t fromEnvironment(const char* name, std::uint64_t otherwise) {
    const char* text = std::getenv(name);
    std::uint64_t value = 0;
    if (!text || std::from_chars(text, text + std::strlen(text), value).ec != std::errc()) return otherwise;
    return value;
}

QString qs(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// An exception that reaches Qt's event delivery escaped every handler's guard: the program's
// own application object would show it as a last resort; here each one is a failure.
class SessionApplication : public QApplication {
public:
    using QApplication::QApplication;
    QStringList escaped;

    bool notify(QObject* receiver, QEvent* event) override {
        try {
            return QApplication::notify(receiver, event);
        } catch (const std::exception& error) {
            escaped.append(QString::fromUtf8(error.what()));
        } catch (...) {
            escaped.append(QStringLiteral("an exception of no standard type"));
        }
        return false;
    }
};

// The messages the window gives for what a user can type or set on a healthy data file. Any
// other (a file error on this data file, "Unexpected error") is a fault.
bool isKnownMessage(const QString& message) {
    static const QStringList fixed = {QStringLiteral("Floating point overflow"),
                                      QStringLiteral("Invalid floating point operation"),
                                      QStringLiteral("Floating point division by zero")};
    // Matched by hand: the quoted text may hold anything, halves of surrogate pairs included.
    return fixed.contains(message) || (message.startsWith(QLatin1Char('\'')) &&
                                       message.endsWith(QLatin1String("' is not a valid floating point value")));
}

QString shortened(QString text) {
    if (text.size() > 80)
        text = text.left(30) + QStringLiteral(" ...(%1 characters)... ").arg(text.size()) + text.right(40);
    return text;
}

std::string raw(const RecordBytes& bytes) {
    return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// What the data file must hold: its records' bytes, oldest first.
class DataFileModel {
public:
    std::vector<std::string> records;

    std::vector<std::string> names() const {
        std::vector<std::string> result;
        for (const std::string& record : records)
            result.emplace_back(recordName(reinterpret_cast<const unsigned char*>(record.data())));
        return result;
    }
    void removeFirstNamed(const std::string& name) {
        const auto found = std::find_if(records.begin(), records.end(), [&](const std::string& record) {
            return recordName(reinterpret_cast<const unsigned char*>(record.data())) == name;
        });
        if (found != records.end()) records.erase(found);
    }
    const std::string* lastNamed(const std::string& name) const {
        const std::string* last = nullptr;
        for (const std::string& record : records)
            if (recordName(reinterpret_cast<const unsigned char*>(record.data())) == name) last = &record;
        return last;
    }
    QByteArray bytes() const {
        QByteArray all;
        for (const std::string& record : records) all.append(record.data(), static_cast<qsizetype>(record.size()));
        return all;
    }
};

// Records a data file starts with: plain and duplicate names, names at and past 30 bytes,
// bytes Windows-1252 leaves undefined, wild positions, and records of random bytes.
DataFileModel startingFile(std::mt19937_64& random) {
    DataFileModel file;
    Positions startup = startupPositions();
    Positions other = startup;
    other[0] = 9000;
    other[7] = 120;
    Positions wild{};
    for (std::size_t slot = 0; slot < wild.size(); ++slot)
        wild[slot] = slot % 2 ? std::numeric_limits<std::int32_t>::min() : std::numeric_limits<std::int32_t>::max();
    file.records.push_back(raw(encodeRecord({"Steers fall", startup})));
    file.records.push_back(raw(encodeRecord({"Heifers", startup})));
    file.records.push_back(raw(encodeRecord({"Heifers", other})));
    file.records.push_back(raw(encodeRecord({std::string(30, 'W'), other})));
    file.records.push_back(raw(encodeRecord({"\x80\x81\x8d\x8f\x90\x9d\xff", startup})));
    file.records.push_back(raw(encodeRecord({"", other})));
    file.records.push_back(raw(encodeRecord({"Wild", wild})));
    // Whatever the bytes hold, but every record starts with a name length of at most 30: with a
    // larger one the file is no data file, and every SAVE and DELETE refuses it.
    std::string oddPadding = raw(encodeRecord({std::string(30, 'L'), startup}));
    oddPadding[31] = '\x7f';  // padding that is not zero
    file.records.push_back(oddPadding);
    for (int i = 0; i < 2; ++i) {
        std::string noise(kRecordSize, '\0');
        for (char& byte : noise) byte = static_cast<char>(random() & 0xff);
        noise[0] = static_cast<char>(static_cast<unsigned char>(noise[0]) % (kMaxNameLength + 1));
        file.records.push_back(noise);
    }
    file.records.push_back(raw(encodeRecord({"Heifers", startup})));
    return file;
}

// Text a user might type or paste, drawn from the session's generator.
class Junk {
public:
    Junk(std::mt19937_64& random, bool longLines) : random_(random), longLines_(longLines) {}

    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }
    bool chance(double p) { return std::bernoulli_distribution(p)(random_); }
    template <class T, std::size_t N>
    const T& pick(const T (&items)[N]) {
        return items[below(static_cast<int>(N))];
    }

    // A few characters, mostly of numbers.
    QString typed() {
        if (chance(0.35)) return QString::fromUtf8(pick(kNumberLike));
        QString text;
        const int length = 1 + below(chance(0.8) ? 4 : 12);
        for (int i = 0; i < length; ++i) text += character();
        return text;
    }

    // One character, or a lone half of a surrogate pair.
    QString character() {
        switch (below(10)) {
        case 0:
        case 1:
        case 2:
        case 3: return QString(QLatin1Char("0123456789.-+eE ,"[below(17)]));
        case 4:
        case 5: return QString(QChar(static_cast<char16_t>(0x20 + below(0x5f))));
        case 6: return QString(QChar(static_cast<char16_t>(0xa0 + below(0x60))));  // Latin-1
        case 7: {
            static const char32_t others[] = {U'\u20ac', U'\u0153',     U'\u4e00',    U'\u0436', U'\u0627',
                                              U'\u200f', U'\u200b',     U'\ufeff',    U'\ufffd', U'\u0301',
                                              U'\u2028', U'\U0001F600', U'\U0010FFFF'};
            return QString::fromUcs4(&others[below(static_cast<int>(std::size(others)))], 1);
        }
        case 8: return QString(QChar(static_cast<char16_t>(below(0x20))));  // control characters, NUL among them
        default: return QString(QChar(static_cast<char16_t>(0xd800 + below(0x800))));
        }
    }

    // What goes onto the clipboard: text, or bytes that may not be UTF-8 at all.
    QByteArray pasted() {
        const int draw = below(100);
        if (draw < 25) return typed().toUtf8();
        if (draw < 45) return QByteArray(pick(kNumberLike));
        if (draw < 60) {  // several lines
            QByteArray text;
            for (int i = 1 + below(4); i > 0; --i) text += typed().toUtf8() + pick(kLineBreaks);
            return text;
        }
        if (draw < 80) return invalidUtf8();
        if (draw < 85 && longLines_) return longLine();
        return QByteArray(1 + below(30), static_cast<char>('0' + below(10)));
    }

    QByteArray invalidUtf8() {
        static const char* const pieces[] = {"\xc0\x80",
                                             "\xed\xa0\x80",
                                             "\xe2\x82",
                                             "\xf8\x88\x80\x80\x80",
                                             "\xff\xfe",
                                             "\x80",
                                             "\xf4\x90\x80\x80",
                                             "\xc3",
                                             "1",
                                             "."};
        QByteArray bytes;
        for (int i = 1 + below(12); i > 0; --i) {
            if (chance(0.5))
                bytes += pick(pieces);
            else
                bytes += static_cast<char>(0x80 + below(0x80));
        }
        return bytes;
    }

    QByteArray longLine() {
        const int length = 1000 << below(7);  // up to 64,000 characters
        switch (below(4)) {
        case 0: return QByteArray(length, '9');               // far beyond any double
        case 1: return "0." + QByteArray(length, '0') + "1";  // far below the smallest
        case 2: return QByteArray(length, ' ') + "5" + QByteArray(length, ' ');
        default: {
            QByteArray junk;
            junk.reserve(length);
            while (junk.size() < length) junk += typed().toUtf8();
            return junk;
        }
        }
    }

    // A name for SAVE: one already in the file now and then, so that names repeat.
    QString name(const std::vector<std::string>& existing) {
        if (!existing.empty() && chance(0.4))
            return qs(nameToUtf8(existing[static_cast<std::size_t>(below(static_cast<int>(existing.size())))]));
        static const char* const names[] = {"Steers fall",
                                            "Heifers",
                                            "A",
                                            " ",
                                            "Pen 2 \u20ac",
                                            "Ma\u00f1ana",
                                            "\u4e00\u4e8c",
                                            "0123456789012345678901234567890123456789"};
        if (chance(0.6)) return QString::fromUtf8(pick(names));
        return typed();
    }

private:
    static constexpr const char* kNumberLike[] = {
        "0",          "1",
        "85",         "85.5",
        "130",        "130.01",
        "200",        "-",
        "+",          ".",
        "-.",         " ",
        "  12  ",     "1e",
        "5e",         "1e309",
        "-1e309",     "1e5000",
        "1e-400",     "4.9e-324",
        "2147483648", "-2147483649",
        "1,5",        "0x10",
        "nan",        "inf",
        "-0",         "+.5e+3",
        "E5",         "1.7976931348623157e308",
        "0.015",      "0.125",
        "800.1",      "299.9",
        "475",        "40",
        "0.01",       "99999999999999999999",
        "1e4932",     "1.2e-4950",
        "300",        "1000",
        "15",         "8",
        "4",          "85,5",
        "0,125",      ",",
        "-,",         "1.234,5",
        "1,234.5",
    };
    static constexpr const char* kLineBreaks[] = {"\n", "\r\n", "\r", "\xe2\x80\xa8", ""};

    std::mt19937_64& random_;
    bool longLines_;
};

// One user event as it was carried out; an empty description means there was nothing to do.
struct Done {
    QString description;
    int typedIntoSlot = -1;  // an input box the event typed or pasted into: it may keep its text
    bool heldArrow = false;
};

// The keys of an edit box and of a list, with their modifiers.
struct Key {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
};
const Key kEditKeys[] = {
    {Qt::Key_Backspace, {}},
    {Qt::Key_Delete, {}},
    {Qt::Key_Left, {}},
    {Qt::Key_Right, {}},
    {Qt::Key_Home, {}},
    {Qt::Key_End, {}},
    {Qt::Key_Left, Qt::ShiftModifier},
    {Qt::Key_End, Qt::ShiftModifier},
    {Qt::Key_Home, Qt::ShiftModifier},
    {Qt::Key_A, Qt::ControlModifier},
    {Qt::Key_Z, Qt::ControlModifier},
    {Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier},
    {Qt::Key_Y, Qt::ControlModifier},
    {Qt::Key_X, Qt::ControlModifier},
    {Qt::Key_C, Qt::ControlModifier},
    {Qt::Key_V, Qt::ControlModifier},
    {Qt::Key_Backspace, Qt::ControlModifier},
    {Qt::Key_Delete, Qt::ControlModifier},
    {Qt::Key_Left, Qt::ControlModifier},
    {Qt::Key_Return, {}},
    {Qt::Key_Enter, Qt::KeypadModifier},
    {Qt::Key_Escape, {}},
    {Qt::Key_Up, {}},
    {Qt::Key_Down, {}},
    {Qt::Key_PageUp, {}},
    {Qt::Key_PageDown, {}},
    {Qt::Key_Insert, {}},
    {Qt::Key_Space, {}},
};
const Key kListKeys[] = {
    {Qt::Key_Up, {}},
    {Qt::Key_Down, {}},
    {Qt::Key_Home, {}},
    {Qt::Key_End, {}},
    {Qt::Key_PageUp, {}},
    {Qt::Key_PageDown, {}},
    {Qt::Key_Space, {}},
    {Qt::Key_Return, {}},
    {Qt::Key_Up, Qt::ControlModifier},
    {Qt::Key_Down, Qt::ControlModifier},
    {Qt::Key_Home, Qt::ControlModifier},
    {Qt::Key_End, Qt::ControlModifier},
    {Qt::Key_Space, Qt::ControlModifier},
    {Qt::Key_A, Qt::ControlModifier},
    {Qt::Key_H, {}},
    {Qt::Key_S, {}},
};
const Key kBarKeys[] = {
    {Qt::Key_Left, {}},   {Qt::Key_Right, {}},    {Qt::Key_Up, {}},   {Qt::Key_Down, {}},
    {Qt::Key_PageUp, {}}, {Qt::Key_PageDown, {}}, {Qt::Key_Home, {}}, {Qt::Key_End, {}},
};
const Key kFocusKeys[] = {
    {Qt::Key_Tab, {}},   {Qt::Key_Backtab, Qt::ShiftModifier},
    {Qt::Key_Space, {}}, {Qt::Key_Return, {}},
    {Qt::Key_F1, {}},    {Qt::Key_Escape, {}},
    {Qt::Key_Down, {}},
};

class Session {
public:
    Session(TForm1& window, const FormatSettings& settings, SessionApplication& application, std::uint64_t seed,
            bool longLines)
        : window_(window), application_(application), random_(seed), junk_(random_, longLines), settings_(settings) {
        file_ = startingFile(random_);
        writeDataFile(file_.bytes());
        stamp_ = stamp();

        previousReporter_ = ui::setErrorReporter([this](const QString& message) {
            ++errorsThisEvent_;
            if (!isKnownMessage(message)) unknownErrors_.append(message);
        });
        window_.setPrintDialogRunner([this](QPrintDialog&) {
            ++printDialogs_;
            return false;  // the user cancels
        });

        for (const char* name : {"openListBox", "deleteListBox"})
            watchList(child<gainwise::ui::ScenarioListBox>(window_, QLatin1String(name)));
        onClicked("saveButtonOk", [this] { saveClicked_ = true; });
        onClicked("printButton", [this] { ++printClicks_; });
        onClicked("Button1", [this] { yesClicked_ = true; });
        for (int slot = 0; slot < kInputCount; ++slot) {
            const InputSpec& spec = kInputs[static_cast<std::size_t>(slot)];
            edits_[static_cast<std::size_t>(slot)] = child<QLineEdit>(window_, qs(spec.editName));
        }
        for (const ResultSpec& result : kResults)
            resultLabels_.emplace_back(result.labelName, child<QLabel>(window_, qs(result.labelName)));
        filesPanel_ = child(window_, QStringLiteral("filesPanel"));
        saveEdit_ = child<QLineEdit>(window_, QStringLiteral("saveEdit"));
        memo1_ = child<QPlainTextEdit>(window_, QStringLiteral("Memo1"));
    }
    ~Session() {
        for (const QMetaObject::Connection& connection : connections_) QObject::disconnect(connection);
        ui::setErrorReporter(std::move(previousReporter_));
    }

    int events() const { return events_; }
    const QString& failure() const { return failure_; }
    std::size_t records() const { return file_.records.size(); }
    int saves() const { return saves_; }
    int deletes() const { return deletes_; }
    int opens() const { return opens_; }
    int errors() const { return errors_; }
    int prints() const { return prints_; }
    int restarts() const { return restarts_; }
    int holds() const { return holds_; }
    int whatIfOpenings() const { return whatIfOpenings_; }

    // Carries out one user event and checks the window and the data file after it. False,
    // with failure() saying why, when a check fails.
    bool step() {
        while (plan_.empty()) planGesture();
        // The What-if window takes the keyboard when it opens; a user comes back to this window
        // (a click on its frame) before going on in it. Left inactive, it would still hand keys to
        // a control that hid itself meanwhile, which a real keyboard can never reach.
        if (window_.isVisible() && QApplication::activeWindow() != &window_) showWindow();
        const std::function<Done()> event = std::move(plan_.front());
        plan_.pop_front();

        const Before before = snapshot();
        errorsThisEvent_ = 0;
        saveClicked_ = yesClicked_ = false;
        printClicks_ = 0;
        for (ListWatch& watch : lists_) watch.chosenAtEmptying.reset(), watch.chosen.reset(), watch.filled = false;
        const int dialogsBefore = printDialogs_;
        const int updatesBefore = window_.cellupdateCount();

        const Done done = event();
        if (done.description.isEmpty()) return true;  // nothing to do at this moment
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ++events_;
        errors_ += errorsThisEvent_;
        trail_.push_back(done.description);
        if (trail_.size() > 25) trail_.pop_front();

        check(before, done, dialogsBefore, updatesBefore);
        return failure_.isEmpty();
    }

    // The whole file once more, and the folder holds nothing else.
    bool finish() {
        checkDataFile();
        return failure_.isEmpty();
    }

    QString report(std::uint64_t seed) const {
        QString text =
            QStringLiteral("%1\nafter event %2 of the session with GAINWISE_SESSION_SEED=%3; the last events:")
                .arg(failure_)
                .arg(events_)
                .arg(seed);
        for (const QString& line : trail_) text += QStringLiteral("\n  ") + line;
        return text;
    }

    // Windows other than the main window that were shown: none may open but the What-if
    // window (its button and F9 are among the controls the session uses).
    void noteShown(QWidget* widget) {
        if (widget == &window_ || widget->windowType() == Qt::ToolTip) return;
        if (qobject_cast<ui::AnalysisWindow*>(widget)) {
            ++whatIfOpenings_;
            return;
        }
        strayWindows_.append(QString::fromLatin1(widget->metaObject()->className()));
        QMetaObject::invokeMethod(widget, &QWidget::close, Qt::QueuedConnection);
    }

private:
    struct Before {
        Positions positions;
        QString saveText;
    };
    // The selection a list had when a command emptied it, and the names it was filled with.
    struct ListWatch {
        gainwise::ui::ScenarioListBox* list = nullptr;
        std::vector<std::string> filledNames;
        std::optional<int> chosenAtEmptying;
        std::optional<int> chosen;  // a line the user chose in this event
        bool filled = false;
    };

    void onClicked(const char* button, std::function<void()> slot) {
        connections_.push_back(QObject::connect(child<QPushButton>(window_, QLatin1String(button)),
                                                &QPushButton::clicked, &window_, std::move(slot)));
    }

    // The window connects first, so the list's own signal arrives here after the command it
    // ran. While the command empties the list (its signals blocked), the selection model still
    // reports the line it deselects: the chosen one.
    void watchList(gainwise::ui::ScenarioListBox* list) {
        ListWatch& watch = lists_.emplace_back();
        watch.list = list;
        const std::size_t index = lists_.size() - 1;
        connections_.push_back(QObject::connect(list->selectionModel(), &QItemSelectionModel::selectionChanged,
                                                &window_,
                                                [this, index](const QItemSelection&, const QItemSelection& deselected) {
                                                    ListWatch& w = lists_[index];
                                                    if (w.list->signalsBlocked() && !deselected.isEmpty())
                                                        w.chosenAtEmptying = deselected.indexes().first().row();
                                                }));
        connections_.push_back(
            QObject::connect(list->model(), &QAbstractItemModel::rowsInserted, &window_, [this, index] {
                lists_[index].filled = true;
                lists_[index].filledNames = file_.names();
            }));
        connections_.push_back(
            QObject::connect(list, &gainwise::ui::ScenarioListBox::itemSelectionChanged, &window_, [this, index] {
                ListWatch& w = lists_[index];
                if (w.chosenAtEmptying) w.chosen = std::exchange(w.chosenAtEmptying, std::nullopt);
            }));
    }

    Before snapshot() const { return {window_.positions(), saveEdit_->text()}; }

    void fail(const QString& why) {
        if (failure_.isEmpty()) failure_ = why;
    }

    // ---- The checks after each event ---------------------------------------------------

    void check(const Before& before, const Done& done, int dialogsBefore, int updatesBefore) {
        if (!application_.escaped.isEmpty())
            return fail(QStringLiteral("an exception reached Qt: ") +
                        shortened(application_.escaped.join(QStringLiteral("; "))));
        if (!unknownErrors_.isEmpty())
            return fail(QStringLiteral("an unexpected error was reported: ") +
                        shortened(unknownErrors_.join(QStringLiteral("; "))));
        if (!strayWindows_.isEmpty())
            return fail(QStringLiteral("a window opened: ") + strayWindows_.join(QStringLiteral(", ")));
        if (!window_.isVisible()) {
            if (!yesClicked_) return fail(QStringLiteral("the window closed without Yes"));
            ++restarts_;
            showWindow();  // the user starts the program again; the session goes on
        }
        prints_ += printClicks_;
        if (printDialogs_ != dialogsBefore + printClicks_ || !memo1_->toPlainText().isEmpty())
            return fail(QStringLiteral(
                "PRINT did not run the print dialog once for each click, or left its working list filled"));

        // An error ends a held arrow's repeat: the error of one step is shown, at most twice
        // (once by the box the step rewrote, once by the bar), and not once for every step.
        if (done.heldArrow && errorsThisEvent_ > 2)
            return fail(QStringLiteral("holding an arrow showed %1 errors").arg(errorsThisEvent_));
        checkInputs(before, done);
        if (failure_.isEmpty() && window_.cellupdateCount() != updatesBefore) checkResults();
        if (failure_.isEmpty()) checkWhatIf();
        if (failure_.isEmpty()) checkFileCommands(before);
    }

    // The What-if window, while open, shows its grid around the scenario on screen.
    void checkWhatIf() {
        const ui::AnalysisWindow* analysis = window_.analysisWindow();
        if (!analysis || !analysis->isVisible()) return;
        const auto* grid = analysis->findChild<ui::GridTab*>(QStringLiteral("gridTab"));
        if (grid && grid->isVisible() && grid->model().grid().base != window_.positions())
            fail(QStringLiteral("the What-if grid did not follow the main window"));
    }

    void checkInputs(const Before& before, const Done& done) {
        const Positions positions = window_.positions();
        for (int slot = 0; slot < kInputCount; ++slot) {
            const std::size_t s = static_cast<std::size_t>(slot);
            const InputSpec& spec = kInputs[s];
            if (positions[s] < spec.min || positions[s] > spec.max)
                return fail(
                    QStringLiteral("%1 stands at %2, outside its range").arg(qs(spec.scrollBarName)).arg(positions[s]));
            if (positions[s] == before.positions[s] || slot == done.typedIntoSlot) continue;
            const QString shown = QString::fromStdString(displayText(positions[s], spec.displayDivisor, settings_));
            if (edits_[s]->text() != shown)
                return fail(QStringLiteral("%1 moved to %2 but its box shows '%3'")
                                .arg(qs(spec.scrollBarName))
                                .arg(positions[s])
                                .arg(shortened(edits_[s]->text())));
        }
    }

    // The last recalculation of the event saw the bars as they stand now.
    void checkResults() {
        const BudgetTexts texts = budgetTexts(window_.positions(), settings_);
        if (!texts.fault.empty()) {
            if (errorsThisEvent_ == 0)
                fail(QStringLiteral("the budget fails (%1) but no error was shown").arg(qs(texts.fault)));
            return;
        }
        if (errorsThisEvent_ > 0) return;  // an error ended the event before its last recalculation
        for (const auto& [name, text] : texts.labels) {
            if (name == "dateLabel") continue;
            const auto label = std::find_if(resultLabels_.begin(), resultLabels_.end(),
                                            [&name = name](const auto& entry) { return entry.first == name; });
            if (label->second->text() != QString::fromStdString(text))
                return fail(QStringLiteral("%1 shows '%2', the bars give '%3'")
                                .arg(qs(name), label->second->text(), QString::fromStdString(text)));
        }
    }

    void checkFileCommands(const Before& before) {
        ListWatch& open = lists_[0];
        ListWatch& remove = lists_[1];
        for (ListWatch* watch : {&open, &remove}) {
            if (!watch->filled) continue;
            // The list was filled in this event from the file as it stands.
            QStringList expected;
            for (const std::string& name : watch->filledNames) expected.append(qs(nameToUtf8(name)));
            QStringList lines;
            for (int row = 0; row < watch->list->count(); ++row) lines.append(watch->list->lineText(row));
            if (lines != expected)
                return fail(
                    QStringLiteral("%1 lists other lines than the file's names").arg(watch->list->objectName()));
        }
        bool command = false;
        if (saveClicked_ && !before.saveText.isEmpty()) {
            file_.records.push_back(raw(encodeRecord({nameFromUtf8(before.saveText.toStdString()), before.positions})));
            ++saves_;
            command = true;
        }
        if (remove.chosen) {
            if (static_cast<std::size_t>(*remove.chosen) >= remove.filledNames.size())
                return fail(QStringLiteral("DELETE chose a line past the list's names"));
            file_.removeFirstNamed(remove.filledNames[static_cast<std::size_t>(*remove.chosen)]);
            ++deletes_;
            command = true;
        }
        if (open.chosen) {
            if (static_cast<std::size_t>(*open.chosen) >= open.filledNames.size())
                return fail(QStringLiteral("OPEN chose a line past the list's names"));
            ++opens_;
            command = true;
            if (errorsThisEvent_ == 0) checkOpened(open.filledNames[static_cast<std::size_t>(*open.chosen)]);
        }
        // Anything else may not touch the file; a look at its size and times tells.
        if (command || stamp() != stamp_) checkDataFile();
    }

    std::tuple<off_t, ino_t, std::int64_t> stamp() const {
        struct stat status {};
        if (::stat(kScenarioFileName, &status) != 0) return {-1, 0, 0};
        return {status.st_size, status.st_ino, status.st_mtim.tv_sec * 1'000'000'000LL + status.st_mtim.tv_nsec};
    }

    // OPEN shows the last record of the chosen name, its positions clamped by the bars.
    void checkOpened(const std::string& name) {
        const std::string* record = file_.lastNamed(name);
        if (!record) return;  // a line left from before a delete: nothing to load
        const ScenarioRecord loaded = decodeRecord(reinterpret_cast<const unsigned char*>(record->data()));
        const Positions positions = window_.positions();
        for (const InputSpec& spec : kInputs)
            if (positions[static_cast<std::size_t>(spec.slot)] !=
                spec.clamp(loaded.slots[static_cast<std::size_t>(spec.slot)]))
                return fail(QStringLiteral("OPEN left %1 at %2")
                                .arg(qs(spec.scrollBarName))
                                .arg(positions[static_cast<std::size_t>(spec.slot)]));
        if (child<QLabel>(window_, QStringLiteral("caseLabel"))->text() != qs(nameToUtf8(name)))
            fail(QStringLiteral("OPEN did not show the scenario's name"));
    }

    void checkDataFile() {
        stamp_ = stamp();
        QFile data(kDataFile);
        if (!data.open(QIODevice::ReadOnly)) return fail(QStringLiteral("the data file is gone"));
        if (data.readAll() != file_.bytes())
            return fail(QStringLiteral("the data file differs from what the commands used say (%1 records expected)")
                            .arg(file_.records.size()));
        // The data file, and the writers' lock file once something was written (no temporary
        // file left behind).
        QStringList entries =
            QDir::current().entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        entries.removeOne(QStringLiteral(".") + kDataFile + QStringLiteral(".lock"));
        if (entries != QStringList{kDataFile})
            fail(QStringLiteral("the folder holds ") + entries.join(QStringLiteral(", ")));
    }

    static void writeDataFile(const QByteArray& bytes) {
        QFile data(kDataFile);
        if (!data.open(QIODevice::WriteOnly | QIODevice::Truncate) || data.write(bytes) != bytes.size())
            qFatal("cannot write the data file");
    }

    // ---- Drawing the events ---------------------------------------------------------------

    QWindow* handle() const { return window_.windowHandle(); }

    void showWindow() {
        window_.show();
        window_.activateWindow();
        if (!QTest::qWaitForWindowActive(&window_)) fail(QStringLiteral("the window could not be shown again"));
    }

    std::vector<QWidget*> shown(const std::function<bool(QWidget*)>& wanted = {}) const {
        std::vector<QWidget*> result;
        for (QWidget* widget : window_.findChildren<QWidget*>())
            if (widget->isVisible() && !widget->rect().isEmpty() && (!wanted || wanted(widget)))
                result.push_back(widget);
        return result;
    }

    QWidget* pickShown(const std::function<bool(QWidget*)>& wanted) {
        const std::vector<QWidget*> found = shown(wanted);
        return found.empty() ? nullptr : found[static_cast<std::size_t>(junk_.below(static_cast<int>(found.size())))];
    }

    QPoint pointIn(const QRect& rect) {
        return {rect.left() + junk_.below(rect.width()), rect.top() + junk_.below(rect.height())};
    }

    static QString nameOf(const QWidget* widget) {
        QString name = widget->objectName();
        for (const QWidget* parent = widget->parentWidget(); name.isEmpty() && parent; parent = parent->parentWidget())
            if (!parent->objectName().isEmpty())
                name = QStringLiteral("%1 in %2")
                           .arg(QString::fromLatin1(widget->metaObject()->className()), parent->objectName());
        return name;
    }

    int slotOfEdit(const QWidget* widget) const {
        const auto found = std::find(edits_.begin(), edits_.end(), widget);
        return found == edits_.end() ? -1 : static_cast<int>(found - edits_.begin());
    }

    // A click where a user aims at `widget` (at `local`, or anywhere on it): whatever lies
    // on top at that point takes it, as on a screen.
    Done clickOn(QWidget* widget, std::optional<QPoint> local = {}, int kind = 0) {
        if (!widget || !widget->isVisible()) return {};
        const QPoint point = widget->mapTo(&window_, local ? *local : pointIn(widget->rect()));
        QWidget* target = window_.childAt(point);
        const QString where = QStringLiteral("%1 at (%2,%3) on %4")
                                  .arg(nameOf(widget))
                                  .arg(point.x())
                                  .arg(point.y())
                                  .arg(target ? nameOf(target) : QStringLiteral("the window"));
        switch (kind) {
        case 1:
            QTest::mouseDClick(handle(), Qt::LeftButton, {}, point);
            return {QStringLiteral("double click on ") + where};
        case 2:
            QTest::mouseClick(handle(), Qt::LeftButton, Qt::ControlModifier, point);
            return {QStringLiteral("Ctrl+click on ") + where};
        case 3:
            QTest::mouseClick(handle(), Qt::LeftButton, Qt::ShiftModifier, point);
            return {QStringLiteral("Shift+click on ") + where};
        default: QTest::mouseClick(handle(), Qt::LeftButton, {}, point); return {QStringLiteral("click on ") + where};
        }
    }

    Done clickNamed(const char* name) { return clickOn(window_.findChild<QWidget*>(QLatin1String(name))); }

    Done clickLine(const char* listName) {
        auto* list = child<gainwise::ui::ScenarioListBox>(window_, QLatin1String(listName));
        if (!list->isVisible() || list->count() == 0) return {};
        const int row = junk_.below(list->count());
        list->scrollToLine(row);  // the user scrolls to it first
        const QRect line = list->lineRect(row).intersected(list->viewport()->rect());
        if (line.isEmpty()) return {};
        const int lines = list->count();
        Done done = clickOn(list->viewport(), pointIn(line));
        done.description += QStringLiteral(" (line %1 of %2)").arg(row).arg(lines);
        return done;
    }

    // Holding a bar's arrow down: after half a second the bar steps again every 50 ms until the
    // button is let go. Takes real time, so the session does it seldom.
    Done holdArrow(QWidget* bar) {
        if (!bar || !bar->isVisible()) return {};
        const bool right = junk_.chance(0.5);
        const QPoint point = bar->mapTo(&window_, QPoint(right ? bar->width() - 3 : 2, bar->height() / 2));
        if (window_.childAt(point) != bar) return {};  // covered: the user cannot reach it
        const int held = 550 + junk_.below(300);
        QTest::mousePress(handle(), Qt::LeftButton, {}, point);
        QTest::qWait(held);
        QTest::mouseRelease(handle(), Qt::LeftButton, {}, point);
        Done done{QStringLiteral("holding the %1 arrow of %2 for %3 ms")
                      .arg(QLatin1String(right ? "right" : "left"), nameOf(bar))
                      .arg(held)};
        done.heldArrow = true;
        ++holds_;
        return done;
    }

    Done wheelOn(QWidget* widget) {
        if (!widget) return {};
        const QPoint point = widget->mapTo(&window_, pointIn(widget->rect()));
        QWidget* target = window_.childAt(point);
        if (!target) target = &window_;
        const int delta = junk_.chance(0.5) ? 120 : -120;
        QWheelEvent wheel(target->mapFrom(&window_, point), window_.mapToGlobal(point), {}, {0, delta}, Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(target, &wheel);
        return {QStringLiteral("wheel %1 on %2").arg(delta).arg(nameOf(target))};
    }

    // A key as the keyboard sends it to the window, which passes it to the focused control.
    Done key(QWidget* focus, Key key, const QString& text = {}) {
        if (focus) {
            if (!focus->isVisible()) return {};
            focus->setFocus(Qt::OtherFocusReason);
        }
        QWidget* receiver = window_.focusWidget();
        const QString sent = text.isEmpty() && key.key == Qt::Key_Space && !key.modifiers ? QStringLiteral(" ") : text;
        QTest::sendKeyEvent(QTest::Click, handle(), key.key, sent, key.modifiers);
        Done done{QStringLiteral("key %1 '%2' to %3")
                      .arg(QKeySequence(key.key | key.modifiers).toString(), shortened(text),
                           receiver ? nameOf(receiver) : QStringLiteral("nothing"))};
        done.typedIntoSlot = slotOfEdit(receiver);
        return done;
    }

    static Qt::Key keyOfCharacter(QChar c) {
        const char16_t u = c.toUpper().unicode();
        if (u >= 0x20 && u <= 0x7e) return static_cast<Qt::Key>(u);
        if (u >= 0xa0 && u <= 0xff) return static_cast<Qt::Key>(u);
        return Qt::Key_unknown;
    }

    // Typing a text: one key event for each character (a surrogate pair travels as one).
    void planTyping(QWidget* box, const QString& text) {
        for (qsizetype i = 0; i < text.size(); ++i) {
            qsizetype length = 1;
            if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) length = 2;
            const QString character = text.mid(i, length);
            i += length - 1;
            plan_.push_back([this, box, character] { return key(box, {keyOfCharacter(character[0]), {}}, character); });
        }
    }

    void planPaste(QWidget* box, const QByteArray& content, bool asBytes) {
        const bool replace = junk_.chance(0.6);
        if (replace) plan_.push_back([this, box] { return key(box, {Qt::Key_A, Qt::ControlModifier}); });
        plan_.push_back([this, box, content, asBytes] {
            auto* data = new QMimeData;
            if (asBytes)
                data->setData(QStringLiteral("text/plain"), content);  // whatever the bytes are
            else
                data->setText(QString::fromUtf8(content));
            QGuiApplication::clipboard()->setMimeData(data);
            Done done = key(box, {Qt::Key_V, Qt::ControlModifier});
            done.description +=
                QStringLiteral(" pasting %1 bytes: %2").arg(content.size()).arg(shortened(QString::fromUtf8(content)));
            return done;
        });
    }

    static bool isBox(QWidget* widget) {
        return qobject_cast<QLineEdit*>(widget) || qobject_cast<QPlainTextEdit*>(widget) ||
               qobject_cast<gainwise::ui::ScenarioListBox*>(widget);
    }
    static bool isCommand(QWidget* widget) {
        return qobject_cast<QPushButton*>(widget) || dynamic_cast<ui::HelpLabel*>(widget) ||
               widget->objectName() == QLatin1String("filesPanel");
    }

    // A files-panel command as a user carries it out, click by click.
    void planFilesCommand() {
        // As many saves as deletes, so that the file stays a few dozen records long.
        enum class Command { Save, Open, Delete };
        const int draw = junk_.below(10);
        Command command = draw < 4 ? Command::Save : draw < 6 ? Command::Open : Command::Delete;
        if (command == Command::Save && file_.records.size() > 60) command = Command::Delete;
        if (command == Command::Delete && file_.records.size() < 8) command = Command::Save;
        plan_.push_back([this] { return filesPanel_->isVisible() ? Done{} : clickNamed("filesButton"); });
        switch (command) {
        case Command::Save: {
            plan_.push_back([this] { return clickNamed("saveButton"); });
            plan_.push_back([this] { return key(saveEdit_, {Qt::Key_A, Qt::ControlModifier}); });
            const QString name = junk_.name(file_.names());
            if (junk_.chance(0.3))
                planPaste(saveEdit_, name.toUtf8(), false);
            else
                planTyping(saveEdit_, name);
            plan_.push_back([this] { return clickNamed("saveButtonOk"); });
            break;
        }
        case Command::Open:
            plan_.push_back([this] { return clickNamed("openButton"); });
            plan_.push_back([this] { return clickLine("openListBox"); });
            break;
        case Command::Delete:  // by a click or by the keyboard
            plan_.push_back([this] { return clickNamed("deleteButton"); });
            if (junk_.chance(0.7)) {
                plan_.push_back([this] { return clickLine("deleteListBox"); });
            } else {
                QWidget* list = child(window_, QStringLiteral("deleteListBox"));
                for (int i = junk_.below(4); i > 0; --i)
                    plan_.push_back([this, list] { return key(list, {Qt::Key_Down, Qt::ControlModifier}); });
                plan_.push_back([this, list] { return key(list, {Qt::Key_Return, {}}); });
            }
        }
    }

    static bool isBar(QWidget* widget) { return qobject_cast<ui::StepperBar*>(widget) != nullptr; }

    void planGesture() {
        if (junk_.below(4000) == 0) {
            // Half the time with no days at all, where every step fails to calculate.
            if (junk_.chance(0.5))
                for (const char* days : {"pasDaysScrollBar", "penDaysScrollBar"})
                    plan_.push_back([this, days] {
                        return key(child(window_, QLatin1String(days)), {Qt::Key_Home, {}});
                    });
            QWidget* bar = pickShown(isBar);
            plan_.push_back([this, bar] { return holdArrow(bar); });
            return;
        }
        const int draw = junk_.below(100);
        if (draw < 22) {  // a click on any shown control
            QWidget* widget = pickShown({});
            const int kind = junk_.chance(0.1) ? 1 + junk_.below(3) : 0;
            plan_.push_back([this, widget, kind] { return clickOn(widget, {}, kind); });
        } else if (draw < 36) {  // a click on a button, a caption with help, a line of a list
            if (junk_.chance(0.15)) {
                const char* list = junk_.chance(0.5) ? "openListBox" : "deleteListBox";
                plan_.push_back([this, list] { return clickLine(list); });
            } else {
                QWidget* widget = pickShown(isCommand);
                plan_.push_back([this, widget] { return clickOn(widget); });
            }
        } else if (draw < 38) {
            QWidget* widget = pickShown({});
            plan_.push_back([this, widget] { return wheelOn(widget); });
        } else if (draw < 58) {  // typing into a box
            if (QWidget* box = pickShown(isBox)) planTyping(box, junk_.typed());
        } else if (draw < 68) {  // an editing key, or a list's key
            if (QWidget* box = pickShown(isBox)) {
                const Key k =
                    qobject_cast<gainwise::ui::ScenarioListBox*>(box) ? junk_.pick(kListKeys) : junk_.pick(kEditKeys);
                plan_.push_back([this, box, k] { return key(box, k); });
            }
        } else if (draw < 75) {  // a paste
            if (QWidget* box = pickShown(isBox)) planPaste(box, junk_.pasted(), junk_.chance(0.5));
        } else if (draw < 87) {  // a bar's key
            if (QWidget* bar = pickShown(isBar)) {
                const Key k = junk_.pick(kBarKeys);
                plan_.push_back([this, bar, k] { return key(bar, k); });
            }
        } else if (draw < 93) {  // a key to whatever has the focus
            const Key k = junk_.pick(kFocusKeys);
            plan_.push_back([this, k] { return key(nullptr, k); });
        } else {
            planFilesCommand();
        }
    }

    TForm1& window_;
    SessionApplication& application_;
    std::mt19937_64 random_;
    Junk junk_;
    FormatSettings settings_;
    DataFileModel file_;
    std::tuple<off_t, ino_t, std::int64_t> stamp_{};

    ui::ErrorReporter previousReporter_;
    std::vector<QMetaObject::Connection> connections_;
    std::deque<std::function<Done()>> plan_;
    std::deque<QString> trail_;
    std::vector<ListWatch> lists_;  // the OPEN list, then the DELETE list
    std::array<QLineEdit*, kInputCount> edits_{};
    std::vector<std::pair<std::string_view, QLabel*>> resultLabels_;
    QWidget* filesPanel_ = nullptr;
    QLineEdit* saveEdit_ = nullptr;
    QPlainTextEdit* memo1_ = nullptr;

    int events_ = 0;
    int errorsThisEvent_ = 0;
    int errors_ = 0;
    int printDialogs_ = 0;
    int saves_ = 0, deletes_ = 0, opens_ = 0, prints_ = 0, restarts_ = 0, holds_ = 0, whatIfOpenings_ = 0;
    bool saveClicked_ = false, yesClicked_ = false;
    int printClicks_ = 0;
    QStringList unknownErrors_;
    QStringList strayWindows_;
    QString failure_;
};

// Fonts here lack OpenType tables for some scripts the junk text holds; Qt warns once per font.
QtMessageHandler testLogger = nullptr;
void withoutFontWarnings(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtWarningMsg && message.trimmed().startsWith(QLatin1String("OpenType support missing"))) return;
    testLogger(type, context, message);
}

// Sees every window that is shown, so that none but the main window goes unnoticed.
class ShownWindows : public QObject {
public:
    explicit ShownWindows(Session& session) : session_(session) { qApp->installEventFilter(this); }
    ~ShownWindows() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow())
            session_.noteShown(static_cast<QWidget*>(watched));
        return false;
    }

private:
    Session& session_;
};

}  // namespace

class SessionTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void a_long_random_session_keeps_the_window_and_its_data_file_sound() {
        const std::uint64_t seed = fromEnvironment("GAINWISE_SESSION_SEED", std::random_device{}());
        const std::uint64_t events = fromEnvironment("GAINWISE_SESSION_EVENTS", 100'000);
        const bool longLines = fromEnvironment("GAINWISE_SESSION_LONG_LINES", 1) != 0;
        // The seed also picks the regional settings: a decimal point or a decimal comma.
        const std::pair<const char*, FormatSettings> settings[] = {
            {"dollars, negative in parentheses", dollarsWithParentheses()},
            {"dollars, negative with a minus", dollarsWithMinus()},
            {"decimal comma, euro after", germanLike()},
        };
        const auto& [settingsName, chosenSettings] = settings[seed % std::size(settings)];
        std::cerr << "session: seed " << seed << " (GAINWISE_SESSION_SEED repeats it), " << events << " events, "
                  << settingsName << std::endl;

        // A folder in memory where there is one: the commands sync the file and its folder, and
        // the time a disk takes for that is no part of what this test looks at.
        const QString memory = QStringLiteral("/dev/shm");
        QTemporaryDir folder(QFileInfo(memory).isWritable()
                                 ? memory + QStringLiteral("/gainwise-session-XXXXXX")
                                 : QDir::tempPath() + QStringLiteral("/gainwise-session-XXXXXX"));
        QVERIFY(folder.isValid());
        QVERIFY(QDir::setCurrent(folder.path()));
        testLogger = qInstallMessageHandler(withoutFontWarnings);
        const auto restoreLogger = qScopeGuard([] { qInstallMessageHandler(testLogger); });
        auto window = std::make_unique<TForm1>(chosenSettings);
        Session session(*window, chosenSettings, *static_cast<SessionApplication*>(qApp), seed, longLines);
        ShownWindows watcher(session);
        window->show();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));

        while (static_cast<std::uint64_t>(session.events()) < events) {
            const int before = session.events();
            if (!session.step()) QFAIL(qPrintable(session.report(seed)));
            if (session.events() != before && session.events() % kProgressEvery == 0)
                std::cerr << "session: " << session.events() << " events" << std::endl;
        }
        if (!session.finish()) QFAIL(qPrintable(session.report(seed)));
        std::cerr << "session: done; " << session.saves() << " saves, " << session.deletes() << " deletes, "
                  << session.opens() << " opens, " << session.prints() << " prints cancelled, " << session.restarts()
                  << " exits, " << session.holds() << " arrows held, " << session.whatIfOpenings()
                  << " What-if openings, " << session.errors() << " errors shown, " << session.records()
                  << " records at the end" << std::endl;
        QDir::setCurrent(QDir::tempPath());
    }
};

int main(int argc, char** argv) {
    // Qt Test stops a test function after five minutes; a long session, or one under the
    // sanitizers, may take longer. CTest's own time limit still applies.
    if (!qEnvironmentVariableIsSet("QTEST_FUNCTION_TIMEOUT")) qputenv("QTEST_FUNCTION_TIMEOUT", "7200000");
    SessionApplication application(argc, argv);
    application.setAttribute(Qt::AA_Use96Dpi, true);
    SessionTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "session_test.moc"
