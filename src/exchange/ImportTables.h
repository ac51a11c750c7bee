#pragma once

#include <QString>
#include <utility>
#include <vector>

#include "exchange/DroppedValue.h"
#include "exchange/ScheduleFile.h"
#include "exchange/VCardContact.h"
#include "phone/Session.h"
#include "phonebook/PhonebookFile.h"

namespace hd::exchange {

// mdRecordsTemp of the import: a contact read from a source.
struct ImportContact {
    int index = 0;
    QString name;
    int mediaType = 0;  // 0 SIM, 1 phone memory
    int id = 0;
    // The name as the source gave it, before the cut to the memory's limit: a contact the phone
    // already holds under a longer name is still recognised.
    QString fullName;
};

// mdNumbersTemp: one number of a contact read from a source.
struct ImportNumber {
    int id = 0;
    QString num;
    int type = 0;
    int index = 0;
    int mediaType = 0;
    int numFormat = 129;
};

// Where imported contacts go ("LastMedia").
enum class ImportDestination { Native = 0, Phone = 1, Sim = 2 };

// The memory code a destination gives a contact that came from `sourceMemory`.
int DestinationMemory(ImportDestination destination, int sourceMemory);

// What the list shows for a text on its way to the phone: on an 8-bit handset the text through
// the translation table there and back; otherwise unchanged.
QString NormalisedForPhone(const phone::Session& session, const QString& text);

// A name cut to the memory's limit, which counts bytes of what crosses the wire: characters on
// 8-bit handsets, UTF-8 bytes on the others (no cut when the limit is 0). Whole characters only.
QString CutName(const phone::Session& session, const QString& name, int limit);

// The number kinds a memory of this handset keeps: the SIM dialling numbers only (generation 2
// also fax and other), the phone memory of generation 1 no fax, other or web address.
bool MemoryKeepsKind(const phone::Session& session, int memory, int kind);

// The import wizard's working tables and the readers that fill them from the sources.
class ImportTables {
  public:
    std::vector<ImportContact> contacts;
    std::vector<ImportNumber> numbers;
    std::vector<ScheduleItem> schedule;
    // Birthdays and anniversaries of the vCards (BDAY, ANNIVERSARY), for the organizer of a
    // phone that keeps them: the owning contact's id and the item (its text the name).
    std::vector<std::pair<int, ScheduleItem>> dates;
    // What the readers left out or shortened (names cut to the memory's limit, kinds the handset
    // has no place for, properties of the file the phonebook does not keep).
    DroppedValues dropped;

    void Clear();
    int FindContact(int id) const;
    std::vector<int> NumbersOf(int id) const;  // rows of `numbers`, in table order

    // A phonebook file: names cut to the limit of the memory they will be written to (the one
    // they came from for the native destination) and normalised; the first record of an id makes
    // the contact; every record adds a number. Web addresses (kind 6) are kept for generation-2
    // handsets and dropped for older ones, which have no such kind.
    void ReadPhonebookFile(const phonebook::QtxFile& file, const phone::Session& session,
                           ImportDestination destination = ImportDestination::Native);
    // vCards: one contact per card in the destination memory, names cut to its limit and
    // normalised; numbers mapped as the handset generation allows (generation 1: other as
    // mobile, no fax or web address; those are reported in `dropped`, with `parseDropped`).
    // BDAY and ANNIVERSARY go to `dates` where the organizer keeps birthdays (organizer
    // variants 2 and 3); elsewhere they are named in `dropped`.
    void ReadVCards(const std::vector<VCardContact>& cards, ImportDestination destination,
                    const phone::Session& session, const DroppedValues& parseDropped = {});
    // A schedule file's items, texts as the file has them (the import names what the phone
    // changes).
    void ReadScheduleFile(const std::vector<ScheduleReadItem>& items);

  private:
    // A name cut to the memory's limit, or changed by the phone's character set, is named.
    void NoteNameChange(const QString& name, const QString& cut, const QString& shown);
};

// The organizer items for the dates of the contacts with these ids (the left-hand list).
std::vector<ScheduleItem> DatesOf(const ImportTables& tables, const std::vector<int>& ids);

}  // namespace hd::exchange
