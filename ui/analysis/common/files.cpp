/*
 * Encodes file names, finds the place for kept settings and writes them, reporting a failed write
 * as false.
 */
#include "ui/analysis/common/files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "model/model.h"
#include "storage/posix_file.h"

namespace gainwise::ui {

std::string localPath(const QString& path) { return QFile::encodeName(path).toStdString(); }

QString keptFilePath(const QString& name) {
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    // A relative path would depend on the working directory, so it counts as unset.
    if (base.isEmpty() || !QDir::isAbsolutePath(base)) base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/gainwise/") + name;
}

bool keepFile(const QString& path, std::string_view text) {
    // The result goes unchecked: without the folder the write below fails.
    QDir().mkpath(QFileInfo(path).absolutePath());
    try {
        writeWholeFile(localPath(path), text);
        return true;
    } catch (const Error&) {
        return false;
    }
}

}  // namespace gainwise::ui
