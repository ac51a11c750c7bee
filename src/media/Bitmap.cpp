/*
 * Converts bitmaps to the 16-bit pixel form and copies those pixels out as bytes or as 16-bit
 * words.
 */
#include "media/Bitmap.h"

namespace hd::media {

void ToRgb565(Bitmap& bitmap) {
    if (bitmap.format == Bitmap::Format::Rgb565) return;
    for (auto& pixel : bitmap.pixels) pixel = Rgb565(pixel);
    bitmap.format = Bitmap::Format::Rgb565;
}

std::size_t CopyRgb565Pixels(const Bitmap& bitmap, std::vector<std::uint8_t>& out) {
    out.reserve(out.size() + bitmap.pixels.size() * 2);
    for (const std::uint32_t pixel : bitmap.pixels) {
        // Low byte first, so 0xF800 is written as 00 F8.
        out.push_back(static_cast<std::uint8_t>(pixel & 0xff));
        out.push_back(static_cast<std::uint8_t>((pixel >> 8) & 0xff));
    }
    return bitmap.pixels.size() * 2;
}

std::vector<std::uint16_t> Rgb565Pixels(const Bitmap& bitmap) {
    std::vector<std::uint16_t> pixels;
    pixels.reserve(bitmap.pixels.size());
    // Keeps the low 16 bits, which hold the whole value only in the Rgb565 form.
    for (const std::uint32_t pixel : bitmap.pixels) pixels.push_back(static_cast<std::uint16_t>(pixel));
    return pixels;
}

}  // namespace hd::media
