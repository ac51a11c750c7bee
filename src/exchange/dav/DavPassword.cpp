/*
 * Reads and stores the DAV password of one user on one server. DavPassword takes the environment
 * variable named by kPasswordVariable first and asks the system keyring only when that variable is
 * not set. StoreDavPassword writes only to the keyring. Both use the same entry name from KeyOf
 * and wait for the keychain job through Run. Without keychain support, a read gives an error
 * unless the variable is set, and a store always returns an error text.
 */
#include "exchange/dav/DavPassword.h"

#include <QEventLoop>
#include <QtGlobal>

#ifdef HD_HAVE_KEYCHAIN
#include <qt6keychain/keychain.h>
#endif

namespace hd::exchange::dav {
namespace {

const QString kService = QStringLiteral("HandsetDesk");

// One keyring entry per user and server.
QString KeyOf(const QUrl& url, const QString& user) {
    QString host = url.host();
    if (url.port() > 0) host += QLatin1Char(':') + QString::number(url.port());
    return QStringLiteral("dav:%1@%2").arg(user, host);
}

#ifdef HD_HAVE_KEYCHAIN
template <typename Job>
void Run(Job& job) {
    // The job is an object on the caller's stack, so it must not delete itself once it has
    // finished.
    job.setAutoDelete(false);
    // A local event loop turns the job into a blocking call. The connection is made before start
    // so the finish cannot be missed, and user input waits until the loop ends.
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    job.start();
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}
#endif

}  // namespace

QString DavPassword(const QUrl& url, const QString& user, QString& error) {
    error.clear();
    // Checked before the keyring, so a set variable overrides any stored password and no keyring
    // is needed.
    if (qEnvironmentVariableIsSet(kPasswordVariable)) return qEnvironmentVariable(kPasswordVariable);
#ifdef HD_HAVE_KEYCHAIN
    QKeychain::ReadPasswordJob job(kService);
    job.setKey(KeyOf(url, user));
    Run(job);
    if (job.error() == QKeychain::NoError) return job.textData();
    // mid(4) drops the "dav:" prefix so the message shows only user@host.
    if (job.error() == QKeychain::EntryNotFound)
        error = QStringLiteral("No password for %1 is kept in the keyring; enter it on the settings page or set %2")
                    .arg(KeyOf(url, user).mid(4), QLatin1String(kPasswordVariable));
    else
        error = QStringLiteral("The keyring cannot be read (%1); set %2 instead")
                    .arg(job.errorString(), QLatin1String(kPasswordVariable));
#else
    error = QStringLiteral("This build keeps no passwords; set %1").arg(QLatin1String(kPasswordVariable));
    Q_UNUSED(url);
    Q_UNUSED(user);
#endif
    return {};
}

QString StoreDavPassword(const QUrl& url, const QString& user, const QString& password) {
#ifdef HD_HAVE_KEYCHAIN
    QKeychain::WritePasswordJob job(kService);
    job.setKey(KeyOf(url, user));
    job.setTextData(password);
    Run(job);
    if (job.error() == QKeychain::NoError) return {};
    return QStringLiteral("The password could not be kept in the keyring: %1").arg(job.errorString());
#else
    Q_UNUSED(url);
    Q_UNUSED(user);
    Q_UNUSED(password);
    return QStringLiteral("This build keeps no passwords; set %1").arg(QLatin1String(kPasswordVariable));
#endif
}

}  // namespace hd::exchange::dav
