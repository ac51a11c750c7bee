#pragma once

#include <string>

#include "base/IniFile.h"

namespace hd::exchange {

// Section "Export" of the settings file; written when the export wizard is closed with Close.
struct ExportSettings {
    int vCardCharset = 1;  // 0 system code page, 1 UTF-8
    int lastDest = 0;      // 0 address book, 1 own file, 2 vCard files, 3 one vCard 3.0 / iCalendar file
    int lastSource = 0;    // 0 phonebook, 1 schedule
    int lastOptions = 0;   // bit 0 convert, bit 1 capitalise
    std::string lastDirName;

    void Read(const base::IniFile& ini);
    void Write(base::IniFile& ini) const;
};

// Section "Import"; written when the import wizard is closed with Close.
struct ImportSettings {
    int lastOrigin =
        0;  // "LastDest": where records come from: 0 address book, 1 own file, 2 file of another program
    int lastKind = 0;    // "LastSource": 0 phonebook, 1 schedule
    int lastMedia = 0;   // 0 the memory a record came from, 1 phone memory, 2 SIM
    std::string lastFileNamePB = "MyPhonebook.qtx";
    std::string lastFileNameSch = "MySchedules.sch";
    bool lastUpCase = false;
    int lastOptions = 0;  // 0 add missing, 1 add missing and update existing
    bool showTruncPart = false;

    // `fixedTruncPart`: the model's phonebook write variant is set; the option is then on and
    // neither read nor written.
    void Read(const base::IniFile& ini, bool fixedTruncPart);
    void Write(base::IniFile& ini, bool fixedTruncPart) const;
};

}  // namespace hd::exchange
