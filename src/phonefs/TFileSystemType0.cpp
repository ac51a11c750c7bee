#include "phonefs/TFileSystemType0.h"

#include "media/MediaDetect.h"
#include "media/Utf8.h"
#include "phone/MediaCommands.h"
#include "phone/PhoneText.h"
#include "phone/RawTransfer.h"
#include "phonefs/PictureUpload.h"

#include <algorithm>
#include <filesystem>

namespace hd::phonefs {
namespace {

using base::ResultCode;
namespace rc = base::rc;

constexpr std::uint8_t kFolderOperations = 6;
constexpr int kCapabilities = 6;
constexpr int kResMelodies = 279;
constexpr int kResPictures = 280;
constexpr int kResSettleWait = 295;

// The name without folders and without its extension.
std::string Stem(const std::string& name) {
    std::string stem = name;
    const std::size_t slash = stem.find_last_of("/\\");
    if (slash != std::string::npos) stem.erase(0, slash + 1);
    const std::size_t dot = stem.rfind('.');
    if (dot != std::string::npos) stem.resize(dot);
    return stem;
}

}  // namespace

ResultCode TFileSystemType0::InitFileSystem() {
    m_prepared = true;
    return rc::kOk;
}

ResultCode TFileSystemType0::GetBlockSize(int* size, int* second) {
    if (!m_prepared) return rc::kFsNotPrepared;
    if (second != nullptr) *second = 0;
    if (size == nullptr) return rc::kOk;
    return phone::MediaGetBlockSize(m_session, *size);
}

ResultCode TFileSystemType0::GetFolderList(const std::string&, FolderList* list) {
    if (list == nullptr) return rc::kBadParameter;
    const phone::ModelInfo& model = m_session.Model();
    for (const int kind : {phone::kMediaMelody, phone::kMediaPicture}) {
        phone::MediaStoreInfo store;
        phone::WithRetries(m_session.link, [&] { return phone::MediaGetStoreInfo(m_session, kind, store); });
        int maxSize = phone::kNoMaxSize;
        // Both folders take the picture store's limit, as the handsets report only that one.
        if (phone::WithRetries(m_session.link, [&] { return phone::MediaGetMaxSize(m_session, phone::kMediaPicture, maxSize); }) !=
            rc::kOk) {
            maxSize = phone::kNoMaxSize;
        }
        auto folder = std::make_unique<PhoneFolder>();
        folder->kindByte = kItemFolder;
        folder->operations = kFolderOperations;
        folder->mediaKind = static_cast<std::uint8_t>(kind);
        const auto& kinds = kind == phone::kMediaMelody ? model.melodyKinds : model.pictureKinds;
        std::copy(kinds.begin(), kinds.end(), folder->acceptedKinds.begin());
        folder->name = kind == phone::kMediaMelody ? m_session.texts.Text(kResMelodies) : m_session.texts.Text(kResPictures);
        folder->maxUploadSize = maxSize;
        folder->storeUsed = static_cast<std::uint8_t>(store.used);
        folder->storeSecond = static_cast<std::uint8_t>(store.second);
        folder->storeThird = store.third;
        folder->storeFourth = store.fourth;
        list->push_back(std::move(folder));
    }
    return rc::kOk;
}

ResultCode TFileSystemType0::ReadSlots(PhoneFolder* folder, std::size_t nameLimit) {
    folder->files.clear();
    std::vector<phone::MediaItem> items;
    const ResultCode result = phone::MediaGetList(m_session, folder->mediaKind, items, nullptr, m_progress);
    if (result != rc::kOk && items.empty()) return result;
    for (const auto& item : items) {
        auto file = std::make_unique<PhoneFile>();
        file->name = nameLimit > 0 ? std::string(media::Utf8TruncateBytes(item.name, nameLimit)) : item.name;
        file->kindByte = kItemFile;
        file->parent = folder;
        file->slot = item.slot;
        file->size = item.size;
        folder->files.push_back(std::move(file));
    }
    return rc::kOk;
}

ResultCode TFileSystemType0::GetFileList(const std::string&, PhoneFolder* folder) {
    if (folder == nullptr) return rc::kBadParameter;
    return ReadSlots(folder, 0);
}

ResultCode TFileSystemType0::ChangeDir(const std::string&) { return rc::kOk; }

std::string TFileSystemType0::PhoneRoundTrip(const std::string& name) const {
    if (m_session.Model().textEncoding != phone::kEncoding8Bit) return name;
    std::string wire;
    phone::TextToPhone(m_session, name, wire);
    return phone::TextFromPhone(m_session, wire);
}

ResultCode TFileSystemType0::UploadFile(media::MediaKind kind, const std::string& pcPath, PhoneFile* overwrite,
                                        PhoneFolder* folder, const std::string& name) {
    m_uploadKind = kind;
    m_lastUploadBytes = 0;
    if (folder == nullptr) return rc::kBadParameter;
    const std::string storedName = PhoneRoundTrip(name);
    // The file of the same name is replaced rather than joined by a second one.
    PhoneFile* target = overwrite != nullptr ? overwrite : FindFile(folder, storedName);
    if (folder->mediaKind != phone::kMediaMelody && folder->mediaKind != phone::kMediaPicture) return rc::kBadParameter;

    int outSlot = 0;
    const int slot = target != nullptr ? target->slot : 0;
    ResultCode result;
    int bytes = 0;
    if (folder->mediaKind == phone::kMediaMelody) {
        result = phone::MelodyUpload(m_session, phone::kMediaMelody, slot, name, pcPath, outSlot, m_blockSize, m_progress,
                                     folder->maxUploadSize, nullptr);
        if (result == rc::kOk) {
            std::error_code ignored;
            bytes = static_cast<int>(std::filesystem::file_size(pcPath, ignored));
        }
    } else {
        phone::MediaUploadInfo info;
        result = PreparePictureUpload(m_session.Model(), kind, pcPath, m_decoder, info);
        if (result != rc::kOk) return result;
        result = phone::MelodyUpload(m_session, phone::kMediaPicture, slot, name, pcPath, outSlot, m_blockSize, m_progress,
                                     folder->maxUploadSize, &info);
        bytes = info.size;
    }
    if (result == rc::kTooLargeToSend) {
        if (folder->mediaKind == phone::kMediaMelody) {
            std::error_code ignored;
            bytes = static_cast<int>(std::min<std::uintmax_t>(std::filesystem::file_size(pcPath, ignored), INT32_MAX));
        }
        m_lastRefusal = {pcPath, std::max(folder->maxUploadSize, 0), bytes};
    }
    if (result != rc::kOk) return result;
    m_lastUploadBytes = bytes;

    if (target != nullptr) {
        target->name = storedName;
        target->size = bytes;
        target->slot = outSlot != 0 ? outSlot : target->slot;
    } else {
        auto file = std::make_unique<PhoneFile>();
        file->name = storedName;
        file->kindByte = kItemFile;
        file->parent = folder;
        file->slot = outSlot;
        file->size = bytes;
        folder->files.push_back(std::move(file));
    }

    const int settle = m_session.Model().uploadSettleSeconds;
    if (settle != 0) {
        if (m_window != nullptr) m_window->SetLabels(m_session.texts.Text(kResSettleWait), "");
        for (int second = 0; second < settle; ++second) {
            if (m_window != nullptr) m_window->SetBar(settle, second);
            m_session.link.Sleep(1000);
        }
        if (m_window != nullptr) {
            m_window->SetBar(settle, settle);
            m_window->SetLabels("", "");
        }
    }
    return rc::kOk;
}

ResultCode TFileSystemType0::DownloadFile(media::MediaKind&, const std::string&, const std::string&) {
    return rc::kNotSupported;
}

ResultCode TFileSystemType0::DeleteFile(const std::string&, PhoneFile* file) {
    if (file == nullptr || file->parent == nullptr) return rc::kBadParameter;
    return phone::MediaDelete(m_session, file->parent->mediaKind, file->slot);
}

bool TFileSystemType0::CanUpload(const PhoneFolder* folder, const std::string& pcPath, media::MediaKind& kind) {
    if (folder != nullptr && folder->kindByte != kItemFolder) return false;
    const media::MediaKind detected = media::DetectMediaKind(pcPath, m_decoder);
    switch (detected) {
    case media::kKindAbm:
    case media::kKindJpeg:
    case media::kKindGif:
    case media::kKindBmp:
    case media::kKindMmf:
    case media::kKindMidi:
        kind = detected;
        return folder == nullptr || folder->Accepts(detected);
    default: return false;
    }
}

std::string TFileSystemType0::GetFileFilter() {
    const phone::ModelInfo& model = m_session.Model();
    m_fileFilter.clear();
    for (const auto kind : model.pictureKinds) m_fileFilter += media::KindPatterns(kind);
    for (const auto kind : model.melodyKinds) m_fileFilter += media::KindPatterns(kind);
    return m_fileFilter;
}

int TFileSystemType0::GetCapabilities() { return kCapabilities; }

PhoneFile* TFileSystemType0::FindFile(PhoneFolder* folder, const std::string& name) {
    if (folder == nullptr || folder->files.empty()) return nullptr;
    const std::string wanted = Stem(PhoneRoundTrip(name));
    for (const auto& file : folder->files) {
        if (Stem(file->name) == wanted) return file.get();
    }
    return nullptr;
}

}  // namespace hd::phonefs
