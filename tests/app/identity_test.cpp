// What the desktop learns about the running program: its name, version, application id (the
// desktop entry's name) and its icon, built into the program at every installed size.
#include <QGuiApplication>
#include <QIcon>
#include <QPixmap>
#include <QTest>

#include "app/identity.h"

class IdentityTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void the_program_names_itself_by_its_application_id() {
        gainwise::app::setIdentity();
        QCOMPARE(QCoreApplication::applicationName(), QStringLiteral("Gainwise"));
        QCOMPARE(QCoreApplication::applicationVersion(), QStringLiteral(GAINWISE_VERSION));
        QCOMPARE(QGuiApplication::desktopFileName(), QStringLiteral("org.gainwise.Gainwise"));
    }

    void the_icon_is_drawn_at_every_installed_size_data() {
        QTest::addColumn<int>("size");
        for (const int size : {48, 64, 128, 256}) QTest::addRow("%d", size) << size;
    }
    void the_icon_is_drawn_at_every_installed_size() {
        QFETCH(int, size);
        const QIcon icon = gainwise::app::icon();
        QVERIFY(icon.availableSizes().contains(QSize(size, size)));
        const QImage image = icon.pixmap(QSize(size, size)).toImage();
        QCOMPARE(image.size(), QSize(size, size));
        // A rounded tile: clear in the corner, painted in the middle.
        QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
        QCOMPARE(qAlpha(image.pixel(size / 2, size / 2)), 255);
    }
};

QTEST_MAIN(IdentityTest)
#include "identity_test.moc"
