// EMS user data built from pictures, and what the view makes of received user data.
#include "media/qt/QtImageDecoder.h"
#include "messages/EmsBuilder.h"
#include "messages/EmsView.h"
#include "support/PictureFiles.h"
#include "support/TestFolder.h"
#include "text/GsmPdu.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace hd::test {
namespace {

using media::Bitmap;
using messages::EmsItem;

// A black-and-white picture with a black frame around a white inside.
Bitmap Framed(int width, int height) {
    // A white background (0xFFFFFF) with a one-pixel black border, so the top, bottom and middle
    // rows give known bit patterns.
    Bitmap b(width, height, Bitmap::Format::Rgb24, 0xFFFFFF);
    for (int x = 0; x < width; ++x) b.At(x, 0) = b.At(x, height - 1) = 0;
    for (int y = 0; y < height; ++y) b.At(0, y) = b.At(width - 1, y) = 0;
    return b;
}

// Each test gets a fresh folder with the hd_ems_ prefix for the files it writes, plus the Qt
// decoder that ClassifyPicture reads them with.
class EmsFiles : public ::testing::Test {
protected:
    std::string Path(const char* name) const { return (dir / name).string(); }
    test::TestFolder dir{"hd_ems_"};
    media::QtImageDecoder decoder;
};

TEST(EmsBuild, PicturesOfEachSize) {
    std::vector<std::uint8_t> ud;
    ASSERT_EQ(messages::BuildEmsPicture(Framed(32, 32), ud), 0);
    EXPECT_EQ(ud.size(), 132u);
    // A 32 x 32 picture fills 128 octets. Element 16 with length 129 (position plus bitmap) at
    // position 0 gives a header length of 131, and 132 octets in all.
    EXPECT_EQ((std::vector<int>{ud[0], ud[1], ud[2], ud[3]}), (std::vector<int>{131, 16, 129, 0}));
    ASSERT_EQ(messages::BuildEmsPicture(Framed(16, 16), ud), 0);
    // A 16 x 16 picture uses element 17 and 32 bitmap octets.
    EXPECT_EQ(ud[1], 17);
    EXPECT_EQ(ud.size(), 3u + 1u + 32u);

    // 20 x 10 pads to 24 columns: 2 blank on the left, 2 on the right.
    ASSERT_EQ(messages::BuildEmsPicture(Framed(20, 10), ud), 0);
    // Element 18 carries position, width in octets and height. 24 columns make 3 octets and 10
    // rows make 30 bitmap octets, so the element length is 3 + 30.
    EXPECT_EQ((std::vector<int>{ud[1], ud[2], ud[4], ud[5]}), (std::vector<int>{18, 3 + 30, 3, 10}));
    // Black pixels are 1 bits, so columns 2 to 21 of the top row are set: 00111111 11111111
    // 11111100.
    EXPECT_EQ((std::vector<int>{ud[6], ud[7], ud[8]}), (std::vector<int>{0x3F, 0xFF, 0xFC}));  // top row
    // Middle rows set only the border columns 2 and 21: 0x20 in the first octet and 0x04 in the
    // third.
    EXPECT_EQ((std::vector<int>{ud[9], ud[10], ud[11]}), (std::vector<int>{0x20, 0x00, 0x04}));  // a middle row
    EXPECT_EQ(ud.size(), 36u);

    EXPECT_EQ(messages::BuildEmsPicture(Framed(40, 40), ud), base::rc::kImageTooLarge);
}

TEST(EmsBuild, OperatorLogoCarriesItsNetwork) {
    std::vector<std::uint8_t> ud;
    ASSERT_EQ(messages::BuildOperatorLogo(Framed(72, 14), 250, 1, ud), 0);
    ASSERT_EQ(ud.size(), 140u);
    // The logo starts with a 16-bit port header: element 5, length 4, destination 0x1582 (5506),
    // origin 0. Then come the network codes, 0x00, width 72, height 14 and depth 1. The 126 bitmap
    // octets bring the total to 140.
    EXPECT_EQ(std::vector<std::uint8_t>(ud.begin(), ud.begin() + 14),
              (std::vector<std::uint8_t>{0x06, 0x05, 0x04, 0x15, 0x82, 0x00, 0x00, 0x52, 0xF0, 0x10, 0x00, 72, 14, 0x01}));
    ASSERT_EQ(messages::BuildOperatorLogo(Framed(72, 14), 255, 99, ud), 0);
    // Codes are written in swapped BCD. Country 255 gives 0x52 then 0xF5, with a filler nibble,
    // and network 99 gives 0x99. Likewise 250 and 1 gave 0x52 0xF0 0x10.
    EXPECT_EQ((std::vector<int>{ud[7], ud[8], ud[9]}), (std::vector<int>{0x52, 0xF5, 0x99}));
    // One message holds 140 octets: a 64 x 16 logo needs 142 and is refused.
    EXPECT_EQ(messages::BuildOperatorLogo(Framed(64, 16), 250, 1, ud), 123);  // 142 octets
    // A network code of three digits does not fit the logo's field.
    EXPECT_EQ(messages::BuildOperatorLogo(Framed(72, 14), 250, 100, ud), 8);
    // A four-digit country code is refused with the same result.
    EXPECT_EQ(messages::BuildOperatorLogo(Framed(72, 14), 1000, 1, ud), 8);
}

TEST_F(EmsFiles, ClassifyingFiles) {
    struct Case {
        const char* name;
        int width, height, frames;
        base::ResultCode result;
    };
    // Each case writes a GIF of the given size and frame count, alternating the palette index
    // between frames. Two 16 x 16 frames pass and five are too many. A 24 x 16 animation is too
    // large, while a single 40 x 20 frame fits.
    for (const Case c : {Case{"a.gif", 16, 16, 2, 0}, Case{"b.gif", 24, 16, 3, base::rc::kImageTooLarge},
                         Case{"c.gif", 16, 16, 5, base::rc::kTooManyFrames}, Case{"d.gif", 40, 20, 1, 0},
                         Case{"e.gif", 40, 40, 1, base::rc::kImageTooLarge}}) {
        std::vector<GifFrameSpec> frames;
        for (int k = 0; k < c.frames; ++k)
            frames.push_back({0, 0, c.width, c.height, std::vector<std::uint8_t>(static_cast<std::size_t>(c.width * c.height), k % 2), -1, 10});
        ASSERT_TRUE(WriteGif(Path(c.name), c.width, c.height, {0xFFFFFF, 0x000000}, frames));
        messages::EmsPicture picture;
        EXPECT_EQ(messages::ClassifyPicture(Path(c.name), &decoder, picture), c.result) << c.name;
    }
    // A 24-bit BMP is read as a still picture, not an animation.
    ASSERT_TRUE(WriteBmp24(Path("p.bmp"), 32, 32, Framed(32, 32).pixels));
    messages::EmsPicture picture;
    ASSERT_EQ(messages::ClassifyPicture(Path("p.bmp"), &decoder, picture), 0);
    EXPECT_EQ(picture.kind, messages::EmsPicture::Kind::Bitmap);
    std::ofstream(Path("x.txt")) << "no picture";
    EXPECT_EQ(messages::ClassifyPicture(Path("x.txt"), &decoder, picture), base::rc::kUnsupportedImage);
}

TEST_F(EmsFiles, AnimationOfTwoFramesGetsTwoBlankOnes) {
    std::vector<GifFrameSpec> frames = {{0, 0, 16, 16, std::vector<std::uint8_t>(256, 1), 0, 10},
                                        {0, 0, 16, 16, std::vector<std::uint8_t>(256, 1), 0, 10}};
    frames[1].indices[0] = 0;  // one pixel transparent in the second frame
    ASSERT_TRUE(WriteGif(Path("two.gif"), 16, 16, {0xFFFFFF, 0x000000}, frames));
    messages::EmsPicture picture;
    ASSERT_EQ(messages::ClassifyPicture(Path("two.gif"), &decoder, picture), 0);
    ASSERT_EQ(picture.kind, messages::EmsPicture::Kind::Animation);
    std::vector<std::uint8_t> ud;
    ASSERT_EQ(messages::BuildEmsAnimation(picture.gif, ud), 0);
    ASSERT_EQ(ud.size(), 132u);
    // Element 14 with length 129 holds position 0 and four 32-octet frames, 128 octets, even
    // though the GIF had only two frames.
    EXPECT_EQ((std::vector<int>{ud[0], ud[1], ud[2], ud[3]}), (std::vector<int>{131, 14, 129, 0}));
    // First frame, first octet: all eight pixels black.
    EXPECT_EQ(ud[4], 0xFF);
    // The second frame's transparent top-left pixel becomes a 0 bit, hence 0x7F.
    EXPECT_EQ(ud[4 + 32], 0x7F);
    // Frames three and four are padding and entirely white.
    EXPECT_EQ(std::vector<std::uint8_t>(ud.begin() + 4 + 64, ud.end()), std::vector<std::uint8_t>(64, 0));
}

TEST(EmsBuild, BlackAndWhiteFollowsTheThreshold) {
    Bitmap grey(2, 1, Bitmap::Format::Rgb24);
    grey.At(0, 0) = 0x818181;  // 0x81 is above 50 x 256 / 100 = 128
    grey.At(1, 0) = 0x200000;
    EXPECT_EQ(messages::ToBlackAndWhite(grey, 50).pixels, (std::vector<std::uint32_t>{0xFFFFFF, 0x000000}));
    EXPECT_EQ(messages::ToBlackAndWhite(grey, 10).pixels, (std::vector<std::uint32_t>{0xFFFFFF, 0xFFFFFF}));
}

// User data of a 7-bit part: `header` then `text` packed after it.
messages::EmsPart SeptetPart(std::vector<std::uint8_t> header, const std::string& text) {
    std::vector<std::uint8_t> ud = std::move(header);
    const int headerOctets = static_cast<int>(ud.size());
    // Fill bits start the text on a septet boundary after the header. A 6-octet header is 48 bits,
    // so 1 fill bit; a 134-octet header leaves 134 % 7 = 1, so 6 fill bits.
    const int start = (7 - headerOctets % 7) % 7;
    // Rounds the fill bits plus 7 bits per character up to whole octets.
    std::vector<std::uint8_t> body((static_cast<std::size_t>(start) + text.size() * 7 + 7) / 8, 0);
    media::PackSeptets(body, text, start);
    ud.insert(ud.end(), body.begin(), body.end());
    // Coding 0 is the 7-bit case here. The tests below also pass 8 and 0xF5.
    return {ud, 0};
}

// Text items print as their text, prefixed with * when bold. Other items print as [objectKind], or
// [objectKind:predefined] for predefined ones. Items are joined with |.
std::string Summary(const std::vector<EmsItem>& items) {
    std::string out;
    for (const auto& item : items) {
        if (!out.empty()) out += "|";
        if (item.type == EmsItem::Type::Text) out += (item.format.bold ? "*" : "") + item.text;
        else out += "[" + std::to_string(item.objectKind) + (item.type == EmsItem::Type::Predefined ? ":" + std::to_string(item.predefined) : "") + "]";
    }
    return out;
}

TEST(EmsView, WalkOfHeaders) {
    // A large picture element at text position 5: header length 133, element 16, length 129,
    // position 5, then 128 filler octets.
    std::vector<std::uint8_t> picture = {133, 16, 129, 5};
    picture.resize(134, 0xAA);
    struct Case {
        const char* name;
        messages::EmsPart part;
        const char* shown;
    };
    // Element 13 places a predefined object at position 3. Element 10 formats from a position for
    // a length, where 0 means to the end and 0x10 means bold. Element 4 is an 8-bit port and hides
    // the text. A length running past the header, or a variable picture with 0 columns, is skipped
    // and the text stays.
    const Case cases[] = {
        {"concatenation only", SeptetPart({5, 0, 3, 7, 2, 1}, "Hello"), "Hello"},
        {"picture at 5", SeptetPart(picture, "Hello world"), "Hello|[16]| world"},
        {"predefined 20 shows 0", SeptetPart({4, 13, 2, 3, 20}, "abcdef"), "abc|[13:0]|def"},
        {"bold from here on", SeptetPart({5, 10, 3, 4, 0, 0x10}, "plain bold"), "plai|*n bold"},
        {"bold stretch", SeptetPart({5, 10, 3, 2, 3, 0x10}, "abcdefg"), "ab|*cde|fg"},
        {"8-bit port", SeptetPart({4, 4, 2, 0x10, 0x20}, "secret"), ""},
        {"damaged length", SeptetPart({4, 16, 200, 0, 0}, "text"), "text"},
        {"variable picture without columns", SeptetPart({5, 18, 3, 2, 0, 4}, "text"), "text"},
        {"GSM alphabet", SeptetPart({5, 0, 3, 7, 2, 1}, std::string("a\x00" "b\x7B", 4)), "a@bä"},
    };
    for (const auto& c : cases) EXPECT_EQ(Summary(messages::WalkEmsParts({c.part})), c.shown) << c.name;
}

TEST(EmsView, PicturesComeBackAsTheyWereBuilt) {
    std::vector<std::uint8_t> ud;
    const Bitmap sent = Framed(20, 10);
    ASSERT_EQ(messages::BuildEmsPicture(sent, ud), 0);
    const auto items = messages::WalkEmsParts({{ud, 0}});
    ASSERT_EQ(items.size(), 1u);
    ASSERT_EQ(items[0].frames.size(), 1u);
    const Bitmap& shown = items[0].frames[0];
    // The picture comes back at its padded width of 24, with the 20 sent columns starting at
    // column 2.
    ASSERT_EQ(shown.width, 24);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x) EXPECT_EQ(shown.At(x + 2, y), sent.At(x, y)) << x << "," << y;

    ASSERT_EQ(messages::BuildOperatorLogo(Framed(72, 14), 250, 1, ud), 0);
    // The logo's header is followed by "0", the codes and a line feed in a smart message as sent.
    std::vector<std::uint8_t> smart = {0x06, 0x05, 0x04, 0x15, 0x82, 0x00, 0x00, '0', 0x52, 0xF0, 0x10, 0x0A};
    // From ud[10] on come the logo's 0x00 field, size, depth and bitmap. The first 10 octets are
    // replaced by the smart-message form above.
    smart.insert(smart.end(), ud.begin() + 10, ud.end());
    // 0xF5 marks the part as 8-bit data.
    const auto logo = messages::WalkEmsParts({{smart, 0xF5}});
    ASSERT_EQ(logo.size(), 1u);
    EXPECT_EQ(logo[0].objectKind, 5);
    EXPECT_EQ(logo[0].frames[0].width, 72);

    // The logo as the loader sends it, in one message without the version character, reads back
    // as the same picture; a 5514 picture message in one part without it shows nothing.
    const auto single = messages::WalkEmsParts({{ud, 0xF5}});
    ASSERT_EQ(single.size(), 1u);
    // The port is read from the header's destination octets 0x1582.
    EXPECT_EQ(single[0].port, 5506);
    ASSERT_EQ(single[0].frames.size(), 1u);
    EXPECT_EQ(single[0].frames[0].pixels, Framed(72, 14).pixels);
    std::vector<std::uint8_t> picture = ud;
    // Octets 3 and 4 hold the destination port, and 0x158A is 5514.
    picture[3] = 0x15;
    picture[4] = 0x8A;
    EXPECT_TRUE(messages::WalkEmsParts({{picture, 0xF5}}).empty());
}

TEST(EmsView, UcsTextAndTruncatedElementsStayInsideTheData) {
    // "П" then an emoji, in the little-endian units the stored part keeps.
    std::vector<std::uint8_t> ud = {0, 0x1F, 0x04, 0x3D, 0xD8, 0x00, 0xDE};
    // With DCS 8 the body after the empty header (first octet 0) is read as UCS2 units, and the
    // returned text is UTF-8.
    auto items = messages::WalkEmsParts({{ud, 8}});
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].text, "\xD0\x9F\xF0\x9F\x98\x80");
    // An animation element that claims more than the data holds: frames come out blank, no read past.
    std::vector<std::uint8_t> cut = {4, 14, 2, 0, 0xFF};
    items = messages::WalkEmsParts({{cut, 0}});
    ASSERT_EQ(items.size(), 1u);
    // The declared length of 2 covers only the position and one octet, yet the view still yields
    // four blank frames.
    EXPECT_EQ(items[0].frames.size(), 4u);
}

}  // namespace
}  // namespace hd::test
