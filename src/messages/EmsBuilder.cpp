/*
 * Turns pictures into the user-data octets of EMS pictures, EMS animations and operator logos.
 * ClassifyPicture decodes a file as BMP, GIF or JPEG into an EmsPicture and checks the size and
 * frame limits. ToBlackAndWhite applies a threshold to colours, and the three builders each
 * replace `userData` with a header followed by one-bit pixel rows. Fits and PaddedWidth share the
 * size rule: the width rounded up to a multiple of 8, times the height, must stay within
 * kMaxEmsPixels. AppendRows sets a bit only for pixels that are exactly black, so pictures for it
 * are expected to pass through ToBlackAndWhite first.
 */
#include "messages/EmsBuilder.h"

#include "media/ImageDecoder.h"
#include "media/PicturePacker.h"
#include "text/GsmPdu.h"

#include <cstdio>

namespace hd::messages {
namespace {

using media::Bitmap;

constexpr std::uint32_t kBlack = 0x000000;
constexpr std::uint32_t kWhite = 0xFFFFFF;

// Pixel rows of `padded` bits each, most significant bit first, a set bit for a black pixel; a
// width short of the padding is centred with (8 - r) / 2 blank columns on the left.
void AppendRows(const Bitmap& picture, int padded, std::vector<std::uint8_t>& out) {
    // For example, width 13 gives r = 5 and left = 1; padded to 16, bit 1 holds pixel 0 and the
    // last two bits stay blank.
    const int r = picture.width % 8;
    const int left = r == 0 ? 0 : (8 - r) / 2;
    for (int y = 0; y < picture.height; ++y) {
        for (int octet = 0; octet < padded / 8; ++octet) {
            std::uint8_t value = 0;
            for (int bit = 0; bit < 8; ++bit) {
                const int x = octet * 8 + bit - left;
                // Only the low 24 bits are compared, so any alpha or extra high bits do not
                // matter.
                if (x >= 0 && x < picture.width && (picture.At(x, y) & 0xFFFFFF) == kBlack)
                    value |= static_cast<std::uint8_t>(0x80 >> bit);
            }
            out.push_back(value);
        }
    }
}

bool Fits(const Bitmap& picture) {
    // Zero-sized pictures fail; the limit counts padded columns, so a width of 13 counts as 16.
    return picture.width > 0 && picture.height > 0 && PaddedWidth(picture.width) * picture.height <= kMaxEmsPixels;
}

// The GIF's first frame as a whole picture.
Bitmap FirstFrame(const media::GifImage& gif) {
    // The canvas has the GIF's screen size and is filled with its background; a GIF without frames
    // gives the plain background.
    Bitmap running(gif.screenWidth, gif.screenHeight, Bitmap::Format::Rgb24, gif.background);
    if (!gif.frames.empty()) {
        const auto& f = gif.frames.front();
        media::ComposeGifFrame(running, f.bitmap, std::nullopt, f.left, f.top);
    }
    return running;
}

}  // namespace

// Rounds up to whole octets: 13 gives 16, 16 stays 16, and 0 stays 0.
int PaddedWidth(int width) { return (width + 7) / 8 * 8; }

base::ResultCode ClassifyPicture(const std::string& path, const media::ImageDecoder* decoder, EmsPicture& picture) {
    // The output is reset first, so no field from an earlier call survives a failure.
    picture = EmsPicture{};
    auto bitmapResult = [&](Bitmap bitmap) {
        picture.kind = EmsPicture::Kind::Bitmap;
        picture.bitmap = std::move(bitmap);
        return Fits(picture.bitmap) ? base::rc::kOk : base::rc::kImageTooLarge;
    };
    Bitmap bitmap;
    // BMP is tried first, then GIF, then JPEG; with a null decoder only GIF is tried. A still
    // picture that is too large still has its bitmap filled.
    if (decoder != nullptr && decoder->Decode(path, media::ImageDecoder::Format::Bmp, bitmap)) return bitmapResult(bitmap);
    media::GifImage gif;
    if (media::ReadGif(path, gif)) {
        const int frames = static_cast<int>(gif.frames.size());
        if (frames == 1) return bitmapResult(FirstFrame(gif));
        // The frame count is checked before the size; counts of 0, 2, 3 and 4 go on to the size
        // check.
        if (frames > 4) return base::rc::kTooManyFrames;
        const bool small = gif.screenWidth == 8 && gif.screenHeight == 8;
        const bool large = gif.screenWidth == 16 && gif.screenHeight == 16;
        if (!small && !large) return base::rc::kImageTooLarge;
        picture.kind = EmsPicture::Kind::Animation;
        picture.bitmap = FirstFrame(gif);
        picture.gif = std::move(gif);
        return base::rc::kOk;
    }
    if (decoder != nullptr && decoder->Decode(path, media::ImageDecoder::Format::Jpeg, bitmap)) return bitmapResult(bitmap);
    return base::rc::kUnsupportedImage;
}

Bitmap ToBlackAndWhite(const Bitmap& picture, int threshold) {
    Bitmap out(picture.width, picture.height, Bitmap::Format::Rgb24);
    // The percentage is scaled to 0..256: a threshold of 50 gives 128, so (100, 200, 50) is white
    // because green exceeds 128, while (128, 128, 128) is black.
    const std::uint32_t limit = static_cast<std::uint32_t>(threshold) * 256 / 100;
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            const std::uint32_t rgb = picture.At(x, y);
            const bool white = ((rgb >> 16) & 0xFF) > limit || ((rgb >> 8) & 0xFF) > limit || (rgb & 0xFF) > limit;
            out.At(x, y) = white ? kWhite : kBlack;
        }
    }
    return out;
}

base::ResultCode BuildEmsPicture(const Bitmap& blackAndWhite, std::vector<std::uint8_t>& userData) {
    if (!Fits(blackAndWhite)) return base::rc::kImageTooLarge;
    const int w = blackAndWhite.width;
    const int h = blackAndWhite.height;
    // 32 x 32 and 16 x 16 get their own identifiers; any other size uses 18, which also stores the
    // width in octets and the height.
    const int id = w == 32 && h == 32 ? 16 : (w == 16 && h == 16 ? 17 : 18);
    const int padded = PaddedWidth(w);
    // The element holds the position octet and the rows, plus two size octets for 18. For example,
    // 20 x 10 pads to 24 and gives 3 + 10 * 3 = 33, written as 35, 18, 33, 0, 3, 10 before the
    // rows.
    const int elementLength = (id == 18 ? 3 : 1) + h * padded / 8;
    userData.clear();
    userData.push_back(static_cast<std::uint8_t>(elementLength + 2));
    userData.push_back(static_cast<std::uint8_t>(id));
    userData.push_back(static_cast<std::uint8_t>(elementLength));
    userData.push_back(0);  // before the first character of the text
    if (id == 18) {
        userData.push_back(static_cast<std::uint8_t>(padded / 8));
        userData.push_back(static_cast<std::uint8_t>(h));
    }
    AppendRows(blackAndWhite, padded, userData);
    return base::rc::kOk;
}

base::ResultCode BuildEmsAnimation(const media::GifImage& gif, std::vector<std::uint8_t>& userData) {
    const int w = gif.screenWidth;
    const int h = gif.screenHeight;
    if (!((w == 16 && h == 16) || (w == 8 && h == 8))) return base::rc::kImageTooLarge;
    if (gif.frames.size() > 4) return base::rc::kTooManyFrames;
    // A GIF without a transparent colour draws on white: its white pixels stay clear.
    const std::uint32_t transparent = gif.transparent.value_or(kWhite);
    // With a position octet plus four frames, 16 x 16 gives 129 octets and 8 x 8 gives 33; w / 8
    // is exact because only 8 and 16 pass the check.
    const int elementLength = 4 * h * w / 8 + 1;
    userData.clear();
    userData.push_back(static_cast<std::uint8_t>(elementLength + 2));
    userData.push_back(static_cast<std::uint8_t>(w == 16 ? 14 : 15));
    userData.push_back(static_cast<std::uint8_t>(elementLength));
    userData.push_back(0);
    // Exactly four frames are always written; a missing frame is an all-transparent canvas, so its
    // bits are all zero.
    for (std::size_t k = 0; k < 4; ++k) {
        // Each frame is drawn on a fresh canvas, not over the frames before it, and a bit is set
        // for each pixel that differs from the transparent colour.
        Bitmap frame(w, h, Bitmap::Format::Rgb24, transparent);
        if (k < gif.frames.size()) {
            const auto& f = gif.frames[k];
            media::ComposeGifFrame(frame, f.bitmap, std::nullopt, f.left, f.top);
        }
        for (int y = 0; y < h; ++y) {
            for (int octet = 0; octet < w / 8; ++octet) {
                std::uint8_t value = 0;
                for (int bit = 0; bit < 8; ++bit)
                    if (frame.At(octet * 8 + bit, y) != transparent) value |= static_cast<std::uint8_t>(0x80 >> bit);
                userData.push_back(value);
            }
        }
    }
    return base::rc::kOk;
}

base::ResultCode BuildOperatorLogo(const Bitmap& blackAndWhite, int countryCode, int networkCode,
                                   std::vector<std::uint8_t>& userData) {
    if (!Fits(blackAndWhite)) return base::rc::kImageTooLarge;
    // The logo's network field holds three country digits and two network digits: a code that
    // does not fit would be cut and name another network.
    if (countryCode < 0 || countryCode > 999 || networkCode < 0 || networkCode > 99) return base::rc::kBadParameter;
    // The last three of these octets are overwritten below by the packed country and network
    // digits.
    userData = {0x06, 0x05, 0x04, 0x15, 0x82, 0x00, 0x00, 0xFF, 0xFF, 0xFF};
    const std::string country = std::to_string(countryCode);
    char network[16];
    // Pads the network to two digits, so 1 becomes "01"; the country is written with as many
    // digits as to_string gives.
    std::snprintf(network, sizeof network, "%.2d", networkCode);
    media::PackSemiOctets(country, std::span<std::uint8_t>(userData.data() + 7, 2));
    media::PackSemiOctets(network, std::span<std::uint8_t>(userData.data() + 9, 1));
    const int padded = PaddedWidth(blackAndWhite.width);
    userData.push_back(0x00);  // the OTA bitmap's info field
    // The width is padded to whole octets so that it matches the rows AppendRows writes.
    userData.push_back(static_cast<std::uint8_t>(padded));
    userData.push_back(static_cast<std::uint8_t>(blackAndWhite.height));
    userData.push_back(0x01);  // depth
    AppendRows(blackAndWhite, padded, userData);
    // The logo goes as one message: its user data, header included, must fit 140 octets.
    if (userData.size() > kMaxSingleMessageOctets) return base::rc::kTooLargeToSend;
    return base::rc::kOk;
}

const std::vector<OperatorCodes>& OperatorList() {
    // A function-local static, built on first use and returned by reference. Codes need not be
    // unique: two names share 250 and 10.
    static const std::vector<OperatorCodes> kList = {
        {"", 0, 0},
        {"MTS-RUS", 250, 1},
        {"Beeline", 250, 99},
        {"Мегафон (NWGSM)", 250, 2},
        {"UMC", 255, 1},
        {"Кубань-GSM", 250, 13},
        {"СтавТелеСот", 250, 44},
        {"Донтелеком", 250, 10},
        {"Телесот-Алания", 250, 10},
        {"ЭКСТЕЛ", 250, 28},
        {"Нижегородская сотовая связь", 250, 3},
        {"СМАРТС", 250, 7},
        {"Уралтел", 250, 39},
        {"Мобильные Системы Связи", 250, 5},
        {"ТюменьТелеком", 250, 17},
        {"ДВСС-900", 250, 12},
        {"Новая Телефонная Кампания", 250, 16}};
    return kList;
}

}  // namespace hd::messages
