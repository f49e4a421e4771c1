/*
 * Keeps one row of widgets for each protection and converts between those rows and Protection
 * values, led by the kFigures table. The table decides which fields a kind shows, how they are
 * laid out and tabbed through, and where each typed value is stored. showEntries fills the rows
 * from a plan and readEntries does the reverse, marking what it refuses. Signal handlers find
 * their row again from a widget's address, because row numbers shift on removal; a row must
 * therefore be in rows_ before its kind is changed or its starting figures are filled in.
 */
#include "ui/analysis/protection/protection_editor.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "model/csv.h"
#include "model/market_plan.h"
#include "ui/analysis/common/choice_boxes.h"
#include "ui/analysis/common/labels.h"
#include "ui/analysis/common/typed_values.h"
#include "ui/kit/guard.h"

namespace gainwise::ui {

namespace {

// Each kind has its own bit, so a figure can list several: kFutures | kPut marks one that both
// use.
constexpr unsigned kindBit(ProtectionKind kind) { return 1u << static_cast<unsigned>(kind); }
constexpr unsigned kLrp = kindBit(ProtectionKind::Lrp);
constexpr unsigned kFutures = kindBit(ProtectionKind::Futures);
constexpr unsigned kPut = kindBit(ProtectionKind::Put);

// A figure of an entry, by its key in the plan. Its caption stands above its field (a line for
// the unit); its name, with the unit, is what messages and screen readers say. The figure is
// `value` of a Protection, or `given` where the plan may leave it out.
struct Figure {
    const char* key;
    const char* caption;
    const char* name;
    unsigned kinds;
    bool optional;            // left empty: the plan's default
    const char* placeholder;  // what an empty field means
    // At most one of `value` and `given` is set. Cattle and the end date have neither, so code
    // must deal with those two before it follows either pointer.
    double Protection::*value = nullptr;
    double usual = 0;  // the default of an optional `value`, which the field leaves empty
    std::optional<double> Protection::*given = nullptr;
};

// In the order the fields stand in a row. Cattle and the end date are neither numbers nor optional
// numbers: chosen from a list, typed as a date.
constexpr Figure kFigures[] = {
    {"contracts", "Contracts", "Contracts (500 cwt each)", kFutures | kPut, false, "", &Protection::contracts},
    {"price", "Price\n$/cwt", "Futures price sold, $/cwt", kFutures, false, "", &Protection::price},
    {"strike", "Strike\n$/cwt", "Strike price, $/cwt", kPut, false, "", &Protection::strike},
    {"premium", "Premium\n$/cwt", "Premium, $/cwt", kPut, false, "as quoted", &Protection::premium},
    {"commission", "Commission\n$/contract", "Commission, $ per contract, round turn", kFutures | kPut, true, "0",
     &Protection::commission, 0},
    {"cattle", "Cattle", "Type of cattle", kLrp, false, ""},
    {"targetWeight", "Target weight\nlb", "Target weight, lb per head", kLrp, false, "", &Protection::targetWeight},
    {"coveragePrice", "Coverage\n$/cwt", "Coverage price, $/cwt", kLrp, false, "", &Protection::coveragePrice},
    {"expectedEndingValue", "Expected value\n$/cwt", "Expected ending value, $/cwt", kLrp, false, "",
     &Protection::expectedEndingValue},
    {"costPerCwt", "Premium\n$/cwt", "Total premium, $/cwt as quoted", kLrp, false, "as quoted",
     &Protection::costPerCwt},
    {"head", "Head", "Head insured", kLrp, true, "all", nullptr, 0, &Protection::head},
    {"share", "Share\n%", "Share insured, percent", kLrp, true, "100", &Protection::share, 100},
    {"subsidy", "Subsidy\n%", "Premium subsidy, percent", kLrp, true, "by level", nullptr, 0, &Protection::subsidy},
    {"endDate", "Ends", "End of the endorsement, YYYY-MM-DD", kLrp, true, "YYYY-MM-DD"},
};
constexpr int kFigureCount = static_cast<int>(std::size(kFigures));
// This and kEndDate are positions in kFigures, so adding or moving a figure there means changing
// them too.
constexpr int kCattle = 5;    // the one figure chosen from a list
constexpr int kEndDate = 13;  // the one typed as a date
// LRP uses the most, with nine; a put uses four and a futures hedge three. The Remove button's
// column is worked out from this.
constexpr int kMostFiguresInARow = 9;

constexpr ProtectionKind kKinds[] = {ProtectionKind::Lrp, ProtectionKind::Futures, ProtectionKind::Put};
constexpr CattleType kCattleTypes[] = {CattleType::Steers, CattleType::Heifers, CattleType::Brahman, CattleType::Dairy};

QString kindWord(ProtectionKind kind) {
    switch (kind) {
    case ProtectionKind::Lrp: return QStringLiteral("LRP");
    case ProtectionKind::Put: return QStringLiteral("Put");
    case ProtectionKind::Futures: break;
    }
    return QStringLiteral("Futures");
}

QString cattleWord(CattleType type) {
    switch (type) {
    case CattleType::Heifers: return QStringLiteral("Heifers");
    case CattleType::Brahman: return QStringLiteral("Brahman");
    case CattleType::Dairy: return QStringLiteral("Dairy");
    case CattleType::Steers: break;
    }
    return QStringLiteral("Steers");
}

bool uses(ProtectionKind kind, int figure) { return (kFigures[figure].kinds & kindBit(kind)) != 0; }

// Gives -1 for an unknown key, which callers must test before using it as an index.
int figureOf(std::string_view key) {
    for (int i = 0; i < kFigureCount; ++i)
        if (key == kFigures[i].key) return i;
    return -1;
}

QString oneLine(const char* caption) { return QString::fromUtf8(caption).replace(QLatin1Char('\n'), QLatin1Char(' ')); }

// A number as the user would type it back: every digit it has, the regional decimal separator.
QString typedText(double value, const FormatSettings& settings) {
    return QString::fromStdString(shortestNumber(value))
        .replace(QLatin1Char('.'), QString::fromStdString(settings.decimalSeparator));
}

// Rounds to the nearest cent: 251.237 becomes 251.24.
double cents(double value) { return std::round(value * 100) / 100; }

// The box carries the enum value as item data, so the order of the list in kKinds need not follow
// the enum's.
ProtectionKind kindOf(const QComboBox* box) { return static_cast<ProtectionKind>(box->currentData().toInt()); }

// "Put 2": the name a new entry gets, numbered by its place.
QString startingName(ProtectionKind kind, int row) {
    return kindWord(kind) + QLatin1Char(' ') + QString::number(row + 1);
}

}  // namespace

ProtectionEditor::ProtectionEditor(const FormatSettings& settings, QWidget* parent)
    : QWidget(parent), settings_(settings) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto* box = new QGroupBox(QStringLiteral("Protections"), this);
    box->setObjectName(QStringLiteral("protectionEntries"));
    grid_ = new QGridLayout;
    grid_->setVerticalSpacing(2);
    addButton_ = new QPushButton(QStringLiteral("&Add protection"), box);
    addButton_->setObjectName(QStringLiteral("protectionAdd"));
    addButton_->setAccessibleName(QStringLiteral("Add a protection"));
    addButton_->setToolTip(
        QStringLiteral("Up to %1 protections: LRP insurance, a short futures hedge or a put").arg(kMostProtections));
    connect(addButton_, &QPushButton::clicked, this, [this] {
        guarded([&] {
            // A further entry starts as the same kind as the last one, and the first starts as a
            // futures hedge.
            addEntry(rows_.empty() ? ProtectionKind::Futures : kindOf(rows_.back().kind));
            userEdited();
        });
    });
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addWidget(addButton_);
    buttonRow->addStretch(1);
    auto* boxLayout = new QVBoxLayout(box);
    boxLayout->addLayout(grid_);
    boxLayout->addLayout(buttonRow);
    message_ = makeMessageLabel(QStringLiteral("Message on the protections"), this);
    message_->setObjectName(QStringLiteral("protectionMessage"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(box);
    layout->addWidget(message_);
    // With no rows yet, this still places the empty grid's stretch and sets whether the Add button
    // is enabled.
    layOutRows();
}

QString ProtectionEditor::message() const { return message_->text(); }

QLineEdit* ProtectionEditor::figureField(int row, std::string_view key) const {
    const int figure = figureOf(key);
    // The result is null for an unknown key and also for "cattle", whose place in the fields holds
    // no line edit. The row must exist, as it is not checked.
    return figure < 0 ? nullptr : rows_[static_cast<std::size_t>(row)].fields[static_cast<std::size_t>(figure)];
}

void ProtectionEditor::setStartingPoint(double futures, double saleWeight) {
    // These only serve entries filled in later; figures already in the fields stay as they are.
    startingFutures_ = futures;
    startingWeight_ = saleWeight;
}

// Looks a row up by any of its controls except its captions. Handlers use it each time rather than
// keep a number, since removing row 0 turns row 1 into row 0. A control of no row gives -1.
int ProtectionEditor::rowOf(const QObject* control) const {
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        const Row& row = rows_[i];
        if (row.kind == control || row.name == control || row.cattle == control || row.remove == control ||
            std::find(row.fields.begin(), row.fields.end(), control) != row.fields.end())
            return static_cast<int>(i);
    }
    return -1;
}

void ProtectionEditor::userEdited() { Q_EMIT edited(); }

// ----- rows

ProtectionEditor::Row ProtectionEditor::makeRow() {
    Row row;
    auto caption = [&](const QString& text) {
        auto* label = new QLabel(text, this);
        label->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
        QFont small = label->font();
        small.setPointSizeF(small.pointSizeF() * 0.9);
        label->setFont(small);
        // Captions are stored in the order they are made: Kind, Name, then one for each figure.
        // The caption of figure f is therefore at f + 2, which showKind and layOutRows rely on.
        row.captions.push_back(label);
        return label;
    };
    row.kind = new QComboBox(this);
    row.kind->setObjectName(QStringLiteral("protectionKind"));
    row.kind->setAccessibleName(QStringLiteral("Kind of protection"));
    // The items go in before the handlers are connected further down. Adding the first item
    // changes the current index, and a handler run at this point would not find the row in rows_.
    for (ProtectionKind kind : kKinds) row.kind->addItem(kindWord(kind), static_cast<int>(kind));
    caption(QStringLiteral("Kind"))->setBuddy(row.kind);
    row.name = new QLineEdit(this);
    row.name->setObjectName(QStringLiteral("protectionName"));
    row.name->setAccessibleName(QStringLiteral("Name of the protection"));
    row.name->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("June futures")));
    caption(QStringLiteral("Name"))->setBuddy(row.name);
    row.cattle = new QComboBox(this);
    row.cattle->setObjectName(QStringLiteral("protectionCattle"));
    row.cattle->setAccessibleName(QString::fromUtf8(kFigures[kCattle].name));
    for (CattleType type : kCattleTypes) row.cattle->addItem(cattleWord(type), static_cast<int>(type));
    const int fieldWidth = fontMetrics().horizontalAdvance(QStringLiteral("00000.000"));
    for (int i = 0; i < kFigureCount; ++i) {
        const Figure& figure = kFigures[i];
        QLabel* label = caption(QString::fromUtf8(figure.caption));
        if (i == kCattle) {
            label->setBuddy(row.cattle);
            // The null entry keeps the fields in step with kFigures, so fields[f] belongs to
            // figure f. Loops over the fields must test for it.
            row.fields.push_back(nullptr);
            continue;
        }
        auto* field = new QLineEdit(this);
        field->setObjectName(QStringLiteral("protection_") + QString::fromLatin1(figure.key));
        field->setAccessibleName(QString::fromUtf8(figure.name));
        field->setToolTip(QString::fromUtf8(figure.name));
        field->setPlaceholderText(QString::fromUtf8(figure.placeholder));
        field->setAlignment(Qt::AlignRight);
        field->setMaximumWidth(i == kEndDate ? fontMetrics().horizontalAdvance(QStringLiteral("0000-00-00000"))
                                             : fieldWidth);
        label->setBuddy(field);
        connect(field, &QLineEdit::editingFinished, this, [this, field] {
            guarded([&] {
                // editingFinished also comes when a field merely loses focus. The modified flag is
                // set by typing and not by setText, so only the user's own changes are passed on,
                // and clearing it stops a second signal for the same change.
                if (field->isModified()) {
                    field->setModified(false);
                    userEdited();
                }
            });
        });
        row.fields.push_back(field);
    }
    connect(row.name, &QLineEdit::editingFinished, this, [this, name = row.name] {
        guarded([&] {
            if (name->isModified()) {
                name->setModified(false);
                userEdited();
            }
        });
    });
    row.remove = new QPushButton(QStringLiteral("Remove"), this);
    row.remove->setObjectName(QStringLiteral("protectionRemove"));

    // Another kind starts the entry's figures again; a name the program gave follows the kind.
    connect(row.kind, &QComboBox::currentIndexChanged, this, [this, kind = row.kind] {
        guarded([&] {
            // The handler holds the box and not the Row, as adding or removing entries can move
            // the rows in memory.
            const int index = rowOf(kind);
            Row& changed = rows_[static_cast<std::size_t>(index)];
            // At place 2, "LRP 2" turns into "Put 2" when the kind becomes Put. A name that is not
            // the starting name of some kind for this place is taken as the user's and kept.
            for (ProtectionKind other : kKinds)
                if (changed.name->text() == startingName(other, index))
                    changed.name->setText(startingName(kindOf(kind), index));
            showKind(changed);
            fillStartingFigures(changed);
            userEdited();
        });
    });
    connect(row.cattle, &QComboBox::currentIndexChanged, this, [this] { guarded([&] { userEdited(); }); });
    connect(row.remove, &QPushButton::clicked, this, [this, remove = row.remove] {
        guarded([&] {
            removeEntry(rowOf(remove));
            userEdited();
        });
    });
    return row;
}

void ProtectionEditor::addEntry(ProtectionKind kind) {
    if (entryCount() >= kMostProtections) return;
    // The row must be in rows_ before choose() below: a change of kind runs the handler, which
    // looks the row up and uses the index it gets.
    rows_.push_back(makeRow());
    Row& row = rows_.back();
    choose(row.kind, static_cast<int>(kind));
    // The row is already counted, so entryCount() - 1 is its own index: the second entry has index
    // 1 and is named by the number 2.
    row.name->setText(startingName(kind, entryCount() - 1));
    showKind(row);
    fillStartingFigures(row);
    layOutRows();
    row.name->setFocus();
    // Selecting the whole name lets the user's first keystroke replace it.
    row.name->selectAll();
}

void ProtectionEditor::removeEntry(int index) {
    // This also takes care of the -1 that rowOf gives for a control it does not find.
    if (index < 0 || index >= entryCount()) return;
    Row& row = rows_[static_cast<std::size_t>(index)];
    // The pointers are copied out first, since the Row that holds them is erased before the
    // function ends.
    std::vector<QWidget*> widgets{row.kind, row.name, row.cattle, row.remove};
    widgets.insert(widgets.end(), row.captions.begin(), row.captions.end());
    for (QLineEdit* field : row.fields)
        if (field) widgets.push_back(field);
    // Focus has to be asked for before the widgets are hidden, because hiding a widget takes its
    // focus away.
    const bool hadFocus = std::any_of(widgets.begin(), widgets.end(), [](QWidget* w) { return w->hasFocus(); });
    for (QWidget* widget : widgets) {
        widget->hide();
        // The Remove button may be the sender of the click now being handled, so it must not be
        // destroyed until control is back in the event loop.
        widget->deleteLater();
    }
    rows_.erase(rows_.begin() + index);
    layOutRows();
    // If the user was in the removed row, the keyboard focus goes to a control that stays, rather
    // than wherever hiding the row left it.
    if (hadFocus) addButton_->setFocus();
}

// Each entry takes two lines of the grid: the captions, then the kind, the name, its kind's
// figures in kFigures' order and Remove.
void ProtectionEditor::layOutRows() {
    while (QLayoutItem* item = grid_->takeAt(0)) delete item;
    // Emptying the grid above deleted the layout items only. The widgets live on and are placed
    // again here, so the whole grid can be rebuilt after any change.
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        const Row& row = rows_[i];
        const int top = static_cast<int>(i) * 2;
        const ProtectionKind kind = kindOf(row.kind);
        grid_->addWidget(row.captions[0], top, 0);
        grid_->addWidget(row.kind, top + 1, 0);
        grid_->addWidget(row.captions[1], top, 1);
        grid_->addWidget(row.name, top + 1, 1);
        int column = 2;
        for (int f = 0; f < kFigureCount; ++f) {
            // Unused figures take no column, so the fields close up: a put's four figures stand in
            // columns 2 to 5, while LRP's nine reach column 10.
            if (!uses(kind, f)) continue;
            grid_->addWidget(row.captions[static_cast<std::size_t>(f) + 2], top, column);
            grid_->addWidget(f == kCattle ? static_cast<QWidget*>(row.cattle) : row.fields[static_cast<std::size_t>(f)],
                             top + 1, column);
            ++column;
        }
        // Remove stands in column 11 for all kinds, which keeps the buttons in line below one
        // another. The empty column 12 takes up the spare width.
        grid_->addWidget(row.remove, top + 1, 2 + kMostFiguresInARow);
        row.remove->setAccessibleName(QStringLiteral("Remove ") + row.name->text());
    }
    grid_->setColumnStretch(3 + kMostFiguresInARow, 1);
    addButton_->setEnabled(entryCount() < kMostProtections);
    orderTabs();
}

// Tab goes through the entries as they stand: each row left to right, then Add protection.
void ProtectionEditor::orderTabs() {
    std::vector<QWidget*> chain;
    for (const Row& row : rows_) {
        chain.insert(chain.end(), {row.kind, row.name});
        const ProtectionKind kind = kindOf(row.kind);
        for (int f = 0; f < kFigureCount; ++f)
            if (uses(kind, f))
                chain.push_back(f == kCattle ? static_cast<QWidget*>(row.cattle)
                                             : row.fields[static_cast<std::size_t>(f)]);
        chain.push_back(row.remove);
    }
    chain.push_back(addButton_);
    // Each widget is linked to the next one. With no rows the chain is the Add button alone and
    // there is nothing to link.
    for (std::size_t i = 0; i + 1 < chain.size(); ++i) QWidget::setTabOrder(chain[i], chain[i + 1]);
}

// Shows the kind's figures and hides the others.
void ProtectionEditor::showKind(Row& row) {
    const ProtectionKind kind = kindOf(row.kind);
    for (int f = 0; f < kFigureCount; ++f) {
        const bool used = uses(kind, f);
        row.captions[static_cast<std::size_t>(f) + 2]->setVisible(used);
        if (f == kCattle)
            row.cattle->setVisible(used);
        else {
            QLineEdit* field = row.fields[static_cast<std::size_t>(f)];
            field->setVisible(used);
            // A refusal from before no longer fits once the kind changes, so each field's mark is
            // cleared, whether the field is shown or not.
            markRefused(field, {});
        }
    }
    markRefused(row.name, {});
    // The columns depend on the kind, so a new choice of visible fields also needs the grid and
    // the tab order built again.
    layOutRows();
}

// A new entry's figures: at the price the scenario leads to expect and its sale weight; the
// premiums are the user's to type from the day's quotes.
void ProtectionEditor::fillStartingFigures(Row& row) {
    // Every field is emptied, the hidden ones too, so figures typed for one kind do not return
    // when the user switches away and back.
    for (QLineEdit* field : row.fields)
        if (field) field->clear();
    const ProtectionKind kind = kindOf(row.kind);
    auto set = [&](const char* key, double value) {
        // The row is found through rows_, so it must already be there. The keys given must be
        // those of text fields, since figureField gives null for "cattle".
        figureField(rowOf(row.kind), key)->setText(typedText(value, settings_));
    };
    // Without a futures price above zero the price fields stay empty, but contracts and target
    // weight can still be filled in.
    const bool priced = startingFutures_ > 0;
    switch (kind) {
    case ProtectionKind::Futures:
        set("contracts", 1);
        if (priced) set("price", cents(startingFutures_));
        break;
    case ProtectionKind::Put:
        set("contracts", 1);
        // The strike starts at the whole dollar at or below the expected price: 251.87 gives 251.
        if (priced) set("strike", std::floor(startingFutures_));
        break;
    case ProtectionKind::Lrp: {
        choose(row.cattle, static_cast<int>(CattleType::Steers));
        // The sale weight is rounded to a whole pound and held to the LRP limit. A weight of zero
        // or less comes out as 0, which leaves the target weight and both LRP prices empty.
        const double weight = std::clamp(std::round(startingWeight_), 0.0, kMostLrpTargetWeight);
        if (weight > 0) set("targetWeight", weight);
        if (priced && weight > 0) {
            // The expected value is the futures price times the factor, rounded to cents. The
            // coverage price is 95 % of that, rounded down to a cent so that it never exceeds 95
            // %: 251.30 gives 238.735 and then 238.73.
            const double expected = cents(startingFutures_ * lrpFactor(CattleType::Steers, weight));
            set("expectedEndingValue", expected);
            set("coveragePrice", std::floor(expected * 0.95 * 100) / 100);
        }
        break;
    }
    }
}

// ----- entries

void ProtectionEditor::showEntry(Row& row, const Protection& entry) {
    {
        // Without the block, the kind's handler would put starting figures in the fields and
        // report the loading of a plan as a user's edit. Because it is held back, showKind has to
        // be called directly below.
        const QSignalBlocker quiet(row.kind);
        choose(row.kind, static_cast<int>(entry.kind));
    }
    showKind(row);
    row.name->setText(QString::fromStdString(entry.name));
    {
        // The cattle box reports each change as an edit, so it is kept quiet too while a plan is
        // shown.
        const QSignalBlocker quiet(row.cattle);
        choose(row.cattle, static_cast<int>(entry.cattle));
    }
    for (int f = 0; f < kFigureCount; ++f) {
        QLineEdit* field = row.fields[static_cast<std::size_t>(f)];
        if (!field) continue;
        // Clearing comes before the test of the kind, so a field that this kind does not use ends
        // up empty as well.
        field->clear();
        const Figure& figure = kFigures[f];
        if (!uses(entry.kind, f)) continue;
        if (f == kEndDate) {
            if (entry.endDate) field->setText(QString::fromStdString(isoDate(*entry.endDate)));
        } else if (figure.given) {
            // A figure the plan leaves out stays empty, and the placeholder then tells what that
            // means, such as "all" for the head insured.
            if (entry.*figure.given) field->setText(typedText(*(entry.*figure.given), settings_));
        } else if (!figure.optional || entry.*figure.value != figure.usual) {
            // An optional figure at its usual value is left empty: a share of 100 shows only the
            // placeholder, a share of 85 shows "85". Required figures are written out even when
            // they are 0.
            field->setText(typedText(entry.*figure.value, settings_));
        }
    }
}

void ProtectionEditor::showEntries(const std::vector<Protection>& entries) {
    while (!rows_.empty()) removeEntry(entryCount() - 1);
    for (const Protection& entry : entries) {
        // Entries beyond the limit are not shown, so a later readEntries does not return them
        // either.
        if (entryCount() >= kMostProtections) break;
        rows_.push_back(makeRow());
        showEntry(rows_.back(), entry);
    }
    // showEntry lays out the row before it sets the name, and Remove takes its accessible name
    // from the layout. This last pass gives it the name now shown, and it is also what settles the
    // grid when there are no entries.
    layOutRows();
    message_->clear();
}

// Reads every row even after a refusal, so that all bad fields are marked in one go. The result is
// all or nothing: one refusal gives nullopt, while an editor without rows gives an empty list,
// which is a valid answer.
std::optional<std::vector<Protection>> ProtectionEditor::readEntries() {
    std::vector<Protection> entries;
    QString refusal;
    auto refuse = [&](QLineEdit* field, const QString& text) {
        if (field) markRefused(field, text);
        // Only the first refusal becomes the message; later ones can be seen on their own fields.
        if (refusal.isEmpty()) refusal = text;
    };
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        Row& row = rows_[i];
        Protection entry;
        entry.kind = kindOf(row.kind);
        entry.name = row.name->text().trimmed().toStdString();
        // An entry without a name is called by its place in messages, so the second row is
        // "Protection 2".
        const QString place =
            entry.name.empty() ? QStringLiteral("Protection %1").arg(i + 1) : QString::fromStdString(entry.name);
        markRefused(row.name, {});
        if (entry.name.empty()) refuse(row.name, place + QStringLiteral(": a protection needs a name"));
        // Once something is absent or unreadable the remaining fields are still read, but
        // checkProtection is skipped, as it would judge values that were never filled in.
        bool complete = !entry.name.empty();
        for (int f = 0; f < kFigureCount; ++f) {
            if (!uses(entry.kind, f)) continue;
            const Figure& figure = kFigures[f];
            if (f == kCattle) {
                entry.cattle = static_cast<CattleType>(row.cattle->currentData().toInt());
                continue;
            }
            QLineEdit* field = row.fields[static_cast<std::size_t>(f)];
            // The mark from an earlier reading is removed first, so a field that has been
            // corrected loses its tint.
            markRefused(field, {});
            const QString text = field->text().trimmed();
            const QString where = place + QStringLiteral(", ") + oneLine(figure.name) + QStringLiteral(": ");
            if (text.isEmpty()) {
                if (!figure.optional) {
                    refuse(field, where + QStringLiteral("type a value"));
                    complete = false;
                }
                // An optional figure left empty keeps what a new Protection starts with.
                continue;
            }
            if (f == kEndDate) {
                entry.endDate = dateFromIso(text.toStdString());
                if (!entry.endDate) {
                    refuse(field,
                           where + QStringLiteral("a date such as 2027-04-01, not '") + text + QLatin1Char('\''));
                    complete = false;
                }
                continue;
            }
            const TypedValue typed = readNumber(text, settings_);
            if (!typed.value) {
                refuse(field, where + typed.refusal);
                complete = false;
            } else if (figure.given) {
                entry.*figure.given = *typed.value;
            } else {
                entry.*figure.value = *typed.value;
            }
        }
        if (!complete) continue;
        try {
            // Reading has only shown that the fields hold numbers and dates; this check judges the
            // values themselves and throws at one it refuses.
            checkProtection(entry);
        } catch (const Error& bad) {
            // The model names the key first: "strike: a price ($/cwt) above 0, not -2".
            const std::string what = bad.what();
            // The text before the first ": " is looked up as a key, so "strike" leads to the
            // strike field and the user reads its full name in place of the key. If no figure has
            // that key, the message speaks of the "entry" and no field is marked; for cattle the
            // message names the figure, but there is no line edit to mark.
            const std::size_t colon = what.find(": ");
            const int figure = colon == std::string::npos ? -1 : figureOf(std::string_view(what).substr(0, colon));
            const QString reason = QString::fromStdString(colon == std::string::npos ? what : what.substr(colon + 2));
            QLineEdit* field = figure >= 0 ? row.fields[static_cast<std::size_t>(figure)] : nullptr;
            refuse(field, place + QStringLiteral(", ") +
                              (figure >= 0 ? oneLine(kFigures[figure].name) : QStringLiteral("entry")) +
                              QStringLiteral(": ") + reason);
            continue;
        }
        entries.push_back(std::move(entry));
    }
    message_->setText(refusal);
    // Entries that passed are dropped along with the refused ones, so a caller cannot take part of
    // the list for the whole.
    if (!refusal.isEmpty()) return std::nullopt;
    return entries;
}

}  // namespace gainwise::ui

#include "moc_protection_editor.cpp"
