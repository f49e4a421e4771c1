// The Risk tab's setup as the user edits it: the table of uncertain inputs (an input, its
// distribution and its values each), the rank correlations between them, and the trials, seed,
// result and risk level. Reads the fields into a setup form, refusing what the inputs' boxes
// would refuse, and shows a form in them; Tab goes through the rows as they stand. While a market
// plan is in force, the inputs offered include the two market prices of the sale day.
#pragma once

#include <QString>
#include <QWidget>
#include <array>
#include <optional>
#include <utility>
#include <vector>

#include "model/risk_setup.h"

class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace gainwise::ui {

class ScenarioHost;

class RiskSetupEditor : public QWidget {
    Q_OBJECT
public:
    // With no uncertain input yet.
    explicit RiskSetupEditor(ScenarioHost& host, QWidget* parent = nullptr);

    // The setup as the fields give it (the inputs not uncertain stay the caller's); nullopt,
    // with the refusal shown beside the fields, when one of them is refused.
    std::optional<RiskSetupForm> readForm();
    // The same without marking refused fields or changing the message: what another page runs
    // on. `refusal`, if given, receives the first refusal.
    std::optional<RiskSetupForm> currentForm(QString* refusal = nullptr) const;
    // Fills the fields from a form: its uncertain inputs, correlations, trials, seed, result and
    // risk level (what it leaves out stays as it is; a scenario and set values are not used here).
    // Throws gainwise::Error, changing nothing, for a form that draws a market price while none
    // is offered.
    void showForm(const RiskSetupForm& form);

    // The futures price and the basis of the sale day ($/cwt) a market plan in force expects:
    // the inputs offered then include them, and a new row of either starts around its expected
    // value. None: the market prices are offered no more (a row that draws one keeps it, and the
    // engine refuses to run it).
    struct MarketPrices {
        double futures = 0, basis = 0;
    };
    void offerMarketPrices(std::optional<MarketPrices> expected);
    bool marketPricesOffered() const { return market_.has_value(); }

    // The message on the setup: refusals, and what the caller has to say about it. The caller
    // lays the label out.
    QLabel* messageLabel() const { return message_; }
    QString message() const;
    void showMessage(const QString& text);

Q_SIGNALS:
    // The user changed the setup: a field left, a choice made, a row added or removed, or a form
    // shown.
    void edited();

public:
    // Rows of the table of uncertain inputs and of correlations. A new input's distribution is
    // normal around its value on screen.
    void addInput(int slot);
    void removeInput(int row);
    void removeCorrelation(int row);
    int inputCount() const { return static_cast<int>(inputRows_.size()); }
    QComboBox* inputChoice(int row) const { return inputRows_[static_cast<std::size_t>(row)].input; }
    QComboBox* shapeChoice(int row) const { return inputRows_[static_cast<std::size_t>(row)].shape; }
    // The distribution's values: mean and sd, min and max, or min, most likely and max.
    QLineEdit* valueField(int row, int which) const {
        return inputRows_[static_cast<std::size_t>(row)].values[static_cast<std::size_t>(which)];
    }

private:
    struct InputRow {
        QComboBox* input = nullptr;
        QComboBox* shape = nullptr;
        std::array<QLineEdit*, 3> values{};
        QPushButton* remove = nullptr;
    };
    struct CorrelationRow {
        QComboBox* first = nullptr;
        QComboBox* second = nullptr;
        QLabel* rhoLabel = nullptr;
        QLineEdit* rho = nullptr;
        QPushButton* remove = nullptr;
    };

    QWidget* makeInputsBox();
    QWidget* makeCorrelationsBox();
    QGridLayout* makeSettings();
    void addFreeInput();  // the first input in screen order that is not uncertain yet
    void addCorrelation();
    int correlationCount() const { return static_cast<int>(correlationRows_.size()); }
    int rowOf(const QObject* control) const;
    void layOutInputRows();
    void layOutCorrelationRows();
    void orderTabs();
    void describeShape(InputRow& row);
    void fillAround(InputRow& row);
    void showDistribution(InputRow& row, const Distribution& distribution);
    // The inputs offered in a choice box: the 27, and the market prices while a plan is in force
    // or where the box already has one chosen.
    void fillChoices(QComboBox* box, int selected) const;
    double valueOnScreen(int slot) const;
    // The form the fields give, and each field read with its refusal (empty where it is fine).
    struct Reading {
        std::optional<RiskSetupForm> form;
        std::vector<std::pair<QLineEdit*, QString>> fields;
        QString refusal;  // the first
    };
    Reading read() const;

    ScenarioHost& host_;
    FormatSettings settings_;
    std::vector<InputRow> inputRows_;
    std::vector<CorrelationRow> correlationRows_;
    QGridLayout* inputGrid_ = nullptr;
    QGridLayout* correlationGrid_ = nullptr;
    QWidget* inputsBox_ = nullptr;
    QPushButton* addInputButton_ = nullptr;
    QPushButton* addCorrelationButton_ = nullptr;
    QSpinBox* trials_ = nullptr;
    QLineEdit* seed_ = nullptr;
    QComboBox* resultChoice_ = nullptr;
    QSpinBox* level_ = nullptr;
    QLabel* message_ = nullptr;
    std::optional<MarketPrices> market_;
};

}  // namespace gainwise::ui
