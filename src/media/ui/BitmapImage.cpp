/*
 * Copies a Bitmap into a QImage row by row so Qt can draw it.
 */
#include "media/ui/BitmapImage.h"

namespace hd::media::ui {

QImage ToQImage(const Bitmap& bitmap) {
    // Zero or negative sizes give a null image.
    if (bitmap.width <= 0 || bitmap.height <= 0) return {};
    const bool rgb16 = bitmap.format == Bitmap::Format::Rgb565;
    QImage image(bitmap.width, bitmap.height, rgb16 ? QImage::Format_RGB16 : QImage::Format_RGB32);
    for (int y = 0; y < bitmap.height; ++y) {
        if (rgb16) {
            auto* line = reinterpret_cast<quint16*>(image.scanLine(y));
            // Rgb565 values go straight into Format_RGB16, which uses the same 5-6-5 layout.
            for (int x = 0; x < bitmap.width; ++x) line[x] = static_cast<quint16>(bitmap.At(x, y));
        } else {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < bitmap.width; ++x) line[x] = 0xFF000000u | bitmap.At(x, y);
        }
    }
    return image;
}

}  // namespace hd::media::ui
