#pragma once

#include <vector>

#include "base/Prompter.h"
#include "exchange/AddressBook.h"
#include "exchange/ExportTables.h"
#include "exchange/ImportTables.h"
#include "phone/Session.h"
#include "phonebook/PhonebookStore.h"

namespace hd::exchange {

// The address-book contact properties of a number kind: the first and the second one.
struct KindProperties {
    const char* first;
    const char* second;
};
KindProperties ContactProperties(int kind);  // kinds 0..6

// Contacts of the export list into the default contacts folder: each found by its full name (or
// created), its number properties cleared (kinds 0..3 for generation 1, all for generation 2),
// then filled kind by kind; a kind with both properties used continues in the next contact of
// the same full name (found or created). A failure inside the address book is shown through
// `prompter` and ends the export (false).
bool ExportContactsToAddressBook(AddressBookApplication& app, const ExportTables& tables,
                                 const phonebook::PhonebookStore& store, const std::vector<int>& ids,
                                 int handsetGeneration, base::Prompter& prompter, base::Progress& progress);
// Schedule items of the export list into the default tasks folder, found by subject or created.
bool ExportTasksToAddressBook(AddressBookApplication& app, const ExportTables& tables,
                              const std::vector<int>& keys, base::Prompter& prompter,
                              base::Progress& progress);

// The contacts of every contact folder directly in a store, into the working tables: names
// upper-cased when asked, normalised and cut to the destination memory; numbers by the
// property table of the handset generation, dialling numbers reduced to digits. Contacts of the
// same name are one contact. A property that cannot be read is shown and skipped; any other
// failure inside the address book is shown and ends the reading with what was read so far.
void ReadAddressBookContacts(AddressBookApplication& app, ImportTables& tables, ImportDestination destination,
                             bool upperCase, const phone::Session& session);
// The tasks of every task folder directly in a store.
void ReadAddressBookTasks(AddressBookApplication& app, ImportTables& tables, bool upperCase,
                          const phone::Session& session);

}  // namespace hd::exchange
