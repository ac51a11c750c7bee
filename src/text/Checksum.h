#pragma once

#include <cstdint>
#include <span>

namespace hd::media {

// CRC-32 as in ISO-HDLC and zip (reflected 0xEDB88320, start 0xFFFFFFFF, final complement);
// guards media and file-system transfer blocks.
std::uint32_t Crc32(std::span<const std::uint8_t> bytes);

// Reflected 0x8408, start 0x55AA, no final complement; guards the saved grid layouts only.
std::uint16_t Crc16(std::span<const std::uint8_t> bytes);

}  // namespace hd::media
