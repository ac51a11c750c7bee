#pragma once

#include "phonefs/TFileSystemBase.h"

#include <memory>

namespace hd::phonefs {

inline constexpr int kFsType0 = 1;
inline constexpr int kFsType1 = 2;
inline constexpr int kFsType2 = 3;
inline constexpr int kFsType1_1 = 33;

// The file system of the connected model's row: 2 Type1, any value other than 3 and 33 Type0.
// The directory-based types 3 and 33 are not served here: none is returned for them.
std::unique_ptr<TFileSystemBase> CreateFileSystem(phone::Session& session, const media::ImageDecoder* decoder);

}  // namespace hd::phonefs
