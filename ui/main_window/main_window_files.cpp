// The files panel's commands: save the inputs on screen under a name, open a saved scenario,
// delete one. Every command works on the data file directly; nothing is cached.
#include <QLineEdit>
#include <QPushButton>

#include "storage/scenario_file.h"
#include "ui/kit/controls.h"
#include "ui/main_window/main_window.h"
#include "ui/main_window/scenario_list.h"

namespace {

// Bars are set in this order when a scenario is loaded: the feed-per-gain bar, which comes
// first in its record, follows the pasture inputs.
constexpr int kLoadOrder[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13,
                              14, 15, 16, 18, 19, 20, 21, 17, 22, 23, 24, 25, 26};
static_assert(std::size(kLoadOrder) == gainwise::kInputCount);

// Runs one write of `file` the window's way: while another writer holds the lock, a busy
// cursor and, past 2 s, a message with Cancel (see LockWaitScope).
template <class Write>
void writeWaiting(gainwise::ScenarioFile& file, Write&& write) {
    const gainwise::ui::LockWaitScope scope(QString::fromStdString(file.path()));
    file.setLockWait(scope.lockWait());
    struct Restore {
        gainwise::ScenarioFile& file;
        ~Restore() { file.setLockWait(gainwise::waitAtMost(gainwise::kDefaultLockWait)); }
    } restore{file};
    write();
}

}  // namespace

using gainwise::ui::ScenarioListBox;

ScenarioListBox* TForm1::openList() const { return control<ScenarioListBox>("openListBox"); }
ScenarioListBox* TForm1::deleteList() const { return control<ScenarioListBox>("deleteListBox"); }

void TForm1::setShown(std::string_view name, bool visible) const { control<QWidget>(name)->setVisible(visible); }

void TForm1::filesButtonClick() {
    filesPanel_->show();
    scenarioFile_->open();
}

void TForm1::saveButtonClick() {
    setShown("deleteListBox", false);
    setShown("openListBox", false);
    setShown("saveEdit", true);
    setShown("saveButtonOk", true);
    control<QWidget>("saveEdit")->setFocus();  // the name is typed next
}

void TForm1::saveButtonOkClick() {
    const QString name = control<QLineEdit>("saveEdit")->text();  // as typed, blanks and all
    if (name.isEmpty()) {
        setShown("pleaseNameButton", true);
        return;
    }
    const gainwise::ScenarioRecord record{gainwise::nameFromUtf8(name.toStdString()), positions()};
    writeWaiting(*scenarioFile_, [&] { scenarioFile_->append(record); });
    scenarioFile_->close();
    for (const char* done : {"saveEdit", "saveButtonOk", "pleaseNameButton", "filesPanel"}) setShown(done, false);
    Q_EMIT scenariosChanged();
}

void TForm1::pleaseNameButtonClick() {
    setShown("saveEdit", true);
    setShown("saveButtonOk", true);
    setShown("pleaseNameButton", false);
    control<QWidget>("saveEdit")->setFocus();
}

void TForm1::openButtonClick() {
    setShown("deleteListBox", false);
    setShown("saveEdit", false);
    setShown("openListBox", true);
    openList()->empty();
    openList()->fill(scenarioFile_->names());
}

// The line the user chose is the selected one. The current row is no choice: it stays on the
// last line chosen when a click beside the lines or a Ctrl+click clears the selection. A choice
// is matched byte for byte by the stored name behind the line.
void TForm1::openListBoxClick() {
    const int row = openList()->chosenRow();
    if (row < 0) return;
    const std::string chosen = openList()->storedName(row);
    // Every record of that name is loaded in turn: the one saved last stays on screen.
    for (std::size_t index : scenarioFile_->find(chosen)) loadScenario(scenarioFile_->read(index));
    scenarioFile_->close();
    openList()->empty();
    setShown("openListBox", false);
    filesPanel_->hide();
}

void TForm1::openOnScreen(const gainwise::ScenarioRecord& record) { loadScenario(record); }

const std::string& TForm1::scenarioFilePath() const { return scenarioFile_->path(); }

void TForm1::loadScenario(const gainwise::ScenarioRecord& record) {
    caseLabel_->setDisplayText(QString::fromStdString(gainwise::nameToUtf8(record.name)));
    for (int slot : kLoadOrder) setBarPosition(slot, record.slots[static_cast<std::size_t>(slot)]);
    cellupdate();
}

void TForm1::deleteButtonClick() {
    setShown("openListBox", false);
    setShown("saveEdit", false);
    std::vector<std::string> names = scenarioFile_->names();  // fails here when no file is open
    setShown("deleteListBox", true);
    deleteList()->empty();
    deleteList()->fill(std::move(names));
}

void TForm1::deleteListBoxClick() {
    const int row = deleteList()->chosenRow();
    if (row < 0) return;
    const std::string chosen = deleteList()->storedName(row);
    // The oldest record of that name goes, whichever of the like lines was chosen.
    const std::vector<std::size_t> matches = scenarioFile_->find(chosen);
    if (!matches.empty()) writeWaiting(*scenarioFile_, [&] { scenarioFile_->remove(matches.front()); });
    scenarioFile_->close();
    deleteList()->empty();
    setShown("deleteListBox", false);
    filesPanel_->hide();
    if (!matches.empty()) Q_EMIT scenariosChanged();
}

void TForm1::Button3Click() { filesPanel_->hide(); }
