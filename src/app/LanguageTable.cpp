/*
 * Reads a language file into a table of numbered interface texts plus named texts from its
 * "Program" section, and answers lookups from that table. LoadLanguage settles which file to use
 * and asks through the chooser when the configured one is missing. Fill reads the file, strips a
 * byte order mark, decodes it as UTF-8 or the system code page, and stores one row per resource
 * number. LangText and ProgramText answer only while the table is open, and Close resets every
 * field.
 */
#include "app/LanguageTable.h"

#include "app/AppSettings.h"
#include "base/IniFile.h"
#include "base/Resources.h"
#include "text/CodePage.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace hd::app {
namespace {

// Lowers byte by byte; it is used to compare file names such as "russian.lng" in any letter case.
std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// The first `count` characters of UTF-8 text.
std::string CutCharacters(const std::string& text, std::size_t count) {
    std::size_t chars = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Counts only bytes that are not continuation bytes (10xxxxxx), so the cut lands on a
        // character start; for example "абв" with count 2 is cut at byte 4, giving "аб".
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            if (chars == count) return text.substr(0, i);
            ++chars;
        }
    }
    // Text with at most `count` characters is returned whole.
    return text;
}

bool FileExists(const std::string& path) {
    std::error_code ec;
    // The error_code overload makes an unreadable path count as missing instead of throwing.
    return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

bool ReadWholeFile(const std::string& path, std::string& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream text;
    text << in.rdbuf();
    // Only a stream failure counts; an empty file succeeds with empty bytes.
    if (in.bad()) return false;
    bytes = text.str();
    return true;
}

}  // namespace

bool IsValidUtf8(const std::string& bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    for (std::size_t i = 0; i < n;) {
        const unsigned char c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        int extra = 0;
        std::uint32_t cp = 0;
        // Lead bytes 0xC0 and 0xC1 are excluded because they could only start overlong two-byte
        // forms, and bytes from 0xF5 up would exceed U+10FFFF.
        if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        // The lead byte and all its continuation bytes must lie inside the text; for example a
        // two-byte lead as the last byte fails.
        if (i + static_cast<std::size_t>(extra) >= n) return false;
        for (int k = 1; k <= extra; ++k) {
            const unsigned char cc = p[i + static_cast<std::size_t>(k)];
            if ((cc & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Rejects overlong three- and four-byte forms, values above U+10FFFF and UTF-16
        // surrogates; two-byte overlongs are already excluded by the 0xC2 lower bound.
        if ((extra == 2 && cp < 0x800) || (extra == 3 && cp < 0x10000) || cp > 0x10FFFF ||
            (cp >= 0xD800 && cp <= 0xDFFF)) {
            return false;
        }
        i += static_cast<std::size_t>(extra) + 1;
    }
    return true;
}

int LanguageTable::LoadLanguage(const std::string& path, const FileChooser& chooseFile) {
    std::string file = path;
    // "russian.lng" names the built-in texts: no file is read for it, so none is asked for.
    const bool builtIn = Lower(FileNamePart(file)) == "russian.lng";
    // The chooser starts in the configured file's folder; no chooser, or a cancelled choice, gives
    // "", which FileExists rejects, so the table is left closed.
    if (!builtIn && !FileExists(file)) {
        const std::string folder = std::filesystem::path(file).parent_path().string();
        file = chooseFile ? chooseFile(folder) : std::string();
        if (!FileExists(file)) {
            Close();
            return 0;
        }
    }
    // Closing first means a reload never mixes rows from the previous file.
    Close();
    // A chosen file named "russian.lng" also leaves the table closed, so the built-in texts apply.
    m_loaded = Lower(FileNamePart(file)) != "russian.lng";
    if (m_loaded) Fill(file);
    return 0;
}

void LanguageTable::Fill(const std::string& path) {
    m_open = true;
    m_path = path;
    m_rows.reserve(base::kResourceCount);
    std::string bytes;
    const bool readable = ReadWholeFile(path, bytes);
    base::IniFile ini;
    if (readable) {
        // A byte order mark is dropped, and text that is not strict UTF-8 is taken as the system
        // code page and converted.
        if (bytes.rfind("\xEF\xBB\xBF", 0) == 0) bytes.erase(0, 3);
        ini.LoadFromText(IsValidUtf8(bytes) ? bytes : media::CodePageToUtf8(bytes));
    }
    // Every number from 0 to kResourceCount - 1 gets a row, even when reading failed or the key is
    // missing, so LangText can index rows by ID directly.
    for (int n = 0; n < base::kResourceCount; ++n) {
        const std::string key = std::to_string(n);
        std::string data;
        if (!readable) {
            data = "Error Loading Language Resource #" + key;
        } else if (!ini.HasKey("Items", key)) {
            data = "Unknown LangResourceID = " + key;
        } else {
            data = ini.ReadString("Items", key, "");
        }
        m_rows.emplace_back(n, CutCharacters(data, kMaxTextLength));
    }
    // Keys of the "Program" section keep their order; their values are cut to the same length as
    // the numbered texts.
    for (const std::string& key : ini.Keys("Program")) {
        m_programTexts.emplace_back(key, CutCharacters(ini.ReadString("Program", key, ""), kMaxTextLength));
    }
}

std::string LanguageTable::ProgramText(const std::string& key) const {
    if (!m_open) return {};
    for (const auto& [name, text] : m_programTexts) {
        // The key is compared case-insensitively byte by byte, and the first match wins.
        if (name.size() == key.size() &&
            std::equal(name.begin(), name.end(), key.begin(), [](char a, char b) {
                return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
            })) {
            return text;
        }
    }
    return {};
}

std::string LanguageTable::LangText(int n) const {
    if (!m_open) return "Error: Language Resource NOT Loaded";
    // Rows are kept in ID order, one per number.
    if (n >= 0 && n < RowCount() && m_rows[static_cast<std::size_t>(n)].first == n) {
        return m_rows[static_cast<std::size_t>(n)].second;
    }
    return "Error: LangResource not found. ResID = " + std::to_string(n);
}

void LanguageTable::Close() {
    m_loaded = false;
    m_open = false;
    m_path.clear();
    m_rows.clear();
    m_programTexts.clear();
}

}  // namespace hd::app
