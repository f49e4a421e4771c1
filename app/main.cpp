// Gainwise: start the application, show the window, run until it closes.
#include "ui/guard.h"
#include "ui/winter.h"

int main(int argc, char* argv[]) {
    gainwise::ui::GuardedApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Gainwise"));
    TForm1 window;
    window.showMaximized();
    return QApplication::exec();
}
