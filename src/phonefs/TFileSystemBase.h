#pragma once

#include "base/Prompter.h"
#include "base/ResultCode.h"
#include "media/MediaKind.h"
#include "phone/MediaTypes.h"
#include "phone/Session.h"
#include "phonefs/PhoneFile.h"
#include "phonefs/PhoneFolder.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace hd::media {
class ImageDecoder;
}

namespace hd::phonefs {

using FolderList = std::vector<std::unique_ptr<PhoneFolder>>;

inline constexpr int kCapabilityDelete = 4;
// "File already exists": the user kept a phone file that an upload would have had to delete.
inline constexpr base::ResultCode kFileExists = 125;

// How a handset model keeps its media, behind the twelve operations the file manager uses.
// One object per file-manager window, made by CreateFileSystem for the connected model.
class TFileSystemBase {
public:
    // `decoder` reads BMP and JPEG pictures (none: such files are not recognised).
    TFileSystemBase(phone::Session& session, const media::ImageDecoder* decoder)
        : m_session(session), m_decoder(decoder) {}
    virtual ~TFileSystemBase() = default;
    TFileSystemBase(const TFileSystemBase&) = delete;
    TFileSystemBase& operator=(const TFileSystemBase&) = delete;

    virtual base::ResultCode InitFileSystem() = 0;
    // Either output may be none; 124 before InitFileSystem.
    virtual base::ResultCode GetBlockSize(int* size, int* second) = 0;
    virtual base::ResultCode GetFolderList(const std::string& path, FolderList* list) = 0;
    virtual base::ResultCode GetFileList(const std::string& path, PhoneFolder* folder) = 0;
    virtual base::ResultCode ChangeDir(const std::string& path) = 0;
    // Uploads the PC file into `folder`, over `overwrite` or the folder's file of that name when
    // there is one; the folder's file list follows the handset's answer.
    virtual base::ResultCode UploadFile(media::MediaKind kind, const std::string& pcPath, PhoneFile* overwrite,
                                        PhoneFolder* folder, const std::string& name) = 0;
    virtual base::ResultCode DownloadFile(media::MediaKind& kind, const std::string& phoneName,
                                          const std::string& pcPath) = 0;
    virtual base::ResultCode DeleteFile(const std::string& name, PhoneFile* file) = 0;
    // The bytes of a phone file of the current folder, read into memory only (a look at it);
    // 127 where the handset has no command that reads files.
    virtual base::ResultCode ReadFile(const std::string& phoneName, std::vector<std::uint8_t>& data) {
        (void)phoneName;
        data.clear();
        return base::rc::kNotSupported;
    }
    // Whether the PC file may go into `folder` (none: anywhere); `kind` receives its kind.
    virtual bool CanUpload(const PhoneFolder* folder, const std::string& pcPath, media::MediaKind& kind) = 0;
    virtual std::string GetFileFilter() = 0;
    virtual int GetCapabilities() = 0;
    virtual PhoneFile* FindFile(PhoneFolder* folder, const std::string& name) = 0;

    bool Prepared() const { return m_prepared; }
    media::MediaKind UploadKind() const { return m_uploadKind; }
    void SetProgress(phone::MediaProgress progress) { m_progress = std::move(progress); }
    // The window that shows the settle wait after an upload; none shows nothing.
    void SetProgressWindow(base::Progress* window) { m_window = window; }

    int BlockSize() const { return m_blockSize; }
    // 0, 1, 2 and anything else give 128, 256, 512 and 1024 bytes.
    void SetBlockSizeIndex(int index);
    // 0, 1, 2 for the first three sizes, 3 for any other.
    int BlockSizeIndex() const;

    // Bytes the last successful upload sent.
    int LastUploadBytes() const { return m_lastUploadBytes; }
    // The figures of the last upload refused as too large (123): the limit and the size.
    const base::ResultData& LastRefusal() const { return m_lastRefusal; }

protected:
    // Asks (Yes/No, No the default) whether the phone file `name` may be deleted before its
    // replacement is sent; `russian` and `english` hold one "%s" for the name. The built-in
    // texts are Russian, a loaded language file makes them English.
    bool AskDeleteFirst(std::string russian, std::string english, const std::string& name);

    phone::Session& m_session;
    const media::ImageDecoder* m_decoder;
    bool m_prepared = false;
    media::MediaKind m_uploadKind = media::kKindNone;
    phone::MediaProgress m_progress;
    base::Progress* m_window = nullptr;
    int m_blockSize = 1024;
    int m_lastUploadBytes = 0;
    base::ResultData m_lastRefusal;
};

}  // namespace hd::phonefs
