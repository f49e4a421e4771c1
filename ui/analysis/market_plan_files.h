// The market plan to and from files, from the analysis window's File menu: the plan is the whole
// window's, so these entries stand whatever the page in front.
#pragma once

#include <QList>

#include "ui/analysis/analysis_page.h"

class QAction;

namespace gainwise::ui {

class AnalysisWindow;

// JSON, in the form gainwise-cli --plan reads.
inline constexpr FileType kMarketPlanFile{"Market plans (*.json)", "json", "Save market plan"};

// "Open market plan..." (sets the plan read, switched on) and "Save market plan..." (the plan in
// the window, in force or not), owned by the window.
QList<QAction*> marketPlanFileActions(AnalysisWindow& window);

}  // namespace gainwise::ui
