// One whole start of Gainwise for timing: the window shown maximized, the splash panel's OK
// (42 recalculations), then quit. Run it under the offscreen platform; bench/startup.sh
// times it against bench/minimal_window.
#include <QPushButton>
#include <QSet>
#include <QTimer>
#include <cstdio>

#include "bench/peak_memory.h"
#include "ui/kit/guard.h"
#include "ui/main_window/main_window.h"

int main(int argc, char* argv[]) {
    gainwise::ui::GuardedApplication application(argc, argv);
    TForm1 window;
    window.showMaximized();
    QTimer::singleShot(0, &window, [&window] {
        window.findChild<QPushButton*>(QStringLiteral("openOKbutton"))->click();
        if (window.cellupdateCount() != 42) std::fprintf(stderr, "unexpected start-up\n");
        if (qEnvironmentVariableIsSet("GAINWISE_COUNT_WIDGETS"))
            std::printf("%lld\n", static_cast<long long>(window.findChildren<QWidget*>().size()));
        // The distinct fonts its widgets use, for a yardstick that loads the same ones.
        if (qEnvironmentVariableIsSet("GAINWISE_LIST_FONTS")) {
            QSet<QString> fonts;
            for (const QWidget* widget : window.findChildren<QWidget*>()) {
                const QFont font = widget->font();
                fonts.insert(QStringLiteral("%1:%2:%3:%4")
                                 .arg(font.family())
                                 .arg(font.pixelSize())
                                 .arg(int(font.bold()))
                                 .arg(int(font.italic())));
            }
            for (const QString& font : fonts) std::printf("%s\n", qPrintable(font));
        }
        QApplication::quit();
    });
    const int status = QApplication::exec();
    recordPeakMemory();
    return status;
}
