// The analysis window on a small fake host instead of the main window: all it needs of its host
// is ScenarioHost. This program links the analysis module and not the main window.
#include <QWidget>

#include "analysis_fixture.h"

using namespace gainwise;
using namespace gainwise::testing;

class ScenarioHostTest : public QObject, public FakeHostFixture {
    Q_OBJECT

private Q_SLOTS:
    void init() { setUp(); }
    void cleanup() { tearDown(); }

    void the_window_stands_beside_its_host_and_goes_when_the_host_is_hidden() {
        QWidget* opened = window();
        QCOMPARE(opened->objectName(), QStringLiteral("analysisWindow"));
        QVERIFY(opened->isVisible());
        QCOMPARE(opened->parentWidget(), host().hostWidget());
        QCOMPARE(gainwise_open_analysis_window(host()), opened);  // asked again, the same window
        host().hostWidget()->hide();
        QVERIFY(!opened->isVisible());
    }
};

QTEST_MAIN(ScenarioHostTest)
#include "scenario_host_test.moc"
