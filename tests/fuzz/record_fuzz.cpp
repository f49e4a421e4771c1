// Scenario records and their names.
//
// Input: the first 140 bytes are a record as the data file holds it (a shorter input is
// padded with zeros); whatever follows is text a user typed as a scenario name.
//
// Properties: any 140 bytes decode; encoding the decoded record keeps the 27 slots and the
// name's first min(length, 30) bytes; a stored name survives the trip through UTF-8; a typed
// name is stored in at most 30 bytes and shows again as typed as far as it was stored.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "storage/scenario_record.h"
#include "tests/fuzz/fuzz_input.h"

namespace {

using namespace gainwise;
using gainwise::fuzz::broken;
using gainwise::fuzz::visible;

std::string asText(const unsigned char* bytes, std::size_t size) {
    return {reinterpret_cast<const char*>(bytes), size};
}

void decodingThenEncodingKeepsTheRecord(const RecordBytes& bytes) {
    const ScenarioRecord record = decodeRecord(bytes);
    const std::size_t length = std::min<std::size_t>(bytes[0], kMaxNameLength);
    if (record.name != asText(bytes.data() + 1, length))
        broken("name read as '" + visible(record.name) + "' from " + visible(asText(bytes.data(), 31)));

    const RecordBytes again = encodeRecord(record);
    if (again[0] != length)
        broken("name length " + std::to_string(bytes[0]) + " written back as " + std::to_string(again[0]));
    if (std::memcmp(again.data() + 1, bytes.data() + 1, length) != 0)
        broken("name bytes changed: " + visible(asText(bytes.data() + 1, length)) + " became " +
               visible(asText(again.data() + 1, length)));
    if (std::memcmp(again.data() + 32, bytes.data() + 32, kRecordSize - 32) != 0)
        broken("slots changed: " + visible(asText(bytes.data() + 32, kRecordSize - 32)) + " became " +
               visible(asText(again.data() + 32, kRecordSize - 32)));
    if (decodeRecord(again) != record) broken("a written record reads back differently");
}

void storedNameSurvivesUtf8(const std::string& name) {
    const std::string shown = nameToUtf8(name);
    const std::string stored = nameFromUtf8(shown);
    if (stored != name)
        broken("name " + visible(name) + " shows as " + visible(shown) + " and is stored again as " + visible(stored));
}

void typedNameIsStoredAsTyped(std::string_view typed) {
    const std::string name = nameFromUtf8(typed);
    if (name.size() > kMaxNameLength)
        broken("typed " + visible(typed) + " stored in " + std::to_string(name.size()) + " bytes");
    storedNameSurvivesUtf8(name);
    // Without a '?' on either side every stored character was well-formed and has a byte of its
    // own: the name shows as the typed text, cut after 30 characters.
    if (typed.find('?') != std::string_view::npos || name.find('?') != std::string::npos) return;
    const std::string shown = nameToUtf8(name);
    const bool cut = name.size() == kMaxNameLength;
    if (cut ? !typed.starts_with(shown) : shown != typed)
        broken("typed " + visible(typed) + " is stored as " + visible(name) + " and shows as " + visible(shown));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    gainwise::fuzz::InputBytes input(data, size);
    RecordBytes bytes{};
    const std::string_view stored = input.take(kRecordSize);
    std::memcpy(bytes.data(), stored.data(), stored.size());

    decodingThenEncodingKeepsTheRecord(bytes);
    storedNameSurvivesUtf8(decodeRecord(bytes).name);
    typedNameIsStoredAsTyped(input.rest());
    return 0;
}
