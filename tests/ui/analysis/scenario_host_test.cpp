// The analysis window on a small fake host instead of the main window: all it needs of its host
// is ScenarioHost. This program links the analysis module and not the main window.
#include <QComboBox>
#include <QScopeGuard>
#include <QWidget>

#include "ui/analysis/common/captions.h"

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

    // The window's captions name the currency of the host's regional settings, as its amounts do;
    // the input of a phase names its phase.
    void the_captions_name_the_regional_currency_and_the_phase() {
        const auto dollarsAgain = qScopeGuard([] { ui::nameCurrencyOf(FormatSettings{}); });
        startAgain(germanLike());
        auto* rows = in<QComboBox>("rowInput");
        QCOMPARE(rows->currentText(), QStringLiteral("Purchase price, \u20AC/cwt"));
        QCOMPARE(rows->itemText(rows->findData(int{Slot::penGain})), QStringLiteral("Pen: daily gain, lb"));
        auto* result = in<QComboBox>("gridResult");
        QCOMPARE(result->currentText(), QStringLiteral("Net return (loss), \u20AC/hd"));
        QVERIFY(!result->itemData(result->currentIndex(), Qt::ToolTipRole).toString().isEmpty());
    }
};

QTEST_MAIN(ScenarioHostTest)
#include "scenario_host_test.moc"
