/*
 * Reads iCalendar text into schedule items. The data is unfolded into logical lines and each line
 * split into name, parameters and value. VEVENT and VTODO components directly inside the outer
 * object are collected with their properties and the TRIGGER of each nested VALARM. Each component
 * becomes a note, or a birthday for an open-ended yearly all-day rule, dated from DUE for a to-do
 * and from DTSTART otherwise. Values the organizer cannot keep are gathered per component and
 * named after its summary; ParseICalendar keeps only the dated components.
 */
#include "exchange/ICalendarReader.h"

#include <QDateTime>
#include <QList>
#include <QRegularExpression>
#include <QStringList>

namespace hd::exchange {
namespace {

struct Property {
    QString name;           // upper case
    QList<QString> params;  // upper-case "KEY=VALUE"
    QString value;
};

QList<QString> Unfold(const QByteArray& data) {
    // A UTF-8 byte-order mark is skipped so that it does not stick to the first property name.
    QByteArray text = data.startsWith("\xEF\xBB\xBF") ? data.mid(3) : data;
    QList<QString> lines;
    for (QByteArray line : text.split('\n')) {
        if (line.endsWith('\r')) line.chop(1);
        // A line starting with a space or tab continues the previous one with that one character
        // removed; with no line before it, it is kept as a line of its own, and blank lines are
        // skipped.
        if ((line.startsWith(' ') || line.startsWith('\t')) && !lines.isEmpty()) {
            lines.last() += QString::fromUtf8(line.mid(1));
            continue;
        }
        if (!line.trimmed().isEmpty()) lines.append(QString::fromUtf8(line));
    }
    return lines;
}

Property Split(const QString& line) {
    Property out;
    int colon = -1;
    bool quoted = false;
    for (int i = 0; i < line.size(); ++i) {
        // Colons inside double quotes belong to a parameter value, so the first unquoted colon
        // ends the head; a line with none yields an empty Property whose empty name matches
        // nothing later.
        if (line.at(i) == QLatin1Char('"')) quoted = !quoted;
        if (line.at(i) == QLatin1Char(':') && !quoted) {
            colon = i;
            break;
        }
    }
    if (colon < 0) return out;
    const QStringList head = line.left(colon).split(QLatin1Char(';'));
    out.name = head.first().trimmed().toUpper();
    // Parameters are upper-cased whole, so comparisons such as VALUE=DATE ignore case, while the
    // value keeps its case.
    for (qsizetype i = 1; i < head.size(); ++i) out.params.append(head.at(i).trimmed().toUpper());
    out.value = line.mid(colon + 1);
    return out;
}

QString Param(const Property& p, const QString& key) {
    for (const QString& param : p.params)
        if (param.startsWith(key + QLatin1Char('=')))
            return param.mid(key.size() + 1).remove(QLatin1Char('"'));
    return {};
}

QString Unescape(const QString& value) {
    QString out;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        if (c == QLatin1Char('\\') && i + 1 < value.size()) {
            const QChar n = value.at(++i);
            // \n or \N becomes a line break and any other escaped character stands for itself, so
            // \, gives a comma; a lone trailing backslash is kept.
            out += (n == QLatin1Char('n') || n == QLatin1Char('N')) ? QChar(QLatin1Char('\n')) : n;
        } else {
            out += c;
        }
    }
    return out;
}

// A DATE or DATE-TIME value: local ("floating") and zoned times as written, UTC ones in local
// time. `allDay` for a DATE.
bool ParseWhen(const Property& p, QDate& date, QTime& time, bool& allDay) {
    const QString v = p.value.trimmed();
    // An eight-character value is taken as a DATE even without VALUE=DATE.
    allDay = v.size() == 8 || Param(p, QStringLiteral("VALUE")) == QLatin1String("DATE");
    date = QDate::fromString(v.left(8), QStringLiteral("yyyyMMdd"));
    if (!date.isValid()) return false;
    if (allDay) {
        time = QTime(0, 0);
        return true;
    }
    // In yyyyMMddTHHmmss the time starts after the T at position 8; a missing or malformed time
    // fails the whole value.
    time = QTime::fromString(v.mid(9, 6), QStringLiteral("HHmmss"));
    if (!time.isValid()) return false;
    // Only a trailing Z is converted; a TZID parameter is ignored and the clock time is used as
    // written.
    if (v.endsWith(QLatin1Char('Z'))) {
        const QDateTime local = QDateTime(date, time, Qt::UTC).toLocalTime();
        date = local.date();
        time = local.time();
    }
    return true;
}

// A DURATION ("-PT15M", "P1D", "-P1DT2H") in seconds.
bool ParseDuration(const QString& text, qint64& seconds) {
    static const QRegularExpression re(
        QStringLiteral("^([+-])?P(?:(\\d+)W)?(?:(\\d+)D)?(?:T(?:(\\d+)H)?(?:(\\d+)M)?(?:(\\d+)S)?)?$"));
    const QRegularExpressionMatch m = re.match(text.trimmed().toUpper());
    if (!m.hasMatch()) return false;
    // The parts are added up; for example, -P1DT2H gives -(86400 + 7200) = -93600 seconds.
    seconds = m.captured(2).toLongLong() * 7 * 86400 + m.captured(3).toLongLong() * 86400 +
              m.captured(4).toLongLong() * 3600 + m.captured(5).toLongLong() * 60 +
              m.captured(6).toLongLong();
    if (m.captured(1) == QLatin1String("-")) seconds = -seconds;
    return true;
}

QDateTime When(const Property* p) {
    QDate date;
    QTime time;
    bool allDay = false;
    if (!p || !ParseWhen(*p, date, time, allDay)) return {};
    return QDateTime(date, time);
}

// What a relative alarm trigger counts from: the start, or with RELATED=END the end (a to-do's
// DUE; an event's DTEND, or its start and DURATION). `item` is the item's own date and time, the
// anchor when the one named is missing.
QDateTime TriggerAnchor(bool todo, bool fromEnd, const QDateTime& item, const Property* start,
                        const Property* due, const Property* end) {
    QDateTime anchor;
    if (todo) {
        // For a to-do, RELATED=END counts from DUE and otherwise from DTSTART.
        anchor = When(fromEnd ? due : start);
    } else if (fromEnd && end && end->name == QLatin1String("DURATION")) {
        qint64 seconds = 0;
        if (ParseDuration(end->value, seconds)) anchor = item.addSecs(seconds);
    } else if (fromEnd) {
        anchor = When(end);
    }
    // When the named property is missing or unreadable, the item's own date and time stand in, so
    // a relative trigger always gets an anchor.
    return anchor.isValid() ? anchor : item;
}

struct Component {
    QString kind;  // VEVENT or VTODO
    QList<Property> properties;
    QList<Property> alarmTriggers;  // the TRIGGER of each VALARM
};

}  // namespace

std::vector<ICalendarComponent> ReadICalendarComponents(const QByteArray& data, bool birthdays,
                                                        DroppedValues* dropped) {
    std::vector<Component> components;
    QStringList stack;
    for (const QString& raw : Unfold(data)) {
        const Property p = Split(raw);
        const QString value = p.value.trimmed().toUpper();
        if (p.name == QLatin1String("BEGIN")) {
            // The stack holds the upper-cased names of the open components; depth 2 means a
            // component directly inside the outer calendar object.
            stack.append(value);
            if (stack.size() == 2 && (value == QLatin1String("VEVENT") || value == QLatin1String("VTODO")))
                components.push_back({value, {}, {}});
            continue;
        }
        if (p.name == QLatin1String("END")) {
            // An END is not matched against its BEGIN; it only closes the innermost open
            // component.
            if (!stack.isEmpty()) stack.removeLast();
            continue;
        }
        // Properties of the outer object, or of components other than VEVENT and VTODO, are
        // skipped.
        if (stack.size() < 2 || components.empty()) continue;
        const QString& top = stack.at(1);
        if (top != QLatin1String("VEVENT") && top != QLatin1String("VTODO")) continue;
        if (stack.size() == 2) {
            components.back().properties.append(p);
        } else if (stack.size() == 3 && stack.at(2) == QLatin1String("VALARM") &&
                   p.name == QLatin1String("TRIGGER")) {
            components.back().alarmTriggers.append(p);
        }
    }

    // Properties in this list, X- extensions and empty values are never reported; every other
    // property is reported with kReasonNotKept.
    static const QStringList kSilent = {"UID",      "DTSTAMP", "CREATED",  "LAST-MODIFIED",
                                        "SEQUENCE", "STATUS",  "TRANSP",   "CLASS",
                                        "PRIORITY", "SUMMARY", "DTSTART",  "DUE",
                                        "RRULE",    "DTEND",   "DURATION", "PERCENT-COMPLETE"};
    std::vector<ICalendarComponent> read;
    for (const Component& c : components) {
        ICalendarComponent entry;
        entry.todo = c.kind == QLatin1String("VTODO");
        ScheduleItem& item = entry.item;
        item.type = kScheduleNote;
        DroppedValues pending;
        auto drop = [&](const QString& field, const QString& value, const char* reason) {
            QString shown = value.trimmed();
            // Reported values are cut to 80 characters; a 100-character value becomes its first 77
            // plus "...".
            if (shown.size() > 80) shown = shown.left(77) + QStringLiteral("...");
            pending.push_back({QString(), field, shown, QString::fromUtf8(reason)});
        };
        const Property* start = nullptr;
        const Property* due = nullptr;
        const Property* rule = nullptr;
        const Property* end = nullptr;
        for (const Property& p : c.properties) {
            if (p.name == QLatin1String("SUMMARY"))
                item.body = Unescape(p.value).trimmed();
            else if (p.name == QLatin1String("DTSTART"))
                start = &p;
            else if (p.name == QLatin1String("DUE"))
                due = &p;
            else if (p.name == QLatin1String("RRULE"))
                rule = &p;
            else if (p.name == QLatin1String("DTEND") || p.name == QLatin1String("DURATION"))
                end = &p;
            else if (p.name == QLatin1String("UID"))
                entry.uid = Unescape(p.value).trimmed();
            else if (p.name == QLatin1String("CREATED")) {
                QDate d;
                QTime t;
                bool day = false;
                if (ParseWhen(p, d, t, day)) item.crDate = d;
            }
            if (!kSilent.contains(p.name) && !p.name.startsWith(QLatin1String("X-")) &&
                !p.value.trimmed().isEmpty())
                drop(p.name, Unescape(p.value), kReasonNotKept);
        }
        // A to-do without DUE falls back to DTSTART.
        const Property* when = entry.todo && due ? due : start;
        bool allDay = false;
        bool dated = when && ParseWhen(*when, item.date, item.time, allDay);
        entry.dated = dated;
        // A timed item reports its DTEND or DURATION, while an all-day item drops it without a
        // report.
        if (dated && end && !allDay) drop(end->name, end->value, kReasonNotKept);  // the phone keeps no end
        if (rule) {
            const QString r = rule->value.trimmed().toUpper();
            // COUNT, UNTIL or INTERVAL= anywhere in the rule rules out a birthday.
            const bool yearly = r.startsWith(QLatin1String("FREQ=YEARLY")) &&
                                !r.contains(QLatin1String("COUNT")) && !r.contains(QLatin1String("UNTIL")) &&
                                !r.contains(QLatin1String("INTERVAL="));
            // With birthdays off, or for a timed item, the rule is reported and only the first
            // occurrence is kept.
            if (yearly && allDay && birthdays)
                item.type = kScheduleBirthday;
            else
                drop(QStringLiteral("RRULE"), rule->value, kReasonNotKept);  // the first date only
        }
        if (dated && !c.alarmTriggers.isEmpty()) {
            const Property& trigger = c.alarmTriggers.first();
            QDateTime ring;
            qint64 seconds = 0;
            // An absolute trigger gives the ring time directly; any other value is read as a
            // duration from the anchor.
            if (Param(trigger, QStringLiteral("VALUE")) == QLatin1String("DATE-TIME")) {
                QDate d;
                QTime t;
                bool day = false;
                if (ParseWhen(trigger, d, t, day)) ring = QDateTime(d, t);
            } else if (ParseDuration(trigger.value, seconds)) {
                const QDateTime anchor = TriggerAnchor(
                    entry.todo, Param(trigger, QStringLiteral("RELATED")) == QLatin1String("END"),
                    QDateTime(item.date, item.time), start, due, end);
                // For example, -PT15M from an item at 00:10 gives 23:55 of the previous day, which
                // the check below reports as dropped.
                if (anchor.isValid()) ring = anchor.addSecs(seconds);
            }
            // The phone rings at a time of the item's own day.
            if (ring.isValid() && ring.date() == item.date) {
                item.alarm = true;
                item.alarmTime = ring.time();
            } else {
                drop(QStringLiteral("VALARM"), trigger.value, kReasonNotKept);
            }
            // Only the first alarm can be kept, and of any further alarms only the second is
            // reported.
            if (c.alarmTriggers.size() > 1)
                drop(QStringLiteral("VALARM"), c.alarmTriggers.at(1).value, kReasonNotKept);
        }
        // An undated component is still returned with dated false, with its missing or unreadable
        // DTSTART or DUE reported.
        if (!dated)
            pending.push_back({QString(), when ? when->name : QStringLiteral("DTSTART"),
                               when ? when->value : QString(),
                               QStringLiteral("no date the organizer can keep")});
        if (dropped)
            for (DroppedValue& d : pending) {
                d.contact = item.body;
                dropped->push_back(d);
            }
        read.push_back(entry);
    }
    return read;
}

std::vector<ScheduleItem> ParseICalendar(const QByteArray& data, bool birthdays, DroppedValues* dropped) {
    std::vector<ScheduleItem> items;
    for (const ICalendarComponent& c : ReadICalendarComponents(data, birthdays, dropped))
        if (c.dated) items.push_back(c.item);
    return items;
}

}  // namespace hd::exchange
