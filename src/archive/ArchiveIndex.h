#pragma once

#include "archive/ArchiveManifest.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace hd::archive {

// The archive's front page (UTF-8 HTML): the phone, the date, each area with its count, state
// and files, what failed, the contacts, the message threads grouped by number with the names
// the phonebook gave them, and the media files. It is built from the archive's own files
// (phonebook.qtx, messages.xml) as archive.json lists them, so a kept area shows as a read one
// does. Every text is HTML-escaped and every link is a percent-encoded path inside the folder.
QByteArray ArchiveIndexPage(const QString& folder, const ArchiveManifest& manifest, const QDateTime& date);

}  // namespace hd::archive
