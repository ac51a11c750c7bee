/*
 * Loads and saves the export and import wizards' choices in the settings file's "Export" and
 * "Import" sections. Each value read is clamped to the range its field allows, so an out-of-range
 * stored number still yields a valid choice. Write stores the fields back under the same keys.
 */
#include "exchange/ExchangeSettings.h"

namespace hd::exchange {

namespace {
const std::string kExport = "Export";
const std::string kImport = "Import";
}  // namespace

void ExportSettings::Read(const base::IniFile& ini) {
    // Any nonzero stored value reads as 1, so a stored 5 selects UTF-8 rather than an unknown
    // charset.
    vCardCharset = ini.ReadInteger(kExport, "VCardCharset", 1) != 0 ? 1 : 0;
    const long dest = ini.ReadInteger(kExport, "LastDest", 0);
    lastDest = dest >= 0 && dest <= 3 ? static_cast<int>(dest) : 0;
    lastSource = ini.ReadInteger(kExport, "LastSource", 0) != 0 ? 1 : 0;
    // Masking with 3 keeps only the two option bits; a stored 6 becomes 2, capitalise without
    // convert.
    lastOptions = static_cast<int>(ini.ReadInteger(kExport, "LastOptions", 0) & 3);
    lastDirName = ini.ReadString(kExport, "LastDirName", "");
}

void ExportSettings::Write(base::IniFile& ini) const {
    ini.WriteInteger(kExport, "VCardCharset", vCardCharset);
    ini.WriteInteger(kExport, "LastDest", lastDest);
    ini.WriteInteger(kExport, "LastSource", lastSource);
    ini.WriteInteger(kExport, "LastOptions", lastOptions);
    ini.WriteString(kExport, "LastDirName", lastDirName);
}

void ImportSettings::Read(const base::IniFile& ini, bool fixedTruncPart) {
    const long dest = ini.ReadInteger(kImport, "LastDest", 0);
    // The key is named LastDest but holds the origin: 0 and 2 keep their values, and any other
    // number, including a negative one or 3, reads as 1.
    lastOrigin = dest == 0 ? 0 : (dest == 2 ? 2 : 1);
    lastKind = ini.ReadInteger(kImport, "LastSource", 0) != 0 ? 1 : 0;
    const long media = ini.ReadInteger(kImport, "LastMedia", 0);
    lastMedia = media >= 0 && media <= 2 ? static_cast<int>(media) : 0;
    lastFileNamePB = ini.ReadString(kImport, "LastFileNamePB", "MyPhonebook.qtx");
    lastFileNameSch = ini.ReadString(kImport, "LastFileNameSch", "MySchedules.sch");
    lastUpCase = ini.ReadBool(kImport, "LastUpCase", false);
    lastOptions = ini.ReadInteger(kImport, "LastOptions", 0) == 1 ? 1 : 0;
    // With the write variant fixed, the stored value is ignored; Write then skips the key too, so
    // the file keeps whatever it held.
    showTruncPart = fixedTruncPart ? true : ini.ReadBool(kImport, "ShowTruncPart", false);
}

void ImportSettings::Write(base::IniFile& ini, bool fixedTruncPart) const {
    ini.WriteInteger(kImport, "LastDest", lastOrigin);
    ini.WriteInteger(kImport, "LastSource", lastKind);
    ini.WriteInteger(kImport, "LastMedia", lastMedia);
    ini.WriteString(kImport, "LastFileNamePB", lastFileNamePB);
    ini.WriteString(kImport, "LastFileNameSch", lastFileNameSch);
    ini.WriteBool(kImport, "LastUpCase", lastUpCase);
    ini.WriteInteger(kImport, "LastOptions", lastOptions);
    if (!fixedTruncPart) ini.WriteBool(kImport, "ShowTruncPart", showTruncPart);
}

}  // namespace hd::exchange
