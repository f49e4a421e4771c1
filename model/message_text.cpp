/*
 * Makes outside text fit to show in a message. escapedPart walks the text one character at a time:
 * utf8CharLength checks and measures each, codePointAt decodes it, and its code point decides
 * between an escape and a plain copy. quotedPart is the same walk with the usual bound, and
 * withQuotedPart applies it inside a finished message.
 */
#include "model/message_text.h"

namespace gainwise {
namespace {

constexpr char kHex[] = "0123456789ABCDEF";

// The code point of the well-formed UTF-8 character of `length` bytes at text[i].
char32_t codePointAt(std::string_view text, std::size_t i, std::size_t length) {
    // char may be signed; without the cast, bytes from 0x80 up would turn negative and spoil the
    // shifts and comparisons.
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[i + k]); };
    if (length == 1) return byte(0);
    // The mask keeps the lead byte's payload: 0x1F for two bytes, 0x0F for three, 0x07 for four.
    // E2 80 AE gives 0x02, then 0x80, then 0x202E.
    char32_t c = byte(0) & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) c = (c << 6) | (byte(k) & 0x3F);
    return c;
}

bool isControl(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

bool turnsText(char32_t c) {
    return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

void appendHex(std::string& out, char32_t value, int digits) {
    // Highest digit first; bits beyond `digits` would be lost, but control characters fit two
    // digits and the turning characters four.
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) out += kHex[(value >> shift) & 0xF];
}

}  // namespace

std::size_t utf8CharLength(std::string_view text, std::size_t i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    // Read unchecked: `i` must lie inside the text.
    const unsigned char lead = byte(i);
    std::size_t length;
    unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;   // overlong
        if (lead == 0xED) high = 0x9F;  // surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;   // overlong
        if (lead == 0xF4) high = 0x8F;  // above U+10FFFF
    } else {
        // A stray continuation byte, C0 or C1 (overlong forms), or F5 and up (beyond U+10FFFF).
        return 0;
    }
    // A character cut off by the end of the text counts as malformed; testing here keeps the loop
    // below inside the text.
    if (i + length > text.size()) return 0;
    for (std::size_t k = 1; k < length; ++k) {
        const unsigned char b = byte(i + k);
        if (k == 1 ? (b < low || b > high) : (b < 0x80 || b > 0xBF)) return 0;
    }
    return length;
}

std::string quotedPart(std::string_view text) { return escapedPart(text, kQuotedCharacters); }

std::string escapedPart(std::string_view text, std::size_t mostCharacters) {
    std::string quoted;
    // Four bytes is the longest UTF-8 character, so a huge text reserves no more than its quoted
    // part needs; escapes may still make the string grow.
    quoted.reserve(text.size() < 4 * mostCharacters ? text.size() : 4 * mostCharacters);
    std::size_t at = 0;
    for (std::size_t characters = 0; at < text.size() && characters < mostCharacters; ++characters) {
        const std::size_t length = utf8CharLength(text, at);
        if (length == 0) {  // a byte outside well-formed UTF-8
            quoted += "\\x";
            appendHex(quoted, static_cast<unsigned char>(text[at]), 2);
            // Only one byte is passed over, so a good character right after a broken one is still
            // recognised.
            ++at;
            continue;
        }
        const char32_t c = codePointAt(text, at, length);
        // Doubled, so that a backslash sequence in the text itself cannot be taken for an escape
        // made here.
        if (c == '\\') {
            quoted += "\\\\";
        } else if (isControl(c)) {
            quoted += "\\x";
            appendHex(quoted, c, 2);
        } else if (turnsText(c)) {
            quoted += "\\u";
            appendHex(quoted, c, 4);
        } else {
            quoted.append(text.substr(at, length));
        }
        at += length;
    }
    // Text is left only when the bound ended the loop, so one of exactly `mostCharacters` gets no
    // mark.
    if (at < text.size()) quoted += "\xE2\x80\xA6";
    return quoted;
}

std::string withQuotedPart(std::string message, std::string_view text) {
    // An empty text would be found at position 0, with nothing there to quote.
    if (text.empty()) return message;
    if (const std::size_t at = message.find(text); at != std::string::npos)
        message.replace(at, text.size(), quotedPart(text));
    return message;
}

}  // namespace gainwise
