/*
 * Two checksums over byte spans: a table-driven CRC-32 whose 256-entry table is built at compile
 * time, and a bitwise CRC-16 that needs no table.
 */
#include "text/Checksum.h"

#include <array>

namespace hd::media {
namespace {

constexpr std::array<std::uint32_t, 256> MakeCrc32Table() {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t b = 0; b < 256; ++b) {
        std::uint32_t c = b;
        // Each entry is the CRC of one byte alone, after eight reflected shift-and-xor steps.
        for (int k = 0; k < 8; ++k) c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
        table[b] = c;
    }
    return table;
}

constexpr auto kCrc32Table = MakeCrc32Table();

}  // namespace

std::uint32_t Crc32(std::span<const std::uint8_t> bytes) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const std::uint8_t b : bytes) crc = kCrc32Table[(crc ^ b) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

std::uint16_t Crc16(std::span<const std::uint8_t> bytes) {
    std::uint16_t crc = 0x55AA;
    for (const std::uint8_t b : bytes) {
        crc ^= b;
        for (int k = 0; k < 8; ++k) crc = (crc & 1) ? static_cast<std::uint16_t>((crc >> 1) ^ 0x8408) : crc >> 1;
    }
    // There is no final complement, so an empty span returns the start value 0x55AA.
    return crc;
}

}  // namespace hd::media
