#include "phonefs/LocalName.h"

#include <fstream>
#include <system_error>
#include <unistd.h>

namespace hd::phonefs {

std::string SafeLocalName(std::string_view phoneName) {
    // Only the last part of a path counts, whichever separator the handset used.
    const std::size_t slash = phoneName.find_last_of("/\\");
    if (slash != std::string_view::npos) phoneName.remove_prefix(slash + 1);
    if (phoneName.size() >= 2 && phoneName[1] == ':') phoneName.remove_prefix(2);
    std::string name;
    for (const char c : phoneName) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || c == ':' || c == '*' || c == '?' || c == '"' || c == '<' || c == '>' || c == '|') continue;
        name.push_back(c);
    }
    // Names of only dots would climb out or mean the folder itself.
    if (name.find_first_not_of(". ") == std::string::npos) return "file";
    return name;
}

base::ResultCode WriteFileReplacing(const std::filesystem::path& path, std::span<const std::uint8_t> data) {
    std::filesystem::path temp = path;
    temp += ".part" + std::to_string(::getpid());
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) return base::rc::kFileOpen;
        out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
        out.flush();
        if (!out) {
            out.close();
            std::error_code ignored;
            std::filesystem::remove(temp, ignored);
            return base::rc::kFileOpen;
        }
    }
    std::error_code error;
    std::filesystem::rename(temp, path, error);
    if (error) {
        std::filesystem::remove(temp, error);
        return base::rc::kFileOpen;
    }
    return base::rc::kOk;
}

}  // namespace hd::phonefs
