#pragma once

#include "base/Prompter.h"
#include "base/ResultCode.h"
#include "phone/OrganizerTypes.h"
#include "phone/Session.h"
#include "organizer/ScheduleTable.h"

#include <vector>

namespace hd::organizer {

// What the load needs from the main window.
struct ScheduleOptions {
    bool connected = false;
    bool startupLoad = false;         // the automatic load at start-up is running
    bool scheduleLoadMemory = true;   // "ScheduleLoadMemory"
};

// LoadSchedule: refuses with 9 when not connected; empties the table; reads every item (unless
// this is the start-up load and "ScheduleLoadMemory" is off), three attempts 100 ms apart. A
// failure is shown and leaves the table closed. A date or time that is not valid becomes the
// zero date or midnight, with the conversion error shown.
// `complete`, when given, is false when a newer organizer announced items that could not be read.
base::ResultCode LoadSchedule(ScheduleTable& table, phone::Session& session, const ScheduleOptions& options,
                              base::Progress& progress, bool* complete = nullptr);

// The table row of an item as read or written.
ScheduleRow RowFromItem(const phone::OrganizerItem& item, base::Prompter* showErrors);

// The editor's modes.
enum class EditorMode { Create = 1, Edit = 2, Copy = 3 };

// What the editor saves: in edit mode `index` and `rowId` name the item and its row.
struct ScheduleDraft {
    EditorMode mode = EditorMode::Create;
    int kind = phone::kKindNote;
    int index = -1;
    int rowId = 0;
    QDate date;
    QTime time;
    QTime alarmTime;
    bool alarm = false;
    QString text;
};

// The save button's rule: a date that is set and a text that is not empty.
bool CanSave(const ScheduleDraft& draft);

// The record the write commands take: an unset time is midnight, the second date `created`, the
// text cut to kBodyLimit.
phone::OrganizerItem WriteRecord(int kind, const QDate& date, const QTime& time, bool alarm, const QTime& alarmTime,
                                 const QDate& created, const QString& text);

// What the organizer of the connected handset keeps: the older list keeps notes only; every
// command keeps one time per item, the alarm's on the older list and for anniversaries, the
// item's own for tasks (their alarm rings then).
bool OrganizerKeepsKind(const phone::Session& session, int kind);
bool OrganizerKeepsAlarmTime(const phone::Session& session, int kind);
// The text as the organizer keeps it: cut to kBodyLimit, through the handset's encoding (8-bit
// handsets: the code page and the translation table), line breaks as spaces and, on the older
// list, a double quote as an apostrophe. `untranslatable`, when given, receives the first
// character an 8-bit handset has no byte for (it would arrive as '?'); empty when none.
QString TextAsKept(const phone::Session& session, const QString& text, bool olderList,
                   std::string* untranslatable = nullptr);

// Sets the draft's time and alarm time both to the one the handset keeps for its kind.
void KeepOneTime(const phone::Session& session, ScheduleDraft& draft);

// Saves the draft: the new item is written first (the handset gives it a new index), and only
// once it is confirmed does an edited item's old version go, so a failed write loses nothing.
// A kind the organizer does not keep is refused before anything is written. When the organizer
// is full ("memory full"), an edit asks to replace the item in place: the old version goes
// first and is written back when the new one fails (the row then follows the old item, and the
// result is 7).
// Texts of 8-bit handsets go through the translation table, and the row shows the text as the
// handset will show it. Returns 0 with `savedRow` set; a failure is shown. When the old version
// of an edited item cannot be deleted, the failure is shown, the new item gets a row of its own
// and the old row stays, as both are on the handset.
base::ResultCode SaveScheduleItem(ScheduleTable& table, phone::Session& session, ScheduleDraft& draft,
                                  const QDate& today, int* savedRow = nullptr);

// Deletes the given rows (table rows, in the grid's selection order) after asking; a failure is
// shown and the next row follows; returns the last failure, or 0. `ask` false skips the question.
base::ResultCode DeleteScheduleRows(ScheduleTable& table, phone::Session& session, const std::vector<int>& rows,
                                    base::Progress& progress, bool ask = true);

}  // namespace hd::organizer
