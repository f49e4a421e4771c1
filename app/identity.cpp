#include "app/identity.h"

#include <QGuiApplication>
#include <QString>

namespace gainwise::app {

void setIdentity() {
    QCoreApplication::setApplicationName(QStringLiteral("Gainwise"));
    QCoreApplication::setApplicationVersion(QStringLiteral(GAINWISE_VERSION));
    // Wayland compositors and task bars find the desktop entry, and so the icon, by this id.
    QGuiApplication::setDesktopFileName(QString::fromLatin1(kApplicationId));
}

QIcon icon() {
    QIcon icon;
    for (const int size : {48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icons/%1.png").arg(size), QSize(size, size));
    return icon;
}

}  // namespace gainwise::app
