#include "storage/scenario_csv.h"

#include <csv.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <exception>
#include <functional>
#include <memory>
#include <new>
#include <optional>

#include "model/csv.h"
#include "model/inputs.h"
#include "model/typed_value.h"
#include "storage/scenario_file.h"

namespace gainwise {
namespace {

constexpr std::string_view kNameColumn = "name";
constexpr int kNameSlot = -1;  // the column of the name in a heading's slot list

// ---- names ---------------------------------------------------------------------------------

// ---- reading CSV rows with libcsv -----------------------------------------------------------

struct Row {
    std::size_t line = 0;  // where the row begins
    std::vector<std::string> fields;
};

using RowHandler = std::function<void(const Row&)>;

struct RowReader {
    const RowHandler& onRow;
    Row current;
    bool inRow = false;
    std::exception_ptr failure;  // thrown by the handler; libcsv is C, nothing may pass through it

    bool fieldTooLong = false;

    static void onField(void* data, std::size_t length, void* self) {
        auto& reader = *static_cast<RowReader*>(self);
        if (reader.failure || reader.fieldTooLong) return;
        if (length > kMaxFieldBytes) {
            reader.fieldTooLong = true;
            return;
        }
        try {
            reader.current.fields.emplace_back(static_cast<const char*>(data), length);
        } catch (...) {
            reader.failure = std::current_exception();
        }
    }
    static void onRowEnd(int, void* self) {
        auto& reader = *static_cast<RowReader*>(self);
        if (!reader.failure && !reader.fieldTooLong) {
            try {
                reader.onRow(reader.current);
            } catch (...) {
                reader.failure = std::current_exception();
            }
        }
        reader.current.fields.clear();
        reader.inRow = false;
    }
};

// libcsv grows its field buffer with this; refusing past the limit stops a huge field while it
// is read, instead of after it has taken memory several times its size.
thread_local bool fieldTooLong = false;
void* limitedRealloc(void* buffer, std::size_t size) {
    if (size > kMaxFieldBytes + 65536) {
        fieldTooLong = true;
        return nullptr;
    }
    return std::realloc(buffer, size);
}

int noSpaces(unsigned char) { return 0; }  // keep blanks around unquoted fields: names keep theirs

bool isLineEnd(char c) { return c == '\r' || c == '\n'; }

// Hands each row to `onRow` as soon as it is complete, and returns the fault that stopped the
// reading, if any. Strict RFC 4180: a field holding a comma, a double quote or a line end is
// quoted, a double quote inside it doubled; nothing stands before an opening or after a closing
// quote. The text is fed to the parser one line at a time so that every row knows where it begins.
std::optional<CsvProblem> readRows(std::string_view text, const RowHandler& onRow) {
    csv_parser parser;
    if (csv_init(&parser, CSV_STRICT | CSV_STRICT_FINI) != 0) throw std::bad_alloc();
    const std::unique_ptr<csv_parser, void (*)(csv_parser*)> freed(&parser, csv_free);
    csv_set_space_func(&parser, noSpaces);
    csv_set_realloc_func(&parser, limitedRealloc);
    csv_set_blk_size(&parser, 4096);
    fieldTooLong = false;
    RowReader reader{onRow, Row{}, false, nullptr, false};
    std::size_t lineNumber = 0;
    for (std::size_t begin = 0; begin < text.size();) {
        // A line ends after LF, after CR LF, or after a CR alone.
        std::size_t end = begin;
        while (end < text.size() && !isLineEnd(text[end])) ++end;
        const bool blank = end == begin;
        if (end < text.size()) end += (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? 2 : 1;
        ++lineNumber;
        if (!reader.inRow && !blank) {
            reader.inRow = true;
            reader.current.line = lineNumber;
        }
        const std::string_view line = text.substr(begin, end - begin);
        const bool parsed = csv_parse(&parser, line.data(), line.size(), RowReader::onField, RowReader::onRowEnd,
                                      &reader) == line.size();
        if (reader.failure) std::rethrow_exception(reader.failure);
        if (reader.fieldTooLong || (!parsed && fieldTooLong))
            return CsvProblem{reader.current.line, "", "A field longer than 1 MiB"};
        if (!parsed) {
            if (csv_error(&parser) != CSV_EPARSE) throw std::bad_alloc();
            return CsvProblem{lineNumber, "",
                              "A double quote out of place: a field that holds one is quoted throughout, and "
                              "the quote inside it doubled"};
        }
        begin = end;
    }
    const bool closed = csv_fini(&parser, RowReader::onField, RowReader::onRowEnd, &reader) == 0;
    if (reader.failure) std::rethrow_exception(reader.failure);
    if (reader.fieldTooLong) return CsvProblem{reader.current.line, "", "A field longer than 1 MiB"};
    if (!closed) return CsvProblem{reader.current.line, "", "A quoted field is not closed"};
    return std::nullopt;
}

bool allEmpty(const Row& row) {
    return std::all_of(row.fields.begin(), row.fields.end(), [](const std::string& f) { return f.empty(); });
}

std::string headingText() {
    std::string text(kNameColumn);
    for (const InputSpec& input : kInputs) text += "," + std::string(input.stem);
    return text;
}

// The slot of each heading column (kNameSlot for the name), or the problems that make the
// heading unusable.
std::vector<int> readHeading(const Row& heading, std::vector<CsvProblem>& problems) {
    std::vector<int> slots;
    std::array<bool, kInputCount + 1> seen{};  // [0] the name, [1 + s] slot s
    for (const std::string& field : heading.fields) {
        int slot;
        if (field == kNameColumn) {
            slot = kNameSlot;
        } else if (const InputSpec* input = findInput(field)) {
            slot = input->slot;
        } else {
            problems.push_back(
                {heading.line, field, field.empty() ? "A column without a heading" : "Not a column of scenarios"});
            continue;
        }
        bool& named = seen[static_cast<std::size_t>(slot + 1)];
        if (named) problems.push_back({heading.line, field, "The column is named twice"});
        named = true;
        slots.push_back(slot);
    }
    std::string missing;
    for (int slot = kNameSlot; slot < kInputCount; ++slot)
        if (!seen[static_cast<std::size_t>(slot + 1)])
            missing += (missing.empty() ? "" : ", ") +
                       std::string(slot == kNameSlot ? kNameColumn : kInputs[static_cast<std::size_t>(slot)].stem);
    if (!missing.empty()) problems.push_back({heading.line, "", "Missing columns: " + missing});
    return slots;
}

std::string valueProblem(const InputSpec& input, const std::string& text, const FormatSettings& point,
                         std::int32_t& position) {
    if (text.empty()) return "No value";
    try {
        position = positionOfValue(input, typedValue(input, text, point));
        return {};
    } catch (const RefusedValue&) {
        return std::string(input.nameLine) + "; " + std::string(input.rangeLine);
    } catch (const Error& error) {
        // The message quotes the field as every message quotes outside text.
        return withQuotedPart(error.what(), text);
    }
}

// Characters that make a spreadsheet read a cell as a formula.
bool startsLikeFormula(std::string_view name) {
    return !name.empty() && std::string_view("=+-@'\t\r").find(name.front()) != std::string_view::npos;
}

}  // namespace

std::string describe(const CsvProblem& problem) {
    std::string text = "line " + std::to_string(problem.line);
    if (!problem.field.empty()) text += ", " + quotedPart(problem.field);
    return text + ": " + problem.message;
}

std::string storedName(std::string_view utf8) {
    if (utf8.empty()) throw Error("No name");
    std::size_t characters = 0;
    for (std::size_t i = 0; i < utf8.size(); ++characters) {
        const std::size_t length = utf8CharLength(utf8, i);
        if (length == 0) throw Error("Not UTF-8 text");
        const std::string_view character = utf8.substr(i, length);
        if (nameToUtf8(nameFromUtf8(character)) != character)
            throw Error("Names are stored in Windows-1252, which has no '" + std::string(character) + "'");
        i += length;
    }
    if (characters > kMaxNameLength)
        throw Error("A name holds at most 30 characters; this one has " + std::to_string(characters));
    return nameFromUtf8(utf8);
}

std::string scenariosToCsv(std::span<const ScenarioRecord> records, bool safeForSpreadsheets) {
    const FormatSettings point = pointDecimalSettings();
    std::vector<std::string> fields;
    fields.reserve(1 + kInputCount);
    fields.emplace_back(kNameColumn);
    for (const InputSpec& input : kInputs) fields.emplace_back(input.stem);
    std::string text = csvRecord(fields);
    for (const ScenarioRecord& record : records) {
        fields.clear();
        fields.push_back(nameToUtf8(record.name));
        if (safeForSpreadsheets && startsLikeFormula(fields.back())) fields.back().insert(0, 1, '\'');
        for (const InputSpec& input : kInputs)
            fields.push_back(boxText(input, input.clamp(record.slots[static_cast<std::size_t>(input.slot)]), point));
        text += csvRecord(fields);
    }
    return text;
}

CsvScenarios scenariosFromCsv(std::string_view text, bool stripQuote) {
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    const FormatSettings point = pointDecimalSettings();
    CsvScenarios result;
    auto& problems = result.problems;
    bool sawHeading = false, headingUsable = false;
    std::vector<int> slots;  // of the heading's columns
    std::vector<std::string> columns;

    std::size_t badRows = 0;
    const auto onRow = [&](const Row& row) {
        if (allEmpty(row)) return;
        // Past the first 20 bad rows, problems are only counted.
        const std::size_t problemsBefore = problems.size();
        struct CountRow {
            std::vector<CsvProblem>& problems;
            std::size_t before;
            std::size_t& badRows;
            std::size_t& moreBadRows;
            ~CountRow() {
                if (problems.size() == before) return;
                if (++badRows > kBadRowsDescribed) {
                    problems.resize(before);
                    ++moreBadRows;
                }
            }
        } countRow{problems, problemsBefore, badRows, result.moreBadRows};
        if (!sawHeading) {
            sawHeading = true;
            slots = readHeading(row, problems);
            headingUsable = problems.empty();
            columns = row.fields;
            return;
        }
        if (!headingUsable) return;  // no row can be read without knowing its columns
        if (row.fields.size() != slots.size()) {
            problems.push_back({row.line, "",
                                std::to_string(row.fields.size()) + (row.fields.size() == 1 ? " field" : " fields") +
                                    " where the heading has " + std::to_string(slots.size())});
            return;
        }
        ScenarioRecord record;
        bool good = true;
        for (std::size_t column = 0; column < slots.size(); ++column) {
            const std::string& field = row.fields[column];
            if (slots[column] == kNameSlot) {
                std::string_view name = field;
                if (stripQuote && name.starts_with('\'')) name.remove_prefix(1);
                try {
                    record.name = name.empty() ? std::string() : storedName(name);
                } catch (const Error& error) {
                    problems.push_back({row.line, columns[column], error.what()});
                    good = false;
                }
                continue;
            }
            const InputSpec& input = kInputs[static_cast<std::size_t>(slots[column])];
            std::int32_t position = 0;
            if (std::string message = valueProblem(input, field, point, position); !message.empty()) {
                problems.push_back({row.line, columns[column], std::move(message)});
                good = false;
            }
            record.slots[static_cast<std::size_t>(input.slot)] = position;
        }
        if (good) result.records.push_back(std::move(record));
    };

    const std::optional<CsvProblem> syntax = readRows(text, onRow);
    if (!sawHeading && !syntax)
        problems.push_back({1, "", "No heading row; the first row names the columns: " + headingText()});
    if (syntax) problems.push_back(*syntax);
    return result;
}

std::string exportScenarios(const std::string& dataPath, bool safeForSpreadsheets) {
    ScenarioFile file(dataPath);
    file.openForReading();
    return scenariosToCsv(file.records(), safeForSpreadsheets);
}

ImportReport importScenarios(std::string_view csvText, const std::string& dataPath, const ImportOptions& options) {
    CsvScenarios parsed = scenariosFromCsv(csvText, options.stripQuote);
    ImportReport report;
    if (!parsed.problems.empty()) {
        report.problems = std::move(parsed.problems);
        report.moreBadRows = parsed.moreBadRows;
        return report;
    }
    ScenarioFile file(dataPath);
    file.setLockWait(options.wait);
    file.open();
    file.importAll(parsed.records, options.stop);
    report.added = parsed.records.size();
    return report;
}

}  // namespace gainwise
