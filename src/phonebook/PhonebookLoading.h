#pragma once

#include "base/Prompter.h"
#include "base/ResultCode.h"
#include "phone/PhonebookTypes.h"
#include "phone/Session.h"
#include "phonebook/PhonebookStore.h"

namespace hd::phonebook {

// LoadPhonebookFromPhone: reloads both memories into empty tables. First offers to save an
// edited phonebook file; refuses with 9 when not connected; reads both memories' limits and
// filling (failures shown, tables untouched); then loads the phone memory and the SIM as
// "LoadMemory"/"LoadSIM" and `startupLoad` allow. Progress gets the step and count labels and
// the bar; AbortRequested stops after the record in progress. The main window registers this as
// its phonebook loader.
base::ResultCode LoadPhonebookFromPhone(PhonebookStore& store, phone::Session& session, base::Progress& progress);

// LoadPhonebookMemory: reads the `state.used` records of one memory and adds them, merging
// records with exactly the same name into one contact. Code 40 skips a cell silently; another
// failure asks OK (skip) / Cancel (stop, still 0). A failing selection closes both tables.
base::ResultCode LoadPhonebookMemory(PhonebookStore& store, phone::Session& session, int memory,
                                     const phone::PhonebookMemoryState& state, base::Progress& progress);

// ReadMemoryInfo: fills both memories' limits in session.phonebookInfo (99/99 while the tables
// hold a file). Callers set store.memoryInfoRead after a 0.
base::ResultCode ReadMemoryInfo(PhonebookStore& store, phone::Session& session);

// Adds one read cell (one or several entries) to the tables as loading does.
void AddReadEntries(PhonebookStore& store, int memory, const std::vector<phone::PhonebookEntry>& entries);

}  // namespace hd::phonebook
