#pragma once

#include "base/ResultCode.h"
#include "media/MediaKind.h"

#include <string>

namespace hd::media {

class ImageDecoder;

// 302 for "MMMD", 306 for "MThd" at the start; 13 for anything else, 12 when unreadable.
base::ResultCode DetectMelodyKind(const std::string& path, MediaKind& kind);

struct PictureProbe {
    MediaKind kind = kKindNone;  // set with results 0 and 120
    int width = 0;               // logical screen size for GIF
    int height = 0;
    int frames = 0;              // ABM and GIF
    int delayMs = 0;             // ABM and GIF (first frame)
    std::string description;     // ABM only, UTF-8
};

// ABM, then BMP, GIF and JPEG in this order; 0, 120 when wider or higher than 128 pixels (the
// kind is reported too), 122 when nothing accepts the file. `decoder` may be none: then only ABM
// and GIF are recognised.
base::ResultCode ProbePicture(const std::string& path, const ImageDecoder* decoder, PictureProbe& probe);

// Melody first, then picture; a picture too large still gives its kind; 0 when nothing matched.
MediaKind DetectMediaKind(const std::string& path, const ImageDecoder* decoder);

}  // namespace hd::media
