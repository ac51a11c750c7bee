/*
 * Decodes and encodes UTF-8 one sequence at a time, and builds conversions and measures on those
 * two primitives. Utf8DecodeChar and Utf8EncodeChar accept the five- and six-byte forms, so
 * callers that need Unicode scalar values filter them with IsScalarValue. Utf8ToAnsi and
 * Utf8ToUcs2 share DecodeUntilStop and end quietly at a zero byte or a bad sequence. AnsiToUtf8
 * instead rejects the whole text on the first bad sequence.
 */
#include "text/Utf8.h"

namespace hd::media {
namespace {

// Decodes one sequence per the stop rules shared by Utf8ToAnsi and Utf8ToUcs2: a zero byte, the
// end of the input or a bad sequence ends the text. Calls `take` with each code point.
template <typename Take>
void DecodeUntilStop(std::string_view utf8, Take take) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(utf8.data());
    std::size_t left = utf8.size();
    while (left > 0 && *p != 0) {
        std::uint32_t codePoint = 0;
        const int n = Utf8DecodeChar(p, left, codePoint);
        // A bad or cut-off sequence ends the text without error; what was taken so far stays.
        if (n < 0) return;
        // The callback returning false is how Utf8ToAnsi stops at its limit.
        if (!take(codePoint)) return;
        p += n;
        left -= static_cast<std::size_t>(n);
    }
}

void Append(std::string& out, std::uint32_t codePoint) {
    // Six bytes fit the longest form Utf8EncodeChar writes.
    std::uint8_t bytes[6];
    const int n = Utf8EncodeChar(codePoint, bytes, sizeof bytes);
    if (n > 0) out.append(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(n));
}

bool IsScalarValue(std::uint32_t codePoint) {
    return codePoint <= 0x10FFFF && (codePoint < 0xD800 || codePoint > 0xDFFF);
}

}  // namespace

int Utf8DecodeChar(const std::uint8_t* bytes, std::size_t available, std::uint32_t& codePoint) {
    if (available == 0) return kUtf8TooFew;
    const std::uint8_t lead = bytes[0];
    if (lead < 0x80) {
        codePoint = lead;
        return 1;
    }
    int length = 0;
    std::uint32_t value = 0;
    std::uint8_t minSecond = 0x80;  // second bytes below this are overlong forms
    // Bytes 0x80-0xBF are continuation bytes, and 0xC0-0xC1 could only start overlong two-byte
    // forms, so all of them are refused as leads.
    if (lead < 0xC2) {
        return kUtf8Illegal;
    } else if (lead < 0xE0) {
        length = 2;
        value = lead & 0x1F;
    } else if (lead < 0xF0) {
        length = 3;
        value = lead & 0x0F;
        // E0 80 80 would be an overlong zero, hence the higher floor for the second byte.
        if (lead == 0xE0) minSecond = 0xA0;
    } else if (lead < 0xF8) {
        length = 4;
        value = lead & 0x07;
        if (lead == 0xF0) minSecond = 0x90;
    } else if (lead < 0xFC) {
        length = 5;
        value = lead & 0x03;
        if (lead == 0xF8) minSecond = 0x88;
    } else if (lead < 0xFE) {
        length = 6;
        value = lead & 0x01;
        if (lead == 0xFC) minSecond = 0x84;
    } else {
        return kUtf8Illegal;
    }
    if (available < static_cast<std::size_t>(length)) return kUtf8TooFew;
    if (bytes[1] < minSecond) return kUtf8Illegal;
    for (int i = 1; i < length; ++i) {
        const std::uint8_t b = bytes[i];
        if (b < 0x80 || b > 0xBF) return kUtf8Illegal;
        // For C3 A9, value starts as 3, then (3 << 6) | 0x29 gives 0xE9.
        value = (value << 6) | (b & 0x3F);
    }
    codePoint = value;
    return length;
}

int Utf8EncodeChar(std::uint32_t codePoint, std::uint8_t* out, std::size_t room) {
    int length = 0;
    if (codePoint < 0x80) {
        length = 1;
    } else if (codePoint < 0x800) {
        length = 2;
    } else if (codePoint < 0x10000) {
        length = 3;
    } else if (codePoint < 0x200000) {
        length = 4;
    } else if (codePoint < 0x4000000) {
        length = 5;
    } else if (codePoint <= 0x7FFFFFFF) {
        length = 6;
    } else {
        return kUtf8Illegal;
    }
    if (room < static_cast<std::size_t>(length)) return kUtf8TooFew;
    if (length == 1) {
        out[0] = static_cast<std::uint8_t>(codePoint);
        return 1;
    }
    static constexpr std::uint8_t kLeadMarks[7] = {0, 0, 0xC0, 0xE0, 0xF0, 0xF8, 0xFC};
    // Continuation bytes are filled from the end: 0xE9 gives A9, leaving 3, and the lead becomes
    // C3.
    for (int i = length - 1; i > 0; --i) {
        out[i] = static_cast<std::uint8_t>(0x80 | (codePoint & 0x3F));
        codePoint >>= 6;
    }
    out[0] = static_cast<std::uint8_t>(kLeadMarks[length] | codePoint);
    return length;
}

std::string Utf8ToAnsi(std::string_view utf8, std::size_t limit) {
    std::string out;
    if (limit == 0) return out;
    std::size_t kept = 0;
    DecodeUntilStop(utf8, [&](std::uint32_t codePoint) {
        // The output holds at most limit - 1 code points: limit 3 keeps two.
        if (kept + 1 >= limit) return false;
        // Surrogates and values above 0x10FFFF, which the decoder lets through, become U+FFFD.
        Append(out, IsScalarValue(codePoint) ? codePoint : 0xFFFD);
        ++kept;
        return true;
    });
    return out;
}

int Utf8ToUcs2(std::string_view utf8, std::u16string& out) {
    out.clear();
    DecodeUntilStop(utf8, [&](std::uint32_t codePoint) {
        out.push_back(static_cast<char16_t>(codePoint & 0xFFFF));
        return true;
    });
    return static_cast<int>(out.size() * 2);
}

int AnsiToUtf8(std::string_view text, std::string& out) {
    out.clear();
    // Only the text before the first zero byte is read.
    const auto end = text.find('\0');
    if (end != std::string_view::npos) text = text.substr(0, end);
    const auto* p = reinterpret_cast<const std::uint8_t*>(text.data());
    std::size_t left = text.size();
    while (left > 0) {
        std::uint32_t codePoint = 0;
        const int n = Utf8DecodeChar(p, left, codePoint);
        // One bad sequence or non-scalar value empties out and fails the whole text.
        if (n < 0 || !IsScalarValue(codePoint)) {
            out.clear();
            return -1;
        }
        Append(out, codePoint);
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return 0;
}

std::size_t Utf8Length(std::string_view text) {
    std::string out;
    // Gives the UTF-8 byte length after validation; invalid text and empty text both give 0.
    return AnsiToUtf8(text, out) == 0 ? out.size() : 0;
}

std::size_t Utf8CharCount(std::string_view utf8) {
    std::size_t count = 0;
    const auto* p = reinterpret_cast<const std::uint8_t*>(utf8.data());
    std::size_t left = utf8.size();
    while (left > 0) {
        std::uint32_t codePoint = 0;
        const int n = Utf8DecodeChar(p, left, codePoint);
        // Each malformed byte counts as one character.
        const std::size_t step = n > 0 ? static_cast<std::size_t>(n) : 1;
        p += step;
        left -= step;
        ++count;
    }
    return count;
}

std::string_view Utf8TruncateBytes(std::string_view utf8, std::size_t maxBytes) {
    if (utf8.size() <= maxBytes) return utf8;
    std::size_t cut = maxBytes;
    // Back off continuation bytes so no character is split.
    while (cut > 0 && (static_cast<std::uint8_t>(utf8[cut]) & 0xC0) == 0x80) --cut;
    return utf8.substr(0, cut);
}

}  // namespace hd::media
