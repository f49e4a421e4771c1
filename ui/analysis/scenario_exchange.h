// The saved scenarios to and from CSV, from the analysis window's File menu.
#pragma once

namespace gainwise::ui {

class AnalysisWindow;

// Adds "Export scenarios to CSV..." and "Import scenarios from CSV..." to the window's File
// menu. Both work on the data file the files panel uses (Gainwise.dat in the current folder).
void addScenarioExchange(AnalysisWindow& window);

}  // namespace gainwise::ui
