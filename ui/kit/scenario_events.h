// What a window that holds a scenario tells those that follow it.
#pragma once

#include <QObject>

namespace gainwise::ui {

// The host's notifications, as signals the analysis window connects to.
class ScenarioEvents : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

Q_SIGNALS:
    // A bar's position changed, whatever moved it (the user, a typed value, OPEN, start-up).
    void inputsChanged();
    // The host saved or deleted a scenario in the data file.
    void scenariosChanged();
};

}  // namespace gainwise::ui
