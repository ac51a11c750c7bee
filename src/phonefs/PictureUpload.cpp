/*
 * Turns a picture file into the upload description a model needs: the type code, the size and
 * frame count, and, where the model wants converted data, the prepared bytes. PreparePictureUpload
 * resets the info, then branches on the kind. ABM and GIF animations are packed into frames unless
 * the model's flags send them as they are. JPEG passes unchanged for models that list the as-is
 * kind. Any other JPEG, and every BMP, is decoded and turned into RGB565 pixels, packed or raw.
 * Every conversion is checked with CheckConverted before its data is kept.
 */
#include "phonefs/PictureUpload.h"

#include "media/AbmFile.h"
#include "media/GifImage.h"
#include "media/ImageDecoder.h"
#include "media/PicturePacker.h"

#include <algorithm>

namespace hd::phonefs {
namespace {

constexpr int kJpegTypeCode = 11;
constexpr int kJpegExtra = 100;

bool ListsKind(const phone::ModelInfo& model, media::MediaKind kind) {
    return std::find(model.pictureKinds.begin(), model.pictureKinds.end(), kind) != model.pictureKinds.end();
}

// What a converted picture must stay within: the model's screen, and the one byte the packed
// frame head has for each side and for the count.
base::ResultCode CheckConverted(const phone::ModelInfo& model, int width, int height, std::size_t frames) {
    // A zero or negative side, or no frames at all, means the file could not be read properly.
    if (width <= 0 || height <= 0 || frames == 0) return base::rc::kFileFormat;
    const PictureBox box = ScreenOf(model);
    if (width > box.width || height > box.height) return base::rc::kImageTooLarge;
    if (frames > kPackedMaxFrames) return base::rc::kImageTooLarge;
    return base::rc::kOk;
}

}  // namespace

PictureBox ScreenOf(const phone::ModelInfo& model) {
    // The packed frame head has one byte per side, so no screen figure may pass 255.
    const auto side = [](int value) { return value > 0 ? std::min(value, 255) : kSlotPictureMaxSide; };
    // A missing screen figure falls back to kSlotPictureMaxSide, and a large one is capped. For
    // example, a width of 320 gives 255, and 0 gives kSlotPictureMaxSide.
    return {side(model.screenWidth), side(model.screenHeight)};
}

base::ResultCode PreparePictureUpload(const phone::ModelInfo& model, media::MediaKind kind, const std::string& path,
                                      const media::ImageDecoder* decoder, phone::MediaUploadInfo& info) {
    namespace rc = base::rc;
    // Starting from a fresh info means any early kOk return leaves hasPrepared false, and the file
    // is then sent unchanged.
    info = phone::MediaUploadInfo{};
    info.typeCode = kind == media::kKindGif ? model.gifTypeCode : model.pictureTypeCode;

    if (kind == media::kKindAbm) {
        // Without the pack flag, the ABM file goes as it is, under the picture type code.
        if ((model.uploadFlags & kUploadPackAbm) == 0) return rc::kOk;
        media::AbmFrames frames;
        base::ResultCode result = media::LoadAbmFrames(path, frames);
        if (result != rc::kOk) return result;
        result = CheckConverted(model, frames.width, frames.height, frames.frames.size());
        if (result != rc::kOk) return result;
        info.typeCode = model.animationTypeCode;
        info.frameCount = static_cast<int>(frames.frames.size());
        info.width = frames.width;
        info.height = frames.height;
        info.prepared = media::PackFrameList(std::move(frames.frames));
        info.hasPrepared = true;
        return rc::kOk;
    }
    if (kind == media::kKindGif) {
        // A model that takes GIFs as they are keeps the GIF type code and receives the file
        // unchanged.
        if ((model.uploadFlags & kUploadGifAsIs) != 0) return rc::kOk;
        media::GifImage gif;
        if (!media::ReadGif(path, gif)) return rc::kFileFormat;
        if (const auto result = CheckConverted(model, gif.screenWidth, gif.screenHeight, gif.frames.size());
            result != rc::kOk) {
            return result;
        }
        info.prepared = media::PackGifAnimation(gif);
        // An empty packed result counts as a format error, even after the size check has passed.
        if (info.prepared.empty()) return rc::kFileFormat;
        info.typeCode = model.animationTypeCode;
        info.frameCount = static_cast<int>(gif.frames.size());
        info.width = gif.screenWidth;
        info.height = gif.screenHeight;
        info.hasPrepared = true;
        return rc::kOk;
    }
    // This JPEG is sent unchanged with a fixed type code and extra value. No decoder is needed and
    // no size is checked.
    if (kind == media::kKindJpeg && ListsKind(model, media::kKindJpegAsIs)) {
        info.typeCode = kJpegTypeCode;
        info.frameCount = 0;
        info.bitsPerPixel = 0;
        info.extra = kJpegExtra;
        return rc::kOk;
    }
    if (kind == media::kKindJpeg || kind == media::kKindBmp) {
        media::Bitmap bitmap;
        const auto format = kind == media::kKindJpeg ? media::ImageDecoder::Format::Jpeg : media::ImageDecoder::Format::Bmp;
        // A missing decoder is treated the same as a failed decode.
        if (decoder == nullptr || !decoder->Decode(path, format, bitmap)) return rc::kUnsupportedImage;
        if (const auto result = CheckConverted(model, bitmap.width, bitmap.height, 1); result != rc::kOk)
            return result;
        media::ToRgb565(bitmap);
        // The handset needs the picture's size to show raw pixels, packed or not.
        info.width = bitmap.width;
        info.height = bitmap.height;
        if ((model.uploadFlags & kUploadPackPictures) != 0) {
            std::vector<std::uint16_t> pixels = media::Rgb565Pixels(bitmap);
            media::PackPicture(pixels, 0, false, info.prepared);
            // The head records the width, the height and a frame count of one for the single
            // packed picture.
            media::WriteFrameHead(info.prepared, 0, bitmap.width, bitmap.height, 1);
        } else {
            media::CopyRgb565Pixels(bitmap, info.prepared);
        }
        info.hasPrepared = true;
        return rc::kOk;
    }
    // For any other kind, the info keeps only the default type code chosen above.
    return rc::kOk;  // any other kind goes as it is
}

}  // namespace hd::phonefs
