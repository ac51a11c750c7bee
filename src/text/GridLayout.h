#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace hd::media {

// The saved grid layout of the phonebook, message and call-history windows: 32 bytes whose
// meaning belongs to those windows; bytes 30-31 hold the CRC-16 (low byte first) of the record
// computed while they are zero. Stored in the settings ("GridData") as 64 hexadecimal digits.
inline constexpr std::size_t kGridLayoutSize = 32;
using GridLayoutRecord = std::array<std::uint8_t, kGridLayoutSize>;

// Fills in the CRC and gives the 64 upper-case hexadecimal digits.
std::string EncodeGridLayout(GridLayoutRecord record);
// The record, when the text is exactly 64 characters and the CRC matches; otherwise nothing.
std::optional<GridLayoutRecord> DecodeGridLayout(std::string_view text);

}  // namespace hd::media
