/*
 * Reads GIF files, from a path or from bytes in memory, into a GifImage of raw frames, each
 * keeping its own rectangle, transparent colour and delay. Both readers first reset the image,
 * then pass a giflib handle to Decode. Decode walks the record stream itself and pairs each
 * graphic control block with the image that follows it. GifFrameDelays fills in unset delays,
 * OneDelayFor averages and rounds them to one delay, and GifPaceNote words that result for the
 * user.
 */
#include "media/GifImage.h"

#include <gif_lib.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace hd::media {
namespace {

// Packs entry `index` of the map as 0xRRGGBB. A missing map or an index outside 0..ColorCount-1
// gives 0 (black), so a stray index never reads past the colour table.
std::uint32_t ColorOf(const ColorMapObject* map, int index) {
    if (map == nullptr || index < 0 || index >= map->ColorCount) return 0;
    const GifColorType& c = map->Colors[index];
    return (static_cast<std::uint32_t>(c.Red) << 16) | (static_cast<std::uint32_t>(c.Green) << 8) | c.Blue;
}

// Deleter for the giflib handle: DGifCloseFile releases it and what giflib allocated for it. The
// error code it reports is dropped, since nothing more can be done at that point.
struct GifCloser {
    void operator()(GifFileType* gif) const {
        int error = 0;
        DGifCloseFile(gif, &error);
    }
};

// giflib's reader over bytes in memory: never hands out more than is left.
struct MemorySource {
    std::span<const std::uint8_t> bytes;
    // Offset of the next byte to hand out; only ReadFromMemory advances it.
    std::size_t at = 0;
};

int ReadFromMemory(GifFileType* gif, GifByteType* out, int wanted) {
    auto* source = static_cast<MemorySource*>(gif->UserData);
    if (wanted <= 0) return 0;
    // Copies the lesser of what giflib asks for and what is left. Near the end giflib gets a short
    // count and at the end 0, never bytes past the span.
    const std::size_t n = std::min(static_cast<std::size_t>(wanted), source->bytes.size() - source->at);
    std::copy_n(source->bytes.data() + source->at, n, out);
    source->at += n;
    return static_cast<int>(n);
}

// Reads the records one by one rather than letting giflib keep every raster: a frame or screen
// larger than kMaxGifPixels (a few bytes of header can claim 65535 x 65535) is refused before
// anything is allocated for it. A damaged tail still leaves the frames read whole before it; a
// file without a frame is no picture.
bool Decode(std::unique_ptr<GifFileType, GifCloser> gif, GifImage& image) {
    // Null when giflib could not open or recognise the source.
    if (!gif) return false;
    // Widened before multiplying so 65535 x 65535 cannot overflow int. A screen this large refuses
    // the whole picture before any frame is read.
    if (static_cast<long long>(gif->SWidth) * gif->SHeight > kMaxGifPixels) return false;
    image.screenWidth = gif->SWidth;
    image.screenHeight = gif->SHeight;
    image.background = ColorOf(gif->SColorMap, gif->SBackGroundColor);
    long long pixelsKept = 0;
    // The graphic control block read since the last frame, if any.
    GraphicsControlBlock control{};
    bool hasControl = false;
    // One raster is reused for every frame, and assign resizes and zeroes it per frame.
    std::vector<GifPixelType> raster;
    bool more = true;
    while (more) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif.get(), &type) == GIF_ERROR) break;
        if (type == IMAGE_DESC_RECORD_TYPE) {
            if (DGifGetImageDesc(gif.get()) == GIF_ERROR) break;
            const GifImageDesc& desc = gif->Image;
            const long long count = static_cast<long long>(desc.Width) * desc.Height;
            // An empty or oversized frame ends the read but keeps the earlier frames. So does a
            // frame that would take the kept total past four screens' worth (4 x 2048 x 2048
            // pixels).
            if (desc.Width <= 0 || desc.Height <= 0 || count > kMaxGifPixels || pixelsKept + count > kMaxGifPixels * 4)
                break;
            raster.assign(static_cast<std::size_t>(count), 0);
            bool whole = true;
            if (desc.Interlace) {
                // Rows come in four passes: every 8th from 0, every 8th from 4, every 4th from 2, every 2nd from 1.
                static constexpr int kFirst[] = {0, 4, 2, 1};
                static constexpr int kStep[] = {8, 8, 4, 2};
                // Each row is written at y * Width, so the raster ends up top to bottom whatever
                // the pass order.
                for (int pass = 0; pass < 4 && whole; ++pass)
                    for (int y = kFirst[pass]; y < desc.Height && whole; y += kStep[pass])
                        whole = DGifGetLine(gif.get(), raster.data() + static_cast<std::size_t>(y) * desc.Width,
                                            desc.Width) != GIF_ERROR;
            } else {
                // A non-interlaced frame arrives row after row, so the whole raster is read in one
                // call.
                whole = DGifGetLine(gif.get(), raster.data(), static_cast<int>(count)) != GIF_ERROR;
            }
            // A frame cut short is dropped, not kept half filled.
            if (!whole) break;
            // A frame's own colour map takes precedence; otherwise the global one is used, and
            // without either every pixel becomes 0.
            const ColorMapObject* map = desc.ColorMap != nullptr ? desc.ColorMap : gif->SColorMap;
            GifFrame frame;
            frame.left = desc.Left;
            frame.top = desc.Top;
            frame.bitmap = Bitmap(desc.Width, desc.Height, Bitmap::Format::Rgb24);
            for (std::size_t p = 0; p < raster.size(); ++p) frame.bitmap.pixels[p] = ColorOf(map, raster[p]);
            if (hasControl) {
                // The transparent index is resolved through this frame's map, so frames with
                // different maps each keep their own transparent colour.
                if (control.TransparentColor != NO_TRANSPARENT_COLOR)
                    frame.transparent = ColorOf(map, control.TransparentColor);
                // GIF delays count hundredths of a second: a DelayTime of 5 becomes 50 ms.
                frame.delayMs = control.DelayTime * 10;
            }
            // Cleared after every frame, so a control block never carries over. A frame without
            // one keeps delay 0 and no transparent colour.
            hasControl = false;
            pixelsKept += count;
            image.frames.push_back(std::move(frame));
        } else if (type == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* block = nullptr;
            if (DGifGetExtension(gif.get(), &code, &block) == GIF_ERROR) break;
            // A graphic control block applies to the next frame.
            if (code == GRAPHICS_EXT_FUNC_CODE && block != nullptr && block[0] >= 4 &&
                DGifExtensionToGCB(block[0], block + 1, &control) == GIF_OK)
                hasControl = true;
            // The remaining sub-blocks must be read until block comes back null before the next
            // record type can be read. A failure here ends the loop with the frames kept so far.
            while (block != nullptr) {
                if (DGifGetExtensionNext(gif.get(), &block) == GIF_ERROR) {
                    more = false;
                    break;
                }
            }
        } else if (type == TERMINATE_RECORD_TYPE) {
            more = false;
        }
    }
    // Reached on the terminator, on any error or on a refused frame. The result is accepted only
    // if at least one whole frame was read.
    if (image.frames.empty()) return false;
    image.transparent = image.frames.front().transparent;
    return true;
}

}  // namespace

bool ReadGif(const std::string& path, GifImage& image) {
    // Reset first so nothing of an earlier picture survives.
    image = GifImage{};
    int error = 0;
    return Decode(std::unique_ptr<GifFileType, GifCloser>(DGifOpenFileName(path.c_str(), &error)), image);
}

bool ReadGifBytes(std::span<const std::uint8_t> bytes, GifImage& image) {
    image = GifImage{};
    MemorySource source{bytes};
    int error = 0;
    // `source` lives on this stack frame while giflib reads through it. Decode owns the handle and
    // closes it before returning, so the handle never outlives the source.
    return Decode(std::unique_ptr<GifFileType, GifCloser>(DGifOpen(&source, ReadFromMemory, &error)), image);
}

std::vector<int> GifFrameDelays(const GifImage& image) {
    std::vector<int> delays;
    delays.reserve(image.frames.size());
    for (const GifFrame& frame : image.frames)
        delays.push_back(frame.delayMs > 0 ? frame.delayMs : kGifUnsetDelayMs);
    return delays;
}

GifPace OneDelayFor(const GifImage& image, int stepMs, int minMs, int maxMs) {
    GifPace pace;
    const std::vector<int> delays = GifFrameDelays(image);
    // With no frames or a non-positive step, the default pace is returned: delay 0, changed false.
    if (delays.empty() || stepMs <= 0) return pace;
    long long total = 0;
    for (const int delay : delays) total += delay;
    const long long mean = total / static_cast<long long>(delays.size());
    // Rounds the mean to the nearest step, halves up. For delays 100, 100 and 250: mean 150, (150
    // + 50) / 100 * 100 = 200, then clamped to [minMs, maxMs].
    const long long stepped = (mean + stepMs / 2) / stepMs * stepMs;
    pace.delayMs = static_cast<int>(std::clamp<long long>(stepped, minMs, maxMs));
    const auto [shortest, longest] = std::minmax_element(delays.begin(), delays.end());
    pace.shortestMs = *shortest;
    pace.longestMs = *longest;
    // True as soon as any frame's own delay differs from the chosen one; with the example above,
    // 100 and 250 against 200.
    pace.changed = pace.shortestMs != pace.delayMs || pace.longestMs != pace.delayMs;
    return pace;
}

std::string GifPaceNote(const GifPace& pace, bool russian) {
    // Equal shortest and longest print one value, otherwise a range.
    const bool uneven = pace.longestMs != pace.shortestMs;
    const std::string shortest = std::to_string(pace.shortestMs);
    const std::string longest = std::to_string(pace.longestMs);
    const std::string now = std::to_string(pace.delayMs);
    if (russian) {
        // The Russian text carries the same sentence as the English one below.
        const std::string own = uneven ? "от " + shortest + " до " + longest : shortest;
        return "GIF показывает кадры по " + own +
               " мс; анимация ABM хранит одну задержку для всех кадров (от 100 до 1000 мс, шаг 100): "
               "каждый кадр будет показан " +
               now + " мс.";
    }
    const std::string own = uneven ? shortest + " to " + longest : shortest;
    return "The GIF shows its frames for " + own +
           " ms; an ABM animation holds one delay for all frames (100 to 1000 ms in steps of 100): "
           "each frame is shown for " +
           now + " ms.";
}

}  // namespace hd::media
