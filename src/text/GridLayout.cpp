/*
 * Seals and checks the grid layout record. A CRC-16 is computed over a copy with bytes 30-31
 * zeroed and stored in those bytes low byte first, and the record travels as hex text.
 */
#include "text/GridLayout.h"

#include "text/Checksum.h"
#include "text/TextRoutines.h"

#include <algorithm>

namespace hd::media {
namespace {

// The record is taken by value, so zeroing bytes 30-31 leaves the caller's record as it was.
std::uint16_t LayoutCrc(GridLayoutRecord record) {
    record[30] = 0;
    record[31] = 0;
    return Crc16(record);
}

}  // namespace

std::string EncodeGridLayout(GridLayoutRecord record) {
    const std::uint16_t crc = LayoutCrc(record);
    record[30] = static_cast<std::uint8_t>(crc & 0xFF);
    record[31] = static_cast<std::uint8_t>(crc >> 8);
    return BytesToHex(record);
}

std::optional<GridLayoutRecord> DecodeGridLayout(std::string_view text) {
    if (text.size() != kGridLayoutSize * 2) return std::nullopt;
    const auto bytes = HexToBytes(text, kGridLayoutSize);
    GridLayoutRecord record{};
    std::copy(bytes.begin(), bytes.end(), record.begin());
    const std::uint16_t stored = static_cast<std::uint16_t>(record[30] | (record[31] << 8));
    if (stored != LayoutCrc(record)) return std::nullopt;
    return record;
}

}  // namespace hd::media
