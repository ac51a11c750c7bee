/*
 * Reads the phonebook from the handset into the contact and number tables. LoadPhonebookFromPhone
 * first selects each memory and reads its limits and used-cell count, and only after that clears
 * the tables. It then calls LoadPhonebookMemory for each memory to load, which reads cell after
 * cell and passes each read to AddReadEntries, where numbers join contacts by name. A read failure
 * inside a memory does not stop the load; it is recorded in store.loadComplete, store.loadFailure
 * and store.unreadCells. ReadMemoryInfo reads only the memory limits.
 */
#include "phonebook/PhonebookLoading.h"

#include "base/ResultText.h"
#include "base/UserDialogs.h"
#include "phone/PhonebookCommands.h"
#include "phone/SessionDialogs.h"
#include "phonebook/CellPrefetch.h"
#include "phonebook/PhonebookFile.h"

#include <algorithm>

namespace hd::phonebook {

using base::ResultCode;
namespace rc = base::rc;

namespace {

// A read result on which the loop steps on by one cell index without recording a failure.
constexpr int kCodeInvalidIndex = 40;

bool MemoryToLoad(const PhonebookStore& store, int memory) {
    // Outside the startup load every memory is read; at startup only the memories the store's
    // flags select are read.
    if (!store.startupLoad) return true;
    return memory == phone::kMemoryPhone ? store.loadMemory : store.loadSim;
}

}  // namespace

void AddReadEntries(PhonebookStore& store, int memory, const std::vector<phone::PhonebookEntry>& entries) {
    if (entries.empty()) return;
    const phone::PhonebookEntry& first = entries.front();
    const QString name = QString::fromStdString(first.name);
    // An entry counts as a number only when its number is non-empty and its kind is not -1; any
    // other entry adds nothing to the number table.
    auto holdsNumber = [](const phone::PhonebookEntry& e) { return !e.number.empty() && e.kind != -1; };
    // A cell with a name and no number stays a contact of its own, and cells with numbers do not
    // join it: its cell is the contact's own, which deleting the contact deletes.
    const bool bare = std::none_of(entries.begin(), entries.end(), holdsNumber);
    // Otherwise the numbers join a contact of the same name in the same memory. For example, SIM
    // cells 5 "Ann" 123 and 9 "Ann" 456 end as one contact with two number rows.
    int row = bare ? -1 : store.contacts.FindByName(memory, name);
    // A same-name contact without numbers is a bare cell, so the search goes on for one that has
    // numbers, and a new contact is made when none does.
    if (row >= 0 && store.numbers.RowsOf(store.contacts.At(row).id).empty()) {
        row = -1;
        for (int r = 0; r < store.contacts.Count() && row < 0; ++r) {
            const Contact& c = store.contacts.At(r);
            if (c.mediaType == memory && c.name == name && !store.numbers.RowsOf(c.id).empty()) row = r;
        }
    }
    Contact contact;
    if (row >= 0) {
        contact = store.contacts.At(row);
    } else {
        // A new contact takes the first entry's index and a fresh id; a joined contact keeps its
        // own index and id.
        contact.index = first.index;
        contact.id = store.TakeContactId();
    }
    contact.name = name;
    contact.mediaType = memory;
    // The number format of the latest read overwrites the contact's.
    contact.numFormat = first.numberType;
    for (const auto& entry : entries) {
        if (entry.number.empty() || entry.kind == -1) continue;
        NumberRow number;
        number.id = contact.id;
        number.num = QString::fromStdString(entry.number);
        number.type = entry.kind;
        number.index = entry.index;
        number.mediaType = memory;
        number.numFormat = entry.numberType;
        store.numbers.Append(number);
        if (QString* column = contact.KindColumn(entry.kind)) *column = number.num;
    }
    if (row >= 0) {
        store.contacts.Update(row, contact);
    } else {
        store.contacts.Append(contact);
    }
}

ResultCode LoadPhonebookMemory(PhonebookStore& store, phone::Session& session, int memory,
                               const phone::PhonebookMemoryState& state, base::Progress& progress) {
    // Selection and memory state are each tried three times. A failure of either is the only way
    // this function returns anything other than kOk.
    ResultCode result = phone::Retry(session, 3, 100, [&] { return phone::SelectMedia(session, memory); });
    phone::PhonebookMemoryState selected;
    if (result == rc::kOk)
        result =
            phone::Retry(session, 3, 100, [&] { return phone::GetSelectedMediaState(session, selected); });
    if (result != rc::kOk) return result;

    // Multi-number cells are read with the phone memory's length limits, which
    // LoadPhonebookFromPhone or ReadMemoryInfo fill in.
    const bool multiNumberCells = session.handsetGeneration == 2 && memory == phone::kMemoryPhone;
    const auto& info = session.phonebookInfo[phone::kMemoryPhone];
    // The cell index the next read starts from. A read can return a later occupied cell, so this
    // follows the cell actually returned and not k.
    int next = 1;
    std::vector<phone::PhonebookEntry> list;
    // Only the first failure is kept in loadFailure; later ones only clear loadComplete.
    auto stoppedShort = [&](ResultCode code) {
        store.loadComplete = false;
        if (store.loadFailure == rc::kOk) store.loadFailure = code;
    };
    // ReadMode auto: the cells come in ranges where the handset takes them.
    CellPrefetch prefetch;
    // Prefetching is started once for the whole memory. Cells it already holds are taken from it
    // below, and the others are read one at a time with retries.
    prefetch.Read(session, memory, state.used, progress);
    // k counts used cells, not indices. For example, with 3 used at cells 2, 5 and 9, reads from
    // 1, 3 and 6 return 2, 5 and 9.
    for (int k = 0; k < state.used; ++k) {
        // An abort is honoured only while no prefetch is pending.
        if (progress.AbortRequested() && !prefetch.Pending()) {
            stoppedShort(rc::kOk);  // aborted: incomplete, with no failure of its own
            break;
        }
        progress.SetLabels({}, base::Format(session.texts, 76, k + 1, state.used));
        // Starts at `next`, so a read that fails without reporting a cell leaves it there.
        int reached = next;
        result = prefetch.Take(next, list) ? rc::kOk : phone::Retry(session, 3, 100, [&] {
            list.clear();
            return multiNumberCells
                       ? phone::GetEntryInfo1(session, next, list, info.maxNumberLength, info.maxTextLength, &reached)
                       : phone::GetEntryInfo(session, next, list, &reached);
        });
        // A failed read counts as one of the used cells, so the bar still ends full.
        progress.SetBar(state.used, k + 1);
        if (result != rc::kOk || list.empty()) {
            // This code uses up one of the used-cell slots but marks no failure and records no
            // unread cell.
            if (result == kCodeInvalidIndex) {
                ++next;
                continue;
            }
            // The cell that failed is passed by: reading from `next` again would reach it again,
            // and every contact after it would stay unread.
            next = std::max(next, reached) + 1;
            store.unreadCells.emplace_back(memory, reached);
            // An empty answer that came with kOk counts as a bad answer.
            const ResultCode failure = result == rc::kOk ? rc::kBadAnswer : result;
            stoppedShort(failure);
            // Cancel ends this memory with what was read so far; OK goes on with the next cell.
            if (phone::ShowFailure(session, failure, base::Buttons::OkCancel) == base::Answer::Cancel) break;
            continue;
        }
        next = list.front().index + 1;
        AddReadEntries(store, memory, list);
        // After the last cell no abort check is needed, since the loop ends anyway.
        if (progress.AbortRequested() && k + 1 < state.used && !prefetch.Pending()) {
            stoppedShort(rc::kOk);  // aborted: incomplete, with no failure of its own
            break;
        }
    }
    // Read failures have already been recorded through stoppedShort, so the caller gets kOk.
    return rc::kOk;
}

ResultCode ReadMemoryInfo(PhonebookStore& store, phone::Session& session) {
    // A file has no handset limits to read, so the 99-byte limit of its fields is used instead.
    if (store.phonebookFromFile) {
        for (auto& info : session.phonebookInfo) {
            info.maxNumberLength = 99;
            info.maxTextLength = 99;
        }
        return rc::kOk;
    }
    for (const int memory : {phone::kMemoryPhone, phone::kMemorySim}) {
        ResultCode result = phone::Retry(session, 3, 0, [&] { return phone::SelectMedia(session, memory); });
        // A selection failure returns without a message, while an info failure is shown first.
        if (result != rc::kOk) return result;
        result = phone::Retry(session, 3, 0,
                              [&] { return phone::GetMediaInfo(session, session.phonebookInfo[memory]); });
        if (result != rc::kOk) {
            phone::ShowFailure(session, result);
            return result;
        }
    }
    return rc::kOk;
}

ResultCode LoadPhonebookFromPhone(PhonebookStore& store, phone::Session& session, base::Progress& progress) {
    // An edited file is offered for saving before its tables can be replaced, whether or not a
    // phone is connected.
    if (store.phonebookFromFile && store.phonebookModified)
        OfferSavePhonebook(store, session.handsetModel, session.prompter, session.texts, progress);
    if (!store.connected) {
        base::ShowNotConnected(session.prompter, session.texts);
        return rc::kNoPhone;
    }
    progress.SetBar(0, 0);
    progress.SetLabels(session.texts.Text(57), {});
    // The load state is reset here. Afterwards, LoadPhonebookMemory and the abort path only clear
    // loadComplete or set a first failure.
    store.loadComplete = true;
    store.loadFailure = rc::kOk;
    store.unreadCells.clear();

    phone::PhonebookMemoryState states[2];
    int total = 0;
    // The limits and states of both memories are read before ClearTables, so a failure here
    // returns with the old tables still in place.
    for (const int memory : {phone::kMemoryPhone, phone::kMemorySim}) {
        ResultCode result = phone::Retry(session, 3, 0, [&] { return phone::SelectMedia(session, memory); });
        if (result == rc::kOk)
            result = phone::Retry(
                session, 3, 0, [&] { return phone::GetMediaInfo(session, session.phonebookInfo[memory]); });
        if (result == rc::kOk)
            result = phone::Retry(session, 3, 0,
                                  [&] { return phone::GetSelectedMediaState(session, states[memory]); });
        if (result != rc::kOk) {
            phone::ShowFailure(session, result);
            return result;
        }
        // Only memories that will be loaded count toward the bar.
        if (MemoryToLoad(store, memory)) total += states[memory].used;
    }
    store.memoryInfoRead = true;

    progress.SetBar(total, 0);
    store.contacts.Freeze();
    store.numbers.Freeze();
    store.ClearTables();
    // The bar counts across both memories; LoadPhonebookMemory reports only its own progress.
    struct Offset final : base::Progress {
        base::Progress& inner;
        int total;
        int base = 0;
        Offset(base::Progress& p, int t) : inner(p), total(t) {}
        void SetLabels(const std::string& step, const std::string& counts) override { inner.SetLabels(step, counts); }
        // For example, with 120 used in the phone and 30 on the SIM the total is 150, and
        // SetBar(30, 10) while reading the SIM shows 130 of 150.
        void SetBar(int, int done) override {
            inner.SetBar(total, base + done);
        }
        bool AbortRequested() override { return inner.AbortRequested(); }
    } bar(progress, total);

    // Reached only on a selection or state failure in LoadPhonebookMemory. The tables, already
    // cleared, are closed and unfrozen, and the code becomes loadFailure.
    auto fail = [&](ResultCode code) {
        store.loadComplete = false;
        store.loadFailure = code;
        store.contacts.Close();
        store.numbers.Close();
        store.contacts.Unfreeze();
        store.numbers.Unfreeze();
        return code;
    };
    bool aborted = false;
    for (const int memory : {phone::kMemoryPhone, phone::kMemorySim}) {
        if (!MemoryToLoad(store, memory)) continue;
        if (aborted) {
            // A memory due to be loaded after an abort is skipped, but it still marks the load
            // incomplete.
            store.loadComplete = false;  // a memory left unread after an abort
            continue;
        }
        progress.SetLabels(session.texts.Text(memory == phone::kMemoryPhone ? 58 : 59), {});
        const ResultCode result = LoadPhonebookMemory(store, session, memory, states[memory], bar);
        if (result != rc::kOk) return fail(result);
        // The next memory's bar continues from the count of cells this one had in use, whether or
        // not they were read.
        bar.base += states[memory].used;
        // An abort inside LoadPhonebookMemory ends only that memory; this flag carries it over to
        // the next one.
        aborted = progress.AbortRequested();
    }
    store.contacts.Unfreeze();
    store.numbers.Unfreeze();
    store.contacts.SetCurrent(store.contacts.First());
    RefreshNamesFromPhonebook(store);
    store.viewTitle = QString::fromStdString(session.texts.Text(32));
    // The tables now hold the phone's contacts, so both file flags are cleared.
    store.phonebookFromFile = false;
    store.phonebookModified = false;
    if (store.onLoaded) store.onLoaded();
    return rc::kOk;
}

}  // namespace hd::phonebook
