/*
 * Keeps the animation editor's frames, each as its source picture plus a copy stretched to the
 * current size, and fills them from ABM, BMP, JPEG and GIF files. AddFile probes a file and routes
 * it to AddAbm, the image decoder or the GIF reader, and each of these ends in AddBitmap. Apply
 * rescales every frame from its source, and Save writes the stretched copies through
 * BuildEditorAbm.
 */
#include "media/AnimationFrames.h"

#include "base/FileReplace.h"

#include "media/AbmFile.h"
#include "media/GifImage.h"
#include "media/ImageDecoder.h"
#include "media/MediaDetect.h"
#include "media/PicturePacker.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace hd::media {

// Nearest-pixel sampling by integer division: stretching 64 rows to 128, target row 5 reads source
// row 5 * 64 / 128 = 2; the products are taken in long long to avoid int overflow. An empty source
// gives a picture filled with zero.
Bitmap Stretch(const Bitmap& source, int width, int height) {
    Bitmap out(width, height, source.format);
    if (source.width <= 0 || source.height <= 0) return out;
    for (int y = 0; y < height; ++y) {
        const int sy = static_cast<int>(static_cast<long long>(y) * source.height / height);
        for (int x = 0; x < width; ++x) {
            const int sx = static_cast<int>(static_cast<long long>(x) * source.width / width);
            out.At(x, y) = source.At(sx, sy);
        }
    }
    return out;
}

void AnimationFrames::AddBitmap(const Bitmap& source) {
    Frame frame;
    frame.source = source;
    // A picture already at the current size is shown as it is; any other is stretched.
    frame.shown = source.width == width && source.height == height ? source : Stretch(source, width, height);
    m_frames.push_back(std::move(frame));
}

// The header is read for the delay and description, and the frames parse it again; without
// takeSize the frames are stretched to the current size.
base::ResultCode AnimationFrames::AddAbm(const std::string& path, bool takeSize) {
    AbmHeader header;
    if (!ReadAbmHeader(path, header)) return base::rc::kFileFormat;
    AbmFrames abm;
    if (const auto result = LoadAbmFrames(path, abm); result != base::rc::kOk) return result;
    delayMs = header.delayMs;
    description = header.description;
    if (takeSize) {
        width = abm.width;
        height = abm.height;
    }
    for (const Bitmap& frame : abm.frames) AddBitmap(frame);
    return base::rc::kOk;
}

base::ResultCode AnimationFrames::AddFile(const std::string& path, const ImageDecoder* decoder,
                                          base::Progress& progress) {
    // Cleared first, so a pace note from an earlier GIF is never reported for this file.
    paceChange.reset();
    PictureProbe probe;
    if (const auto result = ProbePicture(path, decoder, probe); result != base::rc::kOk) return result;
    switch (probe.kind) {
        case kKindAbm:
            return AddAbm(path, false);
        case kKindBmp:
        case kKindJpeg: {
            Bitmap bitmap;
            const auto format = probe.kind == kKindBmp ? ImageDecoder::Format::Bmp : ImageDecoder::Format::Jpeg;
            if (decoder == nullptr || !decoder->Decode(path, format, bitmap)) return base::rc::kUnsupportedImage;
            AddBitmap(bitmap);
            return base::rc::kOk;
        }
        case kKindGif: {
            GifImage gif;
            if (!ReadGif(path, gif)) return base::rc::kUnsupportedImage;
            const int total = static_cast<int>(gif.frames.size());
            // The animation has one delay for all frames; where the GIF's own delays differ
            // from it, the caller is told rather than the timing changed silently.
            const GifPace pace = OneDelayFor(gif, kAbmDelayStepMs, kMinDelayMs, kMaxDelayMs);
            delayMs = pace.delayMs;
            // Kept only when the one delay changes the GIF's timing, so the caller can report it.
            if (pace.changed) paceChange = pace;
            // Later frames often cover only what changed: each is painted over the running picture.
            ComposeGifFrames(gif, gif.background, [&](const Bitmap& running, std::size_t k) {
                AddBitmap(running);
                // One progress step per composed frame, e.g. 2 of 5 after the second.
                progress.SetBar(total, static_cast<int>(k) + 1);
            });
            return base::rc::kOk;
        }
        default:
            return base::rc::kUnsupportedImage;
    }
}

// Loads into a fresh object, so a failure leaves this one untouched; on success the size, delay,
// description and frames all come from the file.
base::ResultCode AnimationFrames::Open(const std::string& path) {
    AnimationFrames opened;
    opened.description = description;
    const auto result = opened.AddAbm(path, true);
    if (result != base::rc::kOk) return result;
    *this = std::move(opened);
    return base::rc::kOk;
}

void AnimationFrames::Apply(int newWidth, int newHeight) {
    width = newWidth;
    height = newHeight;
    // Each frame is rescaled from its source, so shrinking and then growing again loses no detail.
    for (Frame& frame : m_frames)
        frame.shown = frame.source.width == width && frame.source.height == height ? frame.source
                                                                                   : Stretch(frame.source, width, height);
}

bool AnimationFrames::Swap(int i, int j) {
    if (i < 0 || j < 0 || i >= Count() || j >= Count()) return false;
    std::swap(m_frames[static_cast<std::size_t>(i)], m_frames[static_cast<std::size_t>(j)]);
    return true;
}

void AnimationFrames::Remove(int i) {
    // An index out of range is ignored.
    if (i >= 0 && i < Count()) m_frames.erase(m_frames.begin() + i);
}

base::ResultCode AnimationFrames::Save(const std::string& path) const {
    // The file has one byte for the count: more frames would be read back as far fewer.
    if (m_frames.size() > kMaxFrames) return base::rc::kImageTooLarge;
    std::vector<Bitmap> shown;
    shown.reserve(m_frames.size());
    // The stretched pictures are saved, not the sources.
    for (const Frame& frame : m_frames) shown.push_back(frame.shown);
    return base::WriteFileReplacing(path, BuildEditorAbm(shown, delayMs, description));
}

std::string AnimationFrames::SizeLabel() const {
    // e.g. "128x96x12" for 12 frames of 128 by 96.
    return std::to_string(width) + "x" + std::to_string(height) + "x" + std::to_string(Count());
}

}  // namespace hd::media
