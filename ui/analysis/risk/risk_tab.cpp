#include "ui/analysis/risk/risk_tab.h"

#include <QAction>
#include <QChartView>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSaveFile>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <charconv>
#include <cmath>

#include <sys/resource.h>
#include <unistd.h>

#include "model/csv.h"
#include "model/format.h"
#include "model/result_names.h"
#include "ui/analysis/common/captions.h"
#include "ui/analysis/common/choice_boxes.h"
#include "ui/analysis/common/labels.h"
#include "ui/analysis/common/typed_values.h"
#include "ui/analysis/risk/risk_charts.h"
#include "ui/analysis/risk/risk_printout.h"
#include "ui/kit/guard.h"
#include "ui/kit/text.h"

namespace gainwise::ui {

namespace {

// The JSON form `gainwise-cli risk --setup` reads.
constexpr FileType kRiskSetupFile{"Risk setups (*.json)", "json", "Save risk setup"};
constexpr int kProgressDelayMs = 250;                                   // a run shorter than this shows no progress bar
const char* const kShapeWords[] = {"Triangular", "Normal", "Uniform"};  // DistributionShape order

struct ValueNames {
    const char* names[3];
};
// The distribution's values in the order of its fields (Distribution's a, b, c).
ValueNames valueNames(DistributionShape shape) {
    switch (shape) {
    case DistributionShape::Triangular: return {{"Min", "Most likely", "Max"}};
    case DistributionShape::Normal: return {{"Mean", "Standard deviation", nullptr}};
    case DistributionShape::Uniform: return {{"Min", "Max", nullptr}};
    }
    return {};
}
int valueCount(DistributionShape shape) { return shape == DistributionShape::Triangular ? 3 : 2; }

double boxValueOnScreen(const ScenarioHost& host, int slot) {
    return host.position(slot) / static_cast<double>(inputSpec(slot).displayDivisor);
}

std::string readWhole(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Error("The file " + path.toStdString() + " could not be read: " + file.errorString().toStdString());
    return file.readAll().toStdString();
}

std::string csvNumber(const std::optional<double>& value) { return value ? shortestNumber(*value) : std::string(); }

}  // namespace

RiskTab::RiskTab(ScenarioHost& host, PageServices& services, QWidget* parent)
    : AnalysisPage(host, services, parent), host_(host), settings_(host.formatSettings()) {
    setObjectName(QStringLiteral("riskTab"));
    setAccessibleName(QStringLiteral("Risk"));

    // Uncertain inputs.
    auto* inputsBox = new QGroupBox(QStringLiteral("Uncertain inputs"), this);
    inputsBox_ = inputsBox;
    inputGrid_ = new QGridLayout;
    auto* addInputButton = new QPushButton(QStringLiteral("Add &input"), inputsBox);
    addInputButton_ = addInputButton;
    addInputButton->setObjectName(QStringLiteral("riskAddInput"));
    addInputButton->setAccessibleName(QStringLiteral("Add an uncertain input"));
    auto* inputsLayout = new QVBoxLayout(inputsBox);
    inputsLayout->addLayout(inputGrid_);
    auto* addInputRow = new QHBoxLayout;
    addInputRow->addWidget(addInputButton);
    addInputRow->addStretch(1);
    inputsLayout->addLayout(addInputRow);

    auto* correlationsBox = new QGroupBox(QStringLiteral("Rank correlations"), this);
    correlationGrid_ = new QGridLayout;
    auto* addCorrelationButton = new QPushButton(QStringLiteral("Add c&orrelation"), correlationsBox);
    addCorrelationButton_ = addCorrelationButton;
    addCorrelationButton->setObjectName(QStringLiteral("riskAddCorrelation"));
    addCorrelationButton->setAccessibleName(QStringLiteral("Add a rank correlation between two uncertain inputs"));
    auto* correlationsLayout = new QVBoxLayout(correlationsBox);
    correlationsLayout->addLayout(correlationGrid_);
    auto* addCorrelationRow = new QHBoxLayout;
    addCorrelationRow->addWidget(addCorrelationButton);
    addCorrelationRow->addStretch(1);
    correlationsLayout->addLayout(addCorrelationRow);

    // Trials, seed, result, risk level, Run.
    trials_ = new QSpinBox(this);
    trials_->setObjectName(QStringLiteral("riskTrials"));
    trials_->setAccessibleName(QStringLiteral("Number of trials"));
    trials_->setRange(1, kMostRiskTrials);
    trials_->setValue(kDefaultRiskTrials);
    trials_->setKeyboardTracking(false);
    seed_ = new QLineEdit(QString::number(freshRiskSeed()), this);
    seed_->setObjectName(QStringLiteral("riskSeed"));
    seed_->setAccessibleName(QStringLiteral("Seed of the random draws"));
    seed_->setToolTip(QStringLiteral("The same seed gives the same figures"));
    seed_->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("00000000000000000")));
    auto* newSeed = new QPushButton(QStringLiteral("&New seed"), this);
    newSeed->setObjectName(QStringLiteral("riskNewSeed"));
    newSeed->setAccessibleName(QStringLiteral("Draw a new seed"));
    resultChoice_ = new QComboBox(this);
    resultChoice_->setObjectName(QStringLiteral("riskResult"));
    resultChoice_->setAccessibleName(QStringLiteral("Result of the mean, standard deviation and percentiles"));
    fillResultChoices(resultChoice_, Result::NetReturn);
    level_ = new QSpinBox(this);
    level_->setObjectName(QStringLiteral("riskLevel"));
    level_->setAccessibleName(QStringLiteral("Risk level X, percent"));
    level_->setAccessibleDescription(QStringLiteral(
        "The risk-rated prices give a profit in at least X percent of the trials; none: no such prices"));
    level_->setRange(0, 99);
    level_->setSpecialValueText(QStringLiteral("none"));
    level_->setSuffix(QStringLiteral(" %"));
    level_->setValue(70);
    runButton_ = new QPushButton(QStringLiteral("R&un"), this);
    runButton_->setObjectName(QStringLiteral("riskRun"));
    runButton_->setAccessibleName(QStringLiteral("Run the trials"));
    runButton_->setDefault(true);
    cancelButton_ = new QPushButton(QStringLiteral("Cance&l"), this);
    cancelButton_->setObjectName(QStringLiteral("riskCancel"));
    cancelButton_->setAccessibleName(QStringLiteral("Cancel the run"));
    cancelButton_->setEnabled(false);
    progress_ = new QProgressBar(this);
    progress_->setObjectName(QStringLiteral("riskProgress"));
    progress_->setAccessibleName(QStringLiteral("Progress of the run"));
    progress_->setRange(0, 100);
    progress_->hide();
    progressDelay_ = new QTimer(this);
    progressDelay_->setSingleShot(true);
    progressDelay_->setInterval(kProgressDelayMs);
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("riskStatus"));
    status_->setAccessibleName(QStringLiteral("State of the run"));
    status_->setTextFormat(Qt::PlainText);
    message_ = makeMessageLabel(QStringLiteral("Message on the risk setup"), this);
    message_->setObjectName(QStringLiteral("riskMessage"));

    auto* settingsGrid = new QGridLayout;
    settingsGrid->addWidget(buddyLabel("&Trials:", trials_, this), 0, 0);
    settingsGrid->addWidget(trials_, 0, 1);
    settingsGrid->addWidget(buddyLabel("S&eed:", seed_, this), 0, 2);
    settingsGrid->addWidget(seed_, 0, 3);
    settingsGrid->addWidget(newSeed, 0, 4);
    settingsGrid->addWidget(buddyLabel("Figures of the result (&mean, sd, percentiles):", resultChoice_, this), 1, 0, 1,
                            3);
    settingsGrid->addWidget(resultChoice_, 1, 3, 1, 2);
    settingsGrid->addWidget(buddyLabel("Risk le&vel X for the risk-rated prices:", level_, this), 2, 0, 1, 3);
    settingsGrid->addWidget(level_, 2, 3);
    settingsGrid->setColumnStretch(5, 1);
    auto* runRow = new QHBoxLayout;
    runRow->addWidget(runButton_);
    runRow->addWidget(cancelButton_);
    runRow->addWidget(progress_, 1);
    runRow->addWidget(status_, 1);

    auto* setupColumn = new QVBoxLayout;
    setupColumn->addWidget(inputsBox);
    setupColumn->addWidget(correlationsBox);
    setupColumn->addLayout(settingsGrid);
    setupColumn->addLayout(runRow);
    setupColumn->addWidget(message_);
    setupColumn->addStretch(1);

    // Figures: a caption and a value a line.
    auto* figuresBox = new QGroupBox(QStringLiteral("Figures"), this);
    auto* figuresGrid = new QGridLayout(figuresBox);
    constexpr int kFigureLines = 17;
    for (int i = 0; i < kFigureLines; ++i) {
        auto* caption = new QLabel(figuresBox);
        auto* value = new QLabel(figuresBox);
        value->setObjectName(QStringLiteral("riskFigure%1").arg(i));
        value->setTextFormat(Qt::PlainText);
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        value->setFocusPolicy(Qt::StrongFocus);  // read out on Tab
        figuresGrid->addWidget(caption, i, 0);
        figuresGrid->addWidget(value, i, 1);
        figureCaptions_.push_back(caption);
        figureValues_.push_back(value);
    }
    figuresGrid->setRowStretch(kFigureLines, 1);

    auto* top = new QHBoxLayout;
    top->addLayout(setupColumn, 3);
    top->addWidget(figuresBox, 2);

    returnView_ = new QChartView(makeReturnChart({}, std::nullopt, settings_), this);
    returnView_->setObjectName(QStringLiteral("riskReturnChart"));
    returnView_->setAccessibleName(QStringLiteral("Histogram of the net return"));
    returnView_->setRenderHint(QPainter::Antialiasing);
    tornadoView_ = new QChartView(makeTornadoChart({}, settings_), this);
    tornadoView_->setObjectName(QStringLiteral("riskTornadoChart"));
    tornadoView_->setAccessibleName(QStringLiteral("Tornado of the uncertain inputs"));
    tornadoView_->setRenderHint(QPainter::Antialiasing);
    for (QChartView* view : {returnView_, tornadoView_}) view->setMinimumHeight(fontMetrics().height() * 14);
    auto* charts = new QHBoxLayout;
    charts->addWidget(returnView_, 1);
    charts->addWidget(tornadoView_, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(charts, 1);

    connect(addInputButton, &QPushButton::clicked, this, [this] {
        guarded([&] {
            const std::vector<int> order = inputsInScreenOrder();
            auto used = [&](int slot) {
                return std::any_of(inputRows_.begin(), inputRows_.end(),
                                   [&](const InputRow& row) { return chosenSlot(row.input) == slot; });
            };
            const auto free = std::find_if(order.begin(), order.end(), [&](int slot) { return !used(slot); });
            addInput(free != order.end() ? *free : order.front());
        });
    });
    connect(addCorrelationButton, &QPushButton::clicked, this, [this] { guarded([&] { addCorrelation(); }); });
    connect(newSeed, &QPushButton::clicked, this,
            [this] { guarded([&] { seed_->setText(QString::number(freshRiskSeed())); }); });
    connect(runButton_, &QPushButton::clicked, this, [this] { guarded([&] { run(); }); });
    connect(cancelButton_, &QPushButton::clicked, this, [this] { guarded([&] { cancel(); }); });
    connect(seed_, &QLineEdit::editingFinished, this, [this] { guarded([&] { readForm(); }); });
    connect(progressDelay_, &QTimer::timeout, this, [this] {
        if (running()) progress_->show();
    });

    auto* saveAction = new QAction(QStringLiteral("Save risk set&up..."), this);
    saveAction->setObjectName(QStringLiteral("saveRiskSetupAction"));
    connect(saveAction, &QAction::triggered, this, [this] { guarded([&] { saveSetup(); }); });
    auto* openAction = new QAction(QStringLiteral("Open risk setu&p..."), this);
    openAction->setObjectName(QStringLiteral("openRiskSetupAction"));
    connect(openAction, &QAction::triggered, this, [this] { guarded([&] { openSetup(); }); });
    fileActions_ = {saveAction, openAction};

    addInput(Slot::sellPrice);  // laid out, with the tab order, once every control is there
    for (int i = 0; i < kFigureLines; ++i) figureCaptions_[static_cast<std::size_t>(i)]->hide();
    showResults();
}

RiskTab::~RiskTab() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
        next_.reset();
        if (current_) current_->cancelled = true;
    }
    wake_.notify_all();
    if (worker_.joinable()) worker_.join();
}

AnalysisPage::Commands RiskTab::commands() const { return results_ ? Commands(SaveCsv | Copy | Print) : Commands(); }

QString RiskTab::numberText(double value) const {
    QString text = QString::fromStdString(shortestNumber(std::round(value * 1e4) / 1e4));
    return text.replace(QLatin1Char('.'), QString::fromStdString(settings_.decimalSeparator));
}

// ----- rows of the tables

void RiskTab::addInput(int slot) {
    InputRow row;
    row.input = new QComboBox(this);
    row.input->setObjectName(QStringLiteral("riskInput"));
    row.input->setAccessibleName(QStringLiteral("Uncertain input"));
    fillInputChoices(row.input, slot);
    row.shape = new QComboBox(this);
    row.shape->setObjectName(QStringLiteral("riskShape"));
    row.shape->setAccessibleName(QStringLiteral("Distribution"));
    for (int shape = 0; shape < 3; ++shape) row.shape->addItem(QString::fromLatin1(kShapeWords[shape]), shape);
    choose(row.shape, static_cast<int>(DistributionShape::Normal));
    const int fieldWidth = fontMetrics().horizontalAdvance(QStringLiteral("000000.000"));
    for (QLineEdit*& field : row.values) {
        field = new QLineEdit(this);
        field->setObjectName(QStringLiteral("riskValue"));
        field->setAlignment(Qt::AlignRight);
        field->setMaximumWidth(fieldWidth);
        connect(field, &QLineEdit::editingFinished, this, [this] { guarded([&] { readForm(); }); });
    }
    row.remove = new QPushButton(QStringLiteral("Remove"), this);
    row.remove->setObjectName(QStringLiteral("riskRemoveInput"));
    inputRows_.push_back(row);
    InputRow& added = inputRows_.back();
    describeShape(added);
    fillAround(added, boxValueOnScreen(host_, slot));

    QComboBox* input = added.input;
    auto rowOf = [this](QObject* control) {
        for (std::size_t i = 0; i < inputRows_.size(); ++i) {
            const InputRow& r = inputRows_[i];
            if (r.input == control || r.shape == control || r.remove == control) return static_cast<int>(i);
        }
        return -1;
    };
    connect(input, &QComboBox::currentIndexChanged, this, [this, input, rowOf] {
        guarded([&] {
            InputRow& r = inputRows_[static_cast<std::size_t>(rowOf(input))];
            describeShape(r);
            fillAround(r, boxValueOnScreen(host_, chosenSlot(r.input)));
        });
    });
    QComboBox* shape = added.shape;
    connect(shape, &QComboBox::currentIndexChanged, this, [this, shape, rowOf] {
        guarded([&] {
            InputRow& r = inputRows_[static_cast<std::size_t>(rowOf(shape))];
            describeShape(r);
            fillAround(r, boxValueOnScreen(host_, chosenSlot(r.input)));
        });
    });
    QPushButton* remove = added.remove;
    connect(remove, &QPushButton::clicked, this,
            [this, remove, rowOf] { guarded([&] { removeInput(rowOf(remove)); }); });
    layOutInputRows();
}

void RiskTab::removeInput(int index) {
    if (index < 0 || index >= inputCount()) return;
    InputRow& row = inputRows_[static_cast<std::size_t>(index)];
    for (QWidget* widget :
         std::initializer_list<QWidget*>{row.input, row.shape, row.values[0], row.values[1], row.values[2], row.remove})
        widget->deleteLater();
    inputRows_.erase(inputRows_.begin() + index);
    layOutInputRows();
}

void RiskTab::layOutInputRows() {
    while (QLayoutItem* item = inputGrid_->takeAt(0)) delete item;
    const char* headings[] = {"Input", "Distribution", "Values", nullptr, nullptr, nullptr};
    for (int column = 0; column < 3; ++column) {
        auto* heading = findChild<QLabel*>(QStringLiteral("riskInputsHeading%1").arg(column));
        if (!heading) {
            heading = new QLabel(QString::fromLatin1(headings[column]), this);
            heading->setObjectName(QStringLiteral("riskInputsHeading%1").arg(column));
        }
        inputGrid_->addWidget(heading, 0, column == 2 ? 2 : column, 1, column == 2 ? 3 : 1);
    }
    for (std::size_t i = 0; i < inputRows_.size(); ++i) {
        const InputRow& row = inputRows_[i];
        const int r = static_cast<int>(i) + 1;
        inputGrid_->addWidget(row.input, r, 0);
        inputGrid_->addWidget(row.shape, r, 1);
        for (int k = 0; k < 3; ++k) inputGrid_->addWidget(row.values[static_cast<std::size_t>(k)], r, 2 + k);
        inputGrid_->addWidget(row.remove, r, 5);
        row.remove->setAccessibleName(QStringLiteral("Remove ") + inputCaption(chosenSlot(row.input)));
    }
    inputGrid_->setColumnStretch(6, 1);
    orderTabs();
}

// Tab goes through the rows as they stand, whenever they were added: each input row left to
// right, Add input, each correlation, Add correlation, then the trials.
void RiskTab::orderTabs() {
    if (!trials_) return;  // still being built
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

void RiskTab::describeShape(InputRow& row) {
    const auto shape = static_cast<DistributionShape>(row.shape->currentData().toInt());
    const ValueNames names = valueNames(shape);
    const QString input = inputCaption(chosenSlot(row.input));
    for (int k = 0; k < 3; ++k) {
        QLineEdit* field = row.values[static_cast<std::size_t>(k)];
        const bool used = k < valueCount(shape);
        field->setVisible(used);
        if (!used) continue;
        const QString name = QString::fromLatin1(names.names[k]);
        field->setPlaceholderText(name);
        field->setToolTip(name + QStringLiteral(", in the box's units; ") +
                          qText(inputSpec(chosenSlot(row.input)).rangeLine));
        field->setAccessibleName(name + QStringLiteral(" of ") + input);
        markRefused(field, {});
    }
    if (row.remove) row.remove->setAccessibleName(QStringLiteral("Remove ") + input);
}

// The distribution's values around `centre`, inside the bar's range: a tenth of the value (or a
// buyer's step, if larger) either way.
void RiskTab::fillAround(InputRow& row, double centre) {
    const int slot = chosenSlot(row.input);
    const InputSpec& input = inputSpec(slot);
    const double lowest = input.min / static_cast<double>(input.displayDivisor);
    const double highest = input.max / static_cast<double>(input.displayDivisor);
    const double spread = std::max(input.whatIfStep, std::abs(centre) * 0.1);
    Distribution distribution;
    distribution.shape = static_cast<DistributionShape>(row.shape->currentData().toInt());
    switch (distribution.shape) {
    case DistributionShape::Normal:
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
    showDistribution(row, distribution);
}

void RiskTab::showDistribution(InputRow& row, const Distribution& distribution) {
    {
        const QSignalBlocker quiet(row.shape);
        choose(row.shape, static_cast<int>(distribution.shape));
    }
    describeShape(row);
    const double values[3] = {distribution.a, distribution.b, distribution.c};
    for (int k = 0; k < 3; ++k)
        row.values[static_cast<std::size_t>(k)]->setText(k < valueCount(distribution.shape) ? numberText(values[k])
                                                                                            : QString());
}

void RiskTab::addCorrelation() {
    CorrelationRow row;
    row.first = new QComboBox(this);
    row.first->setObjectName(QStringLiteral("riskCorrelationFirst"));
    row.first->setAccessibleName(QStringLiteral("First input of the correlation"));
    row.second = new QComboBox(this);
    row.second->setObjectName(QStringLiteral("riskCorrelationSecond"));
    row.second->setAccessibleName(QStringLiteral("Second input of the correlation"));
    const int first = inputCount() > 0 ? chosenSlot(inputRows_[0].input) : Slot::sellPrice;
    const int second = inputCount() > 1 ? chosenSlot(inputRows_[1].input) : Slot::purchPrice;
    fillInputChoices(row.first, first);
    fillInputChoices(row.second, second);
    row.rho = new QLineEdit(QStringLiteral("0"), this);
    row.rho->setObjectName(QStringLiteral("riskRho"));
    row.rho->setAccessibleName(QStringLiteral("Spearman rank correlation, from -1 to 1"));
    row.rho->setAlignment(Qt::AlignRight);
    row.rho->setMaximumWidth(fontMetrics().horizontalAdvance(QStringLiteral("-0.0000")));
    connect(row.rho, &QLineEdit::editingFinished, this, [this] { guarded([&] { readForm(); }); });
    row.rhoLabel = buddyLabel("\u03C1 =", row.rho, this);
    row.remove = new QPushButton(QStringLiteral("Remove"), this);
    row.remove->setObjectName(QStringLiteral("riskRemoveCorrelation"));
    row.remove->setAccessibleName(QStringLiteral("Remove the correlation"));
    QPushButton* remove = row.remove;
    connect(remove, &QPushButton::clicked, this, [this, remove] {
        guarded([&] {
            for (std::size_t i = 0; i < correlationRows_.size(); ++i)
                if (correlationRows_[i].remove == remove) removeCorrelation(static_cast<int>(i));
        });
    });
    correlationRows_.push_back(row);
    layOutCorrelationRows();
}

void RiskTab::removeCorrelation(int index) {
    if (index < 0 || index >= correlationCount()) return;
    CorrelationRow& row = correlationRows_[static_cast<std::size_t>(index)];
    for (QWidget* widget : std::initializer_list<QWidget*>{row.first, row.second, row.rhoLabel, row.rho, row.remove})
        widget->deleteLater();
    correlationRows_.erase(correlationRows_.begin() + index);
    layOutCorrelationRows();
}

void RiskTab::layOutCorrelationRows() {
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

// ----- the setup

std::optional<RiskSetupForm> RiskTab::readForm() {
    RiskSetupForm form;
    QString refusal;
    auto refuse = [&](QLineEdit* field, const QString& text) {
        markRefused(field, text);
        if (!text.isEmpty() && refusal.isEmpty()) refusal = text;
    };
    for (InputRow& row : inputRows_) {
        const int slot = chosenSlot(row.input);
        const auto shape = static_cast<DistributionShape>(row.shape->currentData().toInt());
        const ValueNames names = valueNames(shape);
        double values[3] = {0, 0, 0};
        bool complete = true;
        for (int k = 0; k < valueCount(shape); ++k) {
            QLineEdit* field = row.values[static_cast<std::size_t>(k)];
            // A standard deviation is a spread, not a value the bar takes.
            const TypedValue typed = shape == DistributionShape::Normal && k == 1
                                         ? readNumber(field->text(), settings_)
                                         : readInputValue(field->text(), slot, settings_);
            refuse(field, typed.refusal.isEmpty() ? QString()
                                                  : QString::fromLatin1(names.names[k]) + QStringLiteral(" of ") +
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
            refuse(row.values[0], inputCaption(slot) + QStringLiteral(": ") + QString::fromUtf8(bad.what()));
            continue;
        }
        form.inputs.push_back({slot, distribution});
    }
    for (CorrelationRow& row : correlationRows_) {
        const TypedValue rho = readNumber(row.rho->text(), settings_);
        refuse(row.rho, rho.refusal.isEmpty() ? QString() : QStringLiteral("Correlation: ") + rho.refusal);
        if (rho.value) form.correlations.push_back({chosenSlot(row.first), chosenSlot(row.second), *rho.value});
    }
    form.trials = trials_->value();
    const std::string seedText = seed_->text().trimmed().toStdString();
    std::uint64_t seed = 0;
    const auto [end, error] = std::from_chars(seedText.data(), seedText.data() + seedText.size(), seed);
    if (seedText.empty() || error != std::errc() || end != seedText.data() + seedText.size() || seed >= kRiskSeedLimit)
        refuse(seed_, QStringLiteral("Seed: a whole number from 0 to ") + QString::number(kRiskSeedLimit - 1));
    else {
        markRefused(seed_, {});
        form.seed = seed;
    }
    form.result = chosenResult(resultChoice_);
    if (level_->value() > 0) form.riskRated = level_->value();
    message_->setText(refusal);
    if (!refusal.isEmpty()) return std::nullopt;
    return form;
}

void RiskTab::showForm(const RiskSetupForm& form) {
    while (!inputRows_.empty()) removeInput(inputCount() - 1);
    while (!correlationRows_.empty()) removeCorrelation(correlationCount() - 1);
    for (const UncertainInput& input : form.inputs) {
        addInput(input.slot);
        showDistribution(inputRows_.back(), input.distribution);
    }
    for (const RankCorrelation& correlation : form.correlations) {
        addCorrelation();
        CorrelationRow& row = correlationRows_.back();
        choose(row.first, correlation.first);
        choose(row.second, correlation.second);
        row.rho->setText(numberText(correlation.rho));
    }
    if (form.trials) trials_->setValue(*form.trials);
    if (form.seed) seed_->setText(QString::number(*form.seed));
    if (form.result) choose(resultChoice_, static_cast<int>(*form.result));
    level_->setValue(form.riskRated ? static_cast<int>(std::lround(*form.riskRated)) : 0);
    message_->clear();
}

QString RiskTab::configFilePath() {
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty() || !QDir::isAbsolutePath(base)) base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/gainwise/risk.json");
}

// The last setup run or saved, for the next session; a failure here costs only that.
void RiskTab::keepSetup(const RiskSetupForm& form) {
    const std::string json = riskSetupJson(form);
    if (json == keptJson_) return;  // a run that follows the main window keeps nothing new
    keptJson_ = json;
    const QString path = configFilePath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) &&
        file.write(json.data(), static_cast<qint64>(json.size())) == static_cast<qint64>(json.size()))
        file.commit();
}

void RiskTab::restoreSetup() {
    restored_ = true;
    const QString path = configFilePath();
    if (!QFile::exists(path)) return;
    try {
        showForm(readRiskSetupForm(readWhole(path)));
    } catch (const std::exception& bad) {
        message_->setText(QStringLiteral("The last risk setup (") + path + QStringLiteral(") was not restored: ") +
                          QString::fromUtf8(bad.what()));
    }
}

void RiskTab::saveSetup() {
    const std::optional<RiskSetupForm> form = readForm();
    if (!form) throw Error("The risk setup was not saved: " + message_->text().toStdString());
    if (services().saveText(QStringLiteral("Gainwise risk setup"), kRiskSetupFile,
                            [&] { return riskSetupJson(*form); }))
        keepSetup(*form);
}

void RiskTab::openSetup() {
    const QString path = services().chooseFileToOpen(kRiskSetupFile);
    if (path.isEmpty()) return;
    RiskSetupForm form;
    try {
        form = readRiskSetupForm(readWhole(path));
    } catch (const RiskSetupError& bad) {
        throw Error("The file " + path.toStdString() + " is not a risk setup: " + bad.what());
    }
    showForm(form);
    keepSetup(form);
}

// ----- runs

void RiskTab::run() {
    const std::optional<RiskSetupForm> form = readForm();
    if (!form) {
        Q_EMIT runEnded();
        return;
    }
    RiskSetup setup;
    setup.base = host_.positions();
    setup.inputs = form->inputs;
    setup.correlations = form->correlations;
    setup.trials = *form->trials;
    setup.seed = *form->seed;
    setup.result = *form->result;
    try {
        checkRiskSetup(setup);
    } catch (const RiskSetupError& bad) {
        message_->setText(QString::fromUtf8(bad.what()));
        Q_EMIT runEnded();
        return;
    }
    keepSetup(*form);
    lastForm_ = form;
    startRun(std::move(setup), form->riskRated);
}

void RiskTab::refresh() {
    if (!results_ && !running()) return;  // nothing run yet: nothing to follow
    if (!lastForm_) {
        run();
        return;
    }
    RiskSetup setup;
    setup.base = host_.positions();
    setup.inputs = lastForm_->inputs;
    setup.correlations = lastForm_->correlations;
    setup.trials = *lastForm_->trials;
    setup.seed = *lastForm_->seed;
    setup.result = *lastForm_->result;
    startRun(std::move(setup), lastForm_->riskRated);
}

void RiskTab::startRun(RiskSetup setup, std::optional<double> level) {
    auto state = std::make_shared<RunState>();
    state->id = ++lastId_;
    {
        const std::lock_guard lock(mutex_);
        if (current_) current_->cancelled = true;  // its results are dropped if they still come
        next_ = Job{state, std::move(setup), level};
    }
    current_ = state;
    if (!worker_.joinable()) worker_ = std::thread([this] { work(); });
    wake_.notify_one();
    cancelButton_->setEnabled(true);
    status_->setText(QStringLiteral("Running..."));
    progress_->setValue(0);
    if (!progress_->isVisible()) progressDelay_->start();
}

void RiskTab::work() {
    // Below the windows' priority, and so are the engine's threads, which inherit it: the trials
    // take the time the windows leave.
    ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), 10);
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || next_.has_value(); });
            if (stopping_) return;
            job = std::move(*next_);
            next_.reset();
        }
        if (!job.state->cancelled) runJob(job);
    }
}

// On the worker thread: touches nothing of the tab but posts to it.
void RiskTab::runJob(const Job& job) {
    const std::shared_ptr<RunState>& state = job.state;
    const RiskSetup& setup = job.setup;
    std::shared_ptr<Results> results;
    QString error;
    try {
        int lastPercent = -1;
        auto progressOf = [this, state, &lastPercent](int phase) {
            return [this, state, phase, &lastPercent](int done, int count) {
                const int percent = count > 0 ? done * 100 / count : 100;
                if (percent != lastPercent) {
                    lastPercent = percent;
                    QMetaObject::invokeMethod(
                        this, [this, id = state->id, phase, done, count] { progressed(id, phase, done, count); },
                        Qt::QueuedConnection);
                }
                return !state->cancelled.load();
            };
        };
        RiskRunOptions options;
        // One processor is left to the windows; the figures do not depend on the number of threads.
        options.threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency() - 1));
        options.progress = progressOf(0);
        std::optional<RiskRun> run = runRisk(setup, options);
        if (run) {
            auto made = std::make_shared<Results>();
            made->setup = setup;
            made->level = job.level;
            made->run = std::move(*run);
            made->sortedNetReturns = made->run.netReturns;
            std::sort(made->sortedNetReturns.begin(), made->sortedNetReturns.end());
            made->tornado = tornado(setup);
            bool complete = true;
            if (job.level) {
                options.progress = progressOf(1);
                lastPercent = -1;
                try {
                    std::optional<RiskRatedPrices> prices = riskRatedPrices(setup, *job.level, options);
                    if (prices)
                        made->prices = std::move(*prices);
                    else
                        complete = false;
                } catch (const RiskSetupError& bad) {
                    made->pricesNote = QString::fromUtf8(bad.what());
                }
            }
            if (complete) results = std::move(made);
        }
    } catch (const std::exception& bad) {
        error = QString::fromUtf8(bad.what());
    }
    if (state->cancelled) return;  // nobody waits for it
    QMetaObject::invokeMethod(
        this, [this, id = state->id, results, error] { finished(id, results, error); }, Qt::QueuedConnection);
}

void RiskTab::progressed(std::uint64_t id, int phase, int done, int count) {
    if (!current_ || current_->id != id) return;
    // The trials first, then the risk-rated prices' runs.
    progress_->setFormat(phase == 0 ? QStringLiteral("Trials %p%") : QStringLiteral("Risk-rated prices %p%"));
    progress_->setValue(count > 0 ? done * 100 / count : 100);
}

void RiskTab::finished(std::uint64_t id, std::shared_ptr<Results> results, QString error) {
    if (!current_ || current_->id != id) return;  // replaced or cancelled: dropped
    current_.reset();
    if (!error.isEmpty()) {
        message_->setText(error);
        endRun(QStringLiteral("The run stopped"));
        return;
    }
    if (results) {
        const bool first = !results_;
        results_ = std::move(*results);
        showResults();
        if (first) Q_EMIT commandsChanged();
    }
    endRun(QString());
}

void RiskTab::endRun(const QString& status) {
    progressDelay_->stop();
    progress_->hide();
    cancelButton_->setEnabled(false);
    status_->setText(status);
    Q_EMIT runEnded();
}

void RiskTab::cancel() {
    if (!current_) return;
    current_->cancelled = true;
    current_.reset();
    endRun(results_ ? QStringLiteral("Cancelled: the figures are those of the last finished run")
                    : QStringLiteral("Cancelled"));
}

void RiskTab::showEvent(QShowEvent* event) {
    if (!restored_) guarded([&] { restoreSetup(); });
    AnalysisPage::showEvent(event);  // then a run on the scenario on screen, if it changed meanwhile
}

// ----- results

std::vector<std::pair<QString, QString>> RiskTab::figureLines() const {
    std::vector<std::pair<QString, QString>> lines;
    if (!results_) return lines;
    const RiskFigures& f = results_->run.figures;
    const Result result = f.result;
    auto value = [&](const std::optional<double>& v, Result of) {
        return v ? resultText(of, *v, settings_) : QStringLiteral("none");
    };
    auto count = [&](int n) { return QString::fromStdString(formatNumber(n, 0, 1, settings_)).trimmed(); };
    lines.emplace_back(QStringLiteral("Trials"), count(f.trials));
    lines.emplace_back(QStringLiteral("Seed"), QString::number(f.seed));
    lines.emplace_back(QStringLiteral("Trials whose budget faults"), count(f.faulted));
    lines.emplace_back(QStringLiteral("Probability of a profit"),
                       probabilityText(f.probabilityOfProfit, settings_).section(QStringLiteral(": "), 1));
    lines.emplace_back(QStringLiteral("Mean loss of the losing trials"), value(f.meanLoss, Result::NetReturn));
    const QString of = QStringLiteral(" of ") + resultCaption(result);
    lines.emplace_back(QStringLiteral("Mean") + of, value(f.mean, result));
    lines.emplace_back(QStringLiteral("Standard deviation"), value(f.sd, result));
    for (std::size_t k = 0; k < kRiskPercentiles.size(); ++k)
        lines.emplace_back(kRiskPercentiles[k] == 50 ? QStringLiteral("Median")
                                                     : QStringLiteral("%1th percentile").arg(kRiskPercentiles[k]),
                           value(f.percentiles[k], result));
    if (results_->level) {
        const QString at = QStringLiteral(" (profit in %1 % of trials)").arg(*results_->level);
        auto price = [&](const std::optional<double>& p) {
            return p ? resultText(Result::NetReturn, *p, settings_) : QStringLiteral("none");
        };
        const std::optional<RiskRatedPrices>& prices = results_->prices;
        lines.emplace_back(QStringLiteral("Highest purchase price, $/cwt") + at,
                           prices ? price(prices->purchase) : QStringLiteral("none"));
        lines.emplace_back(QStringLiteral("Lowest average selling price, $/cwt") + at,
                           prices ? price(prices->sale) : QStringLiteral("none"));
    }
    return lines;
}

void RiskTab::showResults() {
    const std::vector<std::pair<QString, QString>> lines = figureLines();
    for (std::size_t i = 0; i < figureValues_.size(); ++i) {
        const bool shown = i < lines.size();
        figureCaptions_[i]->setVisible(shown);
        figureValues_[i]->setVisible(shown);
        if (!shown) continue;
        figureCaptions_[i]->setText(lines[i].first);
        figureValues_[i]->setText(lines[i].second);
        figureValues_[i]->setAccessibleName(lines[i].first);
    }
    if (!results_) return;
    QString notes;
    if (!results_->pricesNote.isEmpty()) notes = results_->pricesNote;
    if (results_->prices)
        for (const std::string& note : {results_->prices->purchaseMessage, results_->prices->saleMessage})
            if (!note.empty())
                notes += (notes.isEmpty() ? QString() : QStringLiteral("\n")) + QString::fromStdString(note);
    if (!notes.isEmpty() && message_->text().isEmpty()) message_->setText(notes);

    const std::optional<double> probability = results_->run.figures.probabilityOfProfit;
    for (auto [view, chart] :
         {std::pair{returnView_, makeReturnChart(results_->sortedNetReturns, probability, settings_)},
          std::pair{tornadoView_, makeTornadoChart(results_->tornado, settings_)}}) {
        QChart* old = view->chart();
        view->setChart(chart);
        delete old;
    }
    returnView_->setAccessibleDescription(returnChartDescription(results_->sortedNetReturns, probability, settings_));
    tornadoView_->setAccessibleDescription(tornadoDescription(results_->tornado, settings_));
}

QString RiskTab::clipboardText() const {
    QString text;
    for (const auto& [caption, value] : figureLines()) text += caption + QLatin1Char('\t') + value + QLatin1Char('\n');
    if (results_)
        for (const TornadoBar& bar : results_->tornado) text += tornadoLine(bar, settings_) + QLatin1Char('\n');
    return text;
}

std::string RiskTab::csvText() const {
    std::string text = csvRecord({"figure", "value"});
    if (!results_) return text;
    const RiskFigures& f = results_->run.figures;
    auto row = [&](const std::string& key, const std::string& value) { text += csvRecord({key, value}); };
    for (const UncertainInput& input : results_->setup.inputs)
        row("vary " + std::string(inputSpec(input.slot).stem), distributionText(input.distribution));
    for (const RankCorrelation& c : results_->setup.correlations)
        row("correlate " + std::string(inputSpec(c.first).stem) + ":" + std::string(inputSpec(c.second).stem),
            shortestNumber(c.rho));
    row("trials", std::to_string(f.trials));
    row("seed", std::to_string(f.seed));
    row("faulted", std::to_string(f.faulted));
    row("result", std::string(resultName(f.result).key));
    row("probabilityOfProfit", csvNumber(f.probabilityOfProfit));
    row("meanLoss", csvNumber(f.meanLoss));
    row("mean", csvNumber(f.mean));
    row("sd", csvNumber(f.sd));
    for (std::size_t k = 0; k < kRiskPercentiles.size(); ++k)
        row("percentile " + std::to_string(kRiskPercentiles[k]), csvNumber(f.percentiles[k]));
    for (const TornadoBar& bar : results_->tornado) {
        const std::string stem(inputSpec(bar.slot).stem);
        row("tornado " + stem + " atP10", csvNumber(bar.atP10));
        row("tornado " + stem + " atP90", csvNumber(bar.atP90));
    }
    if (results_->level) {
        row("riskRated", shortestNumber(*results_->level));
        row("riskRatedPurchase", results_->prices ? csvNumber(results_->prices->purchase) : std::string());
        row("riskRatedSale", results_->prices ? csvNumber(results_->prices->sale) : std::string());
    }
    return text;
}

PrintedPage RiskTab::printedPage() const {
    auto page = std::make_shared<RiskPrintout>();
    page->settings = settings_;
    if (results_) {
        const Results& r = *results_;
        page->title = QStringLiteral("Gainwise risk: ") + probabilityText(r.run.figures.probabilityOfProfit, settings_);
        page->assumptions << QStringLiteral("%1 trials, seed %2")
                                 .arg(QString::fromStdString(formatNumber(r.setup.trials, 0, 1, settings_)).trimmed())
                                 .arg(r.setup.seed);
        for (int slot : inputsInScreenOrder()) {
            const bool uncertain = std::any_of(r.setup.inputs.begin(), r.setup.inputs.end(),
                                               [&](const UncertainInput& input) { return input.slot == slot; });
            if (!uncertain)
                page->assumptions << inputCaption(slot) + QLatin1Char(' ') +
                                         boxText(slot, r.setup.base[static_cast<std::size_t>(slot)], settings_);
        }
        for (const UncertainInput& input : r.setup.inputs) {
            const Distribution& d = input.distribution;
            const ValueNames names = valueNames(d.shape);
            const double values[3] = {d.a, d.b, d.c};
            QString line = inputCaption(input.slot) + QStringLiteral(" (") + qText(inputSpec(input.slot).unit) +
                           QStringLiteral("): ") + QString::fromLatin1(kShapeWords[static_cast<int>(d.shape)]);
            for (int k = 0; k < valueCount(d.shape); ++k)
                line += (k ? QStringLiteral(", ") : QStringLiteral(", ")) +
                        QString::fromLatin1(names.names[k]).toLower() + QLatin1Char(' ') + numberText(values[k]);
            page->uncertain << line;
        }
        for (const RankCorrelation& c : r.setup.correlations)
            page->uncertain << QStringLiteral("Rank correlation ") + QChar(0x03C1) + QStringLiteral(" = ") +
                                   numberText(c.rho) + QStringLiteral(" between ") + inputCaption(c.first) +
                                   QStringLiteral(" and ") + inputCaption(c.second);
        page->figures = figureLines();
        page->sortedNetReturns = r.sortedNetReturns;
        page->probabilityOfProfit = r.run.figures.probabilityOfProfit;
        page->tornado = r.tornado;
    }
    return {[page](QPainter& painter) { drawRiskPage(painter, *page); }, PageOrientation::Portrait};
}

}  // namespace gainwise::ui
