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
// DTSTAMP of every event (UTC). The text of each item is its body.
QByteArray ScheduleToICalendar(const std::vector<ScheduleItem>& items, const QDateTime& stamp);

}  // namespace hd::exchange
