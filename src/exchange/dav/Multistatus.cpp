/*
 * Parses a WebDAV multistatus body with a streaming reader. A stack of open elements lets each
 * element and each run of text be judged by its own name and its parent's, compared by namespace
 * URI and local name. A new entry starts at each response directly under the root, and later
 * properties fill that entry. Text seen before the first response is ignored.
 */
#include "exchange/dav/Multistatus.h"

#include <QXmlStreamReader>

namespace hd::exchange::dav {
namespace {

const QString kDav = QStringLiteral("DAV:");
const QString kCardDav = QStringLiteral("urn:ietf:params:xml:ns:carddav");
const QString kCalDav = QStringLiteral("urn:ietf:params:xml:ns:caldav");

// Namespace URI plus local name. Prefixes are never compared, so any prefix bound to DAV: matches.
struct Element {
    QString ns;
    QString name;
    bool Is(const QString& n, const QString& local) const { return ns == n && name == local; }
};

}  // namespace

// simplified() collapses runs of whitespace, so "HTTP/1.1  404 Not Found" still yields 404 as the
// second word. A single word, or a second word that is not a number, gives 0.
int StatusOfLine(const QString& line) {
    const QStringList parts = line.simplified().split(QLatin1Char(' '));
    if (parts.size() < 2) return 0;
    bool ok = false;
    const int status = parts[1].toInt(&ok);
    return ok ? status : 0;
}

bool ParseMultistatus(const QByteArray& body, std::vector<MultistatusEntry>& entries) {
    entries.clear();
    QXmlStreamReader xml(body);
    std::vector<Element> stack;
    bool rooted = false;
    MultistatusEntry* entry = nullptr;
    // parent(0) is the innermost open element and parent(1) its parent; null when the stack is not
    // that deep.
    auto parent = [&](std::size_t up) -> const Element* {
        return stack.size() > up ? &stack[stack.size() - 1 - up] : nullptr;
    };
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            const Element e{xml.namespaceUri().toString(), xml.name().toString()};
            // The first start element must be DAV: multistatus, otherwise parsing stops at once.
            // rooted lets a body that yields no start element at all still count as a failure.
            if (stack.empty()) {
                if (!e.Is(kDav, QStringLiteral("multistatus"))) return false;
                rooted = true;
            }
            const Element* up = stack.empty() ? nullptr : &stack.back();
            // A response counts only directly under the root. entry is re-pointed right after each
            // emplace_back, so a reallocation of entries never leaves it dangling.
            if (e.Is(kDav, QStringLiteral("response")) && up && up->Is(kDav, QStringLiteral("multistatus"))) {
                entries.emplace_back();
                entry = &entries.back();
            } else if (entry && up && up->Is(kDav, QStringLiteral("resourcetype"))) {
                if (e.Is(kDav, QStringLiteral("collection"))) entry->collection = true;
                if (e.Is(kCardDav, QStringLiteral("addressbook"))) entry->addressBook = true;
                if (e.Is(kCalDav, QStringLiteral("calendar"))) entry->calendar = true;
            } else if (entry && up && up->Is(kCalDav, QStringLiteral("supported-calendar-component-set")) &&
                       e.Is(kCalDav, QStringLiteral("comp"))) {
                // Component names are upper-cased, so comp name="vtodo" still matches a
                // Holds("VTODO") check.
                entry->components << xml.attributes().value(QStringLiteral("name")).toString().toUpper();
            }
            stack.push_back(e);
            continue;
        }
        if (token == QXmlStreamReader::EndElement) {
            if (!stack.empty()) stack.pop_back();
            continue;
        }
        if (token != QXmlStreamReader::Characters || !entry || stack.empty()) continue;
        const Element& e = stack.back();
        const Element* up = parent(1);
        const QString text = xml.text().toString();
        // Text is appended, not assigned, because the reader can deliver one element's text in
        // several Characters tokens.
        if (e.Is(kDav, QStringLiteral("href")) && up) {
            if (up->Is(kDav, QStringLiteral("response")))
                entry->href += text.trimmed();
            else if (up->Is(kDav, QStringLiteral("current-user-principal")))
                entry->principal += text.trimmed();
            else if (up->Is(kCardDav, QStringLiteral("addressbook-home-set")))
                entry->addressBookHomes << text.trimmed();
            else if (up->Is(kCalDav, QStringLiteral("calendar-home-set")))
                entry->calendarHomes << text.trimmed();
        } else if (e.Is(kDav, QStringLiteral("status")) && up && up->Is(kDav, QStringLiteral("response"))) {
            // Only the response's own status is taken. A propstat status (a 404 for one unknown
            // property, say) leaves the entry at 200.
            entry->status = StatusOfLine(text);
        } else if (e.Is(kDav, QStringLiteral("getetag"))) {
            entry->etag += text.trimmed().toUtf8();
        } else if (e.Is(kDav, QStringLiteral("displayname"))) {
            // The display name and the item data are kept untrimmed, exactly as the server wrote
            // them.
            entry->displayName += text;
        } else if (e.Is(kCardDav, QStringLiteral("address-data")) || e.Is(kCalDav, QStringLiteral("calendar-data"))) {
            entry->data += text.toUtf8();
        }
    }
    // On a parse error the entries filled so far are discarded, so the caller never sees a partial
    // list.
    if (xml.hasError() || !rooted) {
        entries.clear();
        return false;
    }
    return true;
}

}  // namespace hd::exchange::dav
