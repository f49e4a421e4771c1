// Scenarios to and from CSV, for spreadsheets and scripts (RFC 4180). The text has a heading
// row, "name" and then the 27 input stems in slot order, and one row per scenario: its name in
// UTF-8 and each input's value as the input's box shows it, always with a '.' decimal point,
// whatever the user's regional settings. No Qt here.
#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model/message_text.h"
#include "storage/scenario_file.h"
#include "storage/scenario_record.h"

namespace gainwise {

// One fault found in CSV text. `line` counts from 1 and is where the row begins (a quoted field
// may go on over several lines); `field` is "name" or an input's stem as the heading names it,
// or empty when the fault is the row's or the text's; `message` is one line.
struct CsvProblem {
    std::size_t line = 0;
    std::string field;
    std::string message;

    friend bool operator==(const CsvProblem&, const CsvProblem&) = default;
};

// "line 3, purchPrice: Purchase Price is invalid; use a number between $1 and $1000 per cwt",
// or "line 5: 27 fields where the heading has 28". A field quoted in it shows at most 80
// characters, then "…".
std::string describe(const CsvProblem& problem);

// Rows with problems that are described one by one; the rest are only counted.
inline constexpr std::size_t kBadRowsDescribed = 20;
// The problems of one row that are described; the rest are counted ("and 5 more problems in this
// row").
inline constexpr std::size_t kProblemsDescribedPerRow = 20;
// A field longer than this is refused while it is read, before it takes more memory.
inline constexpr std::size_t kMaxFieldBytes = 1 << 20;

// Every record as CSV, CR LF line ends. Each position is clamped to its bar's range, as OPEN
// would show it; the name is decoded from Windows-1252 as the lists show it (a zeroed record
// has an empty name). With `safeForSpreadsheets`, a name starting with '=', '+', '-', '@', '\'',
// a tab or a CR gets a '\'' before it, so that no spreadsheet takes it for a formula; importing
// with the same option takes it off again.
std::string scenariosToCsv(std::span<const ScenarioRecord> records, bool safeForSpreadsheets = false);

struct CsvScenarios {
    std::vector<ScenarioRecord> records;  // every scenario row in order; use only when problems is empty
    // The faults of the first 20 rows that have any (and of the heading and the text), in the
    // order of the text.
    std::vector<CsvProblem> problems;
    std::size_t moreBadRows = 0;  // rows with faults after those
};

// Reads and checks every row: the heading must name each column once ("name" and the 27
// stems, in any order); every name must be storable (see storedName; an empty name is stored
// as one, as a zeroed record exports); every value is read as the input's box reads a value
// (storedValue: whatever its bar can hold, so that an export comes back whole), with '.' before
// the decimals, and must lie in the input's accepted range (the message is the input's name line and range line, joined by
// "; "); an empty value is refused. A leading byte order mark, blank lines and rows of empty
// fields are skipped; lines may end in CR LF, LF or CR. A field of more than 1 MiB stops the
// reading with a problem. With `stripQuote`, one leading '\'' of a name is taken off before
// it is checked (see scenariosToCsv).
CsvScenarios scenariosFromCsv(std::string_view text, bool stripQuote = false);

// The stored form of a scenario name given in UTF-8: one Windows-1252 byte a character.
// Throws gainwise::Error when the name is empty, longer than 30 characters, not UTF-8 or holds
// a character with no byte in Windows-1252. The five bytes Windows-1252 leaves undefined stand
// for the code points of the same number, as the lists show them, so that every stored name
// but the empty one comes back unchanged.
std::string storedName(std::string_view utf8);

// The data file at `dataPath` as CSV. Never creates the file; throws gainwise::Error with the
// file's message ("File not found", "File access denied", ...).
std::string exportScenarios(const std::string& dataPath, bool safeForSpreadsheets = false);
// The same from a data file opened for reading, handed to `sink` about 1 MiB at a time, so that a
// million scenarios never stand whole in memory. `stop` is asked between the pieces: Stopped.
void exportScenariosTo(ScenarioFile& file, const ByteSink& sink, bool safeForSpreadsheets = false,
                       const StopRequest& stop = {});

// Hands out CSV text piece by piece: fills `buffer` with up to `capacity` bytes and returns how
// many, 0 at the end. Throws gainwise::Error (or Stopped) when it cannot.
using CsvSource = std::function<std::size_t(char* buffer, std::size_t capacity)>;

struct ImportOptions {
    bool stripQuote = false;                       // see scenariosFromCsv
    LockWait wait = waitAtMost(kDefaultLockWait);  // for the data file's lock
    StopRequest stop;                              // Ctrl+C: true stops the import, nothing written
};

struct ImportReport {
    std::size_t added = 0;             // scenarios appended to the data file
    std::vector<CsvProblem> problems;  // non-empty: nothing was written
    std::size_t moreBadRows = 0;
};

// All rows or none: with any problem in the text, returns the problems and writes nothing, not
// even a new data file. Otherwise adds every scenario, in order, after the old file's whole
// records with ScenarioFile::importAll (a new file renamed over the old one, under the
// writers' lock), creating the data file when it is missing. A file error throws
// gainwise::Error with the file's message, Stopped when options.stop said so, and the file is
// as it was.
ImportReport importScenarios(std::string_view csvText, const std::string& dataPath, const ImportOptions& options = {});
// The same with the CSV read as it comes: only the rows read so far are kept, as the data file
// holds them (140 bytes a row), never the text. `options.stop` is also asked between pieces.
// More than a million rows are refused by their number, with capMessage, before any is written.
ImportReport importScenariosFrom(const CsvSource& source, const std::string& dataPath,
                                 const ImportOptions& options = {});

}  // namespace gainwise
