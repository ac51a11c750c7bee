/*
 * Loads and saves the "Dav" section of the settings file and turns it into an account and an
 * address book. Read trims each key and splits the accepted fingerprints on spaces. Write trims
 * again and strips any user info from the URL. MakeDavAddressBook combines Account with the
 * password lookup and resolves both collection paths against the account URL.
 */
#include "exchange/dav/DavSettings.h"

#include "exchange/dav/DavPassword.h"

namespace hd::exchange::dav {
namespace {

QString ReadKey(const base::IniFile& ini, const char* key) {
    return QString::fromStdString(ini.ReadString(kDavSection, key, "")).trimmed();
}

QUrl Collection(const QUrl& base, const QString& path) {
    if (path.isEmpty()) return {};
    QUrl url = base.resolved(QUrl(path));
    if (!url.path().endsWith(QLatin1Char('/'))) url.setPath(url.path() + QLatin1Char('/'));
    return url;
}

}  // namespace

void DavSettings::Read(const base::IniFile& ini) {
    url = ReadKey(ini, "Url");
    user = ReadKey(ini, "User");
    contactsCollection = ReadKey(ini, "ContactsCollection");
    tasksCollection = ReadKey(ini, "TasksCollection");
    acceptedCertificates = ReadKey(ini, "AcceptedCertificates").split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

void DavSettings::Write(base::IniFile& ini) const {
    // A password typed into the address itself never reaches the settings file.
    ini.WriteString(kDavSection, "Url", QUrl(url.trimmed()).toString(QUrl::RemoveUserInfo).toStdString());
    ini.WriteString(kDavSection, "User", user.trimmed().toStdString());
    ini.WriteString(kDavSection, "ContactsCollection", contactsCollection.trimmed().toStdString());
    ini.WriteString(kDavSection, "TasksCollection", tasksCollection.trimmed().toStdString());
    ini.WriteString(kDavSection, "AcceptedCertificates", acceptedCertificates.join(QLatin1Char(' ')).toStdString());
}

DavAccount DavSettings::Account() const {
    DavAccount account;
    account.url = QUrl(url.trimmed());
    // A missing user falls back to the user part of the URL. The user info is cleared afterwards,
    // so neither a name nor a password written into the address stays in account.url.
    account.user = user.trimmed().isEmpty() ? account.url.userName() : user.trimmed();
    account.url.setUserInfo(QString());
    account.acceptedCertificates = acceptedCertificates;
    return account;
}

std::unique_ptr<DavAddressBook> MakeDavAddressBook(const DavSettings& settings) {
    DavAccount account = settings.Account();
    QString error;
    account.password = DavPassword(account.url, account.user, error);
    auto book = std::make_unique<DavAddressBook>(account, Collection(account.url, settings.contactsCollection),
                                                 Collection(account.url, settings.tasksCollection));
    // The book is still returned without a password; it is only marked unavailable, so every use
    // reports the keyring or environment error.
    if (!error.isEmpty()) book->SetUnavailable(error);
    return book;
}

}  // namespace hd::exchange::dav
