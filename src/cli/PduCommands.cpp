/*
 * Adds pdu submit, which builds an SMS-SUBMIT PDU offline from command-line fields and prints its
 * hex with the TPDU length, then registers the Tra commands. Numeric fields stay text until run
 * time: kOctet checks each one while parsing and Octet converts them again when the PDU is built.
 */
#include "cli/CliContext.h"

#include "text/GsmPdu.h"
#include "text/TextRoutines.h"

#include <CLI/CLI.hpp>

#include <cctype>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>

namespace hd::cli {
namespace {

// Decimal, or hexadecimal after "0x"; nothing when the text is not a number in 0..255.
std::optional<int> Octet(const std::string& text) {
    // A hex prefix counts only with a digit after it: "0x" alone is read as decimal, stops at the
    // x and is rejected, while "0x1F" gives 31.
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const std::string digits = hex ? text.substr(2) : text;
    if (digits.empty()) return std::nullopt;
    char* end = nullptr;
    const long value = std::strtol(digits.c_str(), &end, hex ? 16 : 10);
    // Signs are refused even though strtol accepts them, and anything above 255, strtol's overflow
    // value included, is refused; "256" and "-0" both give nothing.
    if (*end != 0 || digits[0] == '-' || digits[0] == '+' || value < 0 || value > 255) return std::nullopt;
    return static_cast<int>(value);
}

// A validator returns an empty string to accept; any other text is the error shown.
const CLI::Validator kOctet(
    [](std::string& text) { return Octet(text) ? std::string() : "wants a number 0..255 (decimal or 0x..)"; },
    "OCTET");

const CLI::Validator kEvenHex(
    [](std::string& text) {
        return media::IsHexText(text) && text.size() % 2 == 0 ? std::string() : "wants an even number of hex digits";
    },
    "HEX");

// Each default is octet text that Octet accepts, so the dereferences at build time always find a
// value; an empty udl means the length comes from the user data.
struct PduOptions {
    std::string to;
    std::string smsc;
    std::string ud;
    std::string type = "129";
    std::string dcs = "0";
    std::string pid = "0";
    std::string vp = "0xAA";
    std::string firstOctet = "0x11";
    std::string udl;
    int protocolIdSwitch = 0;
};

// kEvenHex already guarantees an even count of hex digits, so size/2 is the byte count: "0a1B"
// becomes "0A1B" and two bytes.
std::vector<std::uint8_t> HexBytes(std::string hex) {
    for (char& c : hex) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return media::HexToBytes(hex, hex.size() / 2);
}

}  // namespace

void AddRoutineCommands(CLI::App& app, CliContext& context) {
    // pdu submit: the SMS-SUBMIT PDU the program would send, with the octet count the send
    // command is given. --udl defaults to the number of user-data octets.
    auto* pdu = app.add_subcommand("pdu", "Build message PDUs")->require_subcommand(1);
    auto* submit = pdu->add_subcommand("submit", "Print the SMS-SUBMIT PDU as {\"pdu\", \"length\"}");
    auto o = std::make_shared<PduOptions>();
    submit->add_option("--to", o->to, "Destination number")->required();
    submit->add_option("--smsc", o->smsc, "Service centre number")->required();
    submit->add_option("--ud", o->ud, "User data as hex")->required()->check(kEvenHex);
    submit->add_option("--type", o->type, "Destination number type")->check(kOctet);
    submit->add_option("--dcs", o->dcs, "Data coding scheme")->check(kOctet);
    submit->add_option("--pid", o->pid, "Protocol identifier")->check(kOctet);
    submit->add_option("--vp", o->vp, "Validity period")->check(kOctet);
    submit->add_option("--first-octet", o->firstOctet, "First octet")->check(kOctet);
    submit->add_option("--udl", o->udl, "User data length")->check(kOctet);
    submit->add_option("--protocol-id-switch", o->protocolIdSwitch, "0 or 1")->check(CLI::Range(0, 1));
    OnRun(submit, context, [o, &context] {
        const auto userData = HexBytes(o->ud);
        // Example: --ud 48656C gives 3 user-data octets, used as the length unless --udl overrides
        // it.
        const int udl = o->udl.empty() ? static_cast<int>(userData.size()) : *Octet(o->udl);
        const media::SubmitPduSettings settings{o->smsc, o->protocolIdSwitch};
        const auto built = media::BuildSubmitPdu(userData, udl, *Octet(o->dcs), *Octet(o->pid), *Octet(o->vp),
                                                 *Octet(o->firstOctet), *Octet(o->type), o->to, settings);
        // Any build failure is reported as a --to number the PDU cannot carry.
        if (built.result != base::rc::kOk) {
            std::cerr << "pdu submit: --to: not a number a PDU can carry: " << o->to << "\n";
            return PrintError(built.result, context.texts);
        }
        PrintJson({{"pdu", built.hex}, {"length", built.tpduLength}});
        return 0;
    });

    AddTraCommands(app, context);
}

}  // namespace hd::cli
