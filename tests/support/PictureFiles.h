#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace hd::test {

// Small picture files written byte by byte for tests: no decoder of ours is involved.

// 24-bit uncompressed BMP; pixels 0xRRGGBB, top row first.
bool WriteBmp24(const std::string& path, int width, int height, const std::vector<std::uint32_t>& pixels);

struct GifFrameSpec {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> indices;  // width x height, top row first
    int transparentIndex = -1;
    int delayCs = 10;
    bool interlaced = false;
};
// A GIF with one global palette (its size is padded to a power of two).
bool WriteGif(const std::string& path, int screenWidth, int screenHeight, const std::vector<std::uint32_t>& palette,
              const std::vector<GifFrameSpec>& frames);

// An animated GIF written by ImageMagick (an encoder other than ours and giflib's): one 8 x 8
// frame of a plain colour per delay, each with its own delay in hundredths of a second.
bool WriteGifByImageMagick(const std::string& path, const std::vector<int>& delaysCs);

}  // namespace hd::test
