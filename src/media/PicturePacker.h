#pragma once

#include "media/AbmFile.h"
#include "media/Bitmap.h"
#include "media/GifImage.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace hd::media {

inline constexpr std::size_t kFrameHeadBytes = 9;
inline constexpr std::size_t kPaletteMax = 127;
inline constexpr std::uint16_t kTransparentValue = 1;  // palette slot 0 with transparency

// Appends one frame record with its first nine bytes zero (the caller's head), then 9, the
// palette size, the palette and the code stream; returns the record's length. With
// transparency every pixel equal to `transparent` is changed to the value 1 in `pixels`.
std::size_t PackPicture(std::span<std::uint16_t> pixels, std::uint16_t transparent, bool hasTransparency,
                        std::vector<std::uint8_t>& out);
// Fills in the head of the record that starts at `recordStart` and runs to the end of `out`.
void WriteFrameHead(std::vector<std::uint8_t>& out, std::size_t recordStart, int width, int height, int frameCount);

// Paints every pixel of `frame` that differs from `frameTransparent` onto `target` at
// (left + x, top + y); pixels outside the target are dropped.
void ComposeGifFrame(Bitmap& target, const Bitmap& frame, std::optional<std::uint32_t> frameTransparent, int left,
                     int top);
// The GIF as whole pictures: a running picture of the logical screen filled with `ground`, each
// frame painted over it in turn (its own transparent colour skipped), `each` called with the
// running picture after every frame. Packing, the preview and the animation editor all see a
// GIF through this one rule.
void ComposeGifFrames(const GifImage& gif, std::uint32_t ground,
                      const std::function<void(const Bitmap& running, std::size_t index)>& each);
// One record per GIF frame, each the running composition of the frames so far over the
// picture's transparent colour (so what no frame covers stays transparent); empty when the GIF
// has no frames.
std::vector<std::uint8_t> PackGifAnimation(const GifImage& gif);
// One record per bitmap, without transparency.
std::vector<std::uint8_t> PackFrameList(std::vector<Bitmap> frames);

}  // namespace hd::media
