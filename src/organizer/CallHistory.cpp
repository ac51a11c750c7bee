/*
 * Reads the handset's missed, received and dialled call lists into a CallHistoryTable, turns the
 * handset's date texts into full dates for display, sorting and CSV export, and deletes calls on
 * the handset. Loading and re-reading go through ReadList, which picks the command set by
 * session.handsetGeneration and makes three attempts 100 ms apart. Each row keeps its list,
 * position and index so that a later delete can find the entry again. A delete first locates the
 * row's call on the handset by number and date. The touched lists are then read again through
 * RereadCallLists, so that positions match the handset once more.
 */
#include "organizer/CallHistory.h"

#include <QRegularExpression>
#include <QSaveFile>
#include <QStringList>
#include <algorithm>
#include <cstring>
#include <map>

#include "base/UserDialogs.h"
#include "phone/OrganizerCommands.h"
#include "phone/SessionDialogs.h"
#include "base/qt/CsvField.h"
#include "phonebook/PhonebookStore.h"

namespace hd::organizer {

using base::ResultCode;
namespace rc = base::rc;
using phone::Retry;
using phone::ShowFailure;

namespace {

// Resource numbers of texts asked of base::TextSource.
constexpr int kResLoading = 69;
constexpr int kResAskDelete = 129;
constexpr int kResAskDeleteAll = 137;
constexpr int kResDeleting = 270;
constexpr int kResCount = 76;
// The service names [70] "Звонок", [71] "SMS", [72] "Факс" and the list names [73] "Пропущен",
// [74] "Принят", [75] "Набран", by number.
constexpr int kResServiceCall = 70;
constexpr int kResServiceSms = 71;
constexpr int kResServiceFax = 72;
constexpr int kResListMissed = 73;
constexpr int kResListReceived = 74;
constexpr int kResListDialled = 75;

// Names are looked up only when the contacts store is open and holds at least one contact and the
// numbers store is open; otherwise every row's name stays empty.
bool LookupReady(const phonebook::PhonebookStore* phonebook) {
    return phonebook != nullptr && phonebook->contacts.IsOpen() && phonebook->contacts.Count() > 0 &&
           phonebook->numbers.IsOpen();
}

// An empty string when the phonebook has no name for the number; a found name is cut to the width
// of the name column.
QString Name(const phonebook::PhonebookStore& phonebook, const QString& number) {
    QString name;
    return phonebook::LookupNameByNumber(phonebook, number, name) ? name.left(kNameLimit) : QString();
}

// The default answer is No, so this is true only on an explicit Yes.
bool Ask(phone::Session& session, const std::string& text) {
    return session.prompter.Show({base::CaptionQuestion(session.texts), text, base::MessageIcon::Question,
                                  base::Buttons::YesNo, base::Answer::No}) == base::Answer::Yes;
}

}  // namespace

// Service codes 1 to 3 map to their texts; any other code gives an empty text, so such a row's
// callService column is blank.
QString CallServiceText(int service, const base::TextSource& texts) {
    switch (service) {
        case 1: return QString::fromStdString(texts.Text(kResServiceCall));
        case 2: return QString::fromStdString(texts.Text(kResServiceSms));
        case 3: return QString::fromStdString(texts.Text(kResServiceFax));
        default: return {};
    }
}

// Takes the same list numbers the loops below walk; an unknown list gives an empty name, which
// then appears empty in messages and CSV.
QString CallListName(int list, const base::TextSource& texts) {
    switch (list) {
        case phone::kCallsMissed: return QString::fromStdString(texts.Text(kResListMissed));
        case phone::kCallsReceived: return QString::fromStdString(texts.Text(kResListReceived));
        case phone::kCallsDialled: return QString::fromStdString(texts.Text(kResListDialled));
        default: return {};
    }
}

namespace {

// Texts of this program without a resource number: Russian built in, English with a language file.
std::string Wording(const base::TextSource& texts, const char* russian, const char* english) {
    // The English text is used only when a language file is loaded, whatever language it is.
    return texts.LanguageLoaded() ? english : russian;
}

// Replaces only the first occurrence; a text without the placeholder is left unchanged.
void Replace(std::string& text, const char* placeholder, const std::string& value) {
    const auto at = text.find(placeholder);
    if (at != std::string::npos) text.replace(at, std::strlen(placeholder), value);
}

void ShowError(phone::Session& session, const std::string& text) {
    session.prompter.Show({base::CaptionError(session.texts), text, base::MessageIcon::Error, base::Buttons::Ok,
                           base::Answer::Ok});
}

// realCallType comes from the list being read, not from the entry. Date and number are cut to
// their column widths here, and SameCall compares these cut values, so both sides of a comparison
// must go through this function.
CallRow RowFromEntry(const phone::CallLogEntry& entry, int list, const base::TextSource& texts) {
    CallRow row;
    row.index = entry.index;
    row.realCallType = list;
    row.service = entry.service;
    row.position = entry.position;
    row.callService = CallServiceText(entry.service, texts);
    row.callDate = QString::fromStdString(entry.date).left(kCallDateLimit);
    row.num = QString::fromStdString(entry.number).left(kNumLimit);
    return row;
}

// The same call: number and time as the handset reported them.
bool SameCall(const CallRow& a, const CallRow& b) { return a.num == b.num && a.callDate == b.callDate; }

// Reads one list; `skipped` receives the positions of entries that could not be read. `onEntry`
// (newer handsets, which are asked entry by entry) may stop the read between entries.
ResultCode ReadList(phone::Session& session, int list, std::vector<phone::CallLogEntry>& entries,
                    std::vector<int>& skipped, const phone::SlotScanCallback& onEntry = {}) {
    // Generation 1 reads the whole list with one command and is given neither `skipped` nor
    // `onEntry`, so it reports no unread entries and cannot be stopped midway. Other generations
    // ask entry by entry.
    return Retry(session, 3, 100, [&] {
        return session.handsetGeneration == 1
                   ? phone::CallHistoryGetItems(session, list, entries)
                   : phone::CallHistoryGetItems1(session, list, entries, &skipped, onEntry);
    });
}

// For example {3, 7, 12} gives "3, 7, 12"; an empty vector gives an empty text.
std::string JoinPositions(const std::vector<int>& positions) {
    std::string text;
    for (const int p : positions) text += (text.empty() ? "" : ", ") + std::to_string(p);
    return text;
}

}  // namespace

ResultCode LoadCallHistory(CallHistoryTable& table, phone::Session& session, const phonebook::PhonebookStore* phonebook,
                           const CallHistoryOptions& options, base::Progress& progress,
                           std::vector<ResultCode>* listResults) {
    // All three results start as kOk, so lists that are not read (the start-up load with the
    // option off) report success.
    if (listResults != nullptr) listResults->assign(3, rc::kOk);
    if (!options.connected) {
        base::ShowNotConnected(session.prompter, session.texts);
        return rc::kNoPhone;
    }
    // Decided once before the loop, so every list of this load uses the same phonebook state.
    const bool lookup = LookupReady(phonebook);
    // Freezing before Close and Open keeps observers from seeing a reset and then one insert per
    // row; they get a single reset at Unfreeze.
    table.Freeze();
    table.Close();
    table.Open();
    // Only the start-up load with "CallHistoryLoadMemory" off skips the read, and then the table
    // is left open and empty.
    if (options.callHistoryLoadMemory || !options.startupLoad) {
        progress.SetBar(0, 0);
        progress.SetLabels(session.texts.Text(kResLoading), {});
        // The abort button (Ctrl+C on the command line) is heard between entries and between
        // lists; a list it cut short, and every list after it, keep what was read and get the
        // abort's result, so that nobody takes them for whole lists.
        bool aborted = false;
        // Returning true stops the read. `aborted` is sticky, so once the button is seen every
        // later list is skipped.
        const phone::SlotScanCallback onEntry = [&](int done, int total) {
            progress.SetBar(total, done);
            aborted = aborted || progress.AbortRequested();
            return aborted;
        };
        // listResults is indexed by list - 1, so missed, received and dialled land at 0, 1 and 2.
        for (int list = phone::kCallsMissed; list <= phone::kCallsDialled; ++list) {
            std::vector<phone::CallLogEntry> entries;
            std::vector<int> skipped;
            aborted = aborted || progress.AbortRequested();
            if (aborted) {
                if (listResults != nullptr)
                    (*listResults)[static_cast<std::size_t>(list - 1)] = kCallsAborted;
                continue;
            }
            const ResultCode result = ReadList(session, list, entries, skipped, onEntry);
            // A failure that comes with an abort is not shown as a read failure: the entries read
            // so far are still appended and the list is marked aborted below.
            if (result != rc::kOk && !aborted) {
                if (listResults != nullptr) (*listResults)[static_cast<std::size_t>(list - 1)] = result;
                ShowFailure(session, result);
                continue;
            }
            for (const auto& entry : entries) {
                CallRow row = RowFromEntry(entry, list, session.texts);
                if (lookup) row.name = Name(*phonebook, row.num);
                table.Append(row);
            }
            if (aborted) {
                if (listResults != nullptr)
                    (*listResults)[static_cast<std::size_t>(list - 1)] = kCallsAborted;
                continue;
            }
            // The entries read stay in the table, but the list is not whole: it is reported, and
            // its result tells the callers that print, report or archive it.
            if (!skipped.empty()) {
                if (listResults != nullptr) (*listResults)[static_cast<std::size_t>(list - 1)] = rc::kBadAnswer;
                std::string text = Wording(session.texts,
                                           "Список «%1» прочитан не полностью: не удалось прочитать записи %2.",
                                           "The list \"%1\" was not read whole: the entries %2 could not be read.");
                Replace(text, "%1", CallListName(list, session.texts).toStdString());
                Replace(text, "%2", JoinPositions(skipped));
                ShowError(session, text);
            }
        }
    }
    table.Unfreeze();
    // The first row becomes current, or -1 when nothing was read.
    table.SetCurrent(table.Count() > 0 ? 0 : -1);
    // kOk even when some lists failed; per-list outcomes reach the caller only through
    // `listResults`.
    return rc::kOk;
}

// The pattern is anchored only at the start, so text after the minutes is ignored. Day and month
// are checked only through QDate validity. For example, "05.03.24 14:30" gives 5 March 2024 14:30,
// and "25:00" as the time gives an invalid result.
QDateTime CallDateTime(const QString& callDate, const QDate& today) {
    static const QRegularExpression form(
        QStringLiteral("^(\\d{2})\\.(\\d{2})(?:\\.(\\d{2}|\\d{4}))? (\\d{2}):(\\d{2})"));
    const QRegularExpressionMatch m = form.match(callDate);
    if (!m.hasMatch()) return {};
    const int day = m.captured(1).toInt();
    const int month = m.captured(2).toInt();
    const QTime time(m.captured(4).toInt(), m.captured(5).toInt());
    if (!time.isValid()) return {};
    const QString year = m.captured(3);
    if (!year.isEmpty()) {
        // A two-digit year is taken as 20yy: "99" becomes 2099, not 1999.
        const QDate date(year.size() == 2 ? 2000 + year.toInt() : year.toInt(), month, day);
        return date.isValid() ? QDateTime(date, time) : QDateTime();
    }
    // No year: the latest one that puts the call on or before today. Four years back reach a
    // 29 February; a day that no year has is not a date.
    for (int back = 0; back <= 4; ++back) {
        const QDate date(today.year() - back, month, day);
        if (date.isValid() && date <= today) return QDateTime(date, time);
    }
    return {};
}

QString CallDateShown(const QString& callDate, const QDate& today) {
    const QDateTime at = CallDateTime(callDate, today);
    // A text that does not parse is shown exactly as the handset sent it.
    return at.isValid() ? at.toString(QStringLiteral("dd.MM.yyyy hh:mm")) : callDate;
}

QString CallDateSortKey(const QString& callDate, const QDate& today) {
    const QDateTime at = CallDateTime(callDate, today);
    // '~' sorts after every digit, so unparsed texts come after all parsed keys and keep their own
    // order among themselves.
    return at.isValid() ? at.toString(QStringLiteral("yyyyMMddhhmm")) : QStringLiteral("~") + callDate;
}

QString CallsCsv(const CallHistoryTable& table, const std::vector<int>& rows, const base::TextSource& texts,
                 const QDate& today) {
    // A header line, then one CRLF line per requested row. Row numbers are positions in the full
    // table order, and out-of-range rows are skipped silently.
    QString csv = QStringLiteral("list,listName,position,number,name,date,service\r\n");
    for (const int row : rows) {
        if (row < 0 || row >= table.Count()) continue;
        const CallRow& call = table.At(row);
        const QDateTime at = CallDateTime(call.callDate, today);
        // Same year rule as the window, but written year first.
        const QString date = at.isValid() ? at.toString(QStringLiteral("yyyy-MM-dd hh:mm")) : call.callDate;
        csv += QStringList{QString::number(call.realCallType),
                           base::CsvField(CallListName(call.realCallType, texts)),
                           QString::number(call.position),
                           base::CsvField(call.num),
                           base::CsvField(call.name),
                           base::CsvField(date),
                           base::CsvField(call.callService)}
                   .join(QLatin1Char(',')) +
               QStringLiteral("\r\n");
    }
    return csv;
}

ResultCode ExportCallsToCsv(const CallHistoryTable& table, const std::vector<int>& rows,
                            const base::TextSource& texts, const QDate& today, const QString& path) {
    // QSaveFile writes to a temporary file and replaces `path` only on commit.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return rc::kFileWrite;
    const QByteArray bytes = CallsCsv(table, rows, texts, today).toUtf8();
    // A short write cancels the save, so commit is never reached and the old file stays.
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return rc::kFileWrite;
    }
    return file.commit() ? rc::kOk : rc::kFileWrite;
}

// When the phonebook is not ready, every name is cleared. Only rows whose name actually changes
// are updated, so observers get RowChanged just for those.
void RefreshCallNames(CallHistoryTable& table, const phonebook::PhonebookStore& phonebook) {
    const bool lookup = LookupReady(&phonebook);
    for (int r = 0; r < table.Count(); ++r) {
        CallRow row = table.At(r);
        const QString name = lookup ? Name(phonebook, row.num) : QString();
        if (name == row.name) continue;
        row.name = name;
        table.Update(r, row);
    }
}

ResultCode LocateCall(phone::Session& session, const CallRow& call, CallRow& found) {
    const int list = call.realCallType;
    std::vector<phone::CallLogEntry> entries;
    std::vector<int> skipped;
    // Generation 1 has no single-entry read and always reads the whole list.
    if (session.handsetGeneration != 1) {
        // The entry at the row's place first: one exchange when nothing has moved.
        phone::CallLogEntry entry;
        // The read makes its own attempts.
        const ResultCode result = phone::CallHistoryGetItem1(session, list, call.position, entry);
        // Compared after RowFromEntry, so cut number and date texts match the row's own. A failed
        // read or a different call at that place falls through to the full read.
        if (result == rc::kOk && SameCall(RowFromEntry(entry, list, session.texts), call)) {
            found = RowFromEntry(entry, list, session.texts);
            return rc::kOk;
        }
    }
    // `entries` and `skipped` are fresh, so only this read's results decide below.
    if (const ResultCode result = ReadList(session, list, entries, skipped); result != rc::kOk) return result;
    const CallRow* match = nullptr;
    CallRow candidate;
    for (const auto& entry : entries) {
        const CallRow row = RowFromEntry(entry, list, session.texts);
        if (!SameCall(row, call)) continue;
        // Prefer the entry at the row's own index: identical calls are interchangeable, but the
        // one the user saw is the one to take.
        if (match == nullptr || row.index == call.index) {
            candidate = row;
            match = &candidate;
        }
    }
    // When no entry matches but some could not be read, the call may be among them, so the result
    // is kBadAnswer rather than kCallNotOnPhone.
    if (match == nullptr) return skipped.empty() ? kCallNotOnPhone : rc::kBadAnswer;
    found = *match;
    return rc::kOk;
}

ResultCode DeleteCallRow(CallHistoryTable& table, phone::Session& session, int row) {
    if (row < 0 || row >= table.Count()) return rc::kBadParameter;
    const CallRow chosen = table.At(row);
    // Handsets need not number their entries as they did when the list was read (a call that came
    // in since, an entry deleted on the handset): the entry is read back first and deleted only
    // when it is the call the user chose.
    CallRow onPhone;
    if (const ResultCode located = LocateCall(session, chosen, onPhone); located != rc::kOk) return located;
    // Newer handsets delete by list and position, generation 1 by index. Both come from the
    // located entry, not from the possibly stale row.
    const bool perList = session.handsetGeneration != 1;
    const ResultCode result = Retry(session, 3, 100, [&] {
        return perList ? phone::CallHistoryDeleteItem1(session, onPhone.realCallType, onPhone.position)
                       : phone::CallHistoryDeleteItem(session, onPhone.index);
    });
    if (result != rc::kOk) return result;
    // The row is removed only after the handset delete succeeded. The other rows of its list keep
    // their old positions.
    table.Remove(row);
    return rc::kOk;
}

ResultCode RereadCallLists(CallHistoryTable& table, phone::Session& session, const std::vector<int>& lists) {
    // Names already in the table are kept by number, so rows read again need no phonebook lookup;
    // when rows of one number carry different names, the last one wins.
    std::map<QString, QString> names;
    for (int r = 0; r < table.Count(); ++r)
        if (!table.At(r).name.isEmpty()) names[table.At(r).num] = table.At(r).name;
    std::vector<CallRow> rows;
    ResultCode failure = rc::kOk;
    // The new table is rebuilt list by list in the order missed, received, dialled, so rows end up
    // grouped by list whatever their order before.
    for (int list = phone::kCallsMissed; list <= phone::kCallsDialled; ++list) {
        const bool reread = std::find(lists.begin(), lists.end(), list) != lists.end();
        std::vector<phone::CallLogEntry> entries;
        std::vector<int> skipped;
        // Lists not asked for are not read at all and count as kOk.
        const ResultCode result = reread ? ReadList(session, list, entries, skipped) : rc::kOk;
        if (!reread || result != rc::kOk) {
            // Not asked for, or not readable now: the rows stay as they were.
            if (result != rc::kOk) failure = result;
            for (int r = 0; r < table.Count(); ++r)
                if (table.At(r).realCallType == list) rows.push_back(table.At(r));
            continue;
        }
        // A list with unread entries still replaces its old rows with the entries read, but the
        // call reports kBadAnswer.
        if (!skipped.empty()) failure = rc::kBadAnswer;
        for (const auto& entry : entries) {
            CallRow row = RowFromEntry(entry, list, session.texts);
            if (const auto it = names.find(row.num); it != names.end()) row.name = it->second;
            rows.push_back(row);
        }
    }
    // The current row is kept by its position, not by its call, and clamped to the new count. An
    // empty table gives min(current, -1), which is -1.
    const int current = table.Current();
    table.Freeze();
    table.Close();
    table.Open();
    for (const CallRow& row : rows) table.Append(row);
    table.Unfreeze();
    table.SetCurrent(std::min(current, table.Count() - 1));
    return failure;
}

namespace {

// Shows why one call was not deleted; `failure` is what DeleteCallRow returned.
ResultCode ShowDeleteFailure(phone::Session& session, const CallRow& call, ResultCode failure) {
    // Any other failure is shown through ShowFailure and returned as it is; kCallNotOnPhone gets
    // its own message with the call's number and date and becomes kBadAnswer.
    if (failure != kCallNotOnPhone) {
        ShowFailure(session, failure);
        return failure;
    }
    std::string text = Wording(session.texts, "Звонок %1 (%2) не найден в телефоне: он не удалён.",
                               "The call %1 (%2) is no longer on the phone: it was not deleted.");
    Replace(text, "%1", call.num.toStdString());
    Replace(text, "%2", call.callDate.toStdString());
    ShowError(session, text);
    return rc::kBadAnswer;
}

// After deletes the handset's numbering is read again rather than guessed; a list that cannot be
// read again is reported.
void RereadAfterDeletes(CallHistoryTable& table, phone::Session& session, const std::vector<int>& lists) {
    // Nothing touched means nothing is read again and no message is shown.
    if (lists.empty()) return;
    const ResultCode result = RereadCallLists(table, session, lists);
    if (result != rc::kOk) ShowFailure(session, result);
}

}  // namespace

ResultCode DeleteCallRows(CallHistoryTable& table, phone::Session& session, const std::vector<int>& rows,
                          base::Progress& progress, bool ask) {
    if (table.Count() == 0 || rows.empty()) return rc::kOk;
    if (ask && !Ask(session, session.texts.Text(kResAskDelete, "Вы точно хотите удалить выбранные записи?")))
        return rc::kOk;
    // Rows are turned into ids first, because each successful delete removes a row and shifts the
    // rows after it.
    std::vector<int> ids;
    for (const int row : rows) {
        if (row >= 0 && row < table.Count()) ids.push_back(table.IdAt(row));
    }
    const int total = static_cast<int>(ids.size());
    progress.SetBar(total, 0);
    progress.SetLabels(session.texts.Text(kResDeleting), {});
    ResultCode last = rc::kOk;
    std::vector<int> touched;
    int done = 0;
    // The walk goes from the last selected row back to the first. A row whose id is gone is
    // skipped, and an abort ends the walk while the touched lists are still read again.
    for (int k = total - 1; k >= 0; --k) {
        if (progress.AbortRequested()) break;
        progress.SetLabels(session.texts.Text(kResDeleting), base::Format(session.texts, kResCount, k + 1, total));
        const int row = table.FindId(ids[static_cast<std::size_t>(k)]);
        if (row < 0) continue;
        table.SetCurrent(row);
        const CallRow call = table.At(row);
        const ResultCode result = DeleteCallRow(table, session, row);
        // The list is recorded whatever the delete returned, so a list whose delete failed is read
        // again as well.
        if (std::find(touched.begin(), touched.end(), call.realCallType) == touched.end())
            touched.push_back(call.realCallType);
        // The walk goes on after a failure; `last` keeps the failure of the latest row that
        // failed.
        if (result != rc::kOk) last = ShowDeleteFailure(session, call, result);
        progress.SetBar(total, ++done);
    }
    RereadAfterDeletes(table, session, touched);
    return last;
}

ResultCode DeleteAllCalls(CallHistoryTable& table, phone::Session& session, base::Progress& progress, bool ask) {
    if (table.Count() == 0) return rc::kOk;
    if (ask && !Ask(session, session.texts.Text(kResAskDeleteAll))) return rc::kOk;
    // The total is taken once, before any delete, and only feeds the progress bar.
    const int total = table.VisibleCount();
    progress.SetBar(total, 0);
    progress.SetLabels(session.texts.Text(kResDeleting), {});
    std::vector<int> touched;
    ResultCode failure = rc::kOk;
    for (int done = 0;;) {
        if (progress.AbortRequested()) break;
        // The last visible row is searched again each round, because a successful delete removes
        // it. The loop ends when no visible row is left, on an abort, or at the first failure.
        int row = table.Count() - 1;
        while (row >= 0 && !table.IsVisible(row)) --row;
        if (row < 0) break;
        progress.SetLabels(session.texts.Text(kResDeleting), base::Format(session.texts, kResCount, done + 1, total));
        table.SetCurrent(row);
        const CallRow call = table.At(row);
        // Recorded before the delete, so a list whose delete fails is read again too.
        if (std::find(touched.begin(), touched.end(), call.realCallType) == touched.end())
            touched.push_back(call.realCallType);
        const ResultCode result = DeleteCallRow(table, session, row);
        if (result != rc::kOk) {
            failure = ShowDeleteFailure(session, call, result);
            break;
        }
        progress.SetBar(total, ++done);
    }
    RereadAfterDeletes(table, session, touched);
    return failure;
}

}  // namespace hd::organizer
