/*
 * Matches remembered records to the current list by running one greedy search three times,
 * strictest test first; results and claimed places carry over between runs.
 */
#include "storage/rematch.h"

#include <set>

namespace gainwise {

namespace {

// The larger minus the smaller, since an unsigned difference below zero would wrap to a huge
// value.
std::size_t distance(std::size_t a, std::size_t b) { return a > b ? a - b : b - a; }

}  // namespace

std::vector<std::optional<std::size_t>> findAgain(const std::vector<std::optional<EarlierRecord>>& earlier,
                                                  const std::vector<ScenarioRecord>& records) {
    std::vector<std::optional<std::size_t>> found(earlier.size());
    std::set<std::size_t> taken;
    auto pass = [&](auto matches) {
        for (std::size_t e = 0; e < earlier.size(); ++e) {
            if (!earlier[e] || found[e]) continue;
            const EarlierRecord& seen = *earlier[e];
            // The strict comparison keeps the first of two equally near places: with old place 5
            // and matches at 3 and 7, 3 stays.
            for (std::size_t place = 0; place < records.size(); ++place)
                if (!taken.count(place) && matches(seen, place) &&
                    (!found[e] || distance(place, seen.place) < distance(*found[e], seen.place)))
                    found[e] = place;
            // Claimed only after the whole scan, when the nearest place is settled.
            if (found[e]) taken.insert(*found[e]);
        }
    };
    pass([&](const EarlierRecord& seen, std::size_t place) {
        return place == seen.place && records[place] == seen.record;
    });
    // Must follow the exact pass, or an earlier entry could claim a duplicate still standing at a
    // later entry's old place.
    pass([&](const EarlierRecord& seen, std::size_t place) { return records[place] == seen.record; });
    pass([&](const EarlierRecord& seen, std::size_t place) {
        return place == seen.place && records[place].name == seen.record.name;
    });
    return found;
}

}  // namespace gainwise
