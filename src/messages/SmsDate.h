#pragma once

#include <QDateTime>
#include <QString>

namespace hd::messages {

// A service centre time stamp as handsets print it, "yy/MM/dd,hh:mm:ss±zz" (zone in quarter
// hours; years 80-99 are 19xx). Invalid QDateTime when it is not one.
QDateTime ParseSmsDate(const QString& stamp);
// ISO 8601 with the zone, "2007-05-12T10:15:30+03:00"; empty for an invalid date.
QString IsoDate(const QDateTime& date);

}  // namespace hd::messages
