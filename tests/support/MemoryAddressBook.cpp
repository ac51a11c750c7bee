/*
 * Holds an address book in memory as a tree of owned objects: the book owns its stores, and each
 * MemoryFolder owns its subfolders and the items added with AddItem. Items made by CreateItem are
 * owned by the book and enter the contacts or tasks folder's item list only on their first Save.
 * Positions are 1-based, and every lookup that fails throws AddressBookError. Find parses a filter
 * of the form `[Property]="text"` and records where it matched, so that FindNext can continue from
 * there.
 */
#include "support/MemoryAddressBook.h"

namespace hd::exchange {

QVariant MemoryItem::Property(const QString& name) const {
    // An empty failingProperty turns this off. Otherwise, reading exactly that name throws, as a
    // failing read inside the address book would.
    if (!failingProperty.isEmpty() && name == failingProperty)
        throw AddressBookError("The property " + name.toStdString() + " cannot be read");
    // An absent property reads as an empty QString, not as an invalid QVariant.
    return properties.value(name, QString());
}

void MemoryItem::SetProperty(const QString& name, const QVariant& value) {
    properties[name] = value;
}

void MemoryItem::Save() {
    ++saves;
    // The pointer is cleared once used, so only the first save adds a created item to its folder.
    // Items added with AddItem have no pending folder, so their saves are only counted.
    if (m_pendingFolder) {
        m_pendingFolder->m_items.push_back(this);
        m_pendingFolder = nullptr;
    }
}

AddressBookFolder& MemoryFolder::Folder(int position) {
    // Positions run from 1 to FolderCount(); 0 or anything past the end throws.
    if (position < 1 || position > FolderCount()) throw AddressBookError("No such folder");
    return *m_folders[static_cast<std::size_t>(position - 1)];
}

AddressBookItem* MemoryFolder::Item(int position) {
    if (position < 1 || position > Count()) throw AddressBookError("No such item");
    return m_items[static_cast<std::size_t>(position - 1)];
}

AddressBookItem* MemoryFolder::Find(const QString& filter) {
    // The cursor is reset before parsing, so it is reset even when the filter is rejected.
    m_findAt = -1;
    // Example: `[Name]="A ""B"""` (16 chars) has close 5. The property is mid(1,4), giving "Name",
    // and the text is mid(8,7), giving `A ""B""`. Undoubling the quotes gives `A "B"`. `[Name]=""`
    // is the shortest filter accepted (9 = close+4) and gives empty text.
    const qsizetype close = filter.indexOf(QStringLiteral("]=\""));
    if (!filter.startsWith(QLatin1Char('[')) || close < 0 || !filter.endsWith(QLatin1Char('"')) ||
        filter.size() < close + 4)
        throw AddressBookError("Bad filter");
    m_findProperty = filter.mid(1, close - 1);
    m_findText = filter.mid(close + 3, filter.size() - close - 4);
    m_findText.replace(QStringLiteral("\"\""), QStringLiteral("\""));
    return FindNext();
}

AddressBookItem* MemoryFolder::FindNext() {
    // The search starts just after the last match. An item lacking the property compares as an
    // empty string, so a search for empty text also matches it.
    for (int i = m_findAt + 1; i < Count(); ++i) {
        if (m_items[static_cast<std::size_t>(i)]->properties.value(m_findProperty).toString() == m_findText) {
            m_findAt = i;
            return m_items[static_cast<std::size_t>(i)];
        }
    }
    // Parking the cursor at the end makes the next FindNext start past the current items.
    m_findAt = Count();
    return nullptr;
}

MemoryFolder& MemoryFolder::AddFolder(const QString& name, int itemType) {
    // Folders are held by unique_ptr, so the returned reference stays valid when the vector grows.
    m_folders.push_back(std::make_unique<MemoryFolder>(name, itemType));
    return *m_folders.back();
}

MemoryItem& MemoryFolder::AddItem(const QMap<QString, QVariant>& properties) {
    // m_owned keeps the item alive, and m_items is the list that positions, Find and Count see.
    m_owned.push_back(std::make_unique<MemoryItem>());
    m_owned.back()->properties = properties;
    m_items.push_back(m_owned.back().get());
    return *m_owned.back();
}

MemoryAddressBook::MemoryAddressBook() {
    // One store holds the two folders that GetDefaultFolder returns, and CreateItem routes items
    // to these same two.
    MemoryFolder& store = AddStore(QStringLiteral("Personal Folders"));
    m_contacts = &store.AddFolder(QStringLiteral("Contacts"), kItemContact);
    m_tasks = &store.AddFolder(QStringLiteral("Tasks"), kItemTask);
}

AddressBookNamespace& MemoryAddressBook::GetNamespace(const QString& type) {
    // The book serves as its own namespace, and only "MAPI" is accepted.
    if (type != QLatin1String("MAPI")) throw AddressBookError("Unknown namespace");
    return *this;
}

AddressBookItem& MemoryAddressBook::CreateItem(int itemType) {
    if (itemType != kItemContact && itemType != kItemTask) throw AddressBookError("Unknown item type");
    // The book keeps every created item, so the returned reference stays valid even if the item is
    // never saved.
    m_created.push_back(std::make_unique<MemoryItem>());
    m_created.back()->m_pendingFolder = itemType == kItemContact ? m_contacts : m_tasks;
    return *m_created.back();
}

AddressBookFolder& MemoryAddressBook::Store(int position) {
    if (position < 1 || position > StoreCount()) throw AddressBookError("No such store");
    return *m_stores[static_cast<std::size_t>(position - 1)];
}

AddressBookFolder& MemoryAddressBook::GetDefaultFolder(int which) {
    if (which == kDefaultFolderContacts) return *m_contacts;
    if (which == kDefaultFolderTasks) return *m_tasks;
    throw AddressBookError("No such default folder");
}

MemoryFolder& MemoryAddressBook::AddStore(const QString& name) {
    // Stores are created with item type 0.
    m_stores.push_back(std::make_unique<MemoryFolder>(name, 0));
    return *m_stores.back();
}

}  // namespace hd::exchange
