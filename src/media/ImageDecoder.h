#pragma once

#include "media/Bitmap.h"

#include <string>

namespace hd::media {

// Still-picture decoders live outside the protocol core (the Qt layer provides one); the core
// only asks them for a bitmap. GIF files are read by the core itself (GifImage.h), because
// packing needs their raw frames with offsets and per-frame transparency.
class ImageDecoder {
public:
    enum class Format { Bmp, Jpeg };
    virtual ~ImageDecoder() = default;
    // True with the picture in Rgb24 form when the file is a picture of that format.
    virtual bool Decode(const std::string& path, Format format, Bitmap& bitmap) const = 0;
};

}  // namespace hd::media
