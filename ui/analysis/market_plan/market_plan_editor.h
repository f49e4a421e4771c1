// The Market plan tab's form: the price slide (its kind and figures, or a weight-price table), the
// purchase date, the day the Sell price holds and the seasonal index. Typed values are read as the
// boxes read them (the regional settings), and a refusal names its field. What the form does not
// show of a plan (the expected basis, the protections) stays as it is.
#pragma once

#include <QLabel>
#include <QString>
#include <QWidget>
#include <optional>

#include "model/market_plan.h"
#include "model/model.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace gainwise::ui {

class TextTableModel;
class TextTableView;

class MarketPlanEditor : public QWidget {
    Q_OBJECT
public:
    explicit MarketPlanEditor(FormatSettings settings, QWidget* parent = nullptr);

    // The plan the fields give, on top of `base` (whose other parts it keeps); nullopt, with the
    // first refusal in message() and each refused field marked, when one is refused.
    std::optional<MarketPlan> readForm(const MarketPlan& base);
    // Fills the fields from a plan; a field the plan does not use keeps what it holds.
    void showPlan(const MarketPlan& plan);
    // What the date fields show where the plan gives no date: today, and the scenario's sale date.
    void showDefaultDates(CalendarDate today, CalendarDate saleDate);
    // A base weight for a slide chosen with none typed yet: the scenario's sale weight, in round
    // 50 lb.
    void suggestBaseWeight(double saleWeight);

    QString message() const { return message_->text(); }
    void showMessage(const QString& text) { message_->setText(text); }
    QLabel* messageLabel() const { return message_; }
    // The column beside the price slide, under the dates and the seasonal index, where the caller
    // may put more (the tab puts its chart).
    QVBoxLayout* sideColumn() const { return side_; }

    TextTableModel& priceTable() const { return *prices_; }
    TextTableModel& seasonalIndex() const { return *season_; }

Q_SIGNALS:
    // The user changed a field: the caller reads the form again (at once, or once typing stops).
    void edited();
    void editedSoon();

private:
    QWidget* makeSlideBox();
    QWidget* makeDatesBox();
    QWidget* makeSeasonBox();
    void kindChosen();  // the fields the kind uses, and the unit of the slide
    SlideKind chosenKind() const;

    FormatSettings settings_;
    QComboBox* kind_ = nullptr;
    QLineEdit* baseWeight_ = nullptr;
    QLabel* perHundredLabel_ = nullptr;
    QLineEdit* perHundred_ = nullptr;
    QLineEdit* window_ = nullptr;
    QCheckBox* twoWay_ = nullptr;
    TextTableModel* prices_ = nullptr;
    TextTableView* pricesView_ = nullptr;
    QPushButton* addRow_ = nullptr;
    QPushButton* removeRows_ = nullptr;
    QCheckBox* boughtToday_ = nullptr;
    QDateEdit* purchaseDate_ = nullptr;
    QCheckBox* holdsOnSaleDate_ = nullptr;
    QDateEdit* referenceDate_ = nullptr;
    TextTableModel* season_ = nullptr;
    TextTableView* seasonView_ = nullptr;
    QLabel* message_ = nullptr;
    QVBoxLayout* side_ = nullptr;
};

}  // namespace gainwise::ui
