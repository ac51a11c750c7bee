#pragma once

#include "base/ResultCode.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace hd::phonefs {

// A handset's file name made safe to join to a PC folder: separators, drive letters, ".." and
// control characters go, so the joined path never leaves the folder. Never empty.
std::string SafeLocalName(std::string_view phoneName);

// Writes `data` to `path` through a temporary file beside it that replaces the target only once
// it is complete; a failure leaves an existing file as it was and no partial one. 0 or 12.
base::ResultCode WriteFileReplacing(const std::filesystem::path& path, std::span<const std::uint8_t> data);

}  // namespace hd::phonefs
