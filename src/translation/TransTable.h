#pragma once

#include "base/Prompter.h"
#include "base/TextSource.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace hd::translation {

// Direction flags as the table editor offers them. The operations test bits, not values:
// from phone uses mask 5, to phone mask 3, so 0 (a row without a direction) is never used.
inline constexpr std::uint16_t kBothWays = 1;
inline constexpr std::uint16_t kToPhoneOnly = 2;
inline constexpr std::uint16_t kFromPhoneOnly = 4;

// One pair; the layout equals a version 2 file entry (six bytes, little-endian on disk).
struct TransTableEntry {
    std::uint16_t PhoneCharCode = 0;  // only the low 8 bits take part
    std::uint16_t WinChar = 0;        // a system code page byte; only the low 8 bits take part
    std::uint16_t Direction = 0;      // only the low 8 bits are examined
};

// A character translation table: code-page bytes <-> the 8-bit handset's own bytes.
// Translation is in force exactly when the table holds entries.
struct TransTable {
    std::vector<TransTableEntry> entries;  // file order; the first matching pair wins
    std::uint8_t version = 2;              // version byte of the file it came from (2 when built)
};

// In place, byte by byte, each byte at most once (no chains); returns 0. Nothing happens for
// an empty table. Zero bytes inside the range are translated like any other.
int TranslateFromPhone(const TransTable& table, char* text, std::size_t length);
int TranslateToPhone(const TransTable& table, char* text, std::size_t length);
void TranslateFromPhone(const TransTable& table, std::string& text);
void TranslateToPhone(const TransTable& table, std::string& text);

// The whole 8-bit boundary for older handsets: in-memory UTF-8 -> system code page -> table;
// `lossless` (optional) becomes false when a character had no code-page byte ('?' sent).
std::string TextToPhone(const TransTable& table, std::string_view utf8, bool* lossless = nullptr);
// Handset bytes -> table -> system code page -> UTF-8.
std::string TextFromPhone(const TransTable& table, std::string_view phoneBytes);

// Result codes: 0 ok, 12 cannot open, 13 bad header or short file, 14 no memory.
// On any failure `table` is left exactly as it was.
int LoadTransTable(const std::string& fileName, TransTable& table);
// From bytes already in memory (what LoadTransTable reads); same codes except 12.
int ParseTransTable(std::string_view bytes, TransTable& table);
// Writes a version 2 file (at most 65535 pairs, the first ones): 0, 12 (cannot create) or 15
// (a write failed; the partial file is deleted).
// An existing file is replaced only when the whole new file was written.
int SaveTransTable(const std::string& fileName, const TransTable& table);
// The bytes SaveTransTable writes.
std::string SerializeTransTable(const TransTable& table);

// The main window's reload (start-up and after the settings dialog's OK): empties `table`; when
// `enableTranslate` ("EnableTranslate" of section "init") is set, loads `fileName`
// ("TranslateFileName"). A failed load is reported once through `prompter` (error box with the
// code's message, the file name filling "%s", texts per `texts`) and its code returned; the
// table then stays empty. Returns 0 when nothing was loaded.
int ReloadTransTable(TransTable& table, bool enableTranslate, const std::string& fileName,
                     base::Prompter& prompter, const base::TextSource& texts);

}  // namespace hd::translation
