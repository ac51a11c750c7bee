/*
 * Checks the CRC-32 and CRC-16 routines against fixed inputs and values. Also checks that a
 * grid-layout record survives EncodeGridLayout and DecodeGridLayout, and that decoding refuses
 * text that is damaged, too short, too long or empty.
 */
#include "text/Checksum.h"
#include "text/GridLayout.h"

#include <gtest/gtest.h>

#include <string_view>

namespace hd::test {
namespace {

// Views the text's bytes in place; taking a string_view lets an input with an embedded zero byte
// keep its full length.
std::span<const std::uint8_t> Bytes(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

struct CrcCase {
    std::string_view input;
    std::uint32_t crc32;
    std::uint16_t crc16;
};

// A crc16 of 0 in a case means the CRC-16 is not checked for it, as for the pangram row.
TEST(Checksum, KnownValues) {
    const CrcCase cases[] = {
        {"", 0x00000000u, 0x55AA},
        {"123456789", 0xCBF43926u, 0x5FBF},
        {std::string_view("\0", 1), 0xD202EF8Du, 0x0A05},
        {"The quick brown fox jumps over the lazy dog", 0x414FA339u, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(media::Crc32(Bytes(c.input)), c.crc32) << c.input;
        if (c.crc16 != 0) {
            EXPECT_EQ(media::Crc16(Bytes(c.input)), c.crc16) << c.input;
        }
    }
}

// Bytes i*7+1 make each position of the record differ, so a shifted or swapped byte would fail the
// comparison; only the first 30 bytes are compared after decoding.
TEST(GridLayout, RoundTripsAndRejectsDamagedText) {
    media::GridLayoutRecord record{};
    for (std::size_t i = 0; i < record.size(); ++i) record[i] = static_cast<std::uint8_t>(i * 7 + 1);
    const std::string text = media::EncodeGridLayout(record);
    ASSERT_EQ(text.size(), 64u);
    // All-zero record: CRC-16 of 32 zero bytes is 0x87B8, stored low byte first.
    EXPECT_EQ(media::EncodeGridLayout({}), std::string(60, '0') + "B887");

    const auto back = media::DecodeGridLayout(text);
    ASSERT_TRUE(back.has_value());
    EXPECT_TRUE(std::equal(back->begin(), back->begin() + 30, record.begin()));

    std::string damaged = text;
    // Flipping a single character breaks the stored check value, and text of 63 or 65 characters
    // is refused before any check.
    damaged[5] = damaged[5] == '0' ? '1' : '0';
    EXPECT_FALSE(media::DecodeGridLayout(damaged).has_value());
    EXPECT_FALSE(media::DecodeGridLayout(text.substr(0, 63)).has_value());
    EXPECT_FALSE(media::DecodeGridLayout(text + "0").has_value());
    EXPECT_FALSE(media::DecodeGridLayout("").has_value());
}

}  // namespace
}  // namespace hd::test
