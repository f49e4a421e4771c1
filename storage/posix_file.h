// Whole files through POSIX calls, for the small files the programs read and compare (a risk
// setup, a market plan, a CSV named on the command line). No Qt here.
#pragma once

#include <cstddef>
#include <string>

#include "model/model.h"

namespace gainwise {

// The size bound of a setup or a plan: a file larger than this is refused unread.
inline constexpr std::size_t kMaxSetupBytes = std::size_t{1} << 20;

// The whole of the file at `path`. Throws gainwise::Error "Cannot read <path>: <reason>" when it
// cannot be opened or read, and "<path> is larger than <bound>; it was not read" when it holds
// more than `maxBytes` bytes: a regular file is refused by its size before any of it is read,
// anything else (a pipe, a device) once more than `maxBytes` bytes have come.
std::string readWholeFile(const std::string& path, std::size_t maxBytes);

// Whether both paths name one existing file (symbolic links followed).
bool sameFile(const std::string& a, const std::string& b);

}  // namespace gainwise
