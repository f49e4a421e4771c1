// Files the analysis window reads and writes for itself: a name as the file system takes it, and
// the settings it keeps from one session to the next (the risk setup, the market plan).
#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace gainwise::ui {

// A file name as the file system takes it (the user's encoding of file names).
std::string localPath(const QString& path);

// Where this program keeps the file `name` between sessions: $XDG_CONFIG_HOME/gainwise/<name>,
// ~/.config/gainwise/<name> where that variable is unset or not an absolute path.
QString keptFilePath(const QString& name);

// Writes `text` as the whole file at `path`, making its folder; false when that failed, which
// costs only what is kept (the next session starts without it).
bool keepFile(const QString& path, std::string_view text);

}  // namespace gainwise::ui
