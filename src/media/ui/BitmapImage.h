#pragma once

#include "media/Bitmap.h"

#include <QImage>

namespace hd::media::ui {

// A bitmap as Qt draws it: Rgb565 pixels stay 16-bit, Rgb24 ones 32-bit.
QImage ToQImage(const Bitmap& bitmap);

}  // namespace hd::media::ui
