// The analysis window: questions about the scenario of the main window, answered in a window
// of its own beside it. Each question is a tab (a page); the File menu acts on the page in
// front. Built the first time the user asks for it.
#pragma once

#include <QFlags>
#include <QMainWindow>
#include <QString>
#include <functional>
#include <string>
#include <type_traits>

#include "report/report_printer.h"
#include "ui/analysis/scenario_host.h"

class QAction;
class QMenu;
class QTabWidget;

namespace gainwise::ui {

class ScenarioHost;

// What Print puts on paper: one page, drawn on demand, and the way the paper should lie.
struct PrintedPage {
    PageDrawer draw;
    PageOrientation orientation = PageOrientation::AsThePrinterHasIt;
};

// One tab of the analysis window. The File menu's Save as CSV, Copy and Print act on the page
// in front; a page offers those it can (commands()) and says when that changes.
class AnalysisPage : public QWidget {
    Q_OBJECT
public:
    enum Command { SaveCsv = 0x1, Copy = 0x2, Print = 0x4 };
    Q_DECLARE_FLAGS(Commands, Command)

    using QWidget::QWidget;

    virtual Commands commands() const { return {}; }
    // The page as CSV text (RFC 4180 records ending in CR LF) and a file name to suggest.
    virtual std::string csvText() const { return {}; }
    virtual QString csvFileName() const { return QStringLiteral("Gainwise.csv"); }
    // What Copy puts on the clipboard.
    virtual QString clipboardText() const { return {}; }
    virtual PrintedPage printedPage() const { return {}; }
    // Something moved a bar of the main window: bring the page up to date at once (a page that
    // is not shown may wait until it is).
    virtual void inputsChanged() {}
    // This program saved, deleted or imported scenarios: a page that lists them lists them again.
    virtual void scenariosChanged() {}

Q_SIGNALS:
    void commandsChanged();
    // A control of the page took the copy keys for itself; the window copies as Copy does.
    void copyRequested();
};

class AnalysisWindow : public QMainWindow {
    Q_OBJECT
public:
    // A window of its own that stays with the main window; it follows that window's inputs.
    explicit AnalysisWindow(ScenarioHost& host);
    ~AnalysisWindow() override;

    ScenarioHost& host() const { return host_; }

    // Adds a tab, which the window then owns; the title may carry a mnemonic ("&Grid").
    void addPage(AnalysisPage* page, const QString& title);
    QTabWidget* tabs() const { return tabs_; }

    // Adds an entry to the File menu, after the page commands and before Close. The action's
    // handler is the caller's: run it under guarded(), as every user event is.
    void addFileAction(QAction* action);
    QMenu* fileMenu() const { return fileMenu_; }

    // Tells every page that this program changed the saved scenarios.
    void scenariosChanged();

    // Shows the window (placed beside the main window the first time), raised and active.
    void showBeside();

    // Asks for a file name (suggesting one) and writes the text there; false when the user
    // cancelled. The text is made only once a name is chosen. Throws gainwise::Error when the
    // file cannot be written.
    bool saveCsv(const QString& suggestedName, const std::function<std::string()>& text);

    // The File menu's commands on the page in front.
    void saveAsCsv();
    void copy();
    void print();

    // Asks for the name of a file to write; an empty name means the user cancelled. Replaced
    // by tests, which cannot answer a modal dialog.
    using SaveFileChooser = std::function<QString(QWidget* parent, const QString& suggestedName)>;
    void setSaveFileChooser(SaveFileChooser chooser);
    // The same for a file to read (`filter` as QFileDialog takes it).
    using OpenFileChooser = std::function<QString(QWidget* parent, const QString& filter)>;
    void setOpenFileChooser(OpenFileChooser chooser);
    const OpenFileChooser& openFileChooser() const { return chooseOpenFile_; }
    // Tells the user that a command has done what it should (a modal box by default, which
    // tests replace).
    using NoticeShower = std::function<void(QWidget* parent, const QString& message)>;
    void setNoticeShower(NoticeShower shower);
    void showNotice(const QString& message) { showNotice_(this, message); }
    void setPrintDialogRunner(DialogRunner runner) { printDialogRunner_ = std::move(runner); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    AnalysisPage* currentPage() const;
    // Export PDF: the page Print would print, written to a PDF file the user names (on the
    // paper of the regional settings); nothing when the user cancels. Throws gainwise::Error
    // when the file cannot be written.
    void exportPdf();
    void updateCommands();

    ScenarioHost& host_;
    QObject* hostWidget_ = nullptr;  // the host's widget, whose hiding closes this window
    QTabWidget* tabs_ = nullptr;
    QMenu* fileMenu_ = nullptr;
    QAction* saveCsvAction_ = nullptr;
    QAction* copyAction_ = nullptr;
    QAction* printAction_ = nullptr;
    QAction* exportPdfAction_ = nullptr;
    QAction* beforeClose_ = nullptr;  // the separator above Close
    SaveFileChooser chooseSaveFile_;
    OpenFileChooser chooseOpenFile_;
    NoticeShower showNotice_;
    DialogRunner printDialogRunner_;
    bool placed_ = false;
};

}  // namespace gainwise::ui

Q_DECLARE_OPERATORS_FOR_FLAGS(gainwise::ui::AnalysisPage::Commands)

extern "C" QWidget* gainwise_open_analysis_window(gainwise::ui::ScenarioHost& host);
static_assert(std::is_same_v<decltype(&gainwise_open_analysis_window), gainwise::ui::OpenAnalysisWindow>);
