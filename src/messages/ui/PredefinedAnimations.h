#pragma once

#include <vector>

#include "media/Bitmap.h"

namespace hd::messages::ui {

inline constexpr int kPredefinedAnimationCount = 15;

// The program's own pictures for the 15 predefined EMS animations (faces of the usual moods),
// each four black-on-white frames of 24 x 32 pixels (number 14: 28 x 32). A number outside
// 0..14 gives animation 0.
const std::vector<media::Bitmap>& PredefinedAnimation(int number);

}  // namespace hd::messages::ui
