/*
 * Converts the table editor's phone code cell between hexadecimal text and a 16-bit code.
 */
#include "translation/PhoneCharCode.h"

#include <cstdio>

namespace hd::translation {

std::optional<std::uint16_t> PhoneCharToCode(std::string_view phoneChar) {
    unsigned value = 0;
    // Each pass folds one digit pair into the value. "1234" gives 0x12, then 0x34, so 0x1234; a
    // fifth digit pushes the first pair out, so "12345" gives 0x3450.
    for (std::size_t i = 0; i < phoneChar.size(); i += 2) {
        unsigned pair = 0;
        for (std::size_t k = i; k < i + 2; ++k) {
            unsigned digit = 0;
            if (k < phoneChar.size()) {
                const char c = phoneChar[k];
                if (c >= '0' && c <= '9') digit = static_cast<unsigned>(c - '0');
                else if (c >= 'A' && c <= 'F') digit = static_cast<unsigned>(c - 'A' + 10);
                else if (c >= 'a' && c <= 'f') digit = static_cast<unsigned>(c - 'a' + 10);
                else return std::nullopt;
            }
            pair = pair * 16 + digit;
        }
        // Further pairs (wider codes) shift the earlier ones up, as digits do; the cell keeps two.
        value = (value << 8 | pair) & 0xFFFF;
    }
    return static_cast<std::uint16_t>(value);
}

std::string CodeToPhoneChar(std::uint16_t code) {
    char text[8];
    // %.2X pads to at least two digits, so 10 shows as 0A, while 0x1234 keeps all four digits.
    std::snprintf(text, sizeof text, "%.2X", static_cast<unsigned>(code));
    return text;
}

}  // namespace hd::translation
