#pragma once

#include "base/ResultCode.h"
#include "media/Bitmap.h"
#include "media/GifImage.h"

#include <cstdint>
#include <string>
#include <vector>

namespace hd::media {
class ImageDecoder;
}

namespace hd::messages {

// What a picture file can be sent as: one picture, or a small animation of up to four frames.
struct EmsPicture {
    enum class Kind { Bitmap, Animation };
    Kind kind = Kind::Bitmap;
    media::Bitmap bitmap;  // Rgb24: the picture, or the animation's first frame composed
    media::GifImage gif;   // the animation
};

// The rows of a picture are padded to whole octets: at most 1024 pixels (128 octets) in all.
inline constexpr int kMaxEmsPixels = 1024;
int PaddedWidth(int width);

// BMP, then GIF, then JPEG. 120 for a picture too large (or a GIF that is neither one picture nor
// a 16 x 16 / 8 x 8 animation), 121 for an animation of more than four frames, 122 when nothing
// reads the file.
base::ResultCode ClassifyPicture(const std::string& path, const media::ImageDecoder* decoder, EmsPicture& picture);

// Black and white: a pixel is white when any of its components exceeds threshold x 256 / 100
// (threshold 0..100), else black.
media::Bitmap ToBlackAndWhite(const media::Bitmap& picture, int threshold);

// User data octets one message carries, header included.
inline constexpr std::size_t kMaxSingleMessageOctets = 140;

// User data of one binary message, header included. Each gives 120 when the picture does not
// fit its element (nothing built).
// A picture element: 16 for 32 x 32, 17 for 16 x 16, 18 (variable, centred in padded rows) else.
base::ResultCode BuildEmsPicture(const media::Bitmap& blackAndWhite, std::vector<std::uint8_t>& userData);
// An animation element of four frames (14 for 16 x 16, 15 for 8 x 8); missing frames are blank.
base::ResultCode BuildEmsAnimation(const media::GifImage& gif, std::vector<std::uint8_t>& userData);
// A smart-messaging operator logo to port 5506 for the network `countryCode`/`networkCode`.
base::ResultCode BuildOperatorLogo(const media::Bitmap& blackAndWhite, int countryCode, int networkCode,
                                   std::vector<std::uint8_t>& userData);

// Operators offered for logos, by list item (0 is "type the codes by hand").
struct OperatorCodes {
    const char* name;
    int countryCode;
    int networkCode;
};
const std::vector<OperatorCodes>& OperatorList();

}  // namespace hd::messages
