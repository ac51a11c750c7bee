#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <vector>

#include "exchange/DroppedValue.h"
#include "exchange/ScheduleItem.h"
#include "exchange/dav/ContentLines.h"

namespace hd::exchange::dav {

// An item of a CalDAV calendar seen through the task properties the exchange algorithms use:
// Subject (SUMMARY), ReminderSet (an alarm on the item's own day), ReminderTime (when the alarm
// rings, else the item's date and time), CreationTime (CREATED) and ScheduleKind (a yearly
// all-day item is a birthday, anything else a note). The item is read by the iCalendar reader
// (a VEVENT or a VTODO) and written by the iCalendar writer: a new one as a VEVENT (notes at
// their time, birthdays all-day and yearly). An item read from the server keeps its component
// and every line this program does not manage; only the groups of lines whose properties
// changed (the text, the creation date, the timing with its alarm) are replaced.
class TaskEntry {
  public:
    // `dropped` receives what the organizer cannot keep of a stored item (the reader's list, and
    // the further components of a recurring item, which only the first stands for).
    TaskEntry(const QByteArray& text, const QString& uid, DroppedValues* dropped = nullptr);

    QString Subject() const { return m_subject; }
    bool ReminderSet() const { return m_reminderSet; }
    QDateTime ReminderTime() const { return m_reminderTime; }
    QDateTime CreationTime() const { return m_creationTime; }
    int ScheduleKind() const { return m_kind; }
    // False for a stored object without a VEVENT or VTODO (a journal entry, say).
    bool Readable() const { return m_found || m_text.isEmpty(); }

    void SetSubject(const QString& s) { m_subject = s; }
    void SetReminderSet(bool on) { m_reminderSet = on; }
    void SetReminderTime(const QDateTime& t) { m_reminderTime = t; }
    void SetCreationTime(const QDateTime& t) { m_creationTime = t; }
    void SetScheduleKind(int kind) { m_kind = kind; }

    QByteArray Text(const QDateTime& stampUtc) const;

  private:
    QByteArray m_text;  // as stored on the server; empty for a new item
    bool m_found = false;
    bool m_todo = false;
    ScheduleItem m_read;
    QString m_uid;
    QString m_subject;
    bool m_reminderSet = false;
    QDateTime m_reminderTime;
    QDateTime m_creationTime;
    int m_kind = kScheduleNote;
};

}  // namespace hd::exchange::dav
