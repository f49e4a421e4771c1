/*
 * Runs findAgain over a table of cases, each giving records seen earlier with their places, the
 * records the file holds now, and the place expected for each earlier entry. Together the cases
 * fix an order of preference: an identical record at the old place comes first, then the nearest
 * identical one elsewhere, and last a changed record of the same name still at the old place. In
 * no case do two entries get the same record, so the order in which places are claimed decides
 * some results.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "storage/rematch.h"

namespace gainwise {
namespace {

// A record told apart by its name and one value.
ScenarioRecord record(std::string name, int value) {
    // Slots other than the first stay as a new ScenarioRecord has them. Some cases build the same
    // record twice and need the two to compare equal.
    ScenarioRecord made;
    made.name = std::move(name);
    made.slots[0] = value;
    return made;
}

std::optional<EarlierRecord> seenAt(std::size_t place, ScenarioRecord seen) {
    return EarlierRecord{place, std::move(seen)};
}

const std::optional<EarlierRecord> kNotFromTheFile;
const std::optional<std::size_t> kGone;

struct RematchCase {
    const char* what;
    // `earlier` and `found` run in parallel: found[i] is the place, counted from 0, expected for
    // earlier[i]. `file` may be shorter or longer than both.
    std::vector<std::optional<EarlierRecord>> earlier;
    std::vector<ScenarioRecord> file;  // as it now is
    std::vector<std::optional<std::size_t>> found;
};

// Defined ahead of kCases because the table copies them while it is initialised, and variables of
// one file are initialised in the order of their definitions.
const ScenarioRecord a = record("Steers", 1), b = record("Heifers", 2), c = record("Pairs", 3);

// For the nearest copy, a record seen at 3 with copies at 0 and 5 goes to 5, since 2 is less than
// 3. Seen at 2 with copies at 0 and 4, both are 2 away and the earlier wins.
const RematchCase kCases[] = {
    {"nothing seen earlier", {}, {a, b}, {}},
    {"the file unchanged", {seenAt(0, a), seenAt(1, b), seenAt(2, c)}, {a, b, c}, {0, 1, 2}},
    {"the file emptied", {seenAt(0, a), seenAt(1, b)}, {}, {kGone, kGone}},
    {"an entry not from the file is found nowhere, even beside a record like it",
     {kNotFromTheFile, seenAt(0, a)},
     {a, a},
     {kGone, 0}},
    {"a record removed; those after it move up", {seenAt(0, a), seenAt(1, b), seenAt(2, c)}, {a, c}, {0, kGone, 1}},
    {"a record inserted before the others", {seenAt(0, a), seenAt(1, b)}, {c, a, b}, {1, 2}},
    {"the records reordered", {seenAt(0, a), seenAt(1, b), seenAt(2, c)}, {c, a, b}, {1, 2, 0}},
    {"a record renamed at its place is another record", {seenAt(0, a)}, {record("Steers 2", 1)}, {kGone}},
    {"a name differing only in case is another name", {seenAt(0, a)}, {record("STEERS", 1)}, {kGone}},
    {"a record changed at its place keeps it", {seenAt(1, a)}, {b, record("Steers", 9)}, {1}},
    {"a record changed and moved is gone", {seenAt(1, a)}, {record("Steers", 9), b}, {kGone}},
    {"two identical records both kept", {seenAt(0, a), seenAt(1, a)}, {a, a}, {0, 1}},
    {"one of two identical records removed: the first entry keeps the one left",
     {seenAt(0, a), seenAt(1, a)},
     {a},
     {0, kGone}},
    {"the same record twice in the file, seen once: the one at its place", {seenAt(1, a)}, {a, a, a}, {1}},
    {"a moved record goes to the nearest copy", {seenAt(3, a)}, {a, b, b, b, b, a}, {5}},
    {"at an equal distance, the earlier copy", {seenAt(2, a)}, {a, b, b, b, a}, {0}},
    {"an entry at its own place keeps it before another moves onto it",
     {seenAt(1, a), seenAt(0, a)},
     {a, b},
     {kGone, 0}},
    {"two records swapped follow their values, not their places",
     {seenAt(0, record("Steers", 1)), seenAt(1, record("Steers", 2))},
     {record("Steers", 2), record("Steers", 1)},
     {1, 0}},
    {"a record found moved takes the place before a changed one keeps it",
     {seenAt(0, record("Steers", 1)), seenAt(1, record("Steers", 2))},
     {record("Steers", 2), c},
     {kGone, 0}},
    {"a changed record keeps its place only once", {seenAt(0, a), seenAt(0, a)}, {record("Steers", 9)}, {0, kGone}},
    {"an old place beyond the end of the file", {seenAt(7, a), seenAt(8, b)}, {b}, {kGone, 0}},
};

TEST(FindAgain, finds_each_earlier_record_in_the_file_as_it_now_is) {
    for (const RematchCase& test : kCases) {
        SCOPED_TRACE(test.what);
        EXPECT_EQ(findAgain(test.earlier, test.file), test.found);
    }
}

}  // namespace
}  // namespace gainwise
