#pragma once

#include "media/MediaKind.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace hd::phonefs {

struct PhoneFile;

inline constexpr std::uint8_t kItemFolder = 1;
inline constexpr std::uint8_t kItemFile = 2;

// A folder of the handset as the file manager shows it. Slot-based handsets have two: melodies
// and pictures, each with the kinds it takes and the store's figures.
struct PhoneFolder {
    std::string name;  // UTF-8, at most 99 bytes
    std::uint8_t kindByte = 0;
    std::array<media::MediaKind, 11> acceptedKinds{};
    int maxUploadSize = 0;         // bytes; 0 takes nothing
    std::uint8_t storeUsed = 0;    // the store query's first two values
    std::uint8_t storeSecond = 0;
    std::uint8_t mediaKind = 0;    // 4 melodies, 5 pictures
    int storeThird = 0;            // shown as used and free
    int storeFourth = 0;
    std::uint8_t operations = 0;
    bool camera = false;           // the photos of camera handsets: listed only, no command writes or deletes them
    std::vector<std::unique_ptr<PhoneFile>> files;

    bool Accepts(media::MediaKind kind) const;
};

}  // namespace hd::phonefs
