#include "phonefs/LocalName.h"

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

std::string PhoneFileName(std::string_view pcFileName, media::MediaKind kind, int fileManagerParameter) {
    const std::size_t dot = pcFileName.rfind('.');
    const std::string_view stem = dot != std::string_view::npos && dot > 0 ? pcFileName.substr(0, dot) : pcFileName;
    if (fileManagerParameter == 0) return std::string(stem);
    if (kind == media::kKindBmp) return std::string(stem) + ".wbmp";
    return std::string(pcFileName);
}

}  // namespace hd::phonefs
