/*
 * Reads the handset's organizer into a ScheduleTable, converts between handset items and rows, and
 * saves or deletes items. OlderOrganizer (the model's organizerVariant 1) picks between two
 * command sets. The older list is read whole, takes every item with one add command, and deletes
 * with the note kind at index minus one. The newer one is scanned slot by slot and writes tasks
 * and anniversaries with separate commands. Saving checks the draft and the text's conversion
 * before anything is written, writes the new item before deleting the old one, and on a full
 * memory offers ReplaceInPlace.
 */
#include "organizer/Schedule.h"

#include "base/UserDialogs.h"
#include "phone/OrganizerCommands.h"
#include "phone/PhoneText.h"
#include "phone/PhonebookCommands.h"
#include "phone/SessionDialogs.h"

namespace hd::organizer {

using base::ResultCode;
namespace rc = base::rc;
using phone::Retry;
using phone::ShowFailure;

namespace {

// Resource numbers of texts asked of base::TextSource.
constexpr int kResLoading = 68;
constexpr int kResAskDelete = 142;
constexpr int kResDeleting = 270;
constexpr int kResCount = 76;
// Shown by SaveScheduleItem when the row being edited is no longer found by its id.
constexpr const char* kRowGone = "Не найдена запись в базе. Возможно, заметка была удалена";
// "+CME ERROR: 20", memory full, as a result code.
constexpr ResultCode kMemoryFull = 20 + rc::kCmeBase;
// ReplaceInPlace: the new item could not be written, the old one was written back.
constexpr ResultCode kRestored = -3;

// The variant comes from the session's model; every branch between the two command sets below goes
// through this test.
bool OlderOrganizer(const phone::Session& session) { return session.Model().organizerVariant == 1; }

// Texts of this program without a resource number: Russian built in, English with a language file.
std::string Wording(const base::TextSource& texts, const char* russian, const char* english) {
    return texts.LanguageLoaded() ? english : russian;
}

void ShowError(phone::Session& session, const std::string& text) {
    session.prompter.Show({base::CaptionError(session.texts), text, base::MessageIcon::Error, base::Buttons::Ok,
                           base::Answer::Ok});
}

// Day and month are padded to two digits and the year is not: 5, 3, 2024 gives "05.03.2024".
QString DateText(int day, int month, int year) {
    return QString("%1.%2.%3").arg(day, 2, 10, QChar('0')).arg(month, 2, 10, QChar('0')).arg(year);
}

// Without a prompter, conversion errors are dropped; the save path passes nullptr.
void ShowConversionError(base::Prompter* prompter, const QString& what) {
    if (prompter != nullptr) prompter->ShowException(what.toStdString());
}

}  // namespace

// 30 December 1899 is what an unreadable date becomes; CanSave refuses a draft carrying it.
QDate ZeroDate() { return QDate(1899, 12, 30); }

// Empty when the row has no alarm, whatever alarmTime holds.
QString RealTime(const ScheduleRow& row) { return row.alarm ? row.alarmTime.toString("hh:mm") : QString(); }

// Invalid dates and times are replaced (ZeroDate, 00:00) and reported one by one. An invalid
// creation date becomes ZeroDate at midnight without a message.
ScheduleRow RowFromItem(const phone::OrganizerItem& item, base::Prompter* showErrors) {
    ScheduleRow row;
    row.index = item.index;
    row.schedDate = QDate(item.year, item.month, item.day);
    if (!row.schedDate.isValid()) {
        row.schedDate = ZeroDate();
        ShowConversionError(showErrors, "'" + DateText(item.day, item.month, item.year) + "' is not a valid date");
    }
    row.schedTime = QTime(item.hour, item.minute);
    if (!row.schedTime.isValid()) {
        row.schedTime = QTime(0, 0);
        ShowConversionError(showErrors, QString("'%1:%2' is not a valid time").arg(item.hour).arg(item.minute));
    }
    row.alarmTime = QTime(item.alarmHour, item.alarmMinute);
    if (!row.alarmTime.isValid()) {
        row.alarmTime = QTime(0, 0);
        ShowConversionError(showErrors,
                            QString("'%1:%2' is not a valid time").arg(item.alarmHour).arg(item.alarmMinute));
    }
    const QDate created(item.secondYear, item.secondMonth, item.secondDay);
    row.crDate = QDateTime(created.isValid() ? created : ZeroDate(), QTime(0, 0));
    row.alarm = item.alarm != 0;
    row.body = QString::fromStdString(item.text).left(kBodyLimit);
    row.type = item.kind;
    return row;
}

ResultCode LoadSchedule(ScheduleTable& table, phone::Session& session, const ScheduleOptions& options,
                        base::Progress& progress, bool* complete) {
    // Reports complete unless the newer scan says otherwise, including when the read is skipped or
    // fails.
    if (complete != nullptr) *complete = true;
    if (!options.connected) {
        base::ShowNotConnected(session.prompter, session.texts);
        return rc::kNoPhone;
    }
    // Frozen so that observers see one reset when the table thaws, not one insert per item.
    table.Freeze();
    table.Close();
    table.Open();
    // Only the start-up load with "ScheduleLoadMemory" off skips the read, leaving the table open
    // and empty.
    if (options.scheduleLoadMemory || !options.startupLoad) {
        progress.SetBar(0, 0);
        progress.SetLabels(session.texts.Text(kResLoading), {});
        std::vector<phone::OrganizerItem> items;
        bool whole = true;
        // The slot scan of the newer organizer shows its progress and stops on the abort button.
        const phone::SlotScanCallback onSlot = [&](int done, int used) {
            progress.SetBar(used, done);
            return progress.AbortRequested();
        };
        // The older command is not given `whole`, so it stays true there.
        const ResultCode result = Retry(session, 3, 100, [&] {
            return OlderOrganizer(session) ? phone::ScheduleGetItems(session, items)
                                           : phone::ScheduleGetItems1(session, items, &whole, onSlot);
        });
        // On failure the table is left closed and thawed, so views get one reset and IsOpen is
        // false.
        if (result != rc::kOk) {
            table.Close();
            table.Unfreeze();
            ShowFailure(session, result);
            return result;
        }
        for (const auto& item : items) table.Append(RowFromItem(item, &session.prompter));
        // Items read before an abort or unread slots are still shown; `complete` tells the caller
        // they are not all.
        if (!whole) {
            if (complete != nullptr) *complete = false;
            ShowError(session, Wording(session.texts,
                                       "Не все записи органайзера удалось прочитать: показаны только прочитанные.",
                                       "Not every organizer item could be read: only the items read are shown."));
        }
    }
    table.Unfreeze();
    table.SetCurrent(table.Count() > 0 ? 0 : -1);
    return rc::kOk;
}

// A draft needs a valid date other than ZeroDate and a non-empty text.
bool CanSave(const ScheduleDraft& draft) {
    return draft.date.isValid() && draft.date != ZeroDate() && !draft.text.isEmpty();
}

// Invalid times go out as 00:00. Fields are narrowed to the item's byte and word widths, and the
// text is cut to kBodyLimit characters before conversion.
phone::OrganizerItem WriteRecord(int kind, const QDate& date, const QTime& time, bool alarm, const QTime& alarmTime,
                                 const QDate& created, const QString& text) {
    phone::OrganizerItem item;
    item.day = static_cast<std::uint8_t>(date.day());
    item.month = static_cast<std::uint8_t>(date.month());
    item.year = static_cast<std::uint16_t>(date.year());
    const QTime at = time.isValid() ? time : QTime(0, 0);
    const QTime alarmAt = alarmTime.isValid() ? alarmTime : QTime(0, 0);
    item.hour = static_cast<std::uint8_t>(at.hour());
    item.minute = static_cast<std::uint8_t>(at.minute());
    item.alarmHour = static_cast<std::uint8_t>(alarmAt.hour());
    item.alarmMinute = static_cast<std::uint8_t>(alarmAt.minute());
    item.secondDay = static_cast<std::uint8_t>(created.day());
    item.secondMonth = static_cast<std::uint8_t>(created.month());
    item.secondYear = static_cast<std::uint16_t>(created.year());
    item.alarm = alarm ? 1 : 0;
    item.kind = static_cast<std::uint8_t>(kind);
    item.text = text.left(kBodyLimit).toStdString();
    return item;
}

// Notes are kept by both organizers, birthdays only by the newer one, and no other kind by either.
bool OrganizerKeepsKind(const phone::Session& session, int kind) {
    if (kind == phone::kKindNote) return true;
    return kind == phone::kKindBirthday && !OlderOrganizer(session);
}

bool OrganizerKeepsAlarmTime(const phone::Session& session, int kind) {
    // "+SCXW" rings a task's alarm at the task's own time; the older list and the anniversaries
    // carry an alarm time (and no time of their own).
    return OlderOrganizer(session) || kind != phone::kKindNote;
}

// Converts the text to the handset's form and back, returning it as the handset would show it.
// When asked and the conversion loses something, it walks the UTF-8 text one character at a time
// and reports the first character that fails alone, so the message can name it.
QString TextAsKept(const phone::Session& session, const QString& text, bool olderList,
                   std::string* untranslatable) {
    const std::string utf8 = text.left(kBodyLimit).toStdString();
    std::string wire;
    const bool lossless = phone::TextToPhone(session, utf8, wire);
    if (untranslatable != nullptr) {
        untranslatable->clear();
        if (!lossless) {
            // The first character that alone cannot go over.
            std::size_t at = 0;
            while (at < utf8.size() && untranslatable->empty()) {
                std::size_t next = at + 1;
                while (next < utf8.size() && (static_cast<unsigned char>(utf8[next]) & 0xC0) == 0x80) ++next;
                std::string one;
                if (!phone::TextToPhone(session, utf8.substr(at, next - at), one))
                    *untranslatable = utf8.substr(at, next - at);
                at = next;
            }
        }
    }
    return QString::fromStdString(phone::TextFromPhone(session, phone::OrganizerWireText(wire, !olderList)));
}

// Only one time survives on the handset, so both are set to it before writing and the row reads
// back as it was saved.
void KeepOneTime(const phone::Session& session, ScheduleDraft& draft) {
    if (OrganizerKeepsAlarmTime(session, draft.kind)) {
        draft.time = draft.alarmTime;
    } else {
        draft.alarmTime = draft.time;
    }
}

namespace {

ResultCode WriteItem(phone::Session& session, int kind, phone::OrganizerItem& written, const phone::OrganizerItem& item) {
    // `written` is reset from `item` on every attempt, because the commands take it by reference
    // and may change it.
    return Retry(session, 3, 100, [&] {
        written = item;
        if (OlderOrganizer(session)) return phone::ScheduleAddItem(session, written);
        return kind == phone::kKindNote ? phone::ScheduleSetTask(session, written)
                                        : phone::ScheduleSetAnniversary(session, written);
    });
}

ResultCode DeleteItem(phone::Session& session, const ScheduleRow& row) {
    const bool older = OlderOrganizer(session);
    // The older organizer deletes as a note with index - 1: a row with index 5 is deleted at 4.
    // The newer one uses the row's kind and index as read.
    const int kind = older ? phone::kKindNote : row.type;
    const int index = older ? row.index - 1 : row.index;
    return Retry(session, 3, 100, [&] { return phone::ScheduleDeleteItem(session, kind, index); });
}

// The record that writes a row back as it was.
phone::OrganizerItem RecordOfRow(const ScheduleRow& row) {
    // A row whose creation date is invalid is written back with its item date as creation date.
    const QDate created = row.crDate.date().isValid() ? row.crDate.date() : row.schedDate;
    return WriteRecord(row.type, row.schedDate, row.schedTime, row.alarm, row.alarmTime, created, row.body);
}

// On a full organizer an edit can only replace the item in place: the old version goes first.
// It is kept in memory and written back when the new one cannot be written. Returns 0 with
// `written` set, or the failure (shown).
ResultCode ReplaceInPlace(phone::Session& session, const ScheduleRow& old, int kind, const phone::OrganizerItem& item,
                          phone::OrganizerItem& written) {
    // Delete first, then write: this frees the slot the new item needs. A failed delete leaves the
    // old item on the handset and returns before anything is written.
    ResultCode result = DeleteItem(session, old);
    if (result != rc::kOk) {
        ShowFailure(session, result);
        return result;
    }
    result = WriteItem(session, kind, written, item);
    if (result == rc::kOk) return rc::kOk;
    ShowFailure(session, result);
    phone::OrganizerItem restored;
    // The old item is written with its own kind; `written` then holds it under whatever index the
    // handset gave it.
    if (WriteItem(session, old.type, restored, RecordOfRow(old)) == rc::kOk) {
        written = restored;
        return kRestored;
    }
    ShowError(session, Wording(session.texts,
                               "Прежнюю запись не удалось записать обратно в телефон: её текст остался в таблице.",
                               "The old item could not be written back to the phone: its text stays in the table."));
    return result;
}

}  // namespace

ResultCode SaveScheduleItem(ScheduleTable& table, phone::Session& session, ScheduleDraft& draft, const QDate& today,
                            int* savedRow) {
    // An incomplete draft is refused without a message.
    if (!CanSave(draft)) return rc::kBadParameter;
    if (!OrganizerKeepsKind(session, draft.kind)) {
        ShowError(session, Wording(session.texts, "Органайзер этого телефона хранит только заметки.",
                                   "This phone's organizer keeps notes only."));
        return rc::kBadParameter;
    }
    const bool older = OlderOrganizer(session);
    // A text the handset would not keep as it is (a line break; a double quote in the older list;
    // on 8-bit handsets a character the code page lacks, which would arrive as '?') is refused
    // before anything is written rather than changed on the way.
    std::string untranslatable;
    // Only the reported character is used here; the converted text is not.
    TextAsKept(session, draft.text, older, &untranslatable);
    if (!untranslatable.empty()) {
        ShowError(session, phone::UnreadableTextMessage(session, untranslatable));
        return phone::kUnreadableText;
    }
    std::string wire;
    phone::TextToPhone(session, draft.text.toStdString(), wire);
    // The wire text must pass OrganizerWireText unchanged, otherwise the handset would keep a
    // different text, and the draft is refused.
    if (phone::OrganizerWireText(wire, !older) != wire) {
        ShowFailure(session, phone::kUnreadableText);
        return phone::kUnreadableText;
    }
    // A draft counts as an edit only in Edit mode with an index; its row is found by the id the
    // table gave it, so row moves do not matter.
    const bool editing = draft.mode == EditorMode::Edit && draft.index >= 0;
    int row = -1;
    if (editing) {
        row = table.FindId(draft.rowId);
        if (row < 0) {
            session.prompter.Show({base::CaptionError(session.texts), kRowGone, base::MessageIcon::Error,
                                   base::Buttons::Ok, base::Answer::Ok});
            return rc::kBadParameter;
        }
    }

    KeepOneTime(session, draft);
    // The creation date written is `today`.
    const phone::OrganizerItem item =
        WriteRecord(draft.kind, draft.date, draft.time, draft.alarm, draft.alarmTime, today, draft.text);

    phone::OrganizerItem written;
    // The new item is written before the old one is deleted, so a failed write leaves the old item
    // on the handset.
    ResultCode result = WriteItem(session, draft.kind, written, item);
    bool replaced = false;
    // Only a full memory while editing offers the in-place replace; a new item on a full memory
    // simply fails.
    if (result == kMemoryFull && editing) {
        const std::string question = Wording(
            session.texts,
            "Память органайзера заполнена. Заменить запись на месте? Прежняя запись будет удалена, а если новую "
            "записать не удастся, она будет записана обратно.",
            "The organizer's memory is full. Replace the item in place? The old item is deleted first and written "
            "back if the new one cannot be written.");
        if (session.prompter.Show({base::CaptionQuestion(session.texts), question, base::MessageIcon::Question,
                                   base::Buttons::YesNo, base::Answer::No}) != base::Answer::Yes) {
            return result;
        }
        result = ReplaceInPlace(session, table.At(row), draft.kind, item, written);
        if (result == kRestored) {
            // The old item is back under a new index: the row follows it, and the edit failed.
            ScheduleRow back = RowFromItem(written, nullptr);
            back.type = table.At(row).type;
            back.crDate = table.At(row).crDate;
            table.Update(row, back);
            return rc::kBadAnswer;
        }
        if (result != rc::kOk) return result;
        replaced = true;
    } else if (result != rc::kOk) {
        ShowFailure(session, result);
        return result;
    }
    // The row shows the item as the handset keeps it: the older list has no creation date of its
    // own (it reads back as the item's date).
    ScheduleRow newRow = RowFromItem(written, nullptr);
    newRow.type = draft.kind;

    // When the new item is written but the old one cannot be deleted, both stay on the handset:
    // the old row stays and the new one is appended, and the save still returns kOk.
    if (editing && !replaced) {
        result = DeleteItem(session, table.At(row));
        if (result != rc::kOk) {
            ShowFailure(session, result);
            row = table.Append(newRow);
        } else {
            table.Update(row, newRow);
        }
    } else if (editing) {
        table.Update(row, newRow);
    } else {
        row = table.Append(newRow);
    }
    // The draft now points at the saved row and item, so a further save edits this row.
    draft.index = newRow.index;
    draft.rowId = table.IdAt(row);
    table.SetCurrent(row);
    if (savedRow != nullptr) *savedRow = row;
    return rc::kOk;
}

ResultCode DeleteScheduleRows(ScheduleTable& table, phone::Session& session, const std::vector<int>& rows,
                              base::Progress& progress, bool ask) {
    if (table.Count() == 0 || rows.empty()) return rc::kOk;
    if (ask) {
        const base::Answer answer =
            session.prompter.Show({base::CaptionQuestion(session.texts), session.texts.Text(kResAskDelete),
                                   base::MessageIcon::Question, base::Buttons::YesNo, base::Answer::No});
        if (answer != base::Answer::Yes) return rc::kOk;
    }
    // Rows are turned into ids first, since each removal shifts the rows after it.
    std::vector<int> ids;
    for (const int row : rows) {
        if (row >= 0 && row < table.Count()) ids.push_back(table.IdAt(row));
    }
    const int total = static_cast<int>(ids.size());
    progress.SetBar(total, 0);
    progress.SetLabels(session.texts.Text(kResDeleting), {});
    ResultCode last = rc::kOk;
    // Rows are deleted from first to last. A failure is shown and the walk goes on, and only rows
    // deleted on the handset leave the table; nothing is read again afterwards.
    for (int k = 0; k < total; ++k) {
        if (progress.AbortRequested()) break;
        progress.SetLabels(session.texts.Text(kResDeleting), base::Format(session.texts, kResCount, k + 1, total));
        const int row = table.FindId(ids[static_cast<std::size_t>(k)]);
        if (row < 0) continue;
        table.SetCurrent(row);
        const ResultCode result = DeleteItem(session, table.At(row));
        if (result != rc::kOk) {
            ShowFailure(session, result);
            last = result;
        } else {
            table.Remove(row);
        }
        progress.SetBar(total, k + 1);
    }
    return last;
}

}  // namespace hd::organizer
