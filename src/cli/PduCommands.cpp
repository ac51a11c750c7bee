#include "cli/RoutineCommands.h"

#include "media/GsmPdu.h"
#include "media/TextRoutines.h"

#include <cctype>
#include <cstdlib>
#include <map>
#include <optional>

namespace hd::cli {
namespace {

// Decimal, or hexadecimal after "0x"; nothing when the text is not a number in 0..255.
std::optional<int> Octet(const std::string& text) {
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const std::string digits = hex ? text.substr(2) : text;
    if (digits.empty()) return std::nullopt;
    char* end = nullptr;
    const long value = std::strtol(digits.c_str(), &end, hex ? 16 : 10);
    if (*end != 0 || digits[0] == '-' || digits[0] == '+' || value < 0 || value > 255) return std::nullopt;
    return static_cast<int>(value);
}

}  // namespace

int RunPdu(CliContext&, const std::vector<std::string>& args) {
    if (args.empty() || args[0] != "submit") return UsageError("pdu wants the subcommand submit");
    std::map<std::string, std::string> options;
    static const char* const kKnown[] = {"--to", "--type", "--smsc", "--dcs", "--pid", "--vp", "--first-octet",
                                         "--protocol-id-switch", "--ud", "--udl"};
    for (std::size_t i = 1; i < args.size(); i += 2) {
        bool known = false;
        for (const char* name : kKnown) known = known || args[i] == name;
        if (!known) return UsageError("pdu submit: unknown option " + args[i]);
        if (i + 1 >= args.size()) return UsageError("pdu submit: " + args[i] + " wants a value");
        options[args[i]] = args[i + 1];
    }
    for (const char* required : {"--to", "--smsc", "--ud"}) {
        if (!options.contains(required)) return UsageError(std::string("pdu submit: ") + required + " is required");
    }
    const std::string& ud = options["--ud"];
    if (!media::IsHexText(ud) || ud.size() % 2 != 0) return UsageError("pdu submit: --ud wants an even number of hex digits");
    std::string upper = ud;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const auto userData = media::HexToBytes(upper, upper.size() / 2);

    auto number = [&](const char* name, int fallback) -> std::optional<int> {
        const auto it = options.find(name);
        return it == options.end() ? std::optional<int>(fallback) : Octet(it->second);
    };
    const auto type = number("--type", 129);
    const auto dcs = number("--dcs", 0);
    const auto pid = number("--pid", 0);
    const auto vp = number("--vp", 0xAA);
    const auto firstOctet = number("--first-octet", 0x11);
    const auto pidSwitch = number("--protocol-id-switch", 0);
    const auto udl = number("--udl", static_cast<int>(userData.size()));
    if (!type || !dcs || !pid || !vp || !firstOctet || !udl) return UsageError("pdu submit: numbers are 0..255");
    if (!pidSwitch || *pidSwitch > 1) return UsageError("pdu submit: --protocol-id-switch is 0 or 1");

    const media::SubmitPduSettings settings{options["--smsc"], *pidSwitch};
    const auto pdu = media::BuildSubmitPdu(userData, *udl, *dcs, *pid, *vp, *firstOctet, *type, options["--to"], settings);
    if (pdu.result != 0) return UsageError("pdu submit: --to takes digits, '+', '*' and '#' only");
    PrintJson({{"pdu", pdu.hex}, {"length", pdu.tpduLength}});
    return 0;
}

}  // namespace hd::cli
