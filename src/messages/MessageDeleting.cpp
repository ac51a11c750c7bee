/*
 * Deletes messages on the handset and then from the SMSData table: either one message with all its
 * parts, or every row that passes the memory filter. Each operation asks first and selects the
 * message memory on the handset before deleting. A table row is removed only after the handset has
 * deleted it. The first failure is shown and returned, and the rows not yet reached stay in place.
 */
#include "messages/MessageDeleting.h"

#include "base/UserDialogs.h"
#include "phone/MessageCommands.h"
#include "phone/SessionDialogs.h"

namespace hd::messages {
namespace {

using base::ResultCode;
namespace rc = base::rc;

constexpr int kAttempts = 3;
constexpr int kPauseMs = 100;

// Yes/No question with No as the default; anything but an explicit Yes counts as No.
bool Ask(phone::Session& session, int resource) {
    base::Message m;
    m.caption = base::CaptionQuestion(session.texts);
    m.text = session.texts.Text(resource);
    m.icon = base::MessageIcon::Question;
    m.buttons = base::Buttons::YesNo;
    m.defaultAnswer = base::Answer::No;
    return session.prompter.Show(m) == base::Answer::Yes;
}

// The counts SMSSelectMedia fills are not needed here and are discarded.
ResultCode Select(phone::Session& session, int memory) {
    phone::MessageMemoryCounts counts;
    return phone::Retry(session, kAttempts, kPauseMs, [&] { return phone::SMSSelectMedia(session, memory, counts); });
}

ResultCode DeleteOnPhone(phone::Session& session, int index) {
    return phone::Retry(session, kAttempts, kPauseMs, [&] { return phone::SMSDelete(session, index); });
}

}  // namespace

ResultCode DeleteMessage(MessageStore& store, phone::Session& session, int row, base::Progress& progress) {
    // An empty table or a row outside it does nothing and asks nothing.
    if (store.sms.Count() == 0 || row < 0 || row >= store.sms.Count()) return rc::kOk;
    if (!Ask(session, 129)) return rc::kOk;
    const SmsRow like = store.sms.At(row);
    ResultCode result = Select(session, like.mediaType);
    if (result != rc::kOk) {
        phone::ShowFailure(session, result);
        return result;
    }
    // The rows to delete, named by memory and index: rows move as earlier ones are removed.
    std::vector<std::pair<int, int>> parts;  // part number, slot index
    // partRows holds one entry per part number, with a negative entry for a part not in the table;
    // such parts get no pair, so only parts that were found are deleted.
    const std::vector<int> partRows = store.sms.MessageParts(row);
    for (std::size_t k = 0; k < partRows.size(); ++k)
        if (partRows[k] >= 0) parts.emplace_back(static_cast<int>(k) + 1, store.sms.At(partRows[k]).index);
    // total counts missing parts too, so progress shows part numbers against the full part total;
    // max keeps the first label's total at least 1.
    const int total = static_cast<int>(partRows.size());
    progress.SetLabels(session.texts.Text(152), base::Format(session.texts, 76, 1, std::max(total, 1)));
    // With fewer than two entries the message is deleted by its own slot and its own row.
    if (total < 2) {
        result = DeleteOnPhone(session, like.index);
        if (result != rc::kOk) {
            phone::ShowFailure(session, result);
            return result;
        }
        store.sms.Remove(row);
        return rc::kOk;
    }
    for (const auto& [part, index] : parts) {
        result = DeleteOnPhone(session, index);
        if (result != rc::kOk) {
            phone::ShowFailure(session, result);
            return result;
        }
        // Earlier removals have shifted the row numbers, so the row is found again by memory and
        // slot index.
        for (int at = 0; at < store.sms.Count(); ++at) {
            if (store.sms.At(at).mediaType == like.mediaType && store.sms.At(at).index == index) {
                store.sms.Remove(at);
                break;
            }
        }
        progress.SetLabels(session.texts.Text(152), base::Format(session.texts, 76, part, total));
        progress.SetBar(total, part);
    }
    return rc::kOk;
}

ResultCode DeleteAllMessages(MessageStore& store, phone::Session& session, base::Progress& progress) {
    if (store.sms.Count() == 0) return rc::kOk;
    if (!Ask(session, 153)) return rc::kOk;
    const int total = static_cast<int>(store.sms.VisibleRows().size());
    progress.SetLabels(session.texts.Text(152), base::Format(session.texts, 76, 1, total));
    // -1 matches no memory, so the first visible row always selects its memory; after that a
    // select is sent only when the memory changes, e.g. rows SIM, SIM, phone give two selects.
    int selected = -1;
    int done = 0;
    int row = 0;
    while (row < store.sms.Count()) {
        if (!store.sms.IsVisible(row)) {
            ++row;
            continue;
        }
        const SmsRow current = store.sms.At(row);
        ResultCode result = rc::kOk;
        if (current.mediaType != selected) {
            result = Select(session, current.mediaType);
            if (result != rc::kOk) {
                phone::ShowFailure(session, result);
                return result;
            }
            selected = current.mediaType;
        }
        result = DeleteOnPhone(session, current.index);
        if (result != rc::kOk) {
            phone::ShowFailure(session, result);
            return result;
        }
        // Removing the row shifts the next one into the same position, so row is not advanced
        // here.
        store.sms.Remove(row);
        ++done;
        progress.SetLabels(session.texts.Text(152), base::Format(session.texts, 76, done, total));
        progress.SetBar(total, done);
    }
    return rc::kOk;
}

}  // namespace hd::messages
