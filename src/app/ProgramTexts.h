#pragma once

#include <QString>

#include <string_view>

#include "app/LanguageTable.h"

namespace hd::app {

// Texts of this program that have no language resource number. Without a language file they are
// Russian like every built-in text; with one they come from its section "Program" by key, and a
// file that lacks the key (one made for the numbered texts only) gets the English wording.
enum class ProgramTextId {
    NotAvailable,  // %1: the command's caption
    AboutCaption,
    AboutText,           // %1: the program's title, %2: its version
    SettingsWriteError,  // %1: the settings file
    FindPhone,
    FindPhoneHint,
    ProbingPort,  // %1: the port
    PhoneNotFound,
    BrowseHint,
    TransferProgress,  // %1 bytes done, %2 bytes in all, %3 kilobytes per second
    // The phone archive.
    SaveEverything,
    SaveEverythingFolder,
    ArchiveDone,        // %1: the folder
    ArchiveIncomplete,  // %1: the folder, %2: what is short
    ArchiveOtherPhone,  // %1: the folder
    AreaPhonebook,
    AreaMessages,
    AreaOrganizer,
    AreaCalls,
    AreaMedia,
    ArchiveAborted,
    // The CardDAV/CalDAV account.
    DavPage,
    DavUrl,
    DavUser,
    DavPassword,
    DavPasswordHint,
    DavContacts,
    DavTasks,
    DavTest,
    DavFound,          // %1: how many collections
    DavNone,
    DavAcceptCertificate,  // %1: the server, %2: the fingerprint
    DavFirstCollection,
    DavConflict,  // %1: the contact or task
};

QString ProgramText(const LanguageTable& texts, ProgramTextId id);
// The same by the key of the section "Program" (the key itself when the program has no such text).
QString ProgramText(const LanguageTable& texts, std::string_view key);

// The locale of Qt's own texts (buttons of message boxes, file dialogs) for the loaded language:
// "ru" for the built-in texts, the file's "Locale" key otherwise, "" for English.
QString InterfaceLocale(const LanguageTable& texts);

}  // namespace hd::app
