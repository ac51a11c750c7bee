/*
 * Runs the phonebook entry parsers over a +CPBR line built from arbitrary text in two variants,
 * then splits a range answer for cells 1 to 50 and parses the memory answers. It checks that names
 * and numbers stay at most 99 characters, single-entry lists hold at most 7 entries and memory
 * names at most 5 characters.
 */
#include "phone/PhonebookCommands.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::string answer = "+CPBR: " + input;
    for (int variant : {1, 2}) {
        hd::phone::RawEntry raw;
        int step = 0;
        if (hd::phone::ParseEntry(answer, variant, raw, step) == 0 &&
            (raw.entry.number.size() > 99 || raw.entry.name.size() > 99)) {
            __builtin_trap();
        }
        std::vector<hd::phone::PhonebookEntry> list;
        // The two numeric arguments follow the input length: a 45-byte input gives 45 and 5.
        if (hd::phone::ParseEntry1(answer, variant, size % 50, size % 40, list) == 0 && list.size() > 7) __builtin_trap();
    }
    // A range answer: only a whole one gives cells, each one "+CPBR:" line in a single-cell answer.
    std::vector<std::string> cells;
    if (hd::phone::SplitRangeAnswer("AT+CPBR=1,50\r" + input, 1, 50, cells) == hd::phone::RangeAnswer::Whole) {
        if (cells.size() > 50) __builtin_trap();
        for (const std::string& cell : cells) {
            // The first '\n' after the opening pair must have exactly five characters after it, so
            // each cell holds a single entry line plus a fixed tail.
            if (cell.rfind("\r\n+CPBR:", 0) != 0 || cell.find('\n', 2) != cell.size() - 6) __builtin_trap();
        }
    }
    hd::phone::PhonebookMemoryInfo info;
    hd::phone::ParseMediaInfo(input, info);
    hd::phone::PhonebookMemoryState state;
    // The memory name is checked only when the parser returns 0.
    if (hd::phone::ParseMemoryState(input, state) == 0 && state.memory.size() > 5) __builtin_trap();
    return 0;
}
