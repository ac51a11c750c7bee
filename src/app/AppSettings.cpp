/*
 * Moves section "init" of the settings file in and out of AppSettings. Read takes every key with a
 * default and checks or clamps some values as it goes. The two write methods split the keys
 * between the main window's close and the settings dialog's OK, and no key is written by both.
 * LastPBPath is read but written by neither.
 */
#include "app/AppSettings.h"

#include "text/TextRoutines.h"

#include <cstdint>

namespace hd::app {
namespace {

// Trims spaces and tabs only, so "  +7\t" gives "+7"; a value made only of blanks gives an empty
// string.
std::string Trimmed(const std::string& s) {
    const auto begin = s.find_first_not_of(" \t");
    if (begin == std::string::npos) return {};
    const auto end = s.find_last_not_of(" \t");
    return s.substr(begin, end - begin + 1);
}

// Integers stored in a byte wrap as the byte would: -1 is 255.
int ReadByte(const base::IniFile& ini, const char* key, int def) {
    // The mask keeps the low byte: a stored -1 becomes 255, and a stored 300 becomes 44.
    return static_cast<int>(static_cast<std::uint8_t>(ini.ReadInteger(kInitSection, key, def) & 0xff));
}

int ReadInt(const base::IniFile& ini, const char* key, int def) {
    return static_cast<int>(ini.ReadInteger(kInitSection, key, def));
}

}  // namespace

// Either separator ends the directory part: "C:\Lang\English.lng" and "/usr/x/English.lng" both
// give "English.lng". A path without a separator comes back unchanged, and one ending in a
// separator gives an empty string.
std::string FileNamePart(const std::string& path) {
    const auto slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

void AppSettings::Read(const base::IniFile& ini, bool irdaAllowed) {
    const char* s = kInitSection;
    link.portName = ini.ReadString(s, "PortName", "COM1");
    link.portSpeed = ReadInt(ini, "PortSpeed", 0);
    link.connectionType = static_cast<std::uint8_t>(ReadByte(ini, "ConnectionType", 0));
    link.commonReadTimeout = ReadInt(ini, "CommonReadTimeout", 1000);
    link.commonWriteTimeout = ReadInt(ini, "CommonWriteTimeout", 1000);
    link.comDebug = ini.ReadBool(s, "COMDebug", false);
    link.comDelay = ReadInt(ini, "COMDelay", 20);
    link.smsTimeout = ReadInt(ini, "SMSTimeout", 30);
    // A name ParseReadMode rejects leaves readMode set to Auto explicitly, whatever the failed
    // call wrote.
    if (!link::ParseReadMode(ini.ReadString(s, "ReadMode", "auto"), link.readMode)) link.readMode = link::ReadMode::Auto;
    // Normalize runs after every link key is read, so it sees the whole set together with
    // `irdaAllowed`.
    link.Normalize(irdaAllowed);

    emsProtocolId = ReadByte(ini, "EMSProtocolID", 0);
    // Only 0 and 1 are kept. Because ReadByte runs first, a stored -1 becomes 255 and then 0.
    if (emsProtocolId != 0 && emsProtocolId != 1) emsProtocolId = 0;
    connectAtStartup = ini.ReadBool(s, "ConnectAtStartup", false);
    loadDataAtStartup = ini.ReadBool(s, "LoadDataAtStartup", false);
    loadMemory = ini.ReadBool(s, "LoadMemory", true);
    loadSim = ini.ReadBool(s, "LoadSIM", true);
    smsLoadMemory = ini.ReadBool(s, "SMSLoadMemory", true);
    smsLoadSim = ini.ReadBool(s, "SMSLoadSIM", true);
    scheduleLoadMemory = ini.ReadBool(s, "ScheduleLoadMemory", true);
    callHistoryLoadMemory = ini.ReadBool(s, "CallHistoryLoadMemory", true);
    phoneBookSearchOptions = ReadByte(ini, "PhoneBookSearchOptions", 1);
    autoDetectMelodyBlock = ini.ReadBool(s, "AutoDetectMelodyBlock", true);
    nameSearchAutoExpand = ini.ReadBool(s, "NameSearchAutoExpand", false);
    minimize2Tray = ini.ReadBool(s, "Minimize2Tray", false);
    searchPrefixWhat = Trimmed(ini.ReadString(s, "SearchPrefixWhat", "+7"));
    searchPrefixWith = Trimmed(ini.ReadString(s, "SearchPrefixWith", "8"));
    reportsPath = ini.ReadString(s, "ReportsPath", "Reports");
    nonModalDialogs = ini.ReadBool(s, "NonModalDialogs", false);
    // Only the upper bounds are corrected; the settings dialog keeps the lower ones.
    maxSmsLenUcs2 = ReadInt(ini, "MaxSMSLen_UCS2", 70);
    if (maxSmsLenUcs2 > 70) maxSmsLenUcs2 = 70;
    maxSmsLenAnsi = ReadInt(ini, "MaxSMSLen_Ansi", 160);
    if (maxSmsLenAnsi > 160) maxSmsLenAnsi = 160;
    smscNumber = ini.ReadString(s, "SMSCNumber", "");
    // A stored number that IsPhoneNumber rejects is dropped, so an empty smscNumber stands for
    // both "unset" and "invalid".
    if (!media::IsPhoneNumber(smscNumber)) smscNumber.clear();
    mediaBlockSize = ReadInt(ini, "MediaBlockSize", 0);
    lastMediaDir = ini.ReadString(s, "LastMediaDir", "");
    enableTranslate = ini.ReadBool(s, "EnableTranslate", false);
    translateFileName = ini.ReadString(s, "TranslateFileName", "");
    // A stored path is cut to its file name, matching what WriteDialogKeys saves.
    langFileName = FileNamePart(ini.ReadString(s, "LangFileName", "English.lng"));
    lastPbPath = ini.ReadString(s, "LastPBPath", "");
}

void AppSettings::WriteCloseKeys(base::IniFile& ini) const {
    const char* s = kInitSection;
    ini.WriteInteger(s, "MediaBlockSize", mediaBlockSize);
    ini.WriteString(s, "LastMediaDir", lastMediaDir);
    ini.WriteString(s, "ReportsPath", reportsPath);
    ini.WriteInteger(s, "PhoneBookSearchOptions", phoneBookSearchOptions);
    ini.WriteBool(s, "AutoDetectMelodyBlock", autoDetectMelodyBlock);
    ini.WriteBool(s, "NameSearchAutoExpand", nameSearchAutoExpand);
    ini.WriteInteger(s, "MaxSMSLen_UCS2", maxSmsLenUcs2);
    ini.WriteInteger(s, "MaxSMSLen_Ansi", maxSmsLenAnsi);
    // ConnectionType is the one link key saved at close, not from the dialog.
    ini.WriteInteger(s, "ConnectionType", link.connectionType);
}

void AppSettings::WriteDialogKeys(base::IniFile& ini) const {
    const char* s = kInitSection;
    ini.WriteString(s, "PortName", link.portName);
    ini.WriteInteger(s, "PortSpeed", link.portSpeed);
    ini.WriteInteger(s, "EMSProtocolID", emsProtocolId);
    ini.WriteInteger(s, "CommonReadTimeout", link.commonReadTimeout);
    ini.WriteInteger(s, "CommonWriteTimeout", link.commonWriteTimeout);
    ini.WriteBool(s, "ConnectAtStartup", connectAtStartup);
    ini.WriteBool(s, "LoadDataAtStartup", loadDataAtStartup);
    ini.WriteBool(s, "LoadMemory", loadMemory);
    ini.WriteBool(s, "LoadSIM", loadSim);
    ini.WriteBool(s, "SMSLoadMemory", smsLoadMemory);
    ini.WriteBool(s, "SMSLoadSIM", smsLoadSim);
    ini.WriteBool(s, "ScheduleLoadMemory", scheduleLoadMemory);
    ini.WriteBool(s, "CallHistoryLoadMemory", callHistoryLoadMemory);
    ini.WriteBool(s, "Minimize2Tray", minimize2Tray);
    ini.WriteString(s, "SearchPrefixWhat", searchPrefixWhat);
    ini.WriteString(s, "SearchPrefixWith", searchPrefixWith);
    ini.WriteBool(s, "NonModalDialogs", nonModalDialogs);
    ini.WriteBool(s, "COMDebug", link.comDebug);
    ini.WriteInteger(s, "COMDelay", link.comDelay);
    ini.WriteInteger(s, "SMSTimeout", link.smsTimeout);
    // Saved by name, the same form Read hands to ParseReadMode.
    ini.WriteString(s, "ReadMode", link::ReadModeName(link.readMode));
    ini.WriteString(s, "SMSCNumber", smscNumber);
    ini.WriteBool(s, "EnableTranslate", enableTranslate);
    ini.WriteString(s, "TranslateFileName", translateFileName);
    // Stripped again, so a path put into langFileName after Read is still saved as a bare name.
    ini.WriteString(s, "LangFileName", FileNamePart(langFileName));
}

}  // namespace hd::app
