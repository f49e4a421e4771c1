// Finding records again after the data file was read afresh: another program, or this one, may
// have renamed, changed, moved or deleted records since they were last read. No Qt here.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "storage/scenario_record.h"

namespace gainwise {

// A record as it was read earlier: its index in the file then, its name and values.
struct EarlierRecord {
    std::size_t place = 0;
    ScenarioRecord record;
};

// Where each earlier record is in the file as it now is (records, in file order), one answer per
// entry of earlier; an entry without a record (not from the file) is found nowhere. In turn, each
// pass giving the places it finds to the entries in their order, a place going to one entry at
// most:
//   1. the same record (name and values) at its old place;
//   2. the same record elsewhere, the nearest to its old place (on a tie, the earlier place);
//   3. a record of the same name at its old place (changed there).
// An entry matched by none of these is found nowhere: the record is gone.
std::vector<std::optional<std::size_t>> findAgain(const std::vector<std::optional<EarlierRecord>>& earlier,
                                                  const std::vector<ScenarioRecord>& records);

}  // namespace gainwise
