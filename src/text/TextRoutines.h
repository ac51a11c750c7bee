#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace hd::media {

// n bytes from 2n characters, high nibble first. Only '0'-'9' and 'A'-'F' count; any other
// character (lower-case letters too) and any character missing from a short text count as 0.
std::vector<std::uint8_t> HexToBytes(std::string_view text, std::size_t n);
// 2n upper-case hexadecimal digits, high nibble first.
std::string BytesToHex(std::span<const std::uint8_t> bytes);
// Swaps the two bytes of every 16-bit unit (UCS-2 byte order); an odd last byte stays.
void SwapBytePairs(std::span<std::uint8_t> buffer);

// True when every character is 0-9, A-F or a-f; the empty text is true.
bool IsHexText(std::string_view text);
// Leading spaces skipped (spaces only: false), one '+' skipped, then only "0123456789*#".
// The empty text and a lone '+' are true; a space after the number is false.
bool IsPhoneNumber(std::string_view text);
// True when the (UTF-8) text holds any of the 66 Russian letters А-я, Ё, ё.
bool HasRussianLetter(std::string_view utf8);

// The tokenizer of the import and export text conversions. Delimiters: space . , ; : / -
// Leading delimiters only move where the search starts; the token runs from the start of the
// text (leading delimiters included) to the earliest delimiter after that point, which is
// reported, and the rest after it is returned. Without a following delimiter the token is the
// whole text, `delimiter` is '\0' and nothing is returned.
std::optional<std::string_view> NextToken(std::string_view text, std::string_view& token, char& delimiter);

}  // namespace hd::media
