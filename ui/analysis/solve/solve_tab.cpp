/*
 * Finds the value of one input that brings one result of the budget to a target, and says how well
 * it does so. solve() reads the two choices and the target, searches from the host's current
 * positions and stores the outcome in answer_; showAnswer() then writes the labels from answer_
 * alone. useAnswer() passes the stored value to the main window. A target that cannot be read
 * stops solve() early, so answer_ and the labels may belong to an earlier question than the one in
 * the boxes.
 */
#include "ui/analysis/solve/solve_tab.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "model/whatif.h"
#include "ui/analysis/common/captions.h"
#include "ui/analysis/common/choice_boxes.h"
#include "ui/analysis/common/labels.h"
#include "ui/analysis/common/market_plan_source.h"
#include "ui/analysis/common/typed_values.h"
#include "ui/kit/guard.h"
#include "ui/kit/text.h"

namespace gainwise::ui {

namespace {

// Makes the text selectable by mouse and keyboard, so that an answer can be copied piece by piece
// as well as through clipboardText().
QLabel* answerLabel(const char* name, const QString& accessibleName, QWidget* parent) {
    QLabel* label = plainTextLabel(accessibleName, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    label->setFocusPolicy(Qt::StrongFocus);  // so that the answer is read out on Tab
    return label;
}

}  // namespace

const QString SolveTab::kBreakevenKinds = QStringLiteral(
    "The main window's breakeven prices hold commission, death loss and interest fixed and ignore the "
    "purchase shrink; \u201CPurchase price for a zero net return\u201D and \u201CSelling price for a zero "
    "net return\u201D are the prices at which the net return is exactly zero.");

SolveTab::SolveTab(ScenarioHost& host, PageServices& services, QWidget* parent)
    : AnalysisPage(host, services, parent), settings_(host.formatSettings()) {
    setObjectName(QStringLiteral("solveTab"));
    setAccessibleName(QStringLiteral("Solve"));

    inputChoice_ = new QComboBox(this);
    inputChoice_->setObjectName(QStringLiteral("solveInput"));
    inputChoice_->setAccessibleName(QStringLiteral("Input to find"));
    fillInputChoices(inputChoice_, Slot::purchPrice);
    resultChoice_ = new QComboBox(this);
    resultChoice_->setObjectName(QStringLiteral("solveResult"));
    resultChoice_->setAccessibleName(QStringLiteral("Result to reach"));
    fillResultChoices(resultChoice_, Result::NetReturn);
    // Two kinds of breakeven stand in the list: say how they differ where they are chosen.
    resultChoice_->setToolTip(kBreakevenKinds);
    resultChoice_->setWhatsThis(kBreakevenKinds);
    target_ = new QLineEdit(QStringLiteral("0"), this);
    target_->setObjectName(QStringLiteral("solveTarget"));
    target_->setAccessibleName(QStringLiteral("Value of the result to reach"));
    // The widths are measured from sample numbers in the current font, so the box grows with the
    // user's font size.
    target_->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("-0000000.00")));
    target_->setMaximumWidth(fontMetrics().horizontalAdvance(QStringLiteral("-00000000.000")));
    target_->setAlignment(Qt::AlignRight);
    auto* findButton = new QPushButton(QStringLiteral("Fi&nd"), this);
    findButton->setObjectName(QStringLiteral("solveButton"));
    findButton->setAccessibleName(QStringLiteral("Find the value"));

    auto* question = new QHBoxLayout;
    question->addWidget(buddyLabel("Find the &input", inputChoice_, this));
    question->addWidget(inputChoice_);
    question->addWidget(buddyLabel("that makes the r&esult", resultChoice_, this));
    question->addWidget(resultChoice_);
    question->addWidget(buddyLabel("e&qual to", target_, this));
    question->addWidget(target_);
    question->addWidget(findButton);
    question->addStretch(1);

    targetMessage_ = makeMessageLabel(QStringLiteral("Message on the value to reach"), this);
    targetMessage_->setObjectName(QStringLiteral("solveMessage"));
    answerText_ = answerLabel("solveAnswer", QStringLiteral("Answer"), this);
    QFont bold = answerText_->font();
    bold.setBold(true);
    answerText_->setFont(bold);
    resultText_ = answerLabel("solveGives", QStringLiteral("Result it gives"), this);
    note_ = answerLabel("solveNote", QStringLiteral("Note on the answer"), this);
    useButton_ = new QPushButton(QStringLiteral("&Use this value"), this);
    useButton_->setObjectName(QStringLiteral("useValueButton"));
    useButton_->setAccessibleName(QStringLiteral("Use this value in the main window"));
    useButton_->setToolTip(QStringLiteral("Sets the input in the main window, as moving its bar there does"));

    auto* useRow = new QHBoxLayout;
    useRow->addWidget(useButton_);
    useRow->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(question);
    layout->addWidget(targetMessage_);
    layout->addSpacing(fontMetrics().height());
    layout->addWidget(answerText_);
    layout->addWidget(resultText_);
    layout->addWidget(note_);
    layout->addLayout(useRow);
    layout->addStretch(1);

    connect(findButton, &QPushButton::clicked, this, [this] { guarded([&] { solve(); }); });
    connect(target_, &QLineEdit::returnPressed, this, [this] { guarded([&] { solve(); }); });
    // A new choice is solved at once, whereas the target waits for Enter or the button, as a
    // number half typed would be answered or refused at every key.
    for (QComboBox* choice : {inputChoice_, resultChoice_})
        connect(choice, &QComboBox::currentIndexChanged, this, [this] { guarded([&] { solve(); }); });
    connect(useButton_, &QPushButton::clicked, this, [this] { guarded([&] { useAnswer(); }); });
    // Gives the first answer, for the choices preselected above and a target of 0, so the tab does
    // not open with empty labels.
    solve();
}

void SolveTab::solve() {
    // An accepted number has an empty refusal, so the two lines below also take away the mark and
    // message of an earlier refusal.
    const TypedValue target = readNumber(target_->text(), settings_);
    markRefused(target_, target.refusal);
    targetMessage_->setText(target.refusal);
    if (!target.value) return;  // the last answer stays until the value is put right

    Answer answer;
    answer.slot = chosenSlot(inputChoice_);
    answer.result = chosenResult(resultChoice_);
    answer.target = *target.value;
    // A copy, which is changed further down; the host's scenario moves only through useAnswer().
    Positions positions = host().positions();
    // Every value tried is priced by the plan settled on the scenario on screen.
    const std::optional<SalePricing> planned = services().marketPlan().pricingFor(positions);
    // Points into planned, which therefore has to live until the last call that takes the pointer.
    // Null stands for no plan.
    const SalePricing* pricing = planned ? &*planned : nullptr;
    answer.position = solveFor(positions, answer.slot, answer.result, answer.target, pricing);
    if (answer.position) {
        // With the found position in the local copy, the budget gives the result this value really
        // leads to, which may differ from the target because an input moves in steps.
        // targetReached() below is given the host's positions afresh, without this change.
        positions[static_cast<std::size_t>(answer.slot)] = *answer.position;
        answer.value = computeBudget(positions, pricing)[answer.result];
        // Compares the texts as shown, not the numbers: if the result is displayed with two
        // decimals, 0.004 counts as exactly 0. The note can then never deny an equality the user
        // sees on screen.
        answer.exact =
            resultText(answer.result, answer.value, settings_) == resultText(answer.result, answer.target, settings_);
        // Reached as the command line judges it: the result crosses the target between this
        // value and the next, though the closest may show a cent or two beside it.
        answer.reached =
            targetReached(host().positions(), answer.slot, *answer.position, answer.result, answer.target, pricing);
    }
    // Stored only once it is complete. If a call above throws, the previous answer stays whole and
    // still matches the labels.
    answer_ = answer;
    showAnswer();
}

// Needs answer_ to be set, which solve() does just before the call. The texts are built from the
// stored answer and not from the boxes, so input, result and target come from the same question.
void SolveTab::showAnswer() {
    const Answer& answer = *answer_;
    const InputSpec& input = inputSpec(answer.slot);
    const QString inputName = inputCaption(answer.slot);
    const QString resultName = resultCaption(answer.result);
    const QString range = boxText(answer.slot, input.min, settings_) + QStringLiteral(" to ") +
                          boxText(answer.slot, input.max, settings_);
    useButton_->setEnabled(answer.position.has_value());
    // No position at all is different from a poor match: here the budget never got as far as the
    // result. Clearing resultText_ also makes clipboardText() leave that line out.
    if (!answer.position) {
        answerText_->setText(QStringLiteral("No value reaches this result"));
        resultText_->clear();
        note_->setText(QStringLiteral("No value of ") + quoted(inputName) + QStringLiteral(" from ") + range +
                       QStringLiteral(" gives a ") + quoted(resultName) +
                       QStringLiteral(": with every one of them the budget stops at a fault before it."));
        return;
    }
    answerText_->setText(inputName + QStringLiteral(": ") + boxText(answer.slot, *answer.position, settings_));
    resultText_->setText(resultName + QStringLiteral(": ") + resultText(answer.result, answer.value, settings_));
    // The order goes from the strongest statement to the weakest. An answer may be both exact and
    // reached, and the plain sentence must win then; the last branch remains for a target beyond
    // what the input's range can give.
    if (answer.exact)
        note_->setText(QStringLiteral("This value gives ") + resultText(answer.result, answer.target, settings_) +
                       QLatin1Char('.'));
    else if (answer.reached)
        note_->setText(QStringLiteral("This value reaches ") + resultText(answer.result, answer.target, settings_) +
                       QStringLiteral(" as closely as ") + quoted(inputName) +
                       QStringLiteral(" can: the result passes the target between this value and the next."));
    else
        note_->setText(QStringLiteral("This is only the closest there is: no value of ") + quoted(inputName) +
                       QStringLiteral(" from ") + range + QStringLiteral(" makes ") + quoted(resultName) +
                       QStringLiteral(" exactly ") + resultText(answer.result, answer.target, settings_) +
                       QLatin1Char('.'));
}

void SolveTab::useAnswer() {
    // The slot comes from the answer and not from inputChoice_. With an unreadable target, a
    // change of the input box leaves the old answer standing, and its position would mean
    // something else for the newly chosen input.
    if (!answer_ || !answer_->position) return;
    host().moveBarAsUser(answer_->slot, *answer_->position);
}

void SolveTab::refresh() {
    // Solves again with the host's new positions and whatever the boxes hold now. Until a first
    // answer exists there is nothing to bring up to date.
    if (answer_) solve();
}

QString SolveTab::clipboardText() const {
    QString text = QStringLiteral("Find ") + quoted(inputCaption(chosenSlot(inputChoice_))) +
                   QStringLiteral(" that makes ") + quoted(resultCaption(chosenResult(resultChoice_))) +
                   QLatin1Char(' ') + target_->text() + QLatin1Char('\n');
    // Labels without text are skipped, so that no blank line appears, for instance where no value
    // reaches the result.
    for (const QLabel* line : {answerText_, resultText_, note_})
        if (!line->text().isEmpty()) text += line->text() + QLatin1Char('\n');
    return text;
}

}  // namespace gainwise::ui

#include "moc_solve_tab.cpp"
