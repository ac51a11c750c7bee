#pragma once

#include "phonefs/TFileSystemType1.h"

namespace hd::phonefs {

// Camera handsets: the slot folders plus a third folder with the photos the camera took.
class TFileSystemType1_1 : public TFileSystemType1 {
public:
    using TFileSystemType1::TFileSystemType1;

    base::ResultCode GetFolderList(const std::string& path, FolderList* list) override;
    base::ResultCode GetFileList(const std::string& path, PhoneFolder* folder) override;
    int GetCapabilities() override;

    static bool IsCameraFolder(const PhoneFolder& folder) { return folder.maxUploadSize == -1; }
};

}  // namespace hd::phonefs
