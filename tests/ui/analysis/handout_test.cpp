// The analysis window's printed pages drawn as they print, with the long texts people give them
// (a long scenario name, a comparison of many, captions that wrap, a market plan): no text of a
// page lies over another, and each page says what it shows.
#include <QLabel>
#include <QPainter>
#include <QRegularExpression>
#include <QSpinBox>
#include <functional>

#include "../../report/print_check.h"
#include "analysis_fixture.h"
#include "model/comparison.h"
#include "model/risk.h"
#include "ui/analysis/common/handout.h"
#include "ui/analysis/compare/compare_model.h"
#include "ui/analysis/compare/compare_printout.h"
#include "ui/analysis/grid/grid_tab.h"
#include "ui/analysis/protection/protection_printout.h"
#include "ui/analysis/risk/risk_printout.h"
#include "ui/analysis/risk/risk_runner.h"

using namespace gainwise;
using namespace gainwise::testing;
using gainwise::ui::PrintedPage;

namespace {

// Heads built here carry this fixed date instead of today's, so a test can expect it as the first
// text drawn on whatever day it runs.
constexpr auto kDate = "16 Dec 2026";
// The Compare tab's footnote under its table.
const QString kCompareFootnote = QStringLiteral(
    "Bold on yellow: differs from the base column (the difference in brackets). Green with a star (\u2605): the "
    "best net return.");

// Works on its own copy of the positions, so the caller's set stays as it was. Values are given as
// a user would type them: {Slot::penDays, 120} means 120 days, and the slot's displayDivisor turns
// that into a position. The slot must be a valid index into both the positions and kInputs.
Positions with(Positions positions, std::initializer_list<std::pair<int, double>> values) {
    for (const auto& [slot, value] : values)
        positions[static_cast<std::size_t>(slot)] =
            positionFromValue(value, kInputs[static_cast<std::size_t>(slot)].displayDivisor);
    return positions;
}

// Five scenarios whose names fill the title of a comparison, each differing in a few inputs.
std::vector<ui::ComparedColumn> fiveLongNamedScenarios() {
    // The first entry keeps the start-up values and is the one the footnote test expects to be
    // marked "(base)". The other four change two inputs apiece, which gives the page differing
    // cells to print in brackets. The names run from 28 to 31 characters: with "Compared: " and
    // four separators they make a title of 165.
    const std::pair<const char*, Positions> scenarios[] = {
        {"Steers, 90 days wheat pasture", startupPositions()},
        {"Steers, 90 days then 120 pen", with(startupPositions(), {{Slot::penDays, 120}, {Slot::sellPrice, 78}})},
        {"Heifers, 100 days, sold April", with(startupPositions(), {{Slot::purchPrice, 80}, {Slot::purchWt, 450}})},
        {"Heifers kept to May, grass only", with(startupPositions(), {{Slot::pasDays, 160}, {Slot::penDays, 0}})},
        {"Mixed load, custom fed all way", with(startupPositions(), {{Slot::penFeed, 95}, {Slot::pasGain, 2}})},
    };
    std::vector<ui::ComparedColumn> columns;
    std::size_t place = 0;
    for (const auto& [name, positions] : scenarios) {
        // The record and the computed scenario must come from the same name and positions, because
        // the column carries both. The place counts up from 0 to 4 in the order of the list above.
        ui::ComparedColumn column;
        column.source.place = place++;
        column.source.record = {name, positions};
        column.scenario = compareScenario(name, positions);
        columns.push_back(std::move(column));
    }
    return columns;
}

// The selling price normal and the purchase price triangular, correlated, with risk-rated prices
// at 70 %: the figures' captions are the longest a run gives.
std::shared_ptr<ui::RiskResults> riskRun() {
    RiskSetup setup;
    setup.inputs = {{Slot::sellPrice, {DistributionShape::Normal, 75, 5, 0}},
                    {Slot::purchPrice, {DistributionShape::Triangular, 80, 85, 92}}};
    setup.correlations = {{Slot::sellPrice, Slot::purchPrice, 0.4}};
    setup.trials = 2000;
    // A fixed seed keeps the draws from depending on when the test runs, so a layout that fails
    // can be looked at again with the same figures.
    setup.seed = 20261216;
    return ui::runRiskJob(setup, 70.0, [](int, int, int) { return true; });
}

// A protection page with a table of four rows and notes that wrap; its charts are those of its
// own tests.
ui::ProtectionPrintout protectionPage(const FormatSettings& settings) {
    // Filled by hand instead of from a run, so the length of every text is chosen here. The notes
    // and the two entries are long on purpose: wrapping is what puts text at risk of lying over
    // its neighbour.
    ui::ProtectionPrintout page;
    page.head.title = QStringLiteral("Steers, 90 days wheat pasture");
    page.head.date = QString::fromLatin1(kDate);
    page.head.result = QStringLiteral("Net return per head with each protection, $ per head");
    page.head.note = QStringLiteral("For the bank: the June put against a plain sale");
    page.head.assumptionsHeading = QStringLiteral("Assumptions: every input that is not drawn, as on screen");
    page.head.assumptions = ui::assumptionsOf(startupPositions(), {Slot::sellPrice}, settings);
    page.status = QStringLiteral("Priced by the plan's expected futures price of the sale day, 2,000 trials.");
    page.entries = {QStringLiteral("June put: put, 1 contract, strike $76.00/cwt, premium $2.10/cwt, commission "
                                   "$20.00 a contract"),
                    QStringLiteral("LRP: LRP, steers of 850 lb, coverage $74.00/cwt (97.4 % of $76.00), premium "
                                   "$1.90/cwt, producer's $1.24/cwt, every head, ends 16 Apr 2027")};
    // The four rows share one set of figures because only the layout matters. The set mixes
    // hundreds, fractions and negative amounts, so the columns have to hold widths of several
    // kinds.
    for (const char* name : {"None", "June put", "LRP", "Short futures"})
        page.rows.push_back({QString::fromLatin1(name), 716.59, 640.0, -86.93, 0.42, -12.5, -95.0, -140.0, 48.0});
    page.notes = QStringLiteral(
        "Floor: the least net return per head the protection leaves at any futures price of the sale day. The "
        "figures of the run price every trial's sale by the plan; a protection pays per head its amount for the "
        "group over the number of head.");
    page.settings = settings;
    return page;
}

}  // namespace

// Each page maker returns a PrintedPage, which is a drawing function with an orientation. drawn()
// runs it on a recorder, and the tests then read the recorded texts: their words, their order and
// their boxes. No printer or PDF takes part.
class HandoutTest : public QObject, public FakeHostFixture {
    Q_OBJECT

    // What a page draws, on paper turned as the page asks.
    static std::unique_ptr<test::PageRecorder> drawn(const PrintedPage& page) {
        // The orientation has to be known when the recorder is made, since the sheet's width and
        // height are later read back from it as the limits for every text.
        auto paper = std::make_unique<test::PageRecorder>(page.orientation == PageOrientation::Landscape);
        // The painter still has this recorder as its device when it is destroyed on return. That
        // works because the return moves only the pointer: the recorder itself stays alive in the
        // caller's hands.
        QPainter painter(paper.get());
        page.draw(painter);
        return paper;
    }
    // Writes straight into the host's own label, so the label must exist under this name;
    // findChild() gives null for an unknown one and the result is used at once.
    void nameTheScenario(const QString& name) {
        host().hostWidget()->findChild<QLabel*>(QStringLiteral("caseLabel"))->setText(name);
    }
    // Sets the title and the date only. What else the compare and risk pages say in their heads
    // comes from the functions that build their printouts.
    ui::Handout head(const QString& title) {
        ui::Handout handout;
        handout.title = title;
        handout.date = QString::fromLatin1(kDate);
        return handout;
    }
    // The name is set on the host before the page is asked for, and the grid's size and the
    // purchase price before printedPage() is called, so the page is made from the finished state.
    // The orientation is left to the tab, which is why the 31 x 21 row can come out landscape.
    PrintedPage gridPage(int rows, int columns) {
        nameTheScenario(QStringLiteral("Steers, 90 days wheat pasture"));
        page<ui::GridTab>();
        in<QSpinBox>("rowCount")->setValue(rows);
        in<QSpinBox>("columnCount")->setValue(columns);
        host().setValue(Slot::purchPrice, 85.5);  // between two rows' values
        return page<ui::GridTab>()->printedPage();
    }
    PrintedPage comparePage() {
        // The model lives only as long as this function, while the page is drawn after it has
        // returned. The lambda therefore holds the finished printout through a shared pointer and
        // does not touch the model.
        ui::CompareModel model(host().formatSettings());
        model.setColumns(fiveLongNamedScenarios());
        QStringList names;
        // The headings are read after setColumns(), as the model has the five columns only from
        // then on. They become the long title that the wrapping test puts together again from the
        // recorded lines.
        for (int column = 0; column < model.columnCount(); ++column) names << model.columnHeading(column);
        auto page = std::make_shared<ui::ComparePrintout>(
            ui::comparePrintout(model, head(QStringLiteral("Compared: ") + names.join(QStringLiteral(", "))),
                                kCompareFootnote, host().formatSettings()));
        return {[page](QPainter& painter) { ui::drawComparePage(painter, *page); }, ui::orientationFor(*page)};
    }
    PrintedPage riskPage() {
        // The pointer that riskRun() returns lives until the end of this statement. That is long
        // enough for riskPrintout() to read the results through the raw pointer, but the page must
        // not go back to them when it is drawn.
        auto page = std::make_shared<ui::RiskPrintout>(ui::riskPrintout(
            riskRun().get(), head(QStringLiteral("Steers, 90 days wheat pasture")), host().formatSettings()));
        return {[page](QPainter& painter) { ui::drawRiskPage(painter, *page); }, PageOrientation::Portrait};
    }
    PrintedPage protectionPage() {
        // The leading :: picks the free function above. Without it the name would find this
        // member, which takes no settings, and the call would not compile.
        auto page = std::make_shared<ui::ProtectionPrintout>(::protectionPage(host().formatSettings()));
        return {[page](QPainter& painter) { ui::drawProtectionPage(painter, *page); }, PageOrientation::Portrait};
    }

private Q_SLOTS:
    // Qt Test runs init() and cleanup() around each data row as well as around each plain test, so
    // the five pages of the overlap test are each made on a fixture set up anew.
    void init() { setUp(); }
    void cleanup() { tearDown(); }

    void no_text_on_a_printed_page_lies_over_other_text_data() {
        using Maker = std::function<PrintedPage(HandoutTest&)>;
        // The column holds functions and not finished pages because Qt Test runs the data function
        // before init(), when the fixture is not set up yet. The test calls the maker once it is.
        QTest::addColumn<Maker>("make");
        QTest::newRow("grid, 9 x 9") << Maker([](HandoutTest& t) { return t.gridPage(9, 9); });
        QTest::newRow("grid, 31 x 21, landscape") << Maker([](HandoutTest& t) { return t.gridPage(31, 21); });
        QTest::newRow("compare, five long names") << Maker([](HandoutTest& t) { return t.comparePage(); });
        QTest::newRow("risk, captions that wrap") << Maker([](HandoutTest& t) { return t.riskPage(); });
        QTest::newRow("protection") << Maker([](HandoutTest& t) { return t.protectionPage(); });
    }

    void no_text_on_a_printed_page_lies_over_other_text() {
        using Maker = std::function<PrintedPage(HandoutTest&)>;
        // The type must be the one used in addColumn(), as QFETCH compares the two at run time.
        QFETCH(Maker, make);
        const auto paper = drawn(make(*this));
        // A page that drew nothing would have no overlaps and would pass, so a fair number of
        // texts is asked for first.
        QVERIFY(paper->texts().size() > 20);
        const QStringList overlaps = paper->overlaps();
        QVERIFY2(overlaps.isEmpty(), qPrintable(overlaps.join(QLatin1Char('\n'))));
        // Every text lies on the paper.
        constexpr double kRounding = 1;  // a 1200th of an inch
        // The sheet is widened by one unit on each side: a box that starts at -0.6 still passes,
        // one that starts at -1.5 fails.
        const QRectF sheet =
            QRectF(0, 0, paper->width(), paper->height()).adjusted(-kRounding, -kRounding, kRounding, kRounding);
        for (const test::DrawnText& text : paper->texts())
            QVERIFY2(sheet.contains(text.box), qPrintable(QStringLiteral("%1 at %2, %3 to %4, %5 off the page")
                                                              .arg(text.text)
                                                              .arg(text.box.left())
                                                              .arg(text.box.top())
                                                              .arg(text.box.right())
                                                              .arg(text.box.bottom())));
    }

    void a_long_title_wraps_whole_beside_the_date() {
        const auto paper = drawn(comparePage());
        // The head draws the date, then the title's lines, then the assumptions.
        const std::vector<test::DrawnText>& texts = paper->texts();
        QVERIFY(!texts.empty());
        QCOMPARE(texts.front().text, QString::fromLatin1(kDate));
        QStringList title;
        // Starts at 1 to step over the date and stops at the assumptions, so what is collected is
        // the title's lines in the order they were drawn.
        for (std::size_t at = 1; at < texts.size() && !texts[at].text.startsWith(QStringLiteral("Assumptions")); ++at)
            title << texts[at].text;
        QStringList names;
        for (const ui::ComparedColumn& column : fiveLongNamedScenarios())
            names << QString::fromStdString(column.scenario.heading);
        // A wrapped line loses the space it broke at, or keeps it at its end. Joining with a space
        // and then simplifying gives the same text either way, so the comparison fails only when
        // words are missing, cut or out of order.
        QCOMPARE(title.join(QLatin1Char(' ')).simplified(),
                 QStringLiteral("Compared: ") + names.join(QStringLiteral(", ")));
        // There is a texts[1] here: with no title line the comparison above would have failed and
        // left the test.
        QVERIFY(texts[1].box.right() < texts[0].box.left());  // the first line stops short of the date
    }

    void the_compare_page_shows_what_its_footnote_says() {
        const auto paper = drawn(comparePage());
        const QString words = paper->allText();
        // Only the first 30 characters, "Bold on yellow: differs from t", are looked for, because
        // the whole footnote may be wrapped over several recorded lines.
        QVERIFY(words.contains(kCompareFootnote.left(30)));
        // "the difference in brackets": a differing cell prints its difference from the base column.
        static const QRegularExpression bracketed(QStringLiteral(R"(\S  \([+-−]?\(?\$[0-9.,]+\)?\))"));
        QVERIFY2(words.contains(bracketed), qPrintable(words));
        // "the base column": the page names it.
        QVERIFY2(words.contains(QStringLiteral("Steers, 90 days wheat pasture (base)")), qPrintable(words));
    }

    void the_risk_page_has_the_scenarios_name_the_date_and_the_assumptions_in_columns_by_panel() {
        const auto paper = drawn(riskPage());
        const QString words = paper->allText();
        // The recorded texts are joined by line ends in the order drawn, so this checks that the
        // date comes first and the scenario's name directly after it.
        QVERIFY(words.startsWith(QStringLiteral("16 Dec 2026\nSteers, 90 days wheat pasture")));
        for (const char* heading : {"Purchase and sale", "Pasture phase", "Pen phase", "Other costs"})
            QVERIFY2(words.contains(QLatin1String(heading)), heading);
        QVERIFY(words.contains(QStringLiteral("Probability of a profit")));
        QVERIFY(words.contains(QStringLiteral("Uncertain inputs and their distributions")));
    }
};

// The test class is defined in this .cpp, so the code that moc makes for it has to be included
// here, after the class.
QTEST_MAIN(HandoutTest)
#include "handout_test.moc"
