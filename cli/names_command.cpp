// `names`: the input stems and result keys the other commands take, with the captions, units and
// ranges people read; and the short list that --help ends with.
#include <algorithm>
#include <ostream>

#include "cli/cli_common.h"
#include "model/captions.h"
#include "model/typed_value.h"

namespace gainwise::cli {
namespace {

// The values an input can hold, its bar's ends, written as --set takes them.
std::string rangeOf(const InputSpec& input) {
    const FormatSettings point = pointDecimalSettings();
    return boxText(input, input.min, point) + " to " + boxText(input, input.max, point);
}

// Rows of cells, each column as wide as its widest cell, two blanks between columns, under a
// heading line.
void writeTable(std::ostream& out, const std::string& heading, const std::vector<std::vector<std::string>>& rows) {
    std::vector<std::size_t> widths;
    for (const auto& row : rows) {
        widths.resize(std::max(widths.size(), row.size()), 0);
        for (std::size_t c = 0; c < row.size(); ++c) widths[c] = std::max(widths[c], textWidth(row[c]));
    }
    out << heading << '\n';
    for (const auto& row : rows) {
        std::string line = " ";
        for (std::size_t c = 0; c < row.size(); ++c) {
            line += " " + row[c];
            if (c + 1 < row.size()) line += std::string(widths[c] - textWidth(row[c]) + 1, ' ');
        }
        out << line << '\n';
    }
}

void writeText(std::ostream& out) {
    const FormatSettings settings = FormatSettings::fromSystem();
    std::vector<std::vector<std::string>> inputs, results;
    for (const InputSpec& input : kInputs) {
        const Caption caption = inputCaption(input.slot, settings);
        inputs.push_back({std::string(input.stem), caption.caption, caption.unit, rangeOf(input)});
    }
    for (const ResultName& name : kResultNames) {
        const Caption caption = resultCaption(name.result, settings);
        results.push_back({std::string(name.key), caption.caption, caption.unit});
    }
    writeTable(out, "Inputs: the STEM of --set, --rows, --columns, --input and --vary; the values each can hold",
               inputs);
    out << '\n';
    writeTable(out, "Results: the KEY of --result", results);
}

// Captions and units in dollars, as every JSON form is written whatever the regional settings.
void writeJson(std::ostream& out) {
    const FormatSettings dollars;
    nlohmann::ordered_json json;
    auto& inputs = json["inputs"] = nlohmann::ordered_json::array();
    for (const InputSpec& input : kInputs) {
        const Caption caption = inputCaption(input.slot, dollars);
        inputs.push_back({{"stem", std::string(input.stem)},
                          {"caption", caption.caption},
                          {"unit", caption.unit},
                          {"min", jsonValue(input, input.min)},
                          {"max", jsonValue(input, input.max)}});
    }
    auto& results = json["results"] = nlohmann::ordered_json::array();
    for (const ResultName& name : kResultNames) {
        const Caption caption = resultCaption(name.result, dollars);
        results.push_back({{"key", std::string(name.key)}, {"caption", caption.caption}, {"unit", caption.unit}});
    }
    out << json.dump(2) << '\n';
}

// `words` joined by ", " into lines of at most `width` characters after `indent`.
std::string wrapped(const std::vector<std::string_view>& words, const std::string& indent, std::size_t width) {
    std::string text, line;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string word = std::string(words[i]) + (i + 1 < words.size() ? "," : "");
        if (!line.empty() && line.size() + 1 + word.size() > width) {
            text += indent + line + "\n";
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
    }
    return text + indent + line + "\n";
}

}  // namespace

std::string namesHelp() {
    std::vector<std::string_view> stems, keys;
    for (const InputSpec& input : kInputs) stems.push_back(input.stem);
    for (const ResultName& name : kResultNames) keys.push_back(name.key);
    return "Inputs (STEM):\n" + wrapped(stems, "  ", 90) + "Results (KEY):\n" + wrapped(keys, "  ", 90) +
           "gainwise-cli names lists them with their captions, units and ranges.";
}

int names(const NamesOptions& options, std::ostream& out, std::ostream&) {
    if (options.format == "json")
        writeJson(out);
    else
        writeText(out);
    return kDone;
}

}  // namespace gainwise::cli
