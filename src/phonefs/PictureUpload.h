#pragma once

#include "base/ResultCode.h"
#include "media/MediaKind.h"
#include "phone/MediaTypes.h"
#include "phone/ModelTable.h"

#include <string>

namespace hd::media {
class ImageDecoder;
}

namespace hd::phonefs {

// The upload description of a picture file for a model: converted and packed where the model's
// upload flags ask for it (prepared bytes), or the file as it is. Conversion failures are those
// of the media routines (12, 13); a BMP or JPEG no decoder reads gives 122. A picture that is
// converted must fit the model's screen (ScreenOf) and a packed animation the frame head's
// one-byte count: beyond either, 120 before anything is sent.
base::ResultCode PreparePictureUpload(const phone::ModelInfo& model, media::MediaKind kind, const std::string& path,
                                      const media::ImageDecoder* decoder, phone::MediaUploadInfo& info);

// The screen of a model without figures of its own.
inline constexpr int kSlotPictureMaxSide = 128;

// The largest picture a model is sent, from its row of the model table.
struct PictureBox {
    int width = kSlotPictureMaxSide;
    int height = kSlotPictureMaxSide;
};
PictureBox ScreenOf(const phone::ModelInfo& model);
inline constexpr std::size_t kPackedMaxFrames = 255;

inline constexpr std::uint8_t kUploadGifAsIs = 2;
inline constexpr std::uint8_t kUploadPackPictures = 4;
inline constexpr std::uint8_t kUploadPackAbm = 16;

}  // namespace hd::phonefs
