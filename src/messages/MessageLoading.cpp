/*
 * Reads the messages of the handset's phone and SIM memories into the SMSData table and fills each
 * row's contact name from the phonebook. LoadMessages initialises SMS, counts both memories, then
 * reopens and freezes the table. It then calls LoadMessagesFromMemory for each chosen memory,
 * which selects that memory and reads one message per pass, converting each record with
 * RowFromRecord. A load that stops short is recorded in the store's loadComplete and loadFailure.
 */
#include "messages/MessageLoading.h"

#include "base/UserDialogs.h"
#include "phone/MessageCommands.h"
#include "phone/SessionDialogs.h"

namespace hd::messages {
namespace {

using base::ResultCode;
namespace rc = base::rc;

constexpr int kAttempts = 3;
constexpr int kPauseMs = 100;

QString FromUtf8(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

}  // namespace

// Each string of the record is decoded as UTF-8; the memory is the one the caller read from.
SmsRow RowFromRecord(const phone::MessageRecord& r, int memory) {
    SmsRow row;
    row.index = r.index;
    row.status = FromUtf8(r.status);
    row.num = FromUtf8(r.address);
    row.mediaType = memory;
    row.smsDate = FromUtf8(r.timeStamp);
    row.smsFlags = r.firstOctet;
    row.messageType = r.protocolId;
    row.flags = r.dcs;
    row.smscNum = FromUtf8(r.serviceCentre);
    row.body = FromUtf8(r.body);
    row.visible = r.visible;
    row.partId = r.reference;
    row.partNo = r.partNumber;
    row.partTotal = r.partTotal;
    row.rawData = QByteArray(reinterpret_cast<const char*>(r.raw.data()), static_cast<qsizetype>(r.raw.size()));
    row.isEms = r.isEms;
    row.deliveryReport = r.deliveryReport;
    return row;
}

void RefreshMessageNames(MessageStore& store) {
    // Names are looked up only when a phonebook is attached, both its tables are open and it has
    // contacts; otherwise every name is cleared. Only rows whose name actually changes are written
    // back with Update.
    const bool lookup = store.phonebook != nullptr && store.phonebook->contacts.IsOpen() &&
                        store.phonebook->numbers.IsOpen() && store.phonebook->contacts.Count() > 0;
    for (int i = 0; i < store.sms.Count(); ++i) {
        SmsRow row = store.sms.At(i);
        QString name;
        if (lookup && !phonebook::LookupNameByNumber(*store.phonebook, row.num, name)) name.clear();
        if (name != row.name) {
            row.name = name;
            store.sms.Update(i, row);
        }
    }
}

ResultCode LoadMessagesFromMemory(MessageStore& store, phone::Session& session, int memory,
                                  const phone::MessageMemoryCounts& counts, base::Progress& progress) {
    phone::MessageMemoryCounts selected;
    // The counts reported here are not used: the pass count and the search bound come from
    // `counts`, measured by LoadMessages.
    const ResultCode selectResult = phone::Retry(session, kAttempts, kPauseMs, [&] {
        return phone::SMSSelectMedia(session, memory, selected);
    });
    if (selectResult != rc::kOk) return selectResult;
    const bool lookup = store.phonebook != nullptr && store.phonebook->contacts.IsOpen() &&
                        store.phonebook->numbers.IsOpen() && store.phonebook->contacts.Count() > 0;
    const int used = counts.readUsed;
    // highest bounds the search for the next slot and is at least the used count, e.g. total 20
    // and used 25 give 25.
    const int highest = std::max<int>(counts.readTotal, used);
    const bool secondGeneration = session.handsetGeneration == 2;
    int next = 1;
    auto stoppedShort = [&](ResultCode code) {
        store.loadComplete = false;
        // stoppedShort keeps only the first reason in loadFailure.
        if (store.loadFailure == rc::kOk) store.loadFailure = code;
    };
    // One pass per used slot: each read starts at `next`, finds the next filled slot up to highest
    // and returns its index, so next then moves past it.
    for (int pass = 1; pass <= used; ++pass) {
        if (progress.AbortRequested()) {
            stoppedShort(rc::kUnexpected);
            break;
        }
        progress.SetLabels({}, base::Format(session.texts, 76, pass, used));
        phone::MessageRecord record;
        int index = next;
        ResultCode result = rc::kOk;
        // Up to three attempts with 100 ms between them; a not-found answer is final and is not
        // retried.
        for (int attempt = 0; attempt < kAttempts; ++attempt) {
            index = next;
            result = secondGeneration ? phone::SMSGetEntryInfo1(session, index, highest, record)
                                      : phone::SMSGetEntryInfo(session, index, highest, record);
            if (result == rc::kOk || result == rc::kSmsNotFound) break;
            if (attempt + 1 < kAttempts) session.link.Sleep(kPauseMs);
        }
        // Nothing is left up to the highest index (the used count was too high): every message
        // there is was read, and further passes would find nothing either.
        if (result == rc::kSmsNotFound) break;
        if (result != rc::kOk) {
            stoppedShort(result);
            // OK skips past the failing slot and goes on; Cancel ends this memory's read. Either
            // way the load stays marked incomplete.
            if (
                phone::ShowFailure(session, result, base::Buttons::OkCancel) == base::Answer::Cancel) {
                break;
            }
            // Past the slot that failed, not past the slot the read started from: the reads
            // before it skipped only empty slots.
            next = index + 1;
            continue;
        }
        next = index + 1;
        SmsRow row = RowFromRecord(record, memory);
        QString name;
        if (lookup && phonebook::LookupNameByNumber(*store.phonebook, row.num, name)) row.name = name;
        store.sms.Append(row);
        progress.SetBar(used, pass);
        // Abort is checked again after each stored row, except after the last pass, where nothing
        // is left to skip.
        if (progress.AbortRequested() && pass < used) {
            stoppedShort(rc::kUnexpected);
            break;
        }
    }
    // kOk even when reading stopped short: only a failed memory selection is returned as an error.
    return rc::kOk;
}

ResultCode LoadMessages(MessageStore& store, phone::Session& session, base::Progress& progress) {
    if (!store.connected) {
        base::ShowNotConnected(session.prompter, session.texts);
        return rc::kNoPhone;
    }
    progress.SetBar(0, 0);
    progress.SetLabels(session.texts.Text(57), {});
    // The load state is reset before anything is sent, so a previous load's failure does not carry
    // over.
    store.loadComplete = true;
    store.loadFailure = rc::kOk;
    store.unreadMemories.clear();
    ResultCode result = phone::Retry(session, kAttempts, 0, [&] { return phone::InitSMS(session); });
    if (result != rc::kOk) {
        store.loadComplete = false;
        store.loadFailure = result;
        phone::ShowFailure(session, result);
        return result;
    }
    phone::MessageMemoryCounts phoneCounts;
    phone::MessageMemoryCounts simCounts;
    // A memory that cannot be counted (a phone without a SIM card) is reported and left out; the
    // other one is still read. The load is then incomplete.
    bool countable[2] = {false, false};
    ResultCode countFailure = rc::kOk;
    for (const int memory : {phone::kMessageMemoryPhone, phone::kMessageMemorySim}) {
        auto& counts = memory == phone::kMessageMemoryPhone ? phoneCounts : simCounts;
        result = phone::Retry(session, kAttempts, 0, [&] { return phone::SMSSelectMedia(session, memory, counts); });
        if (result == rc::kOk) {
            // countable is indexed by the memory value itself.
            countable[memory] = true;
            continue;
        }
        countFailure = result;
        store.loadComplete = false;
        store.loadFailure = result;
        store.unreadMemories.push_back(memory);
    }
    if (!countable[phone::kMessageMemoryPhone] && !countable[phone::kMessageMemorySim]) {
        phone::ShowFailure(session, countFailure);
        return countFailure;
    }
    if (countFailure != rc::kOk) phone::ShowFailure(session, countFailure);
    // At the startup load only memories enabled by loadMemory or loadSim are read; any other load
    // reads every memory that could be counted.
    const bool loadPhone = countable[phone::kMessageMemoryPhone] && (store.loadMemory || !store.startupLoad);
    const bool loadSim = countable[phone::kMessageMemorySim] && (store.loadSim || !store.startupLoad);
    int total = 0;
    if (loadPhone) total += phoneCounts.readUsed;
    if (loadSim) total += simCounts.readUsed;
    progress.SetBar(total, 0);

    // Close and Open empty the table of a previous load, and Freeze holds it while rows are
    // appended. The memory filter is switched off, keeping its memory.
    store.sms.Close();
    store.sms.Open();
    store.sms.Freeze();
    store.sms.SetMessageMemoryFilter(false, store.sms.FilterMemory());
    auto fail = [&](ResultCode code, bool show) {
        store.loadComplete = false;
        store.loadFailure = code;
        store.sms.Unfreeze();
        // With keepPartialLoad the rows read so far stay in the table; otherwise it is closed.
        if (!store.keepPartialLoad) store.sms.Close();
        if (show) phone::ShowFailure(session, code);
        return code;
    };
    if (loadPhone) {
        progress.SetLabels(session.texts.Text(66), {});
        result = LoadMessagesFromMemory(store, session, phone::kMessageMemoryPhone, phoneCounts, progress);
        // The phone memory's failure is returned without a further message; the SIM memory's
        // failure is shown.
        if (result != rc::kOk) return fail(result, false);
    }
    if (loadSim) {
        progress.SetLabels(session.texts.Text(67), {});
        result = LoadMessagesFromMemory(store, session, phone::kMessageMemorySim, simCounts, progress);
        if (result != rc::kOk) return fail(result, true);
    }
    store.sms.Unfreeze();
    store.sms.SetCurrent(store.sms.First());
    return rc::kOk;
}

}  // namespace hd::messages
