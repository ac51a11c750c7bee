#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace hd::translation {

// The table editor's phone code cell: hexadecimal digits read in pairs, the first digit of a
// pair the high nibble and a missing second digit 0 ("A" is 160, "0A" is 10, "" is 0). Letters
// may be in either case. nullopt when a character is not a hexadecimal digit.
std::optional<std::uint16_t> PhoneCharToCode(std::string_view phoneChar);
// The code as the editor shows it: two upper-case hexadecimal digits.
std::string CodeToPhoneChar(std::uint16_t code);

}  // namespace hd::translation
