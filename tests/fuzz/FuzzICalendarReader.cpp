// The iCalendar reader on arbitrary text: every item it returns carries a valid date and a kind
// the organizer knows, and what it writes back reads again as many items.
#include <QDateTime>
#include <cstdint>

#include "exchange/ICalendarReader.h"
#include "exchange/ICalendarWriter.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    hd::exchange::DroppedValues dropped;
    const auto items = hd::exchange::ParseICalendar(bytes, true, &dropped);
    for (const auto& item : items) {
        if (!item.date.isValid()) __builtin_trap();
        if (item.type != hd::exchange::kScheduleNote && item.type != hd::exchange::kScheduleBirthday)
            __builtin_trap();
    }
    const auto again = hd::exchange::ParseICalendar(
        hd::exchange::ScheduleToICalendar(items, QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC)), true);
    if (again.size() != items.size()) __builtin_trap();
    return 0;
}
