// The analysis window lives in a library of its own (with Qt Charts behind it), loaded the first
// time the user asks for the window, so that start-up loads only what the main window needs.
#pragma once

#include "ui/analysis/scenario_host.h"

namespace gainwise::ui {

// The module's entry point. Where the program was linked with the module (tests, benchmarks)
// that one is used; otherwise the library is loaded from, in turn, $GAINWISE_ANALYSIS_LIBRARY,
// the program's own folder (a build tree) and the folder it is installed in. Throws
// gainwise::Error, naming the places tried, when none has it.
OpenAnalysisWindow analysisModule();

}  // namespace gainwise::ui
