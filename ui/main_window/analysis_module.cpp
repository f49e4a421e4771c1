#include "ui/main_window/analysis_module.h"

#include <dlfcn.h>

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>
#include <QStringList>

#include "model/model.h"

namespace gainwise::ui {

namespace {

const char* const kLibraryName = "libgainwise_analysis.so";

QStringList candidatePaths() {
    QStringList paths;
    if (const QString chosen = qEnvironmentVariable("GAINWISE_ANALYSIS_LIBRARY"); !chosen.isEmpty()) return {chosen};
    const QDir programFolder(QCoreApplication::applicationDirPath());
    paths << programFolder.filePath(QLatin1String(kLibraryName));
    // Installed: the program in bin/, its private libraries in lib/gainwise (GNUInstallDirs).
    paths << QDir::cleanPath(
        programFolder.filePath(QStringLiteral(GAINWISE_PRIVATE_LIBRARY_DIR "/") + QLatin1String(kLibraryName)));
    return paths;
}

OpenAnalysisWindow load() {
    // Linked in already (tests and benchmarks link the module directly).
    if (void* linked = dlsym(RTLD_DEFAULT, kOpenAnalysisWindowSymbol))
        return reinterpret_cast<OpenAnalysisWindow>(linked);
    QStringList failures;
    for (const QString& path : candidatePaths()) {
        // The library stays loaded when this object goes: the window and its tabs come from it.
        QLibrary library(path);
        if (library.load()) {
            if (auto open = reinterpret_cast<OpenAnalysisWindow>(library.resolve(kOpenAnalysisWindowSymbol)))
                return open;
            failures << path + QStringLiteral(": it has no ") + QLatin1String(kOpenAnalysisWindowSymbol);
        } else {
            failures << library.errorString();
        }
    }
    throw Error("The What-if window cannot be opened: its library " + std::string(kLibraryName) +
                " could not be loaded (" + failures.join(QStringLiteral("; ")).toStdString() + ")");
}

}  // namespace

OpenAnalysisWindow analysisModule() {
    static OpenAnalysisWindow open = nullptr;
    if (!open) open = load();
    return open;
}

}  // namespace gainwise::ui
