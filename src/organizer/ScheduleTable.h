#pragma once

#include "organizer/RowList.h"
#include "phone/OrganizerTypes.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

namespace hd::organizer {

// Longest text the editor and the table keep, in characters.
inline constexpr int kBodyLimit = 255;

// The date a value that cannot be stored becomes (the zero date of the table's date columns).
QDate ZeroDate();

// One row of mdSchedule.
struct ScheduleRow {
    int index = 0;  // as the organizer commands report it (older list: plus one)
    QDate schedDate;
    QTime schedTime;
    bool alarm = false;
    QString body;
    int type = phone::kKindNote;  // the item kinds of phone/OrganizerTypes.h
    QDateTime crDate;
    QTime alarmTime;
};

// The calculated column "RealTime": the alarm time as "hh:mm" when the alarm is on, else empty.
QString RealTime(const ScheduleRow& row);

// mdSchedule: never filtered.
class ScheduleTable final : public RowList<ScheduleRow> {};

}  // namespace hd::organizer
