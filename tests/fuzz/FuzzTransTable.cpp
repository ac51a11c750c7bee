// The .tra reader on arbitrary bytes: a failed load leaves the table untouched, a good one holds
// exactly the header's count, survives a write and read back, and translates any text.
#include "translation/TransTable.h"

#include <cstdint>
#include <string>

namespace {

using hd::translation::TransTable;

bool Same(const TransTable& a, const TransTable& b) {
    if (a.entries.size() != b.entries.size()) return false;
    for (std::size_t i = 0; i < a.entries.size(); ++i) {
        const auto& x = a.entries[i];
        const auto& y = b.entries[i];
        if (x.PhoneCharCode != y.PhoneCharCode || x.WinChar != y.WinChar || x.Direction != y.Direction) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    // Most generated inputs lack the magic; give half of them a header so the entries are read.
    if (size > 0 && (data[0] & 1) != 0) bytes.insert(0, "VORN");

    TransTable table;
    table.entries = {{'P', 'W', 1}, {'Q', 'X', 6}};
    const TransTable before = table;
    // The bytes as the file loader hands them on (the loader itself only adds the file read).
    const int code = hd::translation::ParseTransTable(bytes, table);
    if (code != 0) {
        if (code != 13 || !Same(table, before)) __builtin_trap();
        return 0;
    }
    const std::size_t count = static_cast<std::uint8_t>(bytes[6]) | static_cast<std::uint8_t>(bytes[7]) << 8;
    if (table.entries.size() != count) __builtin_trap();

    TransTable back;
    if (hd::translation::ParseTransTable(hd::translation::SerializeTransTable(table), back) != 0) __builtin_trap();
    if (!Same(table, back)) __builtin_trap();

    std::string text = bytes;
    hd::translation::TranslateToPhone(table, text);
    hd::translation::TranslateFromPhone(table, text);
    if (text.size() != bytes.size()) __builtin_trap();
    return 0;
}
