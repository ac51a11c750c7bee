#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

namespace hd::exchange::dav {

// One <response> of a WebDAV multistatus answer, with the properties this client asks for.
// Hrefs are as the server wrote them (usually absolute paths).
struct MultistatusEntry {
    QString href;
    int status = 200;  // a <status> of the response itself (404 for a missing item), else 200
    QByteArray etag;
    QByteArray data;  // address-data or calendar-data
    QString displayName;
    bool collection = false;
    bool addressBook = false;
    bool calendar = false;
    QStringList components;  // supported-calendar-component-set
    QString principal;       // current-user-principal
    QStringList addressBookHomes;
    QStringList calendarHomes;
};

// Reads a multistatus body. False when it is not well-formed XML or has no multistatus root.
bool ParseMultistatus(const QByteArray& body, std::vector<MultistatusEntry>& entries);

// The status code of an HTTP status line ("HTTP/1.1 404 Not Found" -> 404); 0 when there is none.
int StatusOfLine(const QString& line);

}  // namespace hd::exchange::dav
