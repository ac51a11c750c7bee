/*
 * Runs tra dump and tra translate, which load a .tra character table through LoadTransTable and
 * either print its pairs or push bytes through it, printing JSON. Both subcommands share one
 * TraOptions object filled by CLI11. translate takes exactly one of --to-phone or --from-phone as
 * an even-length hex string, decodes it to bytes, translates them in place in the chosen direction
 * and prints the result as hex.
 */
#include "cli/CliContext.h"

#include "text/TextRoutines.h"
#include "translation/TransTable.h"

#include <CLI/CLI.hpp>

#include <cctype>
#include <memory>

namespace hd::cli {
namespace {

struct TraOptions {
    std::string file;
    std::string toPhone;
    std::string fromPhone;
};

// Rejects non-hex text and odd lengths, so "ABC" fails and "ABCD" passes; an empty result string
// means accepted.
const CLI::Validator kEvenHex(
    [](std::string& text) {
        return media::IsHexText(text) && text.size() % 2 == 0 ? std::string() : "wants an even number of hex digits";
    },
    "HEX");

// Loads the table or prints why not; the result code.
int Load(CliContext& context, const std::string& file, translation::TransTable& table) {
    // Zero on success; otherwise the error is printed with the file name and its code returned as
    // the exit status.
    const int code = translation::LoadTransTable(file, table);
    return code == 0 ? 0 : PrintError(code, context.texts, {file, 0, 0});
}

}  // namespace

void AddTraCommands(CLI::App& app, CliContext& context) {
    auto* tra = app.add_subcommand("tra", "Character translation tables (.tra)")->require_subcommand(1);
    auto o = std::make_shared<TraOptions>();

    auto* dump = tra->add_subcommand("dump", "Print the table's pairs");
    dump->add_option("FILE", o->file, "Translation table")->required();
    OnRun(dump, context, [&context, o] {
        translation::TransTable table;
        if (const int code = Load(context, o->file, table); code != 0) return code;
        nlohmann::json entries = nlohmann::json::array();
        for (const auto& entry : table.entries)
            entries.push_back({{"phone", entry.PhoneCharCode}, {"win", entry.WinChar}, {"direction", entry.Direction}});
        PrintJson({{"version", table.version}, {"entries", entries}});
        return 0;
    });

    auto* translate = tra->add_subcommand("translate", "Translate code-page bytes to the phone's or back");
    translate->add_option("FILE", o->file, "Translation table")->required();
    auto* to = translate->add_option("--to-phone", o->toPhone, "Code-page bytes as hex")->check(kEvenHex);
    auto* from = translate->add_option("--from-phone", o->fromPhone, "Phone bytes as hex")->check(kEvenHex);
    to->excludes(from);
    OnRun(translate, context, [&context, o, to, from] {
        // excludes stops both options from being given together; this check also catches the case
        // where neither was given.
        if (to->count() + from->count() != 1) return UsageError("tra translate wants --to-phone HEX or --from-phone HEX");
        translation::TransTable table;
        if (const int code = Load(context, o->file, table); code != 0) return code;
        const bool toPhone = to->count() == 1;
        std::string hex = toPhone ? o->toPhone : o->fromPhone;
        // The hex text is brought to upper case before decoding, so "0a" and "0A" give the same
        // byte.
        for (char& c : hex) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        // Two hex digits make one byte: "41A0" decodes to two bytes.
        const auto bytes = media::HexToBytes(hex, hex.size() / 2);
        std::string text(bytes.begin(), bytes.end());
        if (toPhone) {
            translation::TranslateToPhone(table, text);
        } else {
            translation::TranslateFromPhone(table, text);
        }
        // The translated string is viewed as raw bytes and printed as hex again.
        PrintJson({{"hex", media::BytesToHex({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()})}});
        return 0;
    });
}

}  // namespace hd::cli
