#pragma once

#include "media/Bitmap.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace hd::media {

// One frame of a GIF as stored: its own rectangle on the logical screen and its own
// transparent colour.
struct GifFrame {
    Bitmap bitmap;  // Rgb24, the frame's rectangle only
    int left = 0;
    int top = 0;
    std::optional<std::uint32_t> transparent;  // 0xRRGGBB of the transparent index
    int delayMs = 0;
};

struct GifImage {
    int screenWidth = 0;
    int screenHeight = 0;
    std::uint32_t background = 0;  // 0xRRGGBB of the background index, black without a global map
    // The picture's transparent colour: the first frame's.
    std::optional<std::uint32_t> transparent;
    std::vector<GifFrame> frames;
};

// The largest logical screen or frame read, in pixels; all frames together may hold four times
// as many. Larger pictures are refused (screen) or end the read (frames).
inline constexpr long long kMaxGifPixels = 2048LL * 2048LL;

// Reads a GIF file with its raw frames; false when the file is not a readable GIF with a frame.
bool ReadGif(const std::string& path, GifImage& image);
// The same from bytes already in memory.
bool ReadGifBytes(std::span<const std::uint8_t> bytes, GifImage& image);

}  // namespace hd::media
