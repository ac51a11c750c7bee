#pragma once

#include "media/ImageDecoder.h"

namespace hd::media {

// BMP and JPEG through Qt's image readers, each asked only for its own format.
class QtImageDecoder final : public ImageDecoder {
public:
    bool Decode(const std::string& path, Format format, Bitmap& bitmap) const override;
    // Any still picture Qt reads, its format told by the file's content (PNG from a directory
    // handset, whatever its name says).
    static bool DecodeByContent(const std::string& path, Bitmap& bitmap);
};

}  // namespace hd::media
