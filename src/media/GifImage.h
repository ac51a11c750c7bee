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

// A frame without a delay of its own is shown this long, as viewers do.
inline constexpr int kGifUnsetDelayMs = 100;
// How long each frame is shown, in order (frames without a delay: kGifUnsetDelayMs).
std::vector<int> GifFrameDelays(const GifImage& image);

// The one delay an animation that holds a single delay for all frames plays a GIF at: the mean of
// the frames' own delays (so the whole runs about as long), in whole steps of `stepMs` within
// [minMs, maxMs]. `changed` tells whether any frame is then shown for another time than its own,
// with the shortest and the longest of them, so the user can be told.
struct GifPace {
    int delayMs = 0;
    bool changed = false;
    int shortestMs = 0;
    int longestMs = 0;
};
GifPace OneDelayFor(const GifImage& image, int stepMs, int minMs, int maxMs);
// What to tell the user about a changed pace (Russian, or English where a language file is
// loaded): the GIF's own delays and the one every frame is shown for now.
std::string GifPaceNote(const GifPace& pace, bool russian);

// Reads a GIF file with its raw frames; false when the file is not a readable GIF with a frame.
bool ReadGif(const std::string& path, GifImage& image);
// The same from bytes already in memory.
bool ReadGifBytes(std::span<const std::uint8_t> bytes, GifImage& image);

}  // namespace hd::media
