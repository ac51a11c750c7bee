#pragma once

#include "base/ResultCode.h"

#include <cstdint>
#include <filesystem>
#include <span>

namespace hd::base {

// Writes `data` to `path` through a temporary file beside it that replaces the target only once
// it is complete; a failure leaves an existing file as it was and no partial one. 0 or 12.
ResultCode WriteFileReplacing(const std::filesystem::path& path, std::span<const std::uint8_t> data);

}  // namespace hd::base
