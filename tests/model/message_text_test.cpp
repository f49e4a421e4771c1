// Outside text as messages quote it: cut after 80 characters, and nothing in it that a terminal
// acts on or that turns the text around.
#include <gtest/gtest.h>

#include <string>

#include "model/message_text.h"

namespace gainwise {
namespace {

// Joins whole pieces, so a character of several bytes such as "\xC3\xA9" is not split between
// repeats; with times at 0 the result is empty.
std::string repeated(std::string_view piece, std::size_t times) {
    std::string text;
    for (std::size_t i = 0; i < times; ++i) text += piece;
    return text;
}

// The three UTF-8 bytes of one character, U+2026. It comes after the 80 kept characters and is not
// counted among them.
const std::string kEllipsis = "\xE2\x80\xA6";

TEST(QuotedPart, cuts_after_80_characters_and_escapes_what_a_terminal_would_act_on) {
    const struct {
        const char* what;
        // A std::string rather than a C string, because the NUL row holds a zero byte inside its 4
        // bytes and a C string would end there.
        std::string text;
        std::string quoted;
    } cases[] = {
        {"plain text", "sellPrice=normal:80:5", "sellPrice=normal:80:5"},
        {"80 characters stay whole", std::string(80, 'x'), std::string(80, 'x')},
        {"81 are cut", std::string(81, 'x'), std::string(80, 'x') + kEllipsis},
        {"characters, not bytes", repeated("\xC3\xA9", 81), repeated("\xC3\xA9", 80) + kEllipsis},
        {"a title and a cleared screen", "\x1B]0;PWNED\a\x1B[2J", "\\x1B]0;PWNED\\x07\\x1B[2J"},
        {"a line end and a tab", "two\nlines\there", "two\\x0Alines\\x09here"},
        {"NUL and DEL", std::string("a\0b\x7F", 4), "a\\x00b\\x7F"},
        {"a C1 control as UTF-8", "next\xC2\x85line", "next\\x85line"},
        {"a backslash doubles, so that every escape reads one way", "C:\\x1B", "C:\\\\x1B"},
        {"right-to-left override",
         "abc\xE2\x80\xAE"
         "def",
         "abc\\u202Edef"},
        {"isolates and their end", "\xE2\x81\xA6x\xE2\x81\xA9", "\\u2066x\\u2069"},
        {"marks", "\xE2\x80\x8E\xE2\x80\x8F\xD8\x9C", "\\u200E\\u200F\\u061C"},
        {"embeddings and their end", "\xE2\x80\xAA\xE2\x80\xAB\xE2\x80\xAC\xE2\x80\xAD",
         "\\u202A\\u202B\\u202C\\u202D"},
        {"other characters of those blocks stay", "\xE2\x80\x94 \xE2\x82\xAC", "\xE2\x80\x94 \xE2\x82\xAC"},
        {"bytes outside UTF-8, one escape each", "a\xFF\xE2\x80z", "a\\xFF\\xE2\\x80z"},
        {"an escape counts as one character", repeated("\x1B", 81), repeated("\\x1B", 80) + kEllipsis},
        {"empty", "", ""},
    };
    // EXPECT rather than ASSERT lets the later rows run after a mismatch, and c.what names the row
    // that failed.
    for (const auto& c : cases) EXPECT_EQ(quotedPart(c.text), c.quoted) << c.what;
}

TEST(QuotedPart, withQuotedPart_replaces_the_text_where_a_message_repeats_it) {
    // The first part is 6 characters (1, 2, ESC, [, 2, J). ESC still counts as one when written as
    // \x1B, so 80 - 6 = 74 of the nines survive the cut.
    const std::string text = "12\x1B[2J" + std::string(100, '9');
    // The limit applies to the quoted part alone: the apostrophes and the words around it come
    // through whole.
    EXPECT_EQ(withQuotedPart("'" + text + "' is not a valid floating point value", text),
              "'12\\x1B[2J" + std::string(74, '9') + kEllipsis + "' is not a valid floating point value");
    // A message that does not contain the text comes back unchanged.
    EXPECT_EQ(withQuotedPart("Floating point overflow", "1e400"), "Floating point overflow");
}

}  // namespace
}  // namespace gainwise
