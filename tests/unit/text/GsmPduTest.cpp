#include "text/GsmPdu.h"
#include "text/TextRoutines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace hd::test {
namespace {

using Octets = std::vector<std::uint8_t>;

TEST(PackSemiOctets, FirstDigitLowAndOddCountKeepsF) {
    Octets out(4, 0xFF);
    media::PackSemiOctets("79161", out);
    EXPECT_EQ(out, (Octets{0x97, 0x61, 0xF1, 0xFF}));
    Octets even(2, 0xFF);
    media::PackSemiOctets("*100#", even);  // bounded by the buffer
    EXPECT_EQ(even, (Octets{0x1A, 0x00}));
    Octets keys(3, 0xFF);
    media::PackSemiOctets("*100#", keys);
    EXPECT_EQ(keys, (Octets{0x1A, 0x00, 0xFB}));
}

struct PackCase {
    Octets before;
    int startBit;
    Octets after;
    int endBit;
};

TEST(PackSeptets, AtBitOffsetsZeroAndOne) {
    const PackCase cases[] = {
        {Octets(5, 0x00), 0, {0xE8, 0x32, 0x9B, 0xFD, 0x06}, 35},
        {Octets(5, 0x00), 1, {0xD0, 0x65, 0x36, 0xFB, 0x0D}, 36},
        {{0x01, 0, 0, 0, 0}, 1, {0xD1, 0x65, 0x36, 0xFB, 0x0D}, 36},  // bits below the start stay
        {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, 0, {0xE8, 0x32, 0x9B, 0xFD, 0xFE}, 35},
        {{0x00, 0x00}, 0, {0xE8, 0x32}, 35},  // what does not fit is not written
    };
    for (const auto& c : cases) {
        Octets out = c.before;
        EXPECT_EQ(media::PackSeptets(out, "hello", c.startBit), c.endBit);
        EXPECT_EQ(out, c.after) << media::BytesToHex(out);
    }
}

struct UnpackCase {
    Octets octets;
    int header;
    std::string expected;
};

TEST(UnpackSeptets, StartBitFollowsTheHeaderLength) {
    const UnpackCase cases[] = {
        // After 7 header octets the text starts at bit 0, after 6 at bit 1; a septet read
        // past the data that spans two octets and is not printable becomes a space.
        {{0xE8, 0x32, 0x9B, 0xFD, 0x06}, 7, "hello "},
        {{0xE8, 0x32, 0x9B, 0xFD, 0x06}, 0, "hello "},
        {{0xD0, 0x65, 0x36, 0xFB, 0x0D}, 6, "hello "},
        {{0xE8, 0x32, 0x9B, 0xFD, 0x06, 0x00, 0x00}, 7, std::string("hello  \0", 8)},
        // Septets starting at bit 0 or 1 of an octet are kept as they are (here '@', 0x00);
        // those spanning two octets become spaces.
        {{0x00, 0x00, 0x00}, 14, std::string("\0", 1) + "   "},
        {{0x00, 0x00}, 6, std::string("\0\0 ", 3)},
        {{}, 7, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(media::UnpackSeptets(c.octets, c.header), c.expected) << media::BytesToHex(c.octets);
    }
}

TEST(UnpackSeptets, ReversesPackingForEveryHeaderLength) {
    const std::string text = "Hello, world! 123";
    for (int header = 0; header < 14; ++header) {
        const int fill = (7 - header % 7) % 7;
        Octets out((fill + 7 * text.size() + 7) / 8, 0);
        media::PackSeptets(out, text, fill);
        EXPECT_EQ(media::UnpackSeptets(out, header).substr(0, text.size()), text) << header;
    }
}

struct PduCase {
    const char* name;
    std::string smsc;
    int pidSwitch;
    std::string destination;
    int type;
    std::string expected;
    int length;
};

TEST(BuildSubmitPdu, Layout) {
    const Octets hello{0xE8, 0x32, 0x9B, 0xFD, 0x06};
    const PduCase cases[] = {
        {"plus numbers", "+79168999100", 0, "+79031234567", 129,
         "07919761989901F0" "1100" "0B919730214365F7" "0000AA05" "E8329BFD06", 19},
        {"national destination keeps the given type", "79168999100", 0, "89031234567", 161,
         "07819761989901F0" "1100" "0BA19830214365F7" "0000AA05" "E8329BFD06", 19},
        {"no destination", "+7916", 1, "", 129, "03919761" "1100" "0081" "7F00AA05" "E8329BFD06", 13},
        {"even digit count", "+79168999100", 1, "1234", 129,
         "07919761989901F0" "1100" "04812143" "7F00AA05" "E8329BFD06", 15},
    };
    for (const auto& c : cases) {
        const auto pdu = media::BuildSubmitPdu(hello, 5, 0, 0x7F, 0xAA, 0x11, c.type, c.destination, {c.smsc, c.pidSwitch});
        EXPECT_EQ(pdu.hex, c.expected) << c.name;
        EXPECT_EQ(pdu.tpduLength, c.length) << c.name;
        const int smscOctets = std::stoi(pdu.hex.substr(0, 2), nullptr, 16) + 1;
        EXPECT_EQ(static_cast<int>(pdu.hex.size()) / 2 - smscOctets, pdu.tpduLength) << c.name;
    }
}

// A character without a semi-octet would be packed as some digit and the message would go to
// another number: such a destination is refused, the allowed ones still pack.
TEST(BuildSubmitPdu, RefusesDestinationsThatAreNotDialStrings) {
    const Octets hello{0xE8, 0x32, 0x9B, 0xFD, 0x06};
    for (const char* bad : {"8903 123", "+7(903)1234567", "8903-1234", "abc", "1,2"}) {
        const auto pdu = media::BuildSubmitPdu(hello, 5, 0, 0, 0xAA, 0x11, 129, bad, {"+7916", 0});
        EXPECT_EQ(pdu.result, 8) << bad;
        EXPECT_TRUE(pdu.hex.empty()) << bad;
    }
    const auto pdu = media::BuildSubmitPdu(hello, 5, 0, 0, 0xAA, 0x11, 129, "*100#", {"+7916", 0});
    EXPECT_EQ(pdu.result, 0);
    EXPECT_EQ(pdu.hex.substr(12, 10), "05811A00FB");
}

}  // namespace
}  // namespace hd::test

#include "text/GsmAlphabet.h"

namespace hd::media {
namespace {

TEST(GsmAlphabet, BasicAndExtensionTablesBothWays) {
    const std::string text = "a@b$c_d{e}€ [x]~\\|^ £¥èΔ\r\n";
    const std::string septets = Utf8ToGsmSeptets(text);
    EXPECT_EQ(septets.substr(0, 6), std::string("a\x00" "b\x02" "c\x11", 6));
    EXPECT_EQ(septets.size(), 26u + 9u);  // 26 characters, 9 of them from the extension table
    EXPECT_EQ(GsmSeptetsToUtf8(septets), text);
    EXPECT_EQ(Utf8ToGsmSeptets("`Ж"), "'?");
    EXPECT_EQ(GsmSeptetCount(U'€'), 2);
    EXPECT_EQ(GsmSeptetCount(U'a'), 1);
    // An escape before a value without an extension reads as the basic character.
    EXPECT_EQ(GsmSeptetsToUtf8(std::string("\x1B" "A", 2)), "A");
}

}  // namespace
}  // namespace hd::media
