/*
 * Holds the form for a risk run: rows of uncertain inputs with their distributions, rows of rank
 * correlations, and the trials, seed, result and risk level. Rows are kept in two vectors of
 * widget pointers, and after a row is added or removed the grid and the tab order are rebuilt from
 * them. Reading goes one way through read(), which parses the fields into a form or a refusal
 * without touching the widgets. Showing a form goes the other way, clearing the rows and building
 * them again. Changes by the user are announced with edited().
 */
#include "ui/analysis/risk/risk_setup_editor.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QVBoxLayout>
#include <algorithm>
#include <charconv>
#include <cmath>

#include "model/captions.h"
#include "ui/analysis/common/captions.h"
#include "ui/analysis/common/choice_boxes.h"
#include "ui/analysis/common/labels.h"
#include "ui/analysis/common/typed_values.h"
#include "ui/analysis/risk/distribution_texts.h"
#include "ui/kit/guard.h"
#include "ui/kit/scenario_host.h"
#include "ui/kit/text.h"

namespace gainwise::ui {

namespace {

// QLineEdit's own margin on either side of its text, inside the frame.
constexpr int kLineEditMargin = 2;

// The enum value is stored as the data of each item when the row is made, so the choice does not
// depend on the text or its position.
DistributionShape shapeOf(const QComboBox* shape) {
    return static_cast<DistributionShape>(shape->currentData().toInt());
}

// A group box holding `grid` above a row with a button (made in *button) at its left.
QGroupBox* boxWithButton(const QString& title, QGridLayout* grid, const QString& buttonText, QPushButton** button,
                         QWidget* parent) {
    auto* box = new QGroupBox(title, parent);
    *button = new QPushButton(buttonText, box);
    auto* layout = new QVBoxLayout(box);
    layout->addLayout(grid);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addWidget(*button);
    buttonRow->addStretch(1);
    layout->addLayout(buttonRow);
    return box;
}

}  // namespace

// No row may be added before makeSettings() has run: laying out a row also sets the tab order,
// which ends at the trials box and passes the Add correlation button.
RiskSetupEditor::RiskSetupEditor(ScenarioHost& host, QWidget* parent)
    : QWidget(parent), host_(host), settings_(host.formatSettings()) {
    // As tall as its rows: the room left goes below the page's setup column, not between rows.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(makeInputsBox());
    layout->addWidget(makeCorrelationsBox());
    layout->addLayout(makeSettings());
    message_ = makeMessageLabel(QStringLiteral("Message on the risk setup"), this);
    message_->setObjectName(QStringLiteral("riskMessage"));
}

QWidget* RiskSetupEditor::makeInputsBox() {
    inputGrid_ = new QGridLayout;
    inputsBox_ = boxWithButton(QStringLiteral("Uncertain inputs"), inputGrid_, QStringLiteral("Add &input"),
                               &addInputButton_, this);
    addInputButton_->setObjectName(QStringLiteral("riskAddInput"));
    addInputButton_->setAccessibleName(QStringLiteral("Add an uncertain input"));
    // addFreeInput() leaves the signal to its caller. That way showForm() can build many rows
    // through the same functions and announce the change itself.
    connect(addInputButton_, &QPushButton::clicked, this, [this] {
        guarded([&] {
            addFreeInput();
            Q_EMIT edited();
        });
    });
    return inputsBox_;
}

QWidget* RiskSetupEditor::makeCorrelationsBox() {
    correlationGrid_ = new QGridLayout;
    QWidget* box = boxWithButton(QStringLiteral("Rank correlations"), correlationGrid_,
                                 QStringLiteral("Add c&orrelation"), &addCorrelationButton_, this);
    addCorrelationButton_->setObjectName(QStringLiteral("riskAddCorrelation"));
    addCorrelationButton_->setAccessibleName(QStringLiteral("Add a rank correlation between two uncertain inputs"));
    connect(addCorrelationButton_, &QPushButton::clicked, this, [this] {
        guarded([&] {
            addCorrelation();
            Q_EMIT edited();
        });
    });
    return box;
}

// Trials, seed, result, risk level.
QGridLayout* RiskSetupEditor::makeSettings() {
    trials_ = new QSpinBox(this);
    trials_->setObjectName(QStringLiteral("riskTrials"));
    trials_->setAccessibleName(QStringLiteral("Number of trials"));
    trials_->setRange(1, kMostRiskTrials);
    trials_->setValue(kDefaultRiskTrials);
    // Without this, typing 5000 would announce an edit at 5, 50, 500 and 5000; now the value
    // counts once it is entered.
    trials_->setKeyboardTracking(false);
    seed_ = new QLineEdit(QString::number(freshRiskSeed()), this);
    seed_->setObjectName(QStringLiteral("riskSeed"));
    seed_->setAccessibleName(QStringLiteral("Seed of the random draws"));
    seed_->setToolTip(QStringLiteral("The same seed gives the same figures"));
    seed_->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("00000000000000000")));
    // Reading the whole form here shows or clears the refusals as soon as the user leaves the
    // field.
    connect(seed_, &QLineEdit::editingFinished, this, [this] {
        guarded([&] {
            readForm();
            Q_EMIT edited();
        });
    });
    auto* newSeed = new QPushButton(QStringLiteral("&New seed"), this);
    newSeed->setObjectName(QStringLiteral("riskNewSeed"));
    newSeed->setAccessibleName(QStringLiteral("Draw a new seed"));
    connect(newSeed, &QPushButton::clicked, this, [this] {
        guarded([&] {
            // Setting the text from code does not fire editingFinished, so the edit is announced
            // by hand.
            seed_->setText(QString::number(freshRiskSeed()));
            Q_EMIT edited();
        });
    });
    resultChoice_ = new QComboBox(this);
    resultChoice_->setObjectName(QStringLiteral("riskResult"));
    resultChoice_->setAccessibleName(QStringLiteral("Result of the mean, standard deviation and percentiles"));
    fillResultChoices(resultChoice_, Result::NetReturn);
    level_ = new QSpinBox(this);
    level_->setObjectName(QStringLiteral("riskLevel"));
    level_->setAccessibleName(QStringLiteral("Risk level X, percent"));
    level_->setAccessibleDescription(QStringLiteral(
        "The risk-rated prices give a profit in at least X percent of the trials; none: no such prices"));
    // 0 stands for no risk-rated prices: the box shows "none" for it and read() then leaves the
    // level out of the form.
    level_->setRange(0, 99);
    level_->setSpecialValueText(QStringLiteral("none"));
    level_->setSuffix(QStringLiteral(" %"));
    level_->setValue(70);
    connect(trials_, &QSpinBox::valueChanged, this, [this] { Q_EMIT edited(); });
    connect(resultChoice_, &QComboBox::currentIndexChanged, this, [this] { Q_EMIT edited(); });

    auto* grid = new QGridLayout;
    grid->addWidget(buddyLabel("Tri&als:", trials_, this), 0, 0);
    grid->addWidget(trials_, 0, 1);
    grid->addWidget(buddyLabel("S&eed:", seed_, this), 0, 2);
    grid->addWidget(seed_, 0, 3);
    grid->addWidget(newSeed, 0, 4);
    grid->addWidget(buddyLabel("Figures of the result (&mean, sd, percentiles):", resultChoice_, this), 1, 0, 1, 3);
    grid->addWidget(resultChoice_, 1, 3, 1, 2);
    grid->addWidget(buddyLabel("Risk le&vel X for the risk-rated prices:", level_, this), 2, 0, 1, 3);
    grid->addWidget(level_, 2, 3);
    grid->setColumnStretch(5, 1);
    return grid;
}

QString RiskSetupEditor::message() const { return message_->text(); }

void RiskSetupEditor::showMessage(const QString& text) { message_->setText(text); }

// ----- rows of the tables

int RiskSetupEditor::rowOf(const QObject* control) const {
    // Finds the row that holds a control, or -1. Handlers keep the control and look its row up
    // when they fire, because an index would go stale once an earlier row is removed. The value
    // fields are not searched.
    for (std::size_t i = 0; i < inputRows_.size(); ++i) {
        const InputRow& row = inputRows_[i];
        if (row.input == control || row.shape == control || row.remove == control) return static_cast<int>(i);
    }
    return -1;
}

// Takes the first input in screen order that no row has yet. If rows hold the first and third, the
// new one gets the second. When none is free the first is used again, so a duplicate row is
// possible.
void RiskSetupEditor::addFreeInput() {
    const std::vector<int> order = inputsInScreenOrder();
    auto used = [&](int slot) {
        return std::any_of(inputRows_.begin(), inputRows_.end(),
                           [&](const InputRow& row) { return chosenSlot(row.input) == slot; });
    };
    const auto free = std::find_if(order.begin(), order.end(), [&](int slot) { return !used(slot); });
    addInput(free != order.end() ? *free : order.front());
}

// Makes the widgets of a row, stores it, fills it and connects it, in that order. It does not
// announce an edit.
void RiskSetupEditor::addInput(int slot) {
    InputRow row;
    row.input = new QComboBox(this);
    row.input->setObjectName(QStringLiteral("riskInput"));
    row.input->setAccessibleName(QStringLiteral("Uncertain input"));
    fillChoices(row.input, slot);
    row.shape = new QComboBox(this);
    row.shape->setObjectName(QStringLiteral("riskShape"));
    row.shape->setAccessibleName(QStringLiteral("Distribution"));
    for (DistributionShape shape : kShapes) row.shape->addItem(shapeWord(shape), static_cast<int>(shape));
    choose(row.shape, static_cast<int>(DistributionShape::Normal));
    // Each row gets three fields whatever its shape; describeShape() hides those the shape does
    // not use, so a change of shape needs no new widgets.
    for (std::size_t k = 0; k < row.values.size(); ++k) {
        QLineEdit*& field = row.values[k];
        field = new QLineEdit(this);
        field->setObjectName(QStringLiteral("riskValue"));
        field->setAlignment(Qt::AlignRight);
        row.captions[k] = new QLabel(this);
        row.captions[k]->setObjectName(QStringLiteral("riskValueCaption"));
        row.captions[k]->setBuddy(field);
        connect(field, &QLineEdit::editingFinished, this, [this] {
            guarded([&] {
                readForm();
                Q_EMIT edited();
            });
        });
    }
    row.remove = new QPushButton(QStringLiteral("Remove"), this);
    row.remove->setObjectName(QStringLiteral("riskRemoveInput"));
    // The vector holds a copy of the struct, and both copies point to the same widgets. Adding
    // another row may move the elements, so references into the vector must not be kept across
    // calls.
    inputRows_.push_back(row);
    // The shape was set before the choices are connected below, so filling a new row does not set
    // off the handler that refills it.
    describeShape(inputRows_.back());
    fillAround(inputRows_.back());

    // Another input or distribution starts the row again around that input's value on screen.
    for (QComboBox* choice : {row.input, row.shape})
        connect(choice, &QComboBox::currentIndexChanged, this, [this, choice] {
            guarded([&] {
                // Values typed before are replaced here, since they belonged to another input or
                // to another shape.
                InputRow& changed = inputRows_[static_cast<std::size_t>(rowOf(choice))];
                describeShape(changed);
                fillAround(changed);
                Q_EMIT edited();
            });
        });
    QPushButton* remove = row.remove;
    connect(remove, &QPushButton::clicked, this, [this, remove] {
        guarded([&] {
            removeInput(rowOf(remove));
            Q_EMIT edited();
        });
    });
    layOutInputRows();
}

// An index out of range, such as the -1 of a failed search, does nothing.
void RiskSetupEditor::removeInput(int index) {
    if (index < 0 || index >= inputCount()) return;
    InputRow& row = inputRows_[static_cast<std::size_t>(index)];
    // deleteLater() is needed because this can run inside the clicked signal of the row's own
    // Remove button, which must outlive its handler.
    for (QWidget* widget :
         std::initializer_list<QWidget*>{row.input, row.shape, row.values[0], row.values[1], row.values[2],
                                         row.captions[0], row.captions[1], row.captions[2], row.remove})
        widget->deleteLater();
    inputRows_.erase(inputRows_.begin() + index);
    layOutInputRows();
}

void RiskSetupEditor::layOutInputRows() {
    while (QLayoutItem* item = inputGrid_->takeAt(0)) delete item;
    // Deleting the layout items taken out above leaves the widgets alive, so they can be placed
    // again. The headings are likewise made once and found again by their object name.
    const char* headings[] = {"Input", "Distribution", "Values"};
    for (int column = 0; column < 3; ++column) {
        auto* heading = findChild<QLabel*>(QStringLiteral("riskInputsHeading%1").arg(column));
        if (!heading) {
            heading = new QLabel(QString::fromLatin1(headings[column]), this);
            heading->setObjectName(QStringLiteral("riskInputsHeading%1").arg(column));
        }
        // The last heading spans the three value columns.
        inputGrid_->addWidget(heading, 0, column == 2 ? 2 : column, 1, column == 2 ? 3 : 1);
    }
    // Each row under a line of captions for its values, which differ from shape to shape.
    for (std::size_t i = 0; i < inputRows_.size(); ++i) {
        const InputRow& row = inputRows_[i];
        // Grid row 0 has the headings, and each input takes two rows, captions above controls. The
        // third input, with i = 2, has its captions in row 5 and its controls in row 6.
        const int r = 2 * static_cast<int>(i) + 2;
        inputGrid_->addWidget(row.input, r, 0);
        inputGrid_->addWidget(row.shape, r, 1);
        for (std::size_t k = 0; k < row.values.size(); ++k) {
            const int column = 2 + static_cast<int>(k);
            inputGrid_->addWidget(row.captions[k], r - 1, column, Qt::AlignBottom | Qt::AlignLeft);
            inputGrid_->addWidget(row.values[k], r, column);
        }
        inputGrid_->addWidget(row.remove, r, 5);
        // The name is set again here so that it follows the input now chosen in the row.
        row.remove->setAccessibleName(QStringLiteral("Remove ") + inputCaption(chosenSlot(row.input)));
    }
    inputGrid_->setColumnStretch(6, 1);
    orderTabs();
}

// Tab goes through the rows as they stand, whenever they were added: each input row left to
// right, Add input, each correlation, Add correlation, then the trials.
void RiskSetupEditor::orderTabs() {
    // New widgets join the end of the window's focus order, so a row added later would otherwise
    // be reached after the settings. Linking the whole chain pair by pair puts it back in place.
    std::vector<QWidget*> chain{inputsBox_};
    for (const InputRow& row : inputRows_) {
        chain.insert(chain.end(), {row.input, row.shape});
        chain.insert(chain.end(), row.values.begin(), row.values.end());
        chain.push_back(row.remove);
    }
    chain.push_back(addInputButton_);
    for (const CorrelationRow& row : correlationRows_)
        chain.insert(chain.end(), {row.first, row.second, row.rho, row.remove});
    chain.insert(chain.end(), {addCorrelationButton_, trials_});
    for (std::size_t i = 0; i + 1 < chain.size(); ++i) QWidget::setTabOrder(chain[i], chain[i + 1]);
}

// Fits the row's captions, hints, widths and visibility to its present input and shape. It leaves
// the texts of the fields alone; fillAround() and showDistribution() set those.
void RiskSetupEditor::describeShape(InputRow& row) {
    const std::vector<Caption> captions = distributionValueCaptions(shapeOf(row.shape), settings_);
    const int slot = chosenSlot(row.input);
    const QString input = inputCaption(slot);
    for (std::size_t k = 0; k < row.values.size(); ++k) {
        QLineEdit* field = row.values[k];
        // The captions are as many as the shape has values: two for a normal distribution, so the
        // third field and its caption are hidden.
        const bool used = k < captions.size();
        field->setVisible(used);
        row.captions[k]->setVisible(used);
        if (!used) continue;
        const QString name = qText(captions[k].caption);
        row.captions[k]->setText(name);
        field->setPlaceholderText(name);
        field->setToolTip(qText(captions[k].tooltip) + QLatin1Char(' ') + name +
                          (slot == kFuturesAtSaleSlot ? QStringLiteral(", $/cwt; the draws are cut at $0")
                           : slot == kBasisSlot
                               ? QStringLiteral(", $/cwt (cash - futures); not cut")
                               : QStringLiteral(", in the box's units; ") + qText(inputSpec(slot).rangeLine)));
        field->setAccessibleName(name + QStringLiteral(" of ") + input);
        field->setFixedWidth(valueFieldWidth(field, slot));
        // An old refusal is taken off the field, as it was about a value for the former input or
        // shape.
        markRefused(field, {});
    }
    if (row.remove) row.remove->setAccessibleName(QStringLiteral("Remove ") + input);
}

// The widest value a field shows is the input's lowest or highest typed value with four decimals
// (a spread, and a market price, which has no range of its own, as wide as the Sell price's).
int RiskSetupEditor::valueFieldWidth(const QLineEdit* field, int slot) const {
    // A market price borrows the Sell price's limits, having none of its own.
    const InputSpec& input = inputSpec(isMarketPrice(slot) ? static_cast<int>(Slot::sellPrice) : slot);
    const QString decimals = QString::fromStdString(settings_.decimalSeparator) + QStringLiteral("0000");
    int widest = 0;
    // Both ends are measured because the lowest may have more digits than the highest. With an end
    // at 1500 the sample is "-0000.0000": each digit is replaced by 0, so only their number
    // counts, and the sign is always allowed for.
    for (const double end : {input.lowestTyped, input.highestTyped}) {
        // The market prices and a spread may take either sign.
        const QString whole = QString::number(static_cast<long long>(std::abs(end))).fill(QLatin1Char('0'));
        const QString text = QStringLiteral("-") + whole + decimals;
        widest = std::max(widest, field->fontMetrics().horizontalAdvance(text));
    }
    // What QLineEdit adds around its text: its margins inside the frame, and the frame.
    QStyleOptionFrame frame;
    // The style is asked for the full size of a framed line edit around that text, so the width
    // holds under whatever style is in use.
    frame.initFrom(field);
    frame.lineWidth = field->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &frame, field);
    const QMargins margins = field->textMargins() + field->contentsMargins();
    const QSize text(widest + margins.left() + margins.right() + 2 * kLineEditMargin, field->fontMetrics().height());
    return field->style()->sizeFromContents(QStyle::CT_LineEdit, &frame, text, field).width();
}

// The input's value on screen in its box's units; a market price's, the one the plan expects.
double RiskSetupEditor::valueOnScreen(int slot) const {
    // Without a market plan there is no expected price, and 0 stands in.
    if (slot == kFuturesAtSaleSlot) return market_ ? market_->futures : 0;
    if (slot == kBasisSlot) return market_ ? market_->basis : 0;
    // The host keeps a scaled position. With a divisor of 100, for example, position 7250 reads as
    // 72.5.
    return host_.position(slot) / static_cast<double>(inputSpec(slot).displayDivisor);
}

// The distribution's values around the input's value on screen, inside the bar's range: a tenth
// of the value (or a buyer's step, if larger) either way. The market prices move as the Sell
// price does; the futures price stays above $0, and the basis, on either side of 0, is not cut.
void RiskSetupEditor::fillAround(InputRow& row) {
    // For a value of 80 and a step of 1 the spread is 8. That gives a triangle of 72, 80, 88, a
    // uniform range of 72 to 88, or a normal distribution with mean 80 and standard deviation 4.
    const int slot = chosenSlot(row.input);
    const double centre = valueOnScreen(slot);
    const InputSpec& input = inputSpec(isMarketPrice(slot) ? static_cast<int>(Slot::sellPrice) : slot);
    // The huge numbers stand for no limit. The basis is free on both sides, the futures price
    // above only; its lower limit is the Sell price's.
    const double lowest = slot == kBasisSlot ? -1e9 : input.min / static_cast<double>(input.displayDivisor);
    const double highest = isMarketPrice(slot) ? 1e9 : input.max / static_cast<double>(input.displayDivisor);
    // The step keeps the range from shrinking to nothing when the value is 0 or close to it.
    const double spread = std::max(input.whatIfStep, std::abs(centre) * 0.1);
    Distribution distribution;
    distribution.shape = shapeOf(row.shape);
    switch (distribution.shape) {
    case DistributionShape::Normal:
        // The limits are not applied to a normal distribution, whose two values are a centre and a
        // spread and not ends.
        distribution.a = centre;
        distribution.b = spread / 2;
        break;
    case DistributionShape::Triangular:
        distribution.a = std::max(lowest, centre - spread);
        distribution.b = centre;
        distribution.c = std::min(highest, centre + spread);
        break;
    case DistributionShape::Uniform:
        distribution.a = std::max(lowest, centre - spread);
        distribution.b = std::min(highest, centre + spread);
        break;
    }
    // The values reach the form as text with four decimals, and read() later parses that text, so
    // what is shown is what is run.
    showDistribution(row, distribution);
}

void RiskSetupEditor::showDistribution(InputRow& row, const Distribution& distribution) {
    {
        // Unblocked, the change of shape would run the row's handler, which fills in values around
        // the one on screen and announces an edit. The shape must be set first, because
        // describeShape() reads it from the box.
        const QSignalBlocker quiet(row.shape);
        choose(row.shape, static_cast<int>(distribution.shape));
    }
    describeShape(row);
    const double values[3] = {distribution.a, distribution.b, distribution.c};
    // Fields beyond the shape's own are emptied, so no value of an earlier shape stays behind in a
    // hidden field.
    const qsizetype count = valueNames(distribution.shape).size();
    for (int k = 0; k < 3; ++k)
        row.values[static_cast<std::size_t>(k)]->setText(k < count ? distributionValueText(values[k], settings_)
                                                                   : QString());
}

void RiskSetupEditor::addCorrelation() {
    CorrelationRow row;
    row.first = new QComboBox(this);
    row.first->setObjectName(QStringLiteral("riskCorrelationFirst"));
    row.first->setAccessibleName(QStringLiteral("First input of the correlation"));
    row.second = new QComboBox(this);
    row.second->setObjectName(QStringLiteral("riskCorrelationSecond"));
    row.second->setAccessibleName(QStringLiteral("Second input of the correlation"));
    // The first two uncertain inputs are proposed as the pair. With fewer rows the Sell and
    // Purchase price slots fill in, which need not be among the uncertain inputs.
    const int first = inputCount() > 0 ? chosenSlot(inputRows_[0].input) : Slot::sellPrice;
    const int second = inputCount() > 1 ? chosenSlot(inputRows_[1].input) : Slot::purchPrice;
    fillChoices(row.first, first);
    fillChoices(row.second, second);
    row.rho = new QLineEdit(QStringLiteral("0"), this);
    row.rho->setObjectName(QStringLiteral("riskRho"));
    row.rho->setAccessibleName(QStringLiteral("Spearman rank correlation, from -1 to 1"));
    row.rho->setAlignment(Qt::AlignRight);
    row.rho->setMaximumWidth(fontMetrics().horizontalAdvance(QStringLiteral("-0.0000")));
    connect(row.rho, &QLineEdit::editingFinished, this, [this] {
        guarded([&] {
            readForm();
            Q_EMIT edited();
        });
    });
    // Connected after the choices were filled, so making the row announces nothing by itself.
    for (QComboBox* choice : {row.first, row.second})
        connect(choice, &QComboBox::currentIndexChanged, this, [this] { Q_EMIT edited(); });
    row.rhoLabel = buddyLabel("\u03C1 =", row.rho, this);
    row.remove = new QPushButton(QStringLiteral("Remove"), this);
    row.remove->setObjectName(QStringLiteral("riskRemoveCorrelation"));
    row.remove->setAccessibleName(QStringLiteral("Remove the correlation"));
    QPushButton* remove = row.remove;
    connect(remove, &QPushButton::clicked, this, [this, remove] {
        guarded([&] {
            // The row is found by its button at the time of the click, as rows move up when one
            // above them is removed.
            for (std::size_t i = 0; i < correlationRows_.size(); ++i)
                if (correlationRows_[i].remove == remove) removeCorrelation(static_cast<int>(i));
            Q_EMIT edited();
        });
    });
    correlationRows_.push_back(row);
    layOutCorrelationRows();
}

// Works as removeInput() does: the widgets are deleted later, since the click on one of them may
// still be under way, and the remaining rows are laid out afresh.
void RiskSetupEditor::removeCorrelation(int index) {
    if (index < 0 || index >= correlationCount()) return;
    CorrelationRow& row = correlationRows_[static_cast<std::size_t>(index)];
    for (QWidget* widget : std::initializer_list<QWidget*>{row.first, row.second, row.rhoLabel, row.rho, row.remove})
        widget->deleteLater();
    correlationRows_.erase(correlationRows_.begin() + index);
    layOutCorrelationRows();
}

// One grid row for each correlation, without headings, so the index is the grid row. The tab order
// is renewed as well, because it runs through these rows too.
void RiskSetupEditor::layOutCorrelationRows() {
    while (QLayoutItem* item = correlationGrid_->takeAt(0)) delete item;
    for (std::size_t i = 0; i < correlationRows_.size(); ++i) {
        const CorrelationRow& row = correlationRows_[i];
        const int r = static_cast<int>(i);
        correlationGrid_->addWidget(row.first, r, 0);
        correlationGrid_->addWidget(row.second, r, 1);
        correlationGrid_->addWidget(row.rhoLabel, r, 2);
        correlationGrid_->addWidget(row.rho, r, 3);
        correlationGrid_->addWidget(row.remove, r, 4);
    }
    correlationGrid_->setColumnStretch(5, 1);
    orderTabs();
}

// ----- the form

RiskSetupEditor::Reading RiskSetupEditor::read() const {
    // Gathers a verdict for each field it looks at, the first refusal as the message for the user,
    // and the form. It goes on after a refusal, so that the bad fields can be marked together.
    Reading reading;
    RiskSetupForm form;
    // An empty text is recorded too: it means the field is accepted, and it lets readForm() take
    // off a mark left from before.
    auto refuse = [&](QLineEdit* field, const QString& text) {
        reading.fields.emplace_back(field, text);
        if (!text.isEmpty() && reading.refusal.isEmpty()) reading.refusal = text;
    };
    for (const InputRow& row : inputRows_) {
        const int slot = chosenSlot(row.input);
        const DistributionShape shape = shapeOf(row.shape);
        const std::vector<Caption> captions = distributionValueCaptions(shape, settings_);
        double values[3] = {0, 0, 0};
        // A distribution is checked as a whole once each of its values could be read; otherwise
        // the row has its refusals already and is passed over.
        bool complete = true;
        for (std::size_t k = 0; k < captions.size(); ++k) {
            QLineEdit* field = row.values[k];
            // A standard deviation is a spread, not a value the bar takes; the market prices have
            // no bar (the futures price is cut at $0 where it is drawn, the basis nowhere).
            const TypedValue typed = (shape == DistributionShape::Normal && k == 1) || isMarketPrice(slot)
                                         ? readNumber(field->text(), settings_)
                                         : readInputValue(field->text(), slot, settings_);
            refuse(field, typed.refusal.isEmpty() ? QString()
                                                  : qText(captions[k].caption) + QStringLiteral(" of ") +
                                                        inputCaption(slot) + QStringLiteral(": ") + typed.refusal);
            if (typed.value)
                values[k] = *typed.value;
            else
                complete = false;
        }
        if (!complete) continue;
        const Distribution distribution{shape, values[0], values[1], values[2]};
        try {
            checkDistribution(distribution);
        } catch (const Error& bad) {
            // Values can be fine one by one and still not form a distribution. The refusal goes to
            // the first field as a second entry; readForm() applies entries in order, so it
            // replaces the acceptance recorded earlier.
            refuse(row.values[0], inputCaption(slot) + QStringLiteral(": ") + QString::fromUtf8(bad.what()));
            continue;
        }
        form.inputs.push_back({slot, distribution});
    }
    for (const CorrelationRow& row : correlationRows_) {
        const TypedValue rho = readNumber(row.rho->text(), settings_);
        refuse(row.rho, rho.refusal.isEmpty() ? QString() : QStringLiteral("Correlation: ") + rho.refusal);
        // Pairs are taken as chosen; nothing here checks that both inputs are among the uncertain
        // ones.
        if (rho.value) form.correlations.push_back({chosenSlot(row.first), chosenSlot(row.second), *rho.value});
    }
    form.trials = trials_->value();
    const std::string seedText = seed_->text().trimmed().toStdString();
    std::uint64_t seed = 0;
    // Parsing stops at the first character that is no digit, so the end must be compared too:
    // "12a" yields 12 but is refused. A minus sign, a number too large for 64 bits and an empty
    // field are refused as well.
    const auto [end, error] = std::from_chars(seedText.data(), seedText.data() + seedText.size(), seed);
    if (seedText.empty() || error != std::errc() || end != seedText.data() + seedText.size() || seed >= kRiskSeedLimit)
        refuse(seed_, QStringLiteral("Seed: a whole number from 0 to ") + QString::number(kRiskSeedLimit - 1));
    else {
        refuse(seed_, {});
        form.seed = seed;
    }
    form.result = chosenResult(resultChoice_);
    if (level_->value() > 0) form.riskRated = level_->value();
    // One refusal anywhere withholds the whole form, so a caller never gets a partly read setup.
    if (reading.refusal.isEmpty()) reading.form = std::move(form);
    return reading;
}

// Reads the form and shows the outcome: marks on the fields and the first refusal, or an empty
// text, in the message label. An empty return means something was refused.
std::optional<RiskSetupForm> RiskSetupEditor::readForm() {
    Reading reading = read();
    for (const auto& [field, refusal] : reading.fields) markRefused(field, refusal);
    message_->setText(reading.refusal);
    return std::move(reading.form);
}

// Reads the same way but changes nothing on screen, so it can be used without disturbing someone
// who is still typing.
std::optional<RiskSetupForm> RiskSetupEditor::currentForm(QString* refusal) const {
    Reading reading = read();
    if (refusal) *refusal = reading.refusal;
    return std::move(reading.form);
}

// Replaces the rows by those of `form`. It throws before any change, so a refused setup leaves the
// present form as it was.
void RiskSetupEditor::showForm(const RiskSetupForm& form) {
    // The market prices of the sale day are drawn under a market plan only: without one in
    // force, refuse such a setup before anything on the form changes.
    std::vector<int> slots;
    // Correlations are checked along with the inputs, since they name slots of their own that may
    // be market prices or out of range.
    for (const UncertainInput& input : form.inputs) slots.push_back(input.slot);
    for (const RankCorrelation& correlation : form.correlations)
        slots.insert(slots.end(), {correlation.first, correlation.second});
    for (const int slot : slots)
        if (slot < 0 || slot >= kRiskInputCount || (isMarketPrice(slot) && !market_))
            throw Error("The setup draws " +
                        (isMarketPrice(slot) ? std::string(riskInputStem(slot)) : "slot " + std::to_string(slot)) +
                        ", which needs a market plan: run it with gainwise-cli risk --plan");
    while (!inputRows_.empty()) removeInput(inputCount() - 1);
    while (!correlationRows_.empty()) removeCorrelation(correlationCount() - 1);
    // addInput() first fills the row around the value on screen, and the form's own distribution
    // then overwrites that.
    for (const UncertainInput& input : form.inputs) {
        addInput(input.slot);
        showDistribution(inputRows_.back(), input.distribution);
    }
    for (const RankCorrelation& correlation : form.correlations) {
        addCorrelation();
        CorrelationRow& row = correlationRows_.back();
        choose(row.first, correlation.first);
        choose(row.second, correlation.second);
        row.rho->setText(distributionValueText(correlation.rho, settings_));
    }
    // Trials, seed and result keep their present setting when the form does not give them. The
    // risk level differs: if absent it becomes 0, which means none.
    if (form.trials) trials_->setValue(*form.trials);
    if (form.seed) seed_->setText(QString::number(*form.seed));
    if (form.result) choose(resultChoice_, static_cast<int>(*form.result));
    // The box holds whole percents, so a level of 72.4 is shown, and then run, as 72.
    level_->setValue(form.riskRated ? static_cast<int>(std::lround(*form.riskRated)) : 0);
    message_->clear();
    Q_EMIT edited();
}

// Signals are blocked while the list is rebuilt; otherwise emptying and refilling it would look
// like a new choice and reset the values of an input row.
void RiskSetupEditor::fillChoices(QComboBox* box, int selected) const {
    const QSignalBlocker quiet(box);
    box->clear();
    fillInputChoices(box, selected);
    // A market price is offered under a market plan, and also where it is already chosen, so that
    // a row keeps its input when the plan goes away.
    for (const int slot : {kFuturesAtSaleSlot, kBasisSlot})
        if (market_ || slot == selected) box->addItem(inputCaption(slot), slot);
    choose(box, selected);
}

// The expected prices are stored each time, for the next row that is filled around them. The lists
// are rebuilt only when a plan appears or disappears, as new prices alone do not change the
// choices. Values already in the rows stay as they are.
void RiskSetupEditor::offerMarketPrices(std::optional<MarketPrices> expected) {
    const bool changed = expected.has_value() != market_.has_value();
    market_ = expected;
    if (!changed) return;
    for (const InputRow& row : inputRows_) fillChoices(row.input, chosenSlot(row.input));
    for (const CorrelationRow& row : correlationRows_) {
        fillChoices(row.first, chosenSlot(row.first));
        fillChoices(row.second, chosenSlot(row.second));
    }
}

}  // namespace gainwise::ui

#include "moc_risk_setup_editor.cpp"
