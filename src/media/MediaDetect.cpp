/*
 * Identifies what kind of media file a path holds, by content rather than by extension. Melodies
 * are recognised by their first four bytes. Pictures are tried in a fixed order: ABM header, BMP
 * through the optional decoder, GIF through the core reader, then JPEG through the decoder. The
 * first match sets the kind and size, and anything wider or higher than kMaxSide is still
 * reported, with its kind, as too large. DetectMediaKind chains the melody and picture checks into
 * a single kind.
 */
#include "media/MediaDetect.h"

#include "media/AbmFile.h"
#include "media/GifImage.h"
#include "media/ImageDecoder.h"

#include <cstring>
#include <exception>
#include <fstream>

namespace hd::media {
namespace {

// Largest picture side in pixels.
constexpr int kMaxSide = 128;

// 129 x 10 gives kImageTooLarge; 128 x 128 gives kOk.
base::ResultCode SizeResult(int width, int height) {
    return (width > kMaxSide || height > kMaxSide) ? base::rc::kImageTooLarge : base::rc::kOk;
}

bool TryDecode(const ImageDecoder* decoder, const std::string& path, ImageDecoder::Format format, Bitmap& bitmap) {
    // No decoder means only the core's own formats (ABM, GIF) can match.
    if (decoder == nullptr) return false;
    try {
        return decoder->Decode(path, format, bitmap);
    } catch (const std::exception&) {
        return false;  // a decoder that gives up only sends the file on to the next one
    }
}

}  // namespace

base::ResultCode DetectMelodyKind(const std::string& path, MediaKind& kind) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return base::rc::kFileOpen;
    char head[10] = {};
    in.read(head, sizeof head);
    // Fewer than four bytes cannot hold either signature. `kind` is only written on a match.
    if (in.gcount() < 4) return base::rc::kFileFormat;
    if (std::memcmp(head, "MMMD", 4) == 0) {
        kind = kKindMmf;
        return base::rc::kOk;
    }
    if (std::memcmp(head, "MThd", 4) == 0) {
        kind = kKindMidi;
        return base::rc::kOk;
    }
    return base::rc::kFileFormat;
}

base::ResultCode ProbePicture(const std::string& path, const ImageDecoder* decoder, PictureProbe& probe) {
    probe = PictureProbe{};
    AbmHeader header;
    // Tried first. An ABM header gives its size, frame count, delay and description directly, and
    // no size limit is checked for it.
    if (ReadAbmHeader(path, header)) {
        probe.kind = kKindAbm;
        probe.width = header.width;
        probe.height = header.height;
        probe.frames = header.frames;
        probe.delayMs = header.delayMs;
        probe.description = header.description;
        return base::rc::kOk;
    }
    Bitmap bitmap;
    if (TryDecode(decoder, path, ImageDecoder::Format::Bmp, bitmap)) {
        probe.kind = kKindBmp;
        probe.width = bitmap.width;
        probe.height = bitmap.height;
        return SizeResult(bitmap.width, bitmap.height);
    }
    GifImage gif;
    // ReadGif only succeeds with at least one frame, so front() below always has one to read.
    if (ReadGif(path, gif)) {
        probe.kind = kKindGif;
        // The logical screen, not any single frame's rectangle, is what gets measured.
        probe.width = gif.screenWidth;
        probe.height = gif.screenHeight;
        probe.frames = static_cast<int>(gif.frames.size());
        probe.delayMs = gif.frames.front().delayMs;
        return SizeResult(gif.screenWidth, gif.screenHeight);
    }
    // JPEG comes last, after the core GIF reader has had its chance.
    if (TryDecode(decoder, path, ImageDecoder::Format::Jpeg, bitmap)) {
        probe.kind = kKindJpeg;
        probe.width = bitmap.width;
        probe.height = bitmap.height;
        return SizeResult(bitmap.width, bitmap.height);
    }
    return base::rc::kUnsupportedImage;
}

MediaKind DetectMediaKind(const std::string& path, const ImageDecoder* decoder) {
    MediaKind kind = kKindNone;
    if (DetectMelodyKind(path, kind) == base::rc::kOk) return kind;
    PictureProbe probe;
    const base::ResultCode result = ProbePicture(path, decoder, probe);
    // kImageTooLarge still set probe.kind, so a picture too big still gives its kind.
    if (result == base::rc::kOk || result == base::rc::kImageTooLarge) return probe.kind;
    return kKindNone;
}

}  // namespace hd::media
