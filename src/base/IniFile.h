#pragma once

#include <string>
#include <utility>
#include <vector>

namespace hd::base {

// A settings file in the Windows profile format: "[Section]" lines and "Key=Value" lines.
// Section and key names compare without regard to ASCII case; values are kept as bytes.
// Numbers read as the profile functions read them (decimal, or hexadecimal after "$" or
// "0x"); booleans are integers, nonzero meaning true.
class IniFile {
public:
    IniFile() = default;
    explicit IniFile(std::string path) : m_path(std::move(path)) {}

    // Reads the file; a missing file is an empty one. False only when it exists and can't be read.
    bool Load();
    bool LoadFromText(const std::string& text);
    // Writes to a temporary file beside the target and renames it over, so a failed write keeps
    // the old file. False on failure.
    bool Save() const;
    std::string ToText() const;

    const std::string& Path() const { return m_path; }
    void SetPath(std::string path) { m_path = std::move(path); }

    bool HasKey(const std::string& section, const std::string& key) const;
    std::string ReadString(const std::string& section, const std::string& key, const std::string& def) const;
    long ReadInteger(const std::string& section, const std::string& key, long def) const;
    bool ReadBool(const std::string& section, const std::string& key, bool def) const;
    std::vector<std::string> Keys(const std::string& section) const;

    void WriteString(const std::string& section, const std::string& key, const std::string& value);
    void WriteInteger(const std::string& section, const std::string& key, long value);
    void WriteBool(const std::string& section, const std::string& key, bool value);

private:
    struct Section {
        std::string name;
        std::vector<std::pair<std::string, std::string>> entries;
    };
    const Section* Find(const std::string& section) const;
    Section& FindOrAdd(const std::string& section);

    std::string m_path;
    std::vector<Section> m_sections;
};

}  // namespace hd::base
