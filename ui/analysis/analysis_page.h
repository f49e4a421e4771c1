// The contract between the analysis window and its pages (its tabs), and all a page includes of
// the window. A new tab is a folder of its own under ui/analysis/ whose page derives from
// AnalysisPage, and one addPage line in the window's constructor:
//
//   - built with the host (the main window's scenario, see ui/kit/scenario_host.h) and the
//     window's PageServices; a page never reaches for the window itself;
//   - follows the host in this base class: it implements refresh(), which runs once a turn of the
//     event loop after the inputs or the market plan changed, and only while the page is shown (a
//     hidden page catches up when it is shown again);
//   - prices sales by the window's market plan while one is in force
//     (services().marketPlan().pricingFor(host().positions()));
//   - offers the File menu's Save as CSV, Copy and Print through commands(), csvText(),
//     clipboardText() and printedPage(), and files are suggested under suggestedFileStem();
//   - adds entries of its own to the File menu through fileActions(), enabled while it is in
//     front; their handlers run under guarded(), as every user event does.
#pragma once

#include <QFlags>
#include <QList>
#include <QString>
#include <QWidget>
#include <functional>
#include <string>

#include "report/report_printer.h"
#include "ui/kit/scenario_host.h"

class QAction;

namespace gainwise::ui {

class MarketPlanSource;

// What Print puts on paper: one page, drawn on demand, and the way the paper should lie.
struct PrintedPage {
    PageDrawer draw;
    PageOrientation orientation = PageOrientation::AsThePrinterHasIt;
};

// A kind of file a page writes or reads: the file dialogs' filter, the suffix a name typed
// without one gets, and the title of the dialog that asks where to write one.
struct FileType {
    const char* filter;
    const char* suffix;
    const char* saveTitle;
};
inline constexpr FileType kCsvFile{"CSV files (*.csv)", "csv", "Save as CSV"};
inline constexpr FileType kPdfFile{"PDF files (*.pdf)", "pdf", "Export PDF"};

// What the window does for its pages: the file dialogs, writing a file, telling the user.
class PageServices {
public:
    virtual ~PageServices();

    // Asks for the name of a file of this type to write, suggesting `stem` with the type's
    // suffix; empty when the user cancelled.
    virtual QString chooseFileToSave(const QString& stem, const FileType& type) = 0;
    // Asks for a file of this type to read; empty when the user cancelled.
    virtual QString chooseFileToOpen(const FileType& type) = 0;
    // Asks for a file name (suggesting `stem`) and writes the text there as the whole file;
    // false when the user cancelled. The text is made only once a name is chosen. Throws
    // gainwise::Error when the name is the data file of the saved scenarios or the file cannot be
    // written (the old file then stays as it was).
    virtual bool saveText(const QString& stem, const FileType& type, const std::function<std::string()>& text) = 0;
    // Tells the user that a command has done what it should.
    virtual void showNotice(const QString& message) = 0;
    // The market plan of the whole window (see common/market_plan_source.h).
    virtual MarketPlanSource& marketPlan() = 0;
};

class AnalysisPage : public QWidget {
    Q_OBJECT
public:
    enum Command { SaveCsv = 0x1, Copy = 0x2, Print = 0x4 };
    Q_DECLARE_FLAGS(Commands, Command)

    AnalysisPage(ScenarioHost& host, PageServices& services, QWidget* parent = nullptr);

    // The File menu's commands this page offers now; commandsChanged() says when that changes.
    virtual Commands commands() const { return {}; }
    // The page as CSV text (RFC 4180 records ending in CR LF).
    virtual std::string csvText() const { return {}; }
    // The name its files are suggested under, without a suffix ("Gainwise comparison").
    virtual QString suggestedFileStem() const { return QStringLiteral("Gainwise"); }
    // What Copy puts on the clipboard.
    virtual QString clipboardText() const { return {}; }
    virtual PrintedPage printedPage() const { return {}; }
    // The page's own File menu entries, made (and owned) by the page.
    virtual QList<QAction*> fileActions() const { return {}; }

    // Brings the page up to date with the host's inputs and the market plan now. The base class
    // calls it (under guarded()) once for all the changes of one turn of the event loop while the
    // page is shown, and on showing a page that missed changes; a page with nothing to follow yet
    // returns.
    virtual void refresh() {}
    // This program saved, deleted or imported scenarios: a page that lists them lists them again.
    virtual void scenariosChanged() {}

Q_SIGNALS:
    void commandsChanged();
    // A control of the page took the copy keys for itself; the window copies as Copy does.
    void copyRequested();

protected:
    ScenarioHost& host() const { return host_; }
    PageServices& services() const { return services_; }
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // Something the page follows changed: the host's inputs, the market plan, or what else the
    // page follows (it calls this then), to be refreshed as the contract says.
    void somethingChanged();

private:
    void refreshNow();
    void claimHeightForWidth();

    ScenarioHost& host_;
    PageServices& services_;
    bool stale_ = false;           // the host changed since the last refresh
    bool refreshPending_ = false;  // a refresh is posted for this turn's changes
};

}  // namespace gainwise::ui

Q_DECLARE_OPERATORS_FOR_FLAGS(gainwise::ui::AnalysisPage::Commands)
