#include "ui/analysis/analysis_window.h"

#include <QAction>
#include <QClipboard>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <vector>

#include "model/model.h"
#include "storage/posix_file.h"
#include "storage/scenario_file.h"
#include "ui/analysis/common/captions.h"
#include "ui/analysis/common/files.h"
#include "ui/analysis/common/market_plan_source.h"
#include "ui/analysis/common/status_line.h"
#include "ui/analysis/compare/compare_tab.h"
#include "ui/analysis/grid/grid_tab.h"
#include "ui/analysis/market_plan/market_plan_tab.h"
#include "ui/analysis/market_plan_files.h"
#include "ui/analysis/protection/protection_tab.h"
#include "ui/analysis/risk/risk_tab.h"
#include "ui/analysis/sale_date/sale_date_tab.h"
#include "ui/analysis/scenario_exchange.h"
#include "ui/analysis/solve/solve_tab.h"
#include "ui/kit/guard.h"
#include "ui/kit/product_settings.h"
#include "ui/kit/text.h"

namespace gainwise::ui {

namespace {

QString askForFileToSave(QWidget* parent, const QString& suggestedName, const FileType& type) {
    QFileDialog dialog(parent, QString::fromUtf8(type.saveTitle));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters({QString::fromUtf8(type.filter), QStringLiteral("All files (*)")});
    dialog.setDefaultSuffix(QString::fromUtf8(type.suffix));  // "grid" is saved as grid.csv
    dialog.selectFile(suggestedName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().constFirst();
}

void showNoticeBox(QWidget* parent, const QString& message) {
    QMessageBox box(QMessageBox::Information, qText(product::kApplicationTitle), message, QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);  // file names and scenario names are the user's
    box.exec();
}

}  // namespace

AnalysisWindow::AnalysisWindow(ScenarioHost& host)
    : QMainWindow(host.hostWidget(), Qt::Window), host_(host), showNotice_(showNoticeBox) {
    setObjectName(QStringLiteral("analysisWindow"));
    setWindowTitle(qText(product::kApplicationTitle) + QStringLiteral(" - What-if"));
    setAccessibleName(QStringLiteral("What-if analysis"));
    // Closing the main window ends the program even while this one is open.
    setAttribute(Qt::WA_QuitOnClose, false);
    nameCurrencyOf(host.formatSettings());
    marketPlan_ = new MarketPlanSource(this);

    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("analysisTabs"));
    tabs_->setAccessibleName(QStringLiteral("Analyses"));
    // On a small screen (or a large scale) the tabs scroll rather than reach past the screen.
    auto* scroller = new QScrollArea(this);
    scroller->setObjectName(QStringLiteral("analysisScroller"));
    scroller->setWidgetResizable(true);
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setWidget(tabs_);
    // Under the tabs, always in sight: the main window's key results and the market plan's line.
    statusLine_ = new StatusLine(host_, *marketPlan_, this);
    auto* central = new QWidget(this);
    auto* centralLayout = new QVBoxLayout(central);
    centralLayout->setContentsMargins(0, 0, 0, 0);
    centralLayout->setSpacing(0);
    centralLayout->addWidget(scroller, 1);
    centralLayout->addWidget(statusLine_);
    setCentralWidget(central);
    // The least size the window is of use at: the tabs scroll inside it.
    setMinimumSize(fontMetrics().averageCharWidth() * 50, fontMetrics().height() * 16);

    fileMenu_ = menuBar()->addMenu(QStringLiteral("&File"));
    auto addCommand = [this](const QString& text, const QKeySequence& keys, void (AnalysisWindow::*command)()) {
        QAction* action = fileMenu_->addAction(text);
        action->setShortcut(keys);
        connect(action, &QAction::triggered, this, [this, command] { guarded([&] { (this->*command)(); }); });
        return action;
    };
    saveCsvAction_ = addCommand(QStringLiteral("Save as CS&V..."), QKeySequence::Save, &AnalysisWindow::saveAsCsv);
    copyAction_ = addCommand(QStringLiteral("&Copy"), QKeySequence::Copy, &AnalysisWindow::copy);
    printAction_ = addCommand(QStringLiteral("&Print..."), QKeySequence::Print, &AnalysisWindow::print);
    exportPdfAction_ = addCommand(QStringLiteral("&Export PDF..."), {}, &AnalysisWindow::exportPdf);
    exportPdfAction_->setObjectName(QStringLiteral("exportPdfAction"));
    beforeClose_ = fileMenu_->addSeparator();
    QAction* closeAction = fileMenu_->addAction(QStringLiteral("C&lose"));
    closeAction->setShortcuts({QKeySequence(Qt::Key_Escape), QKeySequence::Close});
    connect(closeAction, &QAction::triggered, this, &QWidget::close);

    connect(tabs_, &QTabWidget::currentChanged, this, [this] { updateCommands(); });
    connect(&host_.scenarioEvents(), &ScenarioEvents::scenariosChanged, this, &AnalysisWindow::scenariosChanged);
    // The window goes with the main window when that one is closed or hidden.
    hostWidget_ = host_.hostWidget();
    hostWidget_->installEventFilter(this);

    addPage(new GridTab(host_, *this), QStringLiteral("&Grid"));
    addPage(new SolveTab(host_, *this), QStringLiteral("&Solve"));
    addFileActions(scenarioExchangeActions(*this), nullptr);
    addFileActions(marketPlanFileActions(*this), nullptr);
    addPage(new CompareTab(host_, *this), QStringLiteral("&Compare"));
    auto* risk = new RiskTab(host_, *this);
    addPage(risk, QStringLiteral("&Risk"));
    // The Risk tab's uncertain inputs, trials and seed, run for every protection.
    addPage(new ProtectionTab(host_, *this, risk->setupSource()), QStringLiteral("&Protection"));
    addPage(new MarketPlanTab(host_, *this), QStringLiteral("Mar&ket plan"));
    addPage(new SaleDateTab(host_, *this), QStringLiteral("Sale da&te"));
}

AnalysisWindow::~AnalysisWindow() = default;

bool AnalysisWindow::eventFilter(QObject* watched, QEvent* event) {
    // Compared with the widget kept at construction: events reach this filter while the host is
    // being destroyed, when it is a host no longer and none of its functions may be called.
    if (watched == hostWidget_ && event->type() == QEvent::Hide && !event->spontaneous()) close();
    return QMainWindow::eventFilter(watched, event);
}

void AnalysisWindow::addPage(AnalysisPage* page, const QString& title) {
    tabs_->addTab(page, title);
    connect(page, &AnalysisPage::commandsChanged, this, [this] { updateCommands(); });
    connect(page, &AnalysisPage::copyRequested, this, [this] { guarded([&] { copy(); }); });
    addFileActions(page->fileActions(), page);
}

void AnalysisWindow::scenariosChanged() {
    for (int i = 0; i < tabs_->count(); ++i)
        if (auto* page = qobject_cast<AnalysisPage*>(tabs_->widget(i))) guarded([&] { page->scenariosChanged(); });
}

AnalysisPage* AnalysisWindow::currentPage() const { return qobject_cast<AnalysisPage*>(tabs_->currentWidget()); }

void AnalysisWindow::addFileActions(const QList<QAction*>& actions, AnalysisPage* owner) {
    for (QAction* action : actions) fileMenu_->insertAction(beforeClose_, action);
    if (owner) updateCommands();
}

void AnalysisWindow::updateCommands() {
    const AnalysisPage* page = currentPage();
    const AnalysisPage::Commands commands = page ? page->commands() : AnalysisPage::Commands();
    saveCsvAction_->setEnabled(commands.testFlag(AnalysisPage::SaveCsv));
    copyAction_->setEnabled(commands.testFlag(AnalysisPage::Copy));
    printAction_->setEnabled(commands.testFlag(AnalysisPage::Print));
    exportPdfAction_->setEnabled(commands.testFlag(AnalysisPage::Print));
    // A page's own entries only while it is in front.
    for (int i = 0; i < tabs_->count(); ++i)
        if (const auto* other = qobject_cast<const AnalysisPage*>(tabs_->widget(i)))
            for (QAction* action : other->fileActions()) action->setEnabled(other == page);
}

namespace {

// Where the window first opens, within the free part of the screen: where the room above, beside
// or below the main window's output panel holds it, so that the main window's results stay in
// sight. Such a room is taken first if it holds `content` (every tab without scrolling), else if
// it holds `least` (the least size the window is of use at, its tabs scrolling); the largest such
// room, and in it the `wanted` size or less. Only where no room holds even that does the window
// cover the panel, at the top and at its least height, so as little of it as it can. Sizes are
// without the window manager's frame, which `frame` gives.
QRect firstPlace(const QRect& free, const QRect& panel, QSize wanted, QSize content, QSize least,
                 const QMargins& frame) {
    const QSize border(frame.left() + frame.right(), frame.top() + frame.bottom());
    least = (least + border).boundedTo(free.size());
    content = (content + border).expandedTo(least);
    wanted = (wanted + border).expandedTo(least);
    std::vector<QRect> rooms;
    if (panel.intersects(free)) {
        rooms = {QRect(free.topLeft(), QPoint(free.right(), panel.top() - 1)),
                 QRect(QPoint(panel.right() + 1, free.top()), free.bottomRight()),
                 QRect(QPoint(free.left(), panel.bottom() + 1), free.bottomRight()),
                 QRect(free.topLeft(), QPoint(panel.left() - 1, free.bottom()))};
    } else {
        rooms = {free};
    }
    for (const QSize need : {content, least}) {
        const QRect* best = nullptr;
        for (const QRect& room : rooms) {
            const bool holds = room.width() >= need.width() && room.height() >= need.height();
            if (holds && (!best || room.width() * room.height() > best->width() * best->height())) best = &room;
        }
        if (!best) continue;
        // Big enough for every tab where the room allows, and no smaller than the window wants.
        QRect place(QPoint(), wanted.expandedTo(content).boundedTo(best->size()));
        place.moveTopRight(best->topRight());  // at the right, leaving most of the main window's inputs in sight
        return place.marginsRemoved(frame);
    }
    QRect place(QPoint(), QSize(std::min(wanted.width(), free.width()), least.height()));
    place.moveTopRight(free.topRight());
    return place.marginsRemoved(frame);
}

}  // namespace

void AnalysisWindow::showBeside() {
    if (!placed_) {
        placed_ = true;
        const QScreen* screen =
            host_.hostWidget()->screen() ? host_.hostWidget()->screen() : QGuiApplication::primaryScreen();
        if (screen) {
            const QRect free = screen->availableGeometry();
            const QSize wanted(std::min(free.width() * 3 / 5, 1100), std::min(free.height() * 5 / 6, 760));
            // The main window's frame is the best guess of this one's before it is shown.
            const QWidget* host = host_.hostWidget();
            const QRect outer = host->frameGeometry(), inner = host->geometry();
            const QMargins frame(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                                 outer.bottom() - inner.bottom());
            // The size that shows every tab without scrolling.
            const QSize tabs = tabs_->minimumSizeHint();
            const QSize content(std::max(tabs.width(), statusLine_->minimumSizeHint().width()),
                                tabs.height() + statusLine_->sizeHint().height() + menuBar()->sizeHint().height());
            const QRect place = firstPlace(free, host_.outputPanelRect(), wanted, content, minimumSize(), frame);
            // The user may make it smaller down to what shows every tab, or to where it was placed.
            setMinimumSize(content.boundedTo(place.size()).expandedTo(minimumSize()));
            resize(place.size());
            move(place.topLeft() - QPoint(frame.left(), frame.top()));
        }
    }
    show();
    raise();
    activateWindow();
}

void AnalysisWindow::saveAsCsv() {
    AnalysisPage* page = currentPage();
    if (!page || !page->commands().testFlag(AnalysisPage::SaveCsv)) return;
    saveText(page->suggestedFileStem(), kCsvFile, [page] { return page->csvText(); });
}

QString AnalysisWindow::chooseFileToSave(const QString& stem, const FileType& type) {
    const QString suggested = stem + QLatin1Char('.') + QString::fromUtf8(type.suffix);
    return chooseSaveFile_ ? chooseSaveFile_(this, suggested) : askForFileToSave(this, suggested, type);
}

QString AnalysisWindow::chooseFileToOpen(const FileType& type) {
    const QString filter = QString::fromUtf8(type.filter) + QStringLiteral(";;All files (*)");
    return chooseOpenFile_ ? chooseOpenFile_(this, filter)
                           : QFileDialog::getOpenFileName(this, QStringLiteral("Open"), QString(), filter);
}

void AnalysisWindow::refuseTheDataFile(const QString& path) const {
    if (sameFile(localPath(path), host_.scenarioFilePath()))
        throw Error("The file " + path.toStdString() + " is the data file of the saved scenarios; choose another name");
}

bool AnalysisWindow::saveText(const QString& stem, const FileType& type, const std::function<std::string()>& text) {
    const QString path = chooseFileToSave(stem, type);
    if (path.isEmpty()) return false;
    refuseTheDataFile(path);
    const std::string bytes = text();
    try {
        writeWholeFile(localPath(path), bytes);
    } catch (const Error& error) {
        throw Error("The file " + path.toStdString() + " could not be written: " + error.what());
    }
    return true;
}

void AnalysisWindow::copy() {
    AnalysisPage* page = currentPage();
    if (!page || !page->commands().testFlag(AnalysisPage::Copy)) return;
    QGuiApplication::clipboard()->setText(page->clipboardText());
}

void AnalysisWindow::print() {
    AnalysisPage* page = currentPage();
    if (!page || !page->commands().testFlag(AnalysisPage::Print)) return;
    const PrintedPage printed = page->printedPage();
    printPage(printed.draw, this, printDialogRunner_, printed.orientation);
}

void AnalysisWindow::exportPdf() {
    AnalysisPage* page = currentPage();
    if (!page || !page->commands().testFlag(AnalysisPage::Print)) return;
    const QString path = chooseFileToSave(page->suggestedFileStem(), kPdfFile);
    if (path.isEmpty()) return;
    refuseTheDataFile(path);
    const PrintedPage printed = page->printedPage();
    writePdf(printed.draw, path, printed.orientation);
}

void AnalysisWindow::setNoticeShower(NoticeShower shower) {
    showNotice_ = shower ? std::move(shower) : NoticeShower(showNoticeBox);
}

}  // namespace gainwise::ui

// The module's entry point (see scenario_host.h): C linkage, so that it is found by its name.
extern "C" Q_DECL_EXPORT QWidget* gainwise_open_analysis_window(gainwise::ui::ScenarioHost& host) {
    using gainwise::ui::AnalysisWindow;
    auto* window = host.hostWidget()->findChild<AnalysisWindow*>(QString(), Qt::FindDirectChildrenOnly);
    if (!window) window = new AnalysisWindow(host);
    window->showBeside();
    return window;
}

#include "moc_analysis_window.cpp"
