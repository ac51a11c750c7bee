#pragma once

#include "cli/CliContext.h"

#include <string>
#include <vector>

namespace hd::cli {

// pdu submit --to NUMBER [--type 129|145] --smsc NUMBER [--dcs N] [--pid N] [--vp N]
//            [--first-octet N] [--protocol-id-switch 0|1] --ud HEX [--udl N]
// Prints {"pdu": "...", "length": N}; numbers are decimal or 0x-hexadecimal; --udl defaults to
// the number of user-data octets.
int RunPdu(CliContext& context, const std::vector<std::string>& args);

// tra dump FILE | tra translate FILE --to-phone|--from-phone HEX
int RunTra(CliContext& context, const std::vector<std::string>& args);

}  // namespace hd::cli
