// Text that comes from outside (a typed value, a file's key, a path) as a message quotes it.
// No Qt here.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace gainwise {

// At most this many characters of outside text are quoted in a message.
inline constexpr std::size_t kQuotedCharacters = 80;
// `text` cut after 80 characters (whole UTF-8 characters), "…" marking the cut.
std::string quotedPart(std::string_view text);

// The length of the well-formed UTF-8 character at text[i], or 0 when there is none.
std::size_t utf8CharLength(std::string_view text, std::size_t i);

}  // namespace gainwise
