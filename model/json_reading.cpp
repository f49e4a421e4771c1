/*
 * Parses JSON text into a document and reads checked values out of it, so that a refusal can name
 * the place of the fault. The library's parser sends its events to a builder, which keeps a stack
 * of the containers still open and the place of each. The reading helpers work on a document
 * already built: the caller passes a value together with its place and gets back the checked value
 * or a JsonFormError. Those that return a reference point into the caller's document, which must
 * outlive it.
 */
#include "model/json_reading.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "model/message_text.h"

namespace gainwise {
namespace {

// Builds the document as the library's own parser does, keeping the place of the value being
// read, so that a fault the library finds in a value (a number out of range) can say where.
class PlacedBuilder : public nlohmann::json_sax<JsonDocument> {
public:
    JsonDocument root;
    // Filled by parse_error alone; parseJsonDocument throws it as the message.
    std::optional<std::string> failure;

    bool null() override { return place(nullptr); }
    bool boolean(bool value) override { return place(value); }
    bool number_integer(number_integer_t value) override { return place(value); }
    bool number_unsigned(number_unsigned_t value) override { return place(value); }
    bool number_float(number_float_t value, const string_t&) override { return place(value); }
    bool string(string_t& value) override { return place(value); }
    bool binary(binary_t& value) override { return place(JsonDocument::binary(value)); }
    bool start_object(std::size_t) override { return open(JsonDocument::object()); }
    bool key(string_t& key) override {
        key_ = key;
        return true;
    }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override { return open(JsonDocument::array()); }
    bool end_array() override { return close(); }
    // Returning false stops the parser. The faulty number has not been stored yet, so
    // currentPlace() still names the spot it was meant for: in {"prices": [[500, 1e999]]} that is
    // prices[0][1].
    bool parse_error(std::size_t, const std::string& token, const nlohmann::detail::exception& error) override {
        // 406: a number the library read but cannot hold in a double.
        if (error.id == 406)
            failure = (currentPlace().empty() ? std::string("the document") : currentPlace()) + ": the number " +
                      quotedPart(token) + " is too large";
        else
            failure = std::string("not JSON: ") + error.what();
        return false;
    }

private:
    // A container still being filled. The pointer leads into its parent and stays valid because
    // the parent gets no further element until this level is closed.
    struct Level {
        JsonDocument* value;
        std::string place;
    };
    std::vector<Level> open_;
    // The last key read, at whatever depth. A nested object overwrites it, which is why each Level
    // stores its own place when it is opened.
    std::string key_;

    // Place of the value about to be read. In an array the present size is the index of the next
    // element, so this must be asked before the value is put in.
    std::string currentPlace() const {
        if (open_.empty()) return {};
        const Level& top = open_.back();
        return top.value->is_array() ? jsonPlace(top.place, top.value->size()) : jsonPlace(top.place, key_);
    }

    JsonDocument* put(JsonDocument value) {
        if (open_.empty()) {
            root = std::move(value);
            return &root;
        }
        JsonDocument& top = *open_.back().value;
        if (top.is_array()) {
            top.push_back(std::move(value));
            return &top.back();
        }
        // A key that occurs twice keeps one entry, and the later value replaces the earlier one.
        JsonDocument& slot = top[key_];
        slot = std::move(value);
        return &slot;
    }
    bool place(JsonDocument value) {
        put(std::move(value));
        return true;
    }
    bool open(JsonDocument container) {
        // Taken before put(), which would add the container to its parent array and shift the
        // index by one.
        std::string where = currentPlace();
        open_.push_back({put(std::move(container)), std::move(where)});
        return true;
    }
    bool close() {
        open_.pop_back();
        return true;
    }
};

JsonFormError at(const std::string& where, const std::string& what) {
    return JsonFormError((where.empty() ? std::string("the document") : where) + what);
}

}  // namespace

JsonDocument parseJsonDocument(std::string_view text) {
    PlacedBuilder builder;
    if (!JsonDocument::sax_parse(text, &builder)) throw JsonFormError(builder.failure.value_or("not JSON"));
    return std::move(builder.root);
}

std::string jsonPlace(const std::string& where, std::string_view key) {
    return where.empty() ? quotedPart(key) : where + "." + quotedPart(key);
}

std::string jsonPlace(const std::string& where, std::size_t index) { return where + "[" + std::to_string(index) + "]"; }

void refuseUnknownKeys(const JsonDocument& object, std::initializer_list<std::string_view> keys,
                       const std::string& where) {
    // Stops at the first unknown key in the order the document has them.
    for (const auto& [key, value] : object.items())
        if (std::find(keys.begin(), keys.end(), key) == keys.end())
            throw JsonFormError(jsonPlace(where, key) + ": unknown key");
}

const JsonDocument& requiredMember(const JsonDocument& object, std::string_view key, const std::string& where) {
    // The library's find() also gives end() when the value is no object, so callers check with
    // objectIn first to get the fitting message.
    const auto found = object.find(key);
    if (found == object.end()) throw JsonFormError(jsonPlace(where, key) + " is missing");
    return *found;
}

const JsonDocument& objectIn(const JsonDocument& value, const std::string& where) {
    if (!value.is_object()) throw at(where, " is not an object");
    return value;
}

const JsonDocument& arrayIn(const JsonDocument& value, const std::string& where) {
    if (!value.is_array()) throw at(where, " is not a list");
    return value;
}

double numberIn(const JsonDocument& value, const std::string& where) {
    if (!value.is_number()) throw at(where, " is not a number");
    const double number = value.get<double>();
    // Parsed text with such a number is already refused in parse_error; this keeps the promise of
    // a finite result for a document built in another way.
    if (!std::isfinite(number)) throw at(where, ": the number is too large");
    return number;
}

bool booleanIn(const JsonDocument& value, const std::string& where) {
    if (!value.is_boolean()) throw at(where, " is not true or false");
    return value.get<bool>();
}

std::string textIn(const JsonDocument& value, const std::string& where) {
    if (!value.is_string()) throw at(where, " is not text");
    return value.get<std::string>();
}

}  // namespace gainwise
