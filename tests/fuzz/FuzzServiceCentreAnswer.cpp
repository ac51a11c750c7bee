/*
 * Feeds arbitrary bytes to the service-centre answer parser and traps when the parsed number is
 * longer than kServiceCentreWidth.
 */
#include "phone/ServiceCentreCommands.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string number;
    int type = 0;
    hd::phone::ParseServiceCentre(std::string(reinterpret_cast<const char*>(data), size), number, type);
    if (number.size() > hd::phone::kServiceCentreWidth) __builtin_trap();
    return 0;
}
