#pragma once

#include "organizer/CallHistoryTable.h"
#include "organizer/ScheduleTable.h"
#include "report/ReportData.h"

namespace hd::report {

// The schedule's data set "frSchedule": every row of the table, as the view shows it. Dates read
// "dd.MM.yyyy", times "hh:mm"; Alarm is 1 or 0, Type the item kind; a time that is not set, and
// the time of a birthday, is empty.
void AddScheduleDataSet(ReportData& data, const organizer::ScheduleTable& table);
// Whether there is anything to report: the table open with at least one row.
bool ScheduleReportReady(const organizer::ScheduleTable& table);

// The call history's data set "frCallHistory": the rows the view shows (its list filter applies).
void AddCallHistoryDataSet(ReportData& data, const organizer::CallHistoryTable& table);
// Whether there is anything to report: the table open and at least one row passes the filter.
bool CallHistoryReportReady(const organizer::CallHistoryTable& table);

}  // namespace hd::report
