/*
 * Speaks WebDAV, CardDAV and CalDAV for one account over a QNetworkAccessManager, one blocking
 * request at a time. Send carries every request: it waits in a local event loop, follows redirects
 * itself and turns certificate, credential and network failures into DavError, leaving HTTP status
 * checks to its callers. Discover finds the principal, the home sets and the collections in them,
 * and keeps the homes for MakeCollection; List, MultiGet and Get read items, while Put and Delete
 * write them under entity-tag preconditions. The sslErrors handler and Send share the peer
 * certificate fingerprint through a property on the reply.
 */
#include "exchange/dav/DavClient.h"

#include <QAuthenticator>
#include <QCryptographicHash>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslError>
#include <QTimer>

#include "exchange/dav/Multistatus.h"

namespace hd::exchange::dav {
namespace {

// Send follows at most this many redirects; a sixth redirect answer is handed back as it is, and
// callers that check the status then reject it.
constexpr int kMaxRedirects = 5;

// Asked with Depth 0 of each candidate URL in Discover, and again of the principal: the principal
// link, the home sets, and enough of the resource itself to take it as a collection if the URL
// already names one.
const QByteArray kPrincipalProps =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
    "<d:propfind xmlns:d=\"DAV:\" xmlns:card=\"urn:ietf:params:xml:ns:carddav\" "
    "xmlns:cal=\"urn:ietf:params:xml:ns:caldav\"><d:prop><d:current-user-principal/><d:resourcetype/>"
    "<d:displayname/><card:addressbook-home-set/><cal:calendar-home-set/>"
    "<cal:supported-calendar-component-set/></d:prop></d:propfind>";

// Asked with Depth 1 of each home to find its collections and the components each calendar
// supports.
const QByteArray kCollectionProps =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
    "<d:propfind xmlns:d=\"DAV:\" xmlns:cal=\"urn:ietf:params:xml:ns:caldav\"><d:prop><d:resourcetype/>"
    "<d:displayname/><cal:supported-calendar-component-set/></d:prop></d:propfind>";

// Used by List: only the tag and type of each member, not its data.
const QByteArray kEtagProps =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
    "<d:propfind xmlns:d=\"DAV:\"><d:prop><d:getetag/><d:resourcetype/></d:prop></d:propfind>";

// Escapes <, >, & and quotes, for display names and hrefs placed in request bodies.
QString XmlEscaped(const QString& text) {
    return text.toHtmlEscaped();
}

// A collection URL always ends in a slash, so that member names resolve inside it.
QUrl AsFolder(QUrl url) {
    // Example: /dav/contacts becomes /dav/contacts/; a path already ending in a slash is left as
    // it is.
    if (!url.path().endsWith(QLatin1Char('/'))) url.setPath(url.path() + QLatin1Char('/'));
    return url;
}

// Hrefs in a multistatus answer may be absolute or relative; they are resolved against the URL
// that answered, after any redirects.
QUrl Resolved(const QUrl& base, const QString& href) {
    return base.resolved(QUrl(href, QUrl::TolerantMode));
}

// Equal once both get a trailing slash and their . and .. segments are normalized, so /dav/a,
// /dav/a/ and /dav/./a/ are the same resource.
bool SameResource(const QUrl& a, const QUrl& b) {
    return AsFolder(a).adjusted(QUrl::NormalizePathSegments) == AsFolder(b).adjusted(QUrl::NormalizePathSegments);
}

}  // namespace

// Lower-case hex of the digest; the accepted list is compared case-insensitively, so upper-case
// entries also match.
QString FingerprintText(const QByteArray& digest) {
    return QString::fromLatin1(digest.toHex());
}

DavClient::DavClient(DavAccount account)
    : m_account(std::move(account)), m_network(std::make_unique<QNetworkAccessManager>()) {
    // Redirects are handled in Send, which counts them and checks their scheme.
    m_network->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    // Credentials are given once per request; a second challenge for the same request means
    // the server refused them, and answering again would only loop.
    QObject::connect(m_network.get(), &QNetworkAccessManager::authenticationRequired,
                     [this](QNetworkReply* reply, QAuthenticator* auth) {
                         // The mark lives on the reply, and each redirect hop is a new reply, so
                         // every hop may answer one challenge.
                         if (reply->property("hdAuthTried").toBool()) return;
                         reply->setProperty("hdAuthTried", true);
                         auth->setUser(m_account.user);
                         auth->setPassword(m_account.password);
                     });
    QObject::connect(m_network.get(), &QNetworkAccessManager::sslErrors,
                     [this](QNetworkReply* reply, const QList<QSslError>& errors) {
                         // The digest is kept on the reply so that Send can report it when the
                         // handshake fails. The errors are ignored only when this exact
                         // certificate was accepted by its fingerprint; otherwise the reply ends
                         // with SslHandshakeFailedError.
                         const QByteArray digest =
                             reply->sslConfiguration().peerCertificate().digest(QCryptographicHash::Sha256);
                         reply->setProperty("hdFingerprint", digest);
                         if (!digest.isEmpty() && m_account.acceptedCertificates.contains(FingerprintText(digest),
                                                                                          Qt::CaseInsensitive))
                             reply->ignoreSslErrors(errors);
                     });
}

DavClient::~DavClient() = default;

// Blocks until the final answer. The returned url is where that answer came from after redirects,
// and callers resolve hrefs against it.
DavClient::Reply DavClient::Send(const QByteArray& verb, const QUrl& start, const QByteArray& body,
                                 const QList<std::pair<QByteArray, QByteArray>>& headers) {
    QUrl url = start;
    for (int hop = 0;; ++hop) {
        QNetworkRequest request(url);
        request.setTransferTimeout(m_account.timeoutMs);
        // Always from the network, so tags and data never come from a cache.
        request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
        for (const auto& [name, value] : headers) request.setRawHeader(name, value);
        // PROPFIND, REPORT and MKCOL bodies are XML; Put sets its own type, which this check
        // keeps.
        if (!body.isEmpty() && !request.hasRawHeader("Content-Type"))
            request.setRawHeader("Content-Type", "application/xml; charset=utf-8");
        ++m_requests;
        QNetworkReply* reply = m_network->sendCustomRequest(request, verb, body);
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        // The reply may already have finished; otherwise the local loop runs until it does,
        // ignoring user input meanwhile.
        if (!reply->isFinished()) loop.exec(QEventLoop::ExcludeUserInputEvents);
        // Deletes the reply later on every way out of this iteration, the throws included.
        std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> owned(reply,
                                                                        [](QNetworkReply* r) { r->deleteLater(); });
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QNetworkReply::NetworkError error = reply->error();
        // Checked first so that a refused certificate is reported with its fingerprint, and the
        // digest is passed on with the error.
        if (error == QNetworkReply::SslHandshakeFailedError) {
            const QByteArray digest = reply->property("hdFingerprint").toByteArray();
            throw DavError(DavFailure::Certificate,
                           QStringLiteral("The certificate of %1 does not verify (SHA-256 %2); it was not accepted")
                               .arg(url.host(), FingerprintText(digest)),
                           digest);
        }
        // Either sign of refused credentials becomes an Auth failure.
        if (status == 401 || error == QNetworkReply::AuthenticationRequiredError)
            throw DavError(DavFailure::Auth,
                           QStringLiteral("The server %1 refused the user name or the password").arg(url.host()));
        // Status 0 means no HTTP answer came at all, for example a refused connection or the
        // transfer timeout; Qt's error text is passed on.
        if (status == 0) {
            throw DavError(DavFailure::Network, QStringLiteral("%1 %2: %3")
                                                    .arg(QString::fromLatin1(verb), url.toDisplayString(),
                                                         reply->errorString()));
        }
        // 303 and every other status fall through and are returned for the caller to judge.
        if ((status == 301 || status == 302 || status == 307 || status == 308) && hop < kMaxRedirects) {
            const QUrl next = url.resolved(reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl());
            // Never from HTTPS down to HTTP: the credentials would follow in the clear.
            if (url.scheme() == QLatin1String("https") && next.scheme() != QLatin1String("https"))
                throw DavError(DavFailure::Http, QStringLiteral("%1 redirects to an unencrypted address: %2")
                                                     .arg(url.toDisplayString(), next.toDisplayString()));
            // The same verb, body and headers are sent again to the new URL.
            url = next;
            continue;
        }
        // A missing ETag header gives an empty tag.
        return {status, reply->readAll(), reply->rawHeader("ETag"), url};
    }
}

// Always throws; callers use it for any status they do not accept.
void DavClient::Unexpected(const QByteArray& verb, const QUrl& url, int status) const {
    throw DavError(DavFailure::Http, QStringLiteral("%1 %2: the server answered %3")
                                         .arg(QString::fromLatin1(verb), url.toDisplayString())
                                         .arg(status));
}

// Like Send, but anything other than 207 Multi-Status is an error.
DavClient::Reply DavClient::Propfind(const QUrl& url, int depth, const QByteArray& body) {
    Reply reply = Send("PROPFIND", url, body, {{"Depth", QByteArray::number(depth)}});
    if (reply.status != 207) Unexpected("PROPFIND", url, reply.status);
    return reply;
}

// Homes are cleared first, so each call reflects only the latest discovery.
std::vector<DavCollection> DavClient::Discover() {
    m_addressHomes.clear();
    m_calendarHomes.clear();
    std::vector<DavCollection> found;
    auto addCollection = [&found](const QUrl& url, const MultistatusEntry& e) {
        // Only address books and calendars count, and a collection met twice, by another path
        // spelling or both as the start URL and inside a home, is kept once.
        if (!e.addressBook && !e.calendar) return;
        for (const DavCollection& c : found)
            if (SameResource(c.url, url)) return;
        DavCollection c;
        c.url = AsFolder(url);
        // Without a display name the last path segment is used: /dav/contacts/ splits into empty,
        // dav, contacts and empty, and section -2 is contacts.
        c.displayName = e.displayName.isEmpty() ? url.path().section(QLatin1Char('/'), -2, -2) : e.displayName;
        c.kind = e.addressBook ? DavKind::AddressBook : DavKind::Calendar;
        c.components = e.components;
        found.push_back(c);
    };

    // The principal: from the URL itself, else from the well-known addresses.
    QUrl principal;
    const QUrl start = m_account.url;
    const QList<QUrl> candidates = {start, start.resolved(QUrl(QStringLiteral("/.well-known/carddav"))),
                                    start.resolved(QUrl(QStringLiteral("/.well-known/caldav")))};
    // Send rather than Propfind: a candidate that does not answer 207, or answers unreadably, is
    // skipped, though network, credential and certificate failures still throw.
    for (const QUrl& candidate : candidates) {
        const Reply reply = Send("PROPFIND", candidate, kPrincipalProps, {{"Depth", "0"}});
        if (reply.status != 207) continue;
        std::vector<MultistatusEntry> entries;
        if (!ParseMultistatus(reply.body, entries)) continue;
        for (const MultistatusEntry& e : entries) {
            addCollection(Resolved(reply.url, e.href), e);
            for (const QString& h : e.addressBookHomes) m_addressHomes << AsFolder(Resolved(reply.url, h));
            for (const QString& h : e.calendarHomes) m_calendarHomes << AsFolder(Resolved(reply.url, h));
            if (principal.isEmpty() && !e.principal.isEmpty()) principal = Resolved(reply.url, e.principal);
        }
        // The well-known addresses are tried only while no principal has been found.
        if (!principal.isEmpty()) break;
    }
    // No principal, no home and no collection from any candidate means the URL names no DAV
    // account.
    if (principal.isEmpty() && m_addressHomes.isEmpty() && m_calendarHomes.isEmpty() && found.empty())
        throw DavError(DavFailure::Format,
                       QStringLiteral("%1 names no CardDAV or CalDAV account").arg(start.toDisplayString()));

    // Servers that put the home sets only on the principal resource are asked there; this step is
    // skipped when the first answers already named homes.
    if (!principal.isEmpty() && m_addressHomes.isEmpty() && m_calendarHomes.isEmpty()) {
        const Reply reply = Propfind(principal, 0, kPrincipalProps);
        std::vector<MultistatusEntry> entries;
        if (!ParseMultistatus(reply.body, entries))
            throw DavError(DavFailure::Format, QStringLiteral("Unreadable answer from %1").arg(principal.toDisplayString()));
        for (const MultistatusEntry& e : entries) {
            for (const QString& h : e.addressBookHomes) m_addressHomes << AsFolder(Resolved(reply.url, h));
            for (const QString& h : e.calendarHomes) m_calendarHomes << AsFolder(Resolved(reply.url, h));
        }
    }

    // A server may use one home for both kinds; it is listed once so its collections are not read
    // twice.
    QList<QUrl> homes = m_addressHomes;
    for (const QUrl& h : m_calendarHomes)
        if (!homes.contains(h)) homes << h;
    for (const QUrl& home : homes) {
        const Reply reply = Propfind(home, 1, kCollectionProps);
        std::vector<MultistatusEntry> entries;
        if (!ParseMultistatus(reply.body, entries))
            throw DavError(DavFailure::Format, QStringLiteral("Unreadable answer from %1").arg(home.toDisplayString()));
        for (const MultistatusEntry& e : entries) addCollection(Resolved(reply.url, e.href), e);
    }
    return found;
}

DavCollection DavClient::MakeCollection(const QUrl& home, const QString& segment, DavKind kind,
                                        const QString& displayName) {
    const QUrl url = AsFolder(home.resolved(QUrl(QString::fromLatin1(QUrl::toPercentEncoding(segment)))));
    const bool book = kind == DavKind::AddressBook;
    // An extended MKCOL sets type and name in the same request; a calendar is declared to hold
    // both events and to-dos.
    const QByteArray body =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
        "<d:mkcol xmlns:d=\"DAV:\" xmlns:card=\"urn:ietf:params:xml:ns:carddav\" "
        "xmlns:cal=\"urn:ietf:params:xml:ns:caldav\"><d:set><d:prop><d:resourcetype><d:collection/>" +
        QByteArray(book ? "<card:addressbook/>" : "<cal:calendar/>") + "</d:resourcetype><d:displayname>" +
        XmlEscaped(displayName).toUtf8() + "</d:displayname>" +
        QByteArray(book ? ""
                        : "<cal:supported-calendar-component-set><cal:comp name=\"VEVENT\"/>"
                          "<cal:comp name=\"VTODO\"/></cal:supported-calendar-component-set>") +
        "</d:prop></d:set></d:mkcol>";
    const Reply reply = Send("MKCOL", url, body, {});
    // Only 201 Created counts as success.
    if (reply.status != 201) Unexpected("MKCOL", url, reply.status);
    DavCollection c;
    c.url = url;
    c.displayName = displayName;
    c.kind = kind;
    // The returned collection carries the components the request declared, without reading them
    // back.
    if (!book) c.components = {QStringLiteral("VEVENT"), QStringLiteral("VTODO")};
    return c;
}

// The collection itself, any sub-collection and any entry without a 200 status are skipped; the
// data is left empty for MultiGet.
std::vector<DavResource> DavClient::List(const DavCollection& collection) {
    const Reply reply = Propfind(collection.url, 1, kEtagProps);
    std::vector<MultistatusEntry> entries;
    if (!ParseMultistatus(reply.body, entries))
        throw DavError(DavFailure::Format, QStringLiteral("Unreadable answer from %1").arg(collection.url.toDisplayString()));
    std::vector<DavResource> items;
    for (const MultistatusEntry& e : entries) {
        const QUrl url = Resolved(reply.url, e.href);
        if (e.collection || SameResource(url, collection.url) || e.status != 200) continue;
        items.push_back({url, e.etag, {}});
    }
    return items;
}

std::vector<DavResource> DavClient::MultiGet(const DavCollection& collection, const QList<QUrl>& urls) {
    // With no URLs no request is sent.
    if (urls.isEmpty()) return {};
    const bool book = collection.kind == DavKind::AddressBook;
    QByteArray body = "<?xml version=\"1.0\" encoding=\"utf-8\"?>";
    body += book ? "<c:addressbook-multiget xmlns:d=\"DAV:\" xmlns:c=\"urn:ietf:params:xml:ns:carddav\">"
                   "<d:prop><d:getetag/><c:address-data/></d:prop>"
                 : "<c:calendar-multiget xmlns:d=\"DAV:\" xmlns:c=\"urn:ietf:params:xml:ns:caldav\">"
                   "<d:prop><d:getetag/><c:calendar-data/></d:prop>";
    // Each href is the path and query only, with scheme and host removed, escaped for XML.
    for (const QUrl& url : urls)
        body += "<d:href>" + XmlEscaped(QString::fromLatin1(url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority)))
                                 .toUtf8() +
                "</d:href>";
    body += book ? "</c:addressbook-multiget>" : "</c:calendar-multiget>";
    const Reply reply = Send("REPORT", collection.url, body, {{"Depth", "1"}});
    if (reply.status != 207) Unexpected("REPORT", collection.url, reply.status);
    std::vector<MultistatusEntry> entries;
    if (!ParseMultistatus(reply.body, entries))
        throw DavError(DavFailure::Format, QStringLiteral("Unreadable answer from %1").arg(collection.url.toDisplayString()));
    std::vector<DavResource> items;
    for (const MultistatusEntry& e : entries) {
        // Members the server could not return are left out here; DavFolder::Load reads those one
        // by one.
        if (e.status != 200) continue;
        items.push_back({Resolved(reply.url, e.href), e.etag, e.data});
    }
    return items;
}

// The tag comes from the ETag header and may be empty.
DavResource DavClient::Get(const QUrl& url) {
    const Reply reply = Send("GET", url, {}, {});
    if (reply.status != 200) Unexpected("GET", url, reply.status);
    return {url, reply.etag, reply.body};
}

// etag is both the precondition and the result: empty means create-only (If-None-Match: *),
// non-empty means replace only that version (If-Match). On success it is replaced by the answer's
// ETag, which may be empty; on a conflict it is left as it was.
DavWrite DavClient::Put(const QUrl& url, const QByteArray& data, const QByteArray& contentType, QByteArray& etag) {
    QList<std::pair<QByteArray, QByteArray>> headers = {{"Content-Type", contentType}};
    if (etag.isEmpty())
        headers.append(std::pair<QByteArray, QByteArray>("If-None-Match", "*"));
    else
        headers.append(std::pair<QByteArray, QByteArray>("If-Match", etag));
    const Reply reply = Send("PUT", url, data, headers);
    // 412 Precondition Failed: the resource already exists (for a create) or holds another version
    // (for a replace).
    if (reply.status == 412) return DavWrite::Conflict;
    if (reply.status != 200 && reply.status != 201 && reply.status != 204) Unexpected("PUT", url, reply.status);
    etag = reply.etag;
    return DavWrite::Done;
}

// Without a tag the delete is unconditional. 404 counts as done, since the item is gone already.
DavWrite DavClient::Delete(const QUrl& url, const QByteArray& etag) {
    QList<std::pair<QByteArray, QByteArray>> headers;
    if (!etag.isEmpty()) headers.append(std::pair<QByteArray, QByteArray>("If-Match", etag));
    const Reply reply = Send("DELETE", url, {}, headers);
    if (reply.status == 412) return DavWrite::Conflict;
    if (reply.status != 200 && reply.status != 204 && reply.status != 404) Unexpected("DELETE", url, reply.status);
    return DavWrite::Done;
}

}  // namespace hd::exchange::dav
