#pragma once

#include <QByteArray>
#include <vector>

#include "exchange/DroppedValue.h"
#include "exchange/ScheduleItem.h"

namespace hd::exchange {

// Reads the VEVENTs and VTODOs of an iCalendar text (RFC 5545, as calendar programs export it)
// into organizer items. The text is SUMMARY; the date and time are DTSTART (a to-do's DUE, else
// its DTSTART) as written for local and zoned times, converted to local time for UTC ones. A
// yearly all-day event becomes a birthday when `birthdays` (the organizer keeps them), else a note
// on its first date. The first VALARM sets the alarm when it rings on the item's own date (its
// trigger taken from the start, or from the end when RELATED=END: a to-do's DUE, an event's
// DTEND). CREATED, when there is one, is the creation date. What
// the organizer has no place for (further repetitions, descriptions, places, an alarm on another
// day, an item without a date) is named in `dropped`; items without a date are left out.
std::vector<ScheduleItem> ParseICalendar(const QByteArray& data, bool birthdays,
                                         DroppedValues* dropped = nullptr);

// One VEVENT or VTODO as ParseICalendar reads it, with what a calendar server keeps beside the
// organizer's fields: its UID, whether it is a to-do, and whether it has a date the organizer
// can keep (an undated one comes with an invalid date). CREATED gives the item's creation date.
struct ICalendarComponent {
    ScheduleItem item;
    QString uid;
    bool todo = false;
    bool dated = false;
};

// Every VEVENT and VTODO of the text in its order, undated ones included; `dropped` as above.
std::vector<ICalendarComponent> ReadICalendarComponents(const QByteArray& data, bool birthdays,
                                                        DroppedValues* dropped = nullptr);

}  // namespace hd::exchange
