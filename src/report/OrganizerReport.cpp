/*
 * Builds two report data sets from organizer tables: "frSchedule" from every schedule row and
 * "frCallHistory" from the call rows that pass the view's filter. Each Ready function tells
 * whether its set would have rows. Each Add function creates a TableDataSet with fixed field
 * names, fills it row by row with display texts, then registers it under its name. The two local
 * helpers give dates and times one fixed text form, or nothing when unset.
 */
#include "report/OrganizerReport.h"

#include "report/TableDataSet.h"

namespace hd::report {
namespace {

// An unset (invalid) time gives an empty text; a valid one reads like "09:05".
QString Time(const QTime& time) {
    return time.isValid() ? time.toString("hh:mm") : QString();
}
// The same rule for dates: empty when invalid, otherwise two-digit day and month and a four-digit
// year, separated by dots.
QString Date(const QDate& date) {
    return date.isValid() ? date.toString("dd.MM.yyyy") : QString();
}

}  // namespace

// The schedule has no filter, so any row at all makes it worth reporting.
bool ScheduleReportReady(const organizer::ScheduleTable& table) {
    return table.IsOpen() && table.Count() > 0;
}

void AddScheduleDataSet(ReportData& data, const organizer::ScheduleTable& table) {
    auto set = std::make_shared<TableDataSet>(QStringList{"Index", "SchedDate", "SchedTime", "Alarm", "Body",
                                                          "RealTime", "Type", "CrDate", "AlarmTime"});
    // Every row in table order, with no visibility check, unlike the call history below.
    for (int r = 0; r < table.Count(); ++r) {
        const organizer::ScheduleRow& row = table.At(r);
        // A birthday has no time of day; the editor shows none either.
        const QString time = row.type == phone::kKindBirthday ? QString() : Time(row.schedTime);
        // Only the date part of crDate is kept; its time of day is dropped.
        set->AddRow({QString::number(row.index), Date(row.schedDate), time, row.alarm ? "1" : "0", row.body,
                     organizer::RealTime(row), QString::number(row.type), Date(row.crDate.date()),
                     Time(row.alarmTime)});
    }
    data.AddDataSet("frSchedule", set);
}

// Counts only rows that pass the filter, which are exactly the rows AddCallHistoryDataSet writes.
bool CallHistoryReportReady(const organizer::CallHistoryTable& table) {
    return table.IsOpen() && table.VisibleCount() > 0;
}

void AddCallHistoryDataSet(ReportData& data, const organizer::CallHistoryTable& table) {
    // Field names in the order of the values in AddRow below.
    auto set = std::make_shared<TableDataSet>(
        QStringList{"Index", "CallService", "Num", "Name", "RealCallType", "CallDate"});
    for (int r = 0; r < table.Count(); ++r) {
        // "Все", "Пропущенные", ...: the report lists what the user chose to see.
        if (!table.IsVisible(r)) continue;
        const organizer::CallRow& row = table.At(r);
        set->AddRow({QString::number(row.index), row.callService, row.num, row.name,
                     QString::number(row.realCallType), row.callDate});
    }
    data.AddDataSet("frCallHistory", set);
}

}  // namespace hd::report
