// Gainwise: start the application, show the window, run until it closes.
#include <csignal>

#include "ui/guard.h"
#include "ui/winter.h"

int main(int argc, char* argv[]) {
    // At a file-size limit a save then fails with a message ("Disk full") instead of the
    // signal ending the program and taking the inputs on screen with it.
    std::signal(SIGXFSZ, SIG_IGN);
    gainwise::ui::GuardedApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Gainwise"));
    TForm1 window;
    window.showMaximized();
    return QApplication::exec();
}
