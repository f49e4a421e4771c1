// For bench/startup.sh: a process's peak resident memory, written as it ends.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>

// Appends this process's peak resident set (VmHWM, in kB) as one line to the file named by
// GAINWISE_PEAK_MEMORY_FILE, when that is set.
inline void recordPeakMemory() {
    const char* out = std::getenv("GAINWISE_PEAK_MEMORY_FILE");
    if (!out) return;
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (!status) return;
    char line[256];
    long peak = -1;
    while (std::fgets(line, sizeof line, status))
        if (std::strncmp(line, "VmHWM:", 6) == 0) peak = std::strtol(line + 6, nullptr, 10);
    std::fclose(status);
    if (std::FILE* file = std::fopen(out, "a")) {
        std::fprintf(file, "%ld\n", peak);
        std::fclose(file);
    }
}
