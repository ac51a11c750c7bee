#include "organizer/CallHistory.h"

#include "phone/OrganizerCommands.h"
#include "phonebook/PhonebookStore.h"
#include "phonebook/Retry.h"

namespace hd::organizer {

using base::ResultCode;
namespace rc = base::rc;
using phonebook::Retry;
using phonebook::ShowFailure;

namespace {

constexpr int kResLoading = 69;
constexpr int kResAskDelete = 129;
constexpr int kResAskDeleteAll = 137;
constexpr int kResDeleting = 270;
constexpr int kResCount = 76;

bool LookupReady(const phonebook::PhonebookStore* phonebook) {
    return phonebook != nullptr && phonebook->contacts.IsOpen() && phonebook->contacts.Count() > 0 &&
           phonebook->numbers.IsOpen();
}

QString Name(const phonebook::PhonebookStore& phonebook, const QString& number) {
    QString name;
    return phonebook::LookupNameByNumber(phonebook, number, name) ? name.left(kNameLimit) : QString();
}

bool Ask(phone::Session& session, const std::string& text) {
    return session.prompter.Show({base::CaptionQuestion(session.texts), text, base::MessageIcon::Question,
                                  base::Buttons::YesNo, base::Answer::No}) == base::Answer::Yes;
}

}  // namespace

QString CallServiceText(int service, const base::TextSource& texts) {
    if (service < 1 || service > 3) return {};
    return QString::fromStdString(texts.Text(69 + service));
}

QString CallListName(int list, const base::TextSource& texts) {
    if (list < 1 || list > 3) return {};
    return QString::fromStdString(texts.Text(72 + list));
}

ResultCode LoadCallHistory(CallHistoryTable& table, phone::Session& session, const phonebook::PhonebookStore* phonebook,
                           const CallHistoryOptions& options, base::Progress& progress,
                           std::vector<ResultCode>* listResults) {
    if (listResults != nullptr) listResults->assign(3, rc::kOk);
    if (!options.connected) {
        phonebook::ShowNotConnected(session.prompter, session.texts);
        return rc::kNoPhone;
    }
    const bool lookup = LookupReady(phonebook);
    table.Freeze();
    table.Close();
    table.Open();
    if (options.callHistoryLoadMemory || !options.startupLoad) {
        progress.SetBar(0, 0);
        progress.SetLabels(session.texts.Text(kResLoading), {});
        for (int list = phone::kCallsMissed; list <= phone::kCallsDialled; ++list) {
            std::vector<phone::CallLogEntry> entries;
            const ResultCode result = Retry(session, 3, 100, [&] {
                return session.handsetGeneration == 1 ? phone::CallHistoryGetItems(session, list, entries)
                                                      : phone::CallHistoryGetItems1(session, list, entries);
            });
            if (listResults != nullptr) (*listResults)[static_cast<std::size_t>(list - 1)] = result;
            if (result != rc::kOk) {
                ShowFailure(session, result);
                continue;
            }
            for (const auto& entry : entries) {
                CallRow row;
                row.index = entry.index;
                row.realCallType = list;
                row.service = entry.service;
                row.position = entry.position;
                row.callService = CallServiceText(entry.service, session.texts);
                row.callDate = QString::fromStdString(entry.date).left(kCallDateLimit);
                row.num = QString::fromStdString(entry.number).left(kNumLimit);
                if (lookup) row.name = Name(*phonebook, row.num);
                table.Append(row);
            }
        }
    }
    table.Unfreeze();
    table.SetCurrent(table.Count() > 0 ? 0 : -1);
    return rc::kOk;
}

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

ResultCode DeleteCallRow(CallHistoryTable& table, phone::Session& session, int row) {
    if (row < 0 || row >= table.Count()) return rc::kBadParameter;
    const CallRow entry = table.At(row);
    const bool perList = session.handsetGeneration != 1;
    const ResultCode result = Retry(session, 3, 100, [&] {
        return perList ? phone::CallHistoryDeleteItem1(session, entry.realCallType, entry.index)
                       : phone::CallHistoryDeleteItem(session, entry.index);
    });
    if (result != rc::kOk) return result;
    table.Remove(row);
    for (int r = 0; r < table.Count(); ++r) {
        CallRow moved = table.At(r);
        const bool sameList = moved.realCallType == entry.realCallType;
        bool changed = false;
        if (moved.index > entry.index && (!perList || sameList)) {
            --moved.index;
            changed = true;
        }
        if (sameList && moved.position > entry.position) {
            --moved.position;
            changed = true;
        }
        if (changed) table.Update(r, moved);
    }
    return rc::kOk;
}

ResultCode DeleteCallRows(CallHistoryTable& table, phone::Session& session, const std::vector<int>& rows,
                          base::Progress& progress, bool ask) {
    if (table.Count() == 0 || rows.empty()) return rc::kOk;
    if (ask && !Ask(session, session.texts.Text(kResAskDelete, "Вы точно хотите удалить выбранные записи?")))
        return rc::kOk;
    std::vector<int> ids;
    for (const int row : rows) {
        if (row >= 0 && row < table.Count()) ids.push_back(table.IdAt(row));
    }
    const int total = static_cast<int>(ids.size());
    progress.SetBar(total, 0);
    progress.SetLabels(session.texts.Text(kResDeleting), {});
    ResultCode last = rc::kOk;
    int done = 0;
    for (int k = total - 1; k >= 0; --k) {
        if (progress.AbortRequested()) break;
        progress.SetLabels(session.texts.Text(kResDeleting), phonebook::Format(session.texts, kResCount, k + 1, total));
        const int row = table.FindId(ids[static_cast<std::size_t>(k)]);
        if (row < 0) continue;
        table.SetCurrent(row);
        const ResultCode result = DeleteCallRow(table, session, row);
        if (result != rc::kOk) {
            ShowFailure(session, result);
            last = result;
        }
        progress.SetBar(total, ++done);
    }
    return last;
}

ResultCode DeleteAllCalls(CallHistoryTable& table, phone::Session& session, base::Progress& progress, bool ask) {
    if (table.Count() == 0) return rc::kOk;
    if (ask && !Ask(session, session.texts.Text(kResAskDeleteAll))) return rc::kOk;
    const int total = table.VisibleCount();
    progress.SetBar(total, 0);
    progress.SetLabels(session.texts.Text(kResDeleting), {});
    for (int done = 0;; ) {
        if (progress.AbortRequested()) break;
        int row = table.Count() - 1;
        while (row >= 0 && !table.IsVisible(row)) --row;
        if (row < 0) break;
        progress.SetLabels(session.texts.Text(kResDeleting), phonebook::Format(session.texts, kResCount, done + 1, total));
        table.SetCurrent(row);
        const ResultCode result = DeleteCallRow(table, session, row);
        if (result != rc::kOk) {
            ShowFailure(session, result);
            return result;
        }
        progress.SetBar(total, ++done);
    }
    return rc::kOk;
}

}  // namespace hd::organizer
