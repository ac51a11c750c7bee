#pragma once

#include <cstdint>

namespace hd::media {

// Little-endian fields of the program's own files, read and written byte by byte so that the
// layout does not depend on the machine.

inline unsigned Read16(const char* p) {
    return static_cast<unsigned char>(p[0]) | (static_cast<unsigned>(static_cast<unsigned char>(p[1])) << 8);
}

inline std::uint32_t Read32(const char* p) {
    return Read16(p) | (static_cast<std::uint32_t>(Read16(p + 2)) << 16);
}

inline void Write16(char* p, unsigned value) {
    p[0] = static_cast<char>(value & 0xFF);
    p[1] = static_cast<char>((value >> 8) & 0xFF);
}

inline void Write32(char* p, std::uint32_t value) {
    Write16(p, value & 0xFFFF);
    Write16(p + 2, value >> 16);
}

}  // namespace hd::media
