/*
 * Lists the scenario on screen and then the data file's records, and words their headings and the
 * status text. setRecords() takes over the records and works out once which names occur more than
 * once; heading() and data() then build each text on request from those two vectors, which must
 * stay equal in length and order.
 */
#include "ui/analysis/compare/compare_list_model.h"

#include <string_view>
#include <unordered_map>

namespace gainwise::ui {

const QString ScenarioListModel::kOnScreenLine = QStringLiteral("On screen (main window)");

// `place` counts from 0 and the text from 1: "Base" at place 2 becomes "Base (record 3)" when
// others share the name, else plain "Base". A record without a name reads "Record 3 (no name)"
// whether or not others lack one too.
QString recordHeading(const std::string& name, std::size_t place, bool likeNamed) {
    const QString number = QString::number(place + 1);
    if (name.empty()) return QStringLiteral("Record ") + number + QStringLiteral(" (no name)");
    QString heading = QString::fromStdString(nameToUtf8(name));
    if (likeNamed) heading += QStringLiteral(" (record ") + number + QLatin1Char(')');
    return heading;
}

void ScenarioListModel::setRecords(std::vector<ScenarioRecord> records) {
    beginResetModel();
    records_ = std::move(records);
    // The keys are views into the names held by records_, so the map is built after the move and
    // used only while records_ stays unchanged.
    std::unordered_map<std::string_view, int> counts;
    counts.reserve(records_.size());
    for (const ScenarioRecord& record : records_) ++counts[record.name];
    likeNamed_.assign(records_.size(), false);
    for (std::size_t place = 0; place < records_.size(); ++place) likeNamed_[place] = counts[records_[place].name] > 1;
    endResetModel();
}

QString ScenarioListModel::heading(std::size_t place) const {
    return recordHeading(records_[place].name, place, likeNamed_[place]);
}

int ScenarioListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 1 + static_cast<int>(records_.size());
}

QVariant ScenarioListModel::data(const QModelIndex& index, int role) const {
    if ((role != Qt::DisplayRole && role != Qt::ToolTipRole) || !index.isValid() || index.row() >= rowCount())
        return {};
    // Row 0 is the scenario on screen, so row n shows the record at place n - 1.
    return index.row() == 0 ? kOnScreenLine : heading(static_cast<std::size_t>(index.row() - 1));
}

QString listingStatus(bool fileFound, std::size_t count, int gone) {
    QString status = !fileFound   ? QStringLiteral("No scenarios saved yet: there is no data file.")
                     : count == 1 ? QStringLiteral("1 saved scenario.")
                                  : QString::number(count) + QStringLiteral(" saved scenarios.");
    if (gone == 1)
        status += QStringLiteral(" 1 compared scenario is no longer in the data file: its column was removed.");
    else if (gone > 1)
        status += QLatin1Char(' ') + QString::number(gone) +
                  QStringLiteral(" compared scenarios are no longer in the data file: their columns were removed.");
    return status;
}

}  // namespace gainwise::ui
