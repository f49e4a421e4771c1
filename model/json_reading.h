// Reading the JSON files users write by hand (a market plan, a risk setup): a document whose
// every fault names where it is ("priceSlide.baseWeight"), even a number too large for a double,
// which the JSON library alone reports without its key. No Qt here.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "model/model.h"

namespace gainwise {

using JsonDocument = nlohmann::ordered_json;

// What is wrong in a document, and where: "priceSlide.kind: 'dolars' is not ...".
class JsonFormError : public Error {
public:
    using Error::Error;
};

// The document in `text`. Throws JsonFormError: "not JSON: <the parser's reason>" for broken
// syntax, "<where>: the number <text> is too large" for a number beyond a double's range.
JsonDocument parseJsonDocument(std::string_view text);

// Each throws JsonFormError naming `where` and quoting outside text at most 80 characters.
// A key of `object` not among `keys`: "<where>.<key>: unknown key" (or "<key>: unknown key" at
// the top, where `where` is empty).
void refuseUnknownKeys(const JsonDocument& object, std::initializer_list<std::string_view> keys,
                       const std::string& where);
// "a.b" or "b" at the top; "a[3]" for an element.
std::string jsonPlace(const std::string& where, std::string_view key);
std::string jsonPlace(const std::string& where, std::size_t index);

const JsonDocument& requiredMember(const JsonDocument& object, std::string_view key, const std::string& where);
const JsonDocument& objectIn(const JsonDocument& value, const std::string& where);
const JsonDocument& arrayIn(const JsonDocument& value, const std::string& where);
double numberIn(const JsonDocument& value, const std::string& where);  // finite
bool booleanIn(const JsonDocument& value, const std::string& where);
std::string textIn(const JsonDocument& value, const std::string& where);

}  // namespace gainwise
