#pragma once

#include <QDateTime>
#include <vector>

#include "base/Prompter.h"
#include "base/ResultCode.h"
#include "base/TextSource.h"
#include "organizer/CallHistoryTable.h"
#include "phone/Session.h"

namespace hd::phonebook {
class PhonebookStore;
}

namespace hd::organizer {

// The result of a call list that an abort cut short or left unread (the abort's code, 10).
inline constexpr base::ResultCode kCallsAborted = base::rc::kUnexpected;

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
// not whole. The progress's abort is checked between entries and lists: a list it cut short keeps
// the entries read, and it and the lists not read get kCallsAborted.
base::ResultCode LoadCallHistory(CallHistoryTable& table, phone::Session& session,
                                 const phonebook::PhonebookStore* phonebook, const CallHistoryOptions& options,
                                 base::Progress& progress, std::vector<base::ResultCode>* listResults = nullptr);

// The date and time of a call, with its year. Older handsets give "dd.MM.yy hh:mm" (yy as 20yy)
// or "dd.MM.yyyy hh:mm"; newer ones give "dd.MM hh:mm" without a year. A call log holds calls
// that have happened, so a date without a year is this year's unless that would put it after
// `today`: then it is from the year before (a call of 31 December read on 2 January), going back
// further only for a 29 February. Invalid for a text of another form.
QDateTime CallDateTime(const QString& callDate, const QDate& today);
// The date as the window shows it: "dd.MM.yyyy hh:mm", or the handset's text in another form.
QString CallDateShown(const QString& callDate, const QDate& today);
// A key that orders the date texts of calls by time (CallDateTime as "yyyyMMddhhmm"); a text in
// another form stays as it is, after every text of that form.
QString CallDateSortKey(const QString& callDate, const QDate& today);

// The given rows as CSV (UTF-8 text, CRLF lines): list, list name, position, number, name, date
// ("yyyy-MM-dd hh:mm" with the year found as CallDateTime finds it, else the handset's text) and
// service. Every text goes through the spreadsheet guard of base::CsvField.
QString CallsCsv(const CallHistoryTable& table, const std::vector<int>& rows, const base::TextSource& texts,
                 const QDate& today);
// Writes CallsCsv to `path` through a temporary file: a failed write leaves an older file as it
// was and returns 15 (file write).
base::ResultCode ExportCallsToCsv(const CallHistoryTable& table, const std::vector<int>& rows,
                                  const base::TextSource& texts, const QDate& today, const QString& path);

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
