// The yardstick for Gainwise's start-up: a plain Qt program that shows a maximized window
// with as many widgets as Gainwise's (labels, edit boxes, scroll bars, buttons), then quits.
// Usage: minimal_window [widgets] [family:pixels:bold:italic ...]; given fonts, its widgets take
// them in turn, so that it loads the same fonts as Gainwise's window.
#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <algorithm>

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
        if (argc > 2) {
            const QStringList spec = QString::fromLocal8Bit(argv[2 + i % (argc - 2)]).split(QLatin1Char(':'));
            if (spec.size() == 4) {
                QFont font(spec[0]);
                font.setPixelSize(std::max(1, spec[1].toInt()));
                font.setBold(spec[2] == QLatin1String("1"));
                font.setItalic(spec[3] == QLatin1String("1"));
                widget->setFont(font);
            }
        }
    }
    window.showMaximized();
    QTimer::singleShot(0, &window, [] { QApplication::quit(); });
    const int status = QApplication::exec();
    recordPeakMemory();
    return status;
}
