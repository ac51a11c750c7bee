#pragma once

#include "base/ResultCode.h"
#include "media/GifImage.h"
#include "media/MediaKind.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace hd::media {

// A picture made into one a handset shows: the file to send and what it is.
struct FittedPicture {
    std::string path;  // the original file, or one written into the work folder
    MediaKind kind = kKindNone;
    int width = 0;
    int height = 0;
    bool converted = false;
    int delayMs = 0;  // an ABM made from a GIF: the one delay of all its frames
    // An ABM made from a GIF whose frames that delay shows for other times than their own.
    std::optional<GifPace> paceChange;
};

// The size a picture of `width` x `height` takes in a box: unchanged when it fits; otherwise
// scaled down with its proportions kept until it just covers the box, then cropped to the box.
// Never scaled up.
struct FitPlan {
    int scaledWidth = 0;
    int scaledHeight = 0;
    int width = 0;  // after the crop
    int height = 0;
};
FitPlan PlanFit(int width, int height, int boxWidth, int boxHeight);

// Makes the picture at `path` (BMP, JPEG, PNG, GIF, ABM, or anything else Qt reads) into one
// that fits `boxWidth` x `boxHeight` and is of a kind `accepts` takes. A picture that already
// fits and is taken goes as it is. Otherwise it is scaled and cropped (PlanFit) and written into
// `workFolder` under its own stem as BMP, JPEG or PNG, the first of these taken; an animated
// GIF becomes an ABM of scaled frames where ABM is taken (120 beyond the 255 frames it counts),
// else its first picture. 122 when the file is no picture or no kind fits, 12/15 when it cannot
// be read or written.
base::ResultCode FitPicture(const std::string& path, int boxWidth, int boxHeight,
                            const std::function<bool(MediaKind)>& accepts, const std::filesystem::path& workFolder,
                            FittedPicture& out);

}  // namespace hd::media
