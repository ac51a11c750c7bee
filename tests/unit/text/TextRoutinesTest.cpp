/*
 * Unit tests for the text helpers: hex conversion, byte-pair swapping, the hex, phone-number and
 * Russian-letter checks, and the NextToken splitter. Each test feeds fixed inputs and compares the
 * results with literal expectations. The NextToken test runs the splitter through the local Tokens
 * helper, which records every step until no remainder is returned.
 */
#include "text/TextRoutines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace hd::test {
namespace {

TEST(Hex, ConvertsBothWays) {
    // The second argument is the number of bytes produced. These expectations show lowercase
    // letters and non-hex characters reading as a zero nibble, and a short string padded with zero
    // nibbles ("ABC" with 3 gives AB C0 00).
    EXPECT_EQ(media::HexToBytes("0A1b", 2), (std::vector<std::uint8_t>{0x0A, 0x10}));
    EXPECT_EQ(media::HexToBytes("FFa0G1", 3), (std::vector<std::uint8_t>{0xFF, 0x00, 0x01}));
    EXPECT_EQ(media::HexToBytes("ABC", 3), (std::vector<std::uint8_t>{0xAB, 0xC0, 0x00}));
    // A count of zero yields nothing even when digits are present.
    EXPECT_TRUE(media::HexToBytes("AB", 0).empty());
    const std::vector<std::uint8_t> bytes{0x00, 0x7F, 0xA5, 0xFF};
    EXPECT_EQ(media::BytesToHex(bytes), "007FA5FF");
    EXPECT_EQ(media::HexToBytes(media::BytesToHex(bytes), 4), bytes);
}

TEST(Hex, SwapsBytePairs) {
    std::vector<std::uint8_t> buffer{0x04, 0x16, 0x00, 0x41, 0x99};
    // Adjacent bytes are swapped two at a time; the odd trailing 0x99 stays where it is.
    media::SwapBytePairs(buffer);
    EXPECT_EQ(buffer, (std::vector<std::uint8_t>{0x16, 0x04, 0x41, 0x00, 0x99}));
}

TEST(TextTests, IsHexText) {
    // The empty string counts as hex text; a space or a non-hex letter fails the whole string.
    EXPECT_TRUE(media::IsHexText(""));
    EXPECT_TRUE(media::IsHexText("0123456789abcdefABCDEF"));
    EXPECT_FALSE(media::IsHexText("12G4"));
    EXPECT_FALSE(media::IsHexText("12 4"));
}

TEST(TextTests, IsPhoneNumber) {
    // Only leading spaces may precede the number, and the number may be empty (yet spaces alone
    // fail). A single '+' is allowed only first, then digits, '*' and '#'. Tabs, trailing spaces,
    // letters and brackets fail.
    const std::pair<std::string, bool> cases[] = {
        {"", true},        {"+", true},         {"*100#", true},      {"+79161234567", true},
        {"  +7(095)", false}, {"   ", false},   {"  123", true},      {"123 ", false},
        {"++7", false},    {"7+", false},       {"12a", false},       {" ", false},
        {"+*#0", true},    {"\t1", false},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(media::IsPhoneNumber(text), expected) << '"' << text << '"';
}

TEST(TextTests, HasRussianLetter) {
    // Only the Russian alphabet counts: Ukrainian and Belarusian letters and Ѐ/ѐ do not. A lone
    // 0xD0 fails, and an invalid 0xFF before a valid Ж does not stop the scan.
    const std::pair<std::string, bool> cases[] = {
        {"", false},        {"abc", false},  {"abcЖ", true},  {"ё", true},     {"Ё", true},
        {"А", true},        {"я", true},     {"Ў", false},    {"Є", false},    {"ґ", false},
        {"Ѐ", false},       {"ѐ", false},    {"\xD0", false}, {"\xFF\xD0\x96", true},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(media::HasRussianLetter(text), expected) << text;
}

struct Step {
    std::string token;
    char delimiter;
};

// 'x' is preset so that an expected '\0' proves NextToken wrote the delimiter itself; the loop
// ends when NextToken returns an empty optional.
std::vector<Step> Tokens(std::string_view text) {
    std::vector<Step> steps;
    std::optional<std::string_view> rest = text;
    while (rest) {
        std::string_view token;
        char delimiter = 'x';
        rest = media::NextToken(*rest, token, delimiter);
        steps.push_back({std::string(token), delimiter});
    }
    return steps;
}

TEST(NextToken, LeadingDelimitersStayInTheToken) {
    // Until a letter or digit has been seen, a delimiter does not end the token ("..", ".5", "-
    // b"). The last step reports '\0', and a trailing delimiter adds a final empty token.
    const std::pair<std::string, std::vector<Step>> cases[] = {
        {"12.05.2004", {{"12", '.'}, {"05", '.'}, {"2004", '\0'}}},
        {".5", {{".5", '\0'}}},
        {"", {{"", '\0'}}},
        {"..", {{"..", '\0'}}},
        {"1.", {{"1", '.'}, {"", '\0'}}},
        {"a - b", {{"a", ' '}, {"- b", '\0'}}},
        {"--x/y;z", {{"--x", '/'}, {"y", ';'}, {"z", '\0'}}},
        {"Иван,Пётр:", {{"Иван", ','}, {"Пётр", ':'}, {"", '\0'}}},
    };
    for (const auto& [text, expected] : cases) {
        const auto steps = Tokens(text);
        ASSERT_EQ(steps.size(), expected.size()) << text;
        for (std::size_t i = 0; i < steps.size(); ++i) {
            EXPECT_EQ(steps[i].token, expected[i].token) << text << " #" << i;
            EXPECT_EQ(steps[i].delimiter, expected[i].delimiter) << text << " #" << i;
        }
    }
}

}  // namespace
}  // namespace hd::test
