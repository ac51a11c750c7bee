#pragma once

#include <QByteArray>
#include <QDateTime>
#include <vector>

#include "exchange/ScheduleItem.h"

namespace hd::exchange {

// The schedule as an iCalendar object (RFC 5545, UTF-8, CR LF, folded at 75 octets). Notes (and
// the further kinds) become VEVENTs at their date and time in floating local time; birthdays
// become all-day VEVENTs repeated yearly. An item with its alarm on gets a VALARM (DISPLAY)
// whose trigger is the alarm time on the item's date, relative to the start. `stamp` is the
// DTSTAMP of every event (UTC). The text of each item is its body. A birthday on 29 February
// recurs on the last day of February. UIDs depend on the item alone (kind, date, time, text),
// so a calendar importing a later export again updates its events.
QByteArray ScheduleToICalendar(const std::vector<ScheduleItem>& items, const QDateTime& stamp);

// One item as a calendar object of its own, as a CalDAV server keeps each: the item written as
// above with the given UID, its creation date as CREATED, and with `todo` a VTODO due at the
// item's date and time (its alarm relative to that) instead of a VEVENT. The item must be dated.
QByteArray ScheduleItemToICalendar(const ScheduleItem& item, const QString& uid, bool todo,
                                   const QDateTime& stamp);

}  // namespace hd::exchange
