// The schedule file reader on arbitrary bytes after the magic: it must accept or reject without
// reading past the data, and what it accepts must keep its item count through a write.
#include <cstdint>

#include "exchange/ScheduleFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    QByteArray bytes("VORN");
    bytes.append(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    std::vector<hd::exchange::ScheduleReadItem> items;
    if (hd::exchange::ParseSchedule(bytes, QDate(2026, 1, 1), items) != 0) return 0;
    if (items.size() * hd::exchange::kScheduleRecordSize > static_cast<std::size_t>(bytes.size()))
        __builtin_trap();
    std::vector<hd::exchange::ScheduleFileRecord> records;
    for (const auto& read : items) {
        if (!read.item.date.isValid() || !read.item.time.isValid()) __builtin_trap();
        records.push_back(hd::exchange::MakeScheduleRecord(read.item, read.item.body));
    }
    std::vector<hd::exchange::ScheduleReadItem> again;
    if (hd::exchange::ParseSchedule(hd::exchange::SerializeSchedule(records), QDate(2026, 1, 1), again) !=
            0 ||
        again.size() != items.size())
        __builtin_trap();
    return 0;
}
