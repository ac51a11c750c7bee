#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace hd::link {

// A device address as text: each byte from '!' to '~' other than '#' stands for itself, any
// other byte is '#' and three decimal digits. Trailing zero bytes are not written.
std::string IrdaIDToString(std::uint32_t address);
// The reverse: up to four such units. nullopt for anything else (a stray '#', a value above
// 255, more than four units, a character outside '!'..'~').
std::optional<std::uint32_t> StringToIrDAID(std::string_view text);

}  // namespace hd::link
