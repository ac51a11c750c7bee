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
// of the media routines (12, 13); a BMP or JPEG no decoder reads gives 122.
base::ResultCode PreparePictureUpload(const phone::ModelInfo& model, media::MediaKind kind, const std::string& path,
                                      const media::ImageDecoder* decoder, phone::MediaUploadInfo& info);

inline constexpr std::uint8_t kUploadGifAsIs = 2;
inline constexpr std::uint8_t kUploadPackPictures = 4;
inline constexpr std::uint8_t kUploadPackAbm = 16;

}  // namespace hd::phonefs
