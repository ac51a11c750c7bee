#pragma once

#include "base/ResultCode.h"
#include "base/TextSource.h"
#include "phonebook/PhonebookTables.h"

#include <QString>

#include <functional>
#include <vector>

namespace hd::phonebook {

// The phonebook state the main window owns and passes to every phonebook operation: the two
// tables and the process-wide flags and settings they depend on. The window copies its
// settings ("LoadMemory", "LoadSIM", "SearchPrefixWhat/With", "LastPBPath") in and out.
class PhonebookStore {
public:
    PhonebookStore();
    PhonebookStore(const PhonebookStore&) = delete;
    PhonebookStore& operator=(const PhonebookStore&) = delete;

    ContactTable contacts;  // RxMemoryData1
    NumberTable numbers;    // mdNumbers

    // Connection and start-up, kept by the main window.
    bool connected = false;
    bool startupLoad = false;
    // Settings, section "init".
    bool loadMemory = true;       // "LoadMemory"
    bool loadSim = true;          // "LoadSIM"
    QString searchPrefixWhat = QStringLiteral("+7");  // "SearchPrefixWhat", trimmed
    QString searchPrefixWith = QStringLiteral("8");   // "SearchPrefixWith", trimmed
    QString lastPbPath;           // "LastPBPath": folder of the last loaded phonebook file

    // Both memories' limits were read on this connection (the caller clears it on connect).
    bool memoryInfoRead = false;
    // The tables hold a phonebook file; phone writes become table-only edits.
    bool phonebookFromFile = false;
    // A post or delete in either table since the last load or save.
    bool phonebookModified = false;
    // The file the tables came from; set by a successful load through LoadPhonebookFileCommand.
    QString currentFileName;
    // The phonebook view's title: resource 32 after a phone load, 394 after a file load.
    QString viewTitle;

    // How the last phone load ended: complete, or stopped short by `loadFailure` (a record that
    // could not be read and was skipped, a cancelled memory, an abort). The window shows what was
    // read either way; the command line must not pass a partial list off as the whole phonebook.
    bool loadComplete = true;
    base::ResultCode loadFailure = 0;
    // Cells the last phone load could not read and passed by: (memory code, cell).
    std::vector<std::pair<int, int>> unreadCells;

    // Next contact id to give; 1 at start and before a file load.
    int nextContactId = 1;
    int TakeContactId() { return nextContactId++; }

    // Runs after every successful load (phone or file), for the window to refresh its number
    // picker and, once messages and calls exist, their names (RefreshNamesFromPhonebook).
    std::function<void()> onLoaded;
    // The tables that show names from the phonebook (messages, call history) register here;
    // RefreshNamesFromPhonebook runs each.
    std::vector<std::function<void()>> nameRefreshers;

    // Empties both tables with their filters off (close and reopen).
    void ClearTables();
};

// Sets the "Name" of message and call-history rows from the phonebook through the registered
// refreshers; the one place the loaders call.
void RefreshNamesFromPhonebook(PhonebookStore& store);

// RemoveNumber: deletes the number row of `memory` and cell `index`, and its contact when that
// was the contact's last number. Filters and the current contact are kept.
void RemoveNumber(PhonebookStore& store, int memory, int index);
// RemoveContact: deletes the contact with this id (its number rows stay as they are).
void RemoveContact(PhonebookStore& store, int id);
// SetContactIndex: sets the contact's cell.
void SetContactIndex(PhonebookStore& store, int id, int index);

// LookupNameByNumber: the name of the contact owning `number` exactly; failing that, when
// "SearchPrefixWhat" is set and the trimmed number begins with it, the owner of the number with
// that prefix replaced by "SearchPrefixWith". Covers all rows whatever the filters.
bool LookupNameByNumber(const PhonebookStore& store, const QString& number, QString& name);

// The trimmed number with "SearchPrefixWhat" replaced by "SearchPrefixWith" when it begins with
// it; an empty text when there is no prefix or it does not match (the picker's preselection).
QString PrefixReplaced(const PhonebookStore& store, const QString& number);

// FindInTable: the first number row (from the top, whatever the filter) whose "Num" contains
// `text`, case-sensitive; -1 when none.
int FindInTable(const NumberTable& numbers, const QString& text);

// The built-in name of a kind ("Мобильный", ...), translated when a language is loaded.
QString KindName(int kind, const base::TextSource& texts);

}  // namespace hd::phonebook
