// The window's market plan: kept from one session to the next (a kept plan that cannot be read is
// reported and the session goes on without one), checked before it is set, in force while it
// prices or protects something and is switched on, settled on the host's scenario; opened and
// saved from the File menu; every page follows its changes as it follows the main window's.
#include <QAction>
#include <QSignalSpy>

#include "analysis_fixture.h"
#include "model/budget.h"
#include "storage/posix_file.h"
#include "ui/analysis/analysis_page.h"
#include "ui/analysis/common/files.h"
#include "ui/analysis/common/market_plan_source.h"

using namespace gainwise;
using namespace gainwise::testing;
using gainwise::ui::AnalysisPage;
using gainwise::ui::MarketPlanSource;

namespace {

// The example of the market plan's documentation.
constexpr const char* kPlanJson =
    R"({"priceSlide": {"kind": "dollars", "baseWeight": 800, "perHundred": 27},
        "purchaseDate": "2026-10-20",
        "seasonalIndex": [1.02, 1.04, 1.06, 1.05, 1.03, 1.00, 0.99, 0.99, 0.97, 0.95, 0.96, 0.98]})";

// Reads the JSON afresh on every call, so a test may change its copy and still compare with the
// untouched example.
MarketPlan examplePlan() { return readMarketPlan(kPlanJson); }

// The folder is made first, since the kept plan's folder need not exist when a test starts.
// mkpath() also succeeds when it is already there.
void writeFile(const QString& path, const std::string& text) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    writeWholeFile(ui::localPath(path), text);
}

std::string readFile(const QString& path) { return readWholeFile(ui::localPath(path), kMaxSetupBytes); }

// A page that counts how often the window brings it up to date.
class CountingPage : public AnalysisPage {
public:
    using AnalysisPage::AnalysisPage;
    // Counts and does nothing else, so the number is exactly how many times the window called it.
    void refresh() override { ++refreshes; }
    int refreshes = 0;
};

}  // namespace

// Some tests make a MarketPlanSource of their own, others go through the window's. Both kinds
// share the file at keptFilePath(), so a second source made in the same test stands for the next
// session. What a test wants restored has to be in that file before the source is made.
class MarketPlanSourceTest : public QObject, public FakeHostFixture {
    Q_OBJECT

    QTemporaryDir files_;
    // Gives a path and creates nothing. The folder belongs to the test object and is not emptied
    // between tests, so names must not be reused carelessly: missing.json works only as long as no
    // test writes it.
    QString file(const char* name) const { return files_.filePath(QString::fromLatin1(name)); }
    // An unknown name ends the whole run through qFatal(), so callers can use the result without a
    // check for null.
    QAction* action(const char* name) {
        auto* found = window()->findChild<QAction*>(QString::fromLatin1(name));
        if (!found) qFatal("no action %s", name);
        return found;
    }

private Q_SLOTS:
    void init() { setUp(); }
    void cleanup() { tearDown(); }

    void a_plan_kept_from_the_last_session_is_restored_and_a_new_one_kept() {
        // The file comes before the source because the source takes up the kept plan while it is
        // constructed; there is no separate call to load it.
        writeFile(MarketPlanSource::keptFilePath(), kPlanJson);
        MarketPlanSource source;
        QVERIFY(source.plan() == examplePlan());
        QVERIFY(source.restoreMessage().isEmpty());
        QVERIFY(source.inForce());

        // Changes one number, 27 to 15, so the file and the next source can be told from the plan
        // restored above.
        MarketPlan cheaper = examplePlan();
        cheaper.priceSlide.perHundred = 15;
        source.setPlan(cheaper);
        // Read directly after setPlan(), with no event loop in between: the plan is on disk when
        // the call returns, not only when the session ends.
        QCOMPARE(readFile(MarketPlanSource::keptFilePath()), marketPlanJson(cheaper));
        MarketPlanSource next;  // the next session
        QVERIFY(next.plan() == cheaper);
    }

    void a_kept_plan_that_cannot_be_read_is_reported_and_the_session_goes_on_without_one_data() {
        QTest::addColumn<QByteArray>("kept");
        QTest::addColumn<QString>("reason");
        QTest::newRow("no JSON") << QByteArray("{\"priceSlide\": ") << QStringLiteral("JSON");
        QTest::newRow("a key misspelt") << QByteArray(R"({"purchaseDat": "2026-10-20"})")
                                        << QStringLiteral("purchaseDat");
        QTest::newRow("a date that does not exist")
            << QByteArray(R"({"purchaseDate": "2026-02-30"})") << QStringLiteral("purchaseDate");
        // One byte over the limit, and nothing but blanks, so the reason expected is the size and
        // not a JSON error.
        QTest::newRow("over 1 MiB") << QByteArray(kMaxSetupBytes + 1, ' ') << QStringLiteral("was not read");
    }
    // The cases share one outcome: an empty plan that is not in force, a message with both the
    // file's path and the reason, and a file left as it was.
    void a_kept_plan_that_cannot_be_read_is_reported_and_the_session_goes_on_without_one() {
        QFETCH(QByteArray, kept);
        QFETCH(QString, reason);
        writeFile(MarketPlanSource::keptFilePath(), kept.toStdString());
        MarketPlanSource source;
        QVERIFY(source.plan() == MarketPlan{});
        QVERIFY(!source.inForce());
        QVERIFY2(source.restoreMessage().contains(MarketPlanSource::keptFilePath()),
                 qPrintable(source.restoreMessage()));
        QVERIFY2(source.restoreMessage().contains(reason), qPrintable(source.restoreMessage()));
        QFile left(MarketPlanSource::keptFilePath());  // left for the user to look at
        QVERIFY(left.open(QIODevice::ReadOnly));
        // Compared byte for byte, so a source that wrote an empty plan over the unreadable file
        // would fail here.
        QCOMPARE(left.readAll(), kept);
        QVERIFY(!window()->marketPlan().inForce());  // the window opens all the same
    }

    void a_refused_plan_changes_nothing_and_says_which_key() {
        MarketPlanSource source;
        source.setPlan(examplePlan());
        // The spy is attached after the good plan is set, so the count of 0 below speaks of the
        // refused plan alone.
        QSignalSpy changed(&source, &MarketPlanSource::planChanged);
        MarketPlan bad = examplePlan();
        bad.priceSlide.baseWeight = -800;
        // setPlan() reports a refusal by throwing. QFAIL is reached only if it returns, and an
        // exception of another type is not caught here and fails the test too.
        try {
            source.setPlan(bad);
            QFAIL("a negative base weight was taken");
        } catch (const MarketPlanError& refused) {
            QVERIFY2(QString::fromUtf8(refused.what()).contains(QStringLiteral("priceSlide.baseWeight")),
                     refused.what());
        }
        QVERIFY(source.plan() == examplePlan());
        QCOMPARE(changed.count(), 0);
        // The file must still hold the good plan, so the check has to come before anything is
        // written.
        QCOMPARE(readFile(MarketPlanSource::keptFilePath()), marketPlanJson(examplePlan()));
    }

    void the_plan_is_in_force_while_it_prices_or_protects_and_is_switched_on_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("switchedOn");
        QTest::addColumn<bool>("inForce");
        QTest::newRow("no plan") << QByteArray("{}") << true << false;
        // A date by itself neither changes a price nor protects anything, so the plan stays out of
        // force although it is not empty.
        QTest::newRow("a purchase date alone") << QByteArray(R"({"purchaseDate": "2026-10-20"})") << true << false;
        QTest::newRow("a slide") << QByteArray(R"({"priceSlide": {"kind": "percent", "baseWeight": 600,
                                                 "perHundred": 5}})")
                                 << true << true;
        // Eleven months of 1 and one of 1.1: a single month that differs is enough to put the plan
        // in force.
        QTest::newRow("a season") << QByteArray(R"({"seasonalIndex": [1,1,1,1,1,1,1,1,1,1,1,1.1]})") << true << true;
        QTest::newRow("a protection") << QByteArray(R"({"protection": [{"kind": "futures", "name": "June",
                                                      "contracts": 1, "price": 250}]})")
                                      << true << true;
        QTest::newRow("a slide switched off") << QByteArray(R"({"priceSlide": {"kind": "dollars",
                                                              "baseWeight": 600, "perHundred": 10}})")
                                              << false << false;
    }
    void the_plan_is_in_force_while_it_prices_or_protects_and_is_switched_on() {
        QFETCH(QByteArray, json);
        QFETCH(bool, switchedOn);
        QFETCH(bool, inForce);
        MarketPlanSource source;
        QSignalSpy changed(&source, &MarketPlanSource::planChanged);
        source.setPlan(readMarketPlan(json.toStdString()));
        source.setSwitchedOn(switchedOn);
        QCOMPARE(source.inForce(), inForce);
        QCOMPARE(source.switchedOn(), switchedOn);
        // The optional carries the same answer as inForce(): callers get no pricing at all when
        // the plan is empty or switched off.
        QCOMPARE(source.pricingFor(host().positions()).has_value(), inForce);
        // One signal for each change, none for setting what is there already.
        QCOMPARE(changed.count(), int(json != "{}") + int(!switchedOn));
        source.setSwitchedOn(switchedOn);
        QCOMPARE(changed.count(), int(json != "{}") + int(!switchedOn));
    }

    void the_pricing_is_the_plan_settled_on_the_hosts_scenario_today() {
        MarketPlanSource source;
        source.setPlan(examplePlan());
        const Positions start = host().positions();
        const std::optional<SalePricing> pricing = source.pricingFor(start);
        QVERIFY(pricing);
        // Built from the same plan, positions and day as the source should use, so the two
        // pricings must agree in their dates and in the budgets they lead to.
        const SalePricing expected(examplePlan(), start, localToday());
        QVERIFY(pricing->referenceDate() == expected.referenceDate());
        QVERIFY(pricing->purchaseDate() == *examplePlan().purchaseDate);
        // The pricing was settled on the start positions and is now used for others. Both budgets
        // change the scenario in the same way, so a pricing that had been settled on anything else
        // would show in the net return.
        Positions heavier = start;
        heavier[Slot::penDays] += 30;
        QCOMPARE(computeBudget(heavier, &*pricing)[Result::NetReturn],
                 computeBudget(heavier, &expected)[Result::NetReturn]);
        // Makes the comparison above mean something: if computeBudget() took no notice of the
        // pricing, the two results would be equal as well.
        QVERIFY(computeBudget(heavier, &*pricing)[Result::NetReturn] != computeBudget(heavier)[Result::NetReturn]);
    }

    void open_market_plan_sets_the_plan_switched_on_and_every_page_follows_it() {
        auto* shown = new CountingPage(host(), *window());
        auto* hidden = new CountingPage(host(), *window());
        window()->addPage(shown, QStringLiteral("Shown"));
        window()->addPage(hidden, QStringLiteral("Hidden"));
        window()->tabs()->setCurrentWidget(shown);
        // Lets the work left over from adding the pages and changing the tab finish before the
        // plan changes.
        settle();
        window()->marketPlan().setPlan(examplePlan());
        // Switched off beforehand, so that the opened file has to switch the plan on again for the
        // check below to pass.
        window()->marketPlan().setSwitchedOn(false);
        settle();
        // Setting the plan and switching it off are two signals, but no event ran between them, so
        // they end in one refresh. The hidden page gets none for now.
        QCOMPARE(shown->refreshes, 1);  // once for the changes of one turn
        QCOMPARE(hidden->refreshes, 0);

        MarketPlan other = examplePlan();
        other.priceSlide.perHundred = 36;
        writeFile(file("plan.json"), marketPlanJson(other));
        // Stands in for the file dialog, which would otherwise wait for a user. It is given the
        // filter and answers with the path.
        window()->setOpenFileChooser([&](QWidget*, const QString& filter) {
            // QVERIFY2 contains a bare return, which a lambda that returns a QString cannot hold.
            // The inner lambda returns nothing, so the check can stand there; if it fails, the
            // outer one still returns its path.
            [&] { QVERIFY2(filter.startsWith(QStringLiteral("Market plans (*.json)")), qPrintable(filter)); }();
            return file("plan.json");
        });
        action("openMarketPlanAction")->trigger();
        QVERIFY(window()->marketPlan().plan() == other);
        QVERIFY(window()->marketPlan().switchedOn());
        settle();
        QCOMPARE(shown->refreshes, 2);
        window()->tabs()->setCurrentWidget(hidden);  // a page catches up when shown
        // The plan has changed several times while this page was hidden, yet it is refreshed once,
        // and at once on being shown, with no settle() needed.
        QCOMPARE(hidden->refreshes, 1);
        QVERIFY(errors_->messages.isEmpty());
    }

    void a_file_that_is_no_market_plan_is_refused_naming_it_and_the_plan_stays() {
        window()->marketPlan().setPlan(examplePlan());
        // Each case has the file's name, its text and a part of the message expected. An empty
        // text means that the file is not written, which is how the missing file is made.
        const struct {
            const char* name;
            std::string text;
            const char* says;
        } cases[] = {
            {"setup.json", R"({"vary": []})", "is not a market plan: vary"},
            {"huge.json", std::string(kMaxSetupBytes + 1, ' '), "was not read"},
            {"missing.json", {}, "Cannot read"},
        };
        for (const auto& bad : cases) {
            if (!bad.text.empty()) writeFile(file(bad.name), bad.text);
            // Replaced in every round, since the chooser refers to the case of that round. The
            // action is triggered before the round ends, so the reference still holds.
            window()->setOpenFileChooser([&](QWidget*, const QString&) { return file(bad.name); });
            action("openMarketPlanAction")->trigger();
            QCOMPARE(errors_->messages.size(), 1);
            QVERIFY2(errors_->messages.front().contains(file(bad.name)), qPrintable(errors_->messages.front()));
            QVERIFY2(errors_->messages.front().contains(QString::fromLatin1(bad.says)),
                     qPrintable(errors_->messages.front()));
            // Emptied so that the next case can again expect exactly one message.
            errors_->messages.clear();
            QVERIFY(window()->marketPlan().plan() == examplePlan());
        }
    }

    void save_market_plan_writes_the_plan_as_the_command_line_reads_it() {
        window()->marketPlan().setPlan(examplePlan());
        QString suggested;
        window()->setSaveFileChooser([&](QWidget*, const QString& name) {
            suggested = name;
            return file("saved.json");
        });
        action("saveMarketPlanAction")->trigger();
        QCOMPARE(suggested, QStringLiteral("Gainwise market plan.json"));
        // The saved file is read back and compared as a plan, so its layout may change as long as
        // its meaning does not.
        QVERIFY(readMarketPlan(readFile(file("saved.json"))) == examplePlan());
        // Every page's File menu has both, whatever page is in front.
        for (int tab = 0; tab < window()->tabs()->count(); ++tab) {
            window()->tabs()->setCurrentIndex(tab);
            QVERIFY(action("openMarketPlanAction")->isEnabled());
            QVERIFY(action("saveMarketPlanAction")->isEnabled());
        }
    }
};

QTEST_MAIN(MarketPlanSourceTest)
#include "market_plan_source_test.moc"
