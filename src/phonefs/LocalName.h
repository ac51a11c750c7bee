#pragma once

#include "base/ResultCode.h"
#include "media/MediaKind.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace hd::phonefs {

// A handset's file name made safe to join to a PC folder: separators, drive letters, ".." and
// control characters go, so the joined path never leaves the folder. Never empty.
std::string SafeLocalName(std::string_view phoneName);

// The name a PC file (its file name, without folders) takes on the handset. Models whose
// file-manager parameter is non-zero keep the extension, except that a BMP becomes ".wbmp";
// the others take the name without one. The window and the command line both name by it.
std::string PhoneFileName(std::string_view pcFileName, media::MediaKind kind, int fileManagerParameter);


}  // namespace hd::phonefs
