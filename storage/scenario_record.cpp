#include "storage/scenario_record.h"

#include <iconv.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

namespace gainwise {
namespace {

constexpr std::size_t kNameOffset = 1;
constexpr std::size_t kSlotOffset = 32;

// ---- the code page table --------------------------------------------------------------

struct Utf8Char {
    unsigned char length;
    char bytes[3];  // every Windows-1252 character lies in the Basic Multilingual Plane
};

Utf8Char utf8Of(char32_t c) {
    Utf8Char u{};
    if (c < 0x80) {
        u.length = 1;
        u.bytes[0] = static_cast<char>(c);
    } else if (c < 0x800) {
        u.length = 2;
        u.bytes[0] = static_cast<char>(0xC0 | (c >> 6));
        u.bytes[1] = static_cast<char>(0x80 | (c & 0x3F));
    } else {
        u.length = 3;
        u.bytes[0] = static_cast<char>(0xE0 | (c >> 12));
        u.bytes[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        u.bytes[2] = static_cast<char>(0x80 | (c & 0x3F));
    }
    return u;
}

// Reads one character of strict UTF-8 at text[i]. Returns the code point and advances i; on
// malformed input returns -1 and advances i past the longest well-formed prefix (at least
// one byte), so that each fault counts as one character.
std::int32_t nextCodePoint(std::string_view text, std::size_t& i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    if (lead < 0x80) {
        ++i;
        return lead;
    }
    std::size_t length;
    std::int32_t c;
    unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        c = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        c = lead & 0x0F;
        if (lead == 0xE0) low = 0xA0;   // overlong
        if (lead == 0xED) high = 0x9F;  // surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        c = lead & 0x07;
        if (lead == 0xF0) low = 0x90;   // overlong
        if (lead == 0xF4) high = 0x8F;  // above U+10FFFF
    } else {
        ++i;
        return -1;
    }
    std::size_t k = 1;
    for (; k < length && i + k < text.size(); ++k) {
        const unsigned char b = byte(i + k);
        const bool ok = k == 1 ? (b >= low && b <= high) : (b >= 0x80 && b <= 0xBF);
        if (!ok) break;
        c = (c << 6) | (b & 0x3F);
    }
    i += k;
    return k == length ? c : -1;
}

// Built once with iconv. A byte iconv cannot convert (the five that Windows-1252 leaves
// undefined; all of 0x80..0x9F if the system lacks the converter) stands for the code point
// of the same number, so decoding never fails and encoding is its exact inverse.
class CodePage {
public:
    CodePage() {
        iconv_t cd = iconv_open("UTF-8", "WINDOWS-1252");
        for (int b = 0; b < 256; ++b) {
            char32_t c = static_cast<char32_t>(b);
            if (cd != reinterpret_cast<iconv_t>(-1)) {
                char in[1] = {static_cast<char>(b)};
                char out[8];
                char* inPtr = in;
                char* outPtr = out;
                std::size_t inLeft = 1, outLeft = sizeof out;
                iconv(cd, nullptr, nullptr, nullptr, nullptr);  // reset the state
                if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) != static_cast<std::size_t>(-1) && inLeft == 0) {
                    std::size_t i = 0;
                    const std::int32_t decoded =
                        nextCodePoint(std::string_view(out, static_cast<std::size_t>(outPtr - out)), i);
                    if (decoded >= 0 && decoded <= 0xFFFF && i == static_cast<std::size_t>(outPtr - out))
                        c = static_cast<char32_t>(decoded);
                }
            }
            toUtf8_[b] = utf8Of(c);
            toByte_[b] = {c, static_cast<unsigned char>(b)};
        }
        if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
        std::sort(toByte_.begin(), toByte_.end());
    }

    const Utf8Char& utf8(unsigned char b) const { return toUtf8_[b]; }

    // The byte of this code point, or '?' when the code page has none.
    unsigned char byteOf(std::int32_t c) const {
        if (c < 0) return '?';
        const auto key = static_cast<char32_t>(c);
        const auto it = std::lower_bound(toByte_.begin(), toByte_.end(), std::pair<char32_t, unsigned char>{key, 0});
        return it != toByte_.end() && it->first == key ? it->second : '?';
    }

private:
    std::array<Utf8Char, 256> toUtf8_{};
    std::array<std::pair<char32_t, unsigned char>, 256> toByte_{};
};

const CodePage& codePage() {
    static const CodePage table;
    return table;
}

// ---- little-endian slots --------------------------------------------------------------

void putInt32(unsigned char* out, std::int32_t value) {
    const auto u = static_cast<std::uint32_t>(value);
    out[0] = static_cast<unsigned char>(u);
    out[1] = static_cast<unsigned char>(u >> 8);
    out[2] = static_cast<unsigned char>(u >> 16);
    out[3] = static_cast<unsigned char>(u >> 24);
}

std::int32_t getInt32(const unsigned char* in) {
    const std::uint32_t u =
        std::uint32_t{in[0]} | std::uint32_t{in[1]} << 8 | std::uint32_t{in[2]} << 16 | std::uint32_t{in[3]} << 24;
    return static_cast<std::int32_t>(u);  // two's complement (C++20)
}

}  // namespace

void encodeRecord(const ScenarioRecord& record, unsigned char* out) {
    std::memset(out, 0, kRecordSize);
    const std::size_t length = std::min(record.name.size(), kMaxNameLength);
    out[0] = static_cast<unsigned char>(length);
    std::memcpy(out + kNameOffset, record.name.data(), length);
    for (int s = 0; s < kInputCount; ++s) putInt32(out + kSlotOffset + 4 * s, record.slots[s]);
}

RecordBytes encodeRecord(const ScenarioRecord& record) {
    RecordBytes bytes;
    encodeRecord(record, bytes.data());
    return bytes;
}

ScenarioRecord decodeRecord(const unsigned char* bytes) {
    ScenarioRecord record;
    record.name = recordName(bytes);
    for (int s = 0; s < kInputCount; ++s) record.slots[s] = getInt32(bytes + kSlotOffset + 4 * s);
    return record;
}

ScenarioRecord decodeRecord(const RecordBytes& bytes) { return decodeRecord(bytes.data()); }

std::string nameFromUtf8(std::string_view utf8) {
    const CodePage& table = codePage();
    std::string name;
    name.reserve(std::min(utf8.size(), kMaxNameLength));
    std::size_t i = 0;
    while (i < utf8.size() && name.size() < kMaxNameLength)
        name.push_back(static_cast<char>(table.byteOf(nextCodePoint(utf8, i))));
    return name;
}

void appendNameAsUtf8(std::string_view name, std::string& out) {
    // Most names are plain ASCII, which is UTF-8 already.
    std::size_t ascii = 0;
    while (ascii < name.size() && static_cast<unsigned char>(name[ascii]) < 0x80) ++ascii;
    out.append(name.data(), ascii);
    name.remove_prefix(ascii);
    if (name.empty()) return;

    const CodePage& table = codePage();
    char buffer[96];  // a whole name at most three bytes a character, appended at once
    std::size_t used = 0;
    for (char ch : name) {
        if (used + 3 > sizeof buffer) {
            out.append(buffer, used);
            used = 0;
        }
        if (static_cast<unsigned char>(ch) < 0x80) {
            buffer[used++] = ch;
        } else {
            const Utf8Char& u = table.utf8(static_cast<unsigned char>(ch));
            std::memcpy(buffer + used, u.bytes, sizeof u.bytes);
            used += u.length;
        }
    }
    out.append(buffer, used);
}

std::string nameToUtf8(std::string_view name) {
    std::string text;
    text.reserve(name.size());
    appendNameAsUtf8(name, text);
    return text;
}

}  // namespace gainwise
