#pragma once

#include "phonefs/TFileSystemBase.h"

namespace hd::phonefs {

// Handsets with a real directory tree, reached with the maker's file commands. Paths are
// "/"-separated from the root "/".
class TFileSystemType2 : public TFileSystemBase {
public:
    using TFileSystemBase::TFileSystemBase;

    base::ResultCode InitFileSystem() override;
    base::ResultCode GetBlockSize(int* size, int* second) override;
    base::ResultCode GetFolderList(const std::string& path, FolderList* list) override;
    // Fills the folder at `path` (which `folder` stands for) with its files.
    base::ResultCode GetFileList(const std::string& path, PhoneFolder* folder) override;
    base::ResultCode ChangeDir(const std::string& path) override;
    // Into the current folder (ChangeDir first). The size is checked against the folder's limit
    // before anything is sent (123). The handset has no command that renames a file, so a file
    // of that name must be deleted before the new one can take its name: the user is asked
    // first, told that the old file is lost if the upload then fails; No gives 125.
    base::ResultCode UploadFile(media::MediaKind kind, const std::string& pcPath, PhoneFile* overwrite,
                                PhoneFolder* folder, const std::string& name) override;
    // From the current folder. The PC file is written only when the bytes pass the CRC-32 and
    // then replaces an existing one whole; any failure leaves the PC side as it was.
    base::ResultCode DownloadFile(media::MediaKind& kind, const std::string& phoneName,
                                  const std::string& pcPath) override;
    base::ResultCode DeleteFile(const std::string& name, PhoneFile* file) override;
    base::ResultCode ReadFile(const std::string& phoneName, std::vector<std::uint8_t>& data) override;
    bool CanUpload(const PhoneFolder* folder, const std::string& pcPath, media::MediaKind& kind) override;
    std::string GetFileFilter() override;
    int GetCapabilities() override;
    PhoneFile* FindFile(PhoneFolder* folder, const std::string& name) override;

    // The kind a directory handset takes a PC file as: the media kinds, plus PNG and iMelody.
    media::MediaKind DetectKind(const std::string& pcPath) const;

private:
    base::ResultCode Ready() const;
    // Whether the user lets the old file go before its replacement is sent.
    bool AskReplace(const std::string& name);

    int m_phoneBlock = 512;
    int m_phoneSecond = 256;
};

}  // namespace hd::phonefs
