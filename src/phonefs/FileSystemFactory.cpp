/*
 * Builds the file-system class that matches the connected model's file-system type and hands
 * ownership to the caller. Every class takes the same session and image decoder, and any type not
 * listed, kFsType0 included, gets TFileSystemType0.
 */
#include "phonefs/FileSystemFactory.h"

#include "phonefs/TFileSystemType1_1.h"
#include "phonefs/TFileSystemType2.h"

namespace hd::phonefs {

std::unique_ptr<TFileSystemBase> CreateFileSystem(phone::Session& session, const media::ImageDecoder* decoder) {
    switch (session.Model().fileSystemType) {
    case kFsType1: return std::make_unique<TFileSystemType1>(session, decoder);
    case kFsType2: return std::make_unique<TFileSystemType2>(session, decoder);
    case kFsType1_1: return std::make_unique<TFileSystemType1_1>(session, decoder);
    default: return std::make_unique<TFileSystemType0>(session, decoder);
    }
}

}  // namespace hd::phonefs
