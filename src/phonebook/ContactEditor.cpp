/*
 * Edits one contact's numbers, both in the store's tables (contact rows and number rows) and on
 * the handset behind the session. A Begin call (BeginNew, BeginNewFromCall or BeginEdit) must come
 * first: it sets contactId, memory and the flags that the other methods read, and for an existing
 * contact RememberPhoneState takes a snapshot of what the phone holds. AddNumber, UpdateNumber and
 * DeleteNumber then change number rows. When WholeContact() is false and a phone is behind the
 * tables, each change is written to the handset at once; otherwise it stays in the tables and sets
 * `modified`. Close either writes the whole contact cell by cell through WriteWholeContact and
 * then updates the contact row, or, on cancel, puts the rows back from the snapshot. Failures pass
 * through Tell or Failed, which record m_lastError and m_lastMessage before showing them.
 */
#include "phonebook/ContactEditor.h"

#include "base/ResultText.h"
#include "base/UserDialogs.h"
#include "phone/PhoneText.h"
#include "phone/PhonebookCommands.h"
#include "phone/SessionDialogs.h"
#include "phonebook/PhonebookEditing.h"
#include "phonebook/PhonebookLoading.h"
#include "phonebook/Retry.h"
#include "phonebook/SimCells.h"
#include "text/TextRoutines.h"
#include "text/Utf8.h"

#include <algorithm>

namespace hd::phonebook {

using base::ResultCode;
namespace rc = base::rc;

namespace {

// Set or cleared in a number type by WithPlusBit. For example, type 0x01 with "+1..." gives 0x11,
// and type 0x11 with "1..." gives 0x01.
constexpr int kInternationalBit = 0x10;
constexpr int kCodeInvalidIndex = 40;
// The most numbers one cell's write takes. Under IsGeneration2(), AddNumber refuses an eighth
// number in the grid, and WriteWholeContact stops filling a cell's list at this count.
constexpr int kMaxNumbersPerCell = 7;

// The number type with the international bit following a leading '+'.
int WithPlusBit(int numberType, const QString& number) {
    // Only the international bit changes; every other bit of the type is kept.
    return number.startsWith(QLatin1Char('+')) ? (numberType | kInternationalBit) : (numberType & ~kInternationalBit);
}

}  // namespace

ContactEditor::ContactEditor(PhonebookStore& store, phone::Session& session) : m_store(store), m_session(session) {}

// Indices into m_store.numbers for the current contactId. They shift whenever a row is removed or
// inserted, so callers fetch them again after such changes instead of keeping them.
std::vector<int> ContactEditor::GridRows() const { return m_store.numbers.RowsOf(contactId); }

// Under IsGeneration2() a kind may appear once per contact; AddNumber and UpdateNumber use this to
// refuse a second one.
bool ContactEditor::KindInGrid(int kind) const {
    for (const int row : GridRows())
        if (m_store.numbers.At(row).type == kind) return true;
    return false;
}

bool ContactEditor::Ask(const std::string& text) { return base::AskYesNo(m_session.prompter, m_session.texts, text); }

// Records the text and code as the last error before showing it, so a caller that only gets false
// can still read why. Calls that pass no code use the default declared with the method.
void ContactEditor::Tell(const std::string& text, ResultCode code) {
    m_lastError = code;
    m_lastMessage = text;
    base::TellError(m_session.prompter, m_session.texts, text);
}

// Same bookkeeping as Tell, but the message is built from the result code, and the session shows
// the failure itself.
void ContactEditor::Failed(ResultCode code) {
    m_lastError = code;
    m_lastMessage = base::ResultText(code, {}, m_session.texts);
    phone::ShowFailure(m_session, code);
}

// Selects the memory through phone::Retry with 3 and the given pause. On failure the message has
// already been shown when this returns.
ResultCode ContactEditor::SelectMemory(int memoryCode, int pauseMs) {
    const ResultCode result =
        phone::Retry(m_session, 3, pauseMs, [&] { return phone::SelectMedia(m_session, memoryCode); });
    if (result != rc::kOk) Failed(result);
    return result;
}

// Refreshes used and total from the selected memory; AddNumber's full-memory check and
// FindFreeCell depend on them. On failure both keep their old values.
ResultCode ContactEditor::ReadState(bool withPause) {
    phone::PhonebookMemoryState state;
    const ResultCode result = phone::Retry(m_session, 3, withPause ? 100 : 0,
                                           [&] { return phone::GetSelectedMediaState(m_session, state); });
    if (result != rc::kOk) {
        Failed(result);
        return result;
    }
    used = state.used;
    total = state.total;
    return rc::kOk;
}

// Needs a live connection or a phonebook loaded from a file. Reads the memory limits once per
// store, takes a fresh contact id, clears the selection and the phone snapshot, and filters the
// grid to the new id. The result is that of selecting the phone memory.
ResultCode ContactEditor::BeginNew() {
    if (!m_store.connected && !m_store.phonebookFromFile) {
        base::ShowNotConnected(m_session.prompter, m_session.texts);
        return rc::kNoPhone;
    }
    if (!m_store.memoryInfoRead) {
        // Failures of the limits are shown by the read itself.
        if (const ResultCode read = ReadMemoryInfo(m_store, m_session); read != rc::kOk) return read;
        m_store.memoryInfoRead = true;
    }
    contactId = m_store.TakeContactId();
    existing = false;
    SelectNumber(-1);
    entryCell = -1;
    modified = false;
    nameEdited = false;
    whereEnabled = true;
    nameEnabled = true;
    m_phoneCells.clear();
    m_phoneRows.clear();
    m_store.numbers.SetNumbersFilter(true, contactId);
    return ChooseMemory(phone::kMemoryPhone);
}

// Opens the tables if needed so that BeginNew can filter them. The initial name and number are set
// even when BeginNew failed, and its result is passed on.
ResultCode ContactEditor::BeginNewFromCall(const QString& name, const QString& number) {
    if (!m_store.contacts.IsOpen()) m_store.contacts.Open();
    if (!m_store.numbers.IsOpen()) m_store.numbers.Open();
    const ResultCode result = BeginNew();
    initialName = name;
    initialNumber = number;
    return result;
}

// An unknown id gives kBadParameter without a message. With a phone, selects the contact's memory
// without a pause and reads used and total first. The editor is then set for an existing contact,
// whose memory can no longer be changed (whereEnabled false).
ResultCode ContactEditor::BeginEdit(int id) {
    if (!m_store.connected && !m_store.phonebookFromFile) {
        base::ShowNotConnected(m_session.prompter, m_session.texts);
        return rc::kNoPhone;
    }
    const int row = m_store.contacts.FindById(id);
    if (row < 0) return rc::kBadParameter;
    const Contact& contact = m_store.contacts.At(row);
    if (!m_store.phonebookFromFile) {
        if (!m_store.memoryInfoRead) {
            if (const ResultCode read = ReadMemoryInfo(m_store, m_session); read != rc::kOk) return read;
            m_store.memoryInfoRead = true;
        }
        ResultCode result =
            phone::Retry(m_session, 3, 0, [&] { return phone::SelectMedia(m_session, contact.mediaType); });
        if (result != rc::kOk) {
            Failed(result);
            return result;
        }
        if (result = ReadState(false); result != rc::kOk) return result;
    }
    contactId = id;
    memory = contact.mediaType;
    existing = true;
    SelectNumber(-1);
    entryCell = -1;
    modified = false;
    nameEdited = false;
    whereEnabled = false;
    nameEnabled = true;
    initialName = contact.name;
    initialCell = contact.index;
    m_store.numbers.SetNumbersFilter(true, contactId);
    // Must come after contactId and the grid filter are set, since the snapshot is taken from
    // GridRows().
    RememberPhoneState();
    return rc::kOk;
}

// memory is set before selecting, so it holds even when selecting fails. From a file there is
// nothing to select, and used and total stay as they were.
ResultCode ContactEditor::ChooseMemory(int memoryCode) {
    memory = memoryCode;
    if (m_store.phonebookFromFile) return rc::kOk;
    ResultCode result = SelectMemory(memoryCode, 100);
    if (result == rc::kOk) result = ReadState(true);
    return result;
}

// Kinds offered, in display order. SIM memory gets a shorter list. IsGeneration2() adds kinds 4
// and 5, and for the phone memory also 6, with 3 kept last.
std::vector<int> ContactEditor::KindChoices() const {
    if (memory == phone::kMemorySim)
        return IsGeneration2() ? std::vector<int>{0, 1, 2, 4, 5} : std::vector<int>{0, 1, 2};
    return IsGeneration2() ? std::vector<int>{0, 1, 2, 4, 5, 6, 3} : std::vector<int>{0, 1, 2, 3};
}

// Keeps the previous kind when the current memory still offers it, else takes the first choice.
// For example, kind 3 after switching to SIM becomes 0.
int ContactEditor::KeepKindChoice(int previousKind) const {
    const auto kinds = KindChoices();
    return std::find(kinds.begin(), kinds.end(), previousKind) != kinds.end() ? previousKind : kinds.front();
}

// Uses phonebookInfo index 0 when memory is 0, and index 1 for any other code.
int ContactEditor::MaxNameLength() const { return m_session.phonebookInfo[memory == 0 ? 0 : 1].maxTextLength; }

// Under IsGeneration2(), e-mail and web kinds allow 100 characters, whatever the memory's number
// limit is.
int ContactEditor::MaxNumberLength(int kind) const {
    if (IsGeneration2() && (kind == kKindEMail || kind == kKindWWW)) return 100;
    return m_session.phonebookInfo[memory == 0 ? 0 : 1].maxNumberLength;
}

// From a file, used and total are not known and show as "?".
QString ContactEditor::UsedText() const {
    return m_store.phonebookFromFile ? QStringLiteral("?") : QString::number(used);
}

QString ContactEditor::TotalText() const {
    return m_store.phonebookFromFile ? QStringLiteral("?") : QString::number(total);
}

namespace {

// Rows are equal only when every field compared here matches; this is how a selection is found
// again after rows move.
bool SameNumber(const NumberRow& a, const NumberRow& b) {
    return a.id == b.id && a.num == b.num && a.type == b.type && a.index == b.index && a.mediaType == b.mediaType;
}

}  // namespace

// A row that is out of range or belongs to another contact clears the selection (cell and kind -1)
// instead of failing. Otherwise the row is copied into m_selected, so SelectedRow can find it
// again by value.
void ContactEditor::SelectNumber(int numberRow) {
    if (numberRow < 0 || numberRow >= m_store.numbers.Count() || m_store.numbers.At(numberRow).id != contactId) {
        m_selectedRow = -1;
        selectedCell = -1;
        selectedKind = -1;
        return;
    }
    const NumberRow& row = m_store.numbers.At(numberRow);
    m_selectedRow = numberRow;
    m_selected = row;
    selectedCell = row.index;
    selectedMemory = row.mediaType;
    selectedNumberId = row.id;
    selectedKind = row.type;
}

// Loading a grid row into the form is not an edit, so modified is cleared.
void ContactEditor::TakeNumber(int numberRow) {
    SelectNumber(numberRow);
    modified = false;
}

// Tries the remembered index first, then searches the contact's rows for an identical row. For
// example, with row 5 selected and row 3 removed, index 5 now holds another row and the search
// finds the number at 4. The result is -1 when no row matches.
int ContactEditor::SelectedRow() const {
    if (m_selectedRow < 0) return -1;
    if (m_selectedRow < m_store.numbers.Count() && SameNumber(m_store.numbers.At(m_selectedRow), m_selected))
        return m_selectedRow;
    for (const int row : GridRows())
        if (SameNumber(m_store.numbers.At(row), m_selected)) return row;
    return -1;
}

// A change to any field other than the name marks the number modified. A name change marks
// modified only under IsGeneration2(), and sets nameEdited only when a phone is behind the tables.
// Close reads both to decide whether to write.
void ContactEditor::FieldChanged(bool nameChanged) {
    if (!nameChanged) {
        modified = true;
        return;
    }
    if (IsGeneration2()) modified = true;
    if (!m_store.phonebookFromFile) nameEdited = true;
}

// Add needs a number, a kind and a name. Update and remove also need a current grid row, and ok
// needs a name and a current row. cancel is set here only for a new contact.
ContactEditor::ButtonStates ContactEditor::Buttons(const QString& number, int kind, const QString& name,
                                                   bool gridCurrent) const {
    ButtonStates states;
    states.add = !number.isEmpty() && kind >= 0 && !name.isEmpty();
    states.update = states.add && gridCurrent;
    states.ok = !name.isEmpty() && gridCurrent;
    states.remove = gridCurrent;
    if (!existing) {
        states.ok = !name.isEmpty() && states.remove;
        // Generation 1 writes every number at once: once one is in the phone there is no undo.
        states.cancel = IsGeneration2() || GridCount() == 0;
    }
    return states;
}

// E-mail and web kinds skip the phone-number check. Any other kind must pass media::IsPhoneNumber,
// and a failure is reported with its message.
bool ContactEditor::NumberAcceptable(const QString& number, int kind) {
    if (kind == kKindEMail || kind == kKindWWW) return true;
    if (media::IsPhoneNumber(number.toStdString())) return true;
    Tell(m_session.texts.Text(124));
    return false;
}

// True stops the caller, after reporting the first character that the memory cannot store. From a
// file nothing is refused.
bool ContactEditor::Refused(const QString& text, bool isName) {
    if (m_store.phonebookFromFile) return false;
    const std::string character = phone::UnreadableCharacter(m_session, memory, text.toStdString(), isName);
    if (character.empty()) return false;
    Tell(phone::UnreadableTextMessage(m_session, character), phone::kUnreadableText);
    return true;
}

// Records every grid row with its table position, and each distinct cell once. Kept only when
// WholeContact() holds and a phone is behind the tables; otherwise both lists stay empty.
void ContactEditor::RememberPhoneState() {
    m_phoneCells.clear();
    m_phoneRows.clear();
    if (!WholeContact() || m_store.phonebookFromFile) return;
    for (const int row : GridRows()) {
        const NumberRow& number = m_store.numbers.At(row);
        m_phoneRows.emplace_back(row, number);
        if (std::find(m_phoneCells.begin(), m_phoneCells.end(), number.index) == m_phoneCells.end())
            m_phoneCells.push_back(number.index);
    }
}

// Removes the contact's current rows from the bottom up, so the earlier indices stay valid. Then
// each snapshot row is inserted again at its remembered place, clamped to the table's end.
void ContactEditor::RestorePhoneState() {
    if (!WholeContact() || m_store.phonebookFromFile) return;
    std::vector<int> rows = GridRows();
    std::sort(rows.rbegin(), rows.rend());
    for (const int row : rows) m_store.numbers.Remove(row);
    // Ascending places: each row goes back where it was, the others keep their order.
    for (const auto& [place, number] : m_phoneRows)
        m_store.numbers.Insert(std::min(place, m_store.numbers.Count()), number);
}

// Deletes every snapshot cell plus alsoCell, each once. Stops at the first failure; cells already
// deleted have left the snapshot, and the rest are still in it.
bool ContactEditor::DeletePhoneCells(int alsoCell) {
    std::vector<int> cells = m_phoneCells;
    if (std::find(cells.begin(), cells.end(), alsoCell) == cells.end()) cells.push_back(alsoCell);
    for (const int cell : cells) {
        const ResultCode deleted =
            phone::Retry(m_session, 3, 100, [&] { return DeleteCell(m_session, memory, cell); });
        if (deleted != rc::kOk) {
            Failed(deleted);
            return false;
        }
        // What Cancel would put back must stay what the phone holds.
        m_phoneCells.erase(std::remove(m_phoneCells.begin(), m_phoneCells.end(), cell), m_phoneCells.end());
        m_phoneRows.erase(std::remove_if(m_phoneRows.begin(), m_phoneRows.end(),
                                         [&](const auto& entry) { return entry.second.index == cell; }),
                          m_phoneRows.end());
    }
    return true;
}

// Byte length, not character count, is checked against the memory's limit, and a limit of zero or
// less means no check. If the shortening is declined, the question is kept as the last message
// with kTextTooLong and the name is unchanged.
bool ContactEditor::FitName(QString& name) {
    if (m_store.phonebookFromFile) return true;
    const int limit = NameLimit(m_session, memory);
    if (limit <= 0 || NameBytes(m_session, name) <= limit) return true;
    const QString shortened = ShortenedName(m_session, memory, name);
    const QString question =
        QString::fromUtf8(kTextNameTooLong).arg(name, QString::number(limit), shortened);
    if (!Ask(question.toStdString())) {
        m_lastError = phone::kTextTooLong;
        m_lastMessage = question.toStdString();
        return false;
    }
    name = shortened;
    return true;
}

// Checks run in this order: the name fit, the seven-number and one-per-kind rules under
// IsGeneration2(), the number's form, unstorable characters, confirmation, and free space. Each
// one returns false before anything is written.
bool ContactEditor::AddNumber(const QString& number, int kind, const QString& cellField, const QString& givenName) {
    if (kind < 0) return false;
    QString name = givenName;
    if (!FitName(name)) return false;
    const bool fromFile = m_store.phonebookFromFile;
    if (IsGeneration2() && !fromFile) {
        if (GridCount() >= kMaxNumbersPerCell) {
            Tell(m_session.texts.Text(271));
            return false;
        }
        if (KindInGrid(kind)) {
            Tell(base::FormatText(m_session.texts, 273, KindName(kind, m_session.texts).toStdString()));
            return false;
        }
    }
    if (!NumberAcceptable(number, kind)) return false;
    if (Refused(name, true) || ((kind == kKindEMail || kind == kKindWWW) && Refused(number, false))) return false;
    if (!Ask(m_session.texts.Text(126))) return false;
    // used and total come from the last ReadState; from a file they are not checked.
    if (used >= total && !fromFile) {
        Tell(m_session.texts.Text(127), rc::kPhoneMemoryFull);
        return false;
    }
    if (!WholeContact() && !fromFile && SelectMemory(memory, 100) != rc::kOk) return false;

    // A numeric cell field counts only without IsGeneration2() and with a phone, and overwriting
    // an occupied cell is asked first. Otherwise a whole contact with numbers reuses its entry
    // cell or its first row's cell, and anything else takes a free cell (0 from a file).
    bool givenOk = false;
    const int given = cellField.trimmed().toInt(&givenOk);
    int cell = -1;
    bool replacesCell = false;
    if (givenOk && !IsGeneration2() && !fromFile) {
        if (RetryIsEntryEmpty(m_session, given) != rc::kOk) {
            if (!Ask(base::Format(m_session.texts, 266, given))) return false;
            replacesCell = true;
        }
        cell = given;
    } else if (WholeContact() && GridCount() > 0) {
        cell = entryCell >= 0 ? entryCell : m_store.numbers.At(GridRows().front()).index;
    } else {
        cell = fromFile ? 0 : FindFreeCell(m_store, m_session, memory, used, total);
        // Under IsGeneration2(), the first free cell found becomes the entry cell, so later
        // numbers of this contact join that cell.
        if (IsGeneration2() && entryCell < 0) entryCell = cell;
    }
    if (cell < 0) {
        Tell(m_session.texts.Text(128), rc::kPhoneMemoryFull);
        return false;
    }
    const QString trimmed = number.trimmed();
    // The type follows the trimmed text: a leading '+' gives international, anything else gives
    // other.
    const int numberType = trimmed.startsWith(QLatin1Char('+')) ? kNumberTypeInternational : kNumberTypeOther;
    if (!fromFile && !WholeContact()) {
        // One number per cell, written at once: the tables follow only what the phone took.
        std::vector<phone::PhonebookEntry> list{MakeEntry(cell, trimmed, numberType, name, kind)};
        const ResultCode written = phone::Retry(
            m_session, 3, 100, [&] { return phone::SetEntryInfo(m_session, memory, cell, list); });
        if (written != rc::kOk) {
            Failed(written);
            return false;
        }
        // Runs after a successful write and before the new row is appended, so RemoveNumber by
        // cell drops only the old owner's row and not the new one.
        if (replacesCell) RemoveNumber(m_store, memory, cell);
    }
    // Once a new contact has a number, its memory is fixed. The name is fixed too, unless under
    // IsGeneration2() in a memory other than SIM.
    if (!existing) {
        whereEnabled = false;
        if (!IsGeneration2() || memory == phone::kMemorySim) nameEnabled = false;
    }
    m_store.numbers.Append({contactId, trimmed, kind, cell, memory, numberType});
    if (fromFile) {
        modified = false;
        return true;
    }
    if (WholeContact()) {
        modified = true;
        return true;
    }
    // After a write at once, used is refreshed so the next full-memory check and free-cell search
    // count the new cell.
    ReadState(true);
    modified = false;
    return true;
}

// Works on the row SelectedRow finds, selected again so that selectedCell and selectedKind
// describe it. The kind check lets a row keep its own kind.
bool ContactEditor::UpdateNumber(const QString& number, int kind, const QString& cellField, const QString& givenName) {
    int numberRow = SelectedRow();
    if (kind < 0 || numberRow < 0) return false;
    QString name = givenName;
    if (!FitName(name)) return false;
    // The checks below use the cell and kind of the row that is written.
    SelectNumber(numberRow);
    const bool fromFile = m_store.phonebookFromFile;
    if (IsGeneration2() && !fromFile && kind != selectedKind && KindInGrid(kind)) {
        Tell(base::FormatText(m_session.texts, 273, KindName(kind, m_session.texts).toStdString()));
        return false;
    }
    if (!NumberAcceptable(number, kind)) return false;
    if (Refused(name, true) || ((kind == kKindEMail || kind == kKindWWW) && Refused(number, false))) return false;
    if (!Ask(m_session.texts.Text(125))) return false;
    NumberRow row = m_store.numbers.At(numberRow);
    if (!WholeContact() && !fromFile && SelectMemory(row.mediaType, 100) != rc::kOk) return false;

    const QString trimmed = number.trimmed();
    // Keeps the row's other type bits and sets or clears only the international bit, according to
    // the new text.
    const int numFormat = WithPlusBit(row.numFormat, trimmed);
    // A multi-number contact may span several cells (same name, merged at load): each number
    // stays in its own cell, written with the others of that cell at OK.
    int cell = row.index;
    int oldCell = -1;  // a cell given up by moving the number, deleted once the new one is written
    bool replacesCell = false;
    if (!WholeContact()) {
        // One number per cell: the cell field may move the number to another cell.
        bool givenOk = false;
        const int given = cellField.trimmed().toInt(&givenOk);
        if (givenOk) cell = given;
        // Moving to another cell: an occupied target is confirmed first, and the old cell is
        // remembered so it can be deleted after the write.
        if (givenOk && given != selectedCell && selectedCell >= 0 && !fromFile) {
            if (RetryIsEntryEmpty(m_session, given) != rc::kOk) {
                if (!Ask(base::Format(m_session.texts, 266, given))) return false;
                replacesCell = true;
            }
            oldCell = selectedCell;
        }
    }
    if (!fromFile && !WholeContact()) {
        std::vector<phone::PhonebookEntry> list{MakeEntry(cell, trimmed, numFormat, name, kind)};
        const ResultCode written = phone::Retry(
            m_session, 3, 100, [&] { return phone::SetEntryInfo(m_session, memory, cell, list); });
        if (written != rc::kOk) {
            Failed(written);
            return false;
        }
        if (oldCell >= 0) {
            // The number is safe in its new cell; a failure here leaves an old copy behind.
            const ResultCode deleted =
                phone::Retry(m_session, 3, 50, [&] { return DeleteCell(m_session, row.mediaType, oldCell); });
            // A failed delete is shown but does not undo the write, and the contact's index is set
            // to the new cell either way.
            if (deleted != rc::kOk) Failed(deleted);
            SetContactIndex(m_store, contactId, cell);
        }
        // Another number owned the cell written over; the edited row is found again after that.
        if (const int other = m_store.numbers.FindByCell(row.mediaType, cell);
            (replacesCell || oldCell >= 0) && other >= 0 && other != numberRow) {
            RemoveNumber(m_store, row.mediaType, cell);
            // Removing a row above the edited one moves it up by one. For example, with the edited
            // row at 7 and the other at 4, the edited row is now 6.
            if (other < numberRow) --numberRow;
        }
    }
    // The row is read again because RemoveNumber may have shifted the table. For a whole contact
    // or from a file, only the tables change here.
    row = m_store.numbers.At(numberRow);
    row.type = kind;
    row.num = trimmed;
    row.numFormat = numFormat;
    row.index = cell;
    m_store.numbers.Update(numberRow, row);
    SelectNumber(numberRow);
    if (fromFile) return true;
    if (WholeContact()) {
        modified = true;
        return true;
    }
    modified = false;
    return true;
}

// The phone side depends on the mode. A whole contact with more numbers left only marks modified.
// The last number of an existing whole contact deletes all snapshot cells. A single-number cell is
// deleted at once. The last number of a new whole contact exists only in the tables.
bool ContactEditor::DeleteNumber() {
    const int numberRow = SelectedRow();
    if (numberRow < 0) return false;
    if (!Ask(m_session.texts.Text(129))) return false;
    const NumberRow row = m_store.numbers.At(numberRow);
    if (m_store.phonebookFromFile) {
        entryCell = -1;
    } else {
        if (SelectMemory(memory, 100) != rc::kOk) return false;
        if (WholeContact() && GridCount() > 1) {
            modified = true;  // the cell is written again at OK
        } else if (WholeContact() && existing) {
            // The contact's last number: every cell it has on the phone goes now.
            if (!DeletePhoneCells(row.index)) return false;
            entryCell = -1;
        } else if (!WholeContact() || existing) {
            // Written at once (one number per cell), or the last number of a stored cell.
            const ResultCode deleted =
                phone::Retry(m_session, 3, 100, [&] { return DeleteCell(m_session, memory, row.index); });
            if (deleted != rc::kOk) {
                Failed(deleted);
                return false;
            }
            entryCell = -1;
        }
    }
    // Removing the row makes the selected index stale, so the selection is cleared. With no
    // numbers left, the contact row goes, and memory and name can be chosen again.
    m_store.numbers.Remove(numberRow);
    SelectNumber(-1);
    if (GridCount() == 0) {
        RemoveContact(m_store, contactId);
        whereEnabled = true;
        nameEnabled = true;
    }
    if (!m_store.phonebookFromFile) ReadState(true);
    return true;
}

// Writes only for a phone memory other than SIM, with a phone behind the tables and rows present;
// otherwise it returns kOk without writing. The entry cell falls back to the first row's cell.
ResultCode ContactEditor::WriteWholeContact(const QString& name) {
    const std::vector<int> rows = GridRows();
    if (rows.empty() || m_store.phonebookFromFile || memory == phone::kMemorySim) return rc::kOk;
    if (const ResultCode selected = SelectMemory(phone::kMemoryPhone, 100); selected != rc::kOk) return selected;
    if (entryCell < 0) entryCell = m_store.numbers.At(rows.front()).index;
    // The numbers by the cell they belong to, in grid order. Each cell is written whole with its
    // own numbers; a cell the phone holds is replaced by writing a free cell first and deleting
    // the old one only after that, so a refused write loses nothing.
    struct CellWrite {
        int oldCell;
        int newCell = -1;
        std::vector<int> rows;
    };
    // Groups keep the order in which their cells first appear, so cells.front() is the first grid
    // row's cell and becomes the entry cell at the end.
    std::vector<CellWrite> cells;
    for (const int row : rows) {
        const int cell = m_store.numbers.At(row).index;
        auto it = std::find_if(cells.begin(), cells.end(), [&](const CellWrite& c) { return c.oldCell == cell; });
        if (it == cells.end()) it = cells.insert(cells.end(), CellWrite{cell, -1, {}});
        it->rows.push_back(row);
    }
    auto onPhone = [&](int cell) { return std::find(m_phoneCells.begin(), m_phoneCells.end(), cell) != m_phoneCells.end(); };
    auto setCell = [&](const CellWrite& c, int cell) {
        for (const int row : c.rows) {
            NumberRow number = m_store.numbers.At(row);
            number.index = cell;
            m_store.numbers.Update(row, number);
        }
    };
    // Rolls back the first `done` groups: a copy written to a free cell is deleted (its result not
    // used), and the group's rows point to their old cell again. Groups written in place keep
    // their cell.
    auto undo = [&](std::size_t done) {
        for (std::size_t i = 0; i < done; ++i) {
            if (cells[i].newCell != cells[i].oldCell)
                phone::Retry(m_session, 3, 100,
                             [&] { return DeleteCell(m_session, phone::kMemoryPhone, cells[i].newCell); });
            setCell(cells[i], cells[i].oldCell);
        }
    };
    for (std::size_t i = 0; i < cells.size(); ++i) {
        CellWrite& c = cells[i];
        c.newCell = c.oldCell;
        // Only a cell the phone already holds is moved to a free cell; a cell new to the phone is
        // written where it is.
        if (onPhone(c.oldCell)) {
            // Without a free cell the old one is written over where it is.
            const int free = FindFreeCell(m_store, m_session, phone::kMemoryPhone, used, total);
            if (free >= 0) c.newCell = free;
        }
        std::vector<phone::PhonebookEntry> list;
        for (const int row : c.rows) {
            // Rows past the seventh in one cell are not sent with the write, though their table
            // rows stay.
            if (list.size() == kMaxNumbersPerCell) break;
            const NumberRow& number = m_store.numbers.At(row);
            list.push_back(MakeEntry(c.newCell, number.num, WithPlusBit(number.numFormat, number.num), name, number.type));
        }
        const ResultCode written = phone::Retry(m_session, 3, 100, [&] {
            return phone::SetEntryInfo1(m_session, phone::kMemoryPhone, c.newCell, list);
        });
        if (written != rc::kOk) {
            Failed(written);
            undo(i);
            return written;
        }
        // The rows take their new cell at once, so the next free-cell search passes it by.
        setCell(c, c.newCell);
        if (c.newCell == c.oldCell && onPhone(c.oldCell)) {
            // Written over in place: the phone now holds these rows in that cell, whatever becomes
            // of the cells after it, so that is what Cancel must put back.
            std::erase_if(m_phoneRows, [&](const auto& entry) { return entry.second.index == c.oldCell; });
            for (const int row : c.rows) m_phoneRows.emplace_back(row, m_store.numbers.At(row));
            std::sort(m_phoneRows.begin(), m_phoneRows.end(),
                      [](const auto& a, const auto& b) { return a.first < b.first; });
        }
    }
    // Cells replaced, and cells whose numbers were all deleted in the editor.
    for (const int cell : m_phoneCells) {
        const bool kept = std::any_of(cells.begin(), cells.end(), [&](const CellWrite& c) { return c.newCell == cell; });
        if (kept) continue;
        const ResultCode deleted =
            phone::Retry(m_session, 3, 100, [&] { return DeleteCell(m_session, memory, cell); });
        // The contact is written whole; an old cell left behind is a copy, not a loss.
        if (deleted != rc::kOk) Failed(deleted);
    }
    // The first group's cell becomes the entry cell, and the snapshot is taken again so that a
    // later cancel puts back this state.
    entryCell = cells.front().newCell;
    if (existing) SetContactIndex(m_store, contactId, entryCell);
    RememberPhoneState();
    return rc::kOk;
}

// A contact with no numbers gets no row. Each number fills the column for its kind, and a later
// row of the same kind wins. The contact's index is the first row's cell, and the row goes where
// InsertPosition places that memory and cell.
void ContactEditor::FinishNew(const QString& name) {
    const std::vector<int> rows = GridRows();
    if (rows.empty()) return;
    SavedTableState saved(m_store.contacts, m_store.numbers);
    Contact contact;
    contact.id = contactId;
    contact.name = name;
    contact.numFormat = kNumberTypeOther;
    contact.mediaType = memory;
    contact.index = m_store.numbers.At(rows.front()).index;
    for (const int row : rows) {
        const NumberRow& number = m_store.numbers.At(row);
        if (QString* column = contact.KindColumn(number.type)) *column = number.num;
    }
    m_store.contacts.Insert(m_store.contacts.InsertPosition(memory, contact.index), contact);
}

// The kind columns are rebuilt from the grid each time, so a deleted number also leaves its column
// empty. A missing contact row, or no numbers, leaves the table untouched.
void ContactEditor::FinishEdit(const QString& name) {
    const std::vector<int> rows = GridRows();
    const int contactRow = m_store.contacts.FindById(contactId);
    if (rows.empty() || contactRow < 0) return;
    Contact contact = m_store.contacts.At(contactRow);
    contact.ClearKindColumns();
    for (const int row : rows) {
        const NumberRow& number = m_store.numbers.At(row);
        if (QString* column = contact.KindColumn(number.type)) *column = number.num;
    }
    if (!WholeContact() && name != contact.name) {
        // One number per cell: every cell carries the name, so each is written again. The table
        // takes the new name only when every cell did; a cell that refused it puts the cells
        // already renamed back, so that the phone keeps one name for the contact.
        bool renamed = true;
        if (!m_store.phonebookFromFile) {
            auto rewrite = [&](int row, const QString& text) {
                const NumberRow& number = m_store.numbers.At(row);
                std::vector<phone::PhonebookEntry> list{
                    MakeEntry(number.index, number.num, WithPlusBit(number.numFormat, number.num), text, number.type)};
                return phone::Retry(m_session, 3, 0, [&] {
                    return phone::SetEntryInfo(m_session, memory, number.index, list);
                });
            };
            const ResultCode selected =
                phone::Retry(m_session, 3, 0, [&] { return phone::SelectMedia(m_session, memory); });
            if (selected != rc::kOk) {
                Failed(selected);
                renamed = false;
            }
            // At the first refused cell, the cells before it are written again with the old name,
            // and the loop ends because renamed is false.
            for (std::size_t i = 0; renamed && i < rows.size(); ++i) {
                const ResultCode written = rewrite(rows[i], name);
                if (written == rc::kOk) continue;
                Failed(written);
                renamed = false;
                for (std::size_t k = 0; k < i; ++k) rewrite(rows[k], contact.name);
            }
        }
        if (renamed) contact.name = name;
    } else if (WholeContact()) {
        contact.name = name;
    }
    m_store.contacts.Update(contactRow, contact);
}

// Returns false to keep the dialog open: a refused character, a declined shortening, a declined
// confirmation, or a failed whole-contact write. On OK with a phone, the name first goes through
// the handset's encoding, so the form shows what will be stored.
bool ContactEditor::Close(bool ok, QString& name) {
    if (ok && Refused(name.trimmed(), true)) return false;
    if (ok && !m_store.phonebookFromFile) {
        const auto encoding = m_session.Model().textEncoding;
        if (encoding == phone::kEncoding8Bit) {
            // Show what the handset will store: characters it has no byte for come back as '?'.
            std::string wire;
            phone::TextToPhone(m_session, name.toStdString(), wire);
            name = QString::fromStdString(phone::TextFromPhone(m_session, wire));
        } else if (encoding == phone::kEncodingUtf8) {
            name = name.trimmed();
        }
        // Counted in the handset's bytes; a longer name is shortened only once agreed to.
        if (!FitName(name)) return false;
        name = name.trimmed();
    }
    const QString trimmed = name.trimmed();
    // finish applies the outcome to the tables only, and runs after any phone write that Close
    // needs.
    auto finish = [&] {
        if (!ok) {
            if (existing) {
                // Deletes and updates of a multi-number contact were only in the tables.
                RestorePhoneState();
                // Numbers written at once (one per cell) stay written: the kind columns, which
                // the grid, reports and "send a message" use, show what the number rows hold.
                if (const int contactRow = m_store.contacts.FindById(contactId); contactRow >= 0) {
                    Contact contact = m_store.contacts.At(contactRow);
                    contact.ClearKindColumns();
                    for (const int row : GridRows()) {
                        const NumberRow& number = m_store.numbers.At(row);
                        if (QString* column = contact.KindColumn(number.type)) *column = number.num;
                    }
                    m_store.contacts.Update(contactRow, contact);
                }
                return;
            }
            // A new contact given up: numbers already in the phone (one per cell) still get their
            // contact row; numbers that exist only in the tables are taken back.
            if (!WholeContact() && !m_store.phonebookFromFile) {
                FinishNew(trimmed);
                return;
            }
            std::vector<int> rows = GridRows();
            std::sort(rows.rbegin(), rows.rend());
            for (const int row : rows) m_store.numbers.Remove(row);
            return;
        }
        if (existing) {
            FinishEdit(trimmed);
        } else {
            FinishNew(trimmed);
        }
    };
    // Without IsGeneration2(), a cancel needs no question, because numbers were already written
    // one per cell.
    if (!ok && !IsGeneration2()) {
        finish();
        return true;
    }
    // Nothing is pending for the phone, so finish without asking.
    if (!modified && !(nameEdited && IsGeneration2())) {
        finish();
        return true;
    }
    // Asks for confirmation whenever the phone is not written at OK: on a cancel, from a file, or
    // without IsGeneration2().
    if (!IsGeneration2() || !ok || m_store.phonebookFromFile) {
        if (!Ask(m_session.texts.Text(130))) return false;
        finish();
        return true;
    }
    // A failed write keeps the dialog open; WriteWholeContact has already rolled back the cells it
    // moved.
    if (WriteWholeContact(trimmed) != rc::kOk) return false;
    finish();
    return true;
}

// Keeps the name from before the change so that Revert can bring it back. Mode 0 gives upper case,
// 1 lower case, and any other value capitalises words.
QString ContactEditor::ChangeCase(const QString& name, int mode) {
    m_previousName = name;
    m_canRevert = true;
    switch (mode) {
        case 0: return UpperCaseName(name);
        case 1: return LowerCaseName(name);
        default: return CapitaliseWords(name);
    }
}

// Returns the name from before the last ChangeCase and clears m_canRevert; a second call returns
// the same name again.
QString ContactEditor::Revert() {
    m_canRevert = false;
    return m_previousName;
}

}  // namespace hd::phonebook
