#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

#include "base/Prompter.h"
#include "base/TextSource.h"
#include "exchange/DroppedValue.h"
#include "exchange/ScheduleItem.h"
#include "exchange/VCardContact.h"

namespace hd::exchange {

// "Export" → "VCardCharset": 0 the system code page, 1 UTF-8.
enum class VCardCharset { Native = 0, Utf8 = 1 };

// One vCard 2.1 card, CR LF line ends: FN in the chosen charset (with '\\', ';' and ',' escaped
// so that readers keep the name whole), then one line per number in the given order (kinds
// 0..5; others give no line), numbers unchanged. A character the system code page lacks becomes
// '?' in the native charset: see FitsCodePage.

QByteArray VCard21(const VCardContact& contact, VCardCharset charset);

// Whether the system code page holds every character of `text`.
bool FitsCodePage(const QString& text);

// Every contact in one vCard 3.0 text (UTF-8): N (the name's first word as the family name, the
// rest as given names), FN, TEL with TYPE, EMAIL, URL; values escaped
// and long lines folded as the format requires.
// A contact's birthday goes out as BDAY, its anniversary as X-ANNIVERSARY (3.0 has no
// ANNIVERSARY of its own).
QByteArray VCard30(const std::vector<VCardContact>& contacts);

// The organizer's birthdays for the contacts they name: an item of the birthday kind whose text
// is the contact's name gives its birthday, one whose text is the name and " (годовщина)" (as
// the import writes anniversaries) its anniversary.
void AttachDates(std::vector<VCardContact>& contacts, const std::vector<ScheduleItem>& schedule);

// The file name for a contact: spaces become '-', and what a file system cannot hold or what
// would leave the folder (separators, reserved characters, control characters, a leading dot,
// trailing dots and spaces, overlong names) is replaced or cut. Never empty; ends in ".vcf".
QString VCardFileName(const QString& name);

// Makes `fileName` differ from every name in `taken` (compared without letter case, as Windows
// file systems do) by numbering it: "Анна.vcf", "Анна_2.vcf", "Анна_3.vcf", ... and adds the
// result to `taken`.
QString UniqueFileName(const QString& fileName, QStringList& taken);

// The vCard writer: an empty folder gives message 212 and writes nothing (returns false). One
// file per contact, replacing a file of the same name left from before; two contacts of one
// name get two files. A file that cannot be written shows message 213 and the next contact
// follows. `written` receives the paths written; `changed` the contacts whose name lost
// characters to '?' in the native charset. Progress advances once per contact.
bool WriteVCardFiles(const QString& folder, const std::vector<VCardContact>& contacts, VCardCharset charset,
                     base::Prompter& prompter, const base::TextSource& texts, base::Progress& progress,
                     QStringList& written, DroppedValues* changed = nullptr);

// Writes `data` to `fileName` through a temporary file renamed over it. False on failure (an old
// file stays as it was).
bool WriteFileSafely(const QString& fileName, const QByteArray& data);

}  // namespace hd::exchange
