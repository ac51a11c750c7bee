// What a CardDAV/CalDAV server may send: multistatus answers, cards and calendar entries. A card
// written back unchanged must read back into the same properties (nothing moved from one
// property to another, nothing lost); an entry written back must read back with the same times.
#include <cstdint>

#include <QDateTime>
#include <QTimeZone>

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

    const TaskEntry entry("BEGIN:VCALENDAR\r\nBEGIN:VTODO\r\n" + bytes + "\r\nEND:VTODO\r\nEND:VCALENDAR\r\n", {});
    const TaskEntry read(entry.Text(QDateTime(QDate(2026, 1, 1), QTime(0, 0), QTimeZone::utc())), {});
    if (read.Subject() != entry.Subject() || read.ReminderSet() != entry.ReminderSet() ||
        read.ReminderTime() != entry.ReminderTime())
        __builtin_trap();
    return 0;
}
