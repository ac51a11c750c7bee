/*
 * Serves slot handsets, which have two fixed folders, melodies and pictures, whose items the
 * handset lists, uploads into and deletes by slot number. Every upload goes through SendItem,
 * which prepares pictures, records refusals and waits the model's settle time. UploadFile puts a
 * replacement into a free slot before it deletes the old item. Where slots close up on a delete
 * (SlotsCloseUp), SlotFreed renumbers the cached records so that later deletes and uploads still
 * address the right items. Names are compared and stored as the handset will read them back.
 */
#include "phonefs/TFileSystemType0.h"

#include "media/MediaDetect.h"
#include "phone/MediaCommands.h"
#include "phone/PhoneText.h"
#include "phone/RawTransfer.h"
#include "phonefs/PictureUpload.h"
#include "text/Utf8.h"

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
    // Example: "C:\music\tune.mid" loses its folders and becomes "tune.mid", then loses its
    // extension and becomes "tune". A name without a dot is left whole.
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
    // `second` gets 0 before `size` is checked, so a caller that asks only for `second` still gets
    // a value. The block size itself comes from the handset.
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
    // A list that failed partway still counts when items came back. Only an error with nothing
    // read fails the call, and the folder is then left empty because it was cleared first.
    if (result != rc::kOk && items.empty()) return result;
    for (const auto& item : items) {
        auto file = std::make_unique<PhoneFile>();
        // With a limit, Utf8TruncateBytes cuts each name to at most that many bytes; 0 keeps names
        // whole.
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
    // Only 8-bit handsets change a name. It goes through the phone's character conversion and
    // back, so the result matches what a later listing shows.
    if (m_session.Model().textEncoding != phone::kEncoding8Bit) return name;
    std::string wire;
    phone::TextToPhone(m_session, name, wire);
    return phone::TextFromPhone(m_session, wire);
}

bool TFileSystemType0::SlotsCloseUp() const {
    return m_session.handsetGeneration == 2 || m_session.Model().mediaReadVariant != 1;
}

void TFileSystemType0::SlotFreed(PhoneFolder* folder, int slot) {
    if (!SlotsCloseUp()) return;
    for (const auto& file : folder->files) {
        // This runs only where slots close up. Example: with slots 1, 2 and 3, deleting slot 2
        // moves the record at 3 to 2; records below the freed slot keep their numbers.
        if (file->slot > slot) --file->slot;
    }
}

ResultCode TFileSystemType0::SendItem(media::MediaKind kind, const std::string& pcPath, PhoneFolder* folder,
                                      const std::string& name, int slot, int& outSlot, int& bytes) {
    outSlot = 0;
    bytes = 0;
    ResultCode result;
    // Melodies are sent as the file is. Pictures are prepared first, and an error in preparation
    // ends the call before anything is sent.
    if (folder->mediaKind == phone::kMediaMelody) {
        result = phone::MelodyUpload(m_session, phone::kMediaMelody, slot, name, pcPath, outSlot, m_blockSize, m_progress,
                                     folder->maxUploadSize, nullptr);
        if (result == rc::kOk || result == rc::kTooLargeToSend) {
            std::error_code ignored;
            // The byte count is the PC file's size, clamped to INT32_MAX. A size that cannot be
            // read comes back as the largest uintmax_t and is clamped the same way. The count is
            // kept on a too-large refusal as well, so LastRefusal can show it.
            bytes = static_cast<int>(
                std::min<std::uintmax_t>(std::filesystem::file_size(pcPath, ignored), INT32_MAX));
        }
    } else {
        phone::MediaUploadInfo info;
        result = PreparePictureUpload(m_session.Model(), kind, pcPath, m_decoder, info);
        if (result != rc::kOk) return result;
        result = phone::MelodyUpload(m_session, phone::kMediaPicture, slot, name, pcPath, outSlot, m_blockSize, m_progress,
                                     folder->maxUploadSize, &info);
        bytes = info.size;
    }
    // The refusal keeps the folder's limit, never below 0, and the size that was tried.
    if (result == rc::kTooLargeToSend) m_lastRefusal = {pcPath, std::max(folder->maxUploadSize, 0), bytes};
    // After success, a zero outSlot is filled in below. It becomes the slot asked for, or, on
    // close-up handsets asked for a new one, one past the listed records: 4 with three records.
    // Otherwise it stays 0.
    if (result != rc::kOk) return result;
    // Handsets that answer the header without a slot put a new item after the last one.
    if (outSlot == 0)
        outSlot = slot != 0 ? slot : (SlotsCloseUp() ? static_cast<int>(folder->files.size()) + 1 : 0);

    // The wait is `settle` one-second sleeps, with the bar moved before each one. Example: 3 shows
    // the bar at 0/3, 1/3 and 2/3, then at 3/3 after three seconds, and the labels are cleared.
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

ResultCode TFileSystemType0::UploadFile(media::MediaKind kind, const std::string& pcPath,
                                        PhoneFile* overwrite, PhoneFolder* folder, const std::string& name) {
    // The kind and byte count are reset before any check, so UploadKind and LastUploadBytes
    // describe this call even when it fails early.
    m_uploadKind = kind;
    m_lastUploadBytes = 0;
    if (folder == nullptr) return rc::kBadParameter;
    // Records hold the name as it will read back, while SendItem is still given the name as typed.
    const std::string storedName = PhoneRoundTrip(name);
    // The file of the same name is replaced rather than joined by a second one.
    PhoneFile* target = overwrite != nullptr ? overwrite : FindFile(folder, storedName);
    if (folder->mediaKind != phone::kMediaMelody && folder->mediaKind != phone::kMediaPicture)
        return rc::kBadParameter;
    auto& files = folder->files;
    // Replacing means the target is one of this folder's own records. An overwrite record that is
    // not in the list only supplies a slot to upload into.
    const bool replacing = target != nullptr && std::any_of(files.begin(), files.end(),
                                                            [&](const auto& f) { return f.get() == target; });

    int outSlot = 0;
    int bytes = 0;
    ResultCode result = rc::kOk;
    if (!replacing) {
        // A new item, or one into a free slot the caller named.
        result = SendItem(kind, pcPath, folder, name, target != nullptr ? target->slot : 0, outSlot, bytes);
        if (result != rc::kOk) return result;
    } else {
        // The new item goes into a free slot first; the old one goes only after the handset
        // confirmed the new one, so a failed upload leaves it as it was.
        const int oldSlot = target->slot;
        // Slot 0 asks the handset for a free slot, so the old item stays while the new one is
        // sent.
        result = SendItem(kind, pcPath, folder, name, 0, outSlot, bytes);
        // Only a full memory leads to the question. Any other failure returns at once and leaves
        // the old item as it was.
        if (result == rc::kPhoneMemoryFull) {
            // No room beside the old item: only the user can let it go first.
            if (!AskDeleteFirst(
                    "В телефоне нет места для нового файла рядом со старым: '%s' будет удалён до отправки "
                    "нового и пропадёт, если отправка не удастся. Удалить его и отправить новый файл?",
                    "The phone has no room for the new item beside the old one: '%s' is deleted before "
                    "the new one is sent and is lost if the upload fails. Delete it and send the new one?",
                    target->name)) {
                return kFileExists;
            }
            // Handsets of the 8-bit names overwrite a slot in place; the others take it only
            // once it is empty.
            const bool deletesFirst = m_session.Model().textEncoding == phone::kEncodingUtf8;
            if (deletesFirst) {
                // If this delete fails, the call returns with the old item and its record
                // untouched.
                const ResultCode deleted = phone::MediaDelete(m_session, folder->mediaKind, oldSlot);
                if (deleted != rc::kOk) return deleted;
            }
            result = SendItem(kind, pcPath, folder, name, oldSlot, outSlot, bytes);
            // The old item went before the upload failed (a failed upload into a slot frees it),
            // unless an overwrite in place was refused before any byte was sent.
            if (result != rc::kOk && (deletesFirst || result != rc::kPhoneMemoryFull)) {
                files.erase(std::remove_if(files.begin(), files.end(),
                                           [&](const auto& f) { return f.get() == target; }),
                            files.end());
            }
            if (result != rc::kOk) return result;
        } else if (result != rc::kOk) {
            return result;
        } else {
            result = phone::MediaDelete(m_session, folder->mediaKind, oldSlot);
            if (result != rc::kOk) {
                // Both are on the handset: the new one is listed beside the old one, and the
                // failed delete is what the caller hears.
                target = nullptr;
            } else {
                // The records are renumbered first, then the new item's slot. Example: with
                // records at 1, 2 and 3 and the old item at 2, the new item went to 4. After the
                // delete, the record at 3 moves to 2 and outSlot drops to 3.
                SlotFreed(folder, oldSlot);
                if (SlotsCloseUp() && outSlot > oldSlot) --outSlot;
            }
        }
    }
    // This is set even when the delete after a successful upload failed, since the new item was
    // sent.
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
        files.push_back(std::move(file));
    }
    // The result is kOk, or the failed delete's result when both items stayed listed.
    return result;
}

ResultCode TFileSystemType0::DownloadFile(media::MediaKind&, const std::string&, const std::string&) {
    return rc::kNotSupported;
}

ResultCode TFileSystemType0::DeleteFile(const std::string&, PhoneFile* file) {
    // The slot and the store come from the record, so a record without a folder cannot be deleted.
    // `name` is not used.
    if (file == nullptr || file->parent == nullptr) return rc::kBadParameter;
    const ResultCode result = phone::MediaDelete(m_session, file->parent->mediaKind, file->slot);
    // The items after it move down one slot on handsets that keep no holes; their records
    // follow, so the next delete of a multi-selection hits the item it names.
    if (result == rc::kOk) SlotFreed(file->parent, file->slot);
    return result;
}

bool TFileSystemType0::CanUpload(const PhoneFolder* folder, const std::string& pcPath, media::MediaKind& kind) {
    // A target that is given but is not a folder is refused. With no folder, any of the listed
    // kinds passes.
    if (folder != nullptr && folder->kindByte != kItemFolder) return false;
    const media::MediaKind detected = media::DetectMediaKind(pcPath, m_decoder);
    // Slot handsets take only these six kinds. `kind` is written only for them, so otherwise it
    // keeps the caller's value.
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
    // Picture patterns come first, then melody patterns. The filter is rebuilt on each call and
    // kept in m_fileFilter.
    m_fileFilter.clear();
    for (const auto kind : model.pictureKinds) m_fileFilter += media::KindPatterns(kind);
    for (const auto kind : model.melodyKinds) m_fileFilter += media::KindPatterns(kind);
    return m_fileFilter;
}

int TFileSystemType0::GetCapabilities() { return kCapabilities; }

PhoneFile* TFileSystemType0::FindFile(PhoneFolder* folder, const std::string& name) {
    // Names match on their round-tripped stem, so "tune.mid" finds a record named "tune" or
    // "tune.mmf". The first match in list order wins.
    if (folder == nullptr || folder->files.empty()) return nullptr;
    const std::string wanted = Stem(PhoneRoundTrip(name));
    for (const auto& file : folder->files) {
        if (Stem(file->name) == wanted) return file.get();
    }
    return nullptr;
}

}  // namespace hd::phonefs
