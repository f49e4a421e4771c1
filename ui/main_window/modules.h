// Parts of the program that live in libraries of their own, loaded the first time the user asks
// for them, so that start-up loads only what the main window needs: the analysis window (with
// Qt Charts behind it) and printing (with Qt's print support).
#pragma once

#include "report/report_printer.h"
#include "ui/kit/scenario_host.h"

namespace gainwise::ui {

// Each module's entry point. Where the program was linked with the module (tests, benchmarks)
// that one is used; otherwise the library is loaded from, in turn, the file its environment
// variable names ($GAINWISE_ANALYSIS_LIBRARY, $GAINWISE_PRINT_LIBRARY), the folder of the
// windows' shared core, the program's own folder and lib/gainwise beside the program's bin/. Throws gainwise::Error, naming the places
// tried, when none has it.
OpenAnalysisWindow analysisModule();
PrintReport printModule();

}  // namespace gainwise::ui
