// The Solve tab on a fake host: the answer as the input's box shows it, when it is only the
// closest or no value reaches the result, refused targets, and "Use this value" moving the host's
// bar as its user would.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "analysis_fixture.h"
#include "model/budget.h"
#include "ui/analysis/common/captions.h"
#include "ui/analysis/solve/solve_tab.h"
#include "ui/kit/text.h"

using namespace gainwise;
using namespace gainwise::testing;
using gainwise::ui::SolveTab;

namespace {

QString money(double value) { return ui::resultText(Result::NetReturn, value, dollarsWithParentheses()); }

}  // namespace

class SolveTest : public QObject, public FakeHostFixture {
    Q_OBJECT

    SolveTab* solveTab() { return page<SolveTab>(); }
    void chooseInput(const char* box, int slot) { chooseItem(box, slot); }
    void chooseResult(const char* box, Result result) { chooseItem(box, static_cast<int>(result)); }
    void solveFor(int slot, Result result, const QString& target) {
        solveTab();
        chooseInput("solveInput", slot);
        chooseResult("solveResult", result);
        in<QLineEdit>("solveTarget")->setText(target);
        QTest::mouseClick(in("solveButton"), Qt::LeftButton);
    }

private Q_SLOTS:
    void init() { setUp(); }
    void cleanup() { tearDown(); }

    void the_answer_is_shown_as_the_box_shows_it_and_says_when_it_is_only_the_closest_data() {
        QTest::addColumn<int>("slot");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("gives");
        QTest::addColumn<QString>("note");
        QTest::newRow("reached") << int{Slot::penDays} << int(Result::TotalDays) << "150"
                                 << "Pen: days on feed: 50"
                                 << "Total days: 150"
                                 << "This value gives 150.";
        QTest::newRow("only the closest")
            << int{Slot::purchPrice} << int(Result::NetReturn) << "1000"
            << "Purchase price, $/cwt: 0"
            << "Net return (loss), $/hd: " +
                   money(computeBudget(with(startupPositions(), Slot::purchPrice, 0))[Result::NetReturn])
            << "This is only the closest there is: no value of \u201CPurchase price, $/cwt\u201D "
               "from 0 to 1000 makes \u201CNet return (loss), $/hd\u201D exactly $1,000.00.";
        QTest::newRow("unreachable") << int{Slot::penGain} << int(Result::AverageDailyGain) << "2"
                                     << "No value reaches this result"
                                     << ""
                                     << "No value of \u201CPen: daily gain, lb\u201D from 0.01 to 4 gives a "
                                        "\u201CAverage daily gain, lb\u201D: with every one of them the "
                                        "budget stops at a fault before it.";
    }

    void the_answer_is_shown_as_the_box_shows_it_and_says_when_it_is_only_the_closest() {
        QFETCH(int, slot);
        QFETCH(int, result);
        QFETCH(QString, target);
        QFETCH(QString, answer);
        QFETCH(QString, gives);
        QFETCH(QString, note);
        if (QTest::currentDataTag() == QByteArray("unreachable")) {
            // No days at all: the average daily gain divides by zero whatever the pen gain.
            host().setValue(Slot::pasDays, 0);
            host().setValue(Slot::penDays, 0);
        }
        solveTab();
        chooseInput("solveInput", slot);
        chooseResult("solveResult", static_cast<Result>(result));
        replaceText(in<QLineEdit>("solveTarget"), target);
        QTest::mouseClick(in("solveButton"), Qt::LeftButton);
        QCOMPARE(in<QLabel>("solveAnswer")->text(), answer);
        QCOMPARE(in<QLabel>("solveGives")->text(), gives);
        QCOMPARE(in<QLabel>("solveNote")->text(), note);
        QCOMPARE(in("useValueButton")->isEnabled(), QTest::currentDataTag() != QByteArray("unreachable"));
    }

    // Net return moves by several cents per cent of the purchase price: the closest value may
    // show a cent or two beside $0.00 and still be where the net return passes $0.
    void a_target_passed_between_two_values_is_reached_though_the_closest_shows_cents_beside_it() {
        solveTab();
        chooseInput("solveInput", Slot::purchPrice);
        chooseResult("solveResult", Result::NetReturn);
        replaceText(in<QLineEdit>("solveTarget"), QStringLiteral("0"));
        QTest::mouseClick(in("solveButton"), Qt::LeftButton);
        QCOMPARE(in<QLabel>("solveAnswer")->text(), QStringLiteral("Purchase price, $/cwt: 67.74"));
        QVERIFY(in<QLabel>("solveGives")->text() != QStringLiteral("Net return (loss), $/hd: $0.00"));
        QCOMPARE(
            in<QLabel>("solveNote")->text(),
            QStringLiteral("This value reaches $0.00 as closely as \u201CPurchase price, $/cwt\u201D can: the result "
                           "passes the target between this value and the next."));
        QVERIFY(solveTab()->answer()->reached);
    }

    // Where the two kinds of breakeven are chosen, one sentence tells them apart, naming the
    // results as the list does.
    void the_result_choice_says_how_the_two_kinds_of_breakeven_differ() {
        solveTab();
        auto* choice = in<QComboBox>("solveResult");
        for (Result result : {Result::ZeroReturnPurchase, Result::ZeroReturnSale}) {
            QString caption = choice->itemText(choice->findData(int(result)));
            caption.chop(QStringLiteral(", $/cwt").size());
            QVERIFY2(choice->toolTip().contains(ui::quoted(caption)), qPrintable(caption));
        }
        QVERIFY(choice->toolTip().contains(QStringLiteral("ignore the purchase shrink")));
        QCOMPARE(choice->whatsThis(), choice->toolTip());
    }

    void a_refused_target_is_shown_beside_it_and_the_last_answer_stays() {
        SolveTab* tab = solveTab();
        const std::optional<SolveTab::Answer> before = tab->answer();
        QVERIFY(before && before->position);
        replaceText(in<QLineEdit>("solveTarget"), QStringLiteral("fifty"));
        QTest::keyClick(in<QLineEdit>("solveTarget"), Qt::Key_Return);
        QCOMPARE(in<QLabel>("solveMessage")->text(), QStringLiteral("'fifty' is not a valid floating point value"));
        QCOMPARE(tab->answer()->position, before->position);
        QVERIFY(errors_->messages.isEmpty());
    }

    // Solving reads the host's inputs, follows their changes, and using the answer moves the
    // host's bar as its user would.
    void solve_works_on_the_hosts_inputs_and_moves_its_bar() {
        solveFor(Slot::purchPrice, Result::NetReturn, QStringLiteral("0"));
        QCOMPARE(in<QLabel>("solveAnswer")->text(), QStringLiteral("Purchase price, $/cwt: 67.74"));

        // A heavier calf at purchase: the same question has another answer.
        host().setPosition(Slot::purchWt, host().position(Slot::purchWt) + 50);
        QTest::mouseClick(in("solveButton"), Qt::LeftButton);
        const QString answer = in<QLabel>("solveAnswer")->text();
        QVERIFY2(answer != QStringLiteral("Purchase price, $/cwt: 67.74"), qPrintable(answer));

        QTest::mouseClick(in("useValueButton"), Qt::LeftButton);
        QCOMPARE(host().moves.size(), std::size_t{1});
        const auto [slot, position] = host().moves.front();
        QCOMPARE(slot, int(Slot::purchPrice));
        QCOMPARE(QString::number(double(position) / kInputs[Slot::purchPrice].displayDivisor, 'f', 2),
                 answer.section(u' ', -1));
        QVERIFY(host().opened.empty());
    }
};

QTEST_MAIN(SolveTest)
#include "solve_test.moc"
