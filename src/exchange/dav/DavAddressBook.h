#pragma once

#include <QStringList>
#include <QUrl>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "exchange/AddressBook.h"
#include "exchange/dav/ContactCard.h"
#include "exchange/dav/DavClient.h"
#include "exchange/dav/TaskEntry.h"

namespace hd::exchange::dav {

// What the writes of one exchange came to: items written, items skipped because they changed
// on the server meanwhile (their names), and writes that failed (their messages).
struct DavTally {
    int written = 0;
    QStringList conflicts;
    QStringList failures;
};

class DavAddressBook;
class DavFolder;

// One contact or task of a collection (or a new one, until its first save).
class DavItem final : public AddressBookItem {
  public:
    DavItem(DavAddressBook& book, DavFolder& folder, const DavResource& resource);
    QVariant Property(const QString& name) const override;
    void SetProperty(const QString& name, const QVariant& value) override;
    // One PUT: a new item is created only where nothing is (If-None-Match: *), a read one
    // replaced only when it is still the version read (If-Match). A change made on the server
    // meanwhile is left as it is and counted as a conflict; a failed request throws.
    void Save() override;

    const QUrl& Url() const { return m_url; }
    bool Readable() const { return m_contact || (m_task && m_task->Readable()); }

  private:
    QString Label() const;
    DavAddressBook& m_book;
    DavFolder& m_folder;
    QUrl m_url;
    QByteArray m_etag;
    QString m_uid;
    std::optional<ContactCard> m_contact;
    std::optional<TaskEntry> m_task;
};

// A collection as an address-book folder: address books hold contacts, calendars tasks. Its
// items are read on first use, with one listing and one multi-get request.
class DavFolder final : public AddressBookFolder, public AddressBookItems {
  public:
    DavFolder(DavAddressBook& book, DavCollection collection);
    QString Name() const override { return m_collection.displayName; }
    int DefaultItemType() const override;
    AddressBookItems& Items() override { return *this; }
    int FolderCount() const override { return 0; }
    AddressBookFolder& Folder(int position) override;
    int Count() const override;
    AddressBookItem* Item(int position) override;
    AddressBookItem* Find(const QString& filter) override;
    AddressBookItem* FindNext() override;

    const DavCollection& Collection() const { return m_collection; }
    void Adopt(DavItem* item);

  private:
    void Load() const;
    DavAddressBook& m_book;
    DavCollection m_collection;
    mutable bool m_loaded = false;
    mutable std::vector<std::unique_ptr<DavItem>> m_owned;
    mutable std::vector<DavItem*> m_items;
    QString m_findProperty;
    QString m_findText;
    int m_findAt = -1;
};

// The account as the one store of the address book, its collections the folders in it.
class DavStore final : public AddressBookFolder {
  public:
    explicit DavStore(QString name) : m_name(std::move(name)) {}
    QString Name() const override { return m_name; }
    int DefaultItemType() const override { return 0; }
    AddressBookItems& Items() override;
    int FolderCount() const override { return static_cast<int>(folders.size()); }
    AddressBookFolder& Folder(int position) override;
    std::vector<std::unique_ptr<DavFolder>> folders;

  private:
    QString m_name;
};

// A CardDAV/CalDAV account behind the address-book interface the export and import wizards
// use. The collections are found on first use. The default contacts folder is the chosen
// address book (else the first one, else a new "contacts"); the default tasks folder the chosen
// calendar (else the first that holds events, else a new "tasks"). With a collection chosen, the
// store holds only that one of its kind. Failures are thrown as AddressBookError.
class DavAddressBook final : public AddressBookApplication, public AddressBookNamespace {
  public:
    DavAddressBook(DavAccount account, QUrl contactsCollection = {}, QUrl tasksCollection = {});
    ~DavAddressBook() override;

    AddressBookNamespace& GetNamespace(const QString& type) override;
    AddressBookItem& CreateItem(int itemType) override;
    int StoreCount() const override;
    AddressBookFolder& Store(int position) override;
    AddressBookFolder& GetDefaultFolder(int which) override;

    DavClient& Client() { return m_client; }
    DavTally& Tally() { return m_tally; }
    // What the items read so far hold that the phone cannot keep (see ContactCard, TaskEntry).
    DroppedValues& Dropped() { return m_dropped; }
    // The failure kind of the last request that failed, if any.
    std::optional<DavFailure> LastFailure() const { return m_lastFailure; }
    [[noreturn]] void Fail(const DavError& error);
    // Every use fails with `reason` (no password could be had).
    void SetUnavailable(const QString& reason) { m_unavailable = reason; }
    // Told the name of each item left as it is because it changed on the server meanwhile (the
    // window says so; the command line lists them in its result).
    void SetConflictNotice(std::function<void(const QString& label)> notice) {
        m_conflictNotice = std::move(notice);
    }
    void NoticeConflict(const QString& label);

  private:
    void Connect();
    DavFolder* Chosen(DavKind kind);
    DavClient m_client;
    QUrl m_contactsUrl;
    QUrl m_tasksUrl;
    std::unique_ptr<DavStore> m_store;
    std::deque<std::unique_ptr<DavItem>> m_created;
    DavTally m_tally;
    DroppedValues m_dropped;
    std::optional<DavFailure> m_lastFailure;
    QString m_unavailable;
    std::function<void(const QString&)> m_conflictNotice;
};

}  // namespace hd::exchange::dav
