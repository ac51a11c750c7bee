/*
 * Loads contacts, numbers, birthdays and organizer items from a phonebook file, vCards or a
 * schedule file into the import wizard's working tables, fitted to what the target handset can
 * hold. Each reader first clears every table, so only the most recent source is held. Names are
 * cut to the destination memory's byte limit and passed through the phone's character set, and
 * each change is recorded in `dropped`. Numbers link to contacts through a shared `id`. Number
 * kinds the handset generation lacks are remapped or recorded as dropped.
 */
#include "exchange/ImportTables.h"

#include "phone/PhoneText.h"
#include "phonebook/PhonebookTables.h"

namespace hd::exchange {

// Native keeps a SIM contact on the SIM and sends any other source memory to the phone memory.
int DestinationMemory(ImportDestination destination, int sourceMemory) {
    switch (destination) {
        case ImportDestination::Phone:
            return phone::kMemoryPhone;
        case ImportDestination::Sim:
            return phone::kMemorySim;
        case ImportDestination::Native:
            break;
    }
    return sourceMemory == phone::kMemorySim ? phone::kMemorySim : phone::kMemoryPhone;
}

QString NormalisedForPhone(const phone::Session& session, const QString& text) {
    // Only 8-bit handsets translate text, so the round trip through their table shows the text the
    // phone will actually store; other encodings pass the text through unchanged.
    if (session.Model().textEncoding != phone::kEncoding8Bit) return text;
    std::string wire;
    phone::TextToPhone(session, text.toStdString(), wire);
    return QString::fromStdString(phone::TextFromPhone(session, wire));
}

// For example, with a limit of 5 on a non-8-bit handset, "Ёлка" (8 UTF-8 bytes) is chopped to
// "Ёлк" (6 bytes) and then to "Ёл" (4 bytes).
QString CutName(const phone::Session& session, const QString& name, int limit) {
    if (limit <= 0) return name;
    if (session.Model().textEncoding == phone::kEncoding8Bit) return name.left(limit);
    QString cut = name;
    while (cut.toUtf8().size() > limit) {
        cut.chop(1);
        // Dropping a high surrogate left at the end keeps the cut from splitting a surrogate pair
        // into invalid UTF-16.
        if (!cut.isEmpty() && cut.back().isHighSurrogate()) cut.chop(1);
    }
    return cut;
}

bool MemoryKeepsKind(const phone::Session& session, int memory, int kind) {
    const bool generation2 = session.handsetGeneration == 2;
    switch (kind) {
        case phonebook::kKindMobile:
        case phonebook::kKindWork:
        case phonebook::kKindHome:
            return true;
        case phonebook::kKindFax:
        case phonebook::kKindOther:
            return generation2;
        case phonebook::kKindEMail:
            return memory != phone::kMemorySim;
        case phonebook::kKindWWW:
            return generation2 && memory != phone::kMemorySim;
        // Unknown kinds are never kept.
        default:
            return false;
    }
}

namespace {

QString KindField(int kind) {
    static const char* const kFields[] = {"TEL;CELL", "TEL;WORK", "TEL;HOME", "EMAIL",
                                          "TEL;FAX",  "TEL",      "URL"};
    // The seven entries are indexed by kind; any kind outside 0 to 6 is reported as a plain TEL.
    return kind >= 0 && kind <= 6 ? QString::fromLatin1(kFields[kind]) : QStringLiteral("TEL");
}

}  // namespace

void ImportTables::NoteNameChange(const QString& name, const QString& cut, const QString& shown) {
    // A name can give two entries, one for the cut and one for the character-set change; both are
    // keyed by the original name.
    if (cut != name) dropped.push_back({name, QStringLiteral("name"), name, kReasonShortened});
    if (shown != cut) dropped.push_back({name, QStringLiteral("name"), shown, kReasonCharset});
}

std::vector<ScheduleItem> DatesOf(const ImportTables& tables, const std::vector<int>& ids) {
    std::vector<ScheduleItem> out;
    // The result follows the order of `ids` and then table order; an id listed twice gives its
    // dates twice.
    for (const int id : ids)
        for (const auto& [owner, item] : tables.dates)
            if (owner == id) out.push_back(item);
    return out;
}

void ImportTables::Clear() {
    contacts.clear();
    numbers.clear();
    schedule.clear();
    dates.clear();
    dropped.clear();
}

// Linear search that returns the row index, or -1 when no contact has this id.
int ImportTables::FindContact(int id) const {
    for (std::size_t i = 0; i < contacts.size(); ++i)
        if (contacts[i].id == id) return static_cast<int>(i);
    return -1;
}

std::vector<int> ImportTables::NumbersOf(int id) const {
    std::vector<int> rows;
    for (std::size_t i = 0; i < numbers.size(); ++i)
        if (numbers[i].id == id) rows.push_back(static_cast<int>(i));
    return rows;
}

void ImportTables::ReadPhonebookFile(const phonebook::QtxFile& file, const phone::Session& session,
                                     ImportDestination destination) {
    Clear();
    const bool generation2 = session.handsetGeneration == 2;
    for (const phonebook::QtxRecord& record : file.records) {
        // Any memory code other than SIM counts as phone memory.
        const int memory = record.memory == phone::kMemorySim ? phone::kMemorySim : phone::kMemoryPhone;
        // Only the first record of an id creates the contact; later records with the same id only
        // add numbers.
        if (FindContact(record.id) < 0) {
            const QString cut =
                CutName(session, record.name,
                        session.phonebookInfo[DestinationMemory(destination, memory)].maxTextLength);
            const QString shown = NormalisedForPhone(session, cut);
            NoteNameChange(record.name, cut, shown);
            contacts.push_back(
                {record.index, shown, memory, record.id, NormalisedForPhone(session, record.name)});
        }
        int type = record.kind;
        if (type == phonebook::kKindWWW && !generation2) {
            dropped.push_back({record.name, KindField(type), record.number, kReasonKindMissing});
            // The contact was already created above, so a web address alone still leaves a contact
            // with no number.
            continue;
        }
        // Kinds above web address, which have no name here, are stored as mobile.
        if (type > phonebook::kKindWWW) type = phonebook::kKindMobile;
        numbers.push_back({record.id, record.number, type, record.index, memory, record.numberType});
    }
}

void ImportTables::ReadVCards(const std::vector<VCardContact>& cards, ImportDestination destination,
                              const phone::Session& session, const DroppedValues& parseDropped) {
    Clear();
    // Entries recorded while parsing come first, so one list covers both stages.
    dropped = parseDropped;
    const bool generation2 = session.handsetGeneration == 2;
    // The source is treated as phone memory, so the Native destination writes vCards to the phone
    // memory.
    const int memory = DestinationMemory(destination, phone::kMemoryPhone);
    int id = 0;
    for (const VCardContact& card : cards) {
        // Ids start at 1 and follow card order; numbers and dates point back to their card through
        // them.
        ++id;
        const QString full = card.name.trimmed();
        const QString cut = CutName(session, full, session.phonebookInfo[memory].maxTextLength);
        const QString shown = NormalisedForPhone(session, cut);
        NoteNameChange(full, cut, shown);
        contacts.push_back({0, shown, memory, id, NormalisedForPhone(session, full)});
        for (const VCardNumber& number : card.numbers) {
            int type = number.kind;
            if (!generation2) {
                if (type == phonebook::kKindOther) type = phonebook::kKindMobile;
                if (type == phonebook::kKindFax || type == phonebook::kKindWWW) {
                    dropped.push_back({full, KindField(type), number.number, kReasonKindMissing});
                    continue;
                }
            }
            const QString text = number.number.trimmed();
            // Blank numbers are skipped without being recorded in `dropped`.
            if (text.isEmpty()) continue;
            const int format = text.startsWith(QLatin1Char('+')) ? phonebook::kNumberTypeInternational
                                                                 : phonebook::kNumberTypeOther;
            numbers.push_back({id, text, type, 0, memory, format});
        }
        // Dates go to the organizer where it keeps birthdays; the phonebook has no place for them.
        const bool birthdays = session.Model().organizerVariant != 1;
        const struct {
            QDate date;
            const char* field;
            QString text;
        } found[] = {{card.birthday, "BDAY", full},
                     {card.anniversary, "ANNIVERSARY", full + QStringLiteral(" (годовщина)")}};
        for (const auto& f : found) {
            if (!f.date.isValid()) continue;
            if (!birthdays) {
                dropped.push_back(
                    {full, QString::fromLatin1(f.field), f.date.toString(Qt::ISODate), kReasonNotKept});
                continue;
            }
            ScheduleItem item;
            item.type = kScheduleBirthday;
            item.date = f.date;
            item.time = QTime(0, 0);
            item.alarmTime = QTime(0, 0);
            // Only the text is normalised here; the name itself is kept whole, not cut to the
            // memory limit.
            item.body = NormalisedForPhone(session, f.text);
            dates.emplace_back(id, item);
        }
    }
}

void ImportTables::ReadScheduleFile(const std::vector<ScheduleReadItem>& items) {
    Clear();
    // The texts stay as the file has them: the import writes them as the phone keeps them and
    // names each one that changes on the way.
    for (const ScheduleReadItem& read : items) schedule.push_back(read.item);
}

}  // namespace hd::exchange
