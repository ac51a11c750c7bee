// Packed picture records checked byte for byte against cases worked out by hand.
#include "media/PicturePacker.h"

#include <gtest/gtest.h>

#include <vector>

namespace hd::media {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Appends a 16-bit colour low byte first, which is how palette entries and literal colours sit in
// a record.
void Colour(Bytes& b, std::uint16_t c) {
    b.push_back(static_cast<std::uint8_t>(c & 0xff));
    b.push_back(static_cast<std::uint8_t>(c >> 8));
}

// Takes pixels by value because PackPicture may rewrite them. It checks that the returned length
// equals the bytes appended to an empty buffer.
Bytes Pack(std::vector<std::uint16_t> pixels, std::uint16_t transparent = 0, bool hasTransparency = false) {
    Bytes out;
    const std::size_t length = PackPicture(pixels, transparent, hasTransparency, out);
    EXPECT_EQ(length, out.size());
    return out;
}

// 10000 pixels of one colour: 158 repeats of 63 (0xFF is 0xC0 | 63) cover 9954, and a last repeat
// of 46 covers the rest.
TEST(PackPicture, OneColourPictureIsRepeatsOf63AndAShorterLastRun) {
    Bitmap bitmap(100, 100, Bitmap::Format::Rgb24, 0x3366CC);
    Bytes out = PackFrameList({bitmap});
    Bytes expected = {100, 100, 255, 1, 1, 0, 0, 0, 0, 9, 1};
    Colour(expected, Rgb565(0x3366CC));
    for (int i = 0; i < 158; ++i) expected.insert(expected.end(), {0xFF, 0x00});  // 158 x 63 = 9954
    expected.insert(expected.end(), {0xC0 | 46, 0x00});
    // Bytes 5 and 6 hold the length after the 9-byte head, low byte first: 2 + 2 + 159 x 2 = 322.
    const std::uint32_t rest = static_cast<std::uint32_t>(expected.size() - 9);
    expected[5] = static_cast<std::uint8_t>(rest & 0xff);
    expected[6] = static_cast<std::uint8_t>(rest >> 8);
    EXPECT_EQ(rest, 322u);
    EXPECT_EQ(out, expected);
}

// 300 colours appear once each, so all counts tie. The palette takes the first 127 by appearance,
// and the other 173 go out as plain literals of at most 63 colours each.
TEST(PackPicture, MoreThan127ColoursKeepTheFirst127AndCodeTheRestAsColours) {
    std::vector<std::uint16_t> pixels;
    for (std::uint16_t c = 0; c < 300; ++c) pixels.push_back(static_cast<std::uint16_t>(0x1000 + c));
    // PackPicture leaves the 9-byte head as zeros; WriteFrameHead fills it later, as in the
    // composed test.
    Bytes expected(9, 0);
    expected.insert(expected.end(), {9, 127});
    for (std::uint16_t c = 0; c < 127; ++c) Colour(expected, static_cast<std::uint16_t>(0x1000 + c));
    for (int block = 0; block < 2; ++block) {  // palette literals of 63 indices each
        expected.push_back(0x40 | 63);
        for (int i = 0; i < 63; ++i) expected.push_back(static_cast<std::uint8_t>(block * 63 + i));
    }
    expected.insert(expected.end(), {0xC1, 126});  // its literal would stop at the next colour: a repeat
    std::uint16_t next = 0x1000 + 127;
    for (int length : {63, 63, 47}) {
        expected.push_back(static_cast<std::uint8_t>(length));  // 173 colours outside the palette
        for (int i = 0; i < length; ++i) Colour(expected, next++);
    }
    EXPECT_EQ(Pack(pixels), expected);
}

// A run of one is a two-byte repeat when the colour is in the palette. Otherwise it goes as a
// one-colour literal.
TEST(PackPicture, TiesGoToRepeatsForPaletteColoursAndToLiteralsForOthers) {
    // c0..c127 once each, then c0 again: c0 leads the palette, c127 is left out of it.
    std::vector<std::uint16_t> pixels;
    for (std::uint16_t c = 0; c < 128; ++c) pixels.push_back(static_cast<std::uint16_t>(0x2000 + c));
    pixels.push_back(0x2000);
    Bytes expected(9, 0);
    expected.insert(expected.end(), {9, 127});
    for (std::uint16_t c = 0; c < 127; ++c) Colour(expected, static_cast<std::uint16_t>(0x2000 + c));
    for (int block = 0; block < 2; ++block) {
        expected.push_back(0x40 | 63);
        for (int i = 0; i < 63; ++i) expected.push_back(static_cast<std::uint8_t>(block * 63 + i));
    }
    expected.insert(expected.end(), {0xC1, 126});  // palette colour, run 1 = literal 1
    expected.push_back(0x01);                       // other colour, run 1 = literal 1
    Colour(expected, 0x2000 + 127);
    expected.insert(expected.end(), {0xC1, 0});
    EXPECT_EQ(Pack(pixels), expected);
}

TEST(PackPicture, ExchangeSortOrdersEqualCountsAsItSwapsThem) {
    const std::uint16_t c1 = 0x0101, c2 = 0x0202, c3 = 0x0303, c4 = 0x0404;
    // Counts 1, 2, 2, 3 in order of appearance: the exchange sort ends with c3 before c2.
    const Bytes out = Pack({c1, c2, c3, c4, c2, c3, c4, c4});
    Bytes expected(9, 0);
    expected.insert(expected.end(), {9, 4});
    // Sorted by count: c4 (3), c3 and c2 (2), c1 (1). So c1 c2 c3 c4 c2 c3 become the six indices
    // 3 2 1 0 2 1 after 0x46.
    for (auto c : {c4, c3, c2, c1}) Colour(expected, c);
    // A palette literal stops before the closing pair c4 c4, which goes as a repeat.
    expected.insert(expected.end(), {0x46, 3, 2, 1, 0, 2, 1, 0xC2, 0});
    EXPECT_EQ(out, expected);
}

// The transparent colour takes slot zero, stored as 0x0001, and its pixels are rewritten to 1 in
// the caller's vector. The last pixel, already 1, is then coded as index 0 too.
TEST(PackPicture, TransparencyTakesSlotZeroAndRewritesThePixels) {
    const std::uint16_t t = 0x1234, a = 0x0F00, b = 0x00F0;
    std::vector<std::uint16_t> pixels = {t, t, a, b, a, 1};
    Bytes out;
    PackPicture(pixels, t, true, out);
    Bytes expected(9, 0);
    expected.insert(expected.end(), {9, 3, 0x01, 0x00, 0x00, 0x0F, 0xF0, 0x00, 0xC2, 0, 0x44, 1, 2, 1, 0});
    EXPECT_EQ(out, expected);
    EXPECT_EQ(pixels, (std::vector<std::uint16_t>{1, 1, a, b, a, 1}));
}

// 70 = 63 + 7, so the palette is slot zero alone, followed by 0xFF 0 and 0xC7 0.
TEST(PackPicture, AllTransparentFrameUsesSlotZeroOnly) {
    std::vector<std::uint16_t> pixels(70, 0x7777);
    Bytes out;
    PackPicture(pixels, 0x7777, true, out);
    const Bytes expected = {0, 0, 0, 0, 0, 0, 0, 0, 0, 9, 1, 0x01, 0x00, 0xFF, 0, 0xC7, 0};
    EXPECT_EQ(out, expected);
}

// A 2x2 frame at x 2 on a 3-wide target keeps only its first column. Of that column, (0,0) is
// transparent and leaves 0xAAAAAA, so only (2,1) changes.
TEST(PackPicture, ComposeSkipsTheFrameTransparentColourAndClips) {
    Bitmap target(3, 2, Bitmap::Format::Rgb24, 0xAAAAAA);
    Bitmap frame(2, 2, Bitmap::Format::Rgb24, 0x111111);
    frame.At(0, 0) = 0xFF00FF;  // transparent
    ComposeGifFrame(target, frame, 0xFF00FF, 2, 0);
    EXPECT_EQ(target.pixels, (std::vector<std::uint32_t>{0xAAAAAA, 0xAAAAAA, 0xAAAAAA, 0xAAAAAA, 0xAAAAAA, 0x111111}));
}

// The second frame's first pixel is transparent, so over the first frame only (3,1) turns blue.
// Both records are packed with the GIF-wide green as transparent, and slot zero is kept even where
// no green is left.
TEST(PackPicture, GifFramesArePackedAsTheRunningComposition) {
    GifImage gif;
    gif.screenWidth = 4;
    gif.screenHeight = 2;
    gif.transparent = 0x00FF00;
    GifFrame first;
    first.bitmap = Bitmap(4, 2, Bitmap::Format::Rgb24, 0xFF0000);
    first.bitmap.At(3, 1) = 0x00FF00;
    first.transparent = 0x00FF00;
    GifFrame second;
    second.bitmap = Bitmap(2, 1, Bitmap::Format::Rgb24, 0x0000FF);
    second.bitmap.At(0, 0) = 0x000000;  // this frame's transparent colour
    second.transparent = 0x000000;
    second.left = 2;
    second.top = 1;
    gif.frames = {first, second};
    const Bytes out = PackGifAnimation(gif);

    const std::uint16_t red = Rgb565(0xFF0000), blue = Rgb565(0x0000FF), green = Rgb565(0x00FF00);
    Bytes expected;
    std::vector<std::uint16_t> f1 = {red, red, red, red, red, red, red, green};
    PackPicture(f1, green, true, expected);
    WriteFrameHead(expected, 0, 4, 2, 2);
    // Records where the second record starts, so its head can be filled in at that offset.
    const std::size_t secondAt = expected.size();
    std::vector<std::uint16_t> f2 = {red, red, red, red, red, red, red, blue};
    PackPicture(f2, green, true, expected);
    WriteFrameHead(expected, secondAt, 4, 2, 2);
    EXPECT_EQ(out, expected);
    // First record by hand: palette {transparent, red}, 7 red then the transparent pixel.
    const Bytes firstRecord(out.begin(), out.begin() + static_cast<long>(secondAt));
    // Byte 5 holds 10, the 19 bytes minus the 9-byte head. Red is 0xF800 low byte first, then come
    // seven of index 1 and one of slot zero.
    const Bytes firstByHand = {4, 2, 255, 2, 1, 10, 0, 0, 0, 9, 2, 0x01, 0x00, 0x00, 0xF8, 0xC7, 1, 0xC1, 0};
    EXPECT_EQ(firstRecord, firstByHand);
}

}  // namespace
}  // namespace hd::media
