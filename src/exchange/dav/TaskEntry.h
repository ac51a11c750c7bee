#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <vector>

#include "exchange/dav/ContentLines.h"

namespace hd::exchange::dav {

// A task of a CalDAV calendar seen through the task properties the exchange algorithms use:
// Subject (SUMMARY), ReminderSet (a VALARM), ReminderTime (when the alarm rings: the due time
// of a VTODO, or the start of a VEVENT plus the alarm's offset) and CreationTime (CREATED);
// ScheduleKind tells a birthday (a yearly all-day VEVENT) from a note (a VTODO). A new entry is
// written as the kind says; an entry read from the server keeps its component and every line
// this program does not manage.
class TaskEntry {
  public:
    TaskEntry(const QByteArray& text, const QString& uid);

    QString Subject() const { return m_subject; }
    bool ReminderSet() const { return m_reminderSet; }
    QDateTime ReminderTime() const { return m_reminderTime; }
    QDateTime CreationTime() const { return m_creationTime; }
    int ScheduleKind() const { return m_kind; }
    bool Readable() const { return m_component >= 0 || m_lines.empty(); }

    void SetSubject(const QString& s) { m_subject = s; }
    void SetReminderSet(bool on) { m_reminderSet = on; }
    void SetReminderTime(const QDateTime& t) { m_reminderTime = t; }
    void SetCreationTime(const QDateTime& t) { m_creationTime = t; }
    void SetScheduleKind(int kind) { m_kind = kind; }

    QByteArray Text(const QDateTime& stampUtc) const;

  private:
    std::vector<ContentLine> m_lines;
    int m_component = -1;  // index of the BEGIN line of the VTODO or VEVENT
    bool m_event = false;
    QString m_uid;
    QString m_subject;
    bool m_reminderSet = false;
    QDateTime m_reminderTime;
    QDateTime m_creationTime;
    int m_kind = 1;
    // As read, to see what changed.
    QString m_readSubject;
    bool m_readReminderSet = false;
    QDateTime m_readReminderTime;
    QDateTime m_readCreationTime;
};

}  // namespace hd::exchange::dav
