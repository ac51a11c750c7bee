/*
 * Reads, writes and applies the byte translation table between code-page text and the handset's
 * 8-bit bytes. A file is a twelve-byte header ("VORN", a version byte, a little-endian pair count
 * at offset 6) followed by pairs of four bytes in version 1 or six otherwise. Loading reads what
 * the header announces and parses it into a fresh vector, which replaces the entries only on
 * success. Saving always writes version 2 through a temporary file. The text functions run the
 * code-page step before the table toward the phone and after it from the phone, because the table
 * pairs code-page bytes.
 */
#include "translation/TransTable.h"

#include "base/ResultCode.h"
#include "text/CodePage.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <new>
#include <system_error>

namespace hd::translation {
namespace {

// These are bit masks over Direction. 5 accepts kBothWays (1) and kFromPhoneOnly (4); 3 accepts
// kBothWays (1) and kToPhoneOnly (2).
constexpr std::uint16_t kFromPhoneMask = 5;
constexpr std::uint16_t kToPhoneMask = 3;
constexpr std::size_t kHeaderSize = 12;

// Byte-wise, first matching pair wins, each byte at most once (no chains).
template <bool kToPhone>
void Translate(const TransTable& table, char* text, std::size_t length) {
    if (table.entries.empty() || text == nullptr) return;
    const std::uint16_t mask = kToPhone ? kToPhoneMask : kFromPhoneMask;
    for (std::size_t i = 0; i < length; ++i) {
        const auto byte = static_cast<std::uint8_t>(text[i]);
        for (const TransTableEntry& entry : table.entries) {
            // For example, Direction 2 & 5 is 0, so a to-phone-only pair is skipped when reading
            // from the phone.
            if ((entry.Direction & 0xFF & mask) == 0) continue;
            const auto source = static_cast<std::uint8_t>(kToPhone ? entry.WinChar : entry.PhoneCharCode);
            if (source != byte) continue;
            // The break moves on to the next byte. With pairs A->B and B->C, an A becomes B, never
            // C.
            text[i] = static_cast<char>(static_cast<std::uint8_t>(kToPhone ? entry.PhoneCharCode : entry.WinChar));
            break;
        }
    }
}

std::uint16_t Le16(std::string_view bytes, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<std::uint8_t>(bytes[at]) |
                                      (static_cast<std::uint8_t>(bytes[at + 1]) << 8));
}

void PutLe16(std::string& out, std::uint16_t value) {
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>(value >> 8));
}

// The load failure messages with their built-in wording; the wording of a loaded language file
// replaces them through `texts`. Kept here (and checked against base::ResultText by the unit
// tests) so that this library needs only link's headers, never its objects.
struct LoadMessage {
    int code;
    int res;
    const char* builtIn;
};
constexpr LoadMessage kLoadMessages[] = {
    {base::rc::kFileOpen, 253, "Ошибка открытия файла '%s'"},
    {base::rc::kFileFormat, 254, "Неверный формат файла '%s'"},
    {base::rc::kOutOfMemory, 252, "Недостаточно памяти для завершения операции"},
    {base::rc::kFileWrite, 255, "Ошибка записи в файл '%s'"},
};
constexpr int kResCaptionError = 258;
constexpr const char* kCaptionErrorBuiltIn = "Ошибка";

void ReportLoadFailure(int code, const std::string& fileName, base::Prompter& prompter,
                       const base::TextSource& texts) {
    std::string text;
    for (const LoadMessage& message : kLoadMessages) {
        if (message.code == code) text = texts.Text(message.res, message.builtIn);
    }
    // Only the first "%s" takes the file name. A code absent from kLoadMessages leaves the text
    // empty.
    const auto at = text.find("%s");
    if (at != std::string::npos) text.replace(at, 2, fileName);
    base::Message box;
    box.caption = texts.Text(kResCaptionError, kCaptionErrorBuiltIn);
    box.text = text;
    box.icon = base::MessageIcon::Error;
    box.buttons = base::Buttons::Ok;
    box.defaultAnswer = base::Answer::Ok;
    prompter.Show(box);
}

}  // namespace

int TranslateFromPhone(const TransTable& table, char* text, std::size_t length) {
    Translate<false>(table, text, length);
    return 0;
}

int TranslateToPhone(const TransTable& table, char* text, std::size_t length) {
    Translate<true>(table, text, length);
    return 0;
}

void TranslateFromPhone(const TransTable& table, std::string& text) { Translate<false>(table, text.data(), text.size()); }

void TranslateToPhone(const TransTable& table, std::string& text) { Translate<true>(table, text.data(), text.size()); }

std::string TextToPhone(const TransTable& table, std::string_view utf8, bool* lossless) {
    std::string bytes;
    // Utf8ToCodePage reports whether every character had a byte; the table is applied to the
    // result either way.
    const bool allMapped = media::Utf8ToCodePage(utf8, bytes);
    if (lossless != nullptr) *lossless = allMapped;
    TranslateToPhone(table, bytes);
    return bytes;
}

std::string TextFromPhone(const TransTable& table, std::string_view phoneBytes) {
    // The table first turns handset bytes back into code-page bytes, and only then is the code
    // page turned into UTF-8.
    std::string bytes(phoneBytes);
    TranslateFromPhone(table, bytes);
    return media::CodePageToUtf8(bytes);
}

int ParseTransTable(std::string_view bytes, TransTable& table) {
    // Any version other than 1 is read with six-byte entries.
    if (bytes.size() < kHeaderSize || bytes.substr(0, 4) != "VORN") return base::rc::kFileFormat;
    const auto version = static_cast<std::uint8_t>(bytes[4]);
    const std::size_t count = Le16(bytes, 6);
    const std::size_t entrySize = version == 1 ? 4 : 6;
    // The count is at most 65535, so count x 6 cannot overflow. Version 2 with 3 pairs needs 18
    // bytes after the header, 30 in all. Bytes beyond that are accepted.
    if (bytes.size() - kHeaderSize < count * entrySize) return base::rc::kFileFormat;
    // Entries are built apart and moved in only at the end, so every failure return leaves `table`
    // untouched.
    std::vector<TransTableEntry> entries;
    try {
        entries.resize(count);
    } catch (const std::bad_alloc&) {
        return base::rc::kOutOfMemory;
    }
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t at = kHeaderSize + i * entrySize;
        entries[i].PhoneCharCode = Le16(bytes, at);
        entries[i].WinChar = Le16(bytes, at + 2);
        entries[i].Direction = version == 1 ? kBothWays : Le16(bytes, at + 4);
    }
    table.entries = std::move(entries);
    table.version = version;
    return base::rc::kOk;
}

int LoadTransTable(const std::string& fileName, TransTable& table) {
    std::error_code error;
    // A directory is refused as cannot-open before any read is tried.
    if (std::filesystem::is_directory(fileName, error)) return base::rc::kFileOpen;
    std::ifstream in(fileName, std::ios::binary);
    if (!in.is_open()) return base::rc::kFileOpen;
    // Only the header and the entries it announces are read; bytes after them are ignored.
    std::string bytes(kHeaderSize, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(kHeaderSize));
    if (static_cast<std::size_t>(in.gcount()) < kHeaderSize) return base::rc::kFileFormat;
    const std::size_t entrySize = bytes[4] == 1 ? 4 : 6;
    const std::size_t wanted = Le16(bytes, 6) * entrySize;
    bytes.resize(kHeaderSize + wanted);
    in.read(bytes.data() + kHeaderSize, static_cast<std::streamsize>(wanted));
    // A short file shrinks the buffer to what was really read, so ParseTransTable's length check
    // returns the format error.
    bytes.resize(kHeaderSize + static_cast<std::size_t>(in.gcount()));
    return ParseTransTable(bytes, table);
}

std::string SerializeTransTable(const TransTable& table) {
    std::string out = "VORN";
    out.push_back(2);
    out.push_back(0);
    // The count field says at most 65535; a larger table keeps its first 65535 pairs.
    const std::size_t count = std::min<std::size_t>(table.entries.size(), 0xFFFF);
    PutLe16(out, static_cast<std::uint16_t>(count));
    // Four zero bytes complete the twelve-byte header, so two pairs make 12 + 2 x 6 = 24 bytes.
    out.append(4, '\0');
    for (std::size_t i = 0; i < count; ++i) {
        const TransTableEntry& entry = table.entries[i];
        PutLe16(out, entry.PhoneCharCode);
        PutLe16(out, entry.WinChar);
        PutLe16(out, entry.Direction);
    }
    return out;
}

int SaveTransTable(const std::string& fileName, const TransTable& table) {
    // Written beside the target and renamed over it, so a failed write never destroys the old
    // file and never leaves a partial one.
    const std::string temporary = fileName + ".tmp";
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    if (file == nullptr) return base::rc::kFileOpen;
    const std::string bytes = SerializeTransTable(table);
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose is checked as well, since buffered data may fail to reach the file only when it is
    // closed.
    const bool closed = std::fclose(file) == 0;
    std::error_code error;
    if (!written || !closed) {
        std::filesystem::remove(temporary, error);
        return base::rc::kFileWrite;
    }
    std::filesystem::rename(temporary, fileName, error);
    // A rename failure removes the temporary and returns 12 (cannot open), not the write error.
    if (error) {
        std::filesystem::remove(temporary, error);
        return base::rc::kFileOpen;
    }
    return base::rc::kOk;
}

int ReloadTransTable(TransTable& table, bool enableTranslate, const std::string& fileName,
                     base::Prompter& prompter, const base::TextSource& texts) {
    table.entries.clear();
    // shrink_to_fit releases the memory as well. With translation off, the empty table means no
    // translation.
    table.entries.shrink_to_fit();
    if (!enableTranslate) return base::rc::kOk;
    // On failure LoadTransTable leaves the table as it was, which here is the emptied table.
    const int code = LoadTransTable(fileName, table);
    if (code != base::rc::kOk) ReportLoadFailure(code, fileName, prompter, texts);
    return code;
}

}  // namespace hd::translation
