// The Compare tab's list of scenarios to choose from: the scenario on screen, then every record
// of the data file in file order. Lines are made when the list shows them, so that a long file
// lists quickly.
#pragma once

#include <QAbstractListModel>
#include <QString>
#include <cstddef>
#include <string>
#include <vector>

#include "storage/scenario_record.h"
#include "ui/analysis/compare/compare_model.h"

namespace gainwise::ui {

// A record as the lists name it: its name as the files panel shows it, with its place in the
// file when other records have the same name.
QString recordHeading(const std::string& name, std::size_t place, bool likeNamed);

class ScenarioListModel : public QAbstractListModel {
public:
    static const QString kOnScreenLine;  // the first line's text

    using QAbstractListModel::QAbstractListModel;

    void setRecords(std::vector<ScenarioRecord> records);
    const std::vector<ScenarioRecord>& records() const { return records_; }

    QString heading(std::size_t place) const;
    ComparedSource source(std::size_t place) const { return {place, records_[place], likeNamed_[place]}; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    std::vector<ScenarioRecord> records_;
    std::vector<bool> likeNamed_;
};

// What the list says under it: how many scenarios the data file holds (or that there is none),
// and how many compared ones it no longer holds, whose columns went.
QString listingStatus(bool fileFound, std::size_t count, int gone);

}  // namespace gainwise::ui
