/*
 * Adds a camera folder to the slot handsets. GetFolderList appends it after the two slot folders,
 * and GetFileList lists its photos, with their dates, through the camera command. Upload, delete
 * and CanUpload refuse the camera folder and pass every other folder down to TFileSystemType1.
 */
#include "phonefs/TFileSystemType1_1.h"

#include "phone/FileCommands.h"

namespace hd::phonefs {
namespace {

using base::ResultCode;
namespace rc = base::rc;

// The camera folder has a language entry of its own, so a language file names it without
// borrowing the melody folder's entry; a file without the entry leaves the built-in name.
constexpr int kResCamera = 460;
constexpr const char* kCameraName = "Камера";
constexpr std::uint8_t kCameraOperations = 1;

}  // namespace

ResultCode TFileSystemType1_1::GetFolderList(const std::string& path, FolderList* list) {
    const ResultCode result = TFileSystemType1::GetFolderList(path, list);
    if (result != rc::kOk) return result;
    auto camera = std::make_unique<PhoneFolder>();
    camera->name = m_session.texts.Text(kResCamera);
    // Language files older than the entry report it missing; the built-in name serves then.
    if (camera->name.empty() || camera->name.starts_with("Unknown LangResourceID") || camera->name.starts_with("Error"))
        camera->name = kCameraName;
    camera->kindByte = kItemFolder;
    camera->operations = kCameraOperations;
    camera->mediaKind = phone::kMediaPicture;
    camera->maxUploadSize = 0;
    camera->camera = true;
    // Only the first accepted-kind entry is set, to JPEG; the rest keep the record's defaults.
    camera->acceptedKinds[0] = media::kKindJpeg;
    list->push_back(std::move(camera));
    return rc::kOk;
}

ResultCode TFileSystemType1_1::GetFileList(const std::string& path, PhoneFolder* folder) {
    // Null and non-camera folders go to the slot listing, which answers kBadParameter for a null
    // folder.
    if (folder == nullptr || !folder->camera) return TFileSystemType1::GetFileList(path, folder);
    folder->files.clear();
    std::vector<phone::FsFileEntry> photos;
    // A failed camera list returns with the folder already emptied.
    const ResultCode result = phone::CameraList(m_session, photos);
    if (result != rc::kOk) return result;
    for (auto& photo : photos) {
        auto file = std::make_unique<PhoneFile>();
        file->name = std::move(photo.name);
        file->kindByte = kItemFile;
        file->parent = folder;
        file->slot = photo.slot;
        file->size = static_cast<int>(photo.size);
        file->date = std::move(photo.date);
        folder->files.push_back(std::move(file));
    }
    return rc::kOk;
}

ResultCode TFileSystemType1_1::UploadFile(media::MediaKind kind, const std::string& pcPath, PhoneFile* overwrite,
                                          PhoneFolder* folder, const std::string& name) {
    if (folder != nullptr && folder->camera) {
        // The kind and byte count are still reset, so UploadKind and LastUploadBytes match this
        // refused call.
        m_uploadKind = kind;
        m_lastUploadBytes = 0;
        return rc::kNotSupported;
    }
    return TFileSystemType1::UploadFile(kind, pcPath, overwrite, folder, name);
}

ResultCode TFileSystemType1_1::DeleteFile(const std::string& name, PhoneFile* file) {
    // Camera photos are refused before any command is sent. Records without a folder go down to
    // TFileSystemType0, which rejects them with kBadParameter.
    if (file != nullptr && file->parent != nullptr && file->parent->camera) return rc::kNotSupported;
    return TFileSystemType1::DeleteFile(name, file);
}

bool TFileSystemType1_1::CanUpload(const PhoneFolder* folder, const std::string& pcPath, media::MediaKind& kind) {
    if (folder != nullptr && folder->camera) return false;
    return TFileSystemType1::CanUpload(folder, pcPath, kind);
}

// The slot handsets give 6; camera handsets give 7.
int TFileSystemType1_1::GetCapabilities() { return 7; }

}  // namespace hd::phonefs
