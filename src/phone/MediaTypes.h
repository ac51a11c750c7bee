#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace hd::phone {

// The two slot stores of the older handsets.
inline constexpr int kMediaMelody = 4;
inline constexpr int kMediaPicture = 5;

struct MediaItem {
    int kind = 0;
    int slot = 0;      // from 1
    std::string name;  // UTF-8, at most 49 bytes as the handset sent it
    int size = 0;      // 0 when the handset gave none
};

// The store query: used, then three values generation-1 handsets add (free slots, used and
// free bytes on the handsets seen so far).
struct MediaStoreInfo {
    int used = 0;
    int second = 0;
    int third = 0;
    int fourth = 0;
};

// A picture to upload: what the header command announces, and the bytes to send instead of the
// file when the picture was converted.
struct MediaUploadInfo {
    int typeCode = 0;
    int frameCount = 1;
    int width = 0;
    int height = 0;
    int bitsPerPixel = 16;
    int extra = 0;
    int reserved = 0;
    bool hasPrepared = false;
    std::vector<std::uint8_t> prepared;
    int size = 0;  // set by the upload: the bytes announced
};

// Long media work reports (1, total) once, then (2, 0) after each step.
inline constexpr int kProgressTotal = 1;
inline constexpr int kProgressStep = 2;
using MediaProgress = std::function<void(int stage, int value)>;

}  // namespace hd::phone
