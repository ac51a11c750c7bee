/*
 * Turns pictures into frame records: a nine-byte head, the byte 9, a palette of up to 127 RGB565
 * colours and a run-length code stream. PackPicture counts colours, keeps the most frequent ones
 * as the palette and codes each stretch of pixels as a repeat or a literal, of palette indices or
 * of whole colours. It leaves the head zero, and WriteFrameHead must be called afterwards to fill
 * it, once the record's length is known. ComposeGifFrames turns a GIF's partial frames into whole
 * pictures, and both animation packers call PackPicture then WriteFrameHead once per frame.
 */
#include "media/PicturePacker.h"

#include <algorithm>

namespace hd::media {
namespace {

// Counts live in the low six bits of a code byte, so no run or literal covers more than 63 pixels.
constexpr std::size_t kMaxCount = 63;

struct Entry {
    std::uint16_t colour;
    std::uint32_t count;
};

// Index of each colour in the palette kept, -1 for colours coded as literal colours.
class PaletteIndex {
public:
    // 65536 slots, one per possible RGB565 value, so every lookup is a direct index.
    explicit PaletteIndex(const std::vector<Entry>& palette) : m_index(65536, -1) {
        for (std::size_t i = 0; i < palette.size(); ++i) m_index[palette[i].colour] = static_cast<int>(i);
    }
    int operator()(std::uint16_t colour) const { return m_index[colour]; }

private:
    std::vector<int> m_index;
};

// Two bytes, low byte first.
void PutColour(std::vector<std::uint8_t>& out, std::uint16_t colour) {
    out.push_back(static_cast<std::uint8_t>(colour & 0xff));
    out.push_back(static_cast<std::uint8_t>(colour >> 8));
}

// How many pixels from p on a literal of p's kind covers: it stops before a pixel of the other
// kind and before a pair of equal pixels, which codes shorter as a repeat.
std::size_t LiteralLength(std::span<const std::uint16_t> px, std::size_t p, const PaletteIndex& index) {
    const bool paletteKind = index(px[p]) >= 0;
    std::size_t covered = 1;
    std::uint16_t last = px[p];
    // Stops at 63, at the end of the pixels, or at the first pixel that breaks the literal.
    for (std::size_t q = p + 1; covered < kMaxCount && q < px.size(); ++q) {
        const std::uint16_t c = px[q];
        if (c == last) {
            // Example: A B C C gives covered 3 at the second C, then 2, so the literal is A B and
            // C C is left for a repeat.
            --covered;  // the pair starts at the pixel before
            break;
        }
        if ((index(c) >= 0) != paletteKind) break;
        last = c;
        ++covered;
    }
    return std::min({covered, kMaxCount, px.size() - p});
}

}  // namespace

std::size_t PackPicture(std::span<std::uint16_t> pixels, std::uint16_t transparent, bool hasTransparency,
                        std::vector<std::uint8_t>& out) {
    const std::size_t start = out.size();
    // Counting: colours enter in order of first appearance.
    std::vector<Entry> table;
    std::vector<int> slot(65536, -1);
    if (hasTransparency) {
        // The transparent value takes slot 0 before counting, and the sort below starts after it,
        // so it stays at palette index 0.
        table.push_back({kTransparentValue, 1});
        slot[kTransparentValue] = 0;
    }
    for (auto& pixel : pixels) {
        // Transparent pixels are rewritten in the caller's buffer, so the code stream below sees
        // the value 1.
        if (hasTransparency && pixel == transparent) {
            pixel = kTransparentValue;
            continue;
        }
        if (slot[pixel] < 0) {
            slot[pixel] = static_cast<int>(table.size());
            table.push_back({pixel, 0});
        }
        ++table[static_cast<std::size_t>(slot[pixel])].count;
    }
    // The exchange sort (not a stable sort: it decides which of equal counts comes first).
    for (std::size_t i = hasTransparency ? 1 : 0; i < table.size(); ++i) {
        for (std::size_t j = i + 1; j < table.size(); ++j) {
            if (table[i].count < table[j].count) std::swap(table[i], table[j]);
        }
    }
    // Colours beyond 127 get index -1 and are coded as whole two-byte colours.
    if (table.size() > kPaletteMax) table.resize(kPaletteMax);

    // Reserves the head as zeros for WriteFrameHead.
    out.resize(start + kFrameHeadBytes, 0);
    out.push_back(9);
    out.push_back(static_cast<std::uint8_t>(table.size()));
    for (const Entry& e : table) PutColour(out, e.colour);

    const PaletteIndex index(table);
    const std::span<const std::uint16_t> px(pixels.data(), pixels.size());
    std::size_t p = 0;
    while (p < px.size()) {
        const std::uint16_t v = px[p];
        std::size_t run = 1;
        while (run < kMaxCount && p + run < px.size() && px[p + run] == v) ++run;
        const int k = index(v);
        // A run of two or more is always coded as a repeat, so the literal is only measured for a
        // lone pixel.
        const std::size_t literal = run >= 2 ? 0 : LiteralLength(px, p, index);
        if (k >= 0) {
            if (run >= literal) {
                // Code bytes: the top two bits give the kind and the low six the count. 0xC0 is a
                // palette repeat followed by one index; a run of 5 at index 3 gives 0xC5 0x03.
                out.push_back(static_cast<std::uint8_t>(0xC0 | run));
                out.push_back(static_cast<std::uint8_t>(k));
                p += run;
            } else {
                // 0x40 is a palette literal: the count, then one index byte per pixel.
                out.push_back(static_cast<std::uint8_t>(0x40 | literal));
                for (std::size_t i = 0; i < literal; ++i) out.push_back(static_cast<std::uint8_t>(index(px[p + i])));
                p += literal;
            }
        } else {
            // A lone colour not in the palette costs three bytes either way; the tie goes to the
            // literal.
            if (run > literal) {
                // 0x80 is a colour repeat: the count, then the colour once.
                out.push_back(static_cast<std::uint8_t>(0x80 | run));
                PutColour(out, v);
                p += run;
            } else {
                // Top bits 00 is a colour literal: the count, then each colour in two bytes.
                out.push_back(static_cast<std::uint8_t>(literal));
                for (std::size_t i = 0; i < literal; ++i) PutColour(out, px[p + i]);
                p += literal;
            }
        }
    }
    return out.size() - start;
}

void WriteFrameHead(std::vector<std::uint8_t>& out, std::size_t recordStart, int width, int height, int frameCount) {
    // Length of everything after the head: the marker byte, palette size, palette and code stream.
    const std::uint32_t rest = static_cast<std::uint32_t>(out.size() - recordStart - kFrameHeadBytes);
    std::uint8_t* head = out.data() + recordStart;
    // Only the low byte of width, height and frame count is stored; byte 2 is 255 and byte 4 is 1,
    // then the length in four bytes, low byte first.
    head[0] = static_cast<std::uint8_t>(width & 0xff);
    head[1] = static_cast<std::uint8_t>(height & 0xff);
    head[2] = 255;
    head[3] = static_cast<std::uint8_t>(frameCount & 0xff);
    head[4] = 1;
    for (int i = 0; i < 4; ++i) head[5 + i] = static_cast<std::uint8_t>((rest >> (8 * i)) & 0xff);
}

void ComposeGifFrame(Bitmap& target, const Bitmap& frame, std::optional<std::uint32_t> frameTransparent, int left,
                     int top) {
    for (int y = 0; y < frame.height; ++y) {
        const int ty = top + y;
        // Rows and columns outside the target are skipped one by one, so frames hanging off any
        // edge clip instead of wrapping.
        if (ty < 0 || ty >= target.height) continue;
        for (int x = 0; x < frame.width; ++x) {
            const int tx = left + x;
            if (tx < 0 || tx >= target.width) continue;
            const std::uint32_t colour = frame.At(x, y);
            if (frameTransparent && colour == *frameTransparent) continue;
            target.At(tx, ty) = colour;
        }
    }
}

void ComposeGifFrames(const GifImage& gif, std::uint32_t ground,
                      const std::function<void(const Bitmap& running, std::size_t index)>& each) {
    if (gif.screenWidth <= 0 || gif.screenHeight <= 0) return;
    // The running picture is never cleared between frames, so each frame is painted over
    // everything before it.
    Bitmap running(gif.screenWidth, gif.screenHeight, Bitmap::Format::Rgb24, ground);
    for (std::size_t k = 0; k < gif.frames.size(); ++k) {
        const GifFrame& frame = gif.frames[k];
        ComposeGifFrame(running, frame.bitmap, frame.transparent, frame.left, frame.top);
        each(running, k);
    }
}

std::vector<std::uint8_t> PackGifAnimation(const GifImage& gif) {
    std::vector<std::uint8_t> out;
    if (gif.frames.empty() || gif.screenWidth <= 0 || gif.screenHeight <= 0) return out;
    const int frameCount = static_cast<int>(gif.frames.size());
    // The running picture covers the logical screen, so every record has the size the upload
    // announces; what the first frame leaves open is transparent (or background).
    ComposeGifFrames(gif, gif.transparent.value_or(gif.background), [&](const Bitmap& running, std::size_t) {
        // A copy, because `running` is reused for the next frame and must stay in 24-bit colour.
        Bitmap converted = running;
        ToRgb565(converted);
        std::vector<std::uint16_t> pixels = Rgb565Pixels(converted);
        const std::size_t recordStart = out.size();
        // The transparent colour is converted to RGB565 the same way as the pixels, so areas
        // filled with the ground match it and become palette slot 0.
        PackPicture(pixels, gif.transparent ? Rgb565(*gif.transparent) : 0, gif.transparent.has_value(), out);
        // Must follow PackPicture, since the head records the length PackPicture just appended.
        WriteFrameHead(out, recordStart, running.width, running.height, frameCount);
    });
    return out;
}

// Taken by value, so converting each bitmap to RGB565 in place leaves the caller's bitmaps
// untouched.
std::vector<std::uint8_t> PackFrameList(std::vector<Bitmap> frames) {
    std::vector<std::uint8_t> out;
    const int frameCount = static_cast<int>(frames.size());
    for (Bitmap& frame : frames) {
        ToRgb565(frame);
        std::vector<std::uint16_t> pixels = Rgb565Pixels(frame);
        const std::size_t recordStart = out.size();
        PackPicture(pixels, 0, false, out);
        WriteFrameHead(out, recordStart, frame.width, frame.height, frameCount);
    }
    return out;
}

}  // namespace hd::media
