// The analysis window on a small fake host instead of the main window: all it needs of its host
// is ScenarioHost. This program links the analysis module and not the main window.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "../model/settings_fixtures.h"
#include "model/budget.h"
#include "model/inputs.h"
#include "storage/scenario_record.h"
#include "ui/kit/guard.h"
#include "ui/kit/scenario_host.h"

// Opens the analysis window on a host that keeps its state in memory, and checks the traffic in
// both directions. Inputs reach the window through positions() and the inputsChanged signal; a
// solved value comes back through moveBarAsUser. Each test builds its own host and shows it before
// opening the window on it. The tests find controls by object name, so renaming one in the window
// breaks them.
extern "C" QWidget* gainwise_open_analysis_window(gainwise::ui::ScenarioHost& host);

namespace gainwise {
namespace {

class FakeHost : public ui::ScenarioHost {
public:
    FakeHost() : settings_(testing::dollarsWithParentheses()) { widget_.resize(800, 600); }

    Positions positions() const override { return positions_; }
    std::int32_t position(int slot) const override { return positions_[static_cast<std::size_t>(slot)]; }
    const FormatSettings& formatSettings() const override { return settings_; }
    const std::string& scenarioFilePath() const override { return path_; }
    // The position is stored before the signal goes out, so a listener that reads positions() in
    // response gets the new value.
    void moveBarAsUser(int slot, std::int32_t position) override {
        moves.emplace_back(slot, position);
        positions_[static_cast<std::size_t>(slot)] = position;
        Q_EMIT events_.inputsChanged();
    }
    void openOnScreen(const ScenarioRecord& record) override { opened.push_back(record.name); }
    ui::ScenarioEvents& scenarioEvents() override { return events_; }
    QWidget* hostWidget() override { return &widget_; }
    QRect outputPanelRect() const override { return {}; }

    // The user changes an input in the host.
    void setPosition(int slot, std::int32_t position) {
        // Not added to moves, so that list counts just the moves requested through the host
        // interface.
        positions_[static_cast<std::size_t>(slot)] = position;
        Q_EMIT events_.inputsChanged();
    }

    std::vector<std::pair<int, std::int32_t>> moves;
    std::vector<std::string> opened;

private:
    Positions positions_ = startupPositions();
    FormatSettings settings_;
    std::string path_ = "/nonexistent/gainwise-fake-host/scenarios.dat";
    ui::ScenarioEvents events_;
    // Declared last and so destroyed first: the events and settings still exist while the widget
    // and its children go.
    QWidget widget_;
};

class ScenarioHostTest : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeHost> host_;
    QWidget* window_ = nullptr;

    // Ends the program when the name is missing, so callers can use the result without a null
    // check.
    template <class T = QWidget>
    T* in(const char* name) {
        T* found = window_->findChild<T*>(QString::fromLatin1(name));
        if (!found) qFatal("no %s in the analysis window", name);
        return found;
    }
    // Brings the tab to the front before clicking its button. The combo entries are found by their
    // stored data, the slot number and the result's integer value, so their order and captions do
    // not matter.
    void solveFor(int slot, Result result, const QString& target) {
        auto* tabs = window_->findChild<QTabWidget*>(QStringLiteral("analysisTabs"));
        tabs->setCurrentWidget(in("solveTab"));
        auto* input = in<QComboBox>("solveInput");
        input->setCurrentIndex(input->findData(slot));
        auto* wanted = in<QComboBox>("solveResult");
        wanted->setCurrentIndex(wanted->findData(int(result)));
        in<QLineEdit>("solveTarget")->setText(target);
        QTest::mouseClick(in("solveButton"), Qt::LeftButton);
    }

private Q_SLOTS:
    void init() {
        host_ = std::make_unique<FakeHost>();
        host_->hostWidget()->show();
        window_ = gainwise_open_analysis_window(*host_);
        QVERIFY(window_);
    }
    void cleanup() {
        // The window is a child of the host's widget. Resetting the host first would destroy the
        // window too, and this delete would then act on a dangling pointer.
        delete window_;
        host_.reset();
    }

    void the_window_stands_beside_its_host_and_goes_when_the_host_is_hidden() {
        QCOMPARE(window_->objectName(), QStringLiteral("analysisWindow"));
        QVERIFY(window_->isVisible());
        QCOMPARE(window_->parentWidget(), host_->hostWidget());
        QCOMPARE(gainwise_open_analysis_window(*host_), window_);  // asked again, the same window
        host_->hostWidget()->hide();
        QVERIFY(!window_->isVisible());
    }

    // Solving reads the host's inputs, follows their changes, and using the answer moves the
    // host's bar as its user would.
    void solve_works_on_the_hosts_inputs_and_moves_its_bar() {
        solveFor(Slot::purchPrice, Result::NetReturn, QStringLiteral("0"));
        QCOMPARE(in<QLabel>("solveAnswer")->text(), QStringLiteral("Purch. price, $/cwt: 67.74"));

        // A heavier calf at purchase: the same question has another answer.
        host_->setPosition(Slot::purchWt, host_->position(Slot::purchWt) + 50);
        // Only the button is pressed again: input, result and target stay as solveFor left them,
        // so a new answer can come only from the host's changed weight.
        QTest::mouseClick(in("solveButton"), Qt::LeftButton);
        const QString answer = in<QLabel>("solveAnswer")->text();
        QVERIFY2(answer != QStringLiteral("Purch. price, $/cwt: 67.74"), qPrintable(answer));

        QTest::mouseClick(in("useValueButton"), Qt::LeftButton);
        // Exactly one move, although setPosition also changed the host above.
        QCOMPARE(host_->moves.size(), std::size_t{1});
        const auto [slot, position] = host_->moves.front();
        QCOMPARE(slot, int(Slot::purchPrice));
        // Turns the bar position back into the displayed figure and compares it with the text
        // after the answer's last space. With a divisor of 100, for example, position 6774 would
        // give "67.74".
        QCOMPARE(QString::number(double(position) / kInputs[Slot::purchPrice].displayDivisor, 'f', 2),
                 answer.section(u' ', -1));
        QVERIFY(host_->opened.empty());
    }
};

}  // namespace
}  // namespace gainwise

QTEST_MAIN(gainwise::ScenarioHostTest)
#include "scenario_host_test.moc"
