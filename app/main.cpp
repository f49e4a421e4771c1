// Gainwise: answer the command line, then start the application, show the window and run
// until it closes.
#include <csignal>

#include "app/command_line.h"
#include "app/identity.h"
#include "ui/kit/guard.h"
#include "ui/main_window/main_window.h"

int main(int argc, char* argv[]) {
    gainwise::app::setIdentity();
    if (const std::optional<int> status = gainwise::app::answerCommandLine(argc, argv)) return *status;

    // At a file-size limit a save then fails with a message ("Disk full") instead of the
    // signal ending the program and taking the inputs on screen with it.
    std::signal(SIGXFSZ, SIG_IGN);
    gainwise::ui::GuardedApplication application(argc, argv);
    QApplication::setWindowIcon(gainwise::app::icon());
    TForm1 window;
    window.showMaximized();
    return QApplication::exec();
}
