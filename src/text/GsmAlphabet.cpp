/*
 * Converts between UTF-8 text and GSM 7-bit septets held one per byte. Encoding looks each code
 * point up first in the 128-entry basic table, whose index is the septet value, then in the
 * extension table, which costs an escape septet plus the entry's own value; decoding reverses that
 * lookup. UnpackGsmSeptets reads raw septets out of packed octets without any mapping, and
 * GsmSeptetCount reuses the encoder to size one character.
 */
#include "text/GsmAlphabet.h"

#include "text/Utf8.h"

#include <array>

namespace hd::media {
namespace {

// Marks an extension-table character; its own slot in kBasic is never used to encode.
constexpr std::uint8_t kEscape = 0x1B;

constexpr std::array<char16_t, 128> kBasic = {
    u'@',  u'£',  u'$',  u'¥',  u'è',  u'é',  u'ù',  u'ì',  u'ò',  u'Ç',  u'\n', u'Ø',  u'ø',  u'\r', u'Å',  u'å',
    u'Δ',  u'_',  u'Φ',  u'Γ',  u'Λ',  u'Ω',  u'Π',  u'Ψ',  u'Σ',  u'Θ',  u'Ξ',  u'\x1B', u'Æ', u'æ', u'ß', u'É',
    u' ',  u'!',  u'"',  u'#',  u'¤',  u'%',  u'&',  u'\'', u'(',  u')',  u'*',  u'+',  u',',  u'-',  u'.',  u'/',
    u'0',  u'1',  u'2',  u'3',  u'4',  u'5',  u'6',  u'7',  u'8',  u'9',  u':',  u';',  u'<',  u'=',  u'>',  u'?',
    u'¡',  u'A',  u'B',  u'C',  u'D',  u'E',  u'F',  u'G',  u'H',  u'I',  u'J',  u'K',  u'L',  u'M',  u'N',  u'O',
    u'P',  u'Q',  u'R',  u'S',  u'T',  u'U',  u'V',  u'W',  u'X',  u'Y',  u'Z',  u'Ä',  u'Ö',  u'Ñ',  u'Ü',  u'§',
    u'¿',  u'a',  u'b',  u'c',  u'd',  u'e',  u'f',  u'g',  u'h',  u'i',  u'j',  u'k',  u'l',  u'm',  u'n',  u'o',
    u'p',  u'q',  u'r',  u's',  u't',  u'u',  u'v',  u'w',  u'x',  u'y',  u'z',  u'ä',  u'ö',  u'ñ',  u'ü',  u'à'};

struct Extension {
    std::uint8_t septet;
    char16_t character;
};
constexpr std::array<Extension, 10> kExtension = {{{0x0A, u'\f'},
                                                   {0x14, u'^'},
                                                   {0x28, u'{'},
                                                   {0x29, u'}'},
                                                   {0x2F, u'\\'},
                                                   {0x3C, u'['},
                                                   {0x3D, u'~'},
                                                   {0x3E, u']'},
                                                   {0x40, u'|'},
                                                   {0x65, u'€'}}};

// The buffer is larger than the longest sequence Utf8EncodeChar writes; a code point it refuses
// appends nothing.
void AppendUtf8(std::string& out, std::uint32_t codePoint) {
    std::uint8_t buffer[8];
    const int n = Utf8EncodeChar(codePoint, buffer, sizeof buffer);
    if (n > 0) out.append(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(n));
}

// The septets of one character: basic value, escape + extension value, or none.
int Encode(std::uint32_t cp, std::uint8_t& first, std::uint8_t& second) {
    // This is checked before the lookups, so the grave accent costs one septet like the
    // apostrophe.
    if (cp == u'`') cp = u'\'';
    for (std::size_t i = 0; i < kBasic.size(); ++i) {
        // Skipping the escape index keeps a U+001B in the text from being written as a bare
        // escape; it then finds no extension entry and gets 0.
        if (i != kEscape && kBasic[i] == cp) {
            first = static_cast<std::uint8_t>(i);
            return 1;
        }
    }
    for (const auto& e : kExtension) {
        if (e.character == cp) {
            first = kEscape;
            second = e.septet;
            return 2;
        }
    }
    return 0;
}

}  // namespace

std::string UnpackGsmSeptets(const std::uint8_t* octets, std::size_t count, int startBit) {
    std::string out;
    const std::size_t bits = count * 8;
    // Only whole septets are read: with count 2 and startBit 0 there are 16 bits, and septets
    // start at bits 0 and 7, while one at 14 would need bit 20.
    for (std::size_t bit = static_cast<std::size_t>(startBit); bit + 7 <= bits; bit += 7) {
        unsigned value = 0;
        for (int k = 0; k < 7; ++k) {
            const std::size_t at = bit + static_cast<std::size_t>(k);
            if ((octets[at / 8] >> (at % 8)) & 1) value |= 1u << k;
        }
        out.push_back(static_cast<char>(value));
    }
    return out;
}

int GsmSeptetCount(std::uint32_t codePoint) {
    std::uint8_t a = 0, b = 0;
    const int n = Encode(codePoint, a, b);
    // An unknown character still takes one septet, since the encoder writes '?' for it.
    return n == 0 ? 1 : n;
}

std::string Utf8ToGsmSeptets(std::string_view utf8) {
    std::string out;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(utf8.data());
    std::size_t i = 0;
    while (i < utf8.size()) {
        std::uint32_t cp = 0;
        const int n = Utf8DecodeChar(bytes + i, utf8.size() - i, cp);
        // A malformed or cut-off sequence costs one byte and becomes '?', so decoding resumes at
        // the next byte.
        if (n <= 0) {
            cp = u'?';
            i += 1;
        } else {
            i += static_cast<std::size_t>(n);
        }
        std::uint8_t first = 0, second = 0;
        const int count = Encode(cp, first, second);
        if (count == 0) {
            out.push_back('?');
            continue;
        }
        out.push_back(static_cast<char>(first));
        if (count == 2) out.push_back(static_cast<char>(second));
    }
    return out;
}

std::string GsmSeptetsToUtf8(std::string_view septets) {
    std::string out;
    for (std::size_t i = 0; i < septets.size(); ++i) {
        // Masking to seven bits keeps every index inside kBasic, whatever the high bit of the
        // byte.
        const auto s = static_cast<std::uint8_t>(septets[i] & 0x7F);
        if (s == kEscape && i + 1 < septets.size()) {
            const auto next = static_cast<std::uint8_t>(septets[i + 1] & 0x7F);
            // The escape and its follower are consumed together. A follower with no extension
            // entry reads as its basic character, or as a space if it is another escape.
            ++i;
            bool found = false;
            for (const auto& e : kExtension) {
                if (e.septet == next) {
                    AppendUtf8(out, e.character);
                    found = true;
                    break;
                }
            }
            if (!found) AppendUtf8(out, next == kEscape ? u' ' : kBasic[next]);
            continue;
        }
        // A lone escape at the end of the input also reads as a space.
        AppendUtf8(out, s == kEscape ? u' ' : kBasic[s]);
    }
    return out;
}

}  // namespace hd::media
