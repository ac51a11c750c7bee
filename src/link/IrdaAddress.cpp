/*
 * Converts a four-byte device address to text and back, lowest byte first. Printable bytes stand
 * for themselves and the rest become '#' with three digits; trailing zero bytes are left out, so
 * the address 0 becomes an empty string and an empty string reads back as 0.
 */
#include "link/IrdaAddress.h"

#include <cstdio>

namespace hd::link {

std::string IrdaIDToString(std::uint32_t address) {
    int length = 4;
    while (length > 0 && ((address >> (8 * (length - 1))) & 0xFF) == 0) --length;
    std::string text;
    for (int i = 0; i < length; ++i) {
        const unsigned byte = (address >> (8 * i)) & 0xFF;
        if (byte >= '!' && byte <= '~' && byte != '#') {
            text += static_cast<char>(byte);
        } else {
            char unit[8];
            // Pads to three digits, so the byte '#' (35) becomes "#035" and 7 becomes "#007".
            std::snprintf(unit, sizeof unit, "#%.3u", byte);
            text += unit;
        }
    }
    return text;
}

std::optional<std::uint32_t> StringToIrDAID(std::string_view text) {
    std::uint32_t address = 0;
    int units = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        if (units == 4) return std::nullopt;
        unsigned byte = 0;
        const char c = text[i];
        if (c == '#') {
            // A '#' needs three more characters after it, all digits.
            if (i + 4 > text.size()) return std::nullopt;
            for (std::size_t k = 1; k <= 3; ++k) {
                const char d = text[i + k];
                if (d < '0' || d > '9') return std::nullopt;
                byte = byte * 10 + static_cast<unsigned>(d - '0');
            }
            // Three digits reach 999, so values such as "#300" are refused here.
            if (byte > 255) return std::nullopt;
            i += 4;
        } else {
            if (c < '!' || c > '~') return std::nullopt;
            byte = static_cast<unsigned char>(c);
            ++i;
        }
        // Each unit fills the next byte up, mirroring the lowest-first order of IrdaIDToString.
        address |= static_cast<std::uint32_t>(byte) << (8 * units);
        ++units;
    }
    return address;
}

}  // namespace hd::link
