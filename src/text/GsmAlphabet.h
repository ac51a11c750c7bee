#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace hd::media {

// The GSM 7-bit default alphabet and its extension table (reached by the escape septet 0x1B).
// Septet values are kept one per byte, ready for PackSeptets and as UnpackSeptets gives them.

// UTF-8 text to septets. Characters of the extension table take two septets; a character the
// alphabet lacks becomes '?' (the grave accent becomes the apostrophe, its nearest neighbour).
std::string Utf8ToGsmSeptets(std::string_view utf8);
// Septets to UTF-8; an escape before a value the extension table lacks reads as the basic
// character, as receivers do.
std::string GsmSeptetsToUtf8(std::string_view septets);
// The septets packed in `octets` from bit `startBit` on, seven bits each, least significant bit
// first; only whole septets count. Unlike UnpackSeptets nothing is replaced: every septet value
// stays as it was sent.
std::string UnpackGsmSeptets(const std::uint8_t* octets, std::size_t count, int startBit);
// Septets one UTF-8 character (code point) needs: 1, or 2 for the extension table.
int GsmSeptetCount(std::uint32_t codePoint);

}  // namespace hd::media
