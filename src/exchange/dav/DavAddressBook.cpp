/*
 * Exposes a CardDAV/CalDAV account through the address-book interface. DavAddressBook is the
 * application and namespace, DavStore its single store, each DavFolder a collection found or made
 * on the server, and each DavItem one vCard or iCalendar resource. Connect runs discovery once and
 * builds the store; folders read their items on first Count, Item or Find; items write back with
 * conditional PUTs through the shared DavClient. Caught DavErrors go through DavAddressBook::Fail,
 * which records the failure kind and throws, so code after a Fail call never runs. Written,
 * conflicting and failed saves are counted in the shared DavTally.
 */
#include "exchange/dav/DavAddressBook.h"

#include <QDateTime>
#include <QUuid>

namespace hd::exchange::dav {
namespace {

// Becomes the m_uid of a new item, which Save also turns into the file name of its resource.
QString NewUid() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

}  // namespace

// Only an item without a URL (a new one from CreateItem) gets a new UID here; a read item's m_uid
// stays empty. The folder's kind decides whether the data is parsed as a contact or a task, so
// exactly one of m_contact and m_task is set.
DavItem::DavItem(DavAddressBook& book, DavFolder& folder, const DavResource& resource)
    : m_book(book), m_folder(folder), m_url(resource.url), m_etag(resource.etag) {
    if (resource.url.isEmpty()) m_uid = NewUid();
    if (folder.Collection().kind == DavKind::AddressBook)
        m_contact.emplace(resource.data, m_uid, &book.Dropped());
    else
        m_task.emplace(resource.data, m_uid, &book.Dropped());
}

// Contacts answer every name themselves; tasks know only these five names, and any other name
// gives an empty string rather than an error.
QVariant DavItem::Property(const QString& name) const {
    if (m_contact) return m_contact->Property(name);
    if (name == QLatin1String("Subject")) return m_task->Subject();
    if (name == QLatin1String("ReminderSet")) return m_task->ReminderSet();
    if (name == QLatin1String("ReminderTime")) return m_task->ReminderTime();
    if (name == QLatin1String("CreationTime")) return m_task->CreationTime();
    if (name == QLatin1String("ScheduleKind")) return m_task->ScheduleKind();
    return QString();
}

// Values are converted to what each setter takes; for a task an unknown name is ignored.
void DavItem::SetProperty(const QString& name, const QVariant& value) {
    if (m_contact) {
        m_contact->SetProperty(name, value.toString());
        return;
    }
    if (name == QLatin1String("Subject")) m_task->SetSubject(value.toString());
    if (name == QLatin1String("ReminderSet")) m_task->SetReminderSet(value.toBool());
    if (name == QLatin1String("ReminderTime")) m_task->SetReminderTime(value.toDateTime());
    if (name == QLatin1String("CreationTime")) m_task->SetCreationTime(value.toDateTime());
    if (name == QLatin1String("ScheduleKind")) m_task->SetScheduleKind(value.toInt());
}

// Names the item in conflict and failure reports: the contact's FullName or the task's subject.
QString DavItem::Label() const {
    return m_contact ? m_contact->Property(QStringLiteral("FullName")) : m_task->Subject();
}

void DavItem::Save() {
    const bool fresh = m_url.isEmpty();
    const QByteArray data = m_contact ? m_contact->Text() : m_task->Text(QDateTime::currentDateTimeUtc());
    const QUrl url = fresh ? m_folder.Collection().url.resolved(
                                 QUrl(m_uid + (m_contact ? QStringLiteral(".vcf") : QStringLiteral(".ics"))))
                           : m_url;
    QByteArray etag = m_etag;
    try {
        const DavWrite result = m_book.Client().Put(
            url, data, m_contact ? "text/vcard; charset=utf-8" : "text/calendar; charset=utf-8", etag);
        // On a conflict nothing is updated: the item keeps its URL and tag, so a fresh item stays
        // unsaved and is not adopted, and written is not incremented.
        if (result == DavWrite::Conflict) {
            m_book.NoticeConflict(Label());
            return;
        }
        // Some servers give no tag for a write (they changed what was sent); read it back so the
        // next write of this item stays conditional on what is really stored.
        if (etag.isEmpty()) etag = m_book.Client().Get(url).etag;
    } catch (const DavError& error) {
        // The failure is listed before Fail throws; since Fail never returns, the lines below run
        // only after a successful write.
        m_book.Tally().failures << Label() + QStringLiteral(": ") + QString::fromStdString(error.what());
        m_book.Fail(error);
    }
    ++m_book.Tally().written;
    m_url = url;
    m_etag = etag;
    // What is stored now is what later changes are compared with.
    if (m_contact)
        m_contact.emplace(data, m_uid);
    else
        m_task.emplace(data, m_uid);
    // Only a newly created item joins the folder's list, and only after its first successful
    // write.
    if (fresh) m_folder.Adopt(this);
}

DavFolder::DavFolder(DavAddressBook& book, DavCollection collection)
    : m_book(book), m_collection(std::move(collection)) {}

// Address books create contacts, calendars create tasks.
int DavFolder::DefaultItemType() const {
    return m_collection.kind == DavKind::AddressBook ? kItemContact : kItemTask;
}

// Collections hold no subfolders (FolderCount is 0), so any position is refused.
AddressBookFolder& DavFolder::Folder(int) {
    throw AddressBookError("No such folder");
}

// Runs once per folder; Count, Item and FindNext all come through here. The members it fills are
// mutable so that the const Count can load.
void DavFolder::Load() const {
    if (m_loaded) return;
    try {
        // List gives the URL and tag of every member; MultiGet then fetches their data in one
        // REPORT.
        const std::vector<DavResource> listed = m_book.Client().List(m_collection);
        QList<QUrl> urls;
        for (const DavResource& r : listed) urls << r.url;
        std::vector<DavResource> read = m_book.Client().MultiGet(m_collection, urls);
        // What the multi-get left out is read on its own, so that no item is missed.
        for (const DavResource& r : listed) {
            bool got = false;
            // Example: listed a, b and c, and the multi-get answered a and c with 200: b is then
            // fetched with a GET of its own.
            for (const DavResource& g : read) got = got || g.url == r.url;
            if (!got) read.push_back(m_book.Client().Get(r.url));
        }
        for (const DavResource& r : read) {
            // The item keeps a non-const folder reference, so the const Load casts its own
            // constness away.
            auto item = std::make_unique<DavItem>(m_book, const_cast<DavFolder&>(*this), r);
            if (!item->Readable()) continue;  // a journal entry or other component: not a task
            m_items.push_back(item.get());
            // m_owned owns the read items; m_items is the ordered list that positions and searches
            // use, which Adopt extends with items owned elsewhere.
            m_owned.push_back(std::move(item));
        }
    } catch (const DavError& error) {
        // Fail throws, so m_loaded stays false and the next call tries the whole read again.
        m_book.Fail(error);
    }
    m_loaded = true;
}

int DavFolder::Count() const {
    Load();
    return static_cast<int>(m_items.size());
}

AddressBookItem* DavFolder::Item(int position) {
    // Positions are 1-based: position 1 is m_items[0].
    if (position < 1 || position > Count()) throw AddressBookError("No such item");
    return m_items[static_cast<std::size_t>(position - 1)];
}

// The filter has the form [Name]="text", with any quote inside the text doubled.
AddressBookItem* DavFolder::Find(const QString& filter) {
    // Reset before the checks, so each Find starts from the first item.
    m_findAt = -1;
    const qsizetype close = filter.indexOf(QStringLiteral("]=\""));
    if (!filter.startsWith(QLatin1Char('[')) || close < 0 || !filter.endsWith(QLatin1Char('"')) ||
        filter.size() < close + 4)
        throw AddressBookError("Bad filter");
    // Example: [Subject]="Call" has size 16 and close 8, giving property mid(1, 7) = Subject and
    // text mid(11, 16 - 8 - 4) = Call; [X]="" is the shortest accepted filter and searches for an
    // empty value.
    m_findProperty = filter.mid(1, close - 1);
    m_findText = filter.mid(close + 3, filter.size() - close - 4);
    // Doubled quotes become single ones, so "" in the filter stands for one ".
    m_findText.replace(QStringLiteral("\"\""), QStringLiteral("\""));
    return FindNext();
}

// Scans on from the last hit, comparing the property as a string for exact equality. When nothing
// more matches, m_findAt is set to the count, so further calls keep returning null until Find
// starts again.
AddressBookItem* DavFolder::FindNext() {
    const int count = Count();
    for (int i = m_findAt + 1; i < count; ++i) {
        if (m_items[static_cast<std::size_t>(i)]->Property(m_findProperty).toString() == m_findText) {
            m_findAt = i;
            return m_items[static_cast<std::size_t>(i)];
        }
    }
    m_findAt = count;
    return nullptr;
}

// The adopted item is owned by the address book's m_created, not by m_owned; it is only appended
// to the position list. Load runs first so the list is in its loaded state before the new item
// goes at its end.
void DavFolder::Adopt(DavItem* item) {
    Load();
    m_items.push_back(item);
}

AddressBookItems& DavStore::Items() {
    throw AddressBookError("A store holds no items");
}

// 1-based, like DavFolder::Item.
AddressBookFolder& DavStore::Folder(int position) {
    if (position < 1 || position > FolderCount()) throw AddressBookError("No such folder");
    return *folders[static_cast<std::size_t>(position - 1)];
}

DavAddressBook::DavAddressBook(DavAccount account, QUrl contactsCollection, QUrl tasksCollection)
    : m_client(std::move(account)),
      m_contactsUrl(std::move(contactsCollection)),
      m_tasksUrl(std::move(tasksCollection)) {}

DavAddressBook::~DavAddressBook() = default;

// Records the conflict in the tally, then tells the notice callback if one is set.
void DavAddressBook::NoticeConflict(const QString& label) {
    m_tally.conflicts << label;
    if (m_conflictNotice) m_conflictNotice(label);
}

// Keeps the failure kind for LastFailure and rethrows the message as AddressBookError; it never
// returns.
void DavAddressBook::Fail(const DavError& error) {
    m_lastFailure = error.failure;
    throw AddressBookError(error.what());
}

// Does its work once: after m_store is set, further calls return at once. An unavailability reason
// set beforehand fails every call as an Auth failure without any request.
void DavAddressBook::Connect() {
    if (m_store) return;
    if (!m_unavailable.isEmpty()) {
        m_lastFailure = DavFailure::Auth;
        throw AddressBookError(m_unavailable.toStdString());
    }
    std::vector<DavCollection> found;
    try {
        found = m_client.Discover();
    } catch (const DavError& error) {
        Fail(error);
    }
    auto store = std::make_unique<DavStore>(m_client.Account().user + QLatin1Char('@') +
                                            m_client.Account().url.host());
    // Compares collection URLs regardless of a trailing slash, so a chosen .../contacts matches
    // the discovered .../contacts/.
    auto same = [](const QUrl& a, const QUrl& b) {
        return a.adjusted(QUrl::StripTrailingSlash) == b.adjusted(QUrl::StripTrailingSlash);
    };
    for (const DavCollection& c : found) {
        const QUrl& chosen = c.kind == DavKind::AddressBook ? m_contactsUrl : m_tasksUrl;
        // With a collection chosen for a kind, every other collection of that kind is left out;
        // with none chosen, all of that kind are kept.
        if (!chosen.isEmpty() && !same(chosen, c.url)) continue;
        store->folders.push_back(std::make_unique<DavFolder>(*this, c));
    }
    m_store = std::move(store);
    // A chosen collection that discovery did not find is an error: only the chosen one of its kind
    // can have been kept, so no folder of that kind means it was not found. The store is already
    // set here, so a later Connect does not check again.
    for (const auto& [url, kind] :
         {std::pair{m_contactsUrl, DavKind::AddressBook}, std::pair{m_tasksUrl, DavKind::Calendar}}) {
        if (url.isEmpty()) continue;
        bool present = false;
        for (const auto& f : m_store->folders) present = present || f->Collection().kind == kind;
        if (!present) {
            m_lastFailure = DavFailure::Http;
            throw AddressBookError(
                QStringLiteral("The server has no collection %1").arg(url.toDisplayString()).toStdString());
        }
    }
}

// Only the MAPI namespace exists; asking for it connects, so discovery failures surface here.
AddressBookNamespace& DavAddressBook::GetNamespace(const QString& type) {
    if (type != QLatin1String("MAPI")) throw AddressBookError("Unknown namespace");
    Connect();
    return *this;
}

// Does not connect: before the first Connect it reports no store.
int DavAddressBook::StoreCount() const {
    return m_store ? 1 : 0;
}

AddressBookFolder& DavAddressBook::Store(int position) {
    Connect();
    if (position != 1) throw AddressBookError("No such store");
    return *m_store;
}

// The first folder of the kind; a calendar must also list VEVENT among its components, so one that
// does not is passed over.
DavFolder* DavAddressBook::Chosen(DavKind kind) {
    for (const auto& f : m_store->folders) {
        if (f->Collection().kind != kind) continue;
        // Notes and birthdays are written as events.
        if (kind == DavKind::Calendar && !f->Collection().Holds(QStringLiteral("VEVENT"))) continue;
        return f.get();
    }
    return nullptr;
}

AddressBookFolder& DavAddressBook::GetDefaultFolder(int which) {
    Connect();
    if (which != kDefaultFolderContacts && which != kDefaultFolderTasks)
        throw AddressBookError("No such default folder");
    const bool contacts = which == kDefaultFolderContacts;
    const DavKind kind = contacts ? DavKind::AddressBook : DavKind::Calendar;
    if (DavFolder* folder = Chosen(kind)) return *folder;
    // A new account has no collection yet: make the one the export needs.
    const QList<QUrl>& homes = contacts ? m_client.AddressBookHomes() : m_client.CalendarHomes();
    // Without a home set there is nowhere to make a collection.
    if (homes.isEmpty()) {
        m_lastFailure = DavFailure::Http;
        throw AddressBookError(contacts ? "The server offers no address book"
                                        : "The server offers no calendar");
    }
    try {
        const DavCollection made = m_client.MakeCollection(
            homes.front(), contacts ? QStringLiteral("contacts") : QStringLiteral("tasks"), kind,
            contacts ? QStringLiteral("Contacts") : QStringLiteral("Tasks"));
        m_store->folders.push_back(std::make_unique<DavFolder>(*this, made));
    } catch (const DavError& error) {
        Fail(error);
    }
    // The new collection goes into the first home, named contacts or tasks; since Fail throws on
    // error, back() is the folder just made whenever this line is reached.
    return *m_store->folders.back();
}

// The new item lives in the default folder of its type, made on the server if need be, and is
// owned by m_created; it has no URL, so it gets a new UID and is created on the server by its
// first Save.
AddressBookItem& DavAddressBook::CreateItem(int itemType) {
    if (itemType != kItemContact && itemType != kItemTask) throw AddressBookError("Unknown item type");
    auto& folder = static_cast<DavFolder&>(
        GetDefaultFolder(itemType == kItemContact ? kDefaultFolderContacts : kDefaultFolderTasks));
    m_created.push_back(std::make_unique<DavItem>(*this, folder, DavResource{}));
    return *m_created.back();
}

}  // namespace hd::exchange::dav
