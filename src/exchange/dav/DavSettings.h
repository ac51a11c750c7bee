#pragma once

#include <QString>
#include <QStringList>
#include <memory>

#include "base/IniFile.h"
#include "exchange/dav/DavAddressBook.h"

namespace hd::exchange::dav {

inline constexpr const char* kDavSection = "Dav";

// Section "Dav" of the settings file: the account the wizards' address-book choice uses. The
// password is not here: it is in the system keyring (or HANDSETDESK_DAV_PASSWORD).
struct DavSettings {
    QString url;                      // Url
    QString user;                     // User
    QString contactsCollection;       // ContactsCollection: the export's address book; empty: the first
    QString tasksCollection;          // TasksCollection: the export's calendar; empty: the first with tasks
    QStringList acceptedCertificates; // AcceptedCertificates: SHA-256 fingerprints, space-separated

    bool Configured() const { return !url.trimmed().isEmpty() && !user.trimmed().isEmpty(); }
    void Read(const base::IniFile& ini);
    void Write(base::IniFile& ini) const;
    DavAccount Account() const;  // without the password
};

// The account of the settings behind the address-book interface, with its password from the
// environment or the keyring; when there is none, every use fails with the reason.
std::unique_ptr<DavAddressBook> MakeDavAddressBook(const DavSettings& settings);

}  // namespace hd::exchange::dav
