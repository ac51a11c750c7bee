// What a CardDAV/CalDAV server may send: multistatus answers, cards and calendar entries. A card
// written back unchanged must read back into the same properties (nothing moved from one
// property to another, nothing lost); an entry written back must read back with the same times,
// and one given a new time must read back with that time.
#include <QDateTime>
#include <QTimeZone>
#include <cstdint>

#include "exchange/dav/ContactCard.h"
#include "exchange/dav/Multistatus.h"
#include "exchange/dav/TaskEntry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace hd::exchange::dav;
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    std::vector<MultistatusEntry> entries;
    ParseMultistatus(bytes, entries);

    const ContactCard card("BEGIN:VCARD\r\nVERSION:3.0\r\n" + bytes + "\r\nEND:VCARD\r\n", {});
    const ContactCard again(card.Text(), {});
    if (again.Properties() != card.Properties()) __builtin_trap();

    const QDateTime stamp(QDate(2026, 1, 1), QTime(0, 0), QTimeZone::utc());
    for (const QByteArray& component : {QByteArray("VTODO"), QByteArray("VEVENT")}) {
        const QByteArray text = "BEGIN:VCALENDAR\r\nBEGIN:" + component + "\r\n" + bytes +
                                "\r\nEND:" + component + "\r\nEND:VCALENDAR\r\n";
        const TaskEntry entry(text, {});
        const TaskEntry read(entry.Text(stamp), {});
        if (read.Subject() != entry.Subject() || read.ReminderSet() != entry.ReminderSet() ||
            read.ReminderTime() != entry.ReminderTime() || read.ScheduleKind() != entry.ScheduleKind())
            __builtin_trap();
        // A new time and alarm written over whatever was stored read back as set.
        if (!entry.Readable()) continue;
        TaskEntry moved(text, {});
        const QDateTime when(QDate(2027, 3, 4), QTime(5, 6));
        moved.SetReminderTime(when);
        moved.SetReminderSet(true);
        moved.SetScheduleKind(1);
        const TaskEntry again(moved.Text(stamp), {});
        if (!again.Readable() || again.ReminderTime() != when || !again.ReminderSet() ||
            again.ScheduleKind() != 1 || again.Subject() != entry.Subject())
            __builtin_trap();
    }
    return 0;
}
