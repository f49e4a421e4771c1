// The yardstick for Gainwise's start-up: a plain Qt program that shows a maximized window
// with as many widgets as Gainwise's (labels, edit boxes, scroll bars, buttons), then quits.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QWidget>

#include "bench/peak_memory.h"

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QWidget window;
    const int widgetCount = argc > 1 ? std::atoi(argv[1]) : 200;
    for (int i = 0; i < widgetCount; ++i) {
        QWidget* widget = nullptr;
        switch (i % 4) {
        case 0: widget = new QLabel(QStringLiteral("Label %1").arg(i), &window); break;
        case 1: widget = new QLineEdit(QString::number(i), &window); break;
        case 2: widget = new QScrollBar(Qt::Horizontal, &window); break;
        default: widget = new QPushButton(QStringLiteral("Button"), &window); break;
        }
        widget->setGeometry((i % 12) * 80, (i / 12) * 32, 75, 30);
    }
    window.showMaximized();
    QTimer::singleShot(0, &window, [] { QApplication::quit(); });
    const int status = QApplication::exec();
    recordPeakMemory();
    return status;
}
