#pragma once

#include "base/ResultCode.h"
#include "phone/OrganizerTypes.h"
#include "phone/Session.h"

#include <functional>
#include <string>
#include <vector>

namespace hd::phone {

// The organizer and call-log commands. Older organizers keep one item list ("+SCHL", "+SCHW",
// "+SCHD"); newer ones keep tasks ("+SCX*") and anniversaries ("+ANX*") apart. The call log is
// read per list ("+LOGL", generation 1) or entry by entry ("+LOXR", generation 2). Texts in the
// records are UTF-8; they are converted to and from the handset's encoding here.
//
// Index bases: "+SCHL" and "+LOGL" indexes are kept plus one (their deletes take them minus
// one); "+SCXR" and "+ANXR" indexes are kept as read; "+LOXR" entries are named by their list
// and 1-based position.

// Older organizer: every item of "AT+SCHL=0", however long the answer (up to a bound far beyond
// any handset's memory). Items read before a broken one are kept in the list even when the result
// is 7.
base::ResultCode ScheduleGetItems(Session& session, std::vector<OrganizerItem>& list);
// Newer organizer: tasks, then anniversaries. A count answer without its count line means that
// kind holds no items: the other kind is still read and everything read is handed over.
// `complete`, when given, tells whether every item the counts announced was read. Slots are
// read until the used count is accounted for; an empty slot is passed at once, a broken one after
// three attempts. `onSlot` is called before each slot with the used slots accounted for and the
// used count of the kind; returning true stops the scan (what was read is handed over, incomplete).
using SlotScanCallback = std::function<bool(int done, int used)>;
base::ResultCode ScheduleGetItems1(Session& session, std::vector<OrganizerItem>& list, bool* complete = nullptr,
                                   const SlotScanCallback& onSlot = {});
base::ResultCode ScheduleGetTask(Session& session, int index, OrganizerItem& item);
base::ResultCode ScheduleGetAnniversary(Session& session, int index, OrganizerItem& item);
// The write commands create a new item and set its index. On success the record is left as a
// read of the item will give it back: its text as the handset keeps it, and the times the
// handset has no field for taken from the ones it has.
base::ResultCode ScheduleAddItem(Session& session, OrganizerItem& item);
base::ResultCode ScheduleSetTask(Session& session, OrganizerItem& item);
base::ResultCode ScheduleSetAnniversary(Session& session, OrganizerItem& item);
// Kind 1..4 (the newer organizer's delete commands); the index is sent unchanged. Another kind
// on a newer organizer gives 8 before any exchange.
base::ResultCode ScheduleDeleteItem(Session& session, int kind, int index);

// Generation 1: one list (1 missed, 2 received, 3 dialled). Entries before a broken one stay.
base::ResultCode CallHistoryGetItems(Session& session, int callType, std::vector<CallLogEntry>& list);
// Generation 2: the entries of one list; index = position. An entry that does not come back whole
// after three attempts is left out and its position added to `skipped` (the list is then
// incomplete: callers must not pass it off as the whole list). `onEntry` is called before each
// entry with the entries asked for so far and the list's count; returning true stops the read
// (what was read is handed over with 0; the caller knows the list is not whole).
base::ResultCode CallHistoryGetItems1(Session& session, int callType, std::vector<CallLogEntry>& list,
                                      std::vector<int>* skipped = nullptr,
                                      const SlotScanCallback& onEntry = {});
// Generation 2: the one entry at a 1-based position of its list (three attempts).
base::ResultCode CallHistoryGetItem1(Session& session, int callType, int position, CallLogEntry& entry);
// Generation 1: the entry with this (plus-one) index.
base::ResultCode CallHistoryDeleteItem(Session& session, int index);
// Generation 2: the entry at this 1-based position of its list.
base::ResultCode CallHistoryDeleteItem1(Session& session, int callType, int position);

// --- Pure parts, for tests and fuzzing. Texts stay as they came from the wire. ---------------

// The "+SCHL" item stream of a whole answer (echo included).
base::ResultCode ParseScheduleList(const std::string& answer, std::vector<OrganizerItem>& list);
// One "+SCXR:" or "+ANXR:" answer; the text runs to the last double quote of the line.
base::ResultCode ParseTask(const std::string& answer, OrganizerItem& item);
base::ResultCode ParseAnniversary(const std::string& answer, OrganizerItem& item);
// The count line of "AT+SCXR?" / "AT+ANXR?" (`prefix` "+SCXR:" or "+ANXR:"). kNoCountLine when
// the answer has none.
inline constexpr base::ResultCode kNoCountLine = -1;
base::ResultCode ParseScheduleCount(const std::string& answer, const char* prefix, int& used, int& total);
// The number after `prefix` ("+SCHW:", "+SCXW:", "+ANXW:").
base::ResultCode ParseWrittenIndex(const std::string& answer, const char* prefix, int& index);

// The "+LOGL" entry stream by the model's call-log variant.
base::ResultCode ParseCallLogList(const std::string& answer, int callLogVariant, std::vector<CallLogEntry>& list);
// Used entries of `callType` from the "AT+LOXR?" answer; kNoCountLine without "+LOXR:".
base::ResultCode ParseCallLogCount(const std::string& answer, int callType, int& count);
// One "AT+LOXR=t,p" answer: date text and number (date and hour fields by call-log variant).
base::ResultCode ParseCallLogEntry(const std::string& answer, int callLogVariant, CallLogEntry& entry);

// The write commands as they go to the handset, with the text already in the handset's bytes.
std::string ScheduleAddCommand(const OrganizerItem& item, const std::string& wireText);
std::string TaskSetCommand(const OrganizerItem& item, const std::string& wireText);
std::string AnniversarySetCommand(const OrganizerItem& item, const std::string& wireText);
// "+LOXD" for the entry at a 1-based position of a list.
std::string CallLogDeleteCommand1(int callType, int position);

// An organizer text in the form the handset keeps: control characters would end the command
// early and become blanks; the older list cannot carry double quotes (its reader stops at the
// next one), so they become apostrophes there.
std::string OrganizerWireText(const std::string& wire, bool quotesAllowed);

}  // namespace hd::phone
