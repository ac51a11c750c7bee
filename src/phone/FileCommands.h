#pragma once

#include "base/ResultCode.h"
#include "phone/MediaTypes.h"
#include "phone/Session.h"

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace hd::phone {

// The file commands of handsets with a directory tree ("+FSIF", "+FSDI", "+FSDL", "+FSCD",
// "+FSFW", "+FSFR", "+FSFE") and the camera list of camera handsets ("+MPLC", "+UPLL").
// Paths and names cross the wire as UTF-8, which is also the in-memory text.

// A folder line of a directory listing.
struct FsFolderEntry {
    std::string name;
    long maxSize = 0;        // 0: nothing fits; -1: the line gave no limit
    std::vector<int> kinds;  // as listed, possibly more than a folder record keeps
};

// A file line of a directory listing or of the camera list.
struct FsFileEntry {
    int slot = 0;
    std::string name;
    long size = 0;
    std::string date;
};

struct FsPage {
    std::vector<FsFolderEntry> folders;
    std::vector<FsFileEntry> files;
};

// The limits of the directory read's page buffer and of the upload's request buffer. A page
// that grows past its buffer before it ends is refused (7) rather than cut.
inline constexpr std::size_t kFsPageCapacity = 1000;
inline constexpr std::size_t kFsDownloadAnswerCapacity = 2000;
// The most pages one listing may take (tens of thousands of entries): more is refused (7).
inline constexpr std::size_t kFsMaxPages = 4096;

// "+FSIF": the third and fourth numbers of its line are the block value and the second value.
base::ResultCode FsInfo(Session& session, int& blockValue, int& secondValue);
// Reads a listing page by page, "AT+FSDI" (folders) when `folders`, else "AT+FSDL" (files).
// `onFile` is called per file line before it is stored (for progress).
base::ResultCode FsReadDirectory(Session& session, const std::string& path, bool folders, FsPage& out,
                                 const std::function<void()>& onFile = {});
base::ResultCode FsChangeDir(Session& session, const std::string& path);
base::ResultCode FsDelete(Session& session, const std::string& name);
// Uploads `data` under `name` into the current folder, block by block as the handset asks.
base::ResultCode FsUpload(Session& session, const std::string& name, std::span<const std::uint8_t> data, int blockSize,
                          const MediaProgress& progress);
// Downloads the current folder's file `name` into `data`; 126 when the bytes fail the CRC-32
// the handset announced (then `data` is empty).
base::ResultCode FsDownload(Session& session, const std::string& name, int& kind, std::vector<std::uint8_t>& data,
                            const MediaProgress& progress);
// The camera's photos ("+MPLC?", "+UPLL?", "+UPLL").
base::ResultCode CameraList(Session& session, std::vector<FsFileEntry>& files);

// --- Pure parsers, for tests and fuzzing ----------------------------------------------------

bool ParseFsInfo(std::string_view line, int& blockValue, int& secondValue);

enum class DirectoryScan { Pending, PageEnd, Done, Error };
// Where a directory read stands with `text` received: a page ended by "#OK#\r", the listing
// ended by "\r\nOK\r", or "ERROR".
DirectoryScan ScanDirectory(std::string_view text);
// Appends the "+FSDI:" and "+FSDL:" lines of one page to `out`; 7 when a line misses a field.
base::ResultCode ParseDirectoryPage(std::string_view page, FsPage& out);

enum class UploadRequest { Pending, Request, Ok, Error };
// The upload's wait for the handset: "##>\r\n" asks for a block, "\r\nOK\r" or "ERROR" ends.
UploadRequest ScanUploadRequest(std::string_view text);

struct FsDownloadHeader {
    int kind = 0;
    long size = 0;
    std::uint32_t crc = 0;
};
// The "+FSFR:" line of the download's first answer: field 3 kind, 6 size, 11 CRC-32.
bool ParseDownloadHeader(std::string_view answer, FsDownloadHeader& header);
// One chunk answer: "+FSFR: <length>, <field>,<bytes>": the bytes start right after the second
// comma (blanks after the first comma skipped, none after the second). The bytes are bounded by what the answer holds
// and by `bytesLeft`; false when the answer has no chunk or announces more than either bound.
bool ParseDownloadChunk(std::string_view answer, std::size_t bytesLeft, std::string_view& bytes);

// "+UPLL: <count>,<n>" from the count query.
bool ParseCameraCount(std::string_view answer);
// The "+UPLL:" lines of the camera list up to the first that does not parse.
std::vector<FsFileEntry> ParseCameraList(std::string_view answer);

}  // namespace hd::phone
