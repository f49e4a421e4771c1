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
#include <utility>

#include "model/csv.h"
#include "model/inputs.h"
#include "model/typed_value.h"
#include "storage/scenario_file.h"

namespace gainwise {
namespace {

constexpr std::string_view kNameColumn = "name";
constexpr int kNameSlot = -1;  // the column of the name in a heading's slot list

// ---- reading CSV rows with libcsv -----------------------------------------------------------

struct Row {
    std::size_t line = 0;  // where the row begins
    std::vector<std::string> fields;
};

using RowHandler = std::function<void(const Row&)>;

// A row holds at most this many fields and this much text: beyond, the reading stops, as it does
// at a field too long, instead of taking memory without end.
constexpr std::size_t kMaxRowFields = std::size_t{1} << 20;
constexpr std::size_t kMaxRowBytes = std::size_t{64} << 20;

struct RowReader {
    const RowHandler& onRow;
    Row current;
    bool inRow = false;
    std::size_t rowBytes = 0;
    std::exception_ptr failure;   // thrown by the handler; libcsv is C, nothing may pass through it
    const char* fault = nullptr;  // the limit a field or a row passed

    static void onField(void* data, std::size_t length, void* self) {
        auto& reader = *static_cast<RowReader*>(self);
        if (reader.failure || reader.fault) return;
        if (length > kMaxFieldBytes) {
            reader.fault = "A field longer than 1 MiB";
            return;
        }
        reader.rowBytes += length;
        if (reader.current.fields.size() >= kMaxRowFields) {
            reader.fault = "A row of more than 1048576 fields";
            return;
        }
        if (reader.rowBytes > kMaxRowBytes) {
            reader.fault = "A row longer than 64 MiB";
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
        if (!reader.failure && !reader.fault) {
            try {
                reader.onRow(reader.current);
            } catch (...) {
                reader.failure = std::current_exception();
            }
        }
        reader.current.fields.clear();
        reader.rowBytes = 0;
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

// Hands each row to `onRow` as soon as it is complete, as the text comes in pieces, and keeps
// the fault that stopped the reading, if any. Strict RFC 4180: a field holding a comma, a double
// quote or a line end is quoted, a double quote inside it doubled; nothing stands before an
// opening or after a closing quote. The text goes to the parser a line at a time, so that every
// row knows the line where it begins; a line may come in several pieces.
class RowStream {
public:
    explicit RowStream(const RowHandler& onRow) : reader_{onRow, Row{}, false, 0, nullptr, nullptr} {
        if (csv_init(&parser_, CSV_STRICT | CSV_STRICT_FINI) != 0) throw std::bad_alloc();
        csv_set_space_func(&parser_, noSpaces);
        csv_set_realloc_func(&parser_, limitedRealloc);
        csv_set_blk_size(&parser_, 4096);
        fieldTooLong = false;
    }
    ~RowStream() { csv_free(&parser_); }
    RowStream(const RowStream&) = delete;
    RowStream& operator=(const RowStream&) = delete;

    // False once a fault has stopped the reading (see fault()).
    bool feed(std::string_view text) {
        while (!text.empty() && !fault_) {
            if (afterCr_) {  // a CR ended the last piece: an LF now belongs to that line end
                afterCr_ = false;
                if (text.front() == '\n') {
                    parse(text.substr(0, 1));
                    text.remove_prefix(1);
                    continue;
                }
            }
            if (!inLine_) {
                inLine_ = true;
                ++lineNumber_;
                if (!reader_.inRow && !isLineEnd(text.front())) {
                    reader_.inRow = true;
                    reader_.current.line = lineNumber_;
                }
            }
            // A line ends after LF, after CR LF, or after a CR alone.
            std::size_t end = 0;
            while (end < text.size() && !isLineEnd(text[end])) ++end;
            if (end < text.size()) {
                inLine_ = false;
                if (text[end] == '\r' && end + 1 == text.size()) afterCr_ = true;
                end += (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? 2 : 1;
            }
            parse(text.substr(0, end));
            text.remove_prefix(end);
        }
        return !fault_;
    }

    // The end of the text.
    void finish() {
        if (fault_) return;
        const bool closed = csv_fini(&parser_, RowReader::onField, RowReader::onRowEnd, &reader_) == 0;
        if (reader_.failure) std::rethrow_exception(reader_.failure);
        if (reader_.fault)
            fault_ = CsvProblem{reader_.current.line, "", reader_.fault};
        else if (!closed)
            fault_ = CsvProblem{reader_.current.line, "", "A quoted field is not closed"};
    }

    const std::optional<CsvProblem>& fault() const { return fault_; }

private:
    void parse(std::string_view piece) {
        const bool parsed = csv_parse(&parser_, piece.data(), piece.size(), RowReader::onField, RowReader::onRowEnd,
                                      &reader_) == piece.size();
        if (reader_.failure) std::rethrow_exception(reader_.failure);
        if (reader_.fault || (!parsed && fieldTooLong)) {
            fault_ = CsvProblem{reader_.current.line, "", reader_.fault ? reader_.fault : "A field longer than 1 MiB"};
        } else if (!parsed) {
            if (csv_error(&parser_) != CSV_EPARSE) throw std::bad_alloc();
            fault_ = CsvProblem{lineNumber_, "",
                                "A double quote out of place: a field that holds one is quoted throughout, and "
                                "the quote inside it doubled"};
        }
    }

    csv_parser parser_{};
    RowReader reader_;
    std::size_t lineNumber_ = 0;
    bool inLine_ = false, afterCr_ = false;
    std::optional<CsvProblem> fault_;
};

bool allEmpty(const Row& row) {
    return std::all_of(row.fields.begin(), row.fields.end(), [](const std::string& f) { return f.empty(); });
}

std::string headingText() {
    std::string text(kNameColumn);
    for (const InputSpec& input : kInputs) text += "," + std::string(input.stem);
    return text;
}

// The problems of one row: the first 20 described, the rest counted (a heading of a million
// unknown columns would otherwise give a million lines).
class RowProblems {
public:
    RowProblems(std::vector<CsvProblem>& problems, std::size_t line) : problems_(problems), line_(line) {}
    ~RowProblems() {
        if (more_ > 0)
            problems_.push_back(
                {line_, "",
                 "and " + std::to_string(more_) + (more_ == 1 ? " more problem" : " more problems") + " in this row"});
    }
    void push_back(CsvProblem problem) {
        if (described_ < kProblemsDescribedPerRow) {
            problems_.push_back(std::move(problem));
            ++described_;
        } else {
            ++more_;
        }
    }
    bool empty() const { return described_ == 0; }

private:
    std::vector<CsvProblem>& problems_;
    std::size_t line_, described_ = 0, more_ = 0;
};

// The slot of each heading column (kNameSlot for the name), or the problems that make the
// heading unusable.
std::vector<int> readHeading(const Row& heading, RowProblems& problems) {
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
        position = positionOfValue(input, storedValue(input, text, point));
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
            throw Error("Names are stored in Windows-1252, which has no '" + quotedPart(character) + "'");
        i += length;
    }
    if (characters > kMaxNameLength)
        throw Error("A name holds at most 30 characters; this one has " + std::to_string(characters));
    return nameFromUtf8(utf8);
}

namespace {

// CSV rows of records, one after the other, with the heading first.
class CsvRows {
public:
    explicit CsvRows(bool safeForSpreadsheets) : safe_(safeForSpreadsheets), point_(pointDecimalSettings()) {
        fields_.reserve(1 + kInputCount);
        fields_.emplace_back(kNameColumn);
        for (const InputSpec& input : kInputs) fields_.emplace_back(input.stem);
        text += csvRecord(fields_);
    }

    void add(const ScenarioRecord& record) {
        fields_.clear();
        fields_.push_back(nameToUtf8(record.name));
        if (safe_ && startsLikeFormula(fields_.back())) fields_.back().insert(0, 1, '\'');
        for (const InputSpec& input : kInputs)
            fields_.push_back(boxText(input, input.clamp(record.slots[static_cast<std::size_t>(input.slot)]), point_));
        text += csvRecord(fields_);
    }

    std::string text;  // what has been added and not taken yet

private:
    bool safe_;
    FormatSettings point_;
    std::vector<std::string> fields_;
};

}  // namespace

std::string scenariosToCsv(std::span<const ScenarioRecord> records, bool safeForSpreadsheets) {
    CsvRows rows(safeForSpreadsheets);
    for (const ScenarioRecord& record : records) rows.add(record);
    return std::move(rows.text);
}

namespace {

// The rows of scenarios as the text comes: each good record handed on at once, the problems of
// the first 20 bad rows kept and the rest counted.
class ScenarioRows {
public:
    using OnRecord = std::function<void(ScenarioRecord&&)>;

    ScenarioRows(bool stripQuote, OnRecord onRecord)
        : stripQuote_(stripQuote), onRecord_(std::move(onRecord)), point_(pointDecimalSettings()), stream_(handler_) {}

    // False once the reading has stopped at a fault.
    bool feed(std::string_view piece) {
        if (headDone_) return stream_.feed(piece);
        // A leading byte order mark is passed over, also when it comes in several pieces.
        constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
        head_ += piece;
        if (head_.size() < kByteOrderMark.size() && kByteOrderMark.starts_with(head_)) return true;
        headDone_ = true;
        return stream_.feed(std::string_view(head_).substr(head_.starts_with(kByteOrderMark) ? 3 : 0));
    }

    // The problems, the text read to its end.
    CsvScenarios finish() {
        if (!headDone_) {
            headDone_ = true;
            stream_.feed(head_);
        }
        stream_.finish();
        if (!sawHeading_ && !stream_.fault())
            result_.problems.push_back({1, "", "No heading row; the first row names the columns: " + headingText()});
        if (stream_.fault()) result_.problems.push_back(*stream_.fault());
        return std::move(result_);
    }

private:
    void onRow(const Row& row) {
        if (allEmpty(row)) return;
        auto& problems = result_.problems;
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
        } countRow{problems, problemsBefore, badRows_, result_.moreBadRows};
        RowProblems rowProblems(problems, row.line);
        if (!sawHeading_) {
            sawHeading_ = true;
            slots_ = readHeading(row, rowProblems);
            headingUsable_ = rowProblems.empty();
            columns_ = row.fields;
            return;
        }
        if (!headingUsable_) return;  // no row can be read without knowing its columns
        if (row.fields.size() != slots_.size()) {
            rowProblems.push_back({row.line, "",
                                   std::to_string(row.fields.size()) + (row.fields.size() == 1 ? " field" : " fields") +
                                       " where the heading has " + std::to_string(slots_.size())});
            return;
        }
        ScenarioRecord record;
        bool good = true;
        for (std::size_t column = 0; column < slots_.size(); ++column) {
            const std::string& field = row.fields[column];
            if (slots_[column] == kNameSlot) {
                std::string_view name = field;
                if (stripQuote_ && name.starts_with('\'')) name.remove_prefix(1);
                try {
                    record.name = name.empty() ? std::string() : storedName(name);
                } catch (const Error& error) {
                    rowProblems.push_back({row.line, columns_[column], error.what()});
                    good = false;
                }
                continue;
            }
            const InputSpec& input = kInputs[static_cast<std::size_t>(slots_[column])];
            std::int32_t position = 0;
            if (std::string message = valueProblem(input, field, point_, position); !message.empty()) {
                rowProblems.push_back({row.line, columns_[column], std::move(message)});
                good = false;
            }
            record.slots[static_cast<std::size_t>(input.slot)] = position;
        }
        if (good) onRecord_(std::move(record));
    }

    bool stripQuote_;
    OnRecord onRecord_;
    FormatSettings point_;
    RowHandler handler_ = [this](const Row& row) { onRow(row); };
    RowStream stream_;
    std::string head_;  // the first bytes, until they show whether a byte order mark leads
    bool headDone_ = false, sawHeading_ = false, headingUsable_ = false;
    std::vector<int> slots_;  // of the heading's columns
    std::vector<std::string> columns_;
    std::size_t badRows_ = 0;
    CsvScenarios result_;
};

}  // namespace

CsvScenarios scenariosFromCsv(std::string_view text, bool stripQuote) {
    std::vector<ScenarioRecord> records;
    ScenarioRows rows(stripQuote, [&](ScenarioRecord&& record) { records.push_back(std::move(record)); });
    rows.feed(text);
    CsvScenarios result = rows.finish();
    result.records = std::move(records);
    return result;
}

std::string exportScenarios(const std::string& dataPath, bool safeForSpreadsheets) {
    ScenarioFile file(dataPath);
    file.openForReading();
    std::string text;
    exportScenariosTo(
        file, [&](std::string_view piece) { text += piece; }, safeForSpreadsheets);
    return text;
}

void exportScenariosTo(ScenarioFile& file, const ByteSink& sink, bool safeForSpreadsheets, const StopRequest& stop) {
    // About 1 MiB of CSV at a time.
    constexpr std::size_t kPiece = std::size_t{1} << 20;
    CsvRows rows(safeForSpreadsheets);
    file.forEachRecord([&](const ScenarioRecord& record) {
        rows.add(record);
        if (rows.text.size() < kPiece) return;
        if (stop && stop()) throw Stopped("Stopped");
        sink(rows.text);
        rows.text.clear();
    });
    if (stop && stop()) throw Stopped("Stopped");
    sink(rows.text);
}

ImportReport importScenarios(std::string_view csvText, const std::string& dataPath, const ImportOptions& options) {
    return importScenariosFrom(
        [&csvText](char* buffer, std::size_t capacity) {
            const std::size_t length = std::min(capacity, csvText.size());
            std::copy_n(csvText.data(), length, buffer);
            csvText.remove_prefix(length);
            return length;
        },
        dataPath, options);
}

ImportReport importScenariosFrom(const CsvSource& source, const std::string& dataPath, const ImportOptions& options) {
    // The records, encoded as the data file holds them, in blocks: a million rows take 140 MB,
    // and no block is ever copied to grow.
    constexpr std::size_t kBlock = 8192;
    std::vector<std::unique_ptr<unsigned char[]>> blocks;
    std::size_t rows = 0;
    ScenarioRows reading(options.stripQuote, [&](ScenarioRecord&& record) {
        if (rows++ >= kMaxScannedRecords) return;  // refused below by their number alone
        if (rows % kBlock == 1) blocks.push_back(std::make_unique<unsigned char[]>(kBlock * kRecordSize));
        encodeRecord(record, blocks.back().get() + (rows - 1) % kBlock * kRecordSize);
    });
    std::vector<char> piece(std::size_t{1} << 16);
    for (;;) {
        if (options.stop && options.stop()) throw Stopped("Stopped");
        const std::size_t got = source(piece.data(), piece.size());
        if (got == 0 || !reading.feed(std::string_view(piece.data(), got))) break;
    }
    CsvScenarios parsed = reading.finish();
    ImportReport report;
    if (!parsed.problems.empty()) {
        report.problems = std::move(parsed.problems);
        report.moreBadRows = parsed.moreBadRows;
        return report;
    }
    ScenarioFile file(dataPath);
    if (rows > kMaxScannedRecords) {
        std::size_t held = 0;
        try {
            file.openForReading();
            held = file.recordCount();
        } catch (const Error&) {
            // No file, or none to read: it holds nothing that counts.
        }
        throw Error(capMessage(held, rows));
    }
    file.setLockWait(options.wait);
    file.importRecords(
        rows,
        [&](std::size_t first, std::size_t n, unsigned char* out) {
            for (std::size_t done = 0; done < n;) {
                const std::size_t index = first + done, inBlock = std::min(n - done, kBlock - index % kBlock);
                std::copy_n(blocks[index / kBlock].get() + index % kBlock * kRecordSize, inBlock * kRecordSize,
                            out + done * kRecordSize);
                done += inBlock;
            }
        },
        options.stop);
    report.added = rows;
    return report;
}

}  // namespace gainwise
