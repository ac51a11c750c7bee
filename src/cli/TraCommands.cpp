#include "cli/RoutineCommands.h"

#include "media/TextRoutines.h"
#include "translation/TransTable.h"

#include <cctype>

namespace hd::cli {

int RunTra(CliContext& context, const std::vector<std::string>& args) {
    const bool dump = args.size() == 2 && args[0] == "dump";
    const bool translate = args.size() == 4 && args[0] == "translate" &&
                           (args[2] == "--to-phone" || args[2] == "--from-phone");
    if (!dump && !translate) return UsageError("usage: tra dump FILE | tra translate FILE --to-phone|--from-phone HEX");
    if (translate && (!media::IsHexText(args[3]) || args[3].size() % 2 != 0)) {
        return UsageError("tra translate: HEX wants an even number of hex digits");
    }

    const std::string& file = args[1];
    translation::TransTable table;
    const int code = translation::LoadTransTable(file, table);
    if (code != 0) return PrintError(code, context.texts, {file, 0, 0});

    if (dump) {
        nlohmann::json entries = nlohmann::json::array();
        for (const auto& entry : table.entries) {
            entries.push_back({{"phone", entry.PhoneCharCode}, {"win", entry.WinChar}, {"direction", entry.Direction}});
        }
        PrintJson({{"version", table.version}, {"entries", entries}});
        return 0;
    }
    std::string upper = args[3];
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const auto bytes = media::HexToBytes(upper, upper.size() / 2);
    std::string text(bytes.begin(), bytes.end());
    if (args[2] == "--to-phone") {
        translation::TranslateToPhone(table, text);
    } else {
        translation::TranslateFromPhone(table, text);
    }
    PrintJson({{"hex", media::BytesToHex({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()})}});
    return 0;
}

}  // namespace hd::cli
