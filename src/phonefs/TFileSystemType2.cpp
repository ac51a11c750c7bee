/*
 * Serves handsets that keep named folders and files, through the phone's file commands.
 * InitFileSystem reads the handset's block figures, and listings, transfers and deletes are
 * refused by Ready until it succeeds and whenever the link is closed. An upload is checked against
 * the folder's limit before the file is read and again after. A file of the same name is deleted,
 * once the user agrees, before the new one is sent. Listings turn directory pages into folder and
 * file records, and downloads write the handset's bytes to the PC file.
 */
#include "phonefs/TFileSystemType2.h"

#include "base/FileReplace.h"
#include "media/MediaDetect.h"
#include "phone/FileCommands.h"
#include "phone/MediaCommands.h"
#include "phonefs/LocalName.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace hd::phonefs {
namespace {

using base::ResultCode;
namespace rc = base::rc;

constexpr std::uint8_t kDirectoryOperations = 7;
constexpr int kCapabilities = 7;
constexpr int kFilesPerProgressStep = 20;

// True when `text` begins with `head`; a text shorter than `head` never matches.
bool StartsWith(const std::string& text, std::string_view head) { return text.compare(0, head.size(), head) == 0; }

}  // namespace

ResultCode TFileSystemType2::Ready() const {
    // Preparation is checked before the link, so an unprepared system with a closed link reports
    // kFsNotPrepared.
    if (!m_prepared) return rc::kFsNotPrepared;
    if (!m_session.link.IsLinkOpen()) return rc::kNotOpen;
    return rc::kOk;
}

bool TFileSystemType2::AskReplace(const std::string& name) {
    return AskDeleteFirst(
        "Телефон не умеет заменять файл: '%s' будет удалён до отправки нового и пропадёт, "
        "если отправка не удастся. Удалить его и отправить новый файл?",
        "The phone cannot replace a file in place: '%s' is deleted before the new one is "
        "sent and is lost if the upload fails. Delete it and send the new file?",
        name);
}

ResultCode TFileSystemType2::InitFileSystem() {
    // The flag is cleared first, so a failed re-initialisation leaves every later call refused by
    // Ready.
    m_prepared = false;
    if (!m_session.link.IsLinkOpen()) return rc::kNotOpen;
    const ResultCode result = phone::FsInfo(m_session, m_phoneBlock, m_phoneSecond);
    if (result == rc::kOk) m_prepared = true;
    return result;
}

ResultCode TFileSystemType2::GetBlockSize(int* size, int* second) {
    if (const ResultCode ready = Ready(); ready != rc::kOk) return ready;
    // Both figures come from InitFileSystem; nothing is asked of the handset here.
    if (size != nullptr) *size = m_phoneBlock;
    if (second != nullptr) *second = m_phoneSecond;
    return rc::kOk;
}

ResultCode TFileSystemType2::GetFolderList(const std::string& path, FolderList* list) {
    if (const ResultCode ready = Ready(); ready != rc::kOk) return ready;
    if (list == nullptr) return rc::kBadParameter;
    phone::FsPage page;
    const ResultCode result = phone::FsReadDirectory(m_session, path, true, page);
    if (result != rc::kOk) return result;
    // For each folder entry, a negative limit becomes INT32_MAX and one above INT32_MAX is cut to
    // it; 500000 stays 500000. Accepted kinds beyond the record's room are dropped.
    for (auto& entry : page.folders) {
        auto folder = std::make_unique<PhoneFolder>();
        folder->name = std::move(entry.name);
        folder->kindByte = kItemFolder;
        folder->operations = kDirectoryOperations;
        // A line without a limit leaves the check to the handset; 0 means nothing fits.
        folder->maxUploadSize = entry.maxSize < 0 ? INT32_MAX : static_cast<int>(std::min<long>(entry.maxSize, INT32_MAX));
        // The record keeps eleven kinds; a longer list is cut there rather than spilling over.
        const std::size_t count = std::min(entry.kinds.size(), folder->acceptedKinds.size());
        for (std::size_t i = 0; i < count; ++i) folder->acceptedKinds[i] = static_cast<media::MediaKind>(entry.kinds[i]);
        list->push_back(std::move(folder));
    }
    return rc::kOk;
}

ResultCode TFileSystemType2::GetFileList(const std::string& path, PhoneFolder* folder) {
    if (const ResultCode ready = Ready(); ready != rc::kOk) return ready;
    if (folder == nullptr) return rc::kBadParameter;
    phone::FsPage page;
    std::size_t seen = 0;
    const ResultCode result = phone::FsReadDirectory(m_session, path, false, page, [&] {
        if (!m_progress) return;
        // Every twentieth entry, starting with the first, announces a new total of 20 steps, and
        // each other entry advances one step. With 45 files, the totals come at entries 1, 21 and
        // 41.
        if (seen % kFilesPerProgressStep == 0) m_progress(phone::kProgressTotal, kFilesPerProgressStep);
        else m_progress(phone::kProgressStep, 0);
        ++seen;
    });
    if (result != rc::kOk) return result;
    // The list is cleared only after a successful read, so a failed read keeps the old records.
    folder->files.clear();
    for (auto& entry : page.files) {
        auto file = std::make_unique<PhoneFile>();
        file->name = std::move(entry.name);
        file->kindByte = kItemFile;
        file->parent = folder;
        file->slot = entry.slot;
        // Sizes are held between 0 and INT32_MAX.
        file->size = static_cast<int>(std::clamp<long>(entry.size, 0, INT32_MAX));
        file->date = std::move(entry.date);
        folder->files.push_back(std::move(file));
    }
    return rc::kOk;
}

ResultCode TFileSystemType2::ChangeDir(const std::string& path) {
    if (const ResultCode ready = Ready(); ready != rc::kOk) return ready;
    return phone::FsChangeDir(m_session, path);
}

ResultCode TFileSystemType2::UploadFile(media::MediaKind kind, const std::string& pcPath, PhoneFile* overwrite,
                                        PhoneFolder* folder, const std::string& name) {
    m_uploadKind = kind;
    m_lastUploadBytes = 0;
    if (const ResultCode ready = Ready(); ready != rc::kOk) return ready;
    if (folder == nullptr) return rc::kBadParameter;
    std::error_code sizeError;
    const std::uintmax_t fileSize = std::filesystem::file_size(pcPath, sizeError);
    if (sizeError) return rc::kFileOpen;
    // The first check uses the size on disk, before anything is read. A refusal records the limit,
    // never below 0, and that size.
    if (!phone::ShowIfTooLarge(m_session, fileSize, folder->maxUploadSize)) {
        m_lastRefusal = {pcPath, std::max(folder->maxUploadSize, 0),
                         static_cast<int>(std::min<std::uintmax_t>(fileSize, INT32_MAX))};
        return rc::kTooLargeToSend;
    }
    std::ifstream in(pcPath, std::ios::binary);
    if (!in) return rc::kFileOpen;
    std::vector<std::uint8_t> data;
    try {
        // The whole file is read into memory; a failed allocation gives kOutOfMemory.
        data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    } catch (const std::bad_alloc&) {
        return rc::kOutOfMemory;
    }
    // A stream that failed before reaching the end counts as unreadable.
    if (!in.eof() && in.fail()) return rc::kFileOpen;
    // The check is repeated only when the bytes read differ from the size on disk, since those
    // bytes are what is sent.
    if (data.size() != fileSize && !phone::ShowIfTooLarge(m_session, data.size(), folder->maxUploadSize)) {
        m_lastRefusal = {pcPath, std::max(folder->maxUploadSize, 0),
                         static_cast<int>(std::min<std::size_t>(data.size(), INT32_MAX))};
        return rc::kTooLargeToSend;
    }

    // Names must match exactly here, unlike the stem match of the slot handsets.
    PhoneFile* target = overwrite != nullptr ? overwrite : FindFile(folder, name);
    if (target != nullptr) {
        // The old file goes before the upload. No returns 125 and keeps it; a failed delete
        // returns that delete's result.
        if (!AskReplace(target->name)) return kFileExists;
        const ResultCode deleted = DeleteFile(target->name, target);
        if (deleted != rc::kOk) return deleted;
    }
    const ResultCode result = phone::FsUpload(m_session, name, data, m_blockSize, m_progress);
    if (target != nullptr) {
        // The old file is gone either way; the record stays only when the new one took its place.
        if (result == rc::kOk) {
            target->name = name;
            target->size = static_cast<int>(data.size());
            target->date.clear();
        } else {
            auto& files = folder->files;
            files.erase(std::remove_if(files.begin(), files.end(), [&](const auto& f) { return f.get() == target; }),
                        files.end());
        }
    }
    if (result != rc::kOk) return result;
    m_lastUploadBytes = static_cast<int>(data.size());
    // A new record gets no slot or date.
    if (target == nullptr) {
        auto file = std::make_unique<PhoneFile>();
        file->name = name;
        file->kindByte = kItemFile;
        file->parent = folder;
        file->size = static_cast<int>(data.size());
        folder->files.push_back(std::move(file));
    }
    return rc::kOk;
}

ResultCode TFileSystemType2::DownloadFile(media::MediaKind& kind, const std::string& phoneName,
                                          const std::string& pcPath) {
    if (const ResultCode ready = Ready(); ready != rc::kOk) return ready;
    int wireKind = 0;
    std::vector<std::uint8_t> data;
    const ResultCode result = phone::FsDownload(m_session, phoneName, wireKind, data, m_progress);
    if (result != rc::kOk) return result;
    // The kind is written after a successful download and before the PC file is written, so a
    // failed write still leaves it set.
    kind = static_cast<media::MediaKind>(wireKind);
    return base::WriteFileReplacing(pcPath, data);
}

ResultCode TFileSystemType2::ReadFile(const std::string& phoneName, std::vector<std::uint8_t>& data) {
    // `data` is emptied first, so it holds nothing when the system is not ready.
    data.clear();
    if (const ResultCode ready = Ready(); ready != rc::kOk) return ready;
    int wireKind = 0;
    return phone::FsDownload(m_session, phoneName, wireKind, data, m_progress);
}

// The file is deleted by name alone; the record is neither read nor removed here.
ResultCode TFileSystemType2::DeleteFile(const std::string& name, PhoneFile*) {
    if (const ResultCode ready = Ready(); ready != rc::kOk) return ready;
    return phone::FsDelete(m_session, name);
}

media::MediaKind TFileSystemType2::DetectKind(const std::string& pcPath) const {
    // Kinds the shared detector does not know are tried against the first 16 bytes. The PNG
    // signature gives kKindDirPicture, and a leading "BEGIN:IMELODY" gives kKindIMelody. A short
    // or unopenable file compares only the bytes it gave.
    const media::MediaKind kind = media::DetectMediaKind(pcPath, m_decoder);
    if (kind != media::kKindNone) return kind;
    std::ifstream in(pcPath, std::ios::binary);
    char head[16] = {};
    in.read(head, sizeof head);
    const std::string text(head, static_cast<std::size_t>(in.gcount()));
    if (StartsWith(text, "\x89PNG\r\n\x1a\n")) return media::kKindDirPicture;
    if (StartsWith(text, "BEGIN:IMELODY")) return media::kKindIMelody;
    return media::kKindNone;
}

bool TFileSystemType2::CanUpload(const PhoneFolder* folder, const std::string& pcPath, media::MediaKind& kind) {
    if (folder != nullptr && folder->kindByte != kItemFolder) return false;
    const media::MediaKind detected = DetectKind(pcPath);
    // Seven kinds are accepted here, PNG and iMelody among them but not ABM. `kind` is written
    // only for these.
    switch (detected) {
    case media::kKindJpeg:
    case media::kKindDirPicture:
    case media::kKindGif:
    case media::kKindBmp:
    case media::kKindMmf:
    case media::kKindIMelody:
    case media::kKindMidi:
        kind = detected;
        return folder == nullptr || folder->Accepts(detected);
    default: return false;
    }
}

// The filter is fixed and not taken from the model.
std::string TFileSystemType2::GetFileFilter() { return "*.mmf;*.mid;*.imy;*.bmp;*.jpg;*.jpeg;*.gif;*.png"; }

int TFileSystemType2::GetCapabilities() { return kCapabilities; }

PhoneFile* TFileSystemType2::FindFile(PhoneFolder* folder, const std::string& name) {
    if (folder == nullptr) return nullptr;
    for (const auto& file : folder->files) {
        if (file->name == name) return file.get();
    }
    return nullptr;
}

}  // namespace hd::phonefs
