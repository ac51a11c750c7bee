#include "phonebook/PhonebookEditing.h"

#include "base/ResultText.h"
#include "base/UserDialogs.h"
#include "phone/PhonebookCommands.h"
#include "phone/SessionDialogs.h"
#include "phonebook/Retry.h"
#include "phonebook/SimCells.h"

#include <algorithm>

namespace hd::phonebook {

using base::ResultCode;
namespace rc = base::rc;

namespace {

bool AskYesNo(phone::Session& session, const std::string& text) {
    return base::AskYesNo(session.prompter, session.texts, text);
}

void Tell(phone::Session& session, const std::string& text) { base::TellError(session.prompter, session.texts, text); }

void ShowNoFreeCell(phone::Session& session) { Tell(session, session.texts.Text(128)); }

// The SIM cell just written to the selected memory, read back: a number that came back without
// its kind is taken out again (the read teaches the session that this SIM keeps no kinds).
ResultCode CheckKindKept(phone::Session& session, int cell, int kind) {
    std::vector<phone::PhonebookEntry> back;
    ResultCode result =
        phone::Retry(session, 3, 100, [&] { return phone::GetEntryInfo(session, cell, back); });
    if (result != rc::kOk) return result;
    if (!back.empty() && back.front().index == cell && back.front().kind == kind) return rc::kOk;
    result = phone::Retry(session, 3, 100, [&] { return phone::DeleteEntry(session, cell); });
    Tell(session, kTextSimKeepsNoKind);
    return result == rc::kOk ? rc::kBadParameter : result;
}

std::uint16_t NumberTypeOf(const QString& number) {
    return number.startsWith(QLatin1Char('+')) ? kNumberTypeInternational : kNumberTypeOther;
}

// The kind columns of a contact as its number rows give them (the last of a kind wins).
void RebuildKindColumns(const PhonebookStore& store, Contact& contact) {
    contact.ClearKindColumns();
    for (const int row : store.numbers.RowsOf(contact.id)) {
        const NumberRow& number = store.numbers.At(row);
        if (QString* column = contact.KindColumn(number.type)) *column = number.num;
    }
}

void PostRebuiltContact(PhonebookStore& store, int id) {
    const int row = store.contacts.FindById(id);
    if (row < 0) return;
    Contact contact = store.contacts.At(row);
    RebuildKindColumns(store, contact);
    store.contacts.Update(row, contact);
}

ResultCode SelectWithPause(phone::Session& session, int memory) {
    return phone::Retry(session, 3, 100, [&] { return phone::SelectMedia(session, memory); });
}

}  // namespace

std::string UnreadableInContact(const PhonebookStore& store, const phone::Session& session, int memory,
                                const QString& name, const std::vector<int>& numberRows) {
    std::string character = phone::UnreadableCharacter(session, memory, name.toStdString(), true);
    for (std::size_t i = 0; character.empty() && i < numberRows.size(); ++i) {
        const NumberRow& number = store.numbers.At(numberRows[i]);
        if (number.type == kKindEMail || number.type == kKindWWW)
            character = phone::UnreadableCharacter(session, memory, number.num.toStdString(), false);
    }
    return character;
}

ResultCode DeleteCell(phone::Session& session, int memory, int index) {
    if (!session.link.memorySelected || session.selectedMemory != memory) return rc::kNoMediaSelected;
    return phone::DeleteEntry(session, index);
}

phone::PhonebookEntry MakeEntry(int index, const QString& number, int numberType, const QString& name, int kind) {
    phone::PhonebookEntry entry;
    entry.index = index;
    entry.number = number.toStdString();
    entry.numberType = static_cast<std::uint16_t>(numberType);
    entry.name = name.toStdString();
    entry.kind = static_cast<std::int8_t>(kind);
    return entry;
}

int FindFreeCell(PhonebookStore& store, phone::Session& session, int memory, int used, int total) {
    int candidate = -1;
    int c = store.numbers.Count() > 0 ? store.numbers.At(0).index : 0;
    for (const NumberRow& number : store.numbers.Rows()) {
        if (number.mediaType != memory) continue;
        if (number.index - c > 1) {
            candidate = c + 1;
            break;
        }
        c = number.index;
    }
    if (candidate >= 0) {
        const ResultCode result = RetryIsEntryEmpty(session, candidate);
        if (result == rc::kOk) return candidate;
        if (result != kCellOccupied) {
            phone::ShowFailure(session, result);
            return -1;
        }
    }
    for (int cell = used == -1 ? c + 1 : used + 1; cell <= total; ++cell) {
        const ResultCode result = RetryIsEntryEmpty(session, cell);
        if (result == rc::kOk) return cell;
        if (result != kCellOccupied) {
            phone::ShowFailure(session, result);
            return -1;
        }
    }
    return -1;
}

ResultCode DeleteContacts(PhonebookStore& store, phone::Session& session, const std::vector<int>& ids,
                          base::Progress& progress) {
    if (!AskYesNo(session, session.texts.Text(65))) return rc::kOk;
    store.contacts.Freeze();
    store.numbers.Freeze();
    const int count = static_cast<int>(ids.size());
    progress.SetBar(count, 0);
    progress.SetLabels(session.texts.Text(270), {});
    int lastMemory = -1;
    ResultCode outcome = rc::kOk;
    auto select = [&](int memory) {
        if (memory == lastMemory) return rc::kOk;
        const ResultCode result =
            phone::RetryOrShow(session, 3, 100, [&] { return phone::SelectMedia(session, memory); });
        if (result != rc::kOk) {
            outcome = result;
            lastMemory = -1;  // the handset may be on either memory now
        } else {
            lastMemory = memory;
        }
        return result;
    };
    auto erase = [&](int memory, int index) {
        const ResultCode result =
            phone::RetryOrShow(session, 3, 100, [&] { return DeleteCell(session, memory, index); });
        if (result != rc::kOk) outcome = result;
        return result;
    };
    for (int i = 0; i < count; ++i) {
        progress.SetLabels(session.texts.Text(270), base::Format(session.texts, 76, i + 1, count));
        const int contactRow = store.contacts.FindById(ids[static_cast<std::size_t>(i)]);
        if (contactRow < 0) continue;
        const Contact contact = store.contacts.At(contactRow);
        store.contacts.SetCurrent(contactRow);
        store.numbers.SetNumbersFilter(true, contact.id);
        const std::vector<int> rows = store.numbers.RowsOf(contact.id);
        std::vector<int> deleted;
        // A generation-2 phone-memory contact is one cell; SIM contacts are one cell per number
        // with either generation.
        const bool oneCell = session.handsetGeneration == 2 && contact.mediaType == phone::kMemoryPhone;
        if (store.phonebookFromFile) {
            deleted = rows;
        } else if (oneCell) {
            // Cells merged by name at load, or written a kind at a time, make one contact of
            // several cells: each of them goes, and a cell that cannot keeps its numbers.
            if (!rows.empty() && select(store.numbers.At(rows.front()).mediaType) == rc::kOk) {
                std::vector<int> cells;
                for (const int row : rows) {
                    const int cell = store.numbers.At(row).index;
                    if (std::find(cells.begin(), cells.end(), cell) != cells.end()) continue;
                    cells.push_back(cell);
                    if (erase(contact.mediaType, cell) != rc::kOk) continue;
                    for (const int other : rows)
                        if (store.numbers.At(other).index == cell) deleted.push_back(other);
                }
            }
        } else {
            for (const int row : rows) {
                const NumberRow& number = store.numbers.At(row);
                // A failed selection is shown and the number kept: deleting anyway would take the
                // cell of that number in whichever memory is still selected.
                if (select(number.mediaType) != rc::kOk) continue;
                if (erase(number.mediaType, number.index) == rc::kOk) deleted.push_back(row);
            }
        }
        // A cell with a name and no number is a contact without number rows: its own cell goes.
        bool cellKept = false;
        if (rows.empty() && !store.phonebookFromFile) {
            cellKept = select(contact.mediaType) != rc::kOk || erase(contact.mediaType, contact.index) != rc::kOk;
        }
        std::sort(deleted.rbegin(), deleted.rend());
        for (const int row : deleted) store.numbers.Remove(row);
        if (cellKept) {
            progress.SetBar(count, i + 1);
            continue;
        }
        if (store.numbers.RowsOf(contact.id).empty()) {
            RemoveContact(store, contact.id);
        } else {
            PostRebuiltContact(store, contact.id);
        }
        progress.SetBar(count, i + 1);
    }
    store.numbers.SetNumbersFilter(false, store.numbers.FilterId());
    store.contacts.Unfreeze();
    store.numbers.Unfreeze();
    return outcome;
}

namespace {

// "Иван: E-Mail ivan@example.ru"
std::string NumberLine(const QString& name, int kind, const QString& number, const base::TextSource& texts) {
    return (name + QStringLiteral(": ") + KindName(kind, texts) + QLatin1Char(' ') + number).toStdString();
}

}  // namespace

std::vector<std::string> SimCopyChanges(const PhonebookStore& store, const phone::Session& session,
                                        const std::vector<int>& ids, int target) {
    std::vector<std::string> lines;
    if (target != phone::kMemorySim) return lines;
    std::vector<std::string> leftOut;
    std::vector<std::string> plain;
    const bool simKeepsKinds = session.numberTypesSupported[phone::kMemorySim];
    for (const int id : ids) {
        const int contactRow = store.contacts.FindById(id);
        if (contactRow < 0 || store.contacts.At(contactRow).mediaType == target) continue;
        const QString& name = store.contacts.At(contactRow).name;
        for (const int row : store.numbers.RowsOf(id)) {
            const NumberRow& number = store.numbers.At(row);
            if (!SimCellTakes(number.type, number.num)) {
                leftOut.push_back(NumberLine(name, number.type, number.num, session.texts));
            } else if (!simKeepsKinds && number.type != kKindMobile) {
                plain.push_back(NumberLine(name, number.type, number.num, session.texts));
            }
        }
    }
    if (!leftOut.empty()) {
        lines.push_back(kTextSimTakesNumbersOnly);
        lines.insert(lines.end(), leftOut.begin(), leftOut.end());
    }
    if (!plain.empty()) {
        lines.push_back(kTextSimKeepsNoKinds);
        lines.insert(lines.end(), plain.begin(), plain.end());
    }
    return lines;
}

namespace {

// An empty SIM has not shown whether it keeps kinds (the flag starts set and only a read of a
// cell clears it). Before numbers of other kinds than mobile are copied there, one of them is
// written to a free cell, read back and deleted again; `learned` tells that the SIM showed it
// keeps no kinds. The SIM is selected.
ResultCode ProbeSimKinds(PhonebookStore& store, phone::Session& session, const std::vector<int>& ids,
                         const phone::PhonebookMemoryState& state, bool& learned) {
    learned = false;
    if (!session.numberTypesSupported[phone::kMemorySim]) return rc::kOk;
    for (int row = 0; row < store.numbers.Count(); ++row)
        if (store.numbers.At(row).mediaType == phone::kMemorySim) return rc::kOk;  // read with the SIM's cells
    const NumberRow* typed = nullptr;
    QString name;
    for (const int id : ids) {
        const int contactRow = store.contacts.FindById(id);
        if (contactRow < 0 || store.contacts.At(contactRow).mediaType == phone::kMemorySim) continue;
        for (const int row : store.numbers.RowsOf(id)) {
            const NumberRow& number = store.numbers.At(row);
            if (number.type != kKindMobile && SimCellTakes(number.type, number.num)) {
                typed = &number;
                name = store.contacts.At(contactRow).name;
                break;
            }
        }
        if (typed) break;
    }
    if (!typed || state.used >= state.total) return rc::kOk;
    const int cell = FindFreeCell(store, session, phone::kMemorySim, state.used, state.total);
    if (cell < 0) return rc::kOk;
    std::vector<phone::PhonebookEntry> entries{MakeEntry(cell, typed->num, NumberTypeOf(typed->num), name, typed->type)};
    ResultCode result = phone::Retry(
        session, 3, 100, [&] { return phone::SetEntryInfo(session, phone::kMemorySim, cell, entries); });
    if (result != rc::kOk) return result;
    std::vector<phone::PhonebookEntry> back;
    result = phone::Retry(session, 3, 100, [&] { return phone::GetEntryInfo(session, cell, back); });
    const ResultCode deleted =
        phone::Retry(session, 3, 100, [&] { return DeleteCell(session, phone::kMemorySim, cell); });
    if (result != rc::kOk) return result;
    if (deleted != rc::kOk) return deleted;
    learned = !session.numberTypesSupported[phone::kMemorySim];
    return rc::kOk;
}

}  // namespace

ResultCode CopyMoveEntries(PhonebookStore& store, phone::Session& session, const std::vector<int>& ids, int target,
                           bool move, base::Progress& progress, std::vector<std::string>* leftOut) {
    if (!store.connected || store.phonebookFromFile) {
        base::ShowNotConnected(session.prompter, session.texts);
        return rc::kNoPhone;
    }
    if (!AskYesNo(session, session.texts.Text(move ? 405 : 406))) return rc::kOk;
    if (const std::vector<std::string> changes = SimCopyChanges(store, session, ids, target); !changes.empty()) {
        std::string text;
        for (const std::string& line : changes) text += line + "\n";
        if (!AskYesNo(session, text + kTextContinue)) return rc::kOk;
    }
    ResultCode result = phone::SelectMedia(session, target);
    phone::PhonebookMemoryState state;
    if (result == rc::kOk) result = phone::GetSelectedMediaState(session, state);
    if (result != rc::kOk) return result;
    bool learned = false;
    if (target == phone::kMemorySim) {
        result = ProbeSimKinds(store, session, ids, state, learned);
        if (result != rc::kOk) return result;
    }
    if (learned) {
        if (const std::vector<std::string> changes = SimCopyChanges(store, session, ids, target); !changes.empty()) {
            std::string text;
            for (const std::string& line : changes) text += line + "\n";
            if (!AskYesNo(session, text + kTextContinue)) return rc::kOk;
        }
    }

    store.contacts.Freeze();
    store.numbers.Freeze();
    const int count = static_cast<int>(ids.size());
    const std::string step = session.texts.Text(move ? 407 : 408);
    progress.SetBar(count, 0);
    progress.SetLabels(step, {});
    // A generation-2 phone-memory contact is a single cell holding all its numbers.
    const bool gen2 = session.handsetGeneration == 2;
    const bool oneCell = gen2 && target == phone::kMemoryPhone;
    // The kind a number keeps in the target.
    const auto keptKind = [&](int kind) {
        return target == phone::kMemorySim && !session.numberTypesSupported[phone::kMemorySim] ? kKindMobile : kind;
    };
    for (int k = 0; k < count && result == rc::kOk; ++k) {
        progress.SetLabels(step, base::Format(session.texts, 76, k + 1, count));
        const int contactRow = store.contacts.FindById(ids[static_cast<std::size_t>(k)]);
        if (contactRow < 0 || store.contacts.At(contactRow).mediaType == target) {
            progress.SetBar(count, k + 1);
            continue;
        }
        const Contact source = store.contacts.At(contactRow);
        const int newId = store.nextContactId;
        store.numbers.SetNumbersFilter(true, source.id);
        const std::vector<int> rows = store.numbers.RowsOf(source.id);
        if (const std::string bad = UnreadableInContact(store, session, target, source.name, rows); !bad.empty()) {
            Tell(session, phone::UnreadableTextMessage(session, bad));
            result = phone::kUnreadableText;
            break;
        }
        // Deleting a multi-number cell takes all its numbers: a contact held that way loses its
        // cells only once every number is in the target. Until then its numbers are copies.
        const bool sourceOneCell = gen2 && source.mediaType == phone::kMemoryPhone;
        const bool deleteAtEnd = move && sourceOneCell;
        std::vector<phone::PhonebookEntry> entries;
        struct Pending {
            int row;
            int sourceMemory;
            int sourceCell;
        };
        std::vector<Pending> pending;  // numbers of a one-cell contact, changed once it is written
        int cell = -1;
        int lastCell = -1;  // the last cell written: the new contact's "Index"
        int done = 0;
        std::vector<int> copied;  // source rows copied so far (a move that deletes at the end)
        // The table row of a number now in the target: the row itself when its old cell is gone,
        // a new row when the old cell is still there.
        auto post = [&](int row, const phone::PhonebookEntry& entry, bool sourceGone) {
            NumberRow number = store.numbers.At(row);
            if (sourceGone) {
                number.id = newId;
                number.index = entry.index;
                number.mediaType = target;
                number.type = keptKind(number.type);
                store.numbers.Update(row, number);
            } else {
                NumberRow copy;
                copy.id = newId;
                copy.num = number.num;
                copy.type = keptKind(number.type);
                copy.numFormat = entry.numberType;
                copy.index = entry.index;
                copy.mediaType = target;
                store.numbers.Append(copy);
                copied.push_back(row);
            }
            lastCell = entry.index;
            ++done;
        };
        // Moves one number's old cell away once it is written in the target; the target is
        // selected again afterwards.
        // `gone` tells whether the old cell was deleted, whatever became of the selection after it:
        // the tables must follow the phone even when selecting the target again fails.
        struct Deleted {
            bool gone = false;
            ResultCode result = rc::kOk;
        };
        auto deleteSource = [&](int memory, int index) {
            ResultCode deleted = SelectWithPause(session, memory);
            if (deleted == rc::kOk)
                deleted = phone::Retry(session, 3, 100, [&] { return DeleteCell(session, memory, index); });
            const ResultCode back = SelectWithPause(session, target);
            return Deleted{deleted == rc::kOk, deleted != rc::kOk ? deleted : back};
        };
        // Writes the collected numbers of a one-cell contact, deletes their old cells for a move,
        // and only then moves or copies their rows.
        auto flushCell = [&]() -> ResultCode {
            if (entries.empty()) return rc::kOk;
            ResultCode written = phone::Retry(
                session, 3, 100, [&] { return phone::SetEntryInfo1(session, target, cell, entries); });
            if (written != rc::kOk) return written;
            ResultCode cleaned = rc::kOk;
            for (std::size_t i = 0; i < pending.size(); ++i) {
                bool gone = false;
                if (move && cleaned == rc::kOk) {
                    const Deleted d = deleteSource(pending[i].sourceMemory, pending[i].sourceCell);
                    cleaned = d.result;
                    gone = d.gone;
                }
                post(pending[i].row, entries[i], gone);
            }
            entries.clear();
            pending.clear();
            return cleaned;
        };
        int skipped = 0;  // numbers a SIM cell cannot hold, kept with the source
        for (const int row : rows) {
            const NumberRow number = store.numbers.At(row);
            if (target == phone::kMemorySim && !SimCellTakes(number.type, number.num)) {
                ++skipped;
                if (leftOut) leftOut->push_back(NumberLine(source.name, number.type, number.num, session.texts));
                continue;
            }
            // A cell has one slot per kind: a second number of a kind (a SIM contact with two
            // mobiles) starts another cell under the same name, which loading merges again.
            if (oneCell && !entries.empty()) {
                const bool kindTaken = std::any_of(entries.begin(), entries.end(),
                                                   [&](const auto& e) { return e.kind == number.type; });
                if (kindTaken) {
                    result = flushCell();
                    if (result != rc::kOk) break;
                    cell = -1;
                }
            }
            if (!oneCell || cell < 0) cell = FindFreeCell(store, session, target, state.used, state.total);
            if (cell < 0) {
                ShowNoFreeCell(session);
                result = rc::kPhoneMemoryFull;
                break;
            }
            entries.push_back(MakeEntry(cell, number.num, NumberTypeOf(number.num), source.name, number.type));
            if (oneCell) {
                pending.push_back({row, number.mediaType, number.index});
                continue;
            }
            result = phone::Retry(session, 3, 100,
                                  [&] { return phone::SetEntryInfo(session, target, cell, entries); });
            const phone::PhonebookEntry written = entries.back();
            entries.clear();
            if (result != rc::kOk) break;
            bool gone = false;
            if (move && !deleteAtEnd) {
                const Deleted d = deleteSource(number.mediaType, number.index);
                result = d.result;
                gone = d.gone;
            }
            post(row, written, gone);
            if (result != rc::kOk) break;
        }
        if (oneCell && result == rc::kOk) result = flushCell();
        // A cell still holding a number that stayed behind is not deleted: its numbers written
        // to the target are copies, and the source contact keeps them all.
        if (deleteAtEnd && result == rc::kOk && skipped == 0) {
            // Every number is in the target: the old cells go, and with each its rows.
            std::vector<int> cells;
            for (const int row : copied) {
                const int old = store.numbers.At(row).index;
                if (std::find(cells.begin(), cells.end(), old) == cells.end()) cells.push_back(old);
            }
            for (const int old : cells) {
                const Deleted d = deleteSource(source.mediaType, old);
                result = d.result;
                if (d.gone) {
                    std::vector<int> gone = store.numbers.RowsOf(source.id);
                    std::sort(gone.rbegin(), gone.rend());
                    for (const int row : gone)
                        if (store.numbers.At(row).index == old) store.numbers.Remove(row);
                }
                if (result != rc::kOk) break;
            }
        }
        if (done > 0) {
            const bool sourceGone = store.numbers.RowsOf(source.id).empty();
            Contact contact = sourceGone ? source : Contact{};
            contact.id = newId;
            contact.name = source.name;
            contact.numFormat = source.numFormat;
            contact.mediaType = target;
            contact.index = lastCell;
            contact.local = 0;
            RebuildKindColumns(store, contact);
            if (sourceGone) {
                RemoveContact(store, source.id);
            } else if (move) {
                PostRebuiltContact(store, source.id);
            }
            store.contacts.Insert(store.contacts.InsertPosition(target, lastCell), contact);
        }
        if (result != rc::kOk) break;
        ++store.nextContactId;
        progress.SetBar(count, k + 1);
    }
    store.numbers.SetNumbersFilter(false, store.numbers.FilterId());
    store.contacts.Unfreeze();
    store.numbers.Unfreeze();
    return result;
}

ResultCode AddContact(PhonebookStore& store, phone::Session& session, int memory, const QString& name,
                      const std::vector<std::pair<int, QString>>& numbers, int& id) {
    if (numbers.empty()) return rc::kBadParameter;
    // A number of blanks would be written as an empty one and read back as no number at all.
    for (const auto& number : numbers)
        if (number.second.trimmed().isEmpty()) return rc::kBadParameter;
    if (!store.phonebookFromFile) {
        if (!store.connected) return rc::kNoPhone;
        if (!store.memoryInfoRead) {
            if (const ResultCode read = ReadMemoryInfo(store, session); read != rc::kOk) return read;
            store.memoryInfoRead = true;
        }
    }
    const bool oneCell = session.handsetGeneration == 2 && memory == phone::kMemoryPhone;
    phone::PhonebookMemoryState state;
    if (!store.phonebookFromFile) {
        ResultCode result = SelectWithPause(session, memory);
        if (result == rc::kOk)
            result =
                phone::Retry(session, 3, 100, [&] { return phone::GetSelectedMediaState(session, state); });
        if (result != rc::kOk) return result;
        if (state.used >= state.total) return rc::kPhoneMemoryFull;
    }
    if (!store.phonebookFromFile) {
        std::string bad = phone::UnreadableCharacter(session, memory, name.toStdString(), true);
        for (const auto& [kind, text] : numbers)
            if (bad.empty() && (kind == kKindEMail || kind == kKindWWW))
                bad = phone::UnreadableCharacter(session, memory, text.trimmed().toStdString(), false);
        if (!bad.empty()) {
            Tell(session, phone::UnreadableTextMessage(session, bad));
            return phone::kUnreadableText;
        }
    }
    // A SIM whose cells came back without kinds stores every number as a plain one: a number of
    // another kind is refused rather than changed. Until a SIM cell was read that is not known,
    // so such a number is read back after writing and taken back out if it lost its kind.
    const bool kindsOnSim = memory == phone::kMemorySim && !store.phonebookFromFile &&
                            std::any_of(numbers.begin(), numbers.end(),
                                        [](const auto& number) { return number.first != kKindMobile; });
    if (kindsOnSim && !session.numberTypesSupported[phone::kMemorySim]) {
        Tell(session, kTextSimKeepsNoKind);
        return rc::kBadParameter;
    }
    id = store.TakeContactId();
    std::vector<phone::PhonebookEntry> entries;
    std::vector<NumberRow> rows;
    int cell = -1;
    ResultCode result = rc::kOk;
    for (const auto& [kind, text] : numbers) {
        const QString number = text.trimmed();
        if (store.phonebookFromFile) {
            cell = 0;
        } else if (!oneCell || cell < 0) {
            cell = FindFreeCell(store, session, memory, state.used, state.total);
            if (cell < 0) {
                result = rc::kPhoneMemoryFull;
                break;
            }
        }
        NumberRow row{id, number, kind, cell, memory, NumberTypeOf(number)};
        entries.push_back(MakeEntry(cell, number, row.numFormat, name, kind));
        if (!oneCell && !store.phonebookFromFile) {
            result = phone::Retry(session, 3, 100,
                                  [&] { return phone::SetEntryInfo(session, memory, cell, entries); });
            entries.clear();
            if (result != rc::kOk) break;
            if (kindsOnSim && kind != kKindMobile) {
                result = CheckKindKept(session, cell, kind);
                if (result != rc::kOk) break;
            }
            // Rows go in at once, so the next free-cell search sees this cell taken.
            store.numbers.Append(row);
        } else {
            rows.push_back(row);
        }
    }
    if (oneCell && result == rc::kOk && !store.phonebookFromFile)
        result = phone::Retry(session, 3, 100,
                              [&] { return phone::SetEntryInfo1(session, memory, cell, entries); });
    if (result == rc::kOk)
        for (const NumberRow& row : rows) store.numbers.Append(row);
    const std::vector<int> added = store.numbers.RowsOf(id);
    if (added.empty()) return result;
    Contact contact;
    contact.id = id;
    contact.name = name;
    contact.numFormat = kNumberTypeOther;
    contact.mediaType = memory;
    contact.index = store.numbers.At(added.front()).index;
    RebuildKindColumns(store, contact);
    store.contacts.Insert(store.contacts.InsertPosition(memory, contact.index), contact);
    return result;
}

QString UpperCaseName(const QString& name) { return name.toUpper(); }

QString LowerCaseName(const QString& name) { return name.toLower(); }

QString CapitaliseWords(const QString& name) {
    QString out = name.toLower();
    bool start = true;
    for (QChar& c : out) {
        if (c.isLetterOrNumber()) {
            if (start) c = c.toUpper();
            start = false;
        } else {
            start = true;
        }
    }
    return out;
}

}  // namespace hd::phonebook
