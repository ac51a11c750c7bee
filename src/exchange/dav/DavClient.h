#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

class QNetworkAccessManager;

namespace hd::exchange::dav {

// Where and as whom to reach a CardDAV/CalDAV server. `acceptedCertificates` holds the SHA-256
// fingerprints (hexadecimal) of server certificates the user accepted although they do not
// verify; any other unverified certificate is refused.
struct DavAccount {
    QUrl url;
    QString user;
    QString password;
    QStringList acceptedCertificates;
    int timeoutMs = 30000;
};

// Why a request failed.
enum class DavFailure {
    Network,      // no connection, a dropped connection, a time-out
    Auth,         // the user name or the password was refused
    Certificate,  // the server's certificate does not verify and was not accepted
    Http,         // an answer other than the one expected
    Format,       // an answer that cannot be read
};

class DavError : public std::runtime_error {
  public:
    DavError(DavFailure failure, const QString& message, QByteArray fingerprint = {})
        : std::runtime_error(message.toStdString()), failure(failure), fingerprint(std::move(fingerprint)) {}
    DavFailure failure;
    QByteArray fingerprint;  // the refused certificate's SHA-256, for DavFailure::Certificate
};

enum class DavKind { AddressBook, Calendar };

// A collection the account can reach: an address book or a calendar.
struct DavCollection {
    QUrl url;
    QString displayName;
    DavKind kind = DavKind::AddressBook;
    QStringList components;  // of a calendar: VEVENT, VTODO, ...; empty when the server does not say
    bool Holds(const QString& component) const { return components.isEmpty() || components.contains(component); }
};

// One stored item: its address, its entity tag and (when read) its text.
struct DavResource {
    QUrl url;
    QByteArray etag;
    QByteArray data;
};

// The outcome of a conditional write or delete.
enum class DavWrite { Done, Conflict };

// A CardDAV/CalDAV client. Every call is one HTTP exchange (or a short, fixed series of them)
// that waits for its answer; failures are thrown as DavError. Basic and digest authentication
// are answered with the account's credentials once per request: a second challenge means they
// were refused.
class DavClient {
  public:
    explicit DavClient(DavAccount account);
    ~DavClient();
    DavClient(const DavClient&) = delete;
    DavClient& operator=(const DavClient&) = delete;

    const DavAccount& Account() const { return m_account; }
    // Counts the HTTP requests sent (benchmarks and tests).
    int RequestCount() const { return m_requests; }

    // The address books and calendars of the account: the current user's principal (found from
    // the URL, or from /.well-known/carddav and /.well-known/caldav), its address-book and
    // calendar homes, and the collections in them. A URL that is itself a collection is one too.
    std::vector<DavCollection> Discover();
    // The homes found by the last Discover (for creating a collection).
    const QList<QUrl>& AddressBookHomes() const { return m_addressHomes; }
    const QList<QUrl>& CalendarHomes() const { return m_calendarHomes; }

    // A new collection `segment` in `home` (MKCOL, extended with its resource type).
    DavCollection MakeCollection(const QUrl& home, const QString& segment, DavKind kind,
                                 const QString& displayName);

    // The items of a collection with their entity tags, without their texts (PROPFIND, depth 1).
    std::vector<DavResource> List(const DavCollection& collection);
    // The texts of the given items in one request (addressbook-multiget or calendar-multiget).
    std::vector<DavResource> MultiGet(const DavCollection& collection, const QList<QUrl>& urls);
    // One item by GET.
    DavResource Get(const QUrl& url);
    // Writes an item. An empty `etag` creates it and fails as a conflict when something is
    // already there (If-None-Match: *); otherwise it replaces the version with that tag and
    // fails as a conflict when the item changed meanwhile (If-Match). On success `etag` holds
    // the new tag (empty when the server gives none).
    DavWrite Put(const QUrl& url, const QByteArray& data, const QByteArray& contentType, QByteArray& etag);
    // Deletes the version with that tag (a conflict when it changed); an item already gone is done.
    DavWrite Delete(const QUrl& url, const QByteArray& etag);

  private:
    struct Reply {
        int status = 0;
        QByteArray body;
        QByteArray etag;
        QUrl url;  // after redirects
    };
    Reply Send(const QByteArray& verb, const QUrl& url, const QByteArray& body,
               const QList<std::pair<QByteArray, QByteArray>>& headers);
    Reply Propfind(const QUrl& url, int depth, const QByteArray& body);
    [[noreturn]] void Unexpected(const QByteArray& verb, const QUrl& url, int status) const;

    DavAccount m_account;
    std::unique_ptr<QNetworkAccessManager> m_network;
    QList<QUrl> m_addressHomes;
    QList<QUrl> m_calendarHomes;
    int m_requests = 0;
};

// The SHA-256 fingerprint text of a certificate as the account keeps it: lower-case hexadecimal.
QString FingerprintText(const QByteArray& digest);

}  // namespace hd::exchange::dav
