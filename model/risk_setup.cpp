/*
 * Converts risk setups between text and data. parseDistribution reads a distribution in colon
 * form; readRiskSetupForm and riskSetupJson read and write the JSON form, sharing parameterNames
 * and the shape names so that both directions agree. A form keeps what was not given as absent,
 * and riskSetupFrom fills in the defaults when it builds the RiskSetup. Each entry is checked
 * alone here, with errors that say where it stands; whether inputs repeat or correlations can hold
 * together is left to makeSampling.
 */
#include "model/risk_setup.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "model/csv.h"
#include "model/message_text.h"
#include "model/result_names.h"
#include "model/typed_value.h"

namespace gainwise {
namespace {

using Json = nlohmann::ordered_json;

// Reads with a decimal point whatever the user's regional settings are, and turns a reading error
// into a RiskSetupError that quotes the text.
double number(std::string_view text) {
    try {
        return textToFloat(text, pointDecimalSettings());
    } catch (const Error& unreadable) {
        throw RiskSetupError(withQuotedPart(unreadable.what(), text));
    }
}

const InputSpec& inputNamed(const std::string& stem, const std::string& where) {
    if (const InputSpec* input = findInput(stem)) return *input;
    throw RiskSetupError(where + ": unknown input '" + quotedPart(stem) + "'");
}

// The setup's JSON. A number too large for a double is named by where it stands ("vary[0].mean"),
// not by the JSON library's own words; the text the library quotes is quoted as messages quote
// outside text.
Json parsed(std::string_view text) {
    struct Level {
        bool array;
        long index;       // of the element being read, in an array
        std::string key;  // of the member being read, in an object
    };
    // One level for each object or array now open, the innermost last.
    std::vector<Level> levels;
    // An object at key "vary", an array at 0 and an object at key "mean" give "vary[0].mean". With
    // nothing open, as for a lone number, the place is "setup".
    const auto where = [&] {
        std::string path;
        for (const Level& level : levels)
            path += level.array ? "[" + std::to_string(level.index) + "]"
                                : (path.empty() ? "" : ".") + quotedPart(level.key);
        return path.empty() ? std::string("setup") : path;
    };
    try {
        return Json::parse(text, [&](int, Json::parse_event_t event, Json& value) {
            using Event = Json::parse_event_t;
            // These three events begin an element; a key or a closing bracket does not.
            const bool starts = event == Event::object_start || event == Event::array_start || event == Event::value;
            // Has to come before the push below, so that it advances the enclosing array and not
            // the one just opening. Indexes start at -1, so the first element gets 0.
            if (starts && !levels.empty() && levels.back().array) ++levels.back().index;
            if (event == Event::object_start || event == Event::array_start)
                levels.push_back({event == Event::array_start, -1, {}});
            else if (event == Event::key)
                levels.back().key = value.get<std::string>();
            else if (event == Event::object_end || event == Event::array_end)
                levels.pop_back();
            // Returning false would make the library drop the value from the result.
            return true;
        });
    } catch (const Json::out_of_range&) {
        // The library throws before it reports the number, so the array's index still stands at
        // the element before. In an object the key has been noted already and needs no correction.
        if (!levels.empty() && levels.back().array) ++levels.back().index;  // the element that failed
        throw RiskSetupError(where() + " is a number too large to hold");
    } catch (const Json::parse_error& error) {
        std::string message = error.what();
        const std::string read = "last read: '";
        // The library repeats the text it stumbled on after these words, and quotedPart treats
        // that text before it enters our message.
        if (const std::size_t from = message.find(read); from != std::string::npos) {
            const std::size_t begin = from + read.size(), end = message.rfind('\'');
            if (end > begin) message.replace(begin, end - begin, quotedPart(message.substr(begin, end - begin)));
        }
        throw RiskSetupError("not JSON: " + message);
    }
}

// An input that may be drawn: one of the 27, or a market price of the sale day.
int drawnSlotNamed(const std::string& stem, const std::string& where) {
    if (const std::optional<int> slot = riskInputSlot(stem)) return *slot;
    throw RiskSetupError(where + ": unknown input '" + stem + "'");
}

// The names of each shape's parameters, in the order of Distribution's a, b, c.
std::vector<std::string_view> parameterNames(DistributionShape shape) {
    // The order is a contract: callers pair the names by index with a, b and c, so a triangular's
    // b is its most likely value. The normal leaves the switch for the return at the end.
    switch (shape) {
    case DistributionShape::Triangular: return {"min", "mostLikely", "max"};
    case DistributionShape::Uniform: return {"min", "max"};
    case DistributionShape::Normal: break;
    }
    return {"mean", "sd"};
}

// The match is exact, upper and lower case included. A new shape must join this list before either
// reader knows it.
std::optional<DistributionShape> shapeNamed(std::string_view name) {
    for (const DistributionShape shape :
         {DistributionShape::Normal, DistributionShape::Triangular, DistributionShape::Uniform})
        if (shapeName(shape) == name) return shape;
    return std::nullopt;
}

// A misspelled key is an error, since ignoring it would run a different setup from the one meant.
void onlyKeys(const Json& object, std::initializer_list<std::string_view> keys, const std::string& where) {
    for (const auto& [key, value] : object.items())
        if (std::find(keys.begin(), keys.end(), key) == keys.end())
            throw RiskSetupError(where + ": unknown key '" + quotedPart(key) + "'");
}

// The reference points into `object` and lives no longer than that does.
const Json& member(const Json& object, const char* key, const std::string& where) {
    const auto found = object.find(key);
    if (found == object.end()) throw RiskSetupError(where + ": '" + key + "' is missing");
    return *found;
}

// Whole numbers pass as well; a number in quotes does not.
double numberIn(const Json& value, const std::string& where) {
    if (!value.is_number()) throw RiskSetupError(where + " is not a number");
    return value.get<double>();
}

// The library takes only plain digits as unsigned, so -1, 2.5 and also 1000.0 and 1e3 are refused.
std::uint64_t wholeIn(const Json& value, const std::string& where) {
    if (!value.is_number_unsigned()) throw RiskSetupError(where + " is not a whole number of 0 or more");
    return value.get<std::uint64_t>();
}

std::string textIn(const Json& value, const std::string& where) {
    if (!value.is_string()) throw RiskSetupError(where + " is not text");
    return value.get<std::string>();
}

}  // namespace

// "triangular:1:2:4" splits into four parts and gives a = 1, b = 2 and c = 4.
Distribution parseDistribution(std::string_view text) {
    std::vector<std::string_view> parts;
    // There is always at least one part, empty for empty text, so parts.front() below is valid. A
    // trailing colon adds an empty part, which counts as a parameter.
    for (std::size_t from = 0;;) {
        const std::size_t colon = text.find(':', from);
        parts.push_back(text.substr(from, colon == std::string_view::npos ? colon : colon - from));
        if (colon == std::string_view::npos) break;
        from = colon + 1;
    }
    const std::optional<DistributionShape> shape = shapeNamed(parts.front());
    if (!shape)
        throw RiskSetupError("the distributions are normal:MEAN:SD, triangular:MIN:MODE:MAX and uniform:MIN:MAX");
    const std::size_t count = parameterNames(*shape).size();
    // One more than the parameters, for the shape's name in front.
    if (parts.size() != count + 1)
        throw RiskSetupError(std::string(shapeName(*shape)) + " takes " +
                             (*shape == DistributionShape::Normal       ? "MEAN:SD"
                              : *shape == DistributionShape::Triangular ? "MIN:MODE:MAX"
                                                                        : "MIN:MAX"));
    Distribution d{*shape, 0, 0, 0};
    // Lets the parameters be filled by index. A shape with two leaves c at 0.
    double* fields[] = {&d.a, &d.b, &d.c};
    for (std::size_t i = 0; i < count; ++i) *fields[i] = number(parts[i + 1]);
    try {
        checkDistribution(d);
    } catch (const Error& bad) {
        // Rethrown so that callers meet one type of error for anything wrong with the text.
        throw RiskSetupError(bad.what());
    }
    return d;
}

// Stops at the first error. A key that is absent leaves its part of the form empty, which
// riskSetupFrom and riskSetupJson can tell from a value given.
RiskSetupForm readRiskSetupForm(std::string_view text) {
    Json json = parsed(text);
    if (!json.is_object()) throw RiskSetupError("the setup is not a JSON object");
    onlyKeys(json, {"scenario", "set", "vary", "correlate", "trials", "seed", "result", "riskRated"}, "setup");

    RiskSetupForm form;
    if (json.contains("scenario")) form.scenario = textIn(json["scenario"], "scenario");
    if (json.contains("set")) {
        const Json& sets = json["set"];
        if (!sets.is_object()) throw RiskSetupError("set is not an object of input values");
        for (const auto& [stem, value] : sets.items()) {
            // Called for its check alone: it throws when the stem names no input.
            inputNamed(stem, "set");
            // Values are kept as text, so a JSON number is turned into its shortest form, 1.50
            // into "1.5"; a string is kept as written.
            if (value.is_number())
                form.sets.emplace_back(stem, shortestNumber(value.get<double>()));
            else
                form.sets.emplace_back(stem, textIn(value, "set." + stem));
        }
    }
    if (json.contains("vary")) {
        const Json& vary = json["vary"];
        if (!vary.is_array()) throw RiskSetupError("vary is not a list");
        for (std::size_t i = 0; i < vary.size(); ++i) {
            const std::string where = "vary[" + std::to_string(i) + "]";
            const Json& entry = vary[i];
            if (!entry.is_object()) throw RiskSetupError(where + " is not an object");
            const int slot = drawnSlotNamed(textIn(member(entry, "input", where), where + ".input"), where);
            const std::string shapeText = textIn(member(entry, "distribution", where), where + ".distribution");
            const std::optional<DistributionShape> shape = shapeNamed(shapeText);
            if (!shape)
                throw RiskSetupError(where + ": unknown distribution '" + quotedPart(shapeText) +
                                     "'; the distributions are normal, triangular and uniform");
            Distribution d{*shape, 0, 0, 0};
            double* fields[] = {&d.a, &d.b, &d.c};
            const std::vector<std::string_view> names = parameterNames(*shape);
            // The keys allowed depend on the shape, so "sd" is refused for a uniform. This runs
            // before the parameters are read, so an unknown key is reported ahead of a missing
            // one.
            for (const auto& [key, value] : entry.items())
                if (key != "input" && key != "distribution" &&
                    std::find(names.begin(), names.end(), key) == names.end())
                    throw RiskSetupError(where + ": unknown key '" + quotedPart(key) + "' for " + shapeText);
            for (std::size_t k = 0; k < names.size(); ++k) {
                const std::string name(names[k]);
                *fields[k] = numberIn(member(entry, name.c_str(), where), where + "." + name);
            }
            try {
                checkDistribution(d);
            } catch (const Error& bad) {
                // Adds the entry's place, such as "vary[2]", which checkDistribution cannot know.
                throw RiskSetupError(where + ": " + bad.what());
            }
            form.inputs.push_back({slot, d});
        }
    }
    if (json.contains("correlate")) {
        const Json& correlate = json["correlate"];
        if (!correlate.is_array()) throw RiskSetupError("correlate is not a list");
        for (std::size_t i = 0; i < correlate.size(); ++i) {
            const std::string where = "correlate[" + std::to_string(i) + "]";
            const Json& entry = correlate[i];
            if (!entry.is_object()) throw RiskSetupError(where + " is not an object");
            onlyKeys(entry, {"inputs", "rho"}, where);
            const Json& pair = member(entry, "inputs", where);
            if (!pair.is_array() || pair.size() != 2)
                throw RiskSetupError(where + ".inputs is not a list of two inputs");
            // Naming the same input twice passes here; makeSampling refuses it, as it does an
            // input without a distribution.
            const int first = drawnSlotNamed(textIn(pair[0], where + ".inputs[0]"), where);
            const int second = drawnSlotNamed(textIn(pair[1], where + ".inputs[1]"), where);
            form.correlations.push_back({first, second, numberIn(member(entry, "rho", where), where + ".rho")});
        }
    }
    if (json.contains("trials")) {
        const std::uint64_t trials = wholeIn(json["trials"], "trials");
        // Compared while still 64 bits wide, so a huge number is refused instead of wrapping in
        // the cast to int below.
        if (trials < 1 || trials > kMostRiskTrials)
            throw RiskSetupError("trials: the number of trials is from 1 to " + std::to_string(kMostRiskTrials) +
                                 ", not " + std::to_string(trials));
        form.trials = static_cast<int>(trials);
    }
    // The upper limit of the seed is not tested here but in makeSampling.
    if (json.contains("seed")) form.seed = wholeIn(json["seed"], "seed");
    if (json.contains("result")) {
        const std::string key = textIn(json["result"], "result");
        const ResultName* name = findResult(key);
        if (!name) throw RiskSetupError("result: unknown result '" + quotedPart(key) + "'");
        form.result = name->result;
    }
    // Any number is accepted at this point; riskRatedPrices throws for a level outside 1 to 99.
    if (json.contains("riskRated")) form.riskRated = numberIn(json["riskRated"], "riskRated");
    return form;
}

// Parts that were not given are left out, so reading the text back leaves them absent again
// instead of fixing today's defaults. The ordered JSON type keeps the keys in the order they are
// added here.
std::string riskSetupJson(const RiskSetupForm& form) {
    Json json = Json::object();
    if (form.scenario) json["scenario"] = *form.scenario;
    if (!form.sets.empty()) {
        // The ordered type stores its members in a vector, so adding another key to `json` may
        // move them. This reference, like `vary` and `correlate` below, must not be used after
        // that.
        Json& sets = json["set"] = Json::object();
        // Written as strings even when they were JSON numbers at first; readRiskSetupForm takes
        // both.
        for (const auto& [stem, value] : form.sets) sets[stem] = value;
    }
    if (!form.inputs.empty()) {
        Json& vary = json["vary"] = Json::array();
        for (const UncertainInput& input : form.inputs) {
            Json entry = {{"input", std::string(riskInputStem(input.slot))},
                          {"distribution", std::string(shapeName(input.distribution.shape))}};
            const double values[] = {input.distribution.a, input.distribution.b, input.distribution.c};
            const std::vector<std::string_view> names = parameterNames(input.distribution.shape);
            // Goes by the names, so the unused c of a normal or uniform is not written; reading it
            // back would fail as an unknown key.
            for (std::size_t k = 0; k < names.size(); ++k) entry[std::string(names[k])] = values[k];
            vary.push_back(std::move(entry));
        }
    }
    if (!form.correlations.empty()) {
        Json& correlate = json["correlate"] = Json::array();
        for (const RankCorrelation& c : form.correlations)
            correlate.push_back(
                {{"inputs", {std::string(riskInputStem(c.first)), std::string(riskInputStem(c.second))}},
                 {"rho", c.rho}});
    }
    if (form.trials) json["trials"] = *form.trials;
    if (form.seed) json["seed"] = *form.seed;
    if (form.result) json["result"] = std::string(resultName(*form.result).key);
    if (form.riskRated) json["riskRated"] = *form.riskRated;
    return json.dump(2) + "\n";
}

// The form's scenario, sets and riskRated are not looked at: `base` is taken as it comes, so the
// caller must have applied the first two to it. Nor is the result checked as a whole, which
// makeSampling does.
RiskSetup riskSetupFrom(const RiskSetupForm& form, const Positions& base) {
    RiskSetup setup;
    setup.base = base;
    setup.inputs = form.inputs;
    setup.correlations = form.correlations;
    setup.trials = form.trials.value_or(kDefaultRiskTrials);
    // A conditional and not value_or, which would draw a fresh seed even when the form has one.
    setup.seed = form.seed ? *form.seed : freshRiskSeed();
    setup.result = form.result.value_or(Result::NetReturn);
    return setup;
}

}  // namespace gainwise
