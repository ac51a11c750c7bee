#include "exchange/ICalendarWriter.h"

#include <QCryptographicHash>
#include <QHash>

#include "exchange/FoldedLine.h"

namespace hd::exchange {
namespace {

QString EscapeText(const QString& value) {
    QString out;
    for (const QChar c : value) {
        if (c == QLatin1Char('\\') || c == QLatin1Char(';') || c == QLatin1Char(',')) {
            out += QLatin1Char('\\');
            out += c;
        } else if (c == QLatin1Char('\n')) {
            out += QStringLiteral("\\n");
        } else if (c == QLatin1Char('\r') || (c.unicode() < 0x20 && c != QLatin1Char('\t'))) {
            continue;
        } else {
            out += c;
        }
    }
    return out;
}

QByteArray Line(const QString& line) {
    return Folded(line.toUtf8());
}

QString Duration(qint64 seconds) {
    const QString sign = seconds < 0 ? QStringLiteral("-") : QString();
    const qint64 minutes = (seconds < 0 ? -seconds : seconds) / 60;
    return sign + QStringLiteral("PT%1M").arg(minutes);
}

// One item as a VEVENT (or a VTODO, due at the item's time) with the given UID. Notes start at
// their date and time in floating local time; birthdays are all-day and repeat yearly. An alarm
// is a VALARM (DISPLAY) relative to the start (a to-do's due time), at the alarm time of the
// item's date.
QByteArray Component(const ScheduleItem& item, const QString& uid, bool todo, const QString& dtStamp,
                     bool created) {
    const bool birthday = item.type == kScheduleBirthday;
    const QTime time = item.time.isValid() ? item.time : QTime(0, 0);
    // Times are floating (the phone keeps local time); UTC here only keeps daylight saving
    // out of the alarm offset.
    const QDateTime start(item.date, birthday ? QTime(0, 0) : time, Qt::UTC);
    const QByteArray kind = todo ? "VTODO" : "VEVENT";
    const QString startName = todo ? QStringLiteral("DUE") : QStringLiteral("DTSTART");
    QByteArray out = "BEGIN:" + kind + "\r\n";
    out += Line(QStringLiteral("UID:") + uid);
    out += Line(QStringLiteral("DTSTAMP:") + dtStamp);
    if (created && item.crDate.isValid())
        out += Line(
            QStringLiteral("CREATED:") +
            QDateTime(item.crDate, QTime(0, 0)).toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'")));
    if (birthday) {
        out +=
            Line(startName + QStringLiteral(";VALUE=DATE:") + item.date.toString(QStringLiteral("yyyyMMdd")));
        // A plain yearly rule skips the years without 29 February; the last day of February
        // is the 29th in leap years and the 28th in the others.
        out += item.date.month() == 2 && item.date.day() == 29
                   ? "RRULE:FREQ=YEARLY;BYMONTH=2;BYMONTHDAY=-1\r\n"
                   : "RRULE:FREQ=YEARLY\r\n";
    } else {
        out += Line(startName + QLatin1Char(':') + start.toString(QStringLiteral("yyyyMMdd'T'HHmmss")));
    }
    out += Line(QStringLiteral("SUMMARY:") + EscapeText(item.body));
    if (item.alarm) {
        const QDateTime alarmAt(item.date, item.alarmTime.isValid() ? item.alarmTime : time, Qt::UTC);
        out += "BEGIN:VALARM\r\nACTION:DISPLAY\r\n";
        out += Line(QStringLiteral("DESCRIPTION:") + EscapeText(item.body));
        out += Line((todo ? QStringLiteral("TRIGGER;RELATED=END:") : QStringLiteral("TRIGGER:")) +
                    Duration(start.secsTo(alarmAt)));
        out += "END:VALARM\r\n";
    }
    out += "END:" + kind + "\r\n";
    return out;
}

QString StampText(const QDateTime& stamp) {
    return stamp.toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
}

}  // namespace

QByteArray ScheduleToICalendar(const std::vector<ScheduleItem>& items, const QDateTime& stamp) {
    QByteArray out =
        "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//HandsetDesk//Organizer//EN\r\nCALSCALE:GREGORIAN\r\n";
    const QString dtStamp = StampText(stamp);
    QHash<QByteArray, int> seen;  // items alike in every field: numbered in their order
    for (const ScheduleItem& item : items) {
        if (!item.date.isValid()) continue;
        const QTime time = item.time.isValid() ? item.time : QTime(0, 0);
        // The UID comes from what the item is (kind, date, time, text), never from where it stands:
        // deleting an earlier item must not renumber the rest, or a calendar importing the file
        // again would hold every later event twice.
        const QByteArray key =
            QStringLiteral("%1|%2|%3|%4")
                .arg(item.type)
                .arg(item.date.toString(Qt::ISODate), time.toString(Qt::ISODate), item.body)
                .toUtf8();
        const int occurrence = ++seen[key];
        QString uid =
            QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha1).toHex().left(24));
        if (occurrence > 1) uid += QStringLiteral("-%1").arg(occurrence);
        uid += QStringLiteral("@handsetdesk");
        out += Component(item, uid, false, dtStamp, false);
    }
    out += "END:VCALENDAR\r\n";
    return out;
}

QByteArray ScheduleItemToICalendar(const ScheduleItem& item, const QString& uid, bool todo,
                                   const QDateTime& stamp) {
    QByteArray out =
        "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//HandsetDesk//Organizer//EN\r\n"
        "CALSCALE:GREGORIAN\r\n";
    out += Component(item, uid, todo, StampText(stamp), true);
    out += "END:VCALENDAR\r\n";
    return out;
}

}  // namespace hd::exchange
