#include "media/GifImage.h"

#include <gif_lib.h>

#include <algorithm>
#include <memory>

namespace hd::media {
namespace {

std::uint32_t ColorOf(const ColorMapObject* map, int index) {
    if (map == nullptr || index < 0 || index >= map->ColorCount) return 0;
    const GifColorType& c = map->Colors[index];
    return (static_cast<std::uint32_t>(c.Red) << 16) | (static_cast<std::uint32_t>(c.Green) << 8) | c.Blue;
}

struct GifCloser {
    void operator()(GifFileType* gif) const {
        int error = 0;
        DGifCloseFile(gif, &error);
    }
};

// giflib's reader over bytes in memory: never hands out more than is left.
struct MemorySource {
    std::span<const std::uint8_t> bytes;
    std::size_t at = 0;
};

int ReadFromMemory(GifFileType* gif, GifByteType* out, int wanted) {
    auto* source = static_cast<MemorySource*>(gif->UserData);
    if (wanted <= 0) return 0;
    const std::size_t n = std::min(static_cast<std::size_t>(wanted), source->bytes.size() - source->at);
    std::copy_n(source->bytes.data() + source->at, n, out);
    source->at += n;
    return static_cast<int>(n);
}

bool Decode(std::unique_ptr<GifFileType, GifCloser> gif, GifImage& image) {
    if (!gif) return false;
    // A damaged tail still leaves the frames read before it; a file without a frame is no picture.
    DGifSlurp(gif.get());
    if (gif->ImageCount <= 0 || gif->SavedImages == nullptr) return false;
    image.screenWidth = gif->SWidth;
    image.screenHeight = gif->SHeight;
    image.background = ColorOf(gif->SColorMap, gif->SBackGroundColor);
    for (int i = 0; i < gif->ImageCount; ++i) {
        const SavedImage& saved = gif->SavedImages[i];
        const GifImageDesc& desc = saved.ImageDesc;
        if (saved.RasterBits == nullptr || desc.Width <= 0 || desc.Height <= 0) break;
        const ColorMapObject* map = desc.ColorMap != nullptr ? desc.ColorMap : gif->SColorMap;
        GifFrame frame;
        frame.left = desc.Left;
        frame.top = desc.Top;
        frame.bitmap = Bitmap(desc.Width, desc.Height, Bitmap::Format::Rgb24);
        const std::size_t count = static_cast<std::size_t>(desc.Width) * static_cast<std::size_t>(desc.Height);
        for (std::size_t p = 0; p < count; ++p) frame.bitmap.pixels[p] = ColorOf(map, saved.RasterBits[p]);
        GraphicsControlBlock gcb{};
        if (DGifSavedExtensionToGCB(gif.get(), i, &gcb) == GIF_OK) {
            if (gcb.TransparentColor != NO_TRANSPARENT_COLOR) frame.transparent = ColorOf(map, gcb.TransparentColor);
            frame.delayMs = gcb.DelayTime * 10;
        }
        image.frames.push_back(std::move(frame));
    }
    if (image.frames.empty()) return false;
    image.transparent = image.frames.front().transparent;
    return true;
}

}  // namespace

bool ReadGif(const std::string& path, GifImage& image) {
    image = GifImage{};
    int error = 0;
    return Decode(std::unique_ptr<GifFileType, GifCloser>(DGifOpenFileName(path.c_str(), &error)), image);
}

bool ReadGifBytes(std::span<const std::uint8_t> bytes, GifImage& image) {
    image = GifImage{};
    MemorySource source{bytes};
    int error = 0;
    return Decode(std::unique_ptr<GifFileType, GifCloser>(DGifOpen(&source, ReadFromMemory, &error)), image);
}

}  // namespace hd::media
