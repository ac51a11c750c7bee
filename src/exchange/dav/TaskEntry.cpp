/*
 * Maps a stored iCalendar object to task properties and back. The constructor reads the first
 * VEVENT or VTODO with the iCalendar reader, reports the further components as dropped, and keeps
 * both the raw text and the item as read. Text writes the current properties through the iCalendar
 * writer. For a new item that output is the result. For a stored item, Written sorts the writer's
 * lines into groups, and Text splices in only the groups whose properties differ from what was
 * read, keeping every other line of the original.
 */
#include "exchange/dav/TaskEntry.h"

#include "exchange/ICalendarReader.h"
#include "exchange/ICalendarWriter.h"

namespace hd::exchange::dav {
namespace {

// The lines of the writer's component by group: the timing lines (with the alarm block) and
// the single lines by name.
struct WrittenLines {
    std::vector<ContentLine> timing;
    std::vector<ContentLine> summary;
    std::vector<ContentLine> created;
    std::vector<ContentLine> stamp;
    bool rule = false;
};

// depth is 1 inside VCALENDAR, 2 inside the component and 3 or more inside nested blocks. BEGIN is
// counted before the check and END after it, so BEGIN:VALARM and END:VALARM themselves land at
// depth 3 and go into timing with the block.
WrittenLines Written(const QByteArray& text) {
    WrittenLines out;
    int depth = 0;
    for (const ContentLine& line : SplitContentLines(text)) {
        if (line.name == "BEGIN") ++depth;
        if (depth >= 3)
            out.timing.push_back(line);
        else if (depth == 2 && line.name == "SUMMARY")
            out.summary.push_back(line);
        else if (depth == 2 && line.name == "CREATED")
            out.created.push_back(line);
        else if (depth == 2 && line.name == "DTSTAMP")
            out.stamp.push_back(line);
        else if (depth == 2 && (line.name == "DTSTART" || line.name == "DUE" || line.name == "RRULE"))
            out.timing.push_back(line);
        // Records whether the writer produced an RRULE; Text uses this to decide whether a stored
        // RRULE must be removed.
        out.rule = out.rule || (depth == 2 && line.name == "RRULE");
        if (line.name == "END") --depth;
    }
    return out;
}

}  // namespace

TaskEntry::TaskEntry(const QByteArray& text, const QString& uid, DroppedValues* dropped)
    : m_text(text), m_uid(uid) {
    // Empty text is a new item: m_found stays false, Readable is true, and Text writes from
    // scratch.
    if (text.isEmpty()) return;
    const std::vector<ICalendarComponent> components = ReadICalendarComponents(text, true, dropped);
    // Text with no readable component leaves m_found false, so Readable reports false.
    if (components.empty()) return;
    if (dropped)
        for (std::size_t i = 1; i < components.size(); ++i) {
            const ScheduleItem& further = components[i].item;
            dropped->push_back({components.front().item.body,
                                components[i].todo ? QStringLiteral("VTODO") : QStringLiteral("VEVENT"),
                                further.date.isValid()
                                    ? further.date.toString(Qt::ISODate) + QLatin1Char(' ') + further.body
                                    : further.body,
                                QString::fromUtf8(kReasonNotKept)});
        }
    // A recurring item's exceptions follow it in the same object: the first one is the item.
    const ICalendarComponent& first = components.front();
    m_found = true;
    m_todo = first.todo;
    m_read = first.item;
    if (!first.uid.isEmpty()) m_uid = first.uid;
    m_subject = m_read.body;
    m_reminderSet = m_read.alarm;
    if (m_read.date.isValid())
        m_reminderTime = QDateTime(m_read.date, m_read.alarm ? m_read.alarmTime : m_read.time);
    // Only a creation date is read, so the time is set to midnight.
    if (m_read.crDate.isValid()) m_creationTime = QDateTime(m_read.crDate, QTime(0, 0));
    m_kind = m_read.type;
}

QByteArray TaskEntry::Text(const QDateTime& stampUtc) const {
    // Built the same way as in the constructor, so an untouched item compares equal and leaves its
    // timing lines alone.
    const QDateTime readReminder = m_read.date.isValid()
                                       ? QDateTime(m_read.date, m_read.alarm ? m_read.alarmTime : m_read.time)
                                       : QDateTime();
    // A new item always counts as changed, so it gets its timing written.
    const bool timingChanged =
        !m_found || m_reminderSet != m_read.alarm || m_reminderTime != readReminder || m_kind != m_read.type;
    const bool kindChanged = m_found && m_kind != m_read.type;
    const bool subjectChanged = m_subject != m_read.body;
    // An item without a creation date leaves the one stored as it is.
    const bool createdChanged = m_creationTime.isValid() && m_creationTime.date() != m_read.crDate;

    // The item as it is now: the timing as read unless it changed (the item's own time and its
    // alarm time are told apart only by what was read).
    ScheduleItem item = m_read;
    if (timingChanged) {
        item.date = m_reminderTime.date();
        // Seconds are dropped, and the alarm time is set to the item time. Once timing changes,
        // the earlier difference between alarm time and item time is lost.
        item.time = QTime(m_reminderTime.time().hour(), m_reminderTime.time().minute());
        item.alarmTime = item.time;
        item.alarm = m_reminderSet;
        item.type = m_kind;
    }
    item.body = m_subject;
    if (m_creationTime.isValid()) item.crDate = m_creationTime.date();
    const QByteArray written = ScheduleItemToICalendar(item, m_uid, m_todo, stampUtc);
    if (!m_found) return written;

    const WrittenLines fresh = Written(written);
    std::vector<ContentLine> out;
    int depth = 0;
    bool inside = false;
    bool done = false;
    // Copies the stored lines. inside marks only the first VEVENT or VTODO at depth 2; done keeps
    // later components, such as exceptions of a recurring item, untouched. The fresh groups go in
    // just before that component's END.
    for (const ContentLine& line : SplitContentLines(m_text)) {
        const QByteArray value = line.value.trimmed().toUpper();
        if (line.name == "BEGIN") {
            ++depth;
            if (!done && depth == 2 && (value == "VEVENT" || value == "VTODO")) inside = true;
        }
        if (inside && depth == 2 && line.name == "END") {
            if (subjectChanged) out.insert(out.end(), fresh.summary.begin(), fresh.summary.end());
            if (createdChanged) out.insert(out.end(), fresh.created.begin(), fresh.created.end());
            if (timingChanged) out.insert(out.end(), fresh.timing.begin(), fresh.timing.end());
            // DTSTAMP is always replaced: the stored one is skipped below and the writer's one is
            // inserted here.
            out.insert(out.end(), fresh.stamp.begin(), fresh.stamp.end());
            out.push_back(line);
            inside = false;
            done = true;
            --depth;
            continue;
        }
        // Both flags are taken before END lowers depth, so an END:VALARM line still counts as part
        // of its block.
        const bool own = inside && depth == 2;
        const bool alarmBlock = inside && depth >= 3;
        if (line.name == "END") --depth;
        // When timing changed, every nested block inside the component is dropped, not only
        // alarms; the writer's block takes its place.
        if (alarmBlock && timingChanged) continue;
        if (own && (line.name == "DTSTAMP" || (subjectChanged && line.name == "SUMMARY") ||
                    (createdChanged && line.name == "CREATED")))
            continue;
        // A stored RRULE goes only when the kind changed or the writer wrote a new one. A note
        // whose time changed keeps its rule.
        if (own && timingChanged &&
            (line.name == "DUE" || line.name == "DTSTART" || line.name == "DTEND" ||
             line.name == "DURATION" || (line.name == "RRULE" && (kindChanged || fresh.rule))))
            continue;
        out.push_back(line);
    }
    return JoinContentLines(out);
}

}  // namespace hd::exchange::dav
