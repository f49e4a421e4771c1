/*
 * Turns the words of a command line into model values and reports what cannot be used as a Misuse
 * that quotes the offending text. The central path is basePositions, which layers start-up values,
 * a saved scenario and the --set changes; its result is then what salePricingFor settles a plan
 * on. Lookups and number parsing serve both that path and the commands directly. The rest reads
 * small inputs under a size limit and lays out JSON values and aligned text.
 */
#include "cli/cli_common.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <ostream>

#include "model/captions.h"
#include "model/risk.h"
#include "model/typed_value.h"
#include "storage/posix_file.h"
#include "storage/scenario_csv.h"

namespace gainwise::cli {
namespace {

std::string allStems() {
    std::string stems;
    for (const InputSpec& input : kInputs) stems += (stems.empty() ? "" : ", ") + std::string(input.stem);
    return stems;
}

// The conversion's message, quoting the text as messages quote outside text.
Misuse unreadableMisuse(const Error& unreadable, std::string_view text) {
    return Misuse(withQuotedPart(unreadable.what(), text));
}

}  // namespace

const InputSpec& inputNamed(std::string_view stem) {
    if (const InputSpec* input = findInput(stem)) return *input;
    throw Misuse("Unknown input '" + quotedPart(stem) + "'; the inputs are " + allStems());
}

int drawnSlotNamed(std::string_view stem) {
    if (const std::optional<int> slot = riskInputSlot(stem)) return *slot;
    // The two names added by hand must keep step with what riskInputSlot accepts beyond the stems.
    throw Misuse("Unknown input '" + quotedPart(stem) + "'; the inputs are " + allStems() + ", futuresAtSale, basis");
}

const ResultName& resultNamed(std::string_view key) {
    if (const ResultName* name = findResult(key)) return *name;
    std::string keys;
    for (const ResultName& name : kResultNames) keys += (keys.empty() ? "" : ", ") + std::string(name.key);
    throw Misuse("Unknown result '" + quotedPart(key) + "'; the results are " + keys);
}

double valueFor(const InputSpec& input, std::string_view text) {
    try {
        // Read with a decimal point regardless of regional settings, so a script's --set means the
        // same on every machine.
        return typedValue(input, text, pointDecimalSettings());
    } catch (const RefusedValue&) {
        // Handlers are tried in order, so this one keeps a refused value out of the Error branch
        // below, which would turn it into a Misuse.
        throw;
    } catch (const Error& unreadable) {
        throw unreadableMisuse(unreadable, text);
    }
}

double plainNumber(std::string_view text) {
    try {
        return textToFloat(text, pointDecimalSettings());
    } catch (const Error& unreadable) {
        throw unreadableMisuse(unreadable, text);
    }
}

std::uint64_t wholeOption(const std::string& option, const std::string& text, std::uint64_t lowest,
                          std::uint64_t highest, const std::string& range) {
    std::uint64_t value = 0;
    // from_chars stops at the first character that is no digit, so comparing end with the text's
    // end is what refuses "12x". It skips no blanks and takes no sign, and a number too large for
    // 64 bits comes back as an error instead of wrapping round.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < lowest || value > highest)
        throw Misuse(option + " takes " + range + "; not '" + quotedPart(text) + "'");
    return value;
}

// Later layers overwrite earlier ones, so a --set wins over the saved scenario, and the last of
// two --set for one input wins.
Positions basePositions(const BaseOptions& options) {
    Positions positions = startupPositions();
    if (options.hasScenario) {
        ScenarioFile file(options.file);
        file.openForReading();
        std::vector<std::size_t> found;
        std::string stored;
        // A name that cannot be stored is handled as one that was not found, so the user gets the
        // same message for both.
        bool storable = true;
        try {
            stored = storedName(options.scenario);
        } catch (const Error&) {
            storable = false;  // no stored name can match a name that cannot be stored
        }
        // A file error is the file's fault, not a missing scenario: it goes through.
        if (storable) found = file.find(stored);
        if (found.empty())
            throw Error("No scenario named '" + quotedPart(options.scenario) + "' in " + quotedPart(options.file));
        // The last of that name, as OPEN leaves it on screen, each bar clamping its value.
        const ScenarioRecord record = file.read(found.back());
        // Clamping brings a stored value outside an input's range to the nearest one allowed, so
        // the command goes on with it instead of failing.
        for (const InputSpec& input : kInputs)
            positions[static_cast<std::size_t>(input.slot)] =
                input.clamp(record.slots[static_cast<std::size_t>(input.slot)]);
    }
    for (const std::string& set : options.sets) {
        // Split at the first '=': in purchPrice=85 it is at index 10, so the stem is the first 10
        // characters and the value starts at index 11.
        const std::size_t equals = set.find('=');
        if (equals == std::string::npos)
            throw Misuse("--set takes STEM=VALUE, as in purchPrice=85; not '" + quotedPart(set) + "'");
        const InputSpec& input = inputNamed(std::string_view(set).substr(0, equals));
        positions[static_cast<std::size_t>(input.slot)] =
            positionOfValue(input, valueFor(input, std::string_view(set).substr(equals + 1)));
    }
    return positions;
}

std::optional<SalePricing> salePricingFor(const BaseOptions& options, const Positions& start) {
    if (options.plan.empty()) return std::nullopt;
    try {
        // The plan is settled against today's local date, so the same command can give another
        // answer on another day.
        return SalePricing(readMarketPlan(readWholeFile(options.plan, kMaxSetupBytes)), start, localToday());
    } catch (const Error& bad) {
        // Only a plan's own errors lack the file name, so only they get it put in front; every
        // Error leaves here as a Misuse.
        const std::string message = bad.what();
        // readWholeFile's messages name the file already.
        if (dynamic_cast<const MarketPlanError*>(&bad)) throw Misuse(quotedPart(options.plan) + ": " + message);
        throw Misuse(message);
    }
}

nlohmann::ordered_json jsonValue(const InputSpec& input, std::int32_t position) {
    // With a divisor of 100, position 8500 is written as the integer 85 and 8550 as 85.5. The
    // remainder is tested first because the integer division would otherwise drop the decimals.
    if (position % input.displayDivisor == 0) return position / input.displayDivisor;
    return static_cast<double>(position) / input.displayDivisor;
}

nlohmann::ordered_json jsonOrNull(const std::optional<double>& value) {
    return value ? nlohmann::ordered_json(*value) : nlohmann::ordered_json(nullptr);
}

std::string readAll(const std::string& path) {
    if (path != "-") return readWholeFile(path, kMaxSetupBytes);
    std::string text;
    char buffer[65536];
    for (;;) {
        // A pipe may deliver less than was asked for, so only a return of 0 counts as the end.
        const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
        // A signal broke off the read before any data came: stopIfInterrupted gets its chance to
        // end the command, and if it returns the read is simply tried again.
        if (got < 0 && errno == EINTR) {
            stopIfInterrupted();
            continue;
        }
        if (got < 0) throw Error(std::string("Cannot read standard input: ") + std::strerror(errno));
        if (got == 0) return text;
        // Checked before appending, so text never exceeds the limit and the unsigned subtraction
        // cannot wrap. Input of exactly the limit is still accepted.
        if (static_cast<std::size_t>(got) > kMaxSetupBytes - text.size())
            throw Error("Standard input holds more than 1 MiB; it was not read");
        text.append(buffer, static_cast<std::size_t>(got));
    }
}

std::size_t textWidth(std::string_view utf8) { return characterCount(utf8); }

std::string trimmedLeft(std::string text) {
    // For a text of blanks only, the search returns npos and the erase empties the text.
    text.erase(0, text.find_first_not_of(' '));
    return text;
}

void writeAligned(std::ostream& out, const TextSections& sections) {
    // The widths need a first pass over every section, since one long caption anywhere moves the
    // value column for all.
    std::size_t captionWidth = 0, valueWidth = 0;
    for (const auto& [heading, lines] : sections)
        for (const auto& [caption, value] : lines) {
            captionWidth = std::max(captionWidth, textWidth(caption));
            valueWidth = std::max(valueWidth, textWidth(value));
        }
    bool first = true;
    for (const auto& [heading, lines] : sections) {
        out << (first ? "" : "\n") << heading << '\n';
        first = false;
        // Widths are counted in characters, not bytes, so an accented caption does not shift its
        // value. With widths 10 and 6, a caption of 4 and a value of 3 get 10 - 4 + 2 + 6 - 3 = 11
        // blanks. No difference goes below zero, as both widths are maxima over these same lines.
        for (const auto& [caption, value] : lines)
            out << "  " << caption
                << std::string(captionWidth - textWidth(caption) + 2 + valueWidth - textWidth(value), ' ') << value
                << '\n';
    }
}

}  // namespace gainwise::cli
