#include "phone/MessageCommands.h"

#include <cstdint>
#include <string>

// Wraps arbitrary text as a +CMGR reply and parses it for both generations and five variants. Each
// accepted record must keep its status, address and time stamp below their widths and have a
// length equal to its raw bytes. Its body is then split.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    hd::phone::MessageMemoryCounts counts;
    hd::phone::ParseMemoryCounts(input, counts);
    const std::string answer = "\r\n+CMGR: " + input + "\r\n\r\nOK\r\n";
    for (int generation : {1, 2}) {
        for (int variant = 1; variant <= 5; ++variant) {
            hd::phone::MessageRecord record;
            // The third field is false only for variant 1.
            const hd::phone::MessageFormat format{generation, variant, variant != 1};
            // A non-zero result means the record was rejected, so there is nothing to check.
            if (hd::phone::ParseMessageAnswer(answer, format, record) != 0) continue;
            if (record.status.size() >= hd::phone::kStatusWidth || record.address.size() >= hd::phone::kAddressWidth ||
                record.timeStamp.size() >= hd::phone::kAddressWidth || record.length != record.raw.size()) {
                __builtin_trap();
            }
            hd::phone::PartText(record.raw, record.dcs, record.isEms, record.body, record.visible);
        }
    }
    return 0;
}
