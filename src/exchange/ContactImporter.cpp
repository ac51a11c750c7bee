/*
 * Writes contacts from the import tables into the connected phone and mirrors each successful
 * write in the phonebook store. Import checks the connection and reads memory limits once. For
 * each chosen contact it selects the destination memory, which is cached in m_lastMemory, and then
 * either packs numbers into shared cells (generation 2 phone memory, through ImportEntries and
 * WriteEntry) or writes one number per cell. Free cells are searched forward from m_lastCell for
 * each memory. Refused numbers go into the report's dropped list, and written, skipped, failed and
 * split counts add up in the report.
 */
#include "exchange/ContactImporter.h"

#include "base/UserDialogs.h"
#include "phone/PhonebookCommands.h"
#include "phone/SessionDialogs.h"
#include "phonebook/PhonebookEditing.h"
#include "phonebook/PhonebookLoading.h"
#include "phonebook/Retry.h"
#include "text/TextRoutines.h"

namespace hd::exchange {

using base::ResultCode;
namespace rc = base::rc;
using phonebook::NumberRow;

// One phone-memory cell being assembled: the name and cell it is written under, and the numbers it
// holds.
struct ContactImporter::Entry {
    int contactId = -1;  // -1 until the entry's contact exists in the tables
    QString name;
    // Stays -1 until FreeCell assigns a cell or the existing contact's cell is reused.
    int cell = -1;
    std::vector<ImportNumber> numbers;
    // The first `kept` numbers are the phone's own, already in the cell: written again with the
    // new ones, neither counted nor mirrored.
    std::size_t kept = 0;
};

ContactImporter::ContactImporter(phonebook::PhonebookStore& store, phone::Session& session)
    : m_store(store), m_session(session) {}

// Decides whether a number may be written to the memory. A refused number is added to
// report.dropped with a vCard-style field for its kind, the contact's full name (or its name when
// there is none), the trimmed value and the reason.
bool ContactImporter::Acceptable(const ImportContact& record, const ImportNumber& number, int memory,
                                 ImportReport& report) const {
    const QString num = number.num.trimmed();
    const char* reason = nullptr;
    const bool text = number.type == phonebook::kKindEMail || number.type == phonebook::kKindWWW;
    // A text kind in a memory without it would be written as a dialling number; number kinds
    // the phone does not list go as the source has them, as before.
    if (text && !MemoryKeepsKind(m_session, memory, number.type))
        reason = kReasonKindMissing;
    else if (!text && !media::IsPhoneNumber(num.toStdString()))
        reason = kReasonNotDialling;
    if (!reason) return true;
    // Indexed by kind 0..6; any other kind is labelled TEL.
    static const char* const kFields[] = {"TEL;CELL", "TEL;WORK", "TEL;HOME", "EMAIL",
                                          "TEL;FAX",  "TEL",      "URL"};
    const QString field = number.type >= 0 && number.type <= 6 ? QString::fromLatin1(kFields[number.type])
                                                               : QStringLiteral("TEL");
    report.dropped.push_back(
        {record.fullName.isEmpty() ? record.name : record.fullName, field, num, QString::fromUtf8(reason)});
    return false;
}

// No phone command is sent when the memory is already the last one selected. Otherwise the
// selection goes through phone::Retry with the arguments 3 and 100. On failure it is shown, and
// the cache is left unchanged so the next call tries again.
ResultCode ContactImporter::SelectMemory(int memory) {
    if (memory == m_lastMemory) return rc::kOk;
    const ResultCode result =
        phone::Retry(m_session, 3, 100, [&] { return phone::SelectMedia(m_session, memory); });
    if (result != rc::kOk) {
        phone::ShowFailure(m_session, result);
        return result;
    }
    m_lastMemory = memory;
    return rc::kOk;
}

// From the cell after the last one this import used up to the memory's last cell: cells the
// tables know as used are passed over, the others are confirmed empty on the phone.
ResultCode ContactImporter::FreeCell(int memory, int& found) {
    const phone::PhonebookMemoryInfo& info = m_session.phonebookInfo[memory];
    // Example: with firstIndex 1 and cell 5 last used by this import, the search starts at cell 6.
    const int first = std::max({1, info.firstIndex, m_lastCell[memory] + 1});
    for (int cell = first; cell <= info.lastIndex; ++cell) {
        // Cells the store already knows as used are passed over without asking the phone.
        if (m_store.numbers.FindByCell(memory, cell) >= 0) continue;
        const ResultCode result = phonebook::RetryIsEntryEmpty(m_session, cell);
        if (result == rc::kOk) {
            // From here on the cell counts as used for this import, whether or not the following
            // write into it succeeds.
            m_lastCell[memory] = cell;
            found = cell;
            return rc::kOk;
        }
        if (result != phonebook::kCellOccupied) {
            // The phone did not answer as it should: that is the failure, not a full memory.
            phone::ShowFailure(m_session, result);
            return result;
        }
    }
    // Every remaining cell is occupied: text 238 is shown and the memory is reported full.
    m_session.prompter.Show({base::CaptionError(m_session.texts), m_session.texts.Text(238),
                             base::MessageIcon::Error, base::Buttons::Ok, base::Answer::Ok});
    return rc::kPhoneMemoryFull;
}

// Matches on the short name first, then on the full name, within the given memory. The result is
// the contact's id, not its row, or -1.
int ContactImporter::FindExisting(const ImportContact& record, int memory) const {
    int found = m_store.contacts.FindByName(memory, record.name);
    if (found < 0 && !record.fullName.isEmpty()) found = m_store.contacts.FindByName(memory, record.fullName);
    return found >= 0 ? m_store.contacts.At(found).id : -1;
}

// An id of -1 has no numbers. Numbers are compared exactly, so the same number written with other
// spacing counts as new.
bool ContactImporter::HasNumber(int contactId, const QString& number) const {
    if (contactId < 0) return false;
    for (const int row : m_store.numbers.RowsOf(contactId))
        if (m_store.numbers.At(row).num == number) return true;
    return false;
}

// A store contact is created only on the first successful write, with a fresh id, inserted at the
// position for its memory and cell. An existing id comes back unchanged.
int ContactImporter::EnsureContact(int contactId, const QString& name, int memory, int cell) {
    if (contactId >= 0) return contactId;
    phonebook::Contact contact;
    contact.id = m_store.TakeContactId();
    contact.name = name;
    contact.mediaType = memory;
    contact.index = cell;
    contact.numFormat = phonebook::kNumberTypeOther;
    m_store.contacts.Insert(m_store.contacts.InsertPosition(memory, cell), contact);
    return contact.id;
}

// Copies a written number into the store, either updating the overwritten row or appending a new
// one. It then puts the number into the contact's column for its kind and gives the contact this
// cell when it has none yet.
void ContactImporter::Mirror(int contactId, const ImportNumber& number, int cell, int memory, int row) {
    const QString num = number.num.trimmed();
    NumberRow value{
        contactId,
        num,
        number.type,
        cell,
        memory,
        num.startsWith(QLatin1Char('+')) ? phonebook::kNumberTypeInternational : phonebook::kNumberTypeOther};
    if (row >= 0) {
        m_store.numbers.Update(row, value);
    } else {
        m_store.numbers.Append(value);
    }
    const int contactRow = m_store.contacts.FindById(contactId);
    if (contactRow < 0) return;
    phonebook::Contact contact = m_store.contacts.At(contactRow);
    if (contact.index <= 0) contact.index = cell;
    // A kind without a column leaves the contact's columns as they are.
    if (QString* column = contact.KindColumn(number.type)) *column = num;
    m_store.contacts.Update(contactRow, contact);
}

ResultCode ContactImporter::Import(const ImportTables& tables, const std::vector<int>& ids,
                                   ImportDestination destination, int mode, base::Progress& progress,
                                   ImportReport& report) {
    // A disconnected phone, or a phonebook loaded from a file, cannot be written to.
    if (!m_store.connected || m_store.phonebookFromFile) {
        base::ShowNotConnected(m_session.prompter, m_session.texts);
        return rc::kNoPhone;
    }
    if (!m_store.memoryInfoRead) {
        const ResultCode info = phonebook::ReadMemoryInfo(m_store, m_session);
        if (info != rc::kOk) return info;
        m_store.memoryInfoRead = true;
        m_lastMemory = -1;  // reading the limits selected both memories in turn
    }
    const bool generation2 = m_session.handsetGeneration == 2;
    const int count = static_cast<int>(ids.size());
    progress.SetLabels(m_session.texts.Text(239), {});
    progress.SetBar(count, 0);
    ResultCode outcome = rc::kOk;
    // The loop stops at the first outcome that is not OK, or on abort. Either way, the SIM
    // contacts are still reordered below.
    for (int i = 0; i < count && outcome == rc::kOk; ++i) {
        if (progress.AbortRequested()) {
            report.aborted = true;
            break;
        }
        const int id = ids[static_cast<std::size_t>(i)];
        const int row = tables.FindContact(id);
        // An id with no contact in the tables is skipped without moving the bar.
        if (row < 0) continue;
        const int memory =
            DestinationMemory(destination, tables.contacts[static_cast<std::size_t>(row)].mediaType);
        if ((outcome = SelectMemory(memory)) != rc::kOk) break;
        // A SIM keeps one number per cell on either generation.
        if (generation2 && memory == phone::kMemoryPhone) {
            // Here add-and-update behaves as add-missing: numbers the contact already has are
            // skipped, and none is overwritten in place.
            outcome = ImportEntries(tables, id, mode == kModeAddAndUpdate ? kModeAddMissing : mode, report);
        } else {
            outcome = ImportOneCellPerNumber(tables, id, memory, mode, report);
        }
        progress.SetBar(count, i + 1);
    }
    MoveSimContactsBehind(m_store);
    return outcome;
}

ResultCode ContactImporter::ImportOneCellPerNumber(const ImportTables& tables, int id, int memory, int mode,
                                                   ImportReport& report) {
    const ImportContact& record = tables.contacts[static_cast<std::size_t>(tables.FindContact(id))];
    int contactId = -1;
    // Add-as-new never looks for an existing contact, so this record's numbers all go to one newly
    // created contact, one cell each.
    if (mode != kModeAddAsNew) contactId = FindExisting(record, memory);
    const bool existed = contactId >= 0;
    for (const int n : tables.NumbersOf(id)) {
        const ImportNumber& number = tables.numbers[static_cast<std::size_t>(n)];
        const QString num = number.num.trimmed();
        if (num.isEmpty()) continue;
        if (!Acceptable(record, number, memory, report)) continue;
        // A contact created by this import gets all its numbers as new ones.
        const int numberMode = existed ? mode : kModeAddAsNew;
        int cell = -1;
        int overwriteRow = -1;
        if (numberMode != kModeAddAsNew && HasNumber(contactId, num)) {
            ++report.skipped;
            continue;
        }
        // Add-and-update reuses the number's source cell only when the store shows that cell
        // holding a number of this same contact; the write then replaces that number.
        if (numberMode == kModeAddAndUpdate && number.index > 0) {
            const int row = m_store.numbers.FindByCell(memory, number.index);
            if (row >= 0 && m_store.numbers.At(row).id == contactId) {
                overwriteRow = row;
                cell = number.index;
            }
        }
        // Otherwise a free cell is taken. A full memory or a phone failure returns its code, which
        // ends the whole import.
        if (cell < 0) {
            if (const ResultCode free = FreeCell(memory, cell); free != rc::kOk) return free;
        }
        const int format = num.startsWith(QLatin1Char('+')) ? phonebook::kNumberTypeInternational
                                                            : phonebook::kNumberTypeOther;
        std::vector<phone::PhonebookEntry> list{
            phonebook::MakeEntry(cell, num, format, record.name, number.type)};
        const ResultCode written = phone::Retry(
            m_session, 3, 100, [&] { return phone::SetEntryInfo(m_session, memory, cell, list); });
        // A failed write is shown and counted, then the next number is tried. The cell it took
        // stays passed over for the rest of the import.
        if (written != rc::kOk) {
            phone::ShowFailure(m_session, written);
            ++report.failed;
            continue;
        }
        ++report.written;
        // The first successful write creates the contact, and its cell becomes the contact's
        // index.
        contactId = EnsureContact(contactId, record.name, memory, cell);
        Mirror(contactId, number, cell, memory, overwriteRow);
    }
    return rc::kOk;
}

// Writes the whole entry, kept numbers included, into its cell in one command; nothing is sent
// when no new number was added. It always returns OK, because a failure is only shown and counted.
// The entry is emptied either way, so it can be filled again.
ResultCode ContactImporter::WriteEntry(Entry& entry, ImportReport& report) {
    if (entry.numbers.size() <= entry.kept) return rc::kOk;
    std::vector<phone::PhonebookEntry> list;
    for (const ImportNumber& number : entry.numbers) {
        const QString num = number.num.trimmed();
        const int format = num.startsWith(QLatin1Char('+')) ? phonebook::kNumberTypeInternational
                                                            : phonebook::kNumberTypeOther;
        list.push_back(phonebook::MakeEntry(entry.cell, num, format, entry.name, number.type));
    }
    const ResultCode written = phone::Retry(m_session, 3, 100, [&] {
        return phone::SetEntryInfo1(m_session, phone::kMemoryPhone, entry.cell, list);
    });
    if (written != rc::kOk) {
        phone::ShowFailure(m_session, written);
        ++report.failed;
    } else {
        // Only new numbers count. Example: with 2 kept and 3 new numbers, written rises by 3.
        report.written += static_cast<int>(entry.numbers.size() - entry.kept);
        entry.contactId = EnsureContact(entry.contactId, entry.name, phone::kMemoryPhone, entry.cell);
        for (std::size_t i = entry.kept; i < entry.numbers.size(); ++i)
            Mirror(entry.contactId, entry.numbers[i], entry.cell, phone::kMemoryPhone);
    }
    entry.numbers.clear();
    entry.kept = 0;
    return rc::kOk;
}

ResultCode ContactImporter::ImportEntries(const ImportTables& tables, int id, int mode,
                                          ImportReport& report) {
    const ImportContact& record = tables.contacts[static_cast<std::size_t>(tables.FindContact(id))];
    Entry entry;
    entry.name = record.name;
    if (mode != kModeAddAsNew) entry.contactId = FindExisting(record, phone::kMemoryPhone);
    const int existingId = entry.contactId;
    if (existingId >= 0) {
        // New numbers join the contact's own cell, written again whole, as long as their kinds
        // are free there; a contact of that name is not made twice.
        const phonebook::Contact& contact = m_store.contacts.At(m_store.contacts.FindById(existingId));
        // Only numbers stored in the contact's own cell of phone memory are kept. Its numbers in
        // other cells are left out of the rewrite.
        for (const int row : m_store.numbers.RowsOf(existingId)) {
            const NumberRow& n = m_store.numbers.At(row);
            if (n.index != contact.index || n.mediaType != phone::kMemoryPhone) continue;
            entry.numbers.push_back({existingId, n.num, n.type, n.index, n.mediaType, n.numFormat});
        }
        entry.kept = entry.numbers.size();
        // When none are in that cell, the entry keeps cell -1 and the import's name. The new
        // numbers then get a fresh cell but are still mirrored under the existing contact's id.
        if (entry.kept > 0) {
            entry.cell = contact.index;
            entry.name = contact.name;
        }
    }
    for (const int n : tables.NumbersOf(id)) {
        const ImportNumber& number = tables.numbers[static_cast<std::size_t>(n)];
        if (number.num.trimmed().isEmpty()) continue;
        if (!Acceptable(record, number, phone::kMemoryPhone, report)) continue;
        if (mode != kModeAddAsNew && HasNumber(existingId, number.num.trimmed())) {
            ++report.skipped;
            continue;
        }
        bool repeated = false;
        // Kept numbers count too, so a kind the existing cell already holds also starts a new
        // entry.
        for (const ImportNumber& taken : entry.numbers) repeated = repeated || taken.type == number.type;
        if (repeated) {
            // A cell holds one number per kind: the rest goes into a further entry of its own.
            WriteEntry(entry, report);
            // The counter must fit the name limit whatever its number of digits.
            const int limit = m_session.phonebookInfo[phone::kMemoryPhone].maxTextLength;
            // m_counter keeps rising across contacts for the importer's life. Example: with a
            // limit of 16 and counter "12", the name is cut to 14 characters and "12" is appended.
            const QString counter = QString::number(m_counter++);
            // The fresh entry has contactId -1, so each split becomes a contact of its own.
            entry = Entry{};
            entry.name =
                CutName(m_session, record.name, limit > 0 ? std::max(0, limit - int(counter.size())) : 0) +
                counter;
            ++report.splits;
        }
        // A cell is taken only when the first number goes into an empty entry; an entry with kept
        // numbers already has its cell.
        if (entry.numbers.empty()) {
            if (const ResultCode free = FreeCell(phone::kMemoryPhone, entry.cell); free != rc::kOk)
                return free;
        }
        entry.numbers.push_back(number);
    }
    return WriteEntry(entry, report);
}

// Reorders store contacts so that every SIM contact follows all phone-memory ones, keeping the
// order within each group. Example: P1, S1, P2, S2 becomes P1, P2, S1, S2. Nothing changes when no
// phone contact follows a SIM one.
void MoveSimContactsBehind(phonebook::PhonebookStore& store) {
    auto& contacts = store.contacts;
    bool phoneAfterSim = false;
    bool seenSim = false;
    for (const phonebook::Contact& c : contacts.Rows()) {
        if (c.mediaType == phone::kMemorySim)
            seenSim = true;
        else if (seenSim)
            phoneAfterSim = true;
    }
    if (!phoneAfterSim) return;
    contacts.Freeze();
    std::vector<phonebook::Contact> sim;
    // Walking backwards keeps the rows not yet visited in place while rows are removed. Inserting
    // at the front restores the SIM contacts' original order.
    for (int row = contacts.Count() - 1; row >= 0; --row) {
        if (contacts.At(row).mediaType != phone::kMemorySim) continue;
        sim.insert(sim.begin(), contacts.At(row));
        contacts.Remove(row);
    }
    for (const phonebook::Contact& c : sim) contacts.Append(c);
    contacts.Unfreeze();
}

}  // namespace hd::exchange
