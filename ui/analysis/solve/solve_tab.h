// The Solve tab: "Find the [input] that makes [result] [value]". Every value the input's bar
// can take is tried, every other input as the main window has it; the answer can be put into
// the main window as the user would put it there.
#pragma once

#include <QString>
#include <cstdint>
#include <optional>

#include "model/budget.h"
#include "model/model.h"
#include "ui/analysis/analysis_page.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace gainwise::ui {

class SolveTab : public AnalysisPage {
    Q_OBJECT
public:
    SolveTab(ScenarioHost& host, PageServices& services, QWidget* parent = nullptr);

    // How the main window's breakevens differ from the prices for a $0 net return (the result
    // choice's tooltip and What's This).
    static const QString kBreakevenKinds;

    Commands commands() const override { return Copy; }
    QString clipboardText() const override;  // the question and its answer
    // Solving may try 500,001 budgets: once for all the bars one command moves, and only once
    // a question has been answered.
    void refresh() override;

    // Answers the question as the fields ask it; a refused target leaves the last answer.
    void solve();

    struct Answer {
        int slot = 0;
        Result result = Result::NetReturn;
        double target = 0;
        std::optional<std::int32_t> position;  // none: no value reaches the result
        double value = 0;                      // the result at that position
        bool exact = false;                    // shown as the target is shown
        bool reached = false;                  // targetReached: equal, or passed to the next value
    };
    const std::optional<Answer>& answer() const { return answer_; }

private:
    // Sets the answer's input in the main window as a move of its bar by the user does.
    void useAnswer();
    void showAnswer();

    FormatSettings settings_;
    QComboBox* inputChoice_ = nullptr;
    QComboBox* resultChoice_ = nullptr;
    QLineEdit* target_ = nullptr;
    QLabel* targetMessage_ = nullptr;
    QLabel* answerText_ = nullptr;
    QLabel* resultText_ = nullptr;
    QLabel* note_ = nullptr;
    QPushButton* useButton_ = nullptr;
    std::optional<Answer> answer_;
};

}  // namespace gainwise::ui
