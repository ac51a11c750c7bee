/*
 * Reads the handset's time stamp text into a QDateTime with a fixed UTC offset, and writes dates
 * back as ISO 8601 text.
 */
#include "messages/SmsDate.h"

#include <QRegularExpression>

namespace hd::messages {

QDateTime ParseSmsDate(const QString& stamp) {
    static const QRegularExpression pattern(
        QStringLiteral("^\\s*(\\d{2})/(\\d{2})/(\\d{2}),(\\d{2}):(\\d{2}):(\\d{2})(?:([+-])(\\d{1,2}))?\\s*$"));
    const auto m = pattern.match(stamp);
    if (!m.hasMatch()) return {};
    int year = m.captured(1).toInt();
    // Two-digit years 80-99 map to 19xx, 00-79 to 20xx.
    year += year >= 80 ? 1900 : 2000;
    const QDate date(year, m.captured(2).toInt(), m.captured(3).toInt());
    const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
    // Fields that match the pattern but name no real date or time, such as month 13, are rejected.
    if (!date.isValid() || !time.isValid()) return {};
    int offset = 0;
    // A stamp without a zone gets offset 0.
    if (!m.captured(7).isEmpty()) {
        offset = m.captured(8).toInt() * 15 * 60;
        // More than 56 quarter hours (14 h) is rejected.
        if (offset > 14 * 3600) return {};
        if (m.captured(7) == QLatin1String("-")) offset = -offset;
    }
    return QDateTime(date, time, Qt::OffsetFromUTC, offset);
}

QString IsoDate(const QDateTime& date) {
    if (!date.isValid()) return {};
    return date.toString(Qt::ISODate);
}

}  // namespace hd::messages
