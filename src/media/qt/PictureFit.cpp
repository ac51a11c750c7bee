/*
 * Turns any picture into one that fits a box and is of a kind the caller accepts. FitPicture
 * detects the kind and passes on unchanged any file that already fits and is accepted. Otherwise
 * it decodes one still picture, or every frame of an animated GIF when ABM is accepted, scales and
 * crops through PlanFit and Fit, and writes the result into the work folder. Qt does the decoding,
 * scaling and encoding; ToQImage and ToBitmap convert between Qt images and 24-bit Bitmaps.
 */
#include "media/qt/PictureFit.h"

#include "base/FileReplace.h"
#include "media/AbmFile.h"
#include "media/GifImage.h"
#include "media/MediaDetect.h"
#include "media/PicturePacker.h"
#include "media/qt/QtImageDecoder.h"

#include <QImage>
#include <QImageReader>
#include <QString>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <vector>

namespace hd::media {
namespace {

// The bounds, in milliseconds, that OneDelayFor keeps the single ABM delay within.
constexpr int kMinDelayMs = 100;
constexpr int kMaxDelayMs = 1000;
constexpr std::size_t kMaxAbmFrames = 255;

FittedPicture Made(std::string path, MediaKind kind, int width, int height, bool converted) {
    FittedPicture out;
    out.path = std::move(path);
    out.kind = kind;
    out.width = width;
    out.height = height;
    out.converted = converted;
    return out;
}

constexpr int kJpegQuality = 90;

// True only when the first eight bytes are the PNG signature; a shorter file is never PNG.
bool IsPng(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    char head[8] = {};
    in.read(head, sizeof head);
    return in.gcount() == 8 && std::string(head, 8) == std::string("\x89PNG\r\n\x1a\n", 8);
}

// Expects Rgb24 pixels and only adds an opaque alpha byte, which is why the ABM path converts
// Rgb565 frames before calling this.
QImage ToQImage(const Bitmap& bitmap) {
    QImage image(bitmap.width, bitmap.height, QImage::Format_RGB32);
    for (int y = 0; y < bitmap.height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < bitmap.width; ++x) line[x] = 0xff000000u | bitmap.At(x, y);
    }
    return image;
}

// Converting to RGB32 first gives every row 32-bit pixels, and the mask then keeps 0xRRGGBB.
Bitmap ToBitmap(const QImage& source) {
    const QImage image = source.convertToFormat(QImage::Format_RGB32);
    Bitmap bitmap(image.width(), image.height(), Bitmap::Format::Rgb24);
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) bitmap.At(x, y) = line[x] & 0xffffff;
    }
    return bitmap;
}

// Scales only when the plan changes the size, then crops the centre. Worked: a 200x100 picture in
// a 100x100 box gets scale 1, so it is not scaled, and the crop keeps columns 50 to 149.
QImage Fit(const QImage& image, int boxWidth, int boxHeight) {
    const FitPlan plan = PlanFit(image.width(), image.height(), boxWidth, boxHeight);
    QImage scaled = plan.scaledWidth == image.width() && plan.scaledHeight == image.height()
                        ? image
                        : image.scaled(plan.scaledWidth, plan.scaledHeight, Qt::IgnoreAspectRatio,
                                       Qt::SmoothTransformation);
    return scaled.copy((plan.scaledWidth - plan.width) / 2, (plan.scaledHeight - plan.height) / 2, plan.width,
                       plan.height);
}

// A path with no stem gets "picture", so every written file has a name.
std::string Stem(const std::string& path) {
    const std::string stem = std::filesystem::path(path).stem().string();
    return stem.empty() ? std::string("picture") : stem;
}

}  // namespace

// Worked: 640x480 in a 128x128 box gives scale max(0.2, 0.2667) = 0.2667, so it scales to 171x128
// and then crops to 128x128.
FitPlan PlanFit(int width, int height, int boxWidth, int boxHeight) {
    FitPlan plan{width, height, std::min(width, boxWidth), std::min(height, boxHeight)};
    if (width <= boxWidth && height <= boxHeight) return plan;
    // The smallest scale at which the picture still covers the box; above 1 it is not scaled.
    const double scale = std::min(1.0, std::max(static_cast<double>(boxWidth) / width,
                                                static_cast<double>(boxHeight) / height));
    // Each side is rounded to the nearest pixel and kept at least 1, so a very thin picture never
    // scales to zero.
    plan.scaledWidth = std::max(1, static_cast<int>(std::lround(width * scale)));
    plan.scaledHeight = std::max(1, static_cast<int>(std::lround(height * scale)));
    plan.width = std::min(plan.scaledWidth, boxWidth);
    plan.height = std::min(plan.scaledHeight, boxHeight);
    return plan;
}

base::ResultCode FitPicture(const std::string& path, int boxWidth, int boxHeight,
                            const std::function<bool(MediaKind)>& accepts, const std::filesystem::path& workFolder,
                            FittedPicture& out) {
    // out is reset first, so after a failure it holds nothing from an earlier call.
    out = FittedPicture{};
    if (!std::ifstream(path, std::ios::binary)) return base::rc::kFileOpen;
    const QtImageDecoder decoder;
    MediaKind kind = DetectMediaKind(path, &decoder);
    // A file that detection does not recognise but that starts with the PNG signature is taken as
    // a directory picture.
    if (kind == kKindNone && IsPng(path)) kind = kKindDirPicture;

    QImage still;
    if (kind == kKindAbm) {
        AbmHeader header;
        // The header alone decides whether the ABM goes unchanged; frames are loaded only when it
        // has to be converted.
        if (!ReadAbmHeader(path, header)) return base::rc::kFileFormat;
        if (accepts(kKindAbm) && header.width <= boxWidth && header.height <= boxHeight) {
            out = Made(path, kKindAbm, header.width, header.height, false);
            return base::rc::kOk;
        }
        AbmFrames frames;
        if (const auto result = LoadAbmFrames(path, frames); result != base::rc::kOk) return result;
        if (frames.frames.empty()) return base::rc::kFileFormat;
        Bitmap first = frames.frames.front();
        // Widens each channel to 8 bits by repeating its top bits: 5-bit 31 becomes 248|7 = 255,
        // 6-bit 63 becomes 252|3 = 255, and 0 stays 0.
        if (first.format == Bitmap::Format::Rgb565) {
            for (auto& p : first.pixels) {
                const std::uint32_t r = (p >> 11) & 0x1f, g = (p >> 5) & 0x3f, b = p & 0x1f;
                p = ((r << 3 | r >> 2) << 16) | ((g << 2 | g >> 4) << 8) | (b << 3 | b >> 2);
            }
            first.format = Bitmap::Format::Rgb24;
        }
        // Only the first frame is kept, so the ABM becomes a still picture.
        still = ToQImage(first);
    } else if (kind == kKindGif) {
        GifImage gif;
        if (!ReadGif(path, gif)) return base::rc::kUnsupportedImage;
        const bool fits = gif.screenWidth <= boxWidth && gif.screenHeight <= boxHeight;
        if (fits && accepts(kKindGif)) {
            out = Made(path, kKindGif, gif.screenWidth, gif.screenHeight, false);
            return base::rc::kOk;
        }
        std::vector<QImage> frames;
        // Every composed frame is fitted to the same box as it arrives.
        ComposeGifFrames(gif, gif.background, [&](const Bitmap& running, std::size_t) {
            frames.push_back(Fit(ToQImage(running), boxWidth, boxHeight));
        });
        if (frames.empty()) return base::rc::kUnsupportedImage;
        // A single-frame GIF, or one whose target does not accept ABM, takes the still path with
        // its first fitted frame.
        if (frames.size() > 1 && accepts(kKindAbm)) {
            std::vector<Bitmap> bitmaps;
            for (const QImage& frame : frames) bitmaps.push_back(ToBitmap(frame));
            // The ABM counts its frames in one byte: more would be read back as far fewer.
            if (bitmaps.size() > kMaxAbmFrames) return base::rc::kImageTooLarge;
            // One delay for all frames; where the GIF's own delays differ, the caller says so.
            const GifPace pace = OneDelayFor(gif, kAbmDelayStepMs, kMinDelayMs, kMaxDelayMs);
            const int delayMs = pace.delayMs;
            const auto bytes = BuildEditorAbm(bitmaps, delayMs, Stem(path));
            // Written under the picture's stem, replacing any ABM of that name already in the work
            // folder.
            const std::filesystem::path target = workFolder / (Stem(path) + ".abm");
            if (base::WriteFileReplacing(target, bytes) != base::rc::kOk) return base::rc::kFileWrite;
            out = Made(target.string(), kKindAbm, frames.front().width(), frames.front().height(), true);
            out.delayMs = delayMs;
            if (pace.changed) out.paceChange = pace;
            return base::rc::kOk;
        }
        still = frames.front();
    } else {
        QImageReader reader(QString::fromStdString(path));
        reader.setDecideFormatFromContent(true);
        reader.setAutoTransform(true);  // a photo stands as it was taken
        if (!reader.read(&still) || still.isNull()) return base::rc::kUnsupportedImage;
        // Anything Qt can read that detection did not name is offered as a directory picture.
        if (kind == kKindNone) kind = kKindDirPicture;
        // A picture that already fits is re-encoded anyway when its kind is not accepted.
        if (still.width() <= boxWidth && still.height() <= boxHeight && accepts(kind)) {
            out = Made(path, kind, still.width(), still.height(), false);
            return base::rc::kOk;
        }
        still = Fit(still, boxWidth, boxHeight);
    }

    // The ABM frame has not been fitted yet, so this is where it gets fitted; pictures that were
    // already fitted pass through.
    if (still.width() > boxWidth || still.height() > boxHeight) still = Fit(still, boxWidth, boxHeight);
    struct Choice {
        MediaKind kind;
        const char* format;
        const char* extension;
    };
    // The first accepted format is the one written. A failed save returns kFileWrite without
    // trying the next format.
    for (const Choice& choice : {Choice{kKindBmp, "BMP", ".bmp"}, Choice{kKindJpeg, "JPEG", ".jpg"},
                                 Choice{kKindDirPicture, "PNG", ".png"}}) {
        if (!accepts(choice.kind)) continue;
        const std::filesystem::path target = workFolder / (Stem(path) + choice.extension);
        const QImage image = still.convertToFormat(QImage::Format_RGB888);
        if (!image.save(QString::fromStdString(target.string()), choice.format, kJpegQuality)) return base::rc::kFileWrite;
        out = Made(target.string(), choice.kind, image.width(), image.height(), true);
        return base::rc::kOk;
    }
    return base::rc::kUnsupportedImage;
}

}  // namespace hd::media
