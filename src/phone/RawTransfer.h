#pragma once

#include "link/Link.h"

#include <cstdint>
#include <string_view>

namespace hd::phone {

// Byte-level reads and writes for the block transfers, which run outside the command exchange.

// One byte within the link's current read time-out; false when none came.
inline bool ReadByte(link::Link& link, char& c) {
    std::uint8_t byte = 0;
    std::size_t got = 0;
    if (!link.LinkRead(&byte, 1, got) || got == 0) return false;
    c = static_cast<char>(byte);
    return true;
}

// All of `bytes`, or false.
inline bool WriteAll(link::Link& link, std::string_view bytes) {
    std::size_t written = 0;
    return link.LinkWrite(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), written) &&
           written == bytes.size();
}

}  // namespace hd::phone
