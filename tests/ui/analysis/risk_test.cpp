// The Risk tab: its figures are the risk engine's, typed values are read as the boxes read them,
// it follows the main window off the window's thread, a run can be cancelled or replaced, the
// setup goes to and from JSON files and is kept for the next session, and what it gives out.
#include <QAbstractButton>
#include <QChartView>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTabWidget>
#include <QTemporaryDir>

#include "analysis_fixture.h"
#include "model/csv.h"
#include "model/risk.h"
#include "model/risk_prices.h"
#include "model/risk_setup.h"
#include "ui/analysis/common/captions.h"
#include "ui/analysis/common/choice_boxes.h"
#include "ui/analysis/common/typed_values.h"
#include "ui/analysis/risk/risk_setup_editor.h"
#include "ui/analysis/risk/risk_tab.h"

using namespace gainwise;
using namespace gainwise::testing;
using gainwise::ui::AnalysisWindow;
using gainwise::ui::RiskTab;

namespace {

// Goes both into the tab's seed box and into expectedSetup(), so that the tab and a direct call of
// the engine draw the same trials. With a different seed in either place the exact comparisons of
// figures would fail.
constexpr std::uint64_t kSeed = 20261216;

// Counts and the seed are compared with QCOMPARE, which prints both values on a mismatch. The
// computed figures go through == inside QVERIFY, so that a difference in the last bit fails;
// QCOMPARE on two plain doubles would let a tiny relative difference pass.
void compareFigures(const RiskFigures& shown, const RiskFigures& engine) {
    QCOMPARE(shown.trials, engine.trials);
    QCOMPARE(shown.faulted, engine.faulted);
    QCOMPARE(shown.seed, engine.seed);
    QVERIFY(shown.result == engine.result);
    // Bit for bit: the same setup and seed give the same figures.
    QVERIFY(shown.probabilityOfProfit == engine.probabilityOfProfit);
    QVERIFY(shown.meanLoss == engine.meanLoss);
    QVERIFY(shown.mean == engine.mean);
    QVERIFY(shown.sd == engine.sd);
    QVERIFY(shown.percentiles == engine.percentiles);
}

}  // namespace

// The tests work the tab through its controls, as a user would, then work out the expected answer
// apart from it. A typical one calls setUpSellingPriceNormal(), then runAndWait(), and compares
// risk()->results() with runRisk(expectedSetup(...)). The numbers handed to the two helpers must
// agree, since nothing else ties the form to the expected setup. Tests that start a second session
// ask for the tab again with risk() instead of going on with the pointer they had.
class RiskTest : public QObject, public FakeHostFixture {
    Q_OBJECT

    QTemporaryDir config_;

    RiskTab* risk() { return page<RiskTab>(); }
    // A control of the Risk tab, in front.
    template <class T = QWidget>
    T* in(const char* name) {
        // findChild matches the type as well as the name, so a control named right but asked for
        // as another class counts as missing. qFatal then ends the whole test program, which is
        // why callers use the result without checking it for null.
        T* found = risk()->findChild<T*>(QString::fromLatin1(name));
        if (!found) qFatal("no control named %s in the Risk tab", name);
        return found;
    }
    // Return finishes the edit: QLineEdit emits editingFinished on it, which changing the text
    // alone does not do. So a value is taken up, or refused, before the next statement of the test
    // looks at the tab.
    void type(QLineEdit* field, const QString& text) {
        field->setFocus();
        replaceText(field, text);
        QTest::keyClick(field, Qt::Key_Return);
    }
    // The selling price normal around its value on screen, a known seed and number of trials.
    void setUpSellingPriceNormal(int trials, const QString& mean, const QString& sd) {
        RiskTab* tab = risk();
        // Relies on the form a session starts with when no setup is kept: one row, varying the
        // selling price. A form restored from an earlier test could have other rows and would stop
        // here, hence the removal of the kept file in init().
        QCOMPARE(tab->editor().inputCount(), 1);
        QCOMPARE(ui::chosenSlot(tab->editor().inputChoice(0)), Slot::sellPrice);
        // The shape comes before the values because it decides which value fields the row shows:
        // two for a normal, three for a triangular. The item is looked up by the enum's number, so
        // the order of the list does not matter.
        tab->editor().shapeChoice(0)->setCurrentIndex(
            tab->editor().shapeChoice(0)->findData(int(DistributionShape::Normal)));
        type(tab->editor().valueField(0, 0), mean);
        type(tab->editor().valueField(0, 1), sd);
        in<QSpinBox>("riskTrials")->setValue(trials);
        type(in<QLineEdit>("riskSeed"), QString::number(kSeed));
    }
    // Presses Run and waits for the run to end.
    void runAndWait() {
        // The spy must exist before the click, because a refused run emits runEnded during the
        // click itself. Made afterwards, it would miss that signal and the wait below would last
        // its full 30 seconds.
        QSignalSpy ended(risk(), &RiskTab::runEnded);
        QTest::mouseClick(in<QPushButton>("riskRun"), Qt::LeftButton);
        // wait() answers only to a signal that arrives after it is called, so one already counted
        // has to be looked for first.
        QVERIFY(ended.count() > 0 || ended.wait(30000));
        QVERIFY(!risk()->running());
    }
    // The setup the tab should have built from what setUpSellingPriceNormal() typed. The base is
    // read from the host at the moment of the call, so call this after the last change to the
    // scenario. The mean and standard deviation are in dollars while the positions are in steps of
    // the bars; a normal uses two of the three parameters, so the last stays 0.
    RiskSetup expectedSetup(double mean, double sd, int trials) {
        RiskSetup setup;
        setup.base = host().positions();
        setup.inputs = {{Slot::sellPrice, {DistributionShape::Normal, mean, sd, 0}}};
        setup.trials = trials;
        setup.seed = kSeed;
        return setup;
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(config_.isValid());
        // Programs that keep to the XDG convention take the user's configuration folder from this
        // variable. It is set once, before the first init() asks for configFilePath(), so that the
        // setups kept by these tests go to the temporary folder and leave the user's own alone.
        qputenv("XDG_CONFIG_HOME", config_.path().toLocal8Bit());
    }
    void init() {
        // Before setUp(), since a session restores the kept setup as it starts. Left in place, the
        // rows and trials of one test would turn up in the next. Where there is no such file,
        // remove() returns false and does nothing.
        QFile::remove(RiskTab::configFilePath());
        setUp();
    }
    void cleanup() { tearDown(); }

    void a_new_row_starts_around_the_value_on_screen() {
        RiskTab* tab = risk();
        // Positions are whole steps of a bar, and the divisor turns them into the number shown:
        // with a divisor of 100, position 8050 is 80.5. The cast to double keeps the fraction,
        // which a division of integers would cut to 80.
        const auto screenValue = [&](int slot) {
            return host().positions()[static_cast<std::size_t>(slot)] /
                   static_cast<double>(ui::inputSpec(slot).displayDivisor);
        };
        // Reads the field by the host's regional settings, as the tab does. value() on an empty
        // optional throws, so a field that holds no number fails the test instead of being
        // compared as some default.
        const auto valueOf = [&](int row, int which) {
            return ui::readNumber(tab->editor().valueField(row, which)->text(), host().formatSettings()).value.value();
        };
        QCOMPARE(valueOf(0, 0), screenValue(Slot::sellPrice));  // the mean
        QTest::mouseClick(in<QPushButton>("riskAddInput"), Qt::LeftButton);
        QCOMPARE(tab->editor().inputCount(), 2);
        // Which input the new row picks is left open: the test reads it off the row and asks only
        // that it is not the selling price, which the first row has already.
        const int slot = ui::chosenSlot(tab->editor().inputChoice(1));
        QVERIFY(slot != Slot::sellPrice);
        tab->editor().shapeChoice(1)->setCurrentIndex(
            tab->editor().shapeChoice(1)->findData(int(DistributionShape::Triangular)));
        // One end may coincide with the value on screen but not both: 80, 80, 85 passes, while 80,
        // 80, 80 passes the first checks and fails the strict comparison of maximum with minimum
        // below.
        QVERIFY(valueOf(1, 0) <= screenValue(slot));
        QCOMPARE(valueOf(1, 1), screenValue(slot));  // most likely
        QVERIFY(valueOf(1, 2) >= screenValue(slot));
        QVERIFY(valueOf(1, 2) > valueOf(1, 0));
        // The Remove buttons of the rows share one name, so the last one found is pressed, that of
        // the row just added. The count is then polled, which also passes if the row goes only
        // once the event loop has run.
        QTest::mouseClick(tab->findChildren<QPushButton*>(QStringLiteral("riskRemoveInput")).constLast(),
                          Qt::LeftButton);
        QTRY_COMPARE(tab->editor().inputCount(), 1);
    }

    void a_run_with_the_selling_price_normal_gives_the_engines_figures() {
        // The bar of the selling price counts hundredths of a dollar, so position 8050 is a mean
        // of 80.5.
        const double mean = host().positions()[Slot::sellPrice] / 100.0;
        setUpSellingPriceNormal(5000, QString::number(mean), QStringLiteral("6.5"));
        // A level above 0 asks for the risk-rated prices as well; the tests that set it to 0 get
        // none. The same 70 must be handed to riskRatedPrices() below.
        in<QSpinBox>("riskLevel")->setValue(70);
        runAndWait();
        // From here on the engine is called directly with a setup built by the test, not one taken
        // from the tab. A wrong reading of a box would therefore show as a difference in the
        // figures.
        const RiskSetup setup = expectedSetup(mean, 6.5, 5000);
        const std::optional<RiskRun> engine = runRisk(setup);
        QVERIFY(engine);
        const auto& results = risk()->results();
        QVERIFY(results);
        QCOMPARE(results->setup.base, setup.base);
        compareFigures(results->run.figures, engine->figures);
        QCOMPARE(results->run.netReturns, engine->netReturns);
        // The risk-rated prices and the tornado are the engine's too.
        const std::optional<RiskRatedPrices> prices = riskRatedPrices(setup, 70);
        QVERIFY(prices && results->prices);
        QVERIFY(results->prices->purchase == prices->purchase);
        QVERIFY(results->prices->sale == prices->sale);
        const std::vector<TornadoBar> bars = tornado(setup);
        QCOMPARE(results->tornado.size(), bars.size());
        QVERIFY(results->tornado[0].atP10 == bars[0].atP10 && results->tornado[0].atP90 == bars[0].atP90);
        // The figures as the labels show them.
        const auto lines = risk()->figureLines();
        // Looks a caption up by its beginning, since some go on after the words given here. A
        // caption that is not there yields "(missing)", so the failure prints as a plain mismatch
        // of texts.
        const auto line = [&](const QString& caption) {
            for (const auto& [c, v] : lines)
                if (c.startsWith(caption)) return v;
            return QStringLiteral("(missing)");
        };
        const FormatSettings& settings = host().formatSettings();
        QCOMPARE(line(QStringLiteral("Mean of")), ui::resultText(Result::NetReturn, *engine->figures.mean, settings));
        // Index 3 of the percentiles is the median; the CSV test takes the 95th from index 6.
        QCOMPARE(line(QStringLiteral("Median")),
                 ui::resultText(Result::NetReturn, *engine->figures.percentiles[3], settings));
        QCOMPARE(line(QStringLiteral("Seed")), QString::number(kSeed));
        QVERIFY(risk()->findChild<QLabel*>(QStringLiteral("riskFigure3"))->text().endsWith(QStringLiteral(" %")));
    }

    void a_value_outside_the_bar_or_not_a_number_is_refused_with_the_boxs_message() {
        const FormatSettings& settings = host().formatSettings();
        // The expected refusals come from the functions that read the boxes, so their wording is
        // not repeated here. Field 0 is the mean, held to the range of the selling price's bar:
        // 5000 lies above it and -1 below. Field 1 is the standard deviation, read as a number
        // alone, which "6x" is not.
        const struct {
            int field;
            QString typed;
            QString refusal;
        } cases[] = {
            {0, QStringLiteral("5000"), ui::readInputValue(QStringLiteral("5000"), Slot::sellPrice, settings).refusal},
            {0, QStringLiteral("-1"), ui::readInputValue(QStringLiteral("-1"), Slot::sellPrice, settings).refusal},
            {1, QStringLiteral("6x"), ui::readNumber(QStringLiteral("6x"), settings).refusal},
        };
        for (const auto& c : cases) {
            RiskTab* tab = risk();
            QVERIFY(!c.refusal.isEmpty());
            QLineEdit* field = tab->editor().valueField(0, c.field);
            const QString before = field->text();
            type(field, c.typed);
            const QString message = in<QLabel>("riskMessage")->text();
            // Only the end is compared, which leaves the tab free to put words of its own before
            // the refusal. The same full message must also be the field's accessible description,
            // so that a screen reader gives the reason at the box concerned.
            QVERIFY2(message.endsWith(c.refusal), qPrintable(message));
            QCOMPARE(field->accessibleDescription(), message);
            // Run refuses too, and starts nothing.
            QSignalSpy ended(tab, &RiskTab::runEnded);
            QTest::mouseClick(in<QPushButton>("riskRun"), Qt::LeftButton);
            // A refused run still emits runEnded, once and before the click returns, so no wait is
            // needed. Code that waits for the signal is thus not left hanging. results() stays
            // empty because no run has succeeded since init().
            QCOMPARE(ended.count(), 1);
            QVERIFY(!tab->running());
            QVERIFY(!tab->results());
            // Typing the old text back must clear both the message and the description; it also
            // gives the next case a valid form to start from.
            type(field, before);
            QVERIFY(in<QLabel>("riskMessage")->text().isEmpty());
            QVERIFY(field->accessibleDescription().isEmpty());
        }
    }

    void a_distribution_that_makes_no_sense_is_refused_with_its_reason() {
        RiskTab* tab = risk();
        tab->editor().shapeChoice(0)->setCurrentIndex(
            tab->editor().shapeChoice(0)->findData(int(DistributionShape::Triangular)));
        // Each of the three is a number the box accepts by itself. Only together do they fail, as
        // the minimum of 90 lies above the mode of 80, so the refusal has to come from the check
        // of the whole distribution.
        type(tab->editor().valueField(0, 0), QStringLiteral("90"));
        type(tab->editor().valueField(0, 1), QStringLiteral("80"));
        type(tab->editor().valueField(0, 2), QStringLiteral("95"));
        QVERIFY2(in<QLabel>("riskMessage")->text().contains(QStringLiteral("triangular needs min")),
                 qPrintable(in<QLabel>("riskMessage")->text()));
    }

    void a_change_on_the_host_runs_again_and_the_figures_follow() {
        setUpSellingPriceNormal(2000, QStringLiteral("80"), QStringLiteral("5"));
        in<QSpinBox>("riskLevel")->setValue(0);
        runAndWait();
        // Kept as a copy: results() gives a reference to what the tab holds, and the next run
        // replaces that.
        const RiskFigures before = risk()->results()->run.figures;
        // Made after the first run has ended, so it counts only what the changes on the host set
        // off. The two steps below follow each other without a turn of the event loop, and the
        // count of 1 at the end shows that they were gathered into one run.
        QSignalSpy ended(risk(), &RiskTab::runEnded);
        // Two steps in one go: one run for both, on the scenario after the second.
        for (int step = 0; step < 2; ++step)
            host().setPosition(Slot::purchPrice, host().position(Slot::purchPrice) + 1);  // an arrow of its bar
        QVERIFY(ended.wait(30000));
        const auto& results = risk()->results();
        QCOMPARE(results->setup.base, host().positions());
        compareFigures(results->run.figures, runRisk(expectedSetup(80, 5, 2000))->figures);
        // Dearer cattle must move the mean net return. This tells new figures apart from the old
        // ones left standing.
        QVERIFY(results->run.figures.mean != before.mean);
        QCOMPARE(ended.count(), 1);
    }

    void cancel_stops_the_run_and_keeps_the_last_figures() {
        setUpSellingPriceNormal(1000, QStringLiteral("80"), QStringLiteral("5"));
        in<QSpinBox>("riskLevel")->setValue(0);
        runAndWait();
        const RiskFigures kept = risk()->results()->run.figures;
        // The largest number of trials the engine takes, so that the run is still at work when
        // Cancel is pressed. A short run could end first, and the checks of running() and of the
        // progress bar would then fail.
        in<QSpinBox>("riskTrials")->setValue(kMostRiskTrials);
        in<QSpinBox>("riskLevel")->setValue(70);  // the risk-rated prices run the trials again
        QTest::mouseClick(in<QPushButton>("riskRun"), Qt::LeftButton);
        QVERIFY(risk()->running());
        QVERIFY(in<QPushButton>("riskCancel")->isEnabled());
        // Polled, as the bar need not be up as soon as the click returns. Events are handled
        // meanwhile, so the run has to outlast this wait too.
        QTRY_VERIFY(in<QProgressBar>("riskProgress")->isVisible());
        QTest::mouseClick(in<QPushButton>("riskCancel"), Qt::LeftButton);
        // Checked right after the click, with no wait between: to the tab a cancelled run is over
        // at once, whatever its thread is still doing.
        QVERIFY(!risk()->running());
        QVERIFY(!in<QProgressBar>("riskProgress")->isVisible());
        QVERIFY(in<QLabel>("riskStatus")->text().startsWith(QStringLiteral("Cancelled")));
        // The figures are still those of the 1000 trials, although the box now holds the largest
        // number.
        compareFigures(risk()->results()->run.figures, kept);
    }

    void a_new_run_drops_the_one_it_replaces() {
        setUpSellingPriceNormal(kMostRiskTrials, QStringLiteral("80"), QStringLiteral("5"));
        in<QSpinBox>("riskLevel")->setValue(0);
        QSignalSpy ended(risk(), &RiskTab::runEnded);
        QTest::mouseClick(in<QPushButton>("riskRun"), Qt::LeftButton);
        // The first run is still going when the number of trials changes and Run is pressed again.
        // The two runs differ in their trials, so the 500 in the results tells which of them
        // delivered.
        in<QSpinBox>("riskTrials")->setValue(500);
        QTest::mouseClick(in<QPushButton>("riskRun"), Qt::LeftButton);
        QVERIFY(ended.wait(30000));
        QCOMPARE(risk()->results()->run.figures.trials, 500);
        // Whatever the first run posts later is dropped.
        QTest::qWait(0);
        // Still one signal: the replaced run neither announces an end of its own nor overwrites
        // the figures of the second.
        QCOMPARE(ended.count(), 1);
        QCOMPARE(risk()->results()->run.figures.trials, 500);
    }

    void a_setup_saved_opens_again_and_the_last_one_is_restored_in_the_next_session() {
        RiskTab* tab = risk();
        setUpSellingPriceNormal(3000, QStringLiteral("81.5"), QStringLiteral("4.25"));
        QTest::mouseClick(in<QPushButton>("riskAddInput"), Qt::LeftButton);
        tab->editor().inputChoice(1)->setCurrentIndex(tab->editor().inputChoice(1)->findData(Slot::pasGain));
        tab->editor().shapeChoice(1)->setCurrentIndex(
            tab->editor().shapeChoice(1)->findData(int(DistributionShape::Uniform)));
        QTest::mouseClick(in<QPushButton>("riskAddCorrelation"), Qt::LeftButton);
        type(tab->findChild<QLineEdit*>(QStringLiteral("riskRho")), QStringLiteral("0.3"));
        in<QSpinBox>("riskLevel")->setValue(65);
        // Empty when a box holds something the form refuses, so the check below also shows that
        // everything typed above was accepted. This form is what the file, the reopened screen and
        // the next session are each compared with.
        const std::optional<RiskSetupForm> saved = tab->editor().readForm();
        QVERIFY(saved);
        QCOMPARE(saved->inputs.size(), std::size_t{2});
        QCOMPARE(saved->correlations.size(), std::size_t{1});

        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("setup.json"));
        // Stands in for the file dialog, which would otherwise wait for a user. The function holds
        // the path by reference, so the path must live as long as the action may call it.
        window()->setSaveFileChooser([&](QWidget*, const QString&) { return path; });
        window()->findChild<QAction*>(QStringLiteral("saveRiskSetupAction"))->trigger();
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const RiskSetupForm written = readRiskSetupForm(file.readAll().toStdString());
        // Both forms are turned into JSON and compared as text, which covers each part that a
        // setup file can hold in one comparison and shows the difference when it fails.
        QCOMPARE(riskSetupJson(written), riskSetupJson(*saved));

        // Changed on screen, then opened again.
        tab->editor().removeInput(1);
        tab->editor().removeCorrelation(0);
        type(in<QLineEdit>("riskSeed"), QStringLiteral("7"));
        window()->setOpenFileChooser([&](QWidget*, const QString&) { return path; });
        window()->findChild<QAction*>(QStringLiteral("openRiskSetupAction"))->trigger();
        QCOMPARE(riskSetupJson(*tab->editor().readForm()), riskSetupJson(*saved));

        // The next session finds it.
        QVERIFY(QFile::exists(RiskTab::configFilePath()));
        startAgain(dollarsWithParentheses());
        QCOMPARE(riskSetupJson(*risk()->editor().readForm()), riskSetupJson(*saved));
    }

    void an_unreadable_setup_is_an_error_and_changes_nothing() {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("bad.json"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Well-formed JSON, so the refusal comes from reading its meaning: the normal distribution
        // has no "sd", and "colour" is not part of a setup.
        file.write(R"({"vary": [{"input": "sellPrice", "distribution": "normal", "mean": 80}], "colour": 1})");
        // Closing writes out what QFile still holds in its buffer; the tab opens the same path
        // next and must find the whole text.
        file.close();
        const std::string before = riskSetupJson(*risk()->editor().readForm());
        window()->setOpenFileChooser([&](QWidget*, const QString&) { return path; });
        window()->findChild<QAction*>(QStringLiteral("openRiskSetupAction"))->trigger();
        QCOMPARE(errors_->messages.size(), 1);
        QVERIFY2(errors_->messages[0].contains(path), qPrintable(errors_->messages[0]));
        // This error was expected and has been checked, so it is taken off the list, leaving there
        // only those nobody asked for.
        errors_->messages.clear();
        QCOMPARE(riskSetupJson(*risk()->editor().readForm()), before);
    }

    // A setup that draws the futures price of the sale day needs a market plan, which this tab
    // does not hold: opening one is refused and leaves the form as it was.
    void a_setup_drawing_a_market_price_is_refused_and_changes_nothing() {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("futures.json"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Complete apart from its input: the normal has both its mean and its sd, so the draw of
        // futuresAtSale is the one ground for refusing it.
        file.write(R"({"vary": [{"input": "futuresAtSale", "distribution": "normal", "mean": 80, "sd": 6}]})");
        file.close();
        const std::string before = riskSetupJson(*risk()->editor().readForm());
        window()->setOpenFileChooser([&](QWidget*, const QString&) { return path; });
        window()->findChild<QAction*>(QStringLiteral("openRiskSetupAction"))->trigger();
        QCOMPARE(errors_->messages,
                 QStringList{QStringLiteral("The setup draws futuresAtSale, which needs a market plan: run it with "
                                            "gainwise-cli risk --plan")});
        errors_->messages.clear();
        QCOMPARE(riskSetupJson(*risk()->editor().readForm()), before);
    }

    // A setup is small: a file of more than 1 MiB, however valid, is refused before it is read,
    // whether the user opens it or it is the setup kept from the last session.
    void a_setup_file_over_a_mebibyte_is_refused_unread() {
        // JSON allows blanks between its parts, so the padding leaves the text valid and the size
        // alone can be the reason for refusal. With 14 characters before the blanks and 1 after,
        // the file has 1,048,576 + 15 = 1,048,591 bytes, just over the limit.
        const QByteArray large = QByteArray(R"({"trials": 500)") + QByteArray(1 << 20, ' ') + "}";
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("large.json"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(large);
        file.close();
        const std::string before = riskSetupJson(*risk()->editor().readForm());
        window()->setOpenFileChooser([&](QWidget*, const QString&) { return path; });
        window()->findChild<QAction*>(QStringLiteral("openRiskSetupAction"))->trigger();
        QCOMPARE(errors_->messages, QStringList{path + QStringLiteral(" is larger than 1 MiB; it was not read")});
        errors_->messages.clear();
        QCOMPARE(riskSetupJson(*risk()->editor().readForm()), before);

        // QFile::copy neither makes folders nor overwrites a file. The folder is therefore made
        // first, and the copy also needs that no setup has been kept yet in this session, which
        // init() and the refused opening see to.
        QVERIFY(QDir().mkpath(QFileInfo(RiskTab::configFilePath()).absolutePath()));
        QVERIFY(QFile::copy(path, RiskTab::configFilePath()));
        startAgain(dollarsWithParentheses());
        // At the start of a session the refusal appears as the editor's message, not as an error
        // of its own, and it names the kept file.
        QCOMPARE(risk()->editor().message(), QStringLiteral("The last risk setup (") + RiskTab::configFilePath() +
                                                 QStringLiteral(") was not restored: ") + RiskTab::configFilePath() +
                                                 QStringLiteral(" is larger than 1 MiB; it was not read"));
        // The trials from the large file must not have reached the form.
        QCOMPARE(riskSetupJson(*risk()->editor().readForm()).find("\"trials\": 500"), std::string::npos);
    }

    void csv_copy_and_print_give_the_figures() {
        AnalysisWindow* analysis = window();
        // Called for its effect: it brings the Risk tab to the front, and the action that saves a
        // setup is enabled only while that tab is showing. Index 0 is another tab, where the
        // action must be off; setUpSellingPriceNormal() then comes back through risk().
        risk();
        QVERIFY(analysis->findChild<QAction*>(QStringLiteral("saveRiskSetupAction"))->isEnabled());
        analysis->tabs()->setCurrentIndex(0);
        QVERIFY(!analysis->findChild<QAction*>(QStringLiteral("saveRiskSetupAction"))->isEnabled());
        setUpSellingPriceNormal(1000, QStringLiteral("80"), QStringLiteral("5"));
        in<QSpinBox>("riskLevel")->setValue(0);
        runAndWait();
        const RiskFigures& f = risk()->results()->run.figures;
        // Records end in CR LF, and numbers are written by shortestNumber(), not in the regional
        // format the labels use. A varied input is one record: its name, then the shape and its
        // parameters joined by colons, as in normal:80:5.
        const QString csv = QString::fromStdString(risk()->csvText());
        const QStringList rows = csv.split(QStringLiteral("\r\n"));
        QCOMPARE(rows.first(), QStringLiteral("figure,value"));
        for (const QString& row :
             {QStringLiteral("vary sellPrice,normal:80:5"), QStringLiteral("trials,1000"),
              QStringLiteral("seed,%1").arg(kSeed),
              QStringLiteral("probabilityOfProfit,") + QString::fromStdString(shortestNumber(*f.probabilityOfProfit)),
              QStringLiteral("mean,") + QString::fromStdString(shortestNumber(*f.mean)),
              QStringLiteral("percentile 95,") + QString::fromStdString(shortestNumber(*f.percentiles[6]))})
            QVERIFY2(rows.contains(row), qPrintable(row + QStringLiteral(" not in\n") + csv));
        // The level is 0, so records for risk-rated prices are left out altogether, not written
        // with empty values.
        QVERIFY(!csv.contains(QStringLiteral("riskRated")));

        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("risk.csv"));
        analysis->setSaveFileChooser([&](QWidget*, const QString&) { return path; });
        analysis->saveAsCsv();
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(file.readAll()), csv);

        QVERIFY(risk()->clipboardText().contains(QStringLiteral("Probability of a profit\t")));
        // The page: text at the top, the charts below.
        QImage page(850, 1100, QImage::Format_RGB32);
        // A new QImage holds whatever was in its memory. Filled with white first, each pixel of
        // another colour is known to come from the page.
        page.fill(Qt::white);
        {
            // The painter has a block of its own so that it has finished with the image before the
            // pixels are read.
            QPainter painter(&page);
            risk()->printedPage().draw(painter);
        }
        // Looks through the pixel rows from top up to but not including bottom, and stops at the
        // first pixel that is not white. It tells that something was drawn in the band, not what.
        auto inked = [&](int top, int bottom) {
            for (int y = top; y < bottom; ++y)
                for (int x = 0; x < page.width(); ++x)
                    if (page.pixel(x, y) != qRgb(255, 255, 255)) return true;
            return false;
        };
        QVERIFY(inked(0, 100));
        QVERIFY(inked(700, 1100));
    }

    // At 1024x768 the boxes once showed "5.50" for 275.50, and nothing said which box was which.
    void every_value_box_shows_its_widest_value_whole_under_its_caption_data() {
        // One record for each case: the input varied, the shape, then the captions and the typed
        // texts in the order of the boxes. The triangular case fills all three boxes of a row,
        // which leaves each the least width.
        QTest::addColumn<int>("slot");
        QTest::addColumn<int>("shape");
        QTest::addColumn<QStringList>("captions");
        QTest::addColumn<QStringList>("typed");
        QTest::newRow("selling price, normal")
            << int{Slot::sellPrice} << int(DistributionShape::Normal) << QStringList{"Mean", "Standard deviation"}
            << QStringList{"275.50", "13.75"};
        QTest::newRow("selling price, uniform, to the box's highest value")
            << int{Slot::sellPrice} << int(DistributionShape::Uniform) << QStringList{"Minimum", "Maximum"}
            << QStringList{"999.9999", "1000"};
        QTest::newRow("purchase weight, triangular")
            << int{Slot::purchWt} << int(DistributionShape::Triangular) << QStringList{"Minimum", "Mode", "Maximum"}
            << QStringList{"300.0001", "650.5", "999.9999"};
        QTest::newRow("purchase price, normal, a spread as wide as the price")
            << int{Slot::purchPrice} << int(DistributionShape::Normal) << QStringList{"Mean", "Standard deviation"}
            << QStringList{"999.9999", "999.9999"};
    }

    void every_value_box_shows_its_widest_value_whole_under_its_caption() {
        QFETCH(int, slot);
        QFETCH(int, shape);
        QFETCH(QStringList, captions);
        QFETCH(QStringList, typed);
        RiskTab* tab = risk();
        // The window as narrow as it goes: the setup gets the least room it ever has.
        window()->resize(window()->minimumSize());
        ui::RiskSetupEditor& editor = tab->editor();
        // Input and shape are settled before anything is typed, since the input sets the range a
        // value is held to and the shape sets which boxes are there.
        editor.inputChoice(0)->setCurrentIndex(editor.inputChoice(0)->findData(slot));
        editor.shapeChoice(0)->setCurrentIndex(editor.shapeChoice(0)->findData(shape));
        for (int k = 0; k < typed.size(); ++k) type(editor.valueField(0, k), typed[k]);
        QCOMPARE(in<QLabel>("riskMessage")->text(), QString());  // each accepted
        // Qt lays widgets out anew in answer to a posted event. Unless it is delivered first, the
        // positions and widths measured below would be those from before the shape and the window
        // size changed.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();  // laid out
        const QList<QLabel*> labels = tab->findChildren<QLabel*>(QStringLiteral("riskValueCaption"));
        // A row has three boxes whatever its shape; those the shape does not need are hidden
        // together with their captions. For a normal, k = 2 must find both hidden and goes no
        // further. The caption is found by its buddy, the box it belongs to, not by its place in
        // the list.
        for (int k = 0; k < 3; ++k) {
            QLineEdit* field = editor.valueField(0, k);
            QLabel* caption = nullptr;
            for (QLabel* label : labels)
                if (label->buddy() == field) caption = label;
            QVERIFY2(caption, qPrintable(QString::number(k)));
            QCOMPARE(field->isVisible(), k < captions.size());
            QCOMPARE(caption->isVisible(), k < captions.size());
            if (k >= captions.size()) continue;
            QCOMPARE(caption->text(), captions[k]);
            QVERIFY(field->accessibleName().startsWith(captions[k] + QStringLiteral(" of ")));
            // Above its box, over it.
            const QRect box(field->mapTo(tab, QPoint(0, 0)), field->size());
            const QRect above(caption->mapTo(tab, QPoint(0, 0)), caption->size());
            // QRect::bottom() is the last row of pixels inside, so a caption at 10 that is 15 high
            // ends at 24 and clears a box starting at 25. Both rectangles are in the tab's
            // coordinates; the left edges may differ by one pixel.
            QVERIFY(above.bottom() < box.top());
            QVERIFY(above.left() >= box.left() - 1 && above.left() < box.right());
            // The whole text within what the box draws its text into (QLineEdit's margin of 2 on
            // either side inside its contents rectangle).
            QStyleOptionFrame frame;
            // Describes the frame to the style as the box itself would, so that the room measured
            // is right for whichever style the test runs under.
            frame.initFrom(field);
            frame.rect = field->rect();
            frame.lineWidth = field->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &frame, field);
            const int room = field->style()->subElementRect(QStyle::SE_LineEditContents, &frame, field).width() - 4;
            QVERIFY2(room >= field->fontMetrics().horizontalAdvance(field->text()),
                     qPrintable(field->text() + QStringLiteral(" in ") + QString::number(room)));
            // The text is still as typed, so the width was measured on the intended value and not
            // on one the box had rewritten.
            QCOMPARE(field->text(), typed[k]);
        }
    }

    void tab_goes_through_the_rows_in_order_whenever_they_were_added() {
        RiskTab* tab = risk();
        QTest::mouseClick(in<QPushButton>("riskAddCorrelation"), Qt::LeftButton);
        QTest::mouseClick(in<QPushButton>("riskAddInput"), Qt::LeftButton);  // after the correlation
        QCoreApplication::processEvents();                                   // the new controls are shown
        // The focus chain also holds hidden widgets and those Tab passes over, so these are
        // skipped as the Tab key would. The chain is a ring: the search ends as long as one widget
        // in the window can take the focus.
        auto next = [](QWidget* from) {
            QWidget* widget = from->nextInFocusChain();
            while (!(widget->isVisible() && widget->isEnabled() && (widget->focusPolicy() & Qt::TabFocus)))
                widget = widget->nextInFocusChain();
            return widget;
        };
        QWidget* at = tab->editor().inputChoice(0);
        const QList<QWidget*> expected{tab->editor().shapeChoice(0), tab->editor().valueField(0, 0),
                                       tab->editor().valueField(0, 1)};
        // Each comparison also moves on by one step, so at ends on the last value box that the
        // normal shows.
        for (QWidget* widget : expected) QCOMPARE(at = next(at), widget);
        at = next(next(at));  // Remove
        QCOMPARE(at, tab->editor().inputChoice(1));
        // Five steps: the shape, two values, Remove and then the Add button. Only two values
        // count, as the third box is hidden. The correlation row was made before this input row
        // and must still come after it.
        at = next(next(next(next(next(at)))));  // the second row's shape, values and Remove
        QCOMPARE(at, in<QPushButton>("riskAddInput"));
        QCOMPARE(next(at), tab->findChild<QComboBox*>(QStringLiteral("riskCorrelationFirst")));
    }

    void the_controls_have_names_for_screen_readers() {
        RiskTab* tab = risk();
        QTest::mouseClick(in<QPushButton>("riskAddCorrelation"), Qt::LeftButton);
        int checked = 0;
        for (QWidget* control : tab->findChildren<QWidget*>()) {
            if (!control->isVisible()) continue;
            // Spin boxes and combo boxes are built from smaller widgets, such as the line edit
            // inside. Those are parts of a control that is checked itself, so they need no name.
            const bool inside = qobject_cast<QAbstractSpinBox*>(control->parentWidget()) ||
                                qobject_cast<QComboBox*>(control->parentWidget());
            const bool needsName = qobject_cast<QLineEdit*>(control) || qobject_cast<QComboBox*>(control) ||
                                   qobject_cast<QAbstractButton*>(control) ||
                                   qobject_cast<QAbstractSpinBox*>(control) || qobject_cast<QChartView*>(control);
            if (!needsName || inside) continue;
            ++checked;
            QVERIFY2(!control->accessibleName().isEmpty(), qPrintable(control->objectName()));
        }
        // Guards against passing with nothing looked at, for instance if the tab were not showing
        // and each control were skipped as invisible.
        QVERIFY(checked > 15);
        QCOMPARE(window()->tabs()->tabText(window()->tabs()->indexOf(tab)), QStringLiteral("&Risk"));
    }
};

QTEST_MAIN(RiskTest)
#include "risk_test.moc"
