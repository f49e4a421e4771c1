// The protections of the market plan as the user edits them: a table of up to six entries, each
// a kind (LRP, a short futures hedge, a put), a name and the figures of its kind, each figure
// captioned above its field. Figures are typed as the main window's boxes read numbers (the
// regional settings); a refusal names the entry and the field, and is shown under the table and
// read out with the field.
#pragma once

#include <QString>
#include <QWidget>
#include <optional>
#include <string_view>
#include <vector>

#include "model/model.h"
#include "model/protection.h"

class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;

namespace gainwise::ui {

class ProtectionEditor : public QWidget {
    Q_OBJECT
public:
    // With no entry yet.
    ProtectionEditor(const FormatSettings& settings, QWidget* parent = nullptr);

    // The entries as the fields give them; nullopt, with the refusal shown and the field marked,
    // when a figure is refused or missing.
    std::optional<std::vector<Protection>> readEntries();
    // Fills the table from these entries (the plan's), clearing every refusal.
    void showEntries(const std::vector<Protection>& entries);

    // What a new entry starts from: the futures price the scenario leads to expect ($/cwt) and
    // the sale weight (lb). Its premiums are left for the user to type as quoted.
    void setStartingPoint(double futures, double saleWeight);
    // Adds an entry of this kind (none beyond kMostProtections) with the focus in its name.
    void addEntry(ProtectionKind kind);
    void removeEntry(int row);
    int entryCount() const { return static_cast<int>(rows_.size()); }

    QComboBox* kindChoice(int row) const { return rows_[static_cast<std::size_t>(row)].kind; }
    QLineEdit* nameField(int row) const { return rows_[static_cast<std::size_t>(row)].name; }
    QComboBox* cattleChoice(int row) const { return rows_[static_cast<std::size_t>(row)].cattle; }
    // The field of a figure by its key in the plan ("strike"); null for "cattle".
    QLineEdit* figureField(int row, std::string_view key) const;
    QPushButton* addButton() const { return addButton_; }

    QLabel* messageLabel() const { return message_; }
    QString message() const;

Q_SIGNALS:
    // The user changed an entry (a field left, a choice made), added or removed one.
    void edited();

private:
    struct Row {
        QComboBox* kind = nullptr;
        QLineEdit* name = nullptr;
        QComboBox* cattle = nullptr;
        std::vector<QLabel*> captions;   // one per figure of kFigures, and the kind's and name's
        std::vector<QLineEdit*> fields;  // one per figure of kFigures but cattle (null there)
        QPushButton* remove = nullptr;
    };

    Row makeRow();
    void layOutRows();
    void orderTabs();
    void showKind(Row& row);
    void fillStartingFigures(Row& row);
    void showEntry(Row& row, const Protection& entry);
    int rowOf(const QObject* control) const;
    void userEdited();

    FormatSettings settings_;
    double startingFutures_ = 0, startingWeight_ = 0;
    std::vector<Row> rows_;
    QGridLayout* grid_ = nullptr;
    QPushButton* addButton_ = nullptr;
    QLabel* message_ = nullptr;
};

}  // namespace gainwise::ui
