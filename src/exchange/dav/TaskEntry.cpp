#include "exchange/dav/TaskEntry.h"

#include "exchange/FoldedLine.h"

#include <QRegularExpression>
#include <QTimeZone>

namespace hd::exchange::dav {
namespace {

constexpr int kBirthday = 2;

QString Unescape(const QByteArray& value) {
    const QString text = QString::fromUtf8(value);
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\\') && i + 1 < text.size()) {
            const QChar n = text.at(++i);
            out += (n == QLatin1Char('n') || n == QLatin1Char('N')) ? QChar(QLatin1Char('\n')) : n;
        } else {
            out += c;
        }
    }
    return out;
}

QByteArray Escape(const QString& text) {
    QString out;
    for (const QChar c : text) {
        if (c == QLatin1Char('\\') || c == QLatin1Char(';') || c == QLatin1Char(',')) {
            out += QLatin1Char('\\');
            out += c;
        } else if (c == QLatin1Char('\n')) {
            out += QStringLiteral("\\n");
        } else if (c != QLatin1Char('\r')) {
            out += c;
        }
    }
    return out.toUtf8();
}

// The shared content-line folding, without its closing CR LF.
ContentLine Line(const QByteArray& logical) { return MakeContentLine(Folded(logical).chopped(2)); }

bool HasParam(const ContentLine& line, const QByteArray& param) {
    const qsizetype colon = line.unfolded.size() - line.value.size() - 1;
    return line.unfolded.left(colon).toUpper().contains(";" + param);
}

// A DATE or DATE-TIME value as local time: UTC ("Z") converted, floating and zoned taken as
// written on the wall clock.
QDateTime ParseTime(const QByteArray& value) {
    const QString v = QString::fromLatin1(value.trimmed());
    if (v.size() == 8) return QDateTime(QDate::fromString(v, QStringLiteral("yyyyMMdd")), QTime(0, 0));
    const bool utc = v.endsWith(QLatin1Char('Z'));
    const QDateTime t = QDateTime::fromString(utc ? v.chopped(1) : v, QStringLiteral("yyyyMMdd'T'HHmmss"));
    if (!t.isValid()) return {};
    if (!utc) return t;
    return QDateTime(t.date(), t.time(), QTimeZone::utc()).toLocalTime();
}

// "PT9H30M", "-P1D", "P1DT2H" -> seconds; 0 when unreadable.
qint64 ParseDuration(const QByteArray& value) {
    static const QRegularExpression re(
        QStringLiteral("^([+-]?)P(?:(\\d+)W)?(?:(\\d+)D)?(?:T(?:(\\d+)H)?(?:(\\d+)M)?(?:(\\d+)S)?)?$"));
    const auto m = re.match(QString::fromLatin1(value.trimmed()));
    if (!m.hasMatch()) return 0;
    const qint64 s = m.captured(2).toLongLong() * 7 * 86400 + m.captured(3).toLongLong() * 86400 +
                     m.captured(4).toLongLong() * 3600 + m.captured(5).toLongLong() * 60 + m.captured(6).toLongLong();
    return m.captured(1) == QLatin1String("-") ? -s : s;
}

QByteArray Floating(const QDateTime& t) {
    return t.toString(QStringLiteral("yyyyMMdd'T'HHmmss")).toLatin1();
}

QByteArray Utc(const QDateTime& t) {
    return t.toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'")).toLatin1();
}

}  // namespace

TaskEntry::TaskEntry(const QByteArray& text, const QString& uid) : m_uid(uid) {
    if (text.isEmpty()) return;
    m_lines = SplitContentLines(text);
    int depth = 0;
    QDateTime start;
    bool startIsDate = false;
    QByteArray trigger;
    bool triggerAbsolute = false;
    bool triggerFromEnd = false;
    bool yearly = false;
    for (int i = 0; i < static_cast<int>(m_lines.size()); ++i) {
        const ContentLine& line = m_lines[static_cast<std::size_t>(i)];
        const QByteArray upper = line.value.trimmed().toUpper();
        if (line.name == "BEGIN") {
            ++depth;
            if (m_component < 0 && depth == 2 && (upper == "VTODO" || upper == "VEVENT")) {
                m_component = i;
                m_event = upper == "VEVENT";
            }
            if (depth == 3 && upper == "VALARM" && m_component >= 0) m_reminderSet = true;
            continue;
        }
        if (line.name == "END") {
            --depth;
            if (depth == 1 && m_component >= 0) break;
            continue;
        }
        if (m_component < 0) continue;
        if (depth == 2) {
            if (line.name == "SUMMARY") m_subject = Unescape(line.value);
            if (line.name == "CREATED") m_creationTime = ParseTime(line.value);
            if (line.name == "RRULE" && line.value.toUpper().contains("FREQ=YEARLY")) yearly = true;
            if ((line.name == "DUE" && !m_event) || (line.name == "DTSTART" && (m_event || start.isNull()))) {
                start = ParseTime(line.value);
                startIsDate = line.value.trimmed().size() == 8;
            }
        } else if (depth == 3 && line.name == "TRIGGER" && trigger.isEmpty()) {
            trigger = line.value;
            triggerAbsolute = HasParam(line, "VALUE=DATE-TIME");
            triggerFromEnd = HasParam(line, "RELATED=END");
        }
    }
    m_kind = m_event && yearly && startIsDate ? kBirthday : 1;
    m_reminderTime = start;
    if (!trigger.isEmpty()) {
        if (triggerAbsolute)
            m_reminderTime = ParseTime(trigger);
        else if (start.isValid() && (!triggerFromEnd || !m_event))
            m_reminderTime = start.addSecs(ParseDuration(trigger));
    }
    m_readSubject = m_subject;
    m_readReminderSet = m_reminderSet;
    m_readReminderTime = m_reminderTime;
    m_readCreationTime = m_creationTime;
}

QByteArray TaskEntry::Text(const QDateTime& stampUtc) const {
    const bool event = m_lines.empty() ? m_kind == kBirthday : m_event;
    const QByteArray component = event ? "VEVENT" : "VTODO";
    // The timing lines: a birthday is an all-day yearly event whose alarm rings at its time of
    // day; a note is due when its alarm rings.
    std::vector<ContentLine> timing;
    const bool allDay = event && m_kind == kBirthday;
    if (allDay) {
        timing.push_back(Line("DTSTART;VALUE=DATE:" + m_reminderTime.date().toString(QStringLiteral("yyyyMMdd")).toLatin1()));
    } else if (event) {
        timing.push_back(Line("DTSTART:" + Floating(m_reminderTime)));
    } else {
        timing.push_back(Line("DUE:" + Floating(m_reminderTime)));
    }
    if (m_reminderSet) {
        const qint64 offset = allDay ? QTime(0, 0).secsTo(m_reminderTime.time()) : 0;
        timing.push_back(Line("BEGIN:VALARM"));
        timing.push_back(Line("ACTION:DISPLAY"));
        timing.push_back(Line("DESCRIPTION:" + Escape(m_subject)));
        timing.push_back(Line(event ? "TRIGGER:PT" + QByteArray::number(offset / 60) + "M"
                                    : QByteArray("TRIGGER;RELATED=END:PT0S")));
        timing.push_back(Line("END:VALARM"));
    }

    if (m_lines.empty()) {
        std::vector<ContentLine> out = {Line("BEGIN:VCALENDAR"), Line("VERSION:2.0"),
                                        Line("PRODID:-//HandsetDesk//HandsetDesk//EN"), Line("BEGIN:" + component),
                                        Line("UID:" + m_uid.toUtf8()), Line("DTSTAMP:" + Utc(stampUtc))};
        if (m_creationTime.isValid()) out.push_back(Line("CREATED:" + Utc(m_creationTime)));
        out.push_back(Line("SUMMARY:" + Escape(m_subject)));
        if (event) {
            out.push_back(Line("RRULE:FREQ=YEARLY"));
            out.push_back(Line("TRANSP:TRANSPARENT"));
        }
        out.insert(out.end(), timing.begin(), timing.end());
        out.push_back(Line("END:" + component));
        out.push_back(Line("END:VCALENDAR"));
        return JoinContentLines(out);
    }

    const bool subjectChanged = m_subject != m_readSubject;
    const bool createdChanged = m_creationTime != m_readCreationTime;
    const bool timingChanged = m_reminderSet != m_readReminderSet || m_reminderTime != m_readReminderTime;
    std::vector<ContentLine> out;
    int depth = 0;
    bool inside = false;
    for (int i = 0; i < static_cast<int>(m_lines.size()); ++i) {
        const ContentLine& line = m_lines[static_cast<std::size_t>(i)];
        if (line.name == "BEGIN") ++depth;
        if (i == m_component) inside = true;
        const bool own = inside && depth == 2;
        if (inside && line.name == "END" && depth == 2) {
            if (subjectChanged) out.push_back(Line("SUMMARY:" + Escape(m_subject)));
            if (createdChanged && m_creationTime.isValid()) out.push_back(Line("CREATED:" + Utc(m_creationTime)));
            if (timingChanged) out.insert(out.end(), timing.begin(), timing.end());
            out.push_back(Line("DTSTAMP:" + Utc(stampUtc)));
            out.push_back(line);
            inside = false;
            --depth;
            continue;
        }
        const bool alarmBlock = inside && depth >= 3;
        if (line.name == "END") --depth;
        if (alarmBlock && timingChanged) continue;
        if (own && line.name == "DTSTAMP") continue;
        if (own && subjectChanged && line.name == "SUMMARY") continue;
        if (own && createdChanged && line.name == "CREATED") continue;
        if (own && timingChanged &&
            (line.name == "DUE" || line.name == "DTSTART" || line.name == "DTEND" || line.name == "DURATION"))
            continue;
        out.push_back(line);
    }
    return JoinContentLines(out);
}

}  // namespace hd::exchange::dav
