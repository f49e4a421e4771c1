// What the analysis window needs of the window whose scenario it analyses, and nothing more:
// the inputs, the regional settings, the data file, two ways to change what is on screen and
// the notifications that it changed. The main window implements it; tests may use a small fake.
#pragma once

#include <QRect>
#include <cstdint>
#include <string>

#include "model/model.h"
#include "ui/kit/scenario_events.h"

class QWidget;

namespace gainwise {
struct ScenarioRecord;
}

namespace gainwise::ui {

class ScenarioHost {
public:
    virtual ~ScenarioHost();

    virtual Positions positions() const = 0;
    virtual std::int32_t position(int slot) const = 0;
    virtual const FormatSettings& formatSettings() const = 0;
    // The data file of the saved scenarios.
    virtual const std::string& scenarioFilePath() const = 0;

    // Moves a bar as the user's own move does: its change handlers run under its guard.
    virtual void moveBarAsUser(int slot, std::int32_t position) = 0;
    // Loads a saved scenario exactly as OPEN loads a record. Throws as OPEN does.
    virtual void openOnScreen(const ScenarioRecord& record) = 0;

    virtual ScenarioEvents& scenarioEvents() = 0;

    // The window the analysis stands beside: its parent, the screen it is on, its geometry.
    // The analysis window closes when this one is hidden or closed.
    virtual QWidget* hostWidget() = 0;
    // The rectangle of the host's output panel, in global coordinates, which the analysis
    // window should leave in sight when it can.
    virtual QRect outputPanelRect() const = 0;
};

// The analysis module's entry point, looked up by this name so that the main window need not
// link the module (and Qt Charts) until the user asks for the window: opens the host's analysis
// window, built on first use, beside the host, and returns it.
using OpenAnalysisWindow = QWidget* (*)(ScenarioHost& host);
inline constexpr const char* kOpenAnalysisWindowSymbol = "gainwise_open_analysis_window";

}  // namespace gainwise::ui
