// One scenario as the data file holds it: a name of at most 30 one-byte characters and the
// 27 bar positions in slot order, 140 bytes. No Qt here.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "model/model.h"

namespace gainwise {

inline constexpr std::size_t kRecordSize = 140;
inline constexpr std::size_t kMaxNameLength = 30;

using RecordBytes = std::array<unsigned char, kRecordSize>;

// Layout, integers little-endian two's complement:
//   0      name length (0..30; a larger byte is read as 30)
//   1..30  name bytes in Windows-1252, the first <length> of them count
//   31     padding
//   32+4s  slot s (0..26), signed 32-bit bar position
struct ScenarioRecord {
    std::string name;   // raw Windows-1252 bytes, at most 30; compare these, not decoded text
    Positions slots{};  // whatever the file holds, not clamped

    friend bool operator==(const ScenarioRecord&, const ScenarioRecord&) = default;
};

// Unused name bytes and the padding byte are written as zeros. A name longer than 30 bytes
// is cut to 30.
RecordBytes encodeRecord(const ScenarioRecord& record);
void encodeRecord(const ScenarioRecord& record, unsigned char* out);  // out: 140 bytes

// Never fails: any 140 bytes make a record.
ScenarioRecord decodeRecord(const RecordBytes& bytes);
ScenarioRecord decodeRecord(const unsigned char* bytes);  // bytes: 140 of them

// The name's raw bytes only, as listing needs them (bytes: 140 of them).
inline std::string_view recordName(const unsigned char* bytes) {
    const std::size_t length = bytes[0] < kMaxNameLength ? bytes[0] : kMaxNameLength;
    return {reinterpret_cast<const char*>(bytes + 1), length};
}

// UTF-8 text (what the window shows and takes) -> the name as stored: cut to its first 30
// characters (code points), each character encoded as its Windows-1252 byte; a character
// without one, and every byte of malformed UTF-8, becomes '?'.
std::string nameFromUtf8(std::string_view utf8);

// Stored name -> UTF-8 for display. Never fails: the five bytes Windows-1252 leaves
// undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) become the code points of the same number, so
// nameFromUtf8(nameToUtf8(b)) == b for every name b of at most 30 bytes.
std::string nameToUtf8(std::string_view name);
void appendNameAsUtf8(std::string_view name, std::string& out);

}  // namespace gainwise
