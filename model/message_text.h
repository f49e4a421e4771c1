// Text that comes from outside (a typed value, a file's key, a path) as a message quotes it.
// No Qt here.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace gainwise {

// At most this many characters of outside text are quoted in a message.
inline constexpr std::size_t kQuotedCharacters = 80;

// `text` as a message may show it on a terminal or in a window: its first 80 characters (whole
// UTF-8 characters), "…" marking a cut, with nothing in it that a terminal would act on and
// nothing that turns the text around. As `gainwise-cli list` shows a name:
//   - a backslash becomes two;
//   - a control character (U+0000 to U+001F, U+007F, U+0080 to U+009F) becomes "\x" and its two
//     hex digits ("\x1B" for Escape), and so does each byte that is not part of well-formed UTF-8;
//   - a character that changes the direction of the text around it (U+061C, U+200E, U+200F,
//     U+202A to U+202E, U+2066 to U+2069) becomes "\u" and its four hex digits ("\u202E").
// Each counts as one character of the 80.
std::string quotedPart(std::string_view text);
// The same with another bound: for whole messages made elsewhere (the command-line parser's),
// which may repeat outside text anywhere in them.
std::string escapedPart(std::string_view text, std::size_t mostCharacters);

// `message` with the first place where it holds `text` replaced by quotedPart(text): for the
// messages of conversions that repeat their input whole ("'12x' is not a valid floating point
// value").
std::string withQuotedPart(std::string message, std::string_view text);

// The length of the well-formed UTF-8 character at text[i], or 0 when there is none.
std::size_t utf8CharLength(std::string_view text, std::size_t i);

}  // namespace gainwise
