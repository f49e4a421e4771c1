// Who the program is to the desktop: its name, version, application id and icon.
#pragma once

#include <QIcon>

namespace gainwise::app {

// The reverse-DNS id that names the desktop entry, the icon and the AppStream metadata.
inline constexpr const char* kApplicationId = "org.gainwise.Gainwise";

// Sets the application's name, version and desktop file name. Needs no application object,
// so the command line can be answered before any window system is touched.
void setIdentity();

// The program's icon at every size it is drawn in, for the title bar and the task switcher.
// Needs a QGuiApplication.
QIcon icon();

}  // namespace gainwise::app
