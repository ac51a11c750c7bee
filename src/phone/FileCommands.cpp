/*
 * Drives a handset's AT file commands and parses their answers. Simple commands run through
 * RunCommand and Exchange on the session's link, then check the echo and "OK". Directory reads and
 * downloads go page by page: after each "#OK#" page end the host writes "##>\r\n" to get the next
 * page or chunk. Uploads send a block only when the handset asks with that same marker. The pure
 * parsers work on views of received text and are called by the commands. Names go out through
 * WireName and come back through Utf8ToAnsi, capped by kNameLimit.
 */
#include "phone/FileCommands.h"

#include "phone/AnswerParsing.h"
#include "phone/RawTransfer.h"
#include "phone/UploadReceiveBuffer.h"
#include "text/Checksum.h"
#include "text/Utf8.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <exception>

namespace hd::phone {
namespace {

using base::ResultCode;
namespace rc = base::rc;

// Read timeouts in milliseconds handed to TransferTimeouts: 10 s for directory reads and uploads,
// 5 s for download chunks.
constexpr int kDirectoryReadTimeoutMs = 10000;
constexpr int kDownloadReadTimeoutMs = 5000;
// Limit passed to Utf8ToAnsi for every name read from a listing or from the camera list.
constexpr std::size_t kNameLimit = 100;
// kPageEnd closes one page of a paged answer. kNextPage is what the host writes to get the next
// page or chunk, and also what the handset sends to ask for an upload block.
constexpr std::string_view kPageEnd = "#OK#\r";
constexpr std::string_view kNextPage = "##>\r\n";
// Widest span searched for the second comma of a chunk head; it is also part of ReadChunk's cap on
// the head's length.
constexpr std::size_t kChunkFieldLimit = 16;

bool Contains(std::string_view text, std::string_view what) { return text.find(what) != std::string_view::npos; }

// True only when the echo is found and some text follows it past the line ends, so an echo at the
// very end counts as absent.
bool HasEcho(const std::string& answer, const std::string& command) {
    return AfterEcho(answer.c_str(), command.c_str()) != nullptr;
}

// A command's argument text: the name as UTF-8 with its quotes and line ends taken out, so a
// name can never close the quoted field or end the command early.
std::string WireName(const std::string& name) {
    std::string wire;
    // A failed conversion yields an empty name, and the command is then built with an empty quoted
    // field.
    if (media::AnsiToUtf8(name, wire) != 0) return {};
    wire.erase(std::remove_if(wire.begin(), wire.end(), [](char c) { return c == '"' || c == '\r' || c == '\n'; }),
               wire.end());
    return wire;
}

// Reads a number at `p` (blanks first); advances `p`. False without digits.
bool ReadLong(std::string_view text, std::size_t& p, long& value) {
    while (p < text.size() && (text[p] == ' ' || text[p] == '\t')) ++p;
    // On failure p has still moved past the blanks while value is left unchanged. from_chars
    // accepts a leading minus but not a plus.
    const char* begin = text.data() + p;
    const char* end = text.data() + text.size();
    long v = 0;
    const auto [ptr, ec] = std::from_chars(begin, end, v);
    if (ec != std::errc()) return false;
    p += static_cast<std::size_t>(ptr - begin);
    value = v;
    return true;
}

// The text between the next pair of double quotes at or after `p`, within the line; advances
// `p` past the closing quote.
bool ReadQuoted(std::string_view line, std::size_t& p, std::string& text) {
    // Quotes are not escaped, so the first quote after the opening one always closes the field.
    const std::size_t open = line.find('"', p);
    if (open == std::string_view::npos) return false;
    const std::size_t close = line.find('"', open + 1);
    if (close == std::string_view::npos) return false;
    text = std::string(line.substr(open + 1, close - open - 1));
    p = close + 1;
    return true;
}

// Moves `p` past `count` commas of the line; false when the line has fewer.
bool PassCommas(std::string_view line, std::size_t& p, int count) {
    for (int i = 0; i < count; ++i) {
        const std::size_t comma = line.find(',', p);
        if (comma == std::string_view::npos) return false;
        p = comma + 1;
    }
    return true;
}

// The text from start up to the first CR or LF, or to the end when neither follows.
std::string_view LineAt(std::string_view text, std::size_t start) {
    const std::size_t end = text.find_first_of("\r\n", start);
    return text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
}

// Comma-separated fields of a line, commas inside quotes kept.
std::vector<std::string_view> Fields(std::string_view line) {
    std::vector<std::string_view> fields;
    bool inQuotes = false;
    std::size_t start = 0;
    for (std::size_t i = 0; i < line.size(); ++i) {
        // Quotes toggle the state and stay in the fields: in 1,"a,b",3 the middle comma is quoted,
        // which gives the three fields 1, "a,b" and 3.
        if (line[i] == '"') inQuotes = !inQuotes;
        if (line[i] == ',' && !inQuotes) {
            fields.push_back(line.substr(start, i - start));
            start = i + 1;
        }
    }
    // The last field is always added, so an empty line gives one empty field and the result is
    // never empty.
    fields.push_back(line.substr(start));
    return fields;
}

bool FieldNumber(std::string_view field, long& value) {
    std::size_t p = 0;
    return ReadLong(field, p, value);
}

// A missing echo means a garbled answer (kBadAnswer); an echo without "OK" anywhere in the answer
// means the handset refused (kSendFailed).
ResultCode CheckedExchange(Session& session, const std::string& command, std::size_t capacity, std::string& answer,
                           std::string_view stop = {}) {
    const ResultCode result = Exchange(session, command, capacity, answer, stop);
    if (result != rc::kOk) return result;
    if (!HasEcho(answer, command)) return rc::kBadAnswer;
    if (!Contains(answer, "OK")) return rc::kSendFailed;
    return rc::kOk;
}

}  // namespace

// --- Parsers --------------------------------------------------------------------------------

bool ParseFsInfo(std::string_view answer, int& blockValue, int& secondValue) {
    const std::size_t at = answer.find("+FSIF:");
    if (at == std::string_view::npos) return false;
    // Fields are counted from the text after the tag. For "+FSIF: 1,2,512,40" the fields are " 1",
    // "2", "512" and "40", so blockValue is 512 and secondValue is 40.
    const auto fields = Fields(LineAt(answer, at + 6));
    long third = 0, fourth = 0;
    if (fields.size() < 4 || !FieldNumber(fields[2], third) || !FieldNumber(fields[3], fourth)) return false;
    // The block value must be 1..65536 and the second value 0..65536, which also keeps both within
    // int before the casts.
    if (third <= 0 || fourth < 0 || third > 65536 || fourth > 65536) return false;
    blockValue = static_cast<int>(third);
    secondValue = static_cast<int>(fourth);
    return true;
}

DirectoryScan ScanDirectory(std::string_view text) {
    // Only a result line counts: a quoted name may hold the words ("+CME ERROR: 20.mid").
    if (Contains(text, "\r\nERROR") || Contains(text, "\r\n+CME ERROR") || text.rfind("+CME ERROR", 0) == 0)
        return DirectoryScan::Error;
    // Error is tested first and a page end before the listing end. Because ReadDirectoryOnce scans
    // after every byte, the first marker to complete decides.
    if (Contains(text, kPageEnd)) return DirectoryScan::PageEnd;
    if (Contains(text, "\r\nOK\r")) return DirectoryScan::Done;
    return DirectoryScan::Pending;
}

ResultCode ParseDirectoryPage(std::string_view page, FsPage& out) {
    std::size_t p = 0;
    for (;;) {
        const std::size_t folderAt = page.find("+FSDI:", p);
        const std::size_t fileAt = page.find("+FSDL:", p);
        // Each round takes the earlier of the next folder line and the next file line. When both
        // searches give npos, the page is finished and kOk is returned.
        const std::size_t at = std::min(folderAt, fileAt);
        if (at == std::string_view::npos) return rc::kOk;
        const std::string_view line = LineAt(page, at + 6);
        // p moves only past the tag, so the next search starts inside this line but cannot match
        // this tag again.
        p = at + 6;
        std::size_t q = 0;
        if (at == folderAt) {
            FsFolderEntry folder;
            std::string raw;
            if (!ReadQuoted(line, q, raw)) return rc::kBadAnswer;
            folder.name = media::Utf8ToAnsi(raw, kNameLimit);
            // The size limit is the fifth field counted from the name: four commas after the
            // closing quote. A non-number there is stored as -1.
            if (!PassCommas(line, q, 4)) return rc::kBadAnswer;
            if (!ReadLong(line, q, folder.maxSize)) folder.maxSize = -1;
            std::string kinds;
            if (ReadQuoted(line, q, kinds)) {
                std::size_t k = 0;
                // The kinds field is a quoted list split on semicolons. For "3;17;x;0" the loop
                // keeps 3 and 17 and skips "x" and the zero. Values above 0xffff are skipped too.
                while (k < kinds.size()) {
                    long kind = 0;
                    if (ReadLong(kinds, k, kind) && kind > 0 && kind <= 0xffff) folder.kinds.push_back(static_cast<int>(kind));
                    const std::size_t semi = kinds.find(';', k);
                    if (semi == std::string::npos) break;
                    k = semi + 1;
                }
            }
            out.folders.push_back(std::move(folder));
        } else {
            FsFileEntry file;
            long slot = 0;
            // A missing slot number is stored as 0 rather than refusing the line. The name's
            // quotes are still required.
            if (!ReadLong(line, q, slot)) slot = 0;
            file.slot = static_cast<int>(slot);
            std::string raw;
            if (!ReadQuoted(line, q, raw)) return rc::kBadAnswer;
            file.name = media::Utf8ToAnsi(raw, kNameLimit);
            // The size is the sixth field counted from the name (five commas on), and a missing or
            // negative size becomes 0. The optional quoted date goes through Utf8TruncateBytes
            // with 27.
            if (!PassCommas(line, q, 5)) return rc::kBadAnswer;
            if (!ReadLong(line, q, file.size) || file.size < 0) file.size = 0;
            std::string date;
            if (ReadQuoted(line, q, date)) file.date = std::string(media::Utf8TruncateBytes(date, 27));
            out.files.push_back(std::move(file));
        }
    }
}

UploadRequest ScanUploadRequest(std::string_view text) {
    // ERROR anywhere in the text ends the wait. It is checked before the request marker, so a
    // refusal wins when both arrive in the same text.
    if (Contains(text, "ERROR")) return UploadRequest::Error;
    if (Contains(text, kNextPage)) return UploadRequest::Request;
    if (Contains(text, "\r\nOK\r")) return UploadRequest::Ok;
    return UploadRequest::Pending;
}

bool ParseDownloadHeader(std::string_view answer, FsDownloadHeader& header) {
    const std::size_t at = answer.find("+FSFR:");
    if (at == std::string_view::npos) return false;
    // Fields after "+FSFR:" are indexed from zero, so indexes 2, 5 and 10 are the third, sixth and
    // eleventh fields.
    const auto fields = Fields(LineAt(answer, at + 6));
    long kind = 0, size = 0, crc = 0;
    if (fields.size() < 11 || !FieldNumber(fields[2], kind) || !FieldNumber(fields[5], size) ||
        !FieldNumber(fields[10], crc)) {
        return false;
    }
    // The CRC is range-checked before the 32-bit cast, so a wider value is refused rather than
    // wrapped.
    if (size < 0 || crc < 0 || crc > 0xffffffffL) return false;
    header.kind = static_cast<int>(kind);
    header.size = size;
    header.crc = static_cast<std::uint32_t>(crc);
    return true;
}

namespace {

// Where a chunk's bytes start: right after the second comma following "+FSFR:" (blanks after
// the first comma skipped, none after the second), with the announced length. npos when the
// head is not complete or not of that form.
std::size_t ChunkDataStart(std::string_view answer, long& length) {
    const std::size_t at = answer.find("+FSFR:");
    if (at == std::string_view::npos) return std::string_view::npos;
    // Example: for "+FSFR: 3, 12,abc" the length read is 3. The blank after the first comma is
    // skipped, the comma after "12" is found within the window, and the result points at 'a'.
    std::size_t p = at + 6;
    if (!ReadLong(answer, p, length)) return std::string_view::npos;
    if (p >= answer.size() || answer[p] != ',') return std::string_view::npos;
    ++p;
    while (p < answer.size() && (answer[p] == ' ' || answer[p] == '\t')) ++p;
    // The field between the two commas is short; a head without its second comma close by
    // is not a chunk.
    const std::size_t comma = answer.substr(0, std::min(answer.size(), p + kChunkFieldLimit)).find(',', p);
    // A field of kChunkFieldLimit bytes or more leaves the second comma outside the window, which
    // gives npos.
    if (comma == std::string_view::npos) return std::string_view::npos;
    return comma + 1;
}

}  // namespace

bool ParseDownloadChunk(std::string_view answer, std::size_t bytesLeft, std::string_view& bytes) {
    long length = 0;
    const std::size_t p = ChunkDataStart(answer, length);
    // A length of zero or less is not a chunk.
    if (p == std::string_view::npos || length <= 0 || p > answer.size()) return false;
    const std::size_t count = static_cast<std::size_t>(length);
    // Both bounds apply: never more than the file still owes, and never past the text held. With
    // length 3 and only 2 bytes after p, the parse fails.
    if (count > bytesLeft || count > answer.size() - p) return false;
    bytes = answer.substr(p, count);
    return true;
}

// Only checks the form "<number>,<number>" after the tag; neither number is returned.
bool ParseCameraCount(std::string_view answer) {
    const std::size_t at = answer.find("+UPLL:");
    if (at == std::string_view::npos) return false;
    std::size_t p = at + 6;
    long first = 0, second = 0;
    if (!ReadLong(answer, p, first)) return false;
    if (p >= answer.size() || answer[p] != ',') return false;
    ++p;
    return ReadLong(answer, p, second);
}

std::vector<FsFileEntry> ParseCameraList(std::string_view answer) {
    std::vector<FsFileEntry> files;
    std::size_t p = 0;
    // Each round parses one line: slot, then an unquoted date between the first two commas, the
    // quoted name, and the size after one more comma. The first line that breaks this form stops
    // the list, and earlier entries are kept.
    while ((p = answer.find("+UPLL:", p)) != std::string_view::npos) {
        const std::string_view line = LineAt(answer, p + 6);
        p += 6;
        FsFileEntry file;
        std::size_t q = 0;
        long slot = 0;
        if (!ReadLong(line, q, slot)) break;
        const std::size_t firstComma = line.find(',', q);
        if (firstComma == std::string_view::npos) break;
        const std::size_t secondComma = line.find(',', firstComma + 1);
        if (secondComma == std::string_view::npos) break;
        file.slot = static_cast<int>(slot);
        file.date = std::string(media::Utf8TruncateBytes(line.substr(firstComma + 1, secondComma - firstComma - 1), 27));
        // q goes back to the second comma so that ReadQuoted finds the name's opening quote after
        // it.
        q = secondComma;
        std::string raw;
        if (!ReadQuoted(line, q, raw)) break;
        file.name = media::Utf8ToAnsi(raw, kNameLimit);
        if (!PassCommas(line, q, 1) || !ReadLong(line, q, file.size) || file.size < 0) break;
        files.push_back(std::move(file));
    }
    return files;
}

// --- Commands -------------------------------------------------------------------------------

ResultCode FsInfo(Session& session, int& blockValue, int& secondValue) {
    // The string is a label for RunCommand; the link check, exchange and parse all run inside the
    // lambda.
    return RunCommand(session, "TFileSystemType2::InitFileSystem", [&]() -> ResultCode {
        if (!session.link.IsLinkOpen()) return rc::kNotOpen;
        const std::string command = "AT+FSIF\r";
        std::string answer;
        // Only the exchange is retried. The echo, OK and parse checks run once, on the answer of
        // the last attempt.
        const ResultCode result = WithRetries(session.link, [&] { return Exchange(session, command, 100, answer); });
        if (result != rc::kOk) return result;
        if (!HasEcho(answer, command)) return rc::kBadAnswer;
        if (!Contains(answer, "OK")) return rc::kSendFailed;
        return ParseFsInfo(answer, blockValue, secondValue) ? rc::kOk : rc::kBadAnswer;
    });
}

namespace {

ResultCode ReadDirectoryOnce(Session& session, const std::string& command, FsPage& out,
                             const std::function<void()>& onFile) {
    link::Link& link = session.link;
    // Sets up the link's transfer timeouts for this one read. A retry from FsReadDirectory starts
    // over with a fresh, empty listing.
    TransferTimeouts scope(link, kDirectoryReadTimeoutMs, true);
    const ResultCode sent = SendTransferCommand(session, command, "TFileSystemType2::COMReadDirectory: Error writing\r\n",
                                                "TFileSystemType2::COMReadDirectory: Error reading\r\n");
    if (sent != rc::kOk) return sent;
    // Entries gather in listing and reach out only when the whole listing ends, so a failed try
    // leaves out untouched.
    FsPage listing;
    std::string page;
    std::size_t pages = 0;
    // Parses the page collected so far and moves its entries into listing, calling onFile once for
    // each file line.
    auto parse = [&]() -> ResultCode {
        FsPage parsed;
        const ResultCode result = ParseDirectoryPage(page, parsed);
        if (result != rc::kOk) return result;
        for (auto& folder : parsed.folders) listing.folders.push_back(std::move(folder));
        for (auto& file : parsed.files) {
            if (onFile) onFile();
            listing.files.push_back(std::move(file));
        }
        return rc::kOk;
    };
    for (;;) {
        char c = 0;
        if (!ReadByte(link, c)) {
            LogText(session, "TFileSystemType2::COMReadDirectory: Error reading 1\r\n");
            return rc::kRead;
        }
        LogText(session, std::string_view(&c, 1));
        // A page that reaches kFsPageCapacity (1000) bytes without an end is refused before the
        // next byte is stored.
        if (page.size() >= kFsPageCapacity) return rc::kBadAnswer;
        page.push_back(c);
        switch (ScanDirectory(page)) {
        case DirectoryScan::Pending: continue;
        case DirectoryScan::Error: return rc::kBadAnswer;
        case DirectoryScan::PageEnd: {
            const ResultCode result = parse();
            if (result != rc::kOk) return result;
            // The page is cleared before the next one is requested, so the markers of the previous
            // page cannot match again.
            page.clear();
            // A handset that never ends its listing is not followed forever.
            if (++pages >= kFsMaxPages) return rc::kBadAnswer;
            // Writing "##>\r\n" asks the handset for the next page.
            if (!WriteAll(link, kNextPage)) {
                LogText(session, "TFileSystemType2::COMReadDirectory: Error writing 1\r\n");
                return rc::kWrite;
            }
            continue;
        }
        case DirectoryScan::Done: {
            const ResultCode result = parse();
            if (result != rc::kOk) return result;
            // The folders and files of all pages replace out's previous contents.
            out = std::move(listing);
            return rc::kOk;
        }
        }
    }
}

}  // namespace

ResultCode FsReadDirectory(Session& session, const std::string& path, bool folders, FsPage& out,
                           const std::function<void()>& onFile) {
    return RunCommand(session, "TFileSystemType2::COMReadDirectory", [&]() -> ResultCode {
        if (!session.link.IsLinkOpen()) return rc::kNotOpen;
        // For the path Audio with folders set, the command is AT+FSDI="Audio" followed by CR.
        const std::string command = std::string(folders ? "AT+FSDI=\"" : "AT+FSDL=\"") + WireName(path) + "\"\r";
        // The whole paged read is retried, not a single exchange.
        return WithRetries(session.link, [&] { return ReadDirectoryOnce(session, command, out, onFile); });
    });
}

ResultCode FsChangeDir(Session& session, const std::string& path) {
    return RunCommand(session, "TFileSystemType2::ChangeDir", [&]() -> ResultCode {
        if (!session.link.IsLinkOpen()) return rc::kNotOpen;
        const std::string wire = WireName(path);
        // Sends the folder-listing command and then the change-dir command with the same path. Any
        // failure of the first returns before the second is sent.
        for (const char* verb : {"AT+FSDI=\"", "AT+FSCD=\""}) {
            const std::string command = verb + wire + "\"\r";
            std::string answer;
            const ResultCode result =
                WithRetries(session.link, [&] { return Exchange(session, command, kFsPageCapacity, answer); });
            if (result != rc::kOk) return result;
            if (!HasEcho(answer, command)) return rc::kBadAnswer;
            if (!Contains(answer, "OK")) return rc::kSendFailed;
        }
        return rc::kOk;
    });
}

ResultCode FsDelete(Session& session, const std::string& name) {
    return RunCommand(session, "TFileSystemType2::DeleteFile", [&]() -> ResultCode {
        if (!session.link.IsLinkOpen()) return rc::kNotOpen;
        std::string answer;
        // "+CME ERROR" is passed to Exchange as the stop text, and the usual echo and OK checks
        // follow.
        return CheckedExchange(session, "AT+FSFE=-1,\"" + WireName(name) + "\"\r", 100, answer, "+CME ERROR");
    });
}

ResultCode FsUpload(Session& session, const std::string& name, std::span<const std::uint8_t> data, int blockSize,
                    const MediaProgress& progress) {
    // This command runs outside RunCommand and catches its own exceptions. blockSize must be
    // positive because it divides the data size.
    if (!session.link.IsLinkOpen()) return rc::kNotOpen;
    if (blockSize <= 0) return rc::kBadParameter;
    link::Link& link = session.link;
    char header[512];
    // The header carries the converted name, the byte count and the CRC-32 of all the data.
    std::snprintf(header, sizeof header, "AT+FSFW=-1,\"%s\",0,\" \",%ld,%lu\r", WireName(name).c_str(),
                  static_cast<long>(data.size()), static_cast<unsigned long>(media::Crc32(data)));
    const std::string command = header;
    int step = 0;
    try {
        TransferTimeouts scope(link, kDirectoryReadTimeoutMs, true);
        // The total is the number of whole blocks: 1000 bytes in blocks of 300 give 3. A step is
        // reported only when the bytes sent reach a multiple of the block size, that is at 300,
        // 600 and 900.
        if (progress) progress(kProgressTotal, static_cast<int>(data.size() / static_cast<std::size_t>(blockSize)));
        // step records how far the upload got, for the log line written if an exception escapes.
        step = 1;
        const ResultCode sentCommand =
            SendTransferCommand(session, command, "TFileSystemType2::UploadFile: Error writing\r\n",
                                "TFileSystemType2::UploadFile: Error reading\r\n", true);
        if (sentCommand != rc::kOk) return sentCommand;
        step = 2;
        std::size_t sent = 0;
        UploadReceiveBuffer received;
        bool refused = false;
        while (sent < data.size()) {
            // Each block waits for a fresh request. The buffer is emptied first so that an earlier
            // "##>\r\n" cannot count twice.
            received.Clear();
            UploadRequest state = UploadRequest::Pending;
            char c = 0;
            while ((state = ScanUploadRequest(received.Text())) == UploadRequest::Pending) {
                if (!ReadByte(link, c)) {
                    // The handset stopped asking but still owes itself the announced bytes:
                    // zeros make it fail the CRC and leave the transfer, instead of taking the
                    // next commands (of this session or the next) as file data.
                    LogText(session, "TFileSystemType2::UploadFile: no request for the next block\r\n");
                    WriteAll(link, std::string(data.size() - sent, '\0'));
                    return rc::kRead;
                }
                received.Add(c, 8);
            }
            LogText(session, "DATA RECV>\r\n");
            LogText(session, received.Text());
            // OK or ERROR while data is still owed ends the loop, and the upload returns
            // kBadAnswer.
            if (state != UploadRequest::Request) {
                refused = true;
                break;
            }
            const std::string_view block = NextUploadBlock(session, data, sent, blockSize);
            if (!WriteAll(link, block)) return rc::kWrite;
            sent += block.size();
            if (progress && sent % static_cast<std::size_t>(blockSize) == 0) progress(kProgressStep, 0);
        }
        if (refused) return rc::kBadAnswer;
        step = 3;
        LogText(session, "<MEDIA END\r\n");
        // With all bytes sent, the closing answer is read through ReadLoggedUploadTail, and only
        // UploadTail::Ok counts as success.
        const UploadTail tail = ReadLoggedUploadTail(session);
        return tail == UploadTail::Ok ? rc::kOk : rc::kBadAnswer;
    } catch (const std::exception& e) {
        char line[96];
        std::snprintf(line, sizeof line, "\r\nTFileSystemType2::UploadFile: Error at %d DebugPos\r\n", step);
        link.Log().LogWrite(line);
        session.prompter.ShowException(e.what());
        return rc::kBadAnswer;
    }
}

namespace {

// One chunk: "##>\r\n" out, then "+FSFR: <n>, <field>," and exactly n bytes, then the page end. Reading
// by the announced length keeps data bytes that look like line ends from ending the chunk.
ResultCode ReadChunk(link::Link& link, std::size_t bytesLeft, std::string& answer, std::string_view& bytes) {
    // Each chunk is requested with "##>\r\n", the same marker that continues a directory listing.
    if (!WriteAll(link, kNextPage)) return rc::kWrite;
    answer.clear();
    char c = 0;
    // The head: up to the second comma after "+FSFR:", where the bytes start.
    long length = 0;
    for (;;) {
        if (!ReadByte(link, c)) return rc::kRead;
        if (answer.size() >= kFsDownloadAnswerCapacity) return rc::kBadAnswer;
        answer.push_back(c);
        if (Contains(answer, "+CME ERROR") || Contains(answer, "ERROR\r")) return rc::kBadAnswer;
        // At the first comma ChunkDataStart gives npos, because no second comma follows yet. At
        // the second comma it returns exactly the current size, which ends the head.
        if (c == ',' && ChunkDataStart(answer, length) == answer.size()) break;
        const std::size_t at = answer.find("+FSFR:");
        // With kChunkFieldLimit at 16, more than 46 bytes after the tag without a complete head
        // are refused.
        if (at != std::string::npos && answer.size() - at > 6 + 24 + kChunkFieldLimit) return rc::kBadAnswer;
    }
    // The announced length must be positive and no larger than what the file still owes or the
    // answer capacity (2000).
    if (length <= 0 || static_cast<std::size_t>(length) > bytesLeft ||
        static_cast<std::size_t>(length) > kFsDownloadAnswerCapacity) {
        return rc::kBadAnswer;
    }
    const std::size_t head = answer.size();
    // The data goes straight into the string after the head, read by length and not by line, over
    // as many reads as it takes. A read of zero bytes counts as a failure.
    answer.resize(head + static_cast<std::size_t>(length));
    std::size_t have = 0;
    while (have < static_cast<std::size_t>(length)) {
        std::size_t got = 0;
        if (!link.LinkRead(reinterpret_cast<std::uint8_t*>(answer.data() + head + have),
                           static_cast<std::size_t>(length) - have, got) ||
            got == 0) {
            return rc::kRead;
        }
        have += got;
    }
    std::string tail;
    // After the data, bytes are read up to "#OK#"; more than 64 bytes without it are refused.
    while (!Contains(tail, "#OK#")) {
        if (!ReadByte(link, c)) return rc::kRead;
        if (tail.size() >= 64) return rc::kBadAnswer;
        tail.push_back(c);
    }
    // Reparsing the assembled head and data makes bytes a view into answer. It stays valid only
    // until the next ReadChunk reuses that string.
    if (!ParseDownloadChunk(answer, bytesLeft, bytes)) return rc::kBadAnswer;
    return rc::kOk;
}

}  // namespace

ResultCode FsDownload(Session& session, const std::string& name, int& kind, std::vector<std::uint8_t>& data,
                      const MediaProgress& progress) {
    // data is cleared first, so every failure, a CRC mismatch included, leaves it empty.
    data.clear();
    if (!session.link.IsLinkOpen()) return rc::kNotOpen;
    link::Link& link = session.link;
    int step = 0;
    try {
        step = 1;
        const std::string command = "AT+FSFR=-1,\"" + WireName(name) + "\"\r";
        std::vector<char> buffer(kFsDownloadAnswerCapacity, 0);
        std::size_t length = 0;
        // The first exchange sends the download command and collects text up to "#OK#". Its
        // "+FSFR:" line announces the kind, size and CRC.
        ResultCode result =
            link.ExchangeCOM(command, "#OK#", 1, "+CME ERROR", false, buffer.data(), buffer.size(), length);
        if (result != rc::kOk) return result;
        const std::string answer(buffer.data(), length);
        if (!HasEcho(answer, command)) return rc::kBadAnswer;
        if (!Contains(answer, "#OK#")) return rc::kSendFailed;
        step = 2;
        FsDownloadHeader header;
        if (!ParseDownloadHeader(answer, header)) return rc::kBadAnswer;
        kind = header.kind;
        std::vector<std::uint8_t> received;
        // The announced size is the handset's word: room grows with the bytes that really come.
        received.reserve(std::min<std::size_t>(static_cast<std::size_t>(header.size), std::size_t{1} << 20));
        step = 3;
        TransferTimeouts scope(link, kDownloadReadTimeoutMs, true);
        step = 4;
        std::string chunk;
        bool first = true;
        // Chunks are requested until the announced size is reached. ReadChunk refuses any chunk
        // longer than what remains, so received never grows past header.size.
        while (received.size() < static_cast<std::size_t>(header.size)) {
            std::string_view bytes;
            result = ReadChunk(link, static_cast<std::size_t>(header.size) - received.size(), chunk, bytes);
            if (result != rc::kOk) return result;
            // The total is estimated from the first chunk: 10000 bytes with a first chunk of 512
            // give 19 steps.
            if (first && progress) progress(kProgressTotal, static_cast<int>(header.size / static_cast<long>(bytes.size())));
            first = false;
            received.insert(received.end(), bytes.begin(), bytes.end());
            if (progress) progress(kProgressStep, 0);
        }
        step = 5;
        std::size_t endLength = 0;
        // Sends "##>\r\n" once more after the last chunk and reads the closing answer up to OK.
        link.ExchangeCOM1(kNextPage, "OK", 1, "+CME ERROR", buffer.data(), buffer.size(), endLength);
        LogText(session, "<MEDIA END\r\n");
        // The CRC-32 over all received bytes must match the header, else kBadCrc is returned with
        // data left empty.
        if (media::Crc32(received) != header.crc) return rc::kBadCrc;
        data = std::move(received);
        return rc::kOk;
    } catch (const std::bad_alloc&) {
        return rc::kOutOfMemory;
    } catch (const std::exception&) {
        char line[96];
        std::snprintf(line, sizeof line, "\r\nTFileSystemType2::DownloadFile: Error at %d DebugPos\r\n", step);
        link.Log().LogWrite(line);
        return rc::kUnexpected;
    }
}

ResultCode CameraList(Session& session, std::vector<FsFileEntry>& files) {
    files.clear();
    return RunCommand(session, "TFileSystemType1_1::GetCameraFileList", [&]() -> ResultCode {
        if (!session.link.IsLinkOpen()) return rc::kNotOpen;
        constexpr std::size_t kListCapacity = 31000;
        std::string answer;
        // Only the result of this exchange is checked; the content of the "+MPLC?" answer is not
        // used.
        ResultCode result = Exchange(session, "AT+MPLC?\r", kListCapacity, answer);
        if (result != rc::kOk) return result;
        result = Exchange(session, "AT+UPLL?\r", kListCapacity, answer);
        if (result != rc::kOk) return result;
        const char* rest = AfterEcho(answer.c_str(), "AT+UPLL?\r");
        // Parsing starts after the echo. The count line must have the form <n>,<n>, and its values
        // are not kept.
        if (rest == nullptr || !ParseCameraCount(rest)) return rc::kBadAnswer;
        result = Exchange(session, "AT+UPLL\r", kListCapacity, answer);
        if (result != rc::kOk) return result;
        rest = AfterEcho(answer.c_str(), "AT+UPLL\r");
        if (rest == nullptr) return rc::kBadAnswer;
        // A list that stops at a malformed line still returns kOk, with the entries that came
        // before that line.
        files = ParseCameraList(rest);
        return rc::kOk;
    });
}

}  // namespace hd::phone
