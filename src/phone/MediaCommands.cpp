/*
 * Implements the melody and picture storage commands: store counts, slot listing, size limits,
 * deleting and uploading. MediaCommands picks the command set for generation 2 or for any other
 * generation. Small helpers read comma-separated numbers after a "prefix:" in the raw answer.
 * MediaGetList calls MediaGetStoreInfo first so the store counts bound its slot probe.
 * MelodyUpload wraps UploadBody, which checks the size, loads the data, computes the CRC32, sends
 * the header, waits for a slot and a prompt, sends the blocks and reads the tail. On older
 * handsets MediaDelete reuses the same tail reading with a dummy upload whose CRC fails.
 */
#include "phone/MediaCommands.h"

#include "base/ResultText.h"
#include "phone/AnswerParsing.h"
#include "phone/PhoneText.h"
#include "phone/PhonebookCommands.h"
#include "phone/RawTransfer.h"
#include "phone/UploadReceiveBuffer.h"
#include "text/Checksum.h"
#include "text/Utf8.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <exception>
#include <new>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

namespace hd::phone {
namespace {

using base::ResultCode;
namespace rc = base::rc;

// Answer size for the store, maximum-size and delete exchanges.
constexpr std::size_t kStoreAnswerSize = 100;
// Answer size for each slot read while listing, since those answers carry a name.
constexpr std::size_t kCommandBufferSize = 2048;
// Read timeout in ms applied while a transfer or a delete is under way.
constexpr int kTransferReadTimeoutMs = 10000;
// Pause in ms after each uploaded block.
constexpr int kBlockPauseMs = 80;
// Wait in ms after a successful delete before the handset is asked anything else.
constexpr int kDeleteSettleMs = 1000;
// Block size used when the handset does not report a positive one.
constexpr int kDefaultBlockSize = 1024;
// Slots probed when the store reports 0 for both counts.
constexpr int kProbeSlots = 25;
// Upper bound applied to the store counts before they set the probe length.
constexpr int kMaxSlots = 255;
constexpr std::size_t kNameLimit = 49;
// Delete error number that counts as success, because the slot is already empty.
constexpr int kAlreadyDeleted = 40;
constexpr int kPictureSlotGiven = 18;  // handsets that answer the header without a slot

// Fields in the order used below: store query and prefix, maximum-size query and prefix, slot read
// pattern and prefix. Generation 2 sends one query for both store and maximum size and reads
// different field positions from it.
const MediaCommandSet kGen1Melody{"AT+MELR?\r", "+MELR", "AT+MELW?\r", "+MELW", "AT+MELR=%d\r", "+MELR"};
const MediaCommandSet kGen1Picture{"AT+IMGR?\r", "+IMGR", "AT+IMGW?\r", "+IMGW", "AT+IMGR=%d\r", "+IMGR"};
const MediaCommandSet kGen2Melody{"AT+MEXW?\r", "+MEXW", "AT+MEXW?\r", "+MEXW", "AT+MEXR=%d\r", "+MEXR"};
const MediaCommandSet kGen2Picture{"AT+IMXW?\r", "+IMXW", "AT+IMXW?\r", "+IMXW", "AT+IMXR=%d\r", "+IMXR"};

bool Contains(std::string_view text, std::string_view what) { return text.find(what) != std::string_view::npos; }

// The pattern must take one %d. Results longer than 63 characters are truncated by snprintf.
std::string Format(const char* pattern, int value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, pattern, value);
    return buffer;
}

bool HasEcho(const std::string& answer, const std::string& command) {
    return AfterEcho(answer.c_str(), command.c_str()) != nullptr;
}

// Where "prefix:" starts (the colon keeps the echoed command from matching), or npos.
std::size_t FindPrefix(std::string_view answer, std::string_view prefix) {
    // Tries each occurrence in turn. In "AT+MELR=3\r\r\n+MELR: ..." the first "+MELR" is followed
    // by '=' and is skipped, and the second is followed by ':' and is returned.
    for (std::size_t at = answer.find(prefix); at != std::string_view::npos; at = answer.find(prefix, at + 1)) {
        if (at + prefix.size() < answer.size() && answer[at + prefix.size()] == ':') return at;
    }
    return std::string_view::npos;
}

// The text after "prefix:" and blanks, or npos.
std::size_t AfterPrefix(std::string_view answer, std::string_view prefix) {
    // Returns answer.size(), not npos, when nothing follows the prefix and its blanks.
    const std::size_t at = FindPrefix(answer, prefix);
    if (at == std::string_view::npos) return at;
    std::size_t p = at + prefix.size() + 1;
    while (p < answer.size() && answer[p] == ' ') ++p;
    return p;
}

long NumberAt(std::string_view text, std::size_t p) {
    // Copies at most 24 characters so ReadNumber gets a zero-terminated string. The callers keep p
    // no greater than the size.
    const std::string copy(text.substr(p, 24));
    return ReadNumber(copy.c_str());
}

// Position after the k-th comma from p, or npos.
std::size_t AfterCommas(std::string_view text, std::size_t p, int k) {
    // With k of 0, p comes back unchanged. For "5,10,3" with p 0 and k 2, the result is 5, the
    // start of "3".
    for (int i = 0; i < k; ++i) {
        p = text.find(',', p);
        if (p == std::string_view::npos) return p;
        ++p;
    }
    return p;
}

bool ValidKind(int kind) { return kind == kMediaMelody || kind == kMediaPicture; }

}  // namespace

UploadTail ReadUploadTail(link::Link& link) {
    UploadReceiveBuffer received;
    UploadTail tail = UploadTail::Pending;
    char c = 0;
    // Reads byte by byte until the text decides the tail. A failed read stops the loop and gives
    // Pending.
    while ((tail = ScanUploadTail(received.Text())) == UploadTail::Pending && ReadByte(link, c)) {
        // Prompt characters are dropped so they never enter the scanned text.
        if (c != '>') received.Add(c, 1);
    }
    return tail;
}

bool ShowIfTooLarge(Session& session, std::uintmax_t size, int maxSize) {
    // A negative limit becomes 0, so every non-empty size is refused.
    const std::uintmax_t limit = maxSize < 0 ? 0 : static_cast<std::uintmax_t>(maxSize);
    if (size <= limit) return true;
    base::ResultData extra;
    extra.limit = static_cast<int>(limit);
    // Capped at kNoMaxSize so a huge file size still fits the int field.
    extra.attempted = static_cast<int>(std::min<std::uintmax_t>(size, kNoMaxSize));
    base::ShowResult(rc::kTooLargeToSend, base::Buttons::Ok, extra, session.prompter, session.texts);
    return false;
}

// Returns null for an unknown kind. Any generation other than 2 gets the generation 1 set.
const MediaCommandSet* MediaCommands(int kind, int generation) {
    if (!ValidKind(kind)) return nullptr;
    if (generation == 2) return kind == kMediaMelody ? &kGen2Melody : &kGen2Picture;
    return kind == kMediaMelody ? &kGen1Melody : &kGen1Picture;
}

MediaStoreInfo ParseStoreInfo(std::string_view answer, std::string_view command, std::string_view prefix,
                              int generation) {
    MediaStoreInfo info;
    const std::string text(answer);
    // A missing echo or "OK" gives the default info, not an error.
    if (!HasEcho(text, std::string(command)) || !Contains(answer, "OK")) return info;
    std::size_t p = AfterPrefix(answer, prefix);
    if (p == std::string_view::npos) return info;
    if (generation == 2) {
        // Generation 2 keeps only the second field. For "+MEXW: 10,4,..." used becomes 4.
        p = AfterCommas(answer, p, 1);
        if (p == std::string_view::npos) return info;
        info.used = static_cast<int>(NumberAt(answer, p));
    } else {
        // Fields are filled in order and parsing stops at the first missing comma. "+MELR: 3,5"
        // sets used 3 and second 5 and leaves the others at their defaults.
        int* fields[] = {&info.used, &info.second, &info.third, &info.fourth};
        for (int* field : fields) {
            *field = static_cast<int>(NumberAt(answer, p));
            p = AfterCommas(answer, p, 1);
            if (p == std::string_view::npos) break;
        }
    }
    // A reported -1 is treated as an empty store.
    if (info.used == -1) info.used = 0;
    return info;
}

// `n` counts from 1: n of 3 skips two commas. Callers check the echo themselves, and `value` is
// untouched on failure.
bool ParseNthNumber(std::string_view answer, std::string_view prefix, int n, long& value) {
    if (!Contains(answer, "OK")) return false;
    std::size_t p = AfterPrefix(answer, prefix);
    if (p == std::string_view::npos) return false;
    p = AfterCommas(answer, p, n - 1);
    if (p == std::string_view::npos) return false;
    value = NumberAt(answer, p);
    return true;
}

bool ParseListItem(std::string_view answer, std::string_view prefix, std::string& wireName, int& size) {
    const std::size_t at = FindPrefix(answer, prefix);
    if (at == std::string_view::npos) return false;
    // Takes the first quote after the prefix and requires its closing quote on the same line.
    const std::size_t open = answer.find('"', at + prefix.size());
    if (open == std::string_view::npos) return false;
    std::size_t close = answer.find('"', open + 1);
    const std::size_t lineEnd = answer.find_first_of("\r\n", open + 1);
    if (close == std::string_view::npos || (lineEnd != std::string_view::npos && lineEnd < close)) return false;
    std::string_view name = answer.substr(open + 1, close - open - 1);
    // Names longer than kNameLimit keep their first 49 characters, then are cut again at a 0x06
    // byte if one falls inside them.
    if (name.size() > kNameLimit) {
        name = name.substr(0, kNameLimit);
        const std::size_t six = name.find('\x06');
        if (six != std::string_view::npos) name = name.substr(0, six);
    }
    wireName.assign(name);
    size = 0;
    const std::size_t comma = answer.find(',', close + 1);
    // The size is read only from a comma before the next line break. `+MELR: "Ring",1234` gives
    // "Ring" and 1234, and `+MELR: "Ring"` gives size 0.
    if (comma != std::string_view::npos && (lineEnd == std::string_view::npos || comma < answer.find_first_of("\r\n", close + 1))) {
        size = static_cast<int>(NumberAt(answer, comma + 1));
    }
    return true;
}

UploadAnswer ScanUploadAnswer(std::string_view text, char until) {
    const std::size_t error = text.find("ERROR");
    const std::size_t wanted = text.find(until);
    // An ERROR that arrives before the wanted character, or with no wanted character at all, wins
    // over it.
    if (error != std::string_view::npos && (wanted == std::string_view::npos || error < wanted)) {
        // The refusal is complete once its line has ended; the prompt may never come.
        if (until == '>' && wanted != std::string_view::npos) return Contains(text, "NOMEMORY") ? UploadAnswer::NoMemory : UploadAnswer::Error;
        if (text.find('\r', error) == std::string_view::npos) return UploadAnswer::Pending;
        return Contains(text, "NOMEMORY") ? UploadAnswer::NoMemory : UploadAnswer::Error;
    }
    // For ',' the slot line has come, and for '>' the prompt has.
    if (wanted != std::string_view::npos) return until == ',' ? UploadAnswer::Comma : UploadAnswer::Prompt;
    return UploadAnswer::Pending;
}

int ParseUploadSlot(std::string_view text) {
    // Reads from just after the first colon, or from the start when there is none. "+MELW: 12,"
    // gives 12, and text with no digit there gives -1.
    std::size_t p = text.find(':');
    p = p == std::string_view::npos ? 0 : p + 1;
    while (p < text.size() && (text[p] == ' ' || text[p] == '\r' || text[p] == '\n')) ++p;
    if (p >= text.size() || !std::isdigit(static_cast<unsigned char>(text[p]))) return -1;
    return static_cast<int>(NumberAt(text, p));
}

UploadTail ScanUploadTail(std::string_view text) {
    // A complete "OK" line decides the tail before any error text.
    if (Contains(text, "\r\nOK\r")) return UploadTail::Ok;
    const std::size_t crc = text.find("CRCERR");
    if (crc != std::string_view::npos && text.find('\r', crc) != std::string_view::npos) return UploadTail::CrcError;
    // "CRCERR" itself contains "ERROR". The crc check keeps an unfinished CRCERR line Pending
    // instead of calling it a plain error.
    if (Contains(text, "ERROR") && crc == std::string_view::npos) return UploadTail::Error;
    return UploadTail::Pending;
}

ResultCode MediaGetStoreInfo(Session& session, int kind, MediaStoreInfo& info) {
    // Reset first, so every failure leaves a default info behind.
    info = MediaStoreInfo{};
    if (!session.link.IsLinkOpen()) return rc::kNotOpen;
    const MediaCommandSet* set = MediaCommands(kind, session.handsetGeneration);
    if (set == nullptr) return rc::kBadParameter;
    return RunCommand(session, "MediaGetStoreInfo", [&]() -> ResultCode {
        std::string answer;
        const ResultCode result = Exchange(session, set->storeQuery, kStoreAnswerSize, answer, "ERROR");
        if (result != rc::kOk) return result;
        info = ParseStoreInfo(answer, set->storeQuery, set->storePrefix, session.handsetGeneration);
        return rc::kOk;
    });
}

ResultCode MediaGetList(Session& session, int kind, std::vector<MediaItem>& list, MediaStoreInfo* info,
                        const MediaProgress& progress) {
    MediaStoreInfo local;
    MediaStoreInfo& store = info != nullptr ? *info : local;
    ResultCode result = MediaGetStoreInfo(session, kind, store);
    if (result != rc::kOk) return result;
    const MediaCommandSet* set = MediaCommands(kind, session.handsetGeneration);
    // The counts are the handset's word: bounded, so a garbled answer cannot set off a probe of
    // millions of slots (no handset of these has more than a few dozen).
    const int used = std::clamp(store.used, 0, kMaxSlots);
    const int second = std::clamp(store.second, 0, kMaxSlots);
    int expected = used;
    int highest = session.Model().mediaReadVariant == 1 ? used + second : used;
    // While probing, progress advances for every slot read. Otherwise it advances only for found
    // items, matching the total of expected.
    const bool probing = used == 0;
    if (used == 0 && second == 0) expected = highest = kProbeSlots;
    if (progress) progress(kProgressTotal, expected);
    list.clear();
    result = RunCommand(session, "MediaGetList", [&]() -> ResultCode {
        for (int slot = 1; slot <= highest; ++slot) {
            const std::string command = Format(set->read, slot);
            std::string answer;
            const ResultCode exchange = Exchange(session, command, kCommandBufferSize, answer, "+CME ERROR");
            if (exchange != rc::kOk) return exchange;
            // One answer without its echo aborts the whole listing.
            if (!HasEcho(answer, command)) return rc::kBadAnswer;
            std::string wireName;
            int size = 0;
            const bool found = ParseListItem(answer, set->readPrefix, wireName, size);
            if (found) list.push_back(MediaItem{kind, slot, TextFromPhone(session, wireName), size});
            if (progress && (probing || found)) progress(kProgressStep, 0);
            if (found && static_cast<int>(list.size()) >= expected) break;
        }
        return rc::kOk;
    });
    // A failed listing returns no partial items.
    if (result != rc::kOk) list.clear();
    return result;
}

ResultCode MediaGetMaxSize(Session& session, int kind, int& size) {
    // Stays kNoMaxSize when the answer lacks the field or it is negative.
    size = kNoMaxSize;
    if (!session.link.IsLinkOpen()) return rc::kNotOpen;
    const MediaCommandSet* set = MediaCommands(kind, session.handsetGeneration);
    if (set == nullptr) return rc::kBadParameter;
    return RunCommand(session, "MediaGetMaxSize", [&]() -> ResultCode {
        std::string answer;
        const ResultCode result = Exchange(session, set->maxQuery, kStoreAnswerSize, answer, "ERROR");
        if (result != rc::kOk) return result;
        long value = 0;
        // Generation 1 reads the second field and generation 2 the third.
        if (HasEcho(answer, set->maxQuery) &&
            ParseNthNumber(answer, set->maxPrefix, session.handsetGeneration == 2 ? 3 : 2, value) && value >= 0) {
            // 0 is the handset's word that nothing fits, not an unknown limit.
            size = static_cast<int>(std::min<long>(value, kNoMaxSize));
        }
        return rc::kOk;
    });
}

ResultCode MediaGetBlockSize(Session& session, int& size) {
    if (!session.link.IsLinkOpen()) return rc::kNotOpen;
    // Always reads the melody set's maximum-size answer, whatever kind is uploaded, and checks no
    // echo.
    const MediaCommandSet* set = MediaCommands(kMediaMelody, session.handsetGeneration);
    return RunCommand(session, "MediaGetBlockSize", [&]() -> ResultCode {
        std::string answer;
        const ResultCode result = Exchange(session, set->maxQuery, kStoreAnswerSize, answer, "ERROR");
        if (result != rc::kOk) return result;
        size = kDefaultBlockSize;
        long value = 0;
        // A block size of nothing would never end an upload.
        if (ParseNthNumber(answer, set->maxPrefix, session.handsetGeneration == 2 ? 6 : 5, value) && value > 0) {
            size = static_cast<int>(value);
        }
        return rc::kOk;
    });
}

ResultCode MediaDelete(Session& session, int kind, int slot) {
    if (!session.link.IsLinkOpen()) return rc::kNotOpen;
    if (!ValidKind(kind)) return rc::kBadParameter;
    auto& link = session.link;
    // Generation 2 has its own delete commands.
    if (session.handsetGeneration == 2) {
        return RunCommand(session, "MediaDelete", [&]() -> ResultCode {
            const std::string command = Format(kind == kMediaMelody ? "AT+MEXD=%d\r" : "AT+IMXD=%d\r", slot);
            std::string answer;
            ResultCode result;
            {
                // The inner block ends the timeouts object right after the exchange, before the
                // answer is examined.
                TransferTimeouts timeouts(link, kTransferReadTimeoutMs, false);
                result = Exchange(session, command, kStoreAnswerSize, answer, "ERROR");
            }
            if (result != rc::kOk) return result;
            if (!HasEcho(answer, command)) return rc::kBadAnswer;
            const std::size_t error = answer.find("ERROR:");
            if (error != std::string::npos) {
                // Reads the number after the six characters of "ERROR:" and returns it as the
                // result code.
                const long number = ReadNumber(answer.c_str() + error + 6);
                return number == kAlreadyDeleted ? rc::kOk : static_cast<ResultCode>(number);
            }
            if (!Contains(answer, "OK")) return rc::kBadAnswer;
            // The settle pause is taken only after a confirmed delete.
            link.Sleep(kDeleteSettleMs);
            return rc::kOk;
        });
    }
    // Older handsets free a slot when an upload into it fails its CRC: a four-byte dummy that
    // announces a CRC of 0.
    return RunCommand(session, "MediaDelete", [&]() -> ResultCode {
        const std::string header = kind == kMediaMelody
                                       ? Format("AT+MELW=%d,\"Del\",4,4,0\r", slot)
                                       : Format("AT+IMGW=%d,\"Del\",5,1,1,1,16,100,0,0\r", slot);
        TransferTimeouts timeouts(link, kTransferReadTimeoutMs, false);
        std::vector<char> buffer(kStoreAnswerSize, 0);
        std::size_t length = 0;
        // The whole exchange runs under the longer transfer timeout declared just above.
        const ResultCode exchanged = link.ExchangeCOM(header, "OK", 1, ">", true, buffer.data(), buffer.size(), length);
        if (exchanged != rc::kOk) return exchanged;
        const std::string answer(buffer.data(), length);
        // A handset that refuses the dummy, or falls silent before its prompt, has not freed the slot.
        if (Contains(answer, "NOMEMORY")) return rc::kPhoneMemoryFull;
        if (Contains(answer, "ERROR")) return rc::kBadAnswer;
        if (!Contains(answer, ">")) return rc::kRead;
        if (!HasEcho(answer, header)) return rc::kBadAnswer;
        // Leftover input is dropped so the tail scan sees only the answer to the dummy bytes.
        link.PurgeInput();
        // Binary data come back without an echo, so the answer is read as the upload's tail is.
        if (!WriteAll(link, "VORN")) return rc::kWrite;
        const UploadTail tail = ReadUploadTail(link);
        if (tail == UploadTail::Pending) return rc::kRead;
        // Both Ok and CrcError count as freed. The CRC failure is the outcome the dummy is meant
        // to cause.
        if (tail == UploadTail::Error) return rc::kBadAnswer;
        link.Sleep(kDeleteSettleMs);
        return rc::kOk;
    });
}

namespace {

// A picture upload needs `picture`, and a zero or negative block size is refused because the block
// count divides by it. On any failure, `outSlot` keeps its value unless the handset already named
// a slot.
ResultCode UploadBody(Session& session, int kind, int slot, const std::string& name, const std::string& path,
                      int& outSlot, int blockSize, const MediaProgress& progress, int maxSize, MediaUploadInfo* picture) {
    auto& link = session.link;
    if (!link.IsLinkOpen()) return rc::kNotOpen;
    if (!ValidKind(kind) || (kind == kMediaPicture && picture == nullptr) || blockSize <= 0) return rc::kBadParameter;
    const ModelInfo& model = session.Model();

    // The size is checked before a byte is read: a file far beyond the limit is never loaded.
    const bool fromFile = kind == kMediaMelody || !picture->hasPrepared;
    std::uintmax_t fileSize = 0;
    if (fromFile) {
        std::error_code error;
        fileSize = std::filesystem::file_size(path, error);
        if (error) return rc::kFileOpen;
    } else {
        fileSize = picture->prepared.size();
    }
    // Set before the size check, so the caller sees the attempted size even when it is refused.
    if (picture != nullptr) picture->size = static_cast<int>(std::min<std::uintmax_t>(fileSize, kNoMaxSize));
    if (!ShowIfTooLarge(session, fileSize, maxSize)) return rc::kTooLargeToSend;
    std::vector<std::uint8_t> data;
    if (fromFile) {
        std::ifstream in(path, std::ios::binary);
        if (!in) return rc::kFileOpen;
        data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (in.bad()) return rc::kFileOpen;
        // The file changed between the two looks: what is sent is what was checked.
        if (data.size() != fileSize && !ShowIfTooLarge(session, data.size(), maxSize)) return rc::kTooLargeToSend;
    } else {
        data = picture->prepared;
    }
    const int size = static_cast<int>(data.size());
    if (picture != nullptr) picture->size = size;
    // Rounds up: 2500 bytes in 1024-byte blocks gives 3.
    const int blocks = (size + blockSize - 1) / blockSize;
    if (progress) progress(kProgressTotal, blocks);
    link.PurgeInput();
    // The CRC covers all the data and goes into the header before any byte is sent.
    const std::uint32_t crc = media::Crc32(data);

    std::string wireName;
    // UTF-8 handsets get the name converted, the others get the phone text form. Either way it is
    // quoted for the header.
    if (model.textEncoding == kEncodingUtf8) {
        if (media::AnsiToUtf8(name, wireName) != 0) return rc::kUtf8Encode;
    } else {
        TextToPhone(session, name, wireName);
    }
    wireName = QuotedText(wireName);

    // snprintf truncates a header longer than 511 characters.
    char header[512];
    if (session.handsetGeneration == 2) {
        if (kind == kMediaMelody) {
            std::snprintf(header, sizeof header, "AT+MEXW=%d,\"%s\",%d,%d,%lu\r", slot, wireName.c_str(), size,
                          model.melodyParameter, static_cast<unsigned long>(crc));
        } else {
            std::snprintf(header, sizeof header, "AT+IMXW=%d,\"%s\",%d,%d,%d,%d,0,0,%d,1,0,%lu\r", slot,
                          wireName.c_str(), picture->typeCode, size, picture->width, picture->height,
                          picture->bitsPerPixel, static_cast<unsigned long>(crc));
        }
    } else if (kind == kMediaMelody) {
        std::snprintf(header, sizeof header, "AT+MELW=%d,\"%s\",%d,%d,%lu\r", slot, wireName.c_str(), 4, size,
                      static_cast<unsigned long>(crc));
    } else {
        std::snprintf(header, sizeof header, "AT+IMGW=%d,\"%s\",%d,%d,%d,%d,%d,%d,%d,%lu\r", slot, wireName.c_str(),
                      picture->typeCode, picture->frameCount, picture->width, picture->height, picture->bitsPerPixel,
                      picture->extra, size, static_cast<unsigned long>(crc));
    }
    const std::string command = header;

    // The longer read timeout covers the whole transfer, from the header to the tail.
    TransferTimeouts timeouts(link, kTransferReadTimeoutMs, false);
    // Records the phase reached, for the log line written if an exception escapes.
    int step = 0;
    std::size_t sent = 0;
    bool tailFailed = false;
    try {
        step = 1;
        const ResultCode sentCommand =
            SendTransferCommand(session, command, "MelodyUpload: Error writing\r\n", "MelodyUpload: Error reading 1\r\n");
        if (sentCommand != rc::kOk) return sentCommand;
        step = 2;
        UploadReceiveBuffer received;
        constexpr std::size_t kSendingMargin = 8;
        // Reads one byte at a time until the scan decides. While the prompt is awaited and
        // comDebug is on, raw bytes are also logged, and a failed read is logged as `failure` and
        // gives nullopt.
        auto readUntil = [&](char until, const char* failure) -> std::optional<UploadAnswer> {
            char c = 0;
            for (;;) {
                const UploadAnswer state = ScanUploadAnswer(received.Text(), until);
                if (state != UploadAnswer::Pending) return state;
                if (!ReadByte(link, c)) {
                    LogText(session, failure);
                    return std::nullopt;
                }
                if (until == '>' && session.link.State().comDebug) link.Log().LogWrite(&c, 1);
                received.Add(c, kSendingMargin);
            }
        };
        auto refusal = [](UploadAnswer state) { return state == UploadAnswer::NoMemory ? rc::kPhoneMemoryFull : rc::kBadAnswer; };
        step = 3;
        // Other models first answer with the slot they chose, which is read up to the comma and
        // returned through outSlot.
        if (model.picture != kPictureSlotGiven) {
            const auto state = readUntil(',', "MelodyUpload: Error reading 2\r\n");
            if (!state) return rc::kRead;
            if (*state == UploadAnswer::Error || *state == UploadAnswer::NoMemory) return refusal(*state);
            const int handsetSlot = ParseUploadSlot(received.Text());
            if (handsetSlot < 0) return rc::kBadAnswer;
            outSlot = handsetSlot;
        } else {
            outSlot = slot;
        }
        step = 4;
        const auto prompt = readUntil('>', "MelodyUpload: Error reading 3\r\n");
        if (!prompt) return rc::kRead;
        // Anything but the prompt, which here means ERROR or NOMEMORY, is a refusal.
        if (*prompt != UploadAnswer::Prompt) return refusal(*prompt);

        step = 5;
        LogText(session, "MEDIA START>\r\n");
        bool writeFailed = false;
        // After a failed write, the same block position is sent again, now as zeros. A second
        // failure ends the loop.
        while (sent < data.size()) {
            const std::string_view block = NextUploadBlock(session, data, sent, blockSize);
            link.PurgeInput();
            if (!writeFailed && !WriteAll(link, block)) {
                writeFailed = true;
                LogText(session, "MelodyUpload: Error writing block\r\n");
                // The handset still waits for the announced bytes: zeros make it fail the CRC
                // and leave the transfer instead of taking the next command as data.
                std::fill(data.begin() + static_cast<long>(sent), data.end(), std::uint8_t{0});
                continue;
            }
            if (writeFailed && !WriteAll(link, block)) break;
            sent += block.size();
            if (progress) progress(kProgressStep, 0);
            // Paced after each block, the last one included.
            link.Sleep(kBlockPauseMs);
        }
        LogText(session, "<MEDIA END\r\n");

        step = 6;
        // The tail is read even after a write failure, so the handset's answer is drained before
        // the input is purged.
        const UploadTail tail = ReadLoggedUploadTail(session);
        link.PurgeInput();
        // Kept for the exception path, which counts a fully sent upload as failed only when its
        // tail failed.
        tailFailed = tail != UploadTail::Ok;
        // A write failure is reported before any tail result.
        if (writeFailed) return rc::kWrite;
        if (tail == UploadTail::CrcError) return rc::kBadCrc;
        return tailFailed ? rc::kBadAnswer : rc::kOk;
    } catch (const std::exception& e) {
        char line[64];
        std::snprintf(line, sizeof line, "\r\nError at %d DebugPos\r\n", step);
        link.Log().LogWrite(line);
        session.prompter.ShowException(e.what());
        link.PurgeInput();
        // An exception after every byte was sent and the tail came back Ok still gives kOk.
        return (sent < data.size() || tailFailed) ? rc::kBadAnswer : rc::kOk;
    }
}

}  // namespace

ResultCode MelodyUpload(Session& session, int kind, int slot, const std::string& name, const std::string& path,
                        int& outSlot, int blockSize, const MediaProgress& progress, int maxSize,
                        MediaUploadInfo* picture) {
    // The transfer has its own failure path; this catches what comes before it (reading the file).
    try {
        // kTooLargeToSend and the other codes returned by the body pass through unchanged.
        return UploadBody(session, kind, slot, name, path, outSlot, blockSize, progress, maxSize, picture);
    } catch (const std::bad_alloc&) {
        return rc::kOutOfMemory;
    } catch (const std::exception& e) {
        session.prompter.ShowException(e.what());
        return rc::kUnexpected;
    }
}

}  // namespace hd::phone
