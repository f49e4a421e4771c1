// The command line, answered before the application object and its window system exist:
// --help and --version work on a terminal with no display.
#pragma once

#include <optional>

namespace gainwise::app {

// Reads the command line. Prints the help or the version to standard output and returns 0,
// or prints what is wrong with the command line to standard error and returns 2, or says that
// there is no display to open the window on and returns 1; returns nothing when the window is
// to start. Qt's own options (-platform, -style...) are accepted
// and left for the application object. setIdentity() must have run.
std::optional<int> answerCommandLine(int argc, char* argv[]);

}  // namespace gainwise::app
