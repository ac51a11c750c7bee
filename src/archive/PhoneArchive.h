#pragma once

#include "archive/ArchiveManifest.h"
#include "archive/ArchivePrompter.h"
#include "base/Prompter.h"
#include "base/ResultCode.h"
#include "base/TextSource.h"
#include "phone/Session.h"
#include "phonebook/PhonebookStore.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>

namespace hd::archive {

// How a run ended.
struct ArchiveSummary {
    bool complete = false;         // every area read in full (or absent from the model)
    QString stopped;               // "", "aborted" or "link lost"
    base::ResultCode failure = 0;  // the first failure met, 0 when none
    double seconds = 0;
    quint64 bytesRead = 0;         // this run's bytes from the phone
    quint64 bytesWritten = 0;      // this run's bytes to the phone
};

// Reads everything a connected handset holds into one folder: contacts.vcf and phonebook.qtx,
// messages.xml/.csv/.html, calendar.ics, calls.csv, media/, index.html and archive.json.
//
// One area's failure is recorded and the next area follows. An abort or a lost link ends the
// run with every file written so far listed in archive.json, marked incomplete. A run into a
// folder that holds an earlier archive of the same phone keeps each area that was complete and
// whose files still match their recorded SHA-256 (and each such media file), and reads only the
// rest. A folder that holds another phone's archive is refused (8), so two phones never mix.
class PhoneArchive {
public:
    // `connected` is the identified handset; the run uses its link with a prompter of its own.
    PhoneArchive(phone::Session& connected, const base::TextSource& texts, base::Progress& progress);
    ~PhoneArchive();

    // 0 once the folder holds a consistent archive (complete or not: see `summary`); 8 for
    // another phone's archive, 15 when the folder or archive.json cannot be written.
    base::ResultCode Run(const QString& folder, ArchiveSummary& summary);

    const ArchiveManifest& Manifest() const { return m_manifest; }

    // The name an area goes by in the progress window; the area's key when unset.
    std::function<QString(const QString& area)> areaTitle;
    // The archive's date; the current time when unset.
    std::function<QDateTime()> clock;

private:
    class AreaProgress;
    struct AreaResult;

    void ReadPhonebook(AreaResult& r);
    void ReadMessages(AreaResult& r);
    void ReadOrganizer(AreaResult& r);
    void ReadCalls(AreaResult& r);
    void ReadMedia(AreaResult& r);
    // Restores what later areas need from a kept area's files (the phonebook's names).
    void ReuseArea(const QString& area);
    bool WriteFile(AreaResult& r, const QString& relativePath, const QByteArray& data);
    bool Record(AreaResult& r, const QString& relativePath, QJsonObject extra = {});
    void Fail(AreaResult& r, base::ResultCode code, const QString& item = {});
    bool LinkAlive();

    phone::Session& m_connected;
    const base::TextSource& m_texts;
    base::Progress& m_progress;
    ArchivePrompter m_prompter;
    std::unique_ptr<phone::Session> m_session;
    ArchiveManifest m_manifest;
    ArchiveManifest m_previous;
    QString m_folder;
    phonebook::PhonebookStore m_book;
    bool m_aborted = false;
    bool m_linkLost = false;
};

}  // namespace hd::archive
