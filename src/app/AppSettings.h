#pragma once

#include "base/IniFile.h"
#include "link/Link.h"

#include <string>

namespace hd::app {

inline constexpr const char* kInitSection = "init";

// Section "init" of the settings file, as the program holds it after reading: every key with its
// default, the read-time corrections already applied. Read once at start-up; the settings dialog
// writes most keys on OK (WriteDialogKeys) and the main window the rest when it closes
// (WriteCloseKeys).
struct AppSettings {
    link::LinkSettings link;  // PortName, PortSpeed, ConnectionType, timeouts, COMDebug, COMDelay, SMSTimeout
    int emsProtocolId = 0;
    bool connectAtStartup = false;
    bool loadDataAtStartup = false;
    bool loadMemory = true;
    bool loadSim = true;
    bool smsLoadMemory = true;
    bool smsLoadSim = true;
    bool scheduleLoadMemory = true;
    bool callHistoryLoadMemory = true;
    int phoneBookSearchOptions = 1;
    bool autoDetectMelodyBlock = true;
    bool nameSearchAutoExpand = false;
    bool minimize2Tray = false;
    std::string searchPrefixWhat = "+7";
    std::string searchPrefixWith = "8";
    std::string reportsPath = "Reports";
    bool nonModalDialogs = false;
    int maxSmsLenUcs2 = 70;
    int maxSmsLenAnsi = 160;
    std::string smscNumber;
    int mediaBlockSize = 0;
    std::string lastMediaDir;
    bool enableTranslate = false;
    std::string translateFileName;
    std::string langFileName = "English.lng";
    std::string lastPbPath;

    // Reads every key with its default and read-time check. `irdaAllowed` says whether this
    // system offers IrDA; without it a stored connection type 1 reads as 0.
    void Read(const base::IniFile& ini, bool irdaAllowed);
    // The keys the main window owns, written when it closes.
    void WriteCloseKeys(base::IniFile& ini) const;
    // The keys the settings dialog writes on OK ("LangFileName" as a file name only).
    void WriteDialogKeys(base::IniFile& ini) const;
};

// The file-name part of a path written with either kind of separator (a settings file may come
// from Windows).
std::string FileNamePart(const std::string& path);

}  // namespace hd::app
