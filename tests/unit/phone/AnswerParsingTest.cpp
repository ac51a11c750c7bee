/*
 * Tests the helpers that pull fields out of raw handset answers. They locate a command's echo,
 * step past separators, cut a line in place and fill fixed-width fields. Their results are
 * pointers into the buffer they are given, or null when nothing usable follows.
 */
#include "phone/AnswerParsing.h"

#include <gtest/gtest.h>

#include <string>

namespace hd::test {
namespace {

using phone::AfterEcho;
using phone::CutLine;
using phone::SkipPast;

TEST(AfterEcho, SkipsTheCommandAndLineEnds) {
    EXPECT_STREQ(AfterEcho("AT+CGMI\r\r\nSAMSUNG\r\n", "AT+CGMI\r"), "SAMSUNG\r\n");
    EXPECT_STREQ(AfterEcho("junkAT+CGMI\rX", "AT+CGMI\r"), "X");
    EXPECT_EQ(AfterEcho("AT+CGMI\r\r\n", "AT+CGMI\r"), nullptr);  // text ends after the line ends
    EXPECT_EQ(AfterEcho("\r\nSAMSUNG\r\n", "AT+CGMI\r"), nullptr);  // no echo
}

TEST(SkipPast, FindsTheCharacterAndOptionallyBlanks) {
    EXPECT_STREQ(SkipPast("a,  b", ',', true), "b");
    EXPECT_STREQ(SkipPast("a,  b", ',', false), "  b");
    // With blanks skipped, a separator followed only by blanks gives null. Without skipping, a
    // separator at the very end gives an empty string instead.
    EXPECT_EQ(SkipPast("a,   ", ',', true), nullptr);
    EXPECT_EQ(SkipPast("abc", ',', false), nullptr);
    EXPECT_STREQ(SkipPast("a,", ',', false), "");
}

struct CutCase {
    const char* text;
    std::size_t length;
    char stop;
    const char* expected;
};

class CutLines : public ::testing::TestWithParam<CutCase> {};

TEST_P(CutLines, CutAtTheFirstLineEndOrStopWithinLength) {
    std::string text = GetParam().text;
    // CutLine writes its terminator into the buffer itself, so it gets the string's writable data.
    CutLine(text.data(), GetParam().length, GetParam().stop);
    EXPECT_STREQ(text.c_str(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Table, CutLines,
                         ::testing::Values(CutCase{"abc\r\ndef", 20, phone::kNoStop, "abc"},
                                           CutCase{"abc\ndef", 20, phone::kNoStop, "abc"},
                                           CutCase{"ab\"c\r", 20, '"', "ab"},
                                           CutCase{"abcdef\r", 3, phone::kNoStop, "abcdef\r"},
                                           CutCase{"ab\xff" "c\r", 20, phone::kNoStop, "ab\xff" "c"}));

TEST(CopyField, FillsTwentyBytesWithoutTerminator) {
    char field[20];
    phone::CopyField(field, sizeof field, "SAMSUNG ELECTRONICS CO");
    EXPECT_EQ(std::string(field, 20), "SAMSUNG ELECTRONICS ");
    phone::CopyField(field, sizeof field, "AB");
    // A short source is padded with zero bytes. The 22-byte source above is cut to 20 bytes with
    // no terminator.
    EXPECT_EQ(std::string(field, 4), std::string("AB\0\0", 4));
}

}  // namespace
}  // namespace hd::test
