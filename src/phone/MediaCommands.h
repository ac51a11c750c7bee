#pragma once

#include "base/ResultCode.h"
#include "phone/MediaTypes.h"
#include "phone/Session.h"

#include <climits>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace hd::phone {

// The media slot commands of the older handsets: "+MELW"/"+MELR"/"+IMGW"/"+IMGR" on generation
// 1, "+MEXW"/"+MEXR"/"+MEXD"/"+IMXW"/"+IMXR"/"+IMXD" on generation 2, and the block upload.
// Kinds are kMediaMelody and kMediaPicture; another kind gives 8.

base::ResultCode MediaGetStoreInfo(Session& session, int kind, MediaStoreInfo& info);
// Probes the slots one by one (25 when the handset reports an empty store) until as many items
// as the store query announced were found.
base::ResultCode MediaGetList(Session& session, int kind, std::vector<MediaItem>& list, MediaStoreInfo* info = nullptr,
                              const MediaProgress& progress = {});
inline constexpr int kNoMaxSize = INT_MAX;
// Whether `size` bytes fit under `maxSize` (0 or less: nothing fits); when not, the message of
// 123 with both figures is shown and false returned.
bool ShowIfTooLarge(Session& session, std::uintmax_t size, int maxSize);
base::ResultCode MediaGetMaxSize(Session& session, int kind, int& size);
base::ResultCode MediaGetBlockSize(Session& session, int& size);
// Generation 1 frees a slot by an upload that fails its CRC; a handset that does not answer,
// refuses the dummy (17) or ends it with "ERROR" (7) has not freed it, and that is returned.
base::ResultCode MediaDelete(Session& session, int kind, int slot);

// Uploads the file at `path` (or the prepared bytes of `picture`) into `slot` (0: a new slot),
// block by block; `outSlot` receives the slot the handset used. Nothing is deleted here: a
// handset of UTF-8 names takes a slot only once it is empty, and a failed upload into a slot
// frees it, so a replace writes the new item into a new slot and deletes the old one after
// (TFileSystemType0::UploadFile). Results beyond the usual:
// 17 store full, 123 larger than `maxSize` (shown to the user), 126 the handset found the CRC
// wrong. When a block cannot be written the handset is still owed the rest of the announced
// bytes: they are sent as zeros, which the handset rejects by the CRC, so it leaves the
// transfer; the result is then 2.
base::ResultCode MelodyUpload(Session& session, int kind, int slot, const std::string& name, const std::string& path,
                              int& outSlot, int blockSize, const MediaProgress& progress, int maxSize,
                              MediaUploadInfo* picture);

// --- Answer parsers, pure, for tests and fuzzing ---------------------------------------------

// The command and answer prefix of each query for a kind and generation.
struct MediaCommandSet {
    const char* storeQuery;  // "AT+MELR?\r"
    const char* storePrefix;
    const char* maxQuery;    // "AT+MELW?\r"
    const char* maxPrefix;
    const char* read;        // "AT+MELR=%d\r"
    const char* readPrefix;
};
const MediaCommandSet* MediaCommands(int kind, int generation);

// The store record from an answer to the store query: zeros unless the answer has the echo of
// `command`, "OK" and the prefix.
MediaStoreInfo ParseStoreInfo(std::string_view answer, std::string_view command, std::string_view prefix,
                              int generation);
// The n-th (from 1) comma-separated number after "prefix:" in an answer holding "OK", or false.
bool ParseNthNumber(std::string_view answer, std::string_view prefix, int n, long& value);
// One slot's answer: true with the quoted name (raw wire bytes, cut as the handset's names
// are) and the size after it.
bool ParseListItem(std::string_view answer, std::string_view prefix, std::string& wireName, int& size);

// The upload's reading states, on the text received after the header's echo.
enum class UploadAnswer { Pending, Error, NoMemory, Comma, Prompt };
// While waiting for `until` (',' or '>'): an "ERROR" line ends the wait too.
UploadAnswer ScanUploadAnswer(std::string_view text, char until);
// The slot the handset chose, from the text before the comma: -1 when there is none.
int ParseUploadSlot(std::string_view text);
enum class UploadTail { Pending, Ok, Error, CrcError };
UploadTail ScanUploadTail(std::string_view text);

}  // namespace hd::phone
