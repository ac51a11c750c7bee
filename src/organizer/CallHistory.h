#pragma once

#include "base/Prompter.h"
#include "base/ResultCode.h"
#include "base/TextSource.h"
#include "phone/Session.h"
#include "organizer/CallHistoryTable.h"

#include <vector>

namespace hd::phonebook {
class PhonebookStore;
}

namespace hd::organizer {

struct CallHistoryOptions {
    bool connected = false;
    bool startupLoad = false;
    bool callHistoryLoadMemory = true;  // "CallHistoryLoadMemory"
};

// The "Услуга" text of a service number: 1 call, 2 SMS, 3 fax; empty otherwise.
QString CallServiceText(int service, const base::TextSource& texts);
// The name of a list: 1 "Пропущен", 2 "Принят", 3 "Набран".
QString CallListName(int list, const base::TextSource& texts);

// LoadCallHistory: refuses with 9 when not connected; empties the table and reads the missed,
// received and dialled lists (unless this is the start-up load and "CallHistoryLoadMemory" is
// off), each with three attempts 100 ms apart. A list that cannot be read is reported and the
// others still load. Names come from the phonebook when it holds contacts. `listResults`, when
// given, receives the result of each list (missed, received, dialled). A list with entries that
// could not be read keeps the ones that were, says which were not, and gets the result 7: it is
// not whole.
base::ResultCode LoadCallHistory(CallHistoryTable& table, phone::Session& session,
                                 const phonebook::PhonebookStore* phonebook, const CallHistoryOptions& options,
                                 base::Progress& progress, std::vector<base::ResultCode>* listResults = nullptr);

// A key that orders the date texts of calls by time: "dd.MM[.yy[yy]] hh:mm" becomes
// "yyyyMMddhhmm" (0000 for no year; yy as 20yy); a text in another form stays as it is, after
// every text of that form.
QString CallDateSortKey(const QString& callDate);

// Sets "Name" of every row from the phonebook (after each phonebook load).
void RefreshCallNames(CallHistoryTable& table, const phonebook::PhonebookStore& phonebook);

// DeleteCallRow found no entry on the handset that is the row's call.
inline constexpr base::ResultCode kCallNotOnPhone = -2;

// Finds the row's call on the handset (same number and time): the entry at the row's own place
// when it still holds it, else the list read again. `found` is the call as the handset numbers it
// now; kCallNotOnPhone when the list no longer holds it.
base::ResultCode LocateCall(phone::Session& session, const CallRow& call, CallRow& found);

// Deletes the entry of one row on the handset (three attempts) and then the row. The entry is
// read back first and deleted only when it is the row's call (LocateCall); the other rows keep
// their numbers until the lists are read again (RereadCallLists). No message is shown.
base::ResultCode DeleteCallRow(CallHistoryTable& table, phone::Session& session, int row);

// Reads the given lists again and puts their rows in place of the old ones (names kept by
// number); a list that cannot be read keeps its rows, and its failure is returned.
base::ResultCode RereadCallLists(CallHistoryTable& table, phone::Session& session, const std::vector<int>& lists);

// "Удалить": asks, then walks the given rows from the last to the first; a failure is shown
// and the walk goes on. The lists touched are read again at the end. Returns the last failure,
// or 0.
base::ResultCode DeleteCallRows(CallHistoryTable& table, phone::Session& session, const std::vector<int>& rows,
                                base::Progress& progress, bool ask = true);

// "Удалить все": asks, then deletes the rows the filter shows from the last one up, stopping at
// the first failure (shown and returned).
base::ResultCode DeleteAllCalls(CallHistoryTable& table, phone::Session& session, base::Progress& progress,
                                bool ask = true);

}  // namespace hd::organizer
