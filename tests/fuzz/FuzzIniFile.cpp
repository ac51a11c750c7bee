// The settings and language file reader on arbitrary text: whatever it keeps, what it writes
// reads back to the same keys and values.
#include <cstdint>
#include <string>

#include "base/IniFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    hd::base::IniFile ini;
    if (!ini.LoadFromText(std::string(reinterpret_cast<const char*>(data), size))) return 0;
    hd::base::IniFile again;
    if (!again.LoadFromText(ini.ToText())) __builtin_trap();
    for (const char* section : {"Options", "FileManager", "Strings", "Language"}) {
        const auto keys = ini.Keys(section);
        if (keys.size() != again.Keys(section).size()) __builtin_trap();
        for (const auto& key : keys) {
            if (ini.ReadString(section, key, "\x01") != again.ReadString(section, key, "\x02")) __builtin_trap();
            ini.ReadInteger(section, key, 0);
            ini.ReadBool(section, key, false);
        }
    }
    return 0;
}
