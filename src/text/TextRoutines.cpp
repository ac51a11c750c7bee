/*
 * Small text helpers: hex conversion in both directions, byte-pair swapping, character-class tests
 * for hex text, phone numbers and Russian letters, and the delimiter tokenizer used by the import
 * and export conversions. HexToBytes reverses BytesToHex only for upper-case text.
 */
#include "text/TextRoutines.h"

#include "text/Utf8.h"

namespace hd::media {
namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    // Lower-case and non-hex characters read as 0, so "1a" gives 0x10.
    return 0;
}

constexpr std::string_view kDelimiters = " .,;:/-";

}  // namespace

std::vector<std::uint8_t> HexToBytes(std::string_view text, std::size_t n) {
    std::vector<std::uint8_t> out(n, 0);
    for (std::size_t i = 0; i < n; ++i) {
        const int high = 2 * i < text.size() ? HexValue(text[2 * i]) : 0;
        const int low = 2 * i + 1 < text.size() ? HexValue(text[2 * i + 1]) : 0;
        out[i] = static_cast<std::uint8_t>(high << 4 | low);
    }
    return out;
}

std::string BytesToHex(std::span<const std::uint8_t> bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (const std::uint8_t b : bytes) {
        out.push_back(kDigits[b >> 4]);
        out.push_back(kDigits[b & 0x0F]);
    }
    return out;
}

void SwapBytePairs(std::span<std::uint8_t> buffer) {
    for (std::size_t i = 0; i + 1 < buffer.size(); i += 2) std::swap(buffer[i], buffer[i + 1]);
}

bool IsHexText(std::string_view text) {
    for (const char c : text) {
        const bool hex = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
        if (!hex) return false;
    }
    return true;
}

bool IsPhoneNumber(std::string_view text) {
    if (!text.empty()) {
        const auto first = text.find_first_not_of(' ');
        // Text of spaces only is refused, while the empty text goes on to pass as a number.
        if (first == std::string_view::npos) return false;
        text.remove_prefix(first);
    }
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    return text.find_first_not_of("0123456789*#") == std::string_view::npos;
}

bool HasRussianLetter(std::string_view utf8) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(utf8.data());
    std::size_t left = utf8.size();
    while (left > 0) {
        std::uint32_t codePoint = 0;
        const int n = Utf8DecodeChar(p, left, codePoint);
        // The range 0x0410-0x044F covers the 64 letters А-я; Ё and ё lie outside it and are tested
        // apart.
        if (n > 0 && ((codePoint >= 0x0410 && codePoint <= 0x044F) || codePoint == 0x0401 || codePoint == 0x0451)) {
            return true;
        }
        // A malformed byte is stepped over one at a time.
        const std::size_t step = n > 0 ? static_cast<std::size_t>(n) : 1;
        p += step;
        left -= step;
    }
    return false;
}

std::optional<std::string_view> NextToken(std::string_view text, std::string_view& token, char& delimiter) {
    // With "  ab,c", start is 2 and the delimiter found at 4 is ','. The token is "  ab" and "c"
    // is returned.
    const auto start = text.find_first_not_of(kDelimiters);
    const auto at = start == std::string_view::npos ? std::string_view::npos : text.find_first_of(kDelimiters, start);
    // Text made only of delimiters, or with none after the start, becomes the last token.
    if (at == std::string_view::npos) {
        token = text;
        delimiter = '\0';
        return std::nullopt;
    }
    token = text.substr(0, at);
    delimiter = text[at];
    return text.substr(at + 1);
}

}  // namespace hd::media
