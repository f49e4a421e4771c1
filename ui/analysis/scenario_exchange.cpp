#include "ui/analysis/scenario_exchange.h"

#include <QAction>
#include <QFile>
#include <QMenu>

#include "storage/scenario_csv.h"
#include "ui/analysis/analysis_window.h"
#include "ui/analysis/scenario_host.h"
#include "ui/kit/controls.h"
#include "ui/kit/guard.h"

namespace gainwise::ui {

namespace {

// An error box lists this many problems at most; the rest are counted.
constexpr std::size_t kProblemsListed = 12;

std::string readWhole(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Error("The file " + path.toStdString() + " could not be read: " + file.errorString().toStdString());
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw Error("The file " + path.toStdString() + " could not be read: " + file.errorString().toStdString());
    return bytes.toStdString();
}

QString importProblems(const QString& path, const std::vector<CsvProblem>& problems) {
    QString message = QStringLiteral("Nothing was imported from ") + path + QStringLiteral(":");
    for (std::size_t i = 0; i < problems.size() && i < kProblemsListed; ++i)
        message += QStringLiteral("\n") + QString::fromStdString(describe(problems[i]));
    if (problems.size() > kProblemsListed)
        message += QStringLiteral("\nand %1 more problems").arg(problems.size() - kProblemsListed);
    return message;
}

// The commands themselves, as the menu runs them (errors are thrown for the guard to show).
void exportScenariosToCsv(AnalysisWindow& window) {
    const std::string dataFile = window.host().scenarioFilePath();
    window.saveCsv(QStringLiteral("Gainwise scenarios.csv"), [&] { return exportScenarios(dataFile); });
}

void importScenariosFromCsv(AnalysisWindow& window) {
    const QString path = window.openFileChooser()(&window, QStringLiteral("CSV files (*.csv);;All files (*)"));
    if (path.isEmpty()) return;
    const std::string dataFile = window.host().scenarioFilePath();
    const std::string csvText = readWhole(path);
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

void addScenarioExchange(AnalysisWindow& window) {
    struct Entry {
        const char* text;
        const char* name;
        void (*command)(AnalysisWindow&);
    };
    const Entry entries[] = {
        {"&Export scenarios to CSV...", "exportScenariosAction", exportScenariosToCsv},
        {"&Import scenarios from CSV...", "importScenariosAction", importScenariosFromCsv},
    };
    for (const Entry& entry : entries) {
        auto* action = new QAction(QString::fromUtf8(entry.text), &window);
        action->setObjectName(QString::fromLatin1(entry.name));
        QObject::connect(action, &QAction::triggered, &window,
                         [&window, command = entry.command] { guarded([&] { command(window); }); });
        window.addFileAction(action);
    }
}

}  // namespace gainwise::ui
