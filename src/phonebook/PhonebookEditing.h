#pragma once

#include "base/Prompter.h"
#include "base/ResultCode.h"
#include "phone/Session.h"
#include "phonebook/PhonebookLoading.h"
#include "phonebook/PhonebookStore.h"

#include <QString>

#include <vector>

namespace hd::phonebook {

// The contact-level write-back commands. Phone commands are retried as the handset needs (three
// attempts) and a remaining failure is shown through session.prompter with ShowResult. While
// store.phonebookFromFile they edit only the tables.

// FindFreeCell: a free cell of `memory` (the selected one) for a new number: the first gap in
// the cells the number rows use, confirmed empty on the phone; else the first empty cell from
// used + 1 up to total. -1 when none (an error is shown).
int FindFreeCell(PhonebookStore& store, phone::Session& session, int memory, int used, int total);

// DeleteEntry of a cell of `memory`: refused with 6 (nothing sent) unless `memory` is the one
// the last selection confirmed, so a failed selection never deletes a cell of the other memory.
base::ResultCode DeleteCell(phone::Session& session, int memory, int index);

// A command-layer entry from table texts (UTF-8 on the way to the handset).
phone::PhonebookEntry MakeEntry(int index, const QString& number, int numberType, const QString& name, int kind);

// The first character of a contact's name or texts (kinds 3 and 6) that `memory` of this
// handset could not read back; empty when none.
std::string UnreadableInContact(const PhonebookStore& store, const phone::Session& session, int memory,
                                const QString& name, const std::vector<int>& numberRows);

// Delete: asks the resource-65 question (No: returns 0, nothing done), then deletes the
// contacts with these ids and their numbers from the phone and the tables. A number whose cell
// cannot be deleted stays with its contact; the walk goes on with the next contact.
base::ResultCode DeleteContacts(PhonebookStore& store, phone::Session& session, const std::vector<int>& ids,
                                base::Progress& progress);

// CopyMoveEntries: copies or moves the contacts with these ids (in this order) to memory
// `target`. Refused with 9 when not connected or while the tables hold a file. Asks first (No:
// 0). 17 when the target has no free cell. A contact whose name or texts the target could not
// read back is refused (shown, phone::kUnreadableText) before anything of it is written. Every
// number is written to the target before its old cell is deleted; a contact held in one
// multi-number cell loses that cell only after all its numbers were written. Failures part-way
// keep what was done: numbers written belong to a new contact in the target, the rest stay
// with the source. The caller shows a non-zero result.
// To the SIM: what a SIM cell cannot hold (SimCellTakes: e-mail and web texts) is left out, and
// a SIM that keeps no kinds makes work, home, fax and other numbers plain ones; both are said in
// one question before anything is written (No: 0, nothing done), and the texts left out are
// added to `leftOut` ("name: kind text"). A moved contact keeps its phone-memory cells and rows
// unless every number it holds was written.
base::ResultCode CopyMoveEntries(PhonebookStore& store, phone::Session& session, const std::vector<int>& ids,
                                 int target, bool move, base::Progress& progress,
                                 std::vector<std::string>* leftOut = nullptr);

// The lines of that question for these contacts going to `target` (empty when nothing changes).
std::vector<std::string> SimCopyChanges(const PhonebookStore& store, const phone::Session& session,
                                        const std::vector<int>& ids, int target);

// Adds a contact with numbers in one go, as the editor does when the user adds the numbers and
// presses OK (cells found with FindFreeCell). Used by the CLI and the add-from-call-history
// entry point when no questions are wanted. `numbers` are (kind, number). Returns the new
// contact's id through `id`.
base::ResultCode AddContact(PhonebookStore& store, phone::Session& session, int memory, const QString& name,
                            const std::vector<std::pair<int, QString>>& numbers, int& id);

// Letter case of a name ("Aa" menu). Cyrillic and Latin letters follow Unicode case rules.
QString UpperCaseName(const QString& name);
QString LowerCaseName(const QString& name);
// "Первые буквы слов": the first letter of every word upper case, the rest lower case.
QString CapitaliseWords(const QString& name);

}  // namespace hd::phonebook
