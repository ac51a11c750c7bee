/*
 * Builds the archive's HTML front page from the manifest and from two of the archive's own files.
 * The page header, the incomplete banner and the contents table come from the manifest's root,
 * areas and files objects. The contacts table comes from re-parsing phonebook.qtx, and the message
 * threads from re-reading messages.xml. Each of those sections appears only when the manifest's
 * files object lists that file. Link and Escaped are the only ways text and paths reach the
 * markup, and Sms and ReadMessagesXml exist only to feed the thread section.
 */
#include "archive/ArchiveIndex.h"

#include "phonebook/PhonebookFile.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QMap>
#include <QUrl>
#include <QXmlStreamReader>

#include <algorithm>
#include <vector>

namespace hd::archive {
namespace {

// Every piece of text taken from the phone or the manifest goes through this before it is placed
// in the page.
QString Escaped(const QString& text) { return text.toHtmlEscaped(); }

// A relative link: each path segment percent-encoded, so no name can become markup or a
// query, fragment or scheme.
QString Link(const QString& relativePath, const QString& label) {
    // Each segment is encoded separately so that the '/' separators survive as path separators.
    QStringList segments;
    for (const QString& segment : relativePath.split(QLatin1Char('/')))
        segments << QString::fromLatin1(QUrl::toPercentEncoding(segment));
    // The visible label is escaped separately from the href, so a file name can show as typed
    // while its link stays encoded.
    return QStringLiteral("<a href=\"%1\">%2</a>").arg(segments.join(QLatin1Char('/')), Escaped(label));
}

// One sms element of the backup XML, holding only the attributes the thread section shows or sorts
// by.
struct Sms {
    QString address;
    QString name;
    QString date;
    QString body;
    bool received = false;
    qint64 when = 0;  // milliseconds since 1970, as the backup gives them
};

// Reads messages in document order; a file that cannot be opened yields an empty list, so the
// Messages heading is written with no threads under it.
std::vector<Sms> ReadMessagesXml(const QString& path) {
    std::vector<Sms> out;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return out;
    QXmlStreamReader xml(&file);
    while (!xml.atEnd()) {
        xml.readNext();
        // Only sms start elements are taken; any other element in the backup is passed over.
        if (!xml.isStartElement() || xml.name() != QLatin1String("sms")) continue;
        const auto a = xml.attributes();
        Sms sms;
        sms.address = a.value("address").toString();
        sms.name = a.value("contact_name").toString();
        // The "(Unknown)" placeholder is dropped so that it never becomes a thread's name and the
        // bare address is shown instead.
        if (sms.name == QLatin1String("(Unknown)")) sms.name.clear();
        sms.date = a.value("readable_date").toString();
        sms.body = a.value("body").toString();
        // A type of "1" marks a received message; any other value, or a missing type, is shown as
        // sent.
        sms.received = a.value("type").toString() == QLatin1String("1");
        // A missing or non-numeric date reads as 0, which sorts such a message first in its
        // thread.
        sms.when = a.value("date").toLongLong();
        out.push_back(sms);
    }
    return out;
}

// Maps a manifest area key to its heading, falling back to the key itself, so an unknown area
// still gets a row title.
QString AreaTitle(const QString& area) {
    static const QMap<QString, QString> titles = {{"phonebook", "Phonebook"},
                                                  {"messages", "Messages"},
                                                  {"organizer", "Organizer"},
                                                  {"calls", "Call lists"},
                                                  {"media", "Media files"}};
    return titles.value(area, area);
}

}  // namespace

// Sections are appended in a fixed order: header, incomplete banner, contents table, failures
// list, contacts, messages, media. The date argument is shown in ISO form and is not taken from
// the manifest.
QByteArray ArchiveIndexPage(const QString& folder, const ArchiveManifest& manifest, const QDateTime& date) {
    const QJsonObject root = manifest.Root();
    const QJsonObject phone = root.value("phone").toObject();
    const QDir dir(folder);
    QString html;
    html += QStringLiteral("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">\n<title>%1</title>\n")
                .arg(Escaped(QStringLiteral("Archive of %1").arg(phone.value("model").toString())));
    html += QStringLiteral(
        "<style>body{font-family:sans-serif;margin:2em}table{border-collapse:collapse}"
        "td,th{border:1px solid #bbb;padding:.2em .5em;text-align:left;vertical-align:top}"
        ".in{color:#135}.out{color:#531}.bad{color:#a00}</style></head><body>\n");
    html += QStringLiteral("<h1>%1</h1>\n").arg(Escaped(phone.value("manufacturer").toString() + QLatin1Char(' ') +
                                                         phone.value("model").toString()));
    html += QStringLiteral("<p>Firmware: %1<br>IMEI: %2<br>Archived: %3</p>\n")
                .arg(Escaped(phone.value("firmware").toString()), Escaped(phone.value("imei").toString()),
                     Escaped(date.toString(Qt::ISODate)));
    // The banner appears whenever the manifest's complete flag is false or absent; a non-empty
    // "stopped" value adds, for example, " (aborted)" after the bold text.
    if (!root.value("complete").toBool())
        html += QStringLiteral("<p class=\"bad\"><strong>This archive is incomplete</strong>%1. Run the archive again into "
                               "the same folder to read what is missing.</p>\n")
                    .arg(root.value("stopped").toString().isEmpty()
                             ? QString()
                             : Escaped(QStringLiteral(" (%1)").arg(root.value("stopped").toString())));

    html += QStringLiteral("<h2>Contents</h2>\n<table><tr><th>Area</th><th>State</th><th>Items</th><th>Files</th></tr>\n");
    const QJsonObject areas = root.value("areas").toObject();
    QString failures;
    // Rows follow kAreas, not the manifest's key order; an area missing from the manifest still
    // gets a row with empty cells.
    for (const QString& area : kAreas) {
        const QJsonObject entry = areas.value(area).toObject();
        QStringList links;
        for (const auto& file : entry.value("files").toArray()) {
            const QString path = file.toString();
            // For non-media areas every listed file except the .bmp pictures becomes a link; media
            // files are never linked here, since the media section lists them.
            if (area != QLatin1String("media") && !path.endsWith(QLatin1String(".bmp"))) links << Link(path, path);
        }
        // A media area with any files gets a single in-page link to the "media" heading instead.
        if (area == QLatin1String("media") && !entry.value("files").toArray().isEmpty())
            links << QStringLiteral("<a href=\"#media\">media/</a>");
        html += QStringLiteral("<tr><td>%1</td><td>%2</td><td>%3</td><td>%4</td></tr>\n")
                    .arg(Escaped(AreaTitle(area)), Escaped(entry.value("status").toString()),
                         entry.contains("items") ? QString::number(entry.value("items").toInt()) : QString(),
                         links.join(QStringLiteral(" ")));
        // Failures from every area are collected into one list, for example "Messages,
        // messages.csv: <text> (code)"; the item part is shown only when the failure names one.
        for (const auto& value : entry.value("failures").toArray()) {
            const QJsonObject f = value.toObject();
            failures += QStringLiteral("<li>%1%2: %3 (%4)</li>\n")
                            .arg(Escaped(AreaTitle(area)),
                                 f.contains("item") ? Escaped(QStringLiteral(", ") + f.value("item").toString()) : QString(),
                                 Escaped(f.value("message").toString()), QString::number(f.value("error").toInt()));
        }
    }
    html += QStringLiteral("</table>\n<p>%1 lists every file with its SHA-256.</p>\n").arg(Link(kManifestName, kManifestName));
    if (!failures.isEmpty()) html += QStringLiteral("<h2>What could not be read</h2>\n<ul class=\"bad\">\n") + failures + QStringLiteral("</ul>\n");

    const QJsonObject files = root.value("files").toObject();
    // The contacts table is built only when phonebook.qtx is listed, opens, and parses with result
    // 0; otherwise the section is left out without any note.
    if (files.contains("phonebook.qtx")) {
        QFile file(dir.filePath("phonebook.qtx"));
        phonebook::QtxFile qtx;
        if (file.open(QIODevice::ReadOnly) && phonebook::ParseQtx(file.readAll(), qtx) == 0) {
            html += QStringLiteral("<h2>Contacts</h2>\n<table><tr><th>Name</th><th>Number</th><th>Memory</th></tr>\n");
            for (const auto& record : qtx.records)
                html += QStringLiteral("<tr><td>%1</td><td>%2</td><td>%3</td></tr>\n")
                            .arg(Escaped(record.name), Escaped(record.number),
                                 record.memory == 1 ? QStringLiteral("phone") : QStringLiteral("SIM"));
            html += QStringLiteral("</table>\n");
        }
    }
    if (files.contains("messages.xml")) {
        // Threads in the order their first message appears; each thread oldest first.
        QStringList order;
        // The QMap holds the threads, but it orders them by key, so "order" keeps the first-seen
        // order for output.
        QMap<QString, std::vector<Sms>> threads;
        for (const Sms& sms : ReadMessagesXml(dir.filePath("messages.xml"))) {
            if (!threads.contains(sms.address)) order << sms.address;
            threads[sms.address].push_back(sms);
        }
        html += QStringLiteral("<h2>Messages</h2>\n");
        for (const QString& address : order) {
            auto& thread = threads[address];
            // stable_sort keeps messages with equal timestamps in their file order.
            std::stable_sort(thread.begin(), thread.end(), [](const Sms& a, const Sms& b) { return a.when < b.when; });
            QString name;
            // After sorting, the last non-empty contact name in the thread wins, which is the
            // newest message's name.
            for (const Sms& sms : thread)
                if (!sms.name.isEmpty()) name = sms.name;
            html += QStringLiteral("<h3>%1</h3>\n<table>\n")
                        .arg(Escaped(name.isEmpty() ? address : name + QStringLiteral(" (") + address + QLatin1Char(')')));
            for (const Sms& sms : thread)
                html += QStringLiteral("<tr class=\"%1\"><td>%2</td><td>%3</td><td>%4</td></tr>\n")
                            .arg(sms.received ? QStringLiteral("in") : QStringLiteral("out"),
                                 sms.received ? QStringLiteral("&larr;") : QStringLiteral("&rarr;"), Escaped(sms.date),
                                 Escaped(sms.body).replace(QLatin1Char('\n'), QLatin1String("<br>")));
            html += QStringLiteral("</table>\n");
        }
    }
    // The media list is taken from the files recorded with area "media", not from the area entry's
    // own files array.
    const QStringList media = manifest.FilesOf(QStringLiteral("media"));
    if (!media.isEmpty()) {
        html += QStringLiteral("<h2 id=\"media\">Media files</h2>\n<table><tr><th>File</th><th>On the phone</th><th>Bytes</th></tr>\n");
        for (const QString& path : media) {
            const QJsonObject entry = files.value(path).toObject();
            html += QStringLiteral("<tr><td>%1</td><td>%2</td><td>%3</td></tr>\n")
                        .arg(Link(path, path.mid(6)), Escaped(entry.value("phonePath").toString()),
                             QString::number(entry.value("bytes").toInteger()));
        }
        html += QStringLiteral("</table>\n");
    }
    html += QStringLiteral("</body></html>\n");
    return html.toUtf8();
}

}  // namespace hd::archive
