#pragma once

#include <vector>

#include "base/Prompter.h"
#include "base/ResultCode.h"
#include "exchange/ImportTables.h"
#include "phone/Session.h"
#include "phonebook/PhonebookStore.h"

namespace hd::exchange {

// How records that may already be on the phone are treated.
inline constexpr int kModeAddMissing = 1;    // add numbers the contact does not have
inline constexpr int kModeAddAndUpdate = 2;  // and overwrite the cell a file record names
inline constexpr int kModeAddAsNew = 3;      // every record a new contact

// What an import did, for the CLI and the tests.
struct ImportReport {
    int written = 0;  // numbers written to the phone
    int skipped = 0;  // numbers already there
    int failed = 0;   // writes the phone refused (shown, skipped)
    int splits = 0;   // generation-2 entries split off under a counter-suffixed name
    bool aborted = false;  // stopped on request before the next contact
    // Values the memory has no place for (an e-mail address for a SIM cell, a text that is no
    // dialling number), left out rather than written as a number.
    DroppedValues dropped;
};

// Writes the contacts with these working-table ids (the left-hand list, in order) to the phone
// and mirrors each confirmed write in the main tables. Generation 1 (and the SIM on either
// generation) writes one number per cell; the phone memory of generation 2 writes one entry with
// several typed numbers per cell, split into a further entry named with a counter when a kind
// repeats. Returns 0; 9 when not connected or while the tables hold a file; the selection
// failure when a memory cannot be selected; 17 when a memory has no free cell (message 238).
// A refused write is shown and the record skipped; the tables then stay as the phone has them. A
// link failure while looking for a free cell ends the import with that failure. An abort stops
// before the next contact with `report.aborted` set. Afterwards the SIM contacts stand behind the
// phone-memory contacts.
class ContactImporter {
  public:
    ContactImporter(phonebook::PhonebookStore& store, phone::Session& session);

    base::ResultCode Import(const ImportTables& tables, const std::vector<int>& ids,
                            ImportDestination destination, int mode, base::Progress& progress,
                            ImportReport& report);

  private:
    struct Entry;
    base::ResultCode SelectMemory(int memory);
    // A free cell of the memory in `cell`; 17 when there is none (message 238 shown), or the
    // failure that stopped the search (shown).
    base::ResultCode FreeCell(int memory, int& cell);
    // False (and the value named in the report) when the memory keeps no value of this kind or
    // the text is no dialling number.
    bool Acceptable(const ImportContact& record, const ImportNumber& number, int memory,
                    ImportReport& report) const;
    // The main phonebook's contact of this memory with the record's name (cut, else as read).
    int FindExisting(const ImportContact& record, int memory) const;
    bool HasNumber(int contactId, const QString& number) const;
    int EnsureContact(int contactId, const QString& name, int memory, int cell);
    void Mirror(int contactId, const ImportNumber& number, int cell, int memory, int row = -1);
    base::ResultCode ImportOneCellPerNumber(const ImportTables& tables, int id, int memory, int mode,
                                            ImportReport& report);
    base::ResultCode ImportEntries(const ImportTables& tables, int id, int mode, ImportReport& report);
    base::ResultCode WriteEntry(Entry& entry, ImportReport& report);

    phonebook::PhonebookStore& m_store;
    phone::Session& m_session;
    int m_lastMemory = -1;
    int m_lastCell[2] = {0, 0};
    int m_counter = 1;
};

// The main phonebook's SIM contacts moved, in their order, behind the phone-memory contacts.
void MoveSimContactsBehind(phonebook::PhonebookStore& store);

}  // namespace hd::exchange
