#pragma once

#include <cstdint>
#include <string>

namespace hd::phonefs {

struct PhoneFolder;

// A file of the handset: a numbered slot on slot-based handsets.
struct PhoneFile {
    std::string name;  // UTF-8, at most 99 bytes
    std::uint8_t kindByte = 0;
    PhoneFolder* parent = nullptr;
    int slot = 0;
    int size = 0;
    std::string date;  // as the handset wrote it, at most 27 bytes; directory and camera lists only
};

}  // namespace hd::phonefs
