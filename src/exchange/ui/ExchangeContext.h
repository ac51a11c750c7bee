#pragma once

#include <QString>
#include <functional>
#include <vector>

#include "base/IniFile.h"
#include "base/Prompter.h"
#include "base/ResultCode.h"
#include "exchange/AddressBook.h"
#include "exchange/ScheduleImporter.h"
#include "exchange/ScheduleItem.h"
#include "phone/Session.h"
#include "phonebook/PhonebookStore.h"

class QWidget;

namespace hd::exchange::ui {

// What the export and import wizards need from the program around them. The main window fills
// it per use; tests fill it with their own objects.
struct ExchangeContext {
    ExchangeContext(phone::Session& session, base::Progress& progress)
        : session(session), progress(progress) {}

    phone::Session& session;  // texts, questions, the handset's generation and model row
    base::Progress& progress;
    phonebook::PhonebookStore* store = nullptr;  // the phonebook tables; none: no phonebook
    // The schedule table as items, and whether it is open; none until the organizer exists.
    std::vector<ScheduleItem> schedule;
    bool scheduleOpen = false;
    // Whether the last load read every item of the organizer; an export of a schedule read in
    // part says so before it writes.
    bool scheduleComplete = true;
    base::IniFile* settingsFile = nullptr;
    // The desktop address book; none disables that choice.
    AddressBookApplication* addressBook = nullptr;
    std::function<void(bool)> showProgress;
    // Writes imported schedule items to the phone and its table (mode 1 or 3) and fills the
    // report; none: schedule items cannot be imported.
    std::function<base::ResultCode(const std::vector<ScheduleItem>& items, int mode,
                                   ScheduleImportReport& report)>
        writeSchedule;
    // File and folder choosers; the standard dialogs when empty.
    std::function<QString(bool save, const QString& filter, const QString& current)> chooseFile;
    std::function<QString(const QString& current)> chooseFolder;

    bool PhonebookOpen() const { return store && store->contacts.IsOpen(); }
    // The phonebook as the phone gave it was read whole (a phonebook file always is).
    bool PhonebookComplete() const { return !store || store->phonebookFromFile || store->loadComplete; }
};

}  // namespace hd::exchange::ui
