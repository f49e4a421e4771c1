// The analysis window: questions about the scenario of the main window, answered in a window
// of its own beside it. Each question is a page (a tab, see analysis_page.h); the File menu acts
// on the page in front. Built the first time the user asks for it.
#pragma once

#include <QMainWindow>
#include <QString>
#include <functional>
#include <string>
#include <type_traits>

#include "report/report_printer.h"
#include "ui/analysis/analysis_page.h"
#include "ui/kit/scenario_host.h"

class QAction;
class QMenu;
class QTabWidget;

namespace gainwise::ui {

class MarketPlanSource;
class StatusLine;

class AnalysisWindow : public QMainWindow, public PageServices {
    Q_OBJECT
public:
    // A window of its own that stays with the main window; its pages follow that window's inputs.
    explicit AnalysisWindow(ScenarioHost& host);
    ~AnalysisWindow() override;

    ScenarioHost& host() const { return host_; }

    // Adds a tab, which the window then owns, with its File menu entries; the title may carry a
    // mnemonic ("&Grid").
    void addPage(AnalysisPage* page, const QString& title);
    QTabWidget* tabs() const { return tabs_; }
    // The line under the tabs: the main window's key results and the market plan in force.
    StatusLine* statusLine() const { return statusLine_; }
    QMenu* fileMenu() const { return fileMenu_; }

    // Tells every page that this program changed the saved scenarios.
    void scenariosChanged();

    // Shows the window (placed beside the main window the first time), raised and active.
    void showBeside();

    // The File menu's commands on the page in front.
    void saveAsCsv();
    void copy();
    void print();

    // PageServices.
    QString chooseFileToSave(const QString& stem, const FileType& type) override;
    QString chooseFileToOpen(const FileType& type) override;
    bool saveText(const QString& stem, const FileType& type, const std::function<std::string()>& text) override;
    void showNotice(const QString& message) override { showNotice_(this, message); }
    MarketPlanSource& marketPlan() override { return *marketPlan_; }

    // Asks for the name of a file to write; an empty name means the user cancelled. Replaced
    // by tests, which cannot answer a modal dialog; an empty chooser restores the file dialog.
    using SaveFileChooser = std::function<QString(QWidget* parent, const QString& suggestedName)>;
    void setSaveFileChooser(SaveFileChooser chooser) { chooseSaveFile_ = std::move(chooser); }
    // The same for a file to read (`filter` as QFileDialog takes it).
    using OpenFileChooser = std::function<QString(QWidget* parent, const QString& filter)>;
    void setOpenFileChooser(OpenFileChooser chooser) { chooseOpenFile_ = std::move(chooser); }
    // Tells the user that a command has done what it should (a modal box by default, which
    // tests replace).
    using NoticeShower = std::function<void(QWidget* parent, const QString& message)>;
    void setNoticeShower(NoticeShower shower);
    void setPrintDialogRunner(DialogRunner runner) { printDialogRunner_ = std::move(runner); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    AnalysisPage* currentPage() const;
    // Adds entries to the File menu, after the page commands and before Close; `owner` is the
    // page whose entries they are (enabled while it is in front), or none for the window's own.
    void addFileActions(const QList<QAction*>& actions, AnalysisPage* owner);
    // Export PDF: the page Print would print, written to a PDF file the user names (on the
    // paper of the regional settings); nothing when the user cancels. Throws gainwise::Error
    // when the file cannot be written.
    void exportPdf();
    void updateCommands();
    // Throws gainwise::Error when `path` is the data file of the saved scenarios, which a file
    // written over it would lose.
    void refuseTheDataFile(const QString& path) const;

    ScenarioHost& host_;
    MarketPlanSource* marketPlan_ = nullptr;  // made before the pages, which follow it
    QObject* hostWidget_ = nullptr;           // the host's widget, whose hiding closes this window
    QTabWidget* tabs_ = nullptr;
    StatusLine* statusLine_ = nullptr;
    QMenu* fileMenu_ = nullptr;
    QAction* saveCsvAction_ = nullptr;
    QAction* copyAction_ = nullptr;
    QAction* printAction_ = nullptr;
    QAction* exportPdfAction_ = nullptr;
    QAction* beforeClose_ = nullptr;  // the separator above Close
    SaveFileChooser chooseSaveFile_;  // empty: the file dialog
    OpenFileChooser chooseOpenFile_;  // empty: the file dialog
    NoticeShower showNotice_;
    DialogRunner printDialogRunner_;
    bool placed_ = false;
};

}  // namespace gainwise::ui

extern "C" QWidget* gainwise_open_analysis_window(gainwise::ui::ScenarioHost& host);
static_assert(std::is_same_v<decltype(&gainwise_open_analysis_window), gainwise::ui::OpenAnalysisWindow>);
