// The saved scenarios to and from CSV, from the analysis window's File menu.
#pragma once

#include <QList>

class QAction;

namespace gainwise::ui {

class AnalysisWindow;

// "Export scenarios to CSV..." and "Import scenarios from CSV...", for the window's File menu
// and owned by it. Both work on the host's data file (the one the files panel uses, Gainwise.dat
// in the current folder); an import tells the window's pages.
QList<QAction*> scenarioExchangeActions(AnalysisWindow& window);

}  // namespace gainwise::ui
