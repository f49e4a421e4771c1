#include "ui/main_window/modules.h"

#include <dlfcn.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QStringList>

#include "model/model.h"
#include "ui/kit/guard.h"

namespace gainwise::ui {

namespace {

struct Module {
    const char* library;      // file name
    const char* environment;  // the variable that names another file
    const char* entry;        // the symbol looked up
    const char* failure;      // what cannot be done without it, as the message begins
    void* loadedEntry = nullptr;
};

Module analysis{"libgainwise_analysis.so", "GAINWISE_ANALYSIS_LIBRARY", kOpenAnalysisWindowSymbol,
                "The What-if window cannot be opened"};
Module printing{"libgainwise_print.so", "GAINWISE_PRINT_LIBRARY", kPrintReportSymbol, "The report cannot be printed"};

// The folder of the windows' shared core, which the modules stand beside (in a build tree as
// when installed), wherever the program that loaded it is.
QString sharedCoreFolder() {
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&reportError), &info) || !info.dli_fname) return {};
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
}

QStringList candidatePaths(const Module& module) {
    if (const QString chosen = qEnvironmentVariable(module.environment); !chosen.isEmpty()) return {chosen};
    const QDir programFolder(QCoreApplication::applicationDirPath());
    const QString library = QLatin1String(module.library);
    QStringList paths;
    if (const QString core = sharedCoreFolder(); !core.isEmpty()) paths << QDir(core).filePath(library);
    paths << programFolder.filePath(library);
    // Installed: the program in bin/, its private libraries in lib/gainwise (GNUInstallDirs).
    paths << QDir::cleanPath(programFolder.filePath(QStringLiteral(GAINWISE_PRIVATE_LIBRARY_DIR "/") + library));
    paths.removeDuplicates();
    return paths;
}

void* load(const Module& module) {
    // Linked in already (tests and benchmarks link the modules directly).
    if (void* linked = dlsym(RTLD_DEFAULT, module.entry)) return linked;
    QStringList failures;
    for (const QString& path : candidatePaths(module)) {
        // The library stays loaded when this object goes: what it made keeps its code.
        QLibrary library(path);
        if (library.load()) {
            if (QFunctionPointer entry = library.resolve(module.entry)) return reinterpret_cast<void*>(entry);
            failures << path + QStringLiteral(": it has no ") + QLatin1String(module.entry);
        } else {
            failures << library.errorString();
        }
    }
    throw Error(std::string(module.failure) + ": its library " + module.library + " could not be loaded (" +
                failures.join(QStringLiteral("; ")).toStdString() + ")");
}

// A failed load is not remembered: the user may mend the installation and ask again.
void* entryOf(Module& module) {
    if (!module.loadedEntry) module.loadedEntry = load(module);
    return module.loadedEntry;
}

}  // namespace

OpenAnalysisWindow analysisModule() { return reinterpret_cast<OpenAnalysisWindow>(entryOf(analysis)); }

PrintReport printModule() { return reinterpret_cast<PrintReport>(entryOf(printing)); }

}  // namespace gainwise::ui
