#include "ui/kit/scenario_host.h"

namespace gainwise::ui {

// Out of line, in the windows' shared core: the one definition of ScenarioHost's vtable and
// type information that the main window and the analysis module (a library of its own) both
// use. Defined inline, each would carry a copy, and a host would not be the same type on both
// sides (the undefined-behaviour sanitizer's check of member calls says so).
ScenarioHost::~ScenarioHost() = default;

}  // namespace gainwise::ui

#include "moc_scenario_events.cpp"
