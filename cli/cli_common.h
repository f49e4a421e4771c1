// What the commands of gainwise-cli share: reading the command line's words (inputs, results,
// values, the scenario to start from), files, and the aligned text of captions and values.
// Internal to gainwise-cli; no Qt here.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli/commands.h"
#include "model/inputs.h"
#include "model/result_names.h"
#include "model/sale_pricing.h"
#include "storage/scenario_csv.h"

namespace gainwise::cli {

// The input of that stem, or Misuse listing every stem.
const InputSpec& inputNamed(std::string_view stem);
// The slot of an input a risk run may draw (one of the 27, futuresAtSale or basis), or Misuse
// listing them.
int drawnSlotNamed(std::string_view stem);
// The result of that key, or Misuse listing every key.
const ResultName& resultNamed(std::string_view key);

// A value for an input, read and checked as its box would (RefusedValue when out of range,
// Misuse when it is no number).
double valueFor(const InputSpec& input, std::string_view text);
// A number with '.' before the decimals, or Misuse quoting at most 80 characters of it.
double plainNumber(std::string_view text);
// A whole number from `lowest` to `highest`, or Misuse naming the option and its range.
std::uint64_t wholeOption(const std::string& option, const std::string& text, std::uint64_t lowest,
                          std::uint64_t highest, const std::string& range);

// The start-up scenario, or the last saved one of that name, then each --set in turn.
Positions basePositions(const BaseOptions& options);

// The market plan of --plan settled on `start`, the scenario the command starts from: nullopt
// without --plan. Misuse naming the file for a file that cannot be read, is over 1 MiB or holds a
// plan that is refused.
std::optional<SalePricing> salePricingFor(const BaseOptions& options, const Positions& start);
inline const SalePricing* pointerTo(const std::optional<SalePricing>& pricing) { return pricing ? &*pricing : nullptr; }

// An input's value in JSON: whole values as integers, the others as the double nearest the
// box's value.
nlohmann::ordered_json jsonValue(const InputSpec& input, std::int32_t position);

// A number, or null.
nlohmann::ordered_json jsonOrNull(const std::optional<double>& value);

// The whole of a small file (a setup, a plan), or of standard input for "-": at most 1 MiB, as
// readWholeFile reads it.
std::string readAll(const std::string& path);

std::string trimmedLeft(std::string text);
// The characters of a UTF-8 text, as a terminal's columns count them.
std::size_t textWidth(std::string_view utf8);

// Sections of "caption  value" lines, captions left and values right-aligned in one column
// across every section, a blank line between sections.
using TextLines = std::vector<std::pair<std::string, std::string>>;
using TextSections = std::vector<std::pair<std::string, TextLines>>;
void writeAligned(std::ostream& out, const TextSections& sections);

}  // namespace gainwise::cli
