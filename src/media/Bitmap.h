#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace hd::media {

// A decoded picture. Pixels run row by row from the top, without padding. In Rgb24 form a pixel
// is 0xRRGGBB; in Rgb565 form it holds the 16-bit value (red 15-11, green 10-5, blue 4-0).
struct Bitmap {
    enum class Format { Rgb24, Rgb565 };
    int width = 0;
    int height = 0;
    Format format = Format::Rgb24;
    std::vector<std::uint32_t> pixels;

    Bitmap() = default;
    Bitmap(int w, int h, Format f, std::uint32_t fill = 0)
        : width(w), height(h), format(f), pixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), fill) {}

    std::uint32_t& At(int x, int y) { return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)]; }
    std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)]; }
};

// (R >> 3) << 11 | (G >> 2) << 5 | (B >> 3) of a 0xRRGGBB colour.
constexpr std::uint16_t Rgb565(std::uint32_t rgb) {
    const std::uint32_t r = (rgb >> 16) & 0xff;
    const std::uint32_t g = (rgb >> 8) & 0xff;
    const std::uint32_t b = rgb & 0xff;
    return static_cast<std::uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}

// Switches a bitmap to the 16-bit form, converting every pixel; one already in it is left alone.
void ToRgb565(Bitmap& bitmap);
// Appends width x 2 bytes per row (little-endian words, top row first) to `out` and returns
// width x height x 2. The bitmap must be in the 16-bit form.
std::size_t CopyRgb565Pixels(const Bitmap& bitmap, std::vector<std::uint8_t>& out);
// The 16-bit pixels of a bitmap in that form.
std::vector<std::uint16_t> Rgb565Pixels(const Bitmap& bitmap);

}  // namespace hd::media
