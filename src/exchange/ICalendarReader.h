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
// on its first date. The first VALARM sets the alarm when it rings on the item's own date. What
// the organizer has no place for (further repetitions, descriptions, places, an alarm on another
// day, an item without a date) is named in `dropped`; items without a date are left out.
std::vector<ScheduleItem> ParseICalendar(const QByteArray& data, bool birthdays,
                                         DroppedValues* dropped = nullptr);

}  // namespace hd::exchange
