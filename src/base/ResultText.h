#pragma once

#include "base/Prompter.h"
#include "base/ResultCode.h"
#include "base/TextSource.h"

#include <string_view>

namespace hd::base {

// The user's message for a result code, per the loaded language (see ResultCodes.cpp).
std::string ResultText(ResultCode code, const ResultData& data, const TextSource& texts);

// Shows the code's message in an error box; `buttons` are the caller's, the icon is added.
Answer ShowResult(ResultCode code, Buttons buttons, const ResultData& data, Prompter& prompter,
                  const TextSource& texts);

// The handset's own "unknown" error (number 100) shifted like the others.
inline constexpr ResultCode kHandsetUnknownError = 100 + rc::kCmeBase;

// A handset answer holding "ERROR:" n gives n + 19; -1 when the answer has no "ERROR:". A number
// no handset sends (signed, or more than three digits) gives kHandsetUnknownError.
ResultCode ErrorCodeFromAnswer(std::string_view answer);

}  // namespace hd::base
