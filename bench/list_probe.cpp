// The files panel's list of a large data file, for bench/scenario_memory.sh: the window on the
// data file of the current folder, the splash panel's OK, FILES, then OPEN or DELETE (the first
// argument, "open" by default), its lines counted; then quit, writing the peak resident memory
// where GAINWISE_PEAK_MEMORY_FILE says. Run it under the offscreen platform.
#include <QAbstractItemView>
#include <QPushButton>
#include <QTimer>
#include <cstdio>
#include <cstring>

#include "bench/peak_memory.h"
#include "ui/kit/guard.h"
#include "ui/main_window/main_window.h"

int main(int argc, char* argv[]) {
    const bool deleting = argc > 1 && std::strcmp(argv[1], "delete") == 0;
    gainwise::ui::GuardedApplication application(argc, argv);
    TForm1 window;
    window.show();
    QTimer::singleShot(0, &window, [&window, deleting] {
        const auto click = [&window](const char* name) {
            window.findChild<QPushButton*>(QString::fromLatin1(name))->click();
        };
        click("openOKbutton");
        click("filesButton");
        click(deleting ? "deleteButton" : "openButton");
        QCoreApplication::processEvents();  // the list lays out and paints its first lines
        const auto* list =
            window.findChild<QAbstractItemView*>(QString::fromLatin1(deleting ? "deleteListBox" : "openListBox"));
        std::printf("%d lines\n", list->model()->rowCount());
        QApplication::quit();
    });
    const int status = QApplication::exec();
    recordPeakMemory();
    return status;
}
