#pragma once

#include <QString>
#include <QVariant>
#include <memory>
#include <stdexcept>

namespace hd::exchange {

// The desktop address book the wizards exchange contacts and tasks with, seen through the calls
// they make on it: the application object, its "MAPI" namespace with its stores and folders, a
// folder's items (by position from 1, or found by a filter text), new items, properties by name
// and saving. A failure inside the address book is thrown as AddressBookError.

inline constexpr int kDefaultFolderContacts = 10;
inline constexpr int kDefaultFolderTasks = 13;
inline constexpr int kItemContact = 2;
inline constexpr int kItemTask = 3;

class AddressBookError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class AddressBookItem {
  public:
    virtual ~AddressBookItem() = default;
    // An unset property reads as an empty text.
    virtual QVariant Property(const QString& name) const = 0;
    virtual void SetProperty(const QString& name, const QVariant& value) = 0;
    virtual void Save() = 0;
};

class AddressBookItems {
  public:
    virtual ~AddressBookItems() = default;
    virtual int Count() const = 0;
    virtual AddressBookItem* Item(int position) = 0;  // 1..Count()
    // Filters have the form [Property]="text" with quotes inside the text doubled (FilterText).
    // Null when nothing (more) matches.
    virtual AddressBookItem* Find(const QString& filter) = 0;
    virtual AddressBookItem* FindNext() = 0;
};

class AddressBookFolder {
  public:
    virtual ~AddressBookFolder() = default;
    virtual QString Name() const = 0;
    virtual int DefaultItemType() const = 0;
    virtual AddressBookItems& Items() = 0;
    virtual int FolderCount() const = 0;
    virtual AddressBookFolder& Folder(int position) = 0;  // 1..FolderCount()
};

class AddressBookNamespace {
  public:
    virtual ~AddressBookNamespace() = default;
    // The message stores, each a top folder with the folders directly in it.
    virtual int StoreCount() const = 0;
    virtual AddressBookFolder& Store(int position) = 0;  // 1..StoreCount()
    virtual AddressBookFolder& GetDefaultFolder(int which) = 0;
};

class AddressBookApplication {
  public:
    virtual ~AddressBookApplication() = default;
    virtual AddressBookNamespace& GetNamespace(const QString& type) = 0;
    // A new item of the kind; it joins its default folder when saved. Owned by the application.
    virtual AddressBookItem& CreateItem(int itemType) = 0;
};

// The filter that finds items whose `property` equals `text` exactly; quotes in the text are
// doubled so that the text cannot end the filter early.
QString FilterText(const QString& property, const QString& text);

// The desktop's address book; null where there is none (this build has no automation of one), in
// which case the wizards disable that choice.
std::unique_ptr<AddressBookApplication> CreateDesktopAddressBook();

}  // namespace hd::exchange
