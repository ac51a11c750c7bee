// The UTF-8 decoder and the conversions built on it: every decoded sequence re-encodes to the
// same bytes (no overlong form is accepted), and what reaches memory is always well-formed.
#include "text/CodePage.h"
#include "text/TextRoutines.h"
#include "text/Utf8.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Each byte offset is tried as a start, so decoding also begins in the middle of characters;
    // offsets that give an illegal or truncated sequence are skipped.
    for (std::size_t at = 0; at < size; ++at) {
        std::uint32_t codePoint = 0;
        const int n = hd::media::Utf8DecodeChar(data + at, size - at, codePoint);
        if (n == hd::media::kUtf8Illegal || n == hd::media::kUtf8TooFew) continue;
        // A decoded length must lie between 1 and 6 and fit in the bytes left after the offset.
        if (n < 1 || n > 6 || static_cast<std::size_t>(n) > size - at) __builtin_trap();
        std::uint8_t out[6];
        // Re-encoding must give back the same length, and the loop below then compares the bytes
        // themselves.
        if (hd::media::Utf8EncodeChar(codePoint, out, sizeof out) != n) __builtin_trap();
        for (int i = 0; i < n; ++i) {
            if (out[i] != data[at + i]) __builtin_trap();
        }
    }

    const std::string input(reinterpret_cast<const char*>(data), size);
    // The first byte picks a limit from 0 to 15. A nonzero limit allows at most limit - 1
    // characters, so 5 allows 4; with 0 the count is not checked.
    const std::size_t limit = size > 0 ? data[0] % 16 : 0;
    const std::string text = hd::media::Utf8ToAnsi(input, limit);
    std::string again;
    if (hd::media::AnsiToUtf8(text, again) != 0 || again != text) __builtin_trap();
    if (limit > 0 && hd::media::Utf8CharCount(text) > limit - 1) __builtin_trap();
    if (hd::media::Utf8Length(text) != text.size()) __builtin_trap();

    std::u16string units;
    // The return value must equal the UCS-2 result's size in bytes, two per unit.
    if (hd::media::Utf8ToUcs2(input, units) != static_cast<int>(units.size() * 2)) __builtin_trap();

    std::string bytes;
    hd::media::Utf8ToCodePage(input, bytes);
    std::string roundTrip;
    // Whatever CodePageToUtf8 makes of arbitrary bytes must pass AnsiToUtf8 with code 0.
    if (hd::media::AnsiToUtf8(hd::media::CodePageToUtf8(input), roundTrip) != 0) __builtin_trap();

    std::string_view token;
    char delimiter = 0;
    std::optional<std::string_view> rest = std::string_view(input);
    while (rest) {
        // Each step must leave a strictly shorter rest, which proves the loop ends.
        const std::size_t before = rest->size();
        rest = hd::media::NextToken(*rest, token, delimiter);
        if (rest && rest->size() >= before) __builtin_trap();
    }
    // Runs only so that a crash would show; the result is not checked.
    hd::media::HasRussianLetter(input);
    return 0;
}
