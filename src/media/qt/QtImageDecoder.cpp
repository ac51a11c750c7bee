/*
 * Decodes pictures into 24-bit Bitmaps through QImageReader. Decode forces the reader to the
 * requested BMP or JPEG format, and DecodeByContent lets Qt choose the format from the file's
 * bytes.
 */
#include "media/qt/QtImageDecoder.h"

#include <QImage>
#include <QImageReader>
#include <QString>

namespace hd::media {

namespace {

bool ToBitmap(QImageReader& reader, Bitmap& bitmap) {
    // No orientation is applied from the file's metadata, so the bitmap keeps the picture as it is
    // stored.
    reader.setAutoTransform(false);
    QImage image;
    if (!reader.read(&image) || image.isNull()) return false;
    // RGB32 gives one 0xffRRGGBB word per pixel, and the mask keeps the 24 colour bits.
    image = image.convertToFormat(QImage::Format_RGB32);
    bitmap = Bitmap(image.width(), image.height(), Bitmap::Format::Rgb24);
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) bitmap.At(x, y) = line[x] & 0xffffff;
    }
    return true;
}

}  // namespace

bool QtImageDecoder::Decode(const std::string& path, Format format, Bitmap& bitmap) const {
    QImageReader reader(QString::fromStdString(path), format == Format::Bmp ? "bmp" : "jpeg");
    reader.setAutoDetectImageFormat(false);  // otherwise a file of another format is read as what it is
    return ToBitmap(reader, bitmap);
}

bool QtImageDecoder::DecodeByContent(const std::string& path, Bitmap& bitmap) {
    QImageReader reader(QString::fromStdString(path));
    reader.setDecideFormatFromContent(true);
    return ToBitmap(reader, bitmap);
}

}  // namespace hd::media
