/*
 * Puts each organizer command's echo or answer tag in front of arbitrary text and runs the
 * schedule, task, anniversary, count and call log parsers over it. Only call log dates and numbers
 * are checked against kCallLogTextLimit, for both list and single entries, in each of five
 * variants.
 */
#include "phone/OrganizerCommands.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    std::vector<hd::phone::OrganizerItem> items;
    hd::phone::ParseScheduleList("AT+SCHL=0\r\r\n+SCHL: " + input, items);
    // One item is reused by the task and anniversary parsers, so the second parse starts from
    // whatever the first left in it.
    hd::phone::OrganizerItem item;
    hd::phone::ParseTask("+SCXR: " + input, item);
    hd::phone::ParseAnniversary("+ANXR: " + input, item);
    int used = 0;
    int total = 0;
    hd::phone::ParseScheduleCount("+SCXR: " + input, "+SCXR:", used, total);
    for (int variant = 1; variant <= 5; ++variant) {
        std::vector<hd::phone::CallLogEntry> entries;
        hd::phone::ParseCallLogList("+LOGL: " + input, variant, entries);
        for (const auto& entry : entries) {
            if (entry.date.size() > hd::phone::kCallLogTextLimit || entry.number.size() > hd::phone::kCallLogTextLimit)
                __builtin_trap();
        }
        hd::phone::CallLogEntry entry;
        if (hd::phone::ParseCallLogEntry("+LOXR: " + input, variant, entry) == 0 &&
            (entry.date.size() > hd::phone::kCallLogTextLimit || entry.number.size() > hd::phone::kCallLogTextLimit))
            __builtin_trap();
        int count = 0;
        // For variants 1 to 5, variant % 3 + 1 gives 2, 3, 1, 2, 3.
        hd::phone::ParseCallLogCount("+LOXR: " + input, variant % 3 + 1, count);
    }
    return 0;
}
