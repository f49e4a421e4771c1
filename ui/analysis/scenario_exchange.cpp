#include "ui/analysis/scenario_exchange.h"

#include <QAction>
#include <QFile>

#include "storage/posix_file.h"
#include "storage/scenario_csv.h"
#include "ui/analysis/analysis_window.h"
#include "ui/kit/controls.h"
#include "ui/kit/guard.h"

namespace gainwise::ui {

namespace {

// An error box lists this many problems at most; the rest are counted.
constexpr std::size_t kProblemsListed = 12;
// A CSV file larger than this is refused unread: a data file holds at most kMaxScannedRecords
// records, and a scenario's row takes well under a kilobyte.
constexpr std::size_t kMaxImportBytes = kMaxScannedRecords * std::size_t{1024};

QString importProblems(const QString& path, const std::vector<CsvProblem>& problems) {
    QString message = QStringLiteral("Nothing was imported from ") + path + QStringLiteral(":");
    for (std::size_t i = 0; i < problems.size() && i < kProblemsListed; ++i)
        message += QStringLiteral("\n") + QString::fromStdString(describe(problems[i]));
    if (problems.size() > kProblemsListed)
        message += QStringLiteral("\nand %1 more problems").arg(problems.size() - kProblemsListed);
    return message;
}

void exportScenariosToCsv(AnalysisWindow& window) {
    const std::string dataFile = window.host().scenarioFilePath();
    window.saveText(QStringLiteral("Gainwise scenarios"), kCsvFile, [&] { return exportScenarios(dataFile); });
}

void importScenariosFromCsv(AnalysisWindow& window) {
    const QString path = window.chooseFileToOpen(kCsvFile);
    if (path.isEmpty()) return;
    const std::string dataFile = window.host().scenarioFilePath();
    const std::string csvText = readWholeFile(QFile::encodeName(path).toStdString(), kMaxImportBytes);
    ImportReport report;
    {
        // Another writer holding the data file: a busy cursor and, past 2 s, a message with Cancel.
        const LockWaitScope wait(QString::fromStdString(dataFile));
        ImportOptions options;
        options.wait = wait.lockWait();
        report = importScenarios(csvText, dataFile, options);
    }
    if (!report.problems.empty()) throw Error(importProblems(path, report.problems).toStdString());
    window.scenariosChanged();
    const QString name = QString::fromStdString(dataFile);
    window.showNotice(report.added == 1 ? QStringLiteral("1 scenario added to %1").arg(name)
                                        : QStringLiteral("%1 scenarios added to %2").arg(report.added).arg(name));
}

}  // namespace

QList<QAction*> scenarioExchangeActions(AnalysisWindow& window) {
    auto* exportAction = new QAction(QStringLiteral("&Export scenarios to CSV..."), &window);
    exportAction->setObjectName(QStringLiteral("exportScenariosAction"));
    QObject::connect(exportAction, &QAction::triggered, &window,
                     [&window] { guarded([&] { exportScenariosToCsv(window); }); });
    auto* importAction = new QAction(QStringLiteral("&Import scenarios from CSV..."), &window);
    importAction->setObjectName(QStringLiteral("importScenariosAction"));
    QObject::connect(importAction, &QAction::triggered, &window,
                     [&window] { guarded([&] { importScenariosFromCsv(window); }); });
    return {exportAction, importAction};
}

}  // namespace gainwise::ui
