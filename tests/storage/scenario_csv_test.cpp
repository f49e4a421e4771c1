/*
 * Checks the conversion of scenario records to CSV text and back, first in memory and then from
 * and to data files. Expected text and input rows are both built from the heading and the start-up
 * values below, which must stay in the same column order. Reading gathers problems in a list
 * instead of throwing, and the tests mostly compare them as describe() words them. The file tests
 * add the rule that an import with a problem adds no record, and that reading or writing in pieces
 * gives the same result as doing it whole.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "model/inputs.h"
#include "storage/scenario_csv.h"
#include "storage/scenario_file.h"
#include "storage_fixtures.h"

namespace gainwise {
namespace {

using testing::asString;
using testing::fileBytes;
using testing::putFileBytes;
using testing::sampleRecord;

// The name and then 27 inputs, so a full row has 28 fields; the expected messages about field
// counts rely on that number.
const std::string kHeading =
    "name,purchPrice,purchWt,sellPrice,purchShrink,saleShrink,interest,tax,medCost,transFdlt,transMkt,"
    "facRep,fuel,death,saleComm,depr,labor,misc,fg,pasGain,pasDays,pasChg,pasCustChg,penGain,penDays,"
    "penFeed,penCustChg,noAn";

// The start-up scenario's values as the boxes show them, in slot order.
const std::string kStartupValues = "85,475,75,2,3,15,0,5,5,5,0,0,10,10,0,0,3,7.5,1.75,100,12,0,2.25,100,80,0.25,100";

// The slots hold whole-number positions, not the values shown: a position of 12 in pasCustChg, for
// example, is written as 0.12.
ScenarioRecord startupNamed(const std::string& name) { return {name, startupPositions()}; }

TEST(ScenariosToCsv, writes_names_as_utf8_and_clamped_positions_as_the_boxes_show_them) {
    // The literal is split after \xC7 because a hex escape takes in every hex digit that follows,
    // and the next letter, a, is one. The comma and the quotes in the name make the writer quote
    // the field and double the quotes inside it.
    ScenarioRecord odd = startupNamed(
        "\xC7"
        "a va, \"fall\"");                 // Windows-1252 C-cedilla
    odd.slots[Slot::purchPrice] = 200000;  // beyond the bar: OPEN shows its maximum
    // Below the minimum, so it is written as 1. The two positions after it are in range and show
    // the decimal point being placed: 12 gives 0.12 and 123456 gives 1234.56.
    odd.slots[Slot::noAn] = -7;
    odd.slots[Slot::pasCustChg] = 12;
    odd.slots[Slot::facRep] = 123456;
    const std::vector<ScenarioRecord> records{startupNamed("Steers"), odd};
    EXPECT_EQ(scenariosToCsv(records),
              kHeading + "\r\n" + "Steers," + kStartupValues + "\r\n" +
                  "\"\xC3\x87"
                  "a va, \"\"fall\"\"\",1000,475,75,2,3,15,0,5,5,5,1234.56,0,10,10,0,0,3,7.5,1.75,100,12,0.12,"
                  "2.25,100,80,0.25,1\r\n");
    // With no records the heading row is still written.
    EXPECT_EQ(scenariosToCsv({}), kHeading + "\r\n");
}

TEST(ScenariosFromCsv, reads_quoted_fields_any_line_ends_and_columns_in_any_order) {
    // Byte order mark, CR LF, LF and a lone CR, a blank line, a row of empty fields, a quoted
    // name over two lines, blanks kept around an unquoted name, columns reordered.
    std::string reordered = "noAn";
    // Stops one short of the end: noAn has the last slot and already stands first in this heading.
    for (int slot = 0; slot < kInputCount - 1; ++slot) reordered += "," + std::string(kInputs[slot].stem);
    // Moves the values the same way as the heading: the last one, noAn's 100, goes to the front,
    // and rfind cuts it off the end together with its comma.
    const std::string startupReordered = "100," + kStartupValues.substr(0, kStartupValues.rfind(','));
    // The 27 commas make 28 empty fields, a row of full width that is still passed over like a
    // blank line.
    const std::string text = "\xEF\xBB\xBF" + reordered + ",name\r\n" + startupReordered + ", Heifers \n" + "\r\n" +
                             std::string(27, ',') + "\n" + startupReordered + ",\"two\r\nlines, \"\"quoted\"\"\"\r" +
                             startupReordered + ",Ol\xC3\xA9";  // no line end at the end
    const CsvScenarios read = scenariosFromCsv(text);
    EXPECT_TRUE(read.problems.empty()) << (read.problems.empty() ? "" : describe(read.problems.front()));
    // The blanks around Heifers stay, the CR LF inside the quoted name is kept as it was, and the
    // two UTF-8 bytes of the last name's final letter become the single byte E9.
    EXPECT_EQ(read.records,
              (std::vector<ScenarioRecord>{startupNamed(" Heifers "), startupNamed("two\r\nlines, \"quoted\""),
                                           startupNamed("Ol\xE9")}));
}

struct ProblemCase {
    const char* what;
    std::string text;
    std::vector<std::string> problems;  // as describe() gives them
};

// Builds one row in heading order from the start-up values, with `value` in place of the one at
// `slot`; the default of -1 matches no slot. Name and value go in exactly as given, so a caller
// that wants a field quoted passes the quotes too.
std::string row(const std::string& name, int slot = -1, const std::string& value = "") {
    std::string fields = name;
    // The added comma gives the last value an end to find, like the others.
    std::string values = kStartupValues + ",";
    for (int s = 0; s < kInputCount; ++s) {
        const std::size_t comma = values.find(',');
        fields += "," + (s == slot ? value : values.substr(0, comma));
        // The start-up value is dropped even when another was written in its place, so the slots
        // after it still get their own values.
        values.erase(0, comma + 1);
    }
    return fields + "\r\n";
}

TEST(ScenariosFromCsv, names_every_bad_line_and_field) {
    const std::string heading = kHeading + "\r\n";
    // In the case of wrong field counts, insert(1, ",x") puts an extra field after the one-letter
    // name, which makes 29. In the case of the bad heading, the row below it adds no problem of
    // its own.
    const ProblemCase cases[] = {
        {"a value outside its range, unreadable text, no value",
         heading + row("a") + row("b", Slot::purchPrice, "1000.01") + row("c", Slot::fuel, "12x") +
             row("d", Slot::fg, ""),
         {"line 3, purchPrice: Purchase Price is invalid; use a number between $1 and $1000 per cwt",
          "line 4, fuel: '12x' is not a valid floating point value", "line 5, fg: No value"}},
        {"several faults in one row, each named",
         heading + row("\xFF", Slot::noAn, "0"),
         {"line 2, name: Not UTF-8 text",
          "line 2, noAn: Number of animals is invalid; use a number between 1 and 100000"}},
        {"a decimal comma is not a number here",
         heading + row("x", Slot::pasGain, "\"1,75\""),
         {"line 2, pasGain: '1,75' is not a valid floating point value"}},
        {"names that cannot be stored",
         heading + row(std::string(31, 'n')) + row("\xCE\xA9mega") + row("bad \xFF byte") + row(std::string(30, 'y')),
         {"line 2, name: A name holds at most 30 characters; this one has 31",
          "line 3, name: Names are stored in Windows-1252, which has no '\xCE\xA9'", "line 4, name: Not UTF-8 text"}},
        {"a row with too few or too many fields",
         heading + "a,1,2\r\n" + row("b").insert(1, ",x") + "z\r\n",
         {"line 2: 3 fields where the heading has 28", "line 3: 29 fields where the heading has 28",
          "line 4: 1 field where the heading has 28"}},
        {"a heading with a doubled, an unknown and missing columns",
         "name,purchPrice,purchPrice,colour,sellPrice,purchShrink,saleShrink,interest,tax,medCost,transFdlt,"
         "transMkt,facRep,fuel,death,saleComm,depr,labor,misc,fg,pasDays,pasChg,pasCustChg,penGain,penDays,"
         "penFeed,penCustChg,\r\n" +
             row("a"),
         {"line 1, purchPrice: The column is named twice", "line 1, colour: Not a column of scenarios",
          "line 1: A column without a heading", "line 1: Missing columns: purchWt, pasGain, noAn"}},
        {"a stray double quote stops the reading where it stands",
         heading + row("ok") + row("say \"hi\"") + row("after"),
         {"line 3: A double quote out of place: a field that holds one is quoted throughout, and the quote "
          "inside it doubled"}},
        {"a quoted field never closed, after a bad row",
         heading + row("a", Slot::tax, "100.01") + "\"open\r\nstill open,1,2\r\n",
         {"line 2, tax: Tax, $ per head, is invalid; use a number between 0 and $100.00",
          "line 3: A quoted field is not closed"}},
        {"nothing at all", "", {"line 1: No heading row; the first row names the columns: " + kHeading}},
        {"blank lines only", "\r\n\n,,\r\n", {"line 1: No heading row; the first row names the columns: " + kHeading}},
    };
    for (const ProblemCase& c : cases) {
        const CsvScenarios read = scenariosFromCsv(c.text);
        std::vector<std::string> described;
        for (const CsvProblem& problem : read.problems) described.push_back(describe(problem));
        // Comparing the whole lists checks the number, the order and the wording of the problems
        // at once, so an extra message fails a case just as a missing one does.
        EXPECT_EQ(described, c.problems) << c.what;
    }
}

// A heading of a million unknown columns once gave a million lines of messages.
TEST(ScenariosFromCsv, names_the_first_20_problems_of_a_row_and_counts_the_rest) {
    // None of the 27 inputs is named here, so besides the million unknown columns there is one
    // more problem, the missing columns.
    std::string heading = "name";
    for (int column = 0; column < 1'000'000; ++column) heading += ",c" + std::to_string(column);
    const CsvScenarios read = scenariosFromCsv(heading + "\r\n" + row("a"));
    // Twenty problems and one line that counts the others: 1,000,000 unknown columns and 1 message
    // for the missing ones, less the 20 named, leaves 999,981.
    ASSERT_EQ(read.problems.size(), 21u);
    EXPECT_EQ(describe(read.problems[19]), "line 1, c19: Not a column of scenarios");
    EXPECT_EQ(describe(read.problems[20]), "line 1: and 999981 more problems in this row");
}

TEST(StoredName, keeps_every_byte_a_stored_name_can_hold) {
    // Every one-byte name the lists can show comes back as the same byte, the five bytes
    // Windows-1252 leaves undefined included.
    for (int byte = 0; byte < 256; ++byte) {
        // The constructor taking a count and a character makes a one-byte name of byte 0 as well;
        // a C string would end there and give an empty name.
        const std::string name(1, static_cast<char>(byte));
        EXPECT_EQ(storedName(nameToUtf8(name)), name) << byte;
    }
    // Thirty characters of two UTF-8 bytes each fit; the count is in characters, not bytes.
    std::string thirty;
    for (int i = 0; i < 30; ++i) thirty += "\xC3\xA9";
    // The 60 bytes of UTF-8 are stored as 30, one for each character. One more letter makes 31
    // characters and is refused.
    EXPECT_EQ(storedName(thirty), std::string(30, '\xE9'));
    EXPECT_THROW(storedName(thirty + "a"), Error);
    // Overlong forms and surrogates are not UTF-8.
    EXPECT_THROW(storedName("\xC0\xAF"), Error);
    EXPECT_THROW(storedName("\xED\xA0\x80"), Error);
}

TEST(ScenarioCsv, every_record_this_program_writes_comes_back_unchanged) {
    // The seed is fixed, so each run makes the same records and a failure can be repeated.
    std::mt19937 random(20261216);
    std::vector<ScenarioRecord> records;
    for (int n = 0; n < 500; ++n) {
        ScenarioRecord record;
        // From 1 to kMaxNameLength bytes, so no name is empty. The bytes can have any value, which
        // brings in commas, quotes, line ends and zero bytes.
        const std::size_t length = 1 + random() % kMaxNameLength;
        for (std::size_t i = 0; i < length; ++i) record.name += static_cast<char>(random() & 0xFF);
        // The remainder runs from 0 to max - min, so both ends can come up: with 1 to 5 it is 0 to
        // 4, added to 1. Values must stay in range, because the writer clamps others and they
        // would not come back the same.
        for (const InputSpec& input : kInputs)
            record.slots[input.slot] =
                input.min + static_cast<std::int32_t>(random() % static_cast<unsigned>(input.max - input.min + 1));
        records.push_back(record);
    }
    for (const InputSpec& input : kInputs) {  // both ends of every bar
        for (std::int32_t end : {input.min, input.max}) {
            records.push_back(startupNamed(std::string(input.stem)));
            // Only this slot differs from the start-up record just added, so a value that comes
            // back wrong points to one input and one end of its bar.
            records.back().slots[static_cast<std::size_t>(input.slot)] = end;
        }
    }
    const CsvScenarios read = scenariosFromCsv(scenariosToCsv(records));
    // The message is put together only when the assertion fails, so front() is not reached with an
    // empty list.
    ASSERT_TRUE(read.problems.empty()) << describe(read.problems.front());
    EXPECT_EQ(read.records, records);
}

class ScenarioFileCsv : public testing::StorageTest {
protected:
    // Writes the encoded records straight to dataPath() without a ScenarioFile. `tail` is added as
    // it is, to stand for a partial record at the end.
    void store(const std::vector<ScenarioRecord>& records, const std::string& tail = "") {
        std::string bytes;
        for (const ScenarioRecord& record : records) bytes += asString(encodeRecord(record));
        putFileBytes(dataPath(), bytes + tail);
    }
    // F_OK asks only whether the path exists, not whether it may be read or written.
    bool exists(const std::string& path) const { return ::access(path.c_str(), F_OK) == 0; }
};

TEST_F(ScenarioFileCsv, export_then_import_into_an_empty_file_gives_the_same_bytes) {
    std::vector<ScenarioRecord> records;
    for (int n = 0; n < 40; ++n) records.push_back(sampleRecord(n));
    // Holds everything that forces quoting: a comma, double quotes and a line end.
    records[3].name = "Name, with \"quotes\"\nand a line";
    // Fills the name field with a byte that Windows-1252 leaves undefined.
    records[4].name = std::string(30, '\x81');
    store(records);
    const std::string csv = exportScenarios(dataPath());
    // The import creates copy.dat, while empty.dat further down already exists with no bytes. Both
    // must end up equal to the source byte for byte.
    EXPECT_EQ(importScenarios(csv, in("copy.dat")).added, records.size());
    EXPECT_EQ(fileBytes(in("copy.dat")), fileBytes(dataPath()));
    putFileBytes(in("empty.dat"), "");
    EXPECT_EQ(importScenarios(csv, in("empty.dat")).added, records.size());
    EXPECT_EQ(fileBytes(in("empty.dat")), fileBytes(dataPath()));
}

TEST_F(ScenarioFileCsv, import_appends_all_rows_or_none) {
    // The tail begins with 5, a length that a name can have, since the first byte of a record
    // holds the length of its name.
    store({sampleRecord(1)}, "\x05partial");
    const std::string before = fileBytes(dataPath());
    const std::string good = kHeading + "\r\n" + row("a") + row("b");
    const std::string bad = good + row("c", Slot::death, "25.01");

    const ImportReport refused = importScenarios(bad, dataPath());
    EXPECT_EQ(refused.added, 0u);
    ASSERT_EQ(refused.problems.size(), 1u);
    EXPECT_EQ(describe(refused.problems[0]), "line 4, death: Death % is invalid; use a number between 0 and 25.00%");
    EXPECT_EQ(fileBytes(dataPath()), before);
    EXPECT_FALSE(importScenarios(bad, in("new.dat")).problems.empty());
    EXPECT_FALSE(exists(in("new.dat")));  // not even an empty file

    // A good import writes over the partial record after the last whole one.
    EXPECT_EQ(importScenarios(good, dataPath()).added, 2u);
    // The eight bytes of the partial record are gone: the first new record starts where they did,
    // right after the first kRecordSize bytes.
    EXPECT_EQ(fileBytes(dataPath()), before.substr(0, kRecordSize) + asString(encodeRecord(startupNamed("a"))) +
                                         asString(encodeRecord(startupNamed("b"))));
    EXPECT_EQ(importScenarios(good, in("new.dat")).added, 2u);
    EXPECT_EQ(fileBytes(in("new.dat")).size(), 2 * kRecordSize);
}

// The CSV read as it comes, in pieces of any size, gives what the whole text gives: the records,
// the problems, and the lines they are on (a CR LF cut between two pieces included).
TEST_F(ScenarioFileCsv, an_import_read_in_pieces_gives_what_the_whole_text_gives) {
    const std::string heading = kHeading + "\r\n";
    // Cutting the last two characters off a row removes its CR LF, so in the first text b ends
    // with a lone CR and c with no line end. The other texts cover bad fields and a short row, a
    // stray quote, an open quote, and no heading.
    const std::string texts[] = {
        "\xEF\xBB\xBF" + heading + row("a") + "\r\n" + row("\"two\r\nlines\"") +
            row("b").substr(0, row("b").size() - 2) + "\r" + row("c").substr(0, row("c").size() - 2),
        heading + row("a") + row("b", Slot::purchPrice, "1000.01") + row("c", Slot::fuel, "12x") + "a,1,2\r\n",
        heading + row("ok") + row("say \"hi\"") + row("after"),
        heading + row("a") + "\"open\r\nstill open,1,2\r\n",
        "\r\n\n,,\r\n",
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        // Each import starts without its target file, so that exists() afterwards tells whether
        // this import created it.
        std::filesystem::remove(in("whole.dat"));
        const ImportReport whole = importScenarios(text, in("whole.dat"));
        // Pieces of one byte cut every CR LF and the byte order mark apart; the longer pieces put
        // the cuts in other places.
        for (const std::size_t pieceSize : {std::size_t{1}, std::size_t{2}, std::size_t{7}}) {
            std::filesystem::remove(in("pieces.dat"));
            std::string_view rest = text;
            const ImportReport pieces = importScenariosFrom(
                [&](char* buffer, std::size_t capacity) {
                    // The smallest of the three keeps the copy within both the buffer and the text
                    // that is left. Once the text is used up the length is 0, which is the only
                    // sign of the end the importer gets.
                    const std::size_t length = std::min({pieceSize, capacity, rest.size()});
                    std::copy_n(rest.data(), length, buffer);
                    rest.remove_prefix(length);
                    return length;
                },
                in("pieces.dat"));
            EXPECT_EQ(pieces.added, whole.added) << pieceSize;
            EXPECT_EQ(pieces.problems, whole.problems) << pieceSize;
            EXPECT_EQ(exists(in("pieces.dat")), exists(in("whole.dat"))) << pieceSize;
            // A refused import creates no file, so there are bytes to compare only when the whole
            // text was accepted.
            if (exists(in("whole.dat"))) {
                EXPECT_EQ(fileBytes(in("pieces.dat")), fileBytes(in("whole.dat"))) << pieceSize;
            }
        }
    }
}

// An export streams the file a block of records at a time, with the same text as a whole one.
TEST_F(ScenarioFileCsv, an_export_in_pieces_is_the_whole_export) {
    std::vector<ScenarioRecord> records;
    // At 140 bytes a record this is 2,800,000 bytes, enough for the export to need more than one
    // piece.
    for (int n = 0; n < 20'000; ++n) records.push_back(sampleRecord(n));
    store(records);
    ScenarioFile file(dataPath());
    file.openForReading();
    std::vector<std::size_t> pieces;
    std::string text;
    exportScenariosTo(file, [&](std::string_view piece) {
        pieces.push_back(piece.size());
        text += piece;
    });
    EXPECT_EQ(text, scenariosToCsv(records));
    // Without this check, an export that built the whole text first and handed it over once would
    // pass as well.
    EXPECT_GT(pieces.size(), 1u);
    // The last callback answers true the first time it is asked, and the export ends with
    // "Stopped" instead of running to the end.
    EXPECT_EQ(testing::outcome([&] {
                  exportScenariosTo(
                      file, [](std::string_view) {}, false, [] { return true; });
              }),
              "Stopped");
}

TEST_F(ScenarioFileCsv, export_of_a_missing_file_says_so_and_creates_nothing) {
    // Nothing was stored, so dataPath() names a file that is not there. The export must not create
    // it in passing.
    EXPECT_EQ(testing::outcome([&] { exportScenarios(dataPath()); }), "File not found");
    EXPECT_FALSE(exists(dataPath()));
    // An import may create a file, but not the folder it would lie in.
    EXPECT_EQ(testing::outcome([&] { importScenarios(kHeading, in("no-such-folder/x.dat")); }), "Invalid filename");
}

}  // namespace
}  // namespace gainwise
