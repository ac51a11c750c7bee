/*
 * Moves contacts and schedule items between the phonebook's exchange tables and the desktop
 * address book. Export looks up each record in the default contacts or tasks folder through a
 * FilterText search, then reuses or creates an item, sets its properties and saves it. Contact
 * export keeps a per-name record of filled items so that a later record of the same name continues
 * in them. Import walks, through ForEachFolder, every folder directly under each MAPI store whose
 * default item type matches, and appends normalised rows to ImportTables. Address-book errors are
 * caught and shown through the prompter.
 */
#include "exchange/AddressBookExchange.h"

#include <QDateTime>
#include <QHash>
#include <QSet>

#include "exchange/LookAlike.h"
#include "exchange/VCardReader.h"
#include "phonebook/PhonebookTables.h"

namespace hd::exchange {
namespace {

// Indexed by number kind 0..6, this gives the first and second property a number of that kind goes
// into. Kinds 5 and 6 name one property twice, so their second number finds both slots used and
// moves to another contact. Kind 0's second property is kind 5's first, so in one contact those
// two kinds share that slot.
constexpr KindProperties kProperties[] = {{"MobileTelephoneNumber", "OtherTelephoneNumber"},
                                          {"BusinessTelephoneNumber", "Business2TelephoneNumber"},
                                          {"HomeTelephoneNumber", "Home2TelephoneNumber"},
                                          {"Email1Address", "Email2Address"},
                                          {"BusinessFaxNumber", "OtherFaxNumber"},
                                          {"OtherTelephoneNumber", "OtherTelephoneNumber"},
                                          {"WebPage", "WebPage"}};

// Empties both properties of the first four kinds for generation 1, or of all seven otherwise. For
// generation 1 the fax and web-page properties keep their old values.
void ClearNumbers(AddressBookItem& item, int generation) {
    const int kinds = generation == 2 ? 7 : 4;
    for (int kind = 0; kind < kinds; ++kind) {
        item.SetProperty(QLatin1String(kProperties[kind].first), QString());
        item.SetProperty(QLatin1String(kProperties[kind].second), QString());
    }
}

void ShowFailure(base::Prompter& prompter, const AddressBookError& error) {
    prompter.ShowException(error.what());
}

// Property read on import, and the kind it gives per generation (-1: not read).
struct ImportProperty {
    const char* name;
    int kind1;
    int kind2;
};
// Generation 1 reads only the first eight properties and treats OtherTelephoneNumber as kind 0;
// generation 2 reads it as kind 5. Both business properties fold into kind 1, and both home
// properties into kind 2.
constexpr ImportProperty kImportProperties[] = {{"MobileTelephoneNumber", 0, 0},
                                                {"OtherTelephoneNumber", 0, 5},
                                                {"BusinessTelephoneNumber", 1, 1},
                                                {"Business2TelephoneNumber", 1, 1},
                                                {"HomeTelephoneNumber", 2, 2},
                                                {"Home2TelephoneNumber", 2, 2},
                                                {"Email1Address", 3, 3},
                                                {"Email2Address", 3, 3},
                                                {"BusinessFaxNumber", -1, 4},
                                                {"OtherFaxNumber", -1, 4},
                                                {"WebPage", -1, 6}};

// Russian words are upper-cased first when asked; the result then goes through the session's phone
// normalisation.
QString ImportText(const QString& text, bool upperCase, const phone::Session& session) {
    return NormalisedForPhone(session, upperCase ? UpperCaseRussianWords(text) : text);
}

// Visits only folders one level below each store, not the stores themselves or deeper folders, in
// store-then-folder order counted from 1. An AddressBookError thrown anywhere, including inside f,
// is shown and ends the whole walk, so the tables keep what f added before it.
template <typename F>
void ForEachFolder(AddressBookApplication& app, int itemType, const phone::Session& session, F&& f) {
    try {
        AddressBookNamespace& ns = app.GetNamespace(QStringLiteral("MAPI"));
        for (int s = 1; s <= ns.StoreCount(); ++s) {
            AddressBookFolder& store = ns.Store(s);
            for (int n = 1; n <= store.FolderCount(); ++n) {
                AddressBookFolder& folder = store.Folder(n);
                if (folder.DefaultItemType() == itemType) f(folder);
            }
        }
    } catch (const AddressBookError& error) {
        session.prompter.ShowException(error.what());
    }
}

}  // namespace

// Kinds outside 0..6 fall back to kind 5's pair; for example, kind 9 gives OtherTelephoneNumber
// twice.
KindProperties ContactProperties(int kind) {
    return kProperties[kind < 0 || kind > 6 ? 5 : kind];
}

bool ExportContactsToAddressBook(AddressBookApplication& app, const ExportTables& tables,
                                 const phonebook::PhonebookStore& store, const std::vector<int>& ids,
                                 int handsetGeneration, base::Prompter& prompter, base::Progress& progress) {
    // An empty list touches nothing in the address book and counts as success.
    if (ids.empty()) return true;
    try {
        AddressBookItems& items =
            app.GetNamespace(QStringLiteral("MAPI")).GetDefaultFolder(kDefaultFolderContacts).Items();
        // Tracks the item a name last wrote into and which of its properties are already set, so
        // that a later record of that name resumes there.
        struct Filled {
            AddressBookItem* item;
            QSet<QString> used;
        };
        QHash<QString, Filled> filled;
        const int count = static_cast<int>(ids.size());
        progress.SetBar(count, 0);
        for (int i = 0; i < count; ++i) {
            const int row = tables.FindRecord(ids[static_cast<std::size_t>(i)]);
            // An id with no export record is skipped without moving the bar; the next record sets
            // the bar by its own position, so it catches up.
            if (row < 0) continue;
            const ExportRecord& record = tables.records[static_cast<std::size_t>(row)];
            // A new name, when set, wins over the original one.
            const QString name = record.nameNew.isEmpty() ? record.name : record.nameNew;
            // Creates a contact that carries only the full name; every number is set on it
            // afterwards.
            auto fresh = [&]() -> AddressBookItem* {
                AddressBookItem& created = app.CreateItem(kItemContact);
                created.SetProperty(QStringLiteral("FullName"), name);
                return &created;
            };
            // Two phonebook contacts of one name (phone and SIM) fill one address-book contact
            // together: the second continues where the first stopped instead of clearing it.
            const auto earlier = filled.constFind(name);
            const bool continuing = earlier != filled.constEnd();
            AddressBookItem* item = nullptr;
            QSet<QString> used;
            if (continuing) {
                item = earlier->item;
                used = earlier->used;
            } else {
                // On the first sight of a name, the first address-book contact with that exact
                // full name is reused after its numbers are cleared. When there is no such
                // contact, a new one is made. This Find also starts the search that FindNext
                // continues below.
                item = items.Find(FilterText(QStringLiteral("FullName"), name));
                if (item)
                    ClearNumbers(*item, handsetGeneration);
                else
                    item = fresh();
            }
            // Numbers go in the store's row order for the record. Each takes its kind's first
            // property, or the second one when the first is already set on this item.
            for (const int n : store.numbers.RowsOf(record.id)) {
                const phonebook::NumberRow& number = store.numbers.At(n);
                // Kinds outside 0..6 have no property here and are dropped.
                if (number.type < 0 || number.type > 6) continue;
                const KindProperties p = kProperties[number.type];
                QString property = QLatin1String(p.first);
                if (used.contains(property)) property = QLatin1String(p.second);
                // When both properties are taken, the current item is saved and the overflow moves
                // on. It goes to the next contact of the same full name from the running search,
                // cleared first, or to a new contact when none is left. Example: with three mobile
                // numbers, the first goes to Mobile, the second to Other, and the third to the
                // next contact's Mobile.
                if (used.contains(property)) {
                    item->Save();
                    // A continued search has been replaced by the searches for other names.
                    item = continuing ? nullptr : items.FindNext();
                    if (item)
                        ClearNumbers(*item, handsetGeneration);
                    else
                        item = fresh();
                    // The next item starts with nothing used, so the number goes into the kind's
                    // first property.
                    used.clear();
                    property = QLatin1String(p.first);
                }
                item->SetProperty(property, number.num);
                used.insert(property);
            }
            // QHash::insert replaces an earlier entry, so a third record of the name resumes at
            // the latest item and its used set.
            filled.insert(name, {item, used});
            // Each record is saved on its own, including continued ones, before the next record is
            // read.
            item->Save();
            progress.SetBar(count, i + 1);
        }
    } catch (const AddressBookError& error) {
        ShowFailure(prompter, error);
        return false;
    }
    return true;
}

bool ExportTasksToAddressBook(AddressBookApplication& app, const ExportTables& tables,
                              const std::vector<int>& keys, base::Prompter& prompter,
                              base::Progress& progress) {
    if (keys.empty()) return true;
    try {
        AddressBookItems& items =
            app.GetNamespace(QStringLiteral("MAPI")).GetDefaultFolder(kDefaultFolderTasks).Items();
        const int count = static_cast<int>(keys.size());
        progress.SetBar(count, 0);
        for (int i = 0; i < count; ++i) {
            const int row = tables.FindScheduleItem(keys[static_cast<std::size_t>(i)]);
            if (row < 0) continue;
            const ExportScheduleRecord& record = tables.schedule[static_cast<std::size_t>(row)];
            const QString subject = tables.ExportText(record);
            // A task with exactly this subject is updated in place, otherwise a new task is made.
            // When several tasks share the subject, only the first one found is touched.
            AddressBookItem* item = items.Find(FilterText(QStringLiteral("Subject"), subject));
            if (!item) item = &app.CreateItem(kItemTask);
            item->SetProperty(QStringLiteral("ReminderSet"), record.item.alarm);
            // The creation time is the item's creation date at midnight. The reminder joins the
            // item's date with its alarm time.
            item->SetProperty(QStringLiteral("CreationTime"), QDateTime(record.item.crDate, QTime(0, 0)));
            item->SetProperty(QStringLiteral("ReminderTime"),
                              QDateTime(record.item.date, record.item.alarmTime));
            item->SetProperty(QStringLiteral("Subject"), subject);
            // A calendar keeps a birthday as a yearly event; a desktop task list ignores it.
            item->SetProperty(QStringLiteral("ScheduleKind"), record.item.type);
            item->Save();
            progress.SetBar(count, i + 1);
        }
    } catch (const AddressBookError& error) {
        ShowFailure(prompter, error);
        return false;
    }
    return true;
}

void ReadAddressBookContacts(AddressBookApplication& app, ImportTables& tables, ImportDestination destination,
                             bool upperCase, const phone::Session& session) {
    // The tables are emptied first, so after a failure they hold only what this read managed to
    // add.
    tables.Clear();
    const int memory = DestinationMemory(destination, phone::kMemoryPhone);
    const bool generation2 = session.handsetGeneration == 2;
    // Ids are local to this read: they start at 1 and run across all folders.
    int nextId = 1;
    ForEachFolder(app, kItemContact, session, [&](AddressBookFolder& folder) {
        AddressBookItems& items = folder.Items();
        for (int position = 1; position <= items.Count(); ++position) {
            AddressBookItem* item = items.Item(position);
            const QString name =
                CutName(session,
                        ImportText(item->Property(QStringLiteral("FullName")).toString(), upperCase, session),
                        session.phonebookInfo[memory].maxTextLength);
            // Contacts of one name (from several folders, or equal once cut) are one contact.
            int id = -1;
            // A linear search by the cut name. Each name is added once, so at most one contact
            // matches.
            for (const ImportContact& c : tables.contacts)
                if (c.name == name) id = c.id;
            if (id < 0) {
                id = nextId++;
                tables.contacts.push_back({0, name, memory, id, name});
            }
            // Holds the kinds this contact already has, including those from earlier items of the
            // same name. In generation 2 each kind is taken once per contact, so the first value
            // found wins.
            QSet<int> kinds;
            for (const ImportNumber& n : tables.numbers)
                if (n.id == id) kinds.insert(n.type);
            for (const ImportProperty& p : kImportProperties) {
                const int kind = generation2 ? p.kind2 : p.kind1;
                if (kind < 0) continue;
                QString value;
                // A property that cannot be read is shown and skipped on its own; the item and its
                // other properties go on.
                try {
                    value = item->Property(QLatin1String(p.name)).toString().trimmed();
                } catch (const AddressBookError& error) {
                    session.prompter.ShowException(error.what());
                    continue;
                }
                if (value.isEmpty()) continue;
                if (generation2 && kinds.contains(kind)) continue;
                // Only e-mail and web page stay as text. Other values are reduced to dialling
                // digits, and a value left empty by that is dropped.
                if (kind != phonebook::kKindEMail && kind != phonebook::kKindWWW)
                    value = DiallingDigits(value);
                if (value.isEmpty()) continue;
                kinds.insert(kind);
                // A leading '+' marks the number as international; any other number is typed as
                // other.
                const int format = value.startsWith(QLatin1Char('+')) ? phonebook::kNumberTypeInternational
                                                                      : phonebook::kNumberTypeOther;
                tables.numbers.push_back({id, value, kind, 0, memory, format});
            }
        }
    });
}

void ReadAddressBookTasks(AddressBookApplication& app, ImportTables& tables, bool upperCase,
                          const phone::Session& session) {
    // Emptied first, so the schedule holds only this read's tasks.
    tables.Clear();
    ForEachFolder(app, kItemTask, session, [&](AddressBookFolder& folder) {
        AddressBookItems& items = folder.Items();
        for (int position = 1; position <= items.Count(); ++position) {
            AddressBookItem* item = items.Item(position);
            ScheduleItem s;
            const QDateTime reminder = item->Property(QStringLiteral("ReminderTime")).toDateTime();
            // An item without a date (a calendar's to-do may have none) is left out rather than
            // written with a date it does not have; the address book names it among its dropped values.
            if (!reminder.isValid()) continue;
            s.alarm = item->Property(QStringLiteral("ReminderSet")).toBool();
            // Tasks are notes; a calendar tells its birthdays apart.
            const int kind = item->Property(QStringLiteral("ScheduleKind")).toInt();
            s.type = kind == kScheduleBirthday ? kScheduleBirthday : kScheduleNote;
            s.date = reminder.date();
            // Seconds are dropped, and the alarm time is set equal to the reminder time.
            s.time = QTime(reminder.time().hour(), reminder.time().minute());
            s.alarmTime = s.time;
            // An unset creation time reads as empty text, which gives an invalid date.
            s.crDate = item->Property(QStringLiteral("CreationTime")).toDateTime().date();
            s.body = ImportText(item->Property(QStringLiteral("Subject")).toString(), upperCase, session);
            s.index = 0;
            tables.schedule.push_back(s);
        }
    });
}

}  // namespace hd::exchange
