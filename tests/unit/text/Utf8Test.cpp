/*
 * Tests the UTF-8 primitives and the conversions built on them. The decoder and encoder use the
 * 31-bit form of up to six bytes, returning the length, -1 for a malformed sequence, or -2 when
 * bytes or room run out. Conversions to ANSI, to UCS-2 and back, plus the length, count and
 * truncation helpers, are checked against literal byte strings. Code-page tests rely on a
 * process-wide system code page, which the fixture resets to 1251 after each test.
 */
#include "text/CodePage.h"
#include "text/Utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace hd::test {
namespace {

// result is the expected return value: a byte length, -1 or -2. codePoint is compared only when
// result is positive.
struct DecodeCase {
    std::vector<std::uint8_t> bytes;
    int result;
    std::uint32_t codePoint;
};

TEST(Utf8DecodeChar, LengthsAndErrorCodes) {
    // NUL decodes as an ordinary one-byte character. Lead bytes 80–C1 and FE–FF give -1, as do
    // overlong forms and bad continuation bytes. -2 means the input ends before the sequence the
    // lead byte announces, as with an FC lead followed by only four bytes.
    const DecodeCase cases[] = {
        {{0x41}, 1, 0x41},
        {{0x00}, 1, 0},
        {{0xD0, 0x96}, 2, 0x0416},
        {{0xE2, 0x82, 0xAC}, 3, 0x20AC},
        {{0xF0, 0x9F, 0x98, 0x80}, 4, 0x1F600},
        {{0xF8, 0x88, 0x80, 0x80, 0x80}, 5, 0x200000},
        {{0xFD, 0xBF, 0xBF, 0xBF, 0xBF, 0xBF}, 6, 0x7FFFFFFF},
        {{0xED, 0xA0, 0x80}, 3, 0xD800},  // the 31-bit form has no surrogate rule
        {{0xC0, 0x80}, -1, 0},             // lead bytes 80-C1
        {{0xC1, 0xBF}, -1, 0},
        {{0x80}, -1, 0},
        {{0xBF, 0x41}, -1, 0},
        {{0xFE, 0x80}, -1, 0},
        {{0xFF}, -1, 0},
        {{0xE0, 0x9F, 0xBF}, -1, 0},       // overlong forms
        {{0xF0, 0x8F, 0xBF, 0xBF}, -1, 0},
        {{0xF8, 0x87, 0xBF, 0xBF, 0xBF}, -1, 0},
        {{0xFC, 0x83, 0xBF, 0xBF, 0xBF, 0xBF}, -1, 0},
        {{0xE2, 0x41, 0xAC}, -1, 0},       // continuation byte outside 80-BF
        {{0xE2, 0x82, 0xC0}, -1, 0},
        {{0xE2, 0x82}, -2, 0},             // too few available
        {{0xD0}, -2, 0},
        {{0xFC, 0x84, 0x80, 0x80, 0x80}, -2, 0},
        {{}, -2, 0},
    };
    for (const auto& c : cases) {
        // The sentinel is not checked on failure, so failing decodes may leave codePoint with any
        // value.
        std::uint32_t codePoint = 0xDEAD;
        const int result = media::Utf8DecodeChar(c.bytes.data(), c.bytes.size(), codePoint);
        EXPECT_EQ(result, c.result) << testing::PrintToString(c.bytes);
        if (result > 0) {
            EXPECT_EQ(codePoint, c.codePoint) << testing::PrintToString(c.bytes);
        }
    }
}

TEST(Utf8EncodeChar, LengthsBoundariesAndRoom) {
    // Each pair sits at a length boundary of the 31-bit form. Any value with bit 31 set cannot be
    // encoded and gives -1.
    const std::pair<std::uint32_t, int> cases[] = {
        {0x00, 1},      {0x7F, 1},      {0x80, 2},        {0x7FF, 2},       {0x800, 3},         {0xFFFF, 3},
        {0x10000, 4},   {0x1FFFFF, 4},  {0x200000, 5},    {0x3FFFFFF, 5},   {0x4000000, 6},     {0x7FFFFFFF, 6},
        {0x80000000u, -1}, {0xFFFFFFFFu, -1},
    };
    for (const auto& [codePoint, length] : cases) {
        // Eight bytes is room for the longest, six-byte, form.
        std::uint8_t out[8] = {};
        ASSERT_EQ(media::Utf8EncodeChar(codePoint, out, sizeof out), length) << std::hex << codePoint;
        if (length < 0) continue;
        std::uint32_t back = 0;
        // Decoding exactly the encoded bytes must give back the same length and code point.
        EXPECT_EQ(media::Utf8DecodeChar(out, static_cast<std::size_t>(length), back), length);
        EXPECT_EQ(back, codePoint);
        // The 0x55 fill detects writes: with one byte too little room (zero for one-byte
        // characters), the encoder returns -2 and must leave the first byte untouched.
        std::uint8_t small[8] = {0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55};
        EXPECT_EQ(media::Utf8EncodeChar(codePoint, small, static_cast<std::size_t>(length - 1)), -2);
        EXPECT_EQ(small[0], 0x55) << "nothing written without room";
    }
    // A buffer of exactly the needed size is enough.
    std::uint8_t euro[3];
    ASSERT_EQ(media::Utf8EncodeChar(0x20AC, euro, 3), 3);
    EXPECT_EQ(std::vector<std::uint8_t>(euro, euro + 3), (std::vector<std::uint8_t>{0xE2, 0x82, 0xAC}));
}

struct ToAnsiCase {
    std::string input;
    std::size_t limit;
    std::string expected;
};

TEST(Utf8ToAnsi, KeepsEveryCharacterAndStopsQuietly) {
    // The output is still UTF-8, so Cyrillic and other characters pass through unchanged. A limit
    // of 4 keeps three characters. Conversion stops without error at a malformed or cut-off
    // sequence or an embedded NUL. Surrogates and five-byte forms become U+FFFD (EF BF BD).
    const ToAnsiCase cases[] = {
        {"Привет", 100, "Привет"},
        {"Привет", 4, "При"},  // the limit counts characters, the terminator included
        {"Привет", 1, ""},
        {"Привет", 0, ""},
        {"ab\xC0\x80" "cd", 100, "ab"},
        {"ab\xE2\x82", 100, "ab"},
        {std::string("ab\0cd", 5), 100, "ab"},
        {"a\xE2\x82\xAC\xF0\x9F\x98\x80", 100, "a\xE2\x82\xAC\xF0\x9F\x98\x80"},  // no character is lost
        {"\xC4\x87\xC5\x82", 100, "\xC4\x87\xC5\x82"},  // not in the Cyrillic code page either
        {"\xED\xA0\x80x", 100, "\xEF\xBF\xBDx"},          // a lone surrogate is no character
        {"\xF8\x88\x80\x80\x80", 100, "\xEF\xBF\xBD"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(media::Utf8ToAnsi(c.input, c.limit), c.expected) << c.input << " / " << c.limit;
    }
}

TEST(Utf8ToUcs2, KeepsLow16BitsAndCountsBytes) {
    std::u16string units;
    // The return is the size in bytes of the UCS-2 output: three units give 6. The emoji keeps
    // only its low 16 bits (0x1F600 to 0xF600), and conversion stops at the malformed C0 80, so
    // 'Z' is dropped.
    EXPECT_EQ(media::Utf8ToUcs2("A\xD0\x96\xF0\x9F\x98\x80\xC0\x80Z", units), 6);
    EXPECT_EQ(units, (std::u16string{u'A', u'\x0416', u'\xF600'}));
    // The previous contents of units are replaced, not appended to.
    EXPECT_EQ(media::Utf8ToUcs2("", units), 0);
    EXPECT_TRUE(units.empty());
}

TEST(AnsiToUtf8, EncodesAndReportsWhatCannotBe) {
    std::string out;
    // The UTF-8 input is copied up to any NUL. An invalid sequence anywhere, including an encoded
    // surrogate, gives -1 and leaves out empty.
    EXPECT_EQ(media::AnsiToUtf8("Ж", out), 0);
    EXPECT_EQ(out.size(), 2u);
    EXPECT_EQ(out, "\xD0\x96");
    EXPECT_EQ(media::AnsiToUtf8(std::string("ab\0cd", 5), out), 0);
    EXPECT_EQ(out, "ab");
    EXPECT_EQ(media::AnsiToUtf8("ok\xFF", out), -1);
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(media::AnsiToUtf8("\xED\xA0\x80", out), -1);

    // Utf8Length counts bytes of valid input; malformed input gives 0.
    EXPECT_EQ(media::Utf8Length("Ж"), 2u);
    EXPECT_EQ(media::Utf8Length("abc€"), 6u);
    EXPECT_EQ(media::Utf8Length(""), 0u);
    EXPECT_EQ(media::Utf8Length("\xC0\x80"), 0u);
}

TEST(Utf8Helpers, CountsAndCutsWholeCharacters) {
    // An invalid byte still counts as one character.
    EXPECT_EQ(media::Utf8CharCount("aЖ€"), 3u);
    EXPECT_EQ(media::Utf8CharCount("a\xFF"), 2u);
    // a, Ж and € take 1, 2 and 3 bytes, so a limit of 2 or 5 falls inside a character and drops it
    // whole; 3 and 6 end exactly on a boundary.
    EXPECT_EQ(media::Utf8TruncateBytes("aЖ€", 2), "a");
    EXPECT_EQ(media::Utf8TruncateBytes("aЖ€", 3), "aЖ");
    EXPECT_EQ(media::Utf8TruncateBytes("aЖ€", 5), "aЖ");
    EXPECT_EQ(media::Utf8TruncateBytes("aЖ€", 6), "aЖ€");
}

// The code page is process-wide; every test leaves it at the default.
class CodePageTest : public testing::Test {
protected:
    void TearDown() override { media::SetSystemCodePage(1251); }
};

TEST_F(CodePageTest, Cp1251RoundTripsEveryAssignedByte) {
    ASSERT_EQ(media::SystemCodePage(), 1251);
    // Byte 0 is skipped. 0x98 is the one byte with no character in 1251: it decodes to U+FFFD,
    // which re-encodes as '?' with a false result.
    for (int b = 1; b < 256; ++b) {
        const std::string byte(1, static_cast<char>(b));
        const std::string utf8 = media::CodePageToUtf8(byte);
        std::string back;
        const bool mapped = media::Utf8ToCodePage(utf8, back);
        if (b == 0x98) {
            EXPECT_EQ(utf8, "\xEF\xBF\xBD");
            EXPECT_FALSE(mapped);
            EXPECT_EQ(back, "?");
        } else {
            EXPECT_TRUE(mapped) << b;
            EXPECT_EQ(back, byte) << b;
        }
    }
}

struct CodePageCase {
    int codePage;
    std::string bytes;
    std::string utf8;
};

TEST_F(CodePageTest, KnownPositions) {
    // The explicit code-page argument overrides the system setting, and each case must round-trip
    // in both directions.
    const CodePageCase cases[] = {
        {1251, "\xC0\xFF\xA8\xB8\xB9\x88", "АяЁё№€"},
        {1251, "\xA1\xA2\xAA\xBA\xAF\xBF\xB2\xB3\xA5\xB4", "ЎўЄєЇїІіҐґ"},
        {1252, "\xE9\x80\x9F\xFF", "é€Ÿÿ"},
        {1250, "\x8A\xB3\xEA", "Šłę"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(media::CodePageToUtf8(c.bytes, c.codePage), c.utf8) << c.codePage;
        std::string back;
        EXPECT_TRUE(media::Utf8ToCodePage(c.utf8, back, c.codePage)) << c.utf8;
        EXPECT_EQ(back, c.bytes) << c.utf8;
    }
}

TEST_F(CodePageTest, CharactersWithoutAByteBecomeQuestionMarks) {
    std::string out;
    // Each character without a byte becomes one '?', the four-byte emoji included, and the call
    // returns false; Ж still maps to 0xC6.
    EXPECT_FALSE(media::Utf8ToCodePage("aé\xF0\x9F\x98\x80Ж", out));
    EXPECT_EQ(out, "a??\xC6");
    // A malformed two-byte sequence yields one '?' per byte.
    EXPECT_FALSE(media::Utf8ToCodePage("x\xC0\x80", out));
    EXPECT_EQ(out, "x??");

    // Changing the system code page changes the default used by calls without a code-page
    // argument.
    media::SetSystemCodePage(1252);
    EXPECT_EQ(media::SystemCodePage(), 1252);
    EXPECT_TRUE(media::Utf8ToCodePage("é", out));
    EXPECT_EQ(out, "\xE9");
    EXPECT_FALSE(media::Utf8ToCodePage("Ж", out));
    // Setting an unsupported page leaves the current one in place.
    media::SetSystemCodePage(866);  // unsupported: unchanged
    EXPECT_EQ(media::SystemCodePage(), 1252);
}

}  // namespace
}  // namespace hd::test
