#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace hd::media {

// Results of the one-character UTF-8 routines besides a length.
inline constexpr int kUtf8Illegal = -1;   // bad lead or continuation byte, overlong form, too big
inline constexpr int kUtf8TooFew = -2;    // decode: input ends inside the sequence; encode: no room

// Decodes one sequence of 1 to 6 bytes (the 31-bit form of RFC 2279) and returns its length,
// kUtf8Illegal or kUtf8TooFew. Lead bytes 0x80-0xC1 and 0xFE-0xFF are illegal; so are the
// overlong forms E0 <A0, F0 <90, F8 <88, FC <84. The length announced by the lead byte is
// checked against `available` before the continuation bytes are looked at.
int Utf8DecodeChar(const std::uint8_t* bytes, std::size_t available, std::uint32_t& codePoint);

// Encodes one code point (up to 0x7FFFFFFF) and returns its length; kUtf8Illegal above that,
// kUtf8TooFew with nothing written when `room` is smaller than the length.
int Utf8EncodeChar(std::uint32_t codePoint, std::uint8_t* out, std::size_t room);

// --- Between the handset's UTF-8 and our in-memory text ------------------------------------
// "Ansi" in these names is the in-memory text, which is UTF-8; the code page is only met at
// 8-bit boundaries (CodePage.h). The routines keep their byte contracts on top of that model.

// Handset UTF-8 -> in-memory text. Decodes until a zero byte, the end or the first bad sequence
// (stopping quietly, keeping what came before). At most `limit` - 1 characters (code points)
// are kept. Code points that are not Unicode scalar values (surrogates, above 0x10FFFF; the
// 31-bit form allows them) become U+FFFD; every other character arrives unchanged.
std::string Utf8ToAnsi(std::string_view utf8, std::size_t limit);

// Handset UTF-8 -> UCS-2 units (the same stop rules; a code point keeps its low 16 bits).
// Returns 2 x the number of units.
int Utf8ToUcs2(std::string_view utf8, std::u16string& out);

// In-memory text -> handset UTF-8: 0, or -1 when a character cannot be encoded (the text is
// not well-formed UTF-8); `out` is then empty. Stops at a zero byte like the C string it was.
int AnsiToUtf8(std::string_view text, std::string& out);
// Bytes of AnsiToUtf8's output, 0 when the conversion fails.
std::size_t Utf8Length(std::string_view text);

// Count of characters (code points) of well-formed UTF-8; malformed bytes count one each.
std::size_t Utf8CharCount(std::string_view utf8);
// The longest prefix of whole characters that fits in `maxBytes` bytes (field widths are byte
// limits of the encoding that crosses the wire or the file).
std::string_view Utf8TruncateBytes(std::string_view utf8, std::size_t maxBytes);

}  // namespace hd::media
