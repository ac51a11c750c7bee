#pragma once

#include "phonefs/TFileSystemBase.h"

#include <memory>

namespace hd::phonefs {

inline constexpr int kFsType0 = 1;
inline constexpr int kFsType1 = 2;
inline constexpr int kFsType2 = 3;
inline constexpr int kFsType1_1 = 33;

// The file system of the connected model's row: 2 Type1, 3 Type2, 33 Type1_1, any other Type0.
std::unique_ptr<TFileSystemBase> CreateFileSystem(phone::Session& session, const media::ImageDecoder* decoder);

}  // namespace hd::phonefs
