#pragma once

#include <QMap>
#include <deque>
#include <memory>
#include <vector>

#include "exchange/AddressBook.h"

namespace hd::exchange {

class MemoryFolder;

// An item of the in-memory address book.
class MemoryItem final : public AddressBookItem {
  public:
    QVariant Property(const QString& name) const override;
    void SetProperty(const QString& name, const QVariant& value) override;
    void Save() override;

    QMap<QString, QVariant> properties;
    int saves = 0;
    // A property whose reading fails, to see how failures inside the address book are handled.
    QString failingProperty;

  private:
    friend class MemoryAddressBook;
    MemoryFolder* m_pendingFolder = nullptr;  // a created item joins this folder on its first save
};

// A folder of the in-memory address book: its items and the folders in it.
class MemoryFolder final : public AddressBookFolder, public AddressBookItems {
  public:
    MemoryFolder(QString name, int itemType) : m_name(std::move(name)), m_itemType(itemType) {}
    QString Name() const override { return m_name; }
    int DefaultItemType() const override { return m_itemType; }
    AddressBookItems& Items() override { return *this; }
    int FolderCount() const override { return static_cast<int>(m_folders.size()); }
    AddressBookFolder& Folder(int position) override;
    int Count() const override { return static_cast<int>(m_items.size()); }
    AddressBookItem* Item(int position) override;
    AddressBookItem* Find(const QString& filter) override;
    AddressBookItem* FindNext() override;

    MemoryFolder& AddFolder(const QString& name, int itemType);
    MemoryItem& AddItem(const QMap<QString, QVariant>& properties);
    const std::vector<MemoryItem*>& ItemsList() const { return m_items; }

  private:
    friend class MemoryItem;
    QString m_name;
    int m_itemType;
    std::vector<std::unique_ptr<MemoryFolder>> m_folders;
    std::vector<std::unique_ptr<MemoryItem>> m_owned;
    std::vector<MemoryItem*> m_items;
    QString m_findProperty;
    QString m_findText;
    int m_findAt = -1;
};

// An address book held in memory with the finding and saving rules of the desktop one, for the
// tests of the exchange algorithms.
class MemoryAddressBook final : public AddressBookApplication, public AddressBookNamespace {
  public:
    // One store with a contacts folder and a tasks folder, the default ones.
    MemoryAddressBook();
    AddressBookNamespace& GetNamespace(const QString& type) override;
    AddressBookItem& CreateItem(int itemType) override;
    int StoreCount() const override { return static_cast<int>(m_stores.size()); }
    AddressBookFolder& Store(int position) override;
    AddressBookFolder& GetDefaultFolder(int which) override;

    MemoryFolder& AddStore(const QString& name);
    MemoryFolder& Contacts() { return *m_contacts; }
    MemoryFolder& Tasks() { return *m_tasks; }

  private:
    std::vector<std::unique_ptr<MemoryFolder>> m_stores;
    std::deque<std::unique_ptr<MemoryItem>> m_created;
    MemoryFolder* m_contacts = nullptr;
    MemoryFolder* m_tasks = nullptr;
};

}  // namespace hd::exchange
