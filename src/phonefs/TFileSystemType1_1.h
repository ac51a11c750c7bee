#pragma once

#include "phonefs/TFileSystemType1.h"

namespace hd::phonefs {

// Camera handsets: the slot folders plus a third folder with the photos the camera took.
class TFileSystemType1_1 : public TFileSystemType1 {
public:
    using TFileSystemType1::TFileSystemType1;

    base::ResultCode GetFolderList(const std::string& path, FolderList* list) override;
    base::ResultCode GetFileList(const std::string& path, PhoneFolder* folder) override;
    // The camera's photos have no command that writes or deletes them (deleting the slot of the
    // same number would destroy a picture): both are refused with 127 in the camera folder.
    base::ResultCode UploadFile(media::MediaKind kind, const std::string& pcPath, PhoneFile* overwrite,
                                PhoneFolder* folder, const std::string& name) override;
    base::ResultCode DeleteFile(const std::string& name, PhoneFile* file) override;
    bool CanUpload(const PhoneFolder* folder, const std::string& pcPath, media::MediaKind& kind) override;
    int GetCapabilities() override;
};

}  // namespace hd::phonefs
