#pragma once

#include "phonefs/TFileSystemBase.h"

namespace hd::phonefs {

// Handsets that keep media in numbered melody and picture slots.
class TFileSystemType0 : public TFileSystemBase {
public:
    using TFileSystemBase::TFileSystemBase;

    base::ResultCode InitFileSystem() override;
    base::ResultCode GetBlockSize(int* size, int* second) override;
    base::ResultCode GetFolderList(const std::string& path, FolderList* list) override;
    base::ResultCode GetFileList(const std::string& path, PhoneFolder* folder) override;
    base::ResultCode ChangeDir(const std::string& path) override;
    base::ResultCode UploadFile(media::MediaKind kind, const std::string& pcPath, PhoneFile* overwrite,
                                PhoneFolder* folder, const std::string& name) override;
    base::ResultCode DownloadFile(media::MediaKind& kind, const std::string& phoneName,
                                  const std::string& pcPath) override;
    base::ResultCode DeleteFile(const std::string& name, PhoneFile* file) override;
    bool CanUpload(const PhoneFolder* folder, const std::string& pcPath, media::MediaKind& kind) override;
    std::string GetFileFilter() override;
    int GetCapabilities() override;
    PhoneFile* FindFile(PhoneFolder* folder, const std::string& name) override;

protected:
    // Reads the folder's slots into its file list; `nameLimit` cuts names (0: as they came).
    base::ResultCode ReadSlots(PhoneFolder* folder, std::size_t nameLimit);
    // The name as it will read back from the handset (8-bit handsets lose what their character
    // set lacks).
    std::string PhoneRoundTrip(const std::string& name) const;

    std::string m_fileFilter;
};

}  // namespace hd::phonefs
