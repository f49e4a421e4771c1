// `list`, `export` and `import`: the saved scenarios of the data file, and CSV.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <ostream>

#include "cli/cli_common.h"
#include "model/message_text.h"
#include "storage/posix_file.h"
#include "storage/scenario_csv.h"

namespace gainwise::cli {
namespace {

// Code points below 0x20, 0x7F and U+0080 to U+009F: the bytes that stand for them in a name.
bool isControl(unsigned char byte) {
    // The five bytes from 0x81 to 0x9D are picked out one by one because the rest of 0x80 to 0x9F
    // go to the UTF-8 conversion as printable characters; widening the test to the whole range
    // would escape those too.
    return byte < 0x20 || byte == 0x7F || byte == 0x81 || byte == 0x8D || byte == 0x8F || byte == 0x90 || byte == 0x9D;
}

}  // namespace

// Keeps the listing at one name a line: a line feed inside a name comes out as the four characters
// \x0A instead of breaking the line.
std::string listedName(std::string_view name) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string text;
    for (const char c : name) {
        // Plain char may be signed; without the cast a byte from 0x80 up could turn negative, and
        // the shift below would index before kHex.
        const auto byte = static_cast<unsigned char>(c);
        // A doubled backslash keeps the escapes unambiguous: a name that really holds the text
        // \x0A is listed as \\x0A.
        if (c == '\\') {
            text += "\\\\";
        } else if (isControl(byte)) {
            text += "\\x";
            // High half first, then the low one: byte 0x1B gives 1 and B.
            text += kHex[byte >> 4];
            text += kHex[byte & 0xF];
        } else {
            appendNameAsUtf8(std::string_view(&c, 1), text);
        }
    }
    return text;
}

// The whole listing is built before anything is written, so a fault while the names are read
// leaves standard output empty.
int list(const FileOptions& options, std::ostream& out, std::ostream&) {
    ScenarioFile file(options.file);
    file.openForReading();
    std::string text;
    for (const std::string& name : file.names()) text += listedName(name) + '\n';
    out << text;
    return kDone;
}

int exportCsv(const FileOptions& options, std::ostream& out, std::ostream&) {
    // Checked before any output is opened, since the finished CSV would otherwise take the place
    // of the scenarios it came from. A lone "-" is a stream, not a path.
    if (options.csv != "-" && sameFile(options.csv, options.file))
        throw Misuse("--output names the data file itself: " + quotedPart(options.csv));
    ScenarioFile data(options.file);
    // Opened outside the try below, so a fault in opening the data file is not reported as "Cannot
    // write".
    data.openForReading();
    // Pieces go straight to the stream, with no earlier content to preserve. A failed write only
    // marks the stream, which main tests after its flush.
    if (options.csv == "-") {
        exportScenariosTo(
            data, [&](std::string_view piece) { out.write(piece.data(), static_cast<std::streamsize>(piece.size())); },
            options.safeForSpreadsheets);
        return kDone;
    }
    // The data file's faults say so; the output's name the output.
    struct ReadFault : Error {
        using Error::Error;
    };
    // Thrown only around the sink, so that a failed write passing back through exportScenariosTo
    // can be told from a failed read.
    struct WriteFault : Error {
        using Error::Error;
    };
    const std::string output = quotedPart(options.csv);
    try {
        writeWholeFileFrom(
            options.csv,
            [&](const ByteSink& sink) {
                try {
                    exportScenariosTo(
                        data,
                        [&](std::string_view piece) {
                            try {
                                sink(piece);
                            } catch (const Stopped&) {
                                throw;
                            } catch (const Error& error) {
                                throw WriteFault(error.what());
                            }
                        },
                        options.safeForSpreadsheets, options.interrupted);
                } catch (const Stopped&) {
                    throw;
                } catch (const WriteFault&) {
                    // A WriteFault is an Error too; without this rethrow the next handler would
                    // relabel it as a ReadFault.
                    throw;
                } catch (const Error& error) {
                    throw ReadFault(error.what());
                }
            },
            options.interrupted);
    } catch (const Stopped&) {
        throw Error("Interrupted: " + output + " is as it was");
    } catch (const ReadFault& fault) {
        throw Error(fault.what());
    } catch (const Error& error) {
        // Reached by a WriteFault from the sink and by errors writeWholeFileFrom raises itself.
        throw Error("Cannot write " + output + ": " + error.what());
    }
    return kDone;
}

namespace {

// The CSV file named on the command line, or standard input for "-", read as it comes. Waiting
// for it (a terminal, a pipe, a named pipe with no writer yet) ends at Ctrl+C or SIGTERM.
class CsvInput {
public:
    explicit CsvInput(const std::string& path) : name_(path == "-" ? "standard input" : quotedPart(path)) {
        // owned_ stays unset and fd_ keeps its default, so standard input is read but not owned
        // here.
        if (path == "-") return;
        owned_.reset(openPath(path, O_RDONLY));
        if (owned_.get() < 0) throw Error("Cannot read " + name_ + ": " + std::strerror(errno));
        fd_ = owned_.get();
    }

    // The returned function holds a pointer to this object, which must therefore outlive it.
    CsvSource source() {
        return [this](char* buffer, std::size_t capacity) -> std::size_t {
            for (;;) {
                const ssize_t got = ::read(fd_, buffer, capacity);
                if (got >= 0) return static_cast<std::size_t>(got);
                // EINTR means a signal arrived before any byte did. stopIfInterrupted may end the
                // wait by throwing; if it returns, the read is tried again.
                if (errno != EINTR) throw Error("Cannot read " + name_ + ": " + std::strerror(errno));
                stopIfInterrupted();
            }
        };
    }

    const std::string& name() const { return name_; }

private:
    std::string name_;
    OwnedFile owned_;
    int fd_ = STDIN_FILENO;
};

}  // namespace

int importCsv(const FileOptions& options, std::ostream&, std::ostream& err) {
    if (options.csv != "-" && sameFile(options.csv, options.file))
        throw Misuse("--file names the CSV file itself: " + quotedPart(options.file));
    const std::string file = quotedPart(options.file);
    const std::string stopped = "Interrupted: nothing was imported; " + file + " is as it was";
    ImportOptions importing;
    importing.stripQuote = options.safeForSpreadsheets;
    // Fractions of a second count down to the millisecond: 1.5 becomes 1500 ms.
    const auto limit = std::chrono::milliseconds(static_cast<std::int64_t>(options.waitSeconds * 1000));
    const auto interrupted = options.interrupted;
    // Captures copies, and answers whether the time waited is still under the limit. With a limit
    // of 0 even a first call with 0 ms gives false.
    importing.wait = [limit, interrupted, stopped](std::chrono::milliseconds waited) {
        if (interrupted && interrupted()) throw Stopped(stopped);
        return waited < limit;
    };
    importing.stop = interrupted;
    ImportReport report;
    // Kept outside the try because input is gone by the time the problems are printed.
    std::string source;
    try {
        CsvInput input(options.csv);
        source = input.name();
        report = importScenariosFrom(input.source(), options.file, importing);
    } catch (const Stopped&) {
        throw Error(stopped);
    }
    // Any problem means no row was added, and the status is that of a usage error.
    if (!report.problems.empty()) {
        for (const CsvProblem& problem : report.problems) err << source << ": " << describe(problem) << '\n';
        if (report.moreBadRows > 0)
            err << source << ": and " << report.moreBadRows << (report.moreBadRows == 1 ? " more row" : " more rows")
                << " with problems\n";
        err << "Nothing was imported\n";
        return kMisuse;
    }
    err << report.added << (report.added == 1 ? " scenario" : " scenarios") << " added to " << file << '\n';
    return kDone;
}

}  // namespace gainwise::cli
