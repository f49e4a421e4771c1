/*
 * Builds the two menu actions and links each to a small helper that goes through the analysis
 * window, which chooses the files and holds the plan.
 */
#include "ui/analysis/market_plan_files.h"

#include <QAction>

#include "ui/analysis/analysis_window.h"
#include "ui/analysis/common/market_plan_source.h"
#include "ui/kit/guard.h"

namespace gainwise::ui {

namespace {

void openMarketPlan(AnalysisWindow& window) {
    const QString path = window.chooseFileToOpen(kMarketPlanFile);
    // An empty path means that no file was chosen, and the present plan is then left alone.
    if (!path.isEmpty()) window.marketPlan().openFile(path);
}

void saveMarketPlan(AnalysisWindow& window) {
    const MarketPlanSource& source = window.marketPlan();
    // The text comes from a function, so json() runs when saveText asks for it and gives the plan
    // as it stands at that moment.
    window.saveText(QStringLiteral("Gainwise market plan"), kMarketPlanFile, [&source] { return source.json(); });
}

}  // namespace

QList<QAction*> marketPlanFileActions(AnalysisWindow& window) {
    auto* openAction = new QAction(QStringLiteral("Open &market plan..."), &window);
    openAction->setObjectName(QStringLiteral("openMarketPlanAction"));
    QObject::connect(openAction, &QAction::triggered, &window, [&window] { guarded([&] { openMarketPlan(window); }); });
    auto* saveAction = new QAction(QStringLiteral("Save mar&ket plan..."), &window);
    saveAction->setObjectName(QStringLiteral("saveMarketPlanAction"));
    QObject::connect(saveAction, &QAction::triggered, &window, [&window] { guarded([&] { saveMarketPlan(window); }); });
    return {openAction, saveAction};
}

}  // namespace gainwise::ui
