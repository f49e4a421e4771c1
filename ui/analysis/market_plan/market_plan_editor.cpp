/*
 * Edits a market plan (price slide, dates and seasonal index) in a form of three boxes. showPlan()
 * fills the fields from a plan, and readForm() reads them back into one, or marks the refused
 * fields, shows the first refusal and returns nothing. In between, changes by the user are passed
 * on through edited() and editedSoon(), and reading the form is left to the caller. kindChosen()
 * enables the fields that the chosen kind of slide uses and must run whenever the kind changes,
 * also when code changes it with signals blocked.
 */
#include "ui/analysis/market_plan/market_plan_editor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <cmath>

#include "model/csv.h"
#include "ui/analysis/common/labels.h"
#include "ui/analysis/common/typed_values.h"
#include "ui/analysis/market_plan/text_table.h"

namespace gainwise::ui {

namespace {

// Pairs a kind of slide with its text in the box.
struct SlideKindChoice {
    SlideKind kind;
    const char* text;
};
// The order here is the order in the box. The kind travels as the item's data, so entries can be
// reordered freely, but showPlan() can select a kind only if it has an entry.
constexpr SlideKindChoice kSlideKinds[] = {
    {SlideKind::None, "None: the Sell price at any weight"},
    {SlideKind::Dollars, "Dollars per cwt for each 100 lb"},
    {SlideKind::Percent, "Percent of the Sell price for each 100 lb"},
    {SlideKind::Table, "A weight-price table"},
};

// A number as the fields show it: as short as it reads back, in the regional decimal separator.
QString planFieldText(double value, const FormatSettings& settings) {
    // With a decimal comma, 2.5 is shown as "2,5"; readNumber() gets the same settings when the
    // field is read back.
    return QString::fromStdString(shortestNumber(value))
        .replace(QLatin1Char('.'), QString::fromStdString(settings.decimalSeparator));
}

QDate qDate(CalendarDate date) {
    // The chrono month and day convert to unsigned only by an explicit cast, and QDate wants ints,
    // hence the two casts.
    return QDate(static_cast<int>(date.year()), static_cast<int>(static_cast<unsigned>(date.month())),
                 static_cast<int>(static_cast<unsigned>(date.day())));
}

CalendarDate calendarDate(QDate date) {
    // Does not check the date: it comes from a QDateEdit, which holds a valid date within the
    // range set in dateField().
    return CalendarDate(std::chrono::year(date.year()), std::chrono::month(static_cast<unsigned>(date.month())),
                        std::chrono::day(static_cast<unsigned>(date.day())));
}

// Sets no validator, so any text can be typed; it is judged in readForm(), which can then say what
// is wrong with it.
QLineEdit* numberField(const char* name, const QString& accessibleName, QWidget* parent) {
    auto* field = new QLineEdit(parent);
    field->setObjectName(QString::fromLatin1(name));
    field->setAccessibleName(accessibleName);
    field->setAlignment(Qt::AlignRight);
    field->setMaximumWidth(field->fontMetrics().horizontalAdvance(QStringLiteral("000000.000")));
    return field;
}

QDateEdit* dateField(const char* name, const QString& accessibleName, QWidget* parent) {
    auto* field = new QDateEdit(parent);
    field->setObjectName(QString::fromLatin1(name));
    field->setAccessibleName(accessibleName);
    field->setCalendarPopup(true);
    field->setDisplayFormat(QStringLiteral("d MMM yyyy"));  // as the main window writes a date
    // Keeps the year at four digits, as the display format writes it.
    field->setDateRange(QDate(1900, 1, 1), QDate(9999, 12, 31));
    return field;
}

// Reads the fields, marking each refused one and keeping the first refusal, which names its field.
class FormReading {
public:
    // Made anew for each reading of the form, because the first refusal is kept for good once set.
    // It refers to the settings and must not outlive them.
    explicit FormReading(const FormatSettings& settings) : settings_(settings) {}

    // A number of a line edit above 0 (or at least 0), named `name` in a refusal.
    double number(QLineEdit* field, const QString& name, const char* sense, bool zeroAllowed) {
        const std::optional<double> value = read(field->text(), name, sense, zeroAllowed);
        markRefused(field, value ? QString() : last_);
        // The 0 only stands in for a refused value. The refusal is recorded by then, so the caller
        // must look at first() before it uses the plan.
        return value.value_or(0);
    }
    // The same for a table's cell.
    std::optional<double> cell(TextTableModel& table, int row, int column, const QString& name, const char* sense) {
        // Zero is refused in both tables. Unlike number(), this returns an empty optional, so that
        // the caller can leave out a row with a bad cell.
        std::optional<double> value = read(table.text(row, column), name, sense, false);
        if (!value) table.setRefusal(row, column, last_);
        return value;
    }
    // last_ goes to the mark on the field just read and first_ to the message for the whole form,
    // so a later refusal must not replace first_.
    void refuse(const QString& message) {
        last_ = message;
        if (first_.isEmpty()) first_ = message;
    }
    const QString& first() const { return first_; }

private:
    std::optional<double> read(const QString& text, const QString& name, const char* sense, bool zeroAllowed) {
        const TypedValue typed = readNumber(text, settings_);
        if (!typed.value) {
            refuse(name + QStringLiteral(": ") + typed.refusal);
            return std::nullopt;
        }
        // The finite test comes first because a NaN would pass both comparisons. Zero depends on
        // the field: a window of 0 is accepted, a base weight of 0 is refused.
        if (!std::isfinite(*typed.value) || *typed.value < 0 || (*typed.value == 0 && !zeroAllowed)) {
            // Quotes the text as typed: "Base weight: a weight above 0 lb, not -5".
            refuse(name + QStringLiteral(": ") + QString::fromLatin1(sense) + QStringLiteral(", not ") + text);
            return std::nullopt;
        }
        return typed.value;
    }

    const FormatSettings& settings_;
    QString first_, last_;
};

}  // namespace

MarketPlanEditor::MarketPlanEditor(FormatSettings settings, QWidget* parent)
    : QWidget(parent), settings_(std::move(settings)) {
    setObjectName(QStringLiteral("marketPlanEditor"));
    message_ = makeMessageLabel(QStringLiteral("Message on the market plan"), this);
    message_->setObjectName(QStringLiteral("planMessage"));
    side_ = new QVBoxLayout;
    side_->addWidget(makeDatesBox());
    side_->addWidget(makeSeasonBox());
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(makeSlideBox(), 1);
    layout->addLayout(side_, 1);
    // The kinds were added to the box before its signal was connected, so the first kind's enabled
    // fields are set by hand, once the widgets exist.
    kindChosen();
}

// Builds the fields for all kinds of slide at once; kindChosen() later enables those in use, so
// nothing is created or removed when the kind changes.
QWidget* MarketPlanEditor::makeSlideBox() {
    auto* box = new QGroupBox(QStringLiteral("Price slide: heavier calves bring less per cwt"), this);
    kind_ = new QComboBox(box);
    kind_->setObjectName(QStringLiteral("planSlideKind"));
    kind_->setAccessibleName(QStringLiteral("Kind of price slide"));
    for (const SlideKindChoice& choice : kSlideKinds) kind_->addItem(QString::fromUtf8(choice.text), int(choice.kind));
    baseWeight_ = numberField("planBaseWeight", QStringLiteral("Base weight, lb"), box);
    baseWeight_->setToolTip(QStringLiteral("The pay weight at which the Sell price holds as typed"));
    perHundred_ = numberField("planPerHundred", QStringLiteral("Slide per 100 lb"), box);
    window_ = numberField("planWindow", QStringLiteral("Window, lb"), box);
    window_->setToolTip(
        QStringLiteral("Weights this close to the base weight bring the Sell price; the slide counts "
                       "only the pounds beyond"));
    twoWay_ = new QCheckBox(QStringLiteral("Lig&hter calves bring more (both ways)"), box);
    twoWay_->setObjectName(QStringLiteral("planTwoWay"));
    twoWay_->setAccessibleName(QStringLiteral("Lighter calves bring more"));

    prices_ = new TextTableModel({QStringLiteral("Weight, lb"), QStringLiteral("Price, $/cwt")}, 0, settings_, this);
    pricesView_ = new TextTableView(box);
    pricesView_->setObjectName(QStringLiteral("planPrices"));
    pricesView_->setAccessibleName(QStringLiteral("Weight-price table"));
    pricesView_->setAccessibleDescription(
        QStringLiteral("A row a weight: the weight in lb and its price in $/cwt. Ctrl+V pastes rows copied from a "
                       "spreadsheet; Delete empties the selected cells."));
    pricesView_->setModel(prices_);
    pricesView_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // Room for the header and five rows; a longer table scrolls.
    pricesView_->setMinimumHeight(pricesView_->verticalHeader()->defaultSectionSize() * 5 +
                                  pricesView_->horizontalHeader()->sizeHint().height());
    addRow_ = new QPushButton(QStringLiteral("&Add row"), box);
    addRow_->setObjectName(QStringLiteral("planAddRow"));
    addRow_->setAccessibleName(QStringLiteral("Add a row to the weight-price table"));
    removeRows_ = new QPushButton(QStringLiteral("Re&move rows"), box);
    removeRows_->setObjectName(QStringLiteral("planRemoveRows"));
    removeRows_->setAccessibleName(QStringLiteral("Remove the selected rows of the weight-price table"));
    auto* hint = plainTextLabel(QStringLiteral("How to fill the table"), box);
    hint->setText(
        QStringLiteral("The table gives the shape; the Sell price holds at the base weight. Ctrl+V pastes "
                       "rows of weight and price from a spreadsheet."));

    auto* grid = new QGridLayout(box);
    // A label goes in at `row` and its field at `row++`, so the label must be added first to share
    // the line.
    int row = 0;
    grid->addWidget(buddyLabel("Kind of sl&ide:", kind_, box), row, 0);
    grid->addWidget(kind_, row++, 1, 1, 2);
    grid->addWidget(buddyLabel("&Base weight, lb:", baseWeight_, box), row, 0);
    grid->addWidget(baseWeight_, row++, 1);
    // Kept as a member because kindChosen() changes its unit with the kind.
    perHundredLabel_ = buddyLabel("Sli&de per 100 lb, $/cwt:", perHundred_, box);
    grid->addWidget(perHundredLabel_, row, 0);
    grid->addWidget(perHundred_, row++, 1);
    grid->addWidget(buddyLabel("&Window, lb:", window_, box), row, 0);
    grid->addWidget(window_, row++, 1);
    grid->addWidget(twoWay_, row++, 0, 1, 3);
    grid->addWidget(buddyLabel("W&eight-price table:", pricesView_, box), row++, 0, 1, 3);
    grid->addWidget(pricesView_, row++, 0, 1, 3);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(addRow_);
    buttons->addWidget(removeRows_);
    buttons->addStretch(1);
    grid->addLayout(buttons, row++, 0, 1, 3);
    grid->addWidget(hint, row++, 0, 1, 3);
    grid->setColumnStretch(2, 1);
    grid->setRowStretch(row - 3, 1);

    // showPlan() blocks this signal while it sets the kind and so calls kindChosen() itself.
    connect(kind_, &QComboBox::currentIndexChanged, this, [this] {
        kindChosen();
        Q_EMIT edited();
    });
    // editingFinished comes from the user and not from setText(), so showPlan() and
    // suggestBaseWeight() can fill these fields without reporting an edit.
    for (QLineEdit* field : {baseWeight_, perHundred_, window_})
        connect(field, &QLineEdit::editingFinished, this, &MarketPlanEditor::edited);
    connect(twoWay_, &QCheckBox::toggled, this, &MarketPlanEditor::edited);
    connect(prices_, &TextTableModel::edited, this, &MarketPlanEditor::edited);
    connect(addRow_, &QPushButton::clicked, this, [this] {
        // The count before the insertion is the index of the new row: with 3 rows, the new one is
        // at 3. The index is asked for after the insertion, when that row exists.
        const int at = prices_->rowCount();
        prices_->insertEmptyRow(at);
        pricesView_->setCurrentIndex(prices_->index(at, 0));
        pricesView_->setFocus();
    });
    connect(removeRows_, &QPushButton::clicked, this, [this] {
        // A set, because several selected cells of one row must remove it once. With nothing
        // selected, the row of the current cell is taken.
        std::set<int> rows;
        for (const QModelIndex& index : pricesView_->selectionModel()->selectedIndexes()) rows.insert(index.row());
        if (rows.empty() && pricesView_->currentIndex().isValid()) rows.insert(pricesView_->currentIndex().row());
        prices_->removeRowsAt(rows);
    });
    return box;
}

QWidget* MarketPlanEditor::makeDatesBox() {
    auto* box = new QGroupBox(QStringLiteral("Dates: the sale is the purchase plus the pasture and pen days"), this);
    boughtToday_ = new QCheckBox(QStringLiteral("Bo&ught today"), box);
    boughtToday_->setObjectName(QStringLiteral("planBoughtToday"));
    boughtToday_->setAccessibleName(QStringLiteral("Bought today"));
    purchaseDate_ = dateField("planPurchaseDate", QStringLiteral("Purchase date"), box);
    holdsOnSaleDate_ = new QCheckBox(QStringLiteral("The Sell price holds on the scenario's sa&le date"), box);
    holdsOnSaleDate_->setObjectName(QStringLiteral("planHoldsOnSaleDate"));
    holdsOnSaleDate_->setAccessibleName(QStringLiteral("The Sell price holds on the scenario's sale date"));
    holdsOnSaleDate_->setToolTip(QStringLiteral("The season then moves the price only as the days change"));
    referenceDate_ = dateField("planReferenceDate", QStringLiteral("Day the Sell price holds"), box);
    auto* grid = new QGridLayout(box);
    grid->addWidget(boughtToday_, 0, 0, 1, 3);
    grid->addWidget(buddyLabel("B&ought on:", purchaseDate_, box), 1, 0);
    grid->addWidget(purchaseDate_, 1, 1);
    grid->addWidget(holdsOnSaleDate_, 2, 0, 1, 3);
    grid->addWidget(buddyLabel("The Sell price holds o&n:", referenceDate_, box), 3, 0);
    grid->addWidget(referenceDate_, 3, 1);
    grid->setColumnStretch(2, 1);
    // A ticked box stands for no date of its own, so its date field is disabled. `field = field`
    // makes a plain copy to capture, as capturing a structured binding directly is not allowed
    // before C++20.
    for (auto [check, field] : {std::pair{boughtToday_, purchaseDate_}, std::pair{holdsOnSaleDate_, referenceDate_}}) {
        connect(check, &QCheckBox::toggled, this, [this, field = field](bool given) {
            field->setEnabled(!given);
            Q_EMIT edited();
        });
        // A date typed digit by digit passes through other dates: read once typing stops.
        connect(field, &QDateEdit::dateChanged, this, &MarketPlanEditor::editedSoon);
        // Leaving the field or pressing Enter ends the typing, so the edit is reported at once
        // instead of after the wait.
        connect(field, &QDateEdit::editingFinished, this, &MarketPlanEditor::edited);
    }
    return box;
}

QWidget* MarketPlanEditor::makeSeasonBox() {
    auto* box = new QGroupBox(QStringLiteral("Seasonal index: prices through the year"), this);
    // These become the table's columns, and readForm() reads columns 0 to 11, so the settings must
    // hold twelve names.
    QStringList months;
    for (const std::string& month : settings_.shortMonthNames) months << QString::fromStdString(month);
    season_ = new TextTableModel(months, 1, settings_, this);
    seasonView_ = new TextTableView(box);
    seasonView_->setObjectName(QStringLiteral("planSeasonalIndex"));
    seasonView_->setAccessibleName(QStringLiteral("Seasonal index, January to December"));
    seasonView_->setAccessibleDescription(
        QStringLiteral("Twelve values, each on the 15th of its month, 1 for no change; all twelve or none. Ctrl+V "
                       "pastes a row or a column of them from a spreadsheet."));
    seasonView_->setModel(season_);
    seasonView_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // The columns share the width evenly, but not below what "0.000" needs.
    seasonView_->horizontalHeader()->setMinimumSectionSize(
        seasonView_->fontMetrics().horizontalAdvance(QStringLiteral("0.000")));
    seasonView_->verticalHeader()->hide();
    // Exactly one row: the header, the row and the frame above and below. A header of 24, a row of
    // 22 and a frame of 1 give 48 pixels.
    seasonView_->setFixedHeight(seasonView_->horizontalHeader()->sizeHint().height() +
                                seasonView_->verticalHeader()->defaultSectionSize() + 2 * seasonView_->frameWidth());
    auto* hint = plainTextLabel(QStringLiteral("About the seasonal index"), box);
    hint->setText(
        QStringLiteral("Each on the 15th of its month, linear between; 1 is no change; all twelve empty "
                       "for none."));
    auto* layout = new QVBoxLayout(box);
    layout->addWidget(buddyLabel("Inde&x values:", seasonView_, box));
    layout->addWidget(seasonView_);
    layout->addWidget(hint);
    connect(season_, &TextTableModel::edited, this, &MarketPlanEditor::edited);
    return box;
}

SlideKind MarketPlanEditor::chosenKind() const { return static_cast<SlideKind>(kind_->currentData().toInt()); }

// Enables the fields of the chosen kind and words the slide's label and tooltip for it. Disabled
// fields keep their text, so switching to another kind and back loses nothing typed.
void MarketPlanEditor::kindChosen() {
    const SlideKind kind = chosenKind();
    const bool byWeight = kind == SlideKind::Dollars || kind == SlideKind::Percent;
    baseWeight_->setEnabled(kind != SlideKind::None);
    // The list's type is written out because its elements are pointers to different widget
    // classes, from which none could be deduced.
    for (QWidget* field : std::initializer_list<QWidget*>{perHundred_, window_, twoWay_}) field->setEnabled(byWeight);
    for (QWidget* part : std::initializer_list<QWidget*>{pricesView_, addRow_, removeRows_})
        part->setEnabled(kind == SlideKind::Table);
    // Both texts keep the same shortcut letter, so Alt+D reaches the field whichever unit is
    // shown.
    perHundredLabel_->setText(kind == SlideKind::Percent ? QStringLiteral("Sli&de per 100 lb, %:")
                                                         : QStringLiteral("Sli&de per 100 lb, $/cwt:"));
    perHundred_->setToolTip(
        kind == SlideKind::Percent
            ? QStringLiteral("Percent of the Sell price less for each 100 lb beyond the base weight")
            : QStringLiteral("Dollars per cwt less for each 100 lb beyond the base weight"));
}

void MarketPlanEditor::suggestBaseWeight(double saleWeight) {
    // Fills an empty field only, so a typed weight stays. It rounds to the nearest 50 and not
    // below 50: 738 gives 750, and 20 would round to 0 and gives 50.
    if (baseWeight_->text().isEmpty() && saleWeight > 0)
        baseWeight_->setText(planFieldText(std::max(50.0, std::round(saleWeight / 50) * 50), settings_));
}

// Builds the new plan on a copy of `base`, which supplies whatever the form does not cover.
// Reading goes on after a refusal so that the other bad fields are marked in the same pass; the
// plan is returned only if nothing was refused.
std::optional<MarketPlan> MarketPlanEditor::readForm(const MarketPlan& base) {
    FormReading reading(settings_);
    // Old marks go first: a field that the chosen kind does not use is not read below and would
    // otherwise stay marked.
    prices_->clearRefusals();
    season_->clearRefusals();
    for (QLineEdit* field : {baseWeight_, perHundred_, window_}) markRefused(field, {});

    MarketPlan plan = base;
    PriceSlide& slide = plan.priceSlide;
    slide = PriceSlide{};  // a kind's fields only: the plan's JSON keeps no other
    slide.kind = chosenKind();
    if (slide.kind != SlideKind::None)
        slide.baseWeight = reading.number(baseWeight_, QStringLiteral("Base weight"), "a weight above 0 lb", false);
    if (slide.kind == SlideKind::Dollars || slide.kind == SlideKind::Percent) {
        slide.perHundred =
            reading.number(perHundred_, QStringLiteral("Slide per 100 lb"), "a slide of 0 or more", true);
        slide.window = reading.number(window_, QStringLiteral("Window"), "a window of 0 lb or more", true);
        slide.twoWay = twoWay_->isChecked();
    }
    if (slide.kind == SlideKind::Table) {
        for (int row = 0; row < prices_->rowCount(); ++row) {
            // A wholly empty row is skipped, so rows just added do no harm, but it still counts in
            // the row numbers of the messages. A half-filled row goes on to be read.
            if (prices_->text(row, 0).isEmpty() && prices_->text(row, 1).isEmpty()) continue;
            const QString where = QStringLiteral("Weight-price table, row %1, ").arg(row + 1);
            const std::optional<double> weight =
                reading.cell(*prices_, row, 0, where + QStringLiteral("weight"), "a weight above 0 lb");
            const std::optional<double> price =
                reading.cell(*prices_, row, 1, where + QStringLiteral("price"), "a price above 0");
            // Tested after both cells are read, so that a row with two bad cells gets both marked.
            if (!weight || !price) continue;
            // Compared with the last accepted weight; an equal one is refused too. In 500, 700,
            // 600, 650 both 600 and 650 are refused, because 700 remains the last accepted.
            if (!slide.prices.empty() && !(*weight > slide.prices.back().first)) {
                const QString refusal = where + QStringLiteral("weight: the weights must increase down the table");
                reading.refuse(refusal);
                prices_->setRefusal(row, 0, refusal);
                continue;
            }
            slide.prices.emplace_back(*weight, *price);
        }
        // Left unsaid after another refusal: refused rows are missing from the prices, so the
        // count would blame the user for rows that are there.
        if (slide.prices.size() < 2 && reading.first().isEmpty())
            reading.refuse(QStringLiteral("Weight-price table: at least two rows of a weight and its price"));
    }

    int typed = 0;
    // Counts the filled months: none means no index, and with even one typed the other eleven are
    // required.
    for (int month = 0; month < 12; ++month) typed += season_->text(0, month).isEmpty() ? 0 : 1;
    if (typed == 0) {
        // The plan began as a copy of `base`, so an index from there has to be removed explicitly.
        plan.seasonalIndex.reset();
    } else {
        std::array<double, 12> index{};
        for (int month = 0; month < 12; ++month) {
            const QString where =
                QStringLiteral("Seasonal index, ") + season_->headerData(month, Qt::Horizontal).toString();
            if (season_->text(0, month).isEmpty()) {
                // The message explains the all-or-none rule, while the cell's own mark just says
                // that it is empty.
                reading.refuse(where + QStringLiteral(": type all twelve values (1 is no change), or none"));
                season_->setRefusal(0, month, where + QStringLiteral(": empty"));
                continue;
            }
            index[static_cast<std::size_t>(month)] =
                reading.cell(*season_, 0, month, where, "a value above 0").value_or(0);
        }
        plan.seasonalIndex = index;
    }
    // A ticked box is stored as no date, not as the date its field happens to show.
    plan.purchaseDate = boughtToday_->isChecked() ? std::nullopt : std::optional(calendarDate(purchaseDate_->date()));
    plan.referenceDate =
        holdsOnSaleDate_->isChecked() ? std::nullopt : std::optional(calendarDate(referenceDate_->date()));

    // The check of the plan as a whole waits until each field has been read, since a refused field
    // has left a 0 in the plan. What it finds is shown as a message without a mark on a field.
    if (reading.first().isEmpty()) {
        try {
            checkMarketPlan(plan);
        } catch (const MarketPlanError& bad) {
            reading.refuse(QStringLiteral("The market plan: ") + QString::fromUtf8(bad.what()));
        }
    }
    message_->setText(reading.first());
    if (!reading.first().isEmpty()) return std::nullopt;
    return plan;
}

// Fills the fields from a plan. Those the plan's kind does not use keep their earlier text, except
// that an empty window becomes 0.
void MarketPlanEditor::showPlan(const MarketPlan& plan) {
    const PriceSlide& slide = plan.priceSlide;
    {
        const QSignalBlocker quiet(kind_);
        kind_->setCurrentIndex(kind_->findData(int(slide.kind)));
    }
    kindChosen();
    if (slide.kind != SlideKind::None) baseWeight_->setText(planFieldText(slide.baseWeight, settings_));
    if (slide.kind == SlideKind::Dollars || slide.kind == SlideKind::Percent) {
        perHundred_->setText(planFieldText(slide.perHundred, settings_));
        window_->setText(planFieldText(slide.window, settings_));
        // setChecked() emits toggled, which would report the filling as an edit by the user.
        const QSignalBlocker quiet(twoWay_);
        twoWay_->setChecked(slide.twoWay);
    }
    if (window_->text().isEmpty()) window_->setText(planFieldText(0, settings_));
    if (slide.kind == SlideKind::Table) {
        std::vector<QStringList> rows;
        for (const auto& [weight, price] : slide.prices)
            rows.push_back({planFieldText(weight, settings_), planFieldText(price, settings_)});
        prices_->setTexts(std::move(rows));
    }
    // The table has one row; without an index that row is an empty list.
    std::vector<QStringList> index(1);
    if (plan.seasonalIndex)
        for (double value : *plan.seasonalIndex) index.front() << planFieldText(value, settings_);
    season_->setTexts(std::move(index));
    for (auto [check, field, date] : {std::tuple{boughtToday_, purchaseDate_, plan.purchaseDate},
                                      std::tuple{holdsOnSaleDate_, referenceDate_, plan.referenceDate}}) {
        // With the signals blocked, the handler that enables the date field does not run, so that
        // is done here. Without a date the field keeps the one it had, which showDefaultDates()
        // can replace.
        const QSignalBlocker quietCheck(check), quietField(field);
        check->setChecked(!date);
        field->setEnabled(date.has_value());
        if (date) field->setDate(qDate(*date));
    }
    for (QLineEdit* field : {baseWeight_, perHundred_, window_}) markRefused(field, {});
    message_->clear();
}

// Shows in the disabled fields the dates that the ticked boxes stand for, so that unticking one
// starts from that date. Dates the user has given are left alone.
void MarketPlanEditor::showDefaultDates(CalendarDate today, CalendarDate saleDate) {
    for (auto [check, field, date] :
         {std::tuple{boughtToday_, purchaseDate_, today}, std::tuple{holdsOnSaleDate_, referenceDate_, saleDate}}) {
        if (!check->isChecked()) continue;
        // setDate() would otherwise lead to editedSoon() although the user changed nothing.
        const QSignalBlocker quiet(field);
        field->setDate(qDate(date));
    }
}

}  // namespace gainwise::ui

#include "moc_market_plan_editor.cpp"
