/*
 * Converts between the organizer's schedule table rows and exchange ScheduleItems, and adapts both
 * the table and the phone's organizer commands to the interfaces ImportSchedule works through.
 * OrganizerScheduleRows reads and writes the table as items. PhoneScheduleCommands turns items
 * into handset records and reports the index the handset assigns. ImportIntoOrganizer connects the
 * two to run an import.
 */
#include "exchange/OrganizerSchedule.h"

#include "organizer/Schedule.h"
#include "phone/OrganizerCommands.h"

namespace hd::exchange {

using base::ResultCode;

ScheduleItem ItemFromRow(const organizer::ScheduleRow& row) {
    // The initializer order must match ScheduleItem's field order; only the date part of the
    // creation timestamp is kept.
    return {row.index, row.schedDate, row.schedTime, row.alarm, row.body, row.type, row.crDate.date(), row.alarmTime};
}

organizer::ScheduleRow RowFromItem(const ScheduleItem& item) {
    organizer::ScheduleRow row;
    row.index = item.index;
    row.schedDate = item.date;
    row.schedTime = item.time;
    row.alarm = item.alarm;
    row.body = item.body;
    row.type = item.type;
    // The creation time of day is not kept in items, so a round trip sets it to midnight.
    row.crDate = QDateTime(item.crDate, QTime(0, 0));
    row.alarmTime = item.alarmTime;
    return row;
}

std::vector<ScheduleItem> ItemsOf(const organizer::ScheduleTable& table) {
    std::vector<ScheduleItem> items;
    for (int r = 0; r < table.Count(); ++r) items.push_back(ItemFromRow(table.At(r)));
    return items;
}

int OrganizerScheduleRows::Count() const { return m_table.Count(); }

ScheduleItem OrganizerScheduleRows::At(int row) const { return ItemFromRow(m_table.At(row)); }

void OrganizerScheduleRows::Update(int row, const ScheduleItem& item) { m_table.Update(row, RowFromItem(item)); }

void OrganizerScheduleRows::Append(const ScheduleItem& item) { m_table.Append(RowFromItem(item)); }

namespace {

// The record the write commands take. A date the handset cannot hold (the zero date of a bad
// file field) goes as it is: the handset decides, and a refusal is shown like any other.
phone::OrganizerItem Record(const ScheduleItem& item, const QDate& today) {
    // A missing creation date, or the zero date, becomes the date the command object was built
    // with.
    const QDate created = item.crDate.isValid() && item.crDate != ZeroDate() ? item.crDate : today;
    return organizer::WriteRecord(item.type, item.date, item.time, item.alarm, item.alarmTime, created, item.body);
}

template <typename Write>
ResultCode WriteItem(const ScheduleItem& item, const QDate& today, int& newIndex, Write write) {
    phone::OrganizerItem record = Record(item, today);
    const ResultCode result = write(record);
    // The write command fills in the record's index; `newIndex` is left untouched when the write
    // fails.
    if (result == base::rc::kOk) newIndex = record.index;
    return result;
}

}  // namespace

int PhoneScheduleCommands::OrganizerVariant() const { return m_session.Model().organizerVariant; }

ResultCode PhoneScheduleCommands::DeleteItem(int kind, int index) {
    return phone::ScheduleDeleteItem(m_session, kind, index);
}

ResultCode PhoneScheduleCommands::AddItem(const ScheduleItem& item, int& newIndex) {
    return WriteItem(item, m_today, newIndex,
                       [this](phone::OrganizerItem& r) { return phone::ScheduleAddItem(m_session, r); });
}

ResultCode PhoneScheduleCommands::SetTask(const ScheduleItem& item, int& newIndex) {
    return WriteItem(item, m_today, newIndex,
                       [this](phone::OrganizerItem& r) { return phone::ScheduleSetTask(m_session, r); });
}

ResultCode PhoneScheduleCommands::SetAnniversary(const ScheduleItem& item, int& newIndex) {
    return WriteItem(item, m_today, newIndex,
                       [this](phone::OrganizerItem& r) { return phone::ScheduleSetAnniversary(m_session, r); });
}

ResultCode ImportIntoOrganizer(organizer::ScheduleTable& table, phone::Session& session,
                               const std::vector<ScheduleItem>& items, int mode, base::Progress& progress,
                               ScheduleImportReport& report) {
    OrganizerScheduleRows rows(table);
    // The date is taken once, so every item in one import that lacks a creation date gets the same
    // one.
    PhoneScheduleCommands commands(session, QDate::currentDate());
    return ImportSchedule(rows, commands, session, items, mode, progress, report);
}

}  // namespace hd::exchange
