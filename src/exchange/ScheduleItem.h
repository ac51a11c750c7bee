#pragma once

#include <QDate>
#include <QString>
#include <QTime>

namespace hd::exchange {

// Item kinds of the organizer.
inline constexpr int kScheduleNote = 1;
inline constexpr int kScheduleBirthday = 2;

// One organizer item as the schedule table holds it (Index, SchedDate, SchedTime, Alarm, Body,
// Type, CrDate, AlarmTime). The export and import work on these; the main window's schedule
// table converts to and from them.
struct ScheduleItem {
    int index = 0;
    QDate date;
    QTime time;
    bool alarm = false;
    QString body;
    int type = kScheduleNote;
    QDate crDate;
    QTime alarmTime;
};

// The date and time value 0 that fields fall back to when a file holds no valid one.
inline QDate ZeroDate() {
    return QDate(1899, 12, 30);
}

}  // namespace hd::exchange
