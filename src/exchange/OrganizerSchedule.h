#pragma once

#include <vector>

#include "base/Prompter.h"
#include "base/ResultCode.h"
#include "exchange/ScheduleImporter.h"
#include "exchange/ScheduleItem.h"
#include "organizer/ScheduleTable.h"
#include "phone/Session.h"

namespace hd::exchange {

// The organizer's schedule table and commands as the export and import see them.

ScheduleItem ItemFromRow(const organizer::ScheduleRow& row);
organizer::ScheduleRow RowFromItem(const ScheduleItem& item);
std::vector<ScheduleItem> ItemsOf(const organizer::ScheduleTable& table);

// mdSchedule through the import's view of it.
class OrganizerScheduleRows final : public ScheduleRows {
  public:
    explicit OrganizerScheduleRows(organizer::ScheduleTable& table) : m_table(table) {}
    int Count() const override;
    ScheduleItem At(int row) const override;
    void Update(int row, const ScheduleItem& item) override;
    void Append(const ScheduleItem& item) override;

  private:
    organizer::ScheduleTable& m_table;
};

// The handset's organizer commands. Items take `today` as their creation date when they have
// none of their own (a file's zero date).
class PhoneScheduleCommands final : public ScheduleCommands {
  public:
    PhoneScheduleCommands(phone::Session& session, const QDate& today) : m_session(session), m_today(today) {}
    int OrganizerVariant() const override;
    base::ResultCode DeleteItem(int kind, int index) override;
    base::ResultCode AddItem(const ScheduleItem& item, int& newIndex) override;
    base::ResultCode SetTask(const ScheduleItem& item, int& newIndex) override;
    base::ResultCode SetAnniversary(const ScheduleItem& item, int& newIndex) override;

  private:
    phone::Session& m_session;
    QDate m_today;
};

// Writes `items` into the phone and the schedule table (mode 1 replaces items of the same text,
// mode 3 adds every item); see ImportSchedule.
base::ResultCode ImportIntoOrganizer(organizer::ScheduleTable& table, phone::Session& session,
                                     const std::vector<ScheduleItem>& items, int mode, base::Progress& progress,
                                     ScheduleImportReport& report);

}  // namespace hd::exchange
