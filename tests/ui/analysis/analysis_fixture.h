// What the analysis window's tests share: a fake host that stands in for the main window, the
// window's pages and controls as a test reaches them, and the set-up and clean-up around a test.
// A tab's tests link the analysis module and this, not the main window; main_window_fixture.h
// puts the window beside the real main window for the tests whose subject is the two together.
#pragma once

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "../../model/positions_fixtures.h"
#include "../../model/settings_fixtures.h"
#include "../widget_fixture.h"
#include "model/inputs.h"
#include "model/market_plan.h"
#include "model/model.h"
#include "storage/scenario_record.h"
#include "ui/analysis/analysis_window.h"
#include "ui/analysis/common/market_plan_source.h"
#include "ui/kit/scenario_host.h"

namespace gainwise::testing {

// The README's example plan: a short hedge, a put and LRP on the startup scenario's 100 head, sold
// at about 840 lb, with the basis $2 under.
inline MarketPlan protectionExamplePlan() {
    return readMarketPlan(R"({"purchaseDate": "2026-10-20", "expectedBasis": -2,
 "protection": [
   {"kind": "futures", "name": "June futures", "contracts": 1, "price": 78, "commission": 20},
   {"kind": "put", "name": "June put", "contracts": 1, "strike": 76, "premium": 2.1, "commission": 20},
   {"kind": "lrp", "name": "LRP 97", "cattle": "steers", "targetWeight": 850, "coveragePrice": 76,
    "expectedEndingValue": 78, "costPerCwt": 1.9, "endDate": "2027-04-01"}]})");
}

// A host the test drives: the positions it sets, a data file, the bar moves and openings asked
// of it, and a widget to stand beside, with the case label a printed page takes its title from.
class FakeHost : public ui::ScenarioHost {
public:
    explicit FakeHost(FormatSettings settings = dollarsWithParentheses(),
                      std::string dataFile = "/nonexistent/gainwise-fake-host/scenarios.dat")
        : settings_(std::move(settings)), path_(std::move(dataFile)) {
        widget_.resize(800, 600);
        caseLabel_ = new QLabel(QStringLiteral("Default Screen"), &widget_);
        caseLabel_->setObjectName(QStringLiteral("caseLabel"));
    }

    Positions positions() const override { return positions_; }
    std::int32_t position(int slot) const override { return positions_[static_cast<std::size_t>(slot)]; }
    const FormatSettings& formatSettings() const override { return settings_; }
    const std::string& scenarioFilePath() const override { return path_; }
    void setScenarioFilePath(std::string path) { path_ = std::move(path); }
    void moveBarAsUser(int slot, std::int32_t position) override {
        moves.emplace_back(slot, position);
        setPosition(slot, position);
    }
    void openOnScreen(const ScenarioRecord& record) override { opened.push_back(record.name); }
    ui::ScenarioEvents& scenarioEvents() override { return events_; }
    QWidget* hostWidget() override { return &widget_; }
    QRect outputPanelRect() const override { return {}; }

    // The user changes an input in the host.
    void setPosition(int slot, std::int32_t position) {
        positions_[static_cast<std::size_t>(slot)] = position;
        Q_EMIT events_.inputsChanged();
    }
    // The value of an input as its box would take it ("85.5" for the purchase price).
    void setValue(int slot, double value) {
        setPosition(slot, positionFromValue(value, kInputs[static_cast<std::size_t>(slot)].displayDivisor));
    }

    std::vector<std::pair<int, std::int32_t>> moves;
    std::vector<std::string> opened;

private:
    Positions positions_ = startupPositions();
    FormatSettings settings_;
    std::string path_;
    ui::ScenarioEvents events_;
    QWidget widget_;
    QLabel* caseLabel_ = nullptr;
};

// The window's pages and controls as a test reaches them.
class AnalysisFixture {
public:
    virtual ~AnalysisFixture() = default;

protected:
    // The analysis window, open: opened again when the test closed it.
    virtual ui::AnalysisWindow* window() = 0;

    // What the window keeps between sessions (the market plan, the risk setup) goes to a folder of
    // the tests' own, never the user's: a test that chose a temporary folder keeps it. Each test
    // starts with no market plan kept.
    static void keepSettingsApart() {
        static QTemporaryDir folder;
        if (!qEnvironmentVariable("XDG_CONFIG_HOME").startsWith(QDir::tempPath()))
            qputenv("XDG_CONFIG_HOME", folder.path().toLocal8Bit());
        QFile::remove(ui::MarketPlanSource::keptFilePath());
    }

    // The pages follow the host once a turn of the event loop: before the user sees the window
    // again they have caught up.
    static void settle() { QCoreApplication::sendPostedEvents(); }

    // The page of this type, in front and caught up with the host.
    template <class Page>
    Page* page() {
        ui::AnalysisWindow* analysis = window();
        auto* found = analysis->findChild<Page*>();
        if (!found) qFatal("no page of type %s in the analysis window", Page::staticMetaObject.className());
        analysis->tabs()->setCurrentWidget(found);
        settle();
        return found;
    }

    // A control of the window by its object name.
    template <class T = QWidget>
    T* in(const char* name) {
        T* found = window()->findChild<T*>(QString::fromLatin1(name));
        if (!found) qFatal("no control named %s in the analysis window", name);
        return found;
    }

    // Types into a box and ends the edit with Enter, as a user does.
    void typeAndEnter(const char* field, const QString& text) { typeAndEnter(in<QLineEdit>(field), text); }
    void typeAndEnter(QLineEdit* edit, const QString& text) {
        edit->setFocus();
        if (text.isEmpty())
            emptyBox(edit);
        else
            replaceText(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
    }

    // Chooses the item with this data (a slot, a Result) in a choice box, as the user does.
    void chooseItem(const char* box, int data) {
        auto* choice = in<QComboBox>(box);
        choice->setCurrentIndex(choice->findData(data));
    }
};

// The analysis window on a FakeHost. A test class calls setUp() from init() and tearDown() from
// cleanup(), which fails the test on an error it left unchecked.
class FakeHostFixture : public AnalysisFixture {
protected:
    void setUp() {
        keepSettingsApart();
        errors_ = std::make_unique<RecordedErrors>();
        startAgain(dollarsWithParentheses());
    }
    void tearDown() {
        const QStringList left = errors_->messages;
        delete window_;
        window_ = nullptr;
        host_.reset();
        errors_.reset();
        QVERIFY2(left.isEmpty(), qPrintable(left.join(QLatin1Char('|'))));
    }
    // A new host with these settings, and no window yet (the errors recorded stay).
    void startAgain(FormatSettings settings) {
        delete window_;
        window_ = nullptr;
        host_ = std::make_unique<FakeHost>(std::move(settings));
        host_->hostWidget()->show();
    }
    ui::AnalysisWindow* window() override {
        if (!window_ || !window_->isVisible())
            window_ = static_cast<ui::AnalysisWindow*>(gainwise_open_analysis_window(*host_));
        return window_;
    }
    FakeHost& host() { return *host_; }

    std::unique_ptr<FakeHost> host_;
    std::unique_ptr<RecordedErrors> errors_;
    ui::AnalysisWindow* window_ = nullptr;
};

}  // namespace gainwise::testing
