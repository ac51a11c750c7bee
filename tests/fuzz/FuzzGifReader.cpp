// The GIF reader on arbitrary bytes, then the packer over what it accepts: every frame it keeps
// holds the pixels its size announces, and packing never reads outside them.
#include <cstdint>
#include <span>

#include "media/GifImage.h"
#include "media/PicturePacker.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    hd::media::GifImage image;
    if (!hd::media::ReadGifBytes(std::span<const std::uint8_t>(data, size), image)) return 0;
    std::size_t pixels = 0;
    for (const auto& frame : image.frames) {
        const auto& b = frame.bitmap;
        if (b.width <= 0 || b.height <= 0 ||
            b.pixels.size() != static_cast<std::size_t>(b.width) * static_cast<std::size_t>(b.height))
            __builtin_trap();
        pixels += b.pixels.size();
    }
    // The packer composes frames on the logical screen; keep the work per input small.
    if (pixels <= 1u << 16 && static_cast<long>(image.screenWidth) * image.screenHeight <= 1L << 16)
        hd::media::PackGifAnimation(image);
    return 0;
}
