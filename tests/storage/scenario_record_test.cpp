/*
 * Pins down the bytes of a stored scenario record and the conversion of its name between UTF-8 and
 * one byte per character. The record tests build a record or a raw byte array, pass it through
 * encodeRecord and decodeRecord, and check single offsets as well as whole results: a length byte,
 * 30 name bytes, one padding byte, then four-byte slots from offset 32. The name tests run tables
 * of text through nameFromUtf8 and nameToUtf8 and then one after the other. The tests share no
 * state, so their order does not matter.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "model/inputs.h"
#include "storage/scenario_record.h"
#include "storage_fixtures.h"

namespace gainwise {
namespace {

using testing::asString;

// Pairs up hex digits and skips anything else, so the dump can be spaced freely. "4b" gives 4 * 16
// + 11 = 75. A dump of the wrong size fails the calling test.
RecordBytes fromHex(std::string_view hex) {
    RecordBytes bytes{};
    std::size_t count = 0;
    // Negative while no first digit of a pair is waiting; 0 would not do, since it is a valid
    // digit.
    int high = -1;
    for (char c : hex) {
        if (!std::isxdigit(static_cast<unsigned char>(c))) continue;
        const int nibble = std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : std::tolower(c) - 'a' + 10;
        if (high < 0) {
            high = nibble;
        } else {
            EXPECT_LT(count, kRecordSize);
            // Surplus bytes are counted but not stored, so the array is not overrun and the final
            // check can still report how many there were.
            if (count < kRecordSize) bytes[count] = static_cast<unsigned char>(high * 16 + nibble);
            ++count;
            high = -1;
        }
    }
    EXPECT_EQ(count, kRecordSize);
    return bytes;
}

TEST(ScenarioRecord, matches_a_record_laid_out_by_hand) {
    ScenarioRecord record;
    record.name = "Heifers";
    record.slots[Slot::purchPrice] = 8550;
    record.slots[Slot::purchWt] = 475;
    record.slots[Slot::sellPrice] = -1;
    record.slots[Slot::purchShrink] = 2147483647;
    // Written as a subtraction because 2147483648 does not fit an int, so negating it would not
    // give an int constant.
    record.slots[Slot::saleShrink] = -2147483647 - 1;
    // Four different bytes show the byte order: the lowest comes first, as 04 03 02 01.
    record.slots[Slot::interest] = 0x01020304;
    record.slots[Slot::tax] = 256;
    record.slots[Slot::fg] = 75;
    record.slots[Slot::noAn] = 100;

    // A slot lies at 32 + 4 * its number: fg is slot 17, at byte 100, and noAn is slot 26, at byte
    // 136.
    const RecordBytes expected = fromHex(
        "07 48 65 69 66 65 72 73  00 00 00 00 00 00 00 00"  //   0: length 7, "Heifers"
        "00 00 00 00 00 00 00 00  00 00 00 00 00 00 00 00"  //  16: rest of the name, padding
        "66 21 00 00 db 01 00 00  ff ff ff ff ff ff ff 7f"  //  32: slots 0..3
        "00 00 00 80 04 03 02 01  00 01 00 00 00 00 00 00"  //  48: slots 4..7
        "00 00 00 00 00 00 00 00  00 00 00 00 00 00 00 00"  //  64: slots 8..11
        "00 00 00 00 00 00 00 00  00 00 00 00 00 00 00 00"  //  80: slots 12..15
        "00 00 00 00 4b 00 00 00  00 00 00 00 00 00 00 00"  //  96: slots 16..19, fg = 75
        "00 00 00 00 00 00 00 00  00 00 00 00 00 00 00 00"  // 112: slots 20..23
        "00 00 00 00 00 00 00 00  64 00 00 00");            // 128: slots 24..26, noAn = 100

    // Both directions are held against the same bytes, so an encoder and a decoder that share a
    // mistake cannot pass by agreeing with each other.
    EXPECT_EQ(asString(encodeRecord(record)), asString(expected));
    EXPECT_EQ(decodeRecord(expected), record);
}

TEST(ScenarioRecord, survives_a_round_trip_with_every_slot_at_either_end_of_its_range) {
    ScenarioRecord lowest, highest;
    lowest.name = "Steers on wheat pasture 2024 A";
    highest.name = "\xC9t\xE9 \x80 30 characters long!!!!!!";
    ASSERT_EQ(lowest.name.size(), kMaxNameLength);
    ASSERT_EQ(highest.name.size(), kMaxNameLength);
    for (const InputSpec& input : kInputs) {
        lowest.slots[input.slot] = input.min;
        highest.slots[input.slot] = input.max;
    }
    for (const ScenarioRecord& record : {lowest, highest}) {
        const RecordBytes bytes = encodeRecord(record);
        EXPECT_EQ(bytes[0], kMaxNameLength);
        EXPECT_EQ(decodeRecord(bytes), record);
    }
}

TEST(ScenarioRecord, writes_zeros_after_the_name_and_cuts_a_name_longer_than_30_bytes) {
    ScenarioRecord record;
    // Fills bytes 1 to 29, which leaves byte 30 as the one unused name byte.
    record.name = std::string(29, 'x');
    RecordBytes bytes = encodeRecord(record);
    EXPECT_EQ(bytes[0], 29);
    EXPECT_EQ(bytes[30], 0) << "unused name byte";
    EXPECT_EQ(bytes[31], 0) << "padding";

    // If the copy ran past 30 characters, the 'b' would land in the padding at byte 31.
    record.name = std::string(30, 'a') + "bcdef";
    bytes = encodeRecord(record);
    EXPECT_EQ(bytes[0], 30);
    EXPECT_EQ(decodeRecord(bytes).name, std::string(30, 'a'));
    EXPECT_EQ(bytes[31], 0) << "padding";
}

TEST(ScenarioRecord, reads_only_the_counted_name_bytes_and_at_most_30) {
    RecordBytes bytes;
    // No byte is zero, so a name read too far shows up as extra letters. The name field starts
    // with "BCDEF", which is what length 5 must give.
    for (std::size_t i = 0; i < kRecordSize; ++i) bytes[i] = static_cast<unsigned char>('A' + i % 26);
    const std::string nameField = asString(bytes).substr(1, 30);
    const struct {
        unsigned char lengthByte;
        std::string name;
    } cases[] = {
        {0, ""}, {5, nameField.substr(0, 5)}, {30, nameField}, {31, nameField}, {200, nameField}, {255, nameField},
    };
    for (const auto& c : cases) {
        bytes[0] = c.lengthByte;
        EXPECT_EQ(decodeRecord(bytes).name, c.name) << "length byte " << int{c.lengthByte};
        EXPECT_EQ(recordName(bytes.data()), c.name) << "length byte " << int{c.lengthByte};
    }
}

TEST(NameEncoding, stores_one_windows_1252_byte_per_character_and_a_question_mark_for_others) {
    // Some literals are split because a hex escape takes in every hex digit that follows: "\xDF"
    // directly before "e" would be read as one longer escape.
    const struct {
        const char* utf8;
        std::string stored;
    } cases[] = {
        {"Steers, fall 2024", "Steers, fall 2024"},
        {"  trailing blanks  ", "  trailing blanks  "},
        {"Caf\u00e9", "Caf\xE9"},
        {"\u20ac per cwt", "\x80 per cwt"},
        {"Z\u00fcrich \u2014 Gr\u00f6\u00dfe",
         "Z\xFCrich \x97 Gr\xF6\xDF"
         "e"},
        {"\u0152uvre \u0178", "\x8Cuvre \x9F"},
        {"\u03a9mega", "?mega"},          // Greek: no byte in the code page
        {"\u65e5\u672c", "??"},           // one '?' per character, not per byte
        {"clef \U0001D11E!", "clef ?!"},  // outside the Basic Multilingual Plane
        {"\u0080", "?"},                  // a C1 control that 0x80 does not mean
        {"a\xFF"
         "b",
         "a?b"},                    // malformed UTF-8: one '?' per fault
        {"cut \xE2\x82", "cut ?"},  // truncated sequence
        {"\xC0\xAF", "??"},         // overlong form of '/'
    };
    for (const auto& c : cases) EXPECT_EQ(nameFromUtf8(c.utf8), c.stored) << c.utf8;
}

TEST(NameEncoding, keeps_the_first_30_characters_not_bytes) {
    std::string eAcute30, omega31, mixed;
    for (int i = 0; i < 40; ++i) eAcute30 += "\u00e9";
    for (int i = 0; i < 31; ++i) omega31 += "\u03a9";
    // The first euro sign is character 30 but takes bytes 30 to 32 in UTF-8; a limit counted in
    // bytes would cut it apart.
    mixed = std::string(29, 'x') + "\u20ac\u20ac";

    EXPECT_EQ(nameFromUtf8(eAcute30), std::string(30, '\xE9'));
    EXPECT_EQ(nameFromUtf8(omega31), std::string(30, '?'));
    EXPECT_EQ(nameFromUtf8(mixed), std::string(29, 'x') + "\x80");
    EXPECT_EQ(nameFromUtf8(std::string(31, 'y')), std::string(30, 'y'));
    EXPECT_EQ(nameFromUtf8(""), "");
}

TEST(NameDecoding, shows_every_byte_and_the_five_undefined_ones_as_the_same_numbered_code_point) {
    const struct {
        std::string stored;
        const char* utf8;
    } cases[] = {
        {"Heifers", "Heifers"}, {"\x80", "\u20ac"}, {"\xE9t\xE9", "\u00e9t\u00e9"},
        {"\x9F", "\u0178"},     {"\x81", "\u0081"}, {"\x8D", "\u008d"},
        {"\x8F", "\u008f"},     {"\x90", "\u0090"}, {"\x9D", "\u009d"},
    };
    for (const auto& c : cases) EXPECT_EQ(nameToUtf8(c.stored), std::string(c.utf8)) << c.utf8;
    // The explicit length keeps the zero byte inside the text; without it the string would end
    // after "a".
    EXPECT_EQ(nameToUtf8(std::string("a\0b", 3)), std::string("a\0b", 3));
}

TEST(NameDecoding, gives_back_the_stored_bytes_when_encoded_again) {
    for (int b = 0; b < 256; ++b) {
        const std::string stored(1, static_cast<char>(b));
        EXPECT_EQ(nameFromUtf8(nameToUtf8(stored)), stored) << "byte " << b;
    }
    // Thirty bytes is the longest name that encoding keeps whole. The fixed seed gives the same
    // bytes on every run.
    const std::string allHigh = testing::randomBytes(30, 7);
    EXPECT_EQ(nameFromUtf8(nameToUtf8(allHigh)), allHigh);
}

}  // namespace
}  // namespace gainwise
