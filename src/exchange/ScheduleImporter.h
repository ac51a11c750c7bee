#pragma once

#include <vector>

#include "base/Prompter.h"
#include "base/ResultCode.h"
#include "exchange/DroppedValue.h"
#include "exchange/ScheduleItem.h"
#include "phone/Session.h"

namespace hd::exchange {

// The organizer commands the schedule import needs, by the handset's organizer variant: one
// item list (variant 1: add, delete by kind 1 and index - 1) or notes and birthdays apart
// (variants 2 and 3: set task, set anniversary, delete by kind and index). The organizer
// connects its command functions here; each returns the index the phone gave a new item.
class ScheduleCommands {
  public:
    virtual ~ScheduleCommands() = default;
    virtual int OrganizerVariant() const = 0;
    virtual base::ResultCode DeleteItem(int kind, int index) = 0;
    virtual base::ResultCode AddItem(const ScheduleItem& item, int& newIndex) = 0;
    virtual base::ResultCode SetTask(const ScheduleItem& item, int& newIndex) = 0;
    virtual base::ResultCode SetAnniversary(const ScheduleItem& item, int& newIndex) = 0;
};

// The main schedule table as the import changes it.
class ScheduleRows {
  public:
    virtual ~ScheduleRows() = default;
    virtual int Count() const = 0;
    virtual ScheduleItem At(int row) const = 0;
    virtual void Update(int row, const ScheduleItem& item) = 0;
    virtual void Append(const ScheduleItem& item) = 0;
};

struct ScheduleImportReport {
    int added = 0;
    int replaced = 0;
    int failed = 0;
    bool aborted = false;  // stopped on request; the counts say what was written before
    // What the organizer cannot keep as the item has it: an alarm time of its own on organizers
    // whose tasks ring at their own time, a text over the organizer's limit or changed by the
    // handset's character set, a kind it has no place for (that item is not written).
    DroppedValues dropped;
};

// Whether two items are the same one: kind, date, time and text agree.
bool SameScheduleItem(const ScheduleItem& a, const ScheduleItem& b);

// Writes `items` (the left-hand list, in order) to the phone. Mode 1: an item the main schedule
// already holds (SameScheduleItem) replaces that one, others are added; rows this import wrote
// are never matched, so two file items of one text both arrive. Mode 3: every item is added. A
// replacement is written first and the old item deleted only after that, so a refused write
// leaves the old item in place. Every command is tried three times; a failure is shown and the
// item skipped. The table changes only after the phone confirmed. An abort stops before the next
// item and sets `report.aborted`. A kind the organizer does not keep (a birthday on the older
// list, kinds other than notes and birthdays) is not written: it counts as failed and is named in
// `report.dropped`. Texts go as the phone keeps them (TextAsKept): the row holds that text, and a
// text that changed on the way ('?' for a character outside the code page, a line break made a
// space, a character the translation table maps) is named in `report.dropped`.
base::ResultCode ImportSchedule(ScheduleRows& table, ScheduleCommands& commands, phone::Session& session,
                                const std::vector<ScheduleItem>& items, int mode, base::Progress& progress,
                                ScheduleImportReport& report);

}  // namespace hd::exchange
