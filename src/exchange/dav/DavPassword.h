#pragma once

#include <QString>
#include <QUrl>

namespace hd::exchange::dav {

// The environment variable that gives the password without the keyring (scripts, CI).
inline constexpr const char* kPasswordVariable = "HANDSETDESK_DAV_PASSWORD";

// The password of `user` on the server of `url`: from HANDSETDESK_DAV_PASSWORD when it is set,
// else from the system keyring. Empty with `error` set when there is none or the keyring cannot
// be reached (no secret service on the machine, a locked or refused keyring).
QString DavPassword(const QUrl& url, const QString& user, QString& error);

// Keeps the password in the system keyring; the error text, or empty on success. The password
// is never written anywhere else.
QString StoreDavPassword(const QUrl& url, const QString& user, const QString& password);

}  // namespace hd::exchange::dav
