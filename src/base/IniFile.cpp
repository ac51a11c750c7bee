/*
 * Parses, queries, edits and writes profile-format settings, held as an ordered list of sections
 * that each hold ordered key/value pairs. Load or LoadFromText rebuilds that list, the Read and
 * Write methods look names up without regard to case through Find and FindOrAdd, and ToText with
 * Save turn the list back into CRLF text. LineValue wraps values so that LoadFromText gives back
 * the same bytes.
 */
#include "base/IniFile.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <algorithm>
#include <cctype>

namespace hd::base {
namespace {

// Equal lengths and equal bytes after ASCII lowercasing; tolower gets unsigned char so bytes above
// 127 are never passed as negative values.
bool SameName(const std::string& a, const std::string& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

std::string Trim(const std::string& s) {
    const auto begin = s.find_first_not_of(" \t\r\n");
    if (begin == std::string::npos) return {};
    const auto end = s.find_last_not_of(" \t\r\n");
    return s.substr(begin, end - begin + 1);
}

bool EnclosedInQuotes(const std::string& value) {
    return value.size() >= 2 &&
           ((value.front() == '"' && value.back() == '"') || (value.front() == '\'' && value.back() == '\''));
}

// The value as a line carries it: the reader trims blanks and drops one pair of enclosing
// quotes, so a value that would lose either goes out inside a pair of quotes of its own.
std::string LineValue(const std::string& value) {
    if (value.empty()) return value;
    // Example: the value 'x', single quotes included, goes out wrapped in double quotes, and the
    // reader strips only that outer pair, giving back 'x'; an empty value has nothing to lose and
    // stays bare.
    if (Trim(value) != value || EnclosedInQuotes(value)) return '"' + value + '"';
    return value;
}

}  // namespace

bool IniFile::Load() {
    m_sections.clear();
    std::ifstream in(m_path, std::ios::binary);
    // A second open with fopen tells the two cases apart: a file that opens that way counts as
    // unreadable (false), one that doesn't is taken as missing, leaving no sections and returning
    // true.
    if (!in) {
        std::FILE* probe = std::fopen(m_path.c_str(), "rb");
        if (probe != nullptr) {
            std::fclose(probe);
            return false;
        }
        return true;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return LoadFromText(text.str());
}

// Earlier contents are cleared first, so a reload never merges with them; the result is always
// true.
bool IniFile::LoadFromText(const std::string& text) {
    m_sections.clear();
    std::string body = text;
    // Drops a leading UTF-8 byte order mark so it does not become part of the first line.
    if (body.rfind("\xEF\xBB\xBF", 0) == 0) body.erase(0, 3);
    std::istringstream in(body);
    std::string line;
    Section* current = nullptr;
    while (std::getline(in, line)) {
        const std::string t = Trim(line);
        if (t.empty() || t[0] == ';') continue;
        if (t.front() == '[') {
            const auto close = t.find(']');
            // A header without ']' takes the rest of the line as its name; a repeated header, in
            // any case, reopens the earlier section through FindOrAdd instead of adding a second
            // one.
            current = &FindOrAdd(Trim(t.substr(1, close == std::string::npos ? std::string::npos : close - 1)));
            continue;
        }
        const auto eq = t.find('=');
        // Lines without '=' and key lines before the first header are skipped.
        if (eq == std::string::npos || current == nullptr) continue;
        const std::string key = Trim(t.substr(0, eq));
        std::string value = Trim(t.substr(eq + 1));
        // The profile functions drop one pair of enclosing quotes.
        if (EnclosedInQuotes(value)) value = value.substr(1, value.size() - 2);
        bool replaced = false;
        for (auto& entry : current->entries) {
            if (SameName(entry.first, key)) {
                replaced = true;  // the first occurrence wins, as the profile functions read it
                break;
            }
        }
        if (!replaced) current->entries.emplace_back(key, value);
    }
    return true;
}

std::string IniFile::ToText() const {
    std::string out;
    for (const auto& section : m_sections) {
        if (!out.empty()) out += "\r\n";
        out += "[" + section.name + "]\r\n";
        for (const auto& [key, value] : section.entries) out += key + "=" + LineValue(value) + "\r\n";
    }
    return out;
}

bool IniFile::Save() const {
    const std::string temp = m_path + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out << ToText();
        out.flush();
        if (!out) {
            out.close();
            std::remove(temp.c_str());
            return false;
        }
    }
    if (std::rename(temp.c_str(), m_path.c_str()) != 0) {
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

const IniFile::Section* IniFile::Find(const std::string& section) const {
    for (const auto& s : m_sections) {
        if (SameName(s.name, section)) return &s;
    }
    return nullptr;
}

// Returns the existing section, keeping its first spelling, or appends a new one at the end.
IniFile::Section& IniFile::FindOrAdd(const std::string& section) {
    for (auto& s : m_sections) {
        if (SameName(s.name, section)) return s;
    }
    m_sections.push_back({section, {}});
    return m_sections.back();
}

bool IniFile::HasKey(const std::string& section, const std::string& key) const {
    if (const Section* s = Find(section)) {
        for (const auto& entry : s->entries) {
            if (SameName(entry.first, key)) return true;
        }
    }
    return false;
}

std::string IniFile::ReadString(const std::string& section, const std::string& key, const std::string& def) const {
    if (const Section* s = Find(section)) {
        for (const auto& entry : s->entries) {
            if (SameName(entry.first, key)) return entry.second;
        }
    }
    return def;
}

long IniFile::ReadInteger(const std::string& section, const std::string& key, long def) const {
    const std::string text = ReadString(section, key, "");
    if (text.empty()) return def;
    int base = 10;
    std::string digits = text;
    bool negative = false;
    // One sign is taken off first and applied after parsing, so '-$10' reads as -16.
    if (!digits.empty() && (digits[0] == '-' || digits[0] == '+')) {
        negative = digits[0] == '-';
        digits.erase(0, 1);
    }
    if (!digits.empty() && digits[0] == '$') {
        base = 16;
        digits.erase(0, 1);
    } else if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
        base = 16;
        digits.erase(0, 2);
    }
    if (digits.empty()) return def;
    char* end = nullptr;
    const long value = std::strtol(digits.c_str(), &end, base);
    // Trailing characters give the default ('12abc'), and so does a second sign that strtol itself
    // would accept, as in '+-5'.
    if (end == nullptr || *end != 0 || digits[0] == '-' || digits[0] == '+') return def;
    return negative ? -value : value;
}

// Anything that does not read as an integer gives `def`, so 'yes' keeps the default while '2' is
// true.
bool IniFile::ReadBool(const std::string& section, const std::string& key, bool def) const {
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

std::vector<std::string> IniFile::Keys(const std::string& section) const {
    std::vector<std::string> keys;
    if (const Section* s = Find(section)) {
        for (const auto& entry : s->entries) keys.push_back(entry.first);
    }
    return keys;
}

// An existing key, matched without regard to case, keeps its spelling and position and only takes
// the new value; otherwise the pair is appended to the section.
void IniFile::WriteString(const std::string& section, const std::string& key, const std::string& value) {
    Section& s = FindOrAdd(section);
    for (auto& entry : s.entries) {
        if (SameName(entry.first, key)) {
            entry.second = value;
            return;
        }
    }
    s.entries.emplace_back(key, value);
}

void IniFile::WriteInteger(const std::string& section, const std::string& key, long value) {
    WriteString(section, key, std::to_string(value));
}

void IniFile::WriteBool(const std::string& section, const std::string& key, bool value) {
    WriteString(section, key, value ? "1" : "0");
}

}  // namespace hd::base
