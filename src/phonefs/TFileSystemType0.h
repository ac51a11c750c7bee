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
    // A file already on the phone is replaced by writing the new item into a free slot first and
    // deleting the old one only after the handset confirmed the new one; where the handset has
    // no room beside the old item the user is asked before it goes first (No: 125). When the
    // old item cannot be deleted afterwards both stay listed and the delete's result is returned.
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
    // Whether the handset keeps its items at slots 1..n, closing up on a delete: generation 2,
    // and the handsets listed by count only.
    bool SlotsCloseUp() const;
    // After the item in `slot` was deleted: the records after it move down where slots close up.
    void SlotFreed(PhoneFolder* folder, int slot);
    // One upload into `slot` (0: a new one) and the model's settle wait after it; `outSlot` is
    // where the handset put it, `bytes` what was sent.
    base::ResultCode SendItem(media::MediaKind kind, const std::string& pcPath, PhoneFolder* folder,
                              const std::string& name, int slot, int& outSlot, int& bytes);

    std::string m_fileFilter;
};

}  // namespace hd::phonefs
