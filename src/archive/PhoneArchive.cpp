/*
 * Archives a connected handset into a folder. Run starts a new manifest, then goes through kAreas:
 * it keeps an earlier run's verified area or reads the area through its own session, whose
 * questions go to m_prompter. Each area writes export files and records them with their hashes,
 * and the manifest is saved after every area. The Fail, Record and WriteFile helpers collect
 * results in an AreaResult, which becomes the area's entry. The phonebook, whether read or reused,
 * fills m_book, which the messages and calls areas use for names; a failed area checks whether the
 * link is still alive.
 */
#include "archive/PhoneArchive.h"

#include "base/qt/CsvField.h"

#include "archive/ArchiveIndex.h"
#include "base/ResultText.h"
#include "exchange/ExportTables.h"
#include "exchange/ICalendarWriter.h"
#include "exchange/OrganizerSchedule.h"
#include "exchange/VCardWriter.h"
#include "messages/MessageExport.h"
#include "messages/MessageLoading.h"
#include "messages/MessageStore.h"
#include "messages/SmsDate.h"
#include "organizer/CallHistory.h"
#include "organizer/Schedule.h"
#include "phonebook/PhonebookFile.h"
#include "phonebook/PhonebookLoading.h"
#include "phonefs/FileSystemFactory.h"
#include "phonefs/LocalName.h"
#include "phonefs/TFileSystemType2.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QSet>

#include <cstring>

namespace hd::archive {

namespace rc = base::rc;

// Everything an area's reading found out, turned into its manifest entry at the end.
struct PhoneArchive::AreaResult {
    QString area;
    // Starts as complete; the reading functions only lower it.
    QString status = kStatusComplete;
    QJsonObject counts;
    QJsonArray failures;
    QStringList files;
    // Zero means nothing has failed yet; Fail never stores zero here.
    base::ResultCode firstFailure = 0;
};

// Puts the area and the bytes read so far in front of what a loader reports, and notes an abort.
class PhoneArchive::AreaProgress final : public base::Progress {
public:
    // Calls Show at once so the area title appears before the loader reports anything.
    AreaProgress(PhoneArchive& owner, QString title) : m_owner(owner), m_title(std::move(title)) { Show(); }

    void SetLabels(const std::string& step, const std::string& counts) override {
        // An empty step keeps the previous step label, while the counts text is always replaced.
        if (!step.empty()) m_step = step;
        m_counts = counts;
        Show();
    }
    void SetBar(int total, int done) override { m_owner.m_progress.SetBar(total, done); }
    bool AbortRequested() override {
        // The abort is latched in the owner, so it stays set for the remaining areas even if the
        // caller's progress stops reporting it.
        if (m_owner.m_progress.AbortRequested()) m_owner.m_aborted = true;
        return m_owner.m_aborted;
    }
    void SetCounts(const std::string& counts) {
        m_counts = counts;
        Show();
    }

private:
    void Show() {
        const std::string title = m_title.toStdString();
        const quint64 bytes = m_owner.m_connected.link.bytesRead;
        // With counts "12 contacts" and 3400 bytes read, the second label reads "12 contacts, 3400
        // bytes"; with no counts it reads just "3400 bytes".
        std::string counts = m_counts.empty() ? std::string() : m_counts + ", ";
        counts += std::to_string(bytes) + " bytes";
        m_owner.m_progress.SetLabels(m_step.empty() ? title : title + ": " + m_step, counts);
    }

    PhoneArchive& m_owner;
    QString m_title;
    std::string m_step;
    std::string m_counts;
};

namespace {

QString Text(const char (&field)[phone::PhoneInfo::kWidth]) {
    return QString::fromStdString(phone::PhoneInfo::Text(field));
}

// The kept name's key: file systems on the PC may not tell letter cases apart.
QString NameKey(const QString& name) { return name.toCaseFolded(); }

// "name.ext", "name_2.ext", "name_3.ext", ... whichever is not taken yet.
QString UniqueMediaName(const QString& safe, const QSet<QString>& taken) {
    // For example, "song.mid" when taken becomes "song_2.mid", then "song_3.mid". A name whose
    // only dot is its first character, such as ".ring", has no extension split and becomes
    // ".ring_2".
    if (!taken.contains(NameKey(safe))) return safe;
    const int dot = safe.lastIndexOf(QLatin1Char('.'));
    const QString stem = dot > 0 ? safe.left(dot) : safe;
    const QString extension = dot > 0 ? safe.mid(dot) : QString();
    for (int n = 2;; ++n) {
        const QString candidate = stem + QStringLiteral("_%1").arg(n) + extension;
        if (!taken.contains(NameKey(candidate))) return candidate;
    }
}

// walk descends only while the depth is below this, so folders further down are listed but not
// entered.
constexpr int kMaxFolderDepth = 16;

}  // namespace

PhoneArchive::PhoneArchive(phone::Session& connected, const base::TextSource& texts, base::Progress& progress)
    : m_connected(connected), m_texts(texts), m_progress(progress) {
    // The new session shares the connected link but answers its questions through m_prompter; the
    // copied fields give it the same view of the handset.
    m_session = std::make_unique<phone::Session>(connected.link, m_prompter, connected.texts);
    m_session->phoneInfo = connected.phoneInfo;
    m_session->handsetModel = connected.handsetModel;
    m_session->handsetGeneration = connected.handsetGeneration;
    m_session->numberTypesSupported = connected.numberTypesSupported;
    m_session->selectedMemory = connected.selectedMemory;
    m_session->phonebookInfo = connected.phonebookInfo;
    m_session->transTable = connected.transTable;
}

// The run selected memories on the handset through its own session: the connected session must
// not go on believing its earlier selection holds.
PhoneArchive::~PhoneArchive() {
    m_connected.selectedMemory = m_session->selectedMemory;
    m_connected.numberTypesSupported = m_session->numberTypesSupported;
    m_connected.phonebookInfo = m_session->phonebookInfo;
}

// Returns kFileWrite when the folder, its media subfolder or any manifest save fails, and
// kBadParameter when the folder holds an archive of a different IMEI.
base::ResultCode PhoneArchive::Run(const QString& folder, ArchiveSummary& summary) {
    summary = {};
    m_folder = folder;
    m_aborted = false;
    m_linkLost = false;
    if (!QDir().mkpath(folder) || !QDir(folder).mkpath(QStringLiteral("media"))) return rc::kFileWrite;

    const phone::PhoneInfo& info = m_connected.phoneInfo;
    // The earlier manifest is loaded before m_manifest is reset, so it survives as the source for
    // kept areas and media.
    const bool resuming = m_previous.Load(folder);
    const QString imei = Text(info.imei);
    if (resuming) {
        const QString before = m_previous.Root().value("phone").toObject().value("imei").toString();
        // Refuses before anything is written, so another phone's archive in this folder is left as
        // it was.
        if (before != imei) return rc::kBadParameter;
    }

    const QDateTime now = clock ? clock() : QDateTime::currentDateTime();
    QJsonObject& root = m_manifest.Root();
    root = QJsonObject{};
    root.insert("format", kManifestFormat);
    root.insert("program", QStringLiteral("HandsetDesk"));
    root.insert("date", now.toUTC().toString(Qt::ISODate));
    root.insert("phone", QJsonObject{{"manufacturer", Text(info.manufacturer)},
                                     {"model", Text(info.model)},
                                     {"firmware", Text(info.firmware)},
                                     {"imei", imei}});
    // The first save marks the run as incomplete with empty areas, so a run cut off at any point
    // leaves a manifest that does not claim completeness.
    root.insert("complete", false);
    root.insert("stopped", QString());
    root.insert("areas", QJsonObject{});
    root.insert("files", QJsonObject{});
    if (!m_manifest.Save(folder)) return rc::kFileWrite;

    QElapsedTimer timer;
    timer.start();
    const quint64 readBefore = m_connected.link.bytesRead;
    const quint64 writtenBefore = m_connected.link.bytesWritten;
    bool complete = true;
    for (const QString& area : kAreas) {
        // The verified check comes before the abort check, so an area that verifies is still kept
        // after an abort or a lost link.
        if (resuming && m_previous.AreaVerified(folder, area)) {
            QJsonObject kept = m_previous.Area(area);
            kept.insert("kept", true);
            m_manifest.SetArea(area, kept);
            for (const auto& file : kept.value("files").toArray())
                m_manifest.SetFile(file.toString(), m_previous.File(file.toString()));
            // Reloads the kept phonebook into m_book, so the later areas still get names.
            ReuseArea(area);
            if (!m_manifest.Save(folder)) return rc::kFileWrite;
            continue;
        }
        // The abort is polled between areas as well as inside the loaders.
        if (!m_aborted && m_progress.AbortRequested()) m_aborted = true;
        if (m_aborted || m_linkLost) {
            complete = false;
            m_manifest.SetArea(area, QJsonObject{{"status", kStatusNotRead}});
            if (!m_manifest.Save(folder)) return rc::kFileWrite;
            continue;
        }

        AreaResult r;
        r.area = area;
        QElapsedTimer areaTimer;
        areaTimer.start();
        const quint64 areaBytes = m_connected.link.bytesRead;
        const bool abortedBefore = m_aborted;
        if (area == QLatin1String("phonebook")) ReadPhonebook(r);
        else if (area == QLatin1String("messages")) ReadMessages(r);
        else if (area == QLatin1String("organizer")) ReadOrganizer(r);
        else if (area == QLatin1String("calls")) ReadCalls(r);
        else ReadMedia(r);
        // An abort raised during this area's read turns a complete result into incomplete.
        if (m_aborted && !abortedBefore && r.status == kStatusComplete) r.status = kStatusIncomplete;
        if (r.status != kStatusComplete && r.status != kStatusUnsupported) complete = false;
        // The summary keeps the first failure code across all areas.
        if (summary.failure == 0) summary.failure = r.firstFailure;

        QJsonObject entry = r.counts;
        entry.insert("status", r.status);
        entry.insert("files", QJsonArray::fromStringList(r.files));
        entry.insert("failures", r.failures);
        QJsonArray notes;
        // Take empties the prompter, so each area's notes hold only what was shown during its own
        // read.
        for (const auto& note : m_prompter.Take()) notes.append(QString::fromStdString(note));
        if (!notes.isEmpty()) entry.insert("notes", notes);
        entry.insert("seconds", static_cast<double>(areaTimer.elapsed()) / 1000.0);
        // The byte count is the difference of the link's running counter, so it covers only this
        // area.
        entry.insert("bytesRead", static_cast<qint64>(m_connected.link.bytesRead - areaBytes));
        m_manifest.SetArea(area, entry);
        if (!m_manifest.Save(folder)) return rc::kFileWrite;
        // A failure may be the line itself: then the rest cannot be read now, and is left for
        // a later run rather than waited out area by area.
        if (r.status != kStatusComplete && r.status != kStatusUnsupported && !m_aborted && !LinkAlive())
            m_linkLost = true;
    }

    summary.complete = complete;
    // An abort is reported in preference to a lost link.
    summary.stopped = m_aborted ? QStringLiteral("aborted") : m_linkLost ? QStringLiteral("link lost") : QString();
    summary.seconds = static_cast<double>(timer.elapsed()) / 1000.0;
    summary.bytesRead = m_connected.link.bytesRead - readBefore;
    summary.bytesWritten = m_connected.link.bytesWritten - writtenBefore;
    root.insert("complete", complete);
    root.insert("stopped", summary.stopped);
    root.insert("run", QJsonObject{{"seconds", summary.seconds},
                                   {"bytesRead", static_cast<qint64>(summary.bytesRead)},
                                   {"bytesWritten", static_cast<qint64>(summary.bytesWritten)}});

    // The page is built after complete and stopped are set in root, so its banner matches the
    // final state. index.html is recorded under area "index", which is not one of kAreas, so no
    // row of the contents table lists it.
    const QByteArray page = ArchiveIndexPage(folder, m_manifest, now);
    if (!exchange::WriteFileSafely(QDir(folder).filePath(QStringLiteral("index.html")), page) ||
        !m_manifest.RecordFile(folder, QStringLiteral("index.html"), QStringLiteral("index")))
        return rc::kFileWrite;
    // This last save adds the index entry and the run figures.
    if (!m_manifest.Save(folder)) return rc::kFileWrite;
    return rc::kOk;
}

void PhoneArchive::Fail(AreaResult& r, base::ResultCode code, const QString& item) {
    // A kOk code is replaced so that the recorded error is never zero and firstFailure can use
    // zero to mean none.
    if (code == rc::kOk) code = rc::kUnexpected;
    QJsonObject failure{{"error", code},
                        {"message", QString::fromStdString(base::ResultText(code, {}, m_texts))}};
    if (!item.isEmpty()) failure.insert("item", item);
    r.failures.append(failure);
    if (r.firstFailure == 0) r.firstFailure = code;
}

// A file goes into the area's list only when it could be hashed; otherwise a kFileWrite failure
// naming the path is added.
bool PhoneArchive::Record(AreaResult& r, const QString& relativePath, QJsonObject extra) {
    if (!m_manifest.RecordFile(m_folder, relativePath, r.area, std::move(extra))) {
        Fail(r, rc::kFileWrite, relativePath);
        return false;
    }
    r.files << relativePath;
    return true;
}

bool PhoneArchive::WriteFile(AreaResult& r, const QString& relativePath, const QByteArray& data) {
    if (!exchange::WriteFileSafely(QDir(m_folder).filePath(relativePath), data)) {
        Fail(r, rc::kFileWrite, relativePath);
        // A failed write lowers complete to incomplete but leaves failed as failed.
        if (r.status == kStatusComplete) r.status = kStatusIncomplete;
        return false;
    }
    return Record(r, relativePath);
}

bool PhoneArchive::LinkAlive() {
    std::string answer;
    // The link counts as alive only when the exchange succeeds and the answer contains "OK".
    if (phone::Exchange(*m_session, "AT\r", 50, answer) != rc::kOk) return false;
    return std::strstr(answer.c_str(), "OK") != nullptr;
}

void PhoneArchive::ReuseArea(const QString& area) {
    // Only the phonebook feeds later areas, so only it needs reloading when kept.
    if (area != QLatin1String("phonebook")) return;
    QFile file(QDir(m_folder).filePath(QStringLiteral("phonebook.qtx")));
    phonebook::QtxFile qtx;
    if (file.open(QIODevice::ReadOnly) && phonebook::ParseQtx(file.readAll(), qtx) == rc::kOk)
        phonebook::QtxToTables(m_book, qtx);
}

void PhoneArchive::ReadPhonebook(AreaResult& r) {
    AreaProgress progress(*this, areaTitle ? areaTitle(r.area) : r.area);
    m_book.connected = true;
    const base::ResultCode result = phonebook::LoadPhonebookFromPhone(m_book, *m_session, progress);
    // A loader error leaves the area failed with no files written; a partial load below still
    // exports what was read.
    if (result != rc::kOk) {
        Fail(r, result);
        r.status = kStatusFailed;
        return;
    }
    if (!m_book.loadComplete) {
        Fail(r, m_book.loadFailure);
        r.status = kStatusIncomplete;
    }
    r.counts.insert("items", m_book.contacts.Count());
    r.counts.insert("numbers", m_book.numbers.Count());

    exchange::ExportTables tables;
    tables.CopyPhonebook(m_book);
    tables.ConvertAll(false, false);
    std::vector<int> ids;
    // Every contact id is passed, so the vCard file holds the whole phonebook.
    for (const auto& contact : m_book.contacts.Rows()) ids.push_back(contact.id);
    WriteFile(r, QStringLiteral("contacts.vcf"), exchange::VCard30(tables.ContactsFor(m_book, ids, m_texts)));
    // A silent progress keeps the QTX conversion from changing the run's labels.
    base::NullProgress quiet;
    const auto qtx = phonebook::TablesToQtx(m_book, m_session->handsetModel, m_texts, quiet);
    WriteFile(r, QStringLiteral("phonebook.qtx"), phonebook::SerializeQtx(qtx));
}

void PhoneArchive::ReadMessages(AreaResult& r) {
    AreaProgress progress(*this, areaTitle ? areaTitle(r.area) : r.area);
    messages::MessageStore store;
    store.connected = true;
    // Messages get names only when the phonebook holds contacts.
    if (m_book.contacts.IsOpen() && m_book.contacts.Count() > 0) store.phonebook = &m_book;
    const base::ResultCode result = messages::LoadMessages(store, *m_session, progress);
    if (result != rc::kOk || !store.sms.IsOpen()) {
        Fail(r, result);
        r.status = kStatusFailed;
        return;
    }
    if (!store.loadComplete) {
        Fail(r, store.loadFailure);
        r.status = kStatusIncomplete;
    }
    r.counts.insert("items", store.sms.Count());
    // "items" counts rows of the sms table, while "messages" counts what CollectMessages builds
    // from them.
    r.counts.insert("messages", static_cast<int>(messages::CollectMessages(store.sms).size()));

    const QDir dir(m_folder);
    int deliveryReports = 0;
    // All three exports run before any result is checked, and each is recorded or failed on its
    // own.
    const std::pair<QString, base::ResultCode> written[] = {
        {QStringLiteral("messages.xml"),
         messages::ExportMessagesToAndroidXml(store.sms, dir.filePath("messages.xml"), &deliveryReports)},
        {QStringLiteral("messages.csv"), messages::ExportMessagesToCsv(store.sms, dir.filePath("messages.csv"))},
        {QStringLiteral("messages.html"), messages::ExportMessagesToHtml(store.sms, dir.filePath("messages.html"), m_texts)},
    };
    // The backup XML holds no delivery reports; the CSV and the page list them.
    r.counts.insert("deliveryReports", deliveryReports);
    for (const auto& [name, code] : written) {
        if (code != rc::kOk) {
            Fail(r, code, name);
            r.status = kStatusIncomplete;
            continue;
        }
        Record(r, name);
        // The page shows the two memories with pictures written beside it.
        if (name == QLatin1String("messages.html")) {
            // The icons are recorded only when the HTML export succeeded; if either is missing,
            // Record adds a failure for it.
            Record(r, QStringLiteral("mem_icon.bmp"));
            Record(r, QStringLiteral("sim_icon.bmp"));
        }
    }
}

void PhoneArchive::ReadOrganizer(AreaResult& r) {
    AreaProgress progress(*this, areaTitle ? areaTitle(r.area) : r.area);
    organizer::ScheduleTable table;
    organizer::ScheduleOptions options;
    options.connected = true;
    bool whole = true;
    const base::ResultCode result = organizer::LoadSchedule(table, *m_session, options, progress, &whole);
    if (result != rc::kOk || !table.IsOpen()) {
        Fail(r, result);
        r.status = kStatusFailed;
        return;
    }
    if (!whole) {
        // A partial schedule has no code of its own, so kBadAnswer stands for it.
        Fail(r, rc::kBadAnswer);
        r.status = kStatusIncomplete;
    }
    r.counts.insert("items", table.Count());
    const std::vector<exchange::ScheduleItem> items = exchange::ItemsOf(table);
    // Uses the same clock hook as Run, so injected times also reach the calendar stamp.
    const QDateTime stamp = clock ? clock() : QDateTime::currentDateTime();
    WriteFile(r, QStringLiteral("calendar.ics"), exchange::ScheduleToICalendar(items, stamp.toUTC()));
}

void PhoneArchive::ReadCalls(AreaResult& r) {
    AreaProgress progress(*this, areaTitle ? areaTitle(r.area) : r.area);
    organizer::CallHistoryTable table;
    organizer::CallHistoryOptions options;
    options.connected = true;
    std::vector<base::ResultCode> lists;
    const bool names = m_book.contacts.IsOpen() && m_book.contacts.Count() > 0;
    const base::ResultCode result =
        organizer::LoadCallHistory(table, *m_session, names ? &m_book : nullptr, options, progress, &lists);
    if (result != rc::kOk) {
        Fail(r, result);
        r.status = kStatusFailed;
        return;
    }
    int failed = 0;
    for (std::size_t list = 0; list < lists.size(); ++list) {
        if (lists[list] == rc::kOk) continue;
        ++failed;
        // Result index 0 is call list 1, so the name is looked up with list + 1.
        Fail(r, lists[list], organizer::CallListName(static_cast<int>(list) + 1, m_texts));
    }
    // With three lists and one failed, the area is incomplete; with all three failed it is failed
    // and no CSV is written. An empty result vector leaves the status unchanged.
    if (failed > 0) r.status = failed == static_cast<int>(lists.size()) ? kStatusFailed : kStatusIncomplete;
    if (r.status == kStatusFailed) return;
    r.counts.insert("items", table.Count());

    // Numeric columns are written as they are, text columns go through CsvField, and lines end in
    // CRLF.
    QString csv = QStringLiteral("list,listName,position,number,name,date,service\r\n");
    for (int row = 0; row < table.Count(); ++row) {
        const auto& call = table.At(row);
        csv += QStringList{QString::number(call.realCallType),
                           base::CsvField(organizer::CallListName(call.realCallType, m_texts)),
                           QString::number(call.position),
                           base::CsvField(call.num),
                           base::CsvField(call.name),
                           base::CsvField(call.callDate),
                           base::CsvField(call.callService)}
                   .join(QLatin1Char(',')) +
               QStringLiteral("\r\n");
    }
    WriteFile(r, QStringLiteral("calls.csv"), csv.toUtf8());
}

void PhoneArchive::ReadMedia(AreaResult& r) {
    AreaProgress progress(*this, areaTitle ? areaTitle(r.area) : r.area);
    auto files = phonefs::CreateFileSystem(*m_session, nullptr);
    // Slot and camera handsets offer uploads only: there is nothing their file system can give back.
    if (dynamic_cast<phonefs::TFileSystemType2*>(files.get()) == nullptr) {
        r.status = kStatusUnsupported;
        r.counts.insert("items", 0);
        return;
    }
    base::ResultCode result = files->InitFileSystem();
    if (result != rc::kOk) {
        Fail(r, result);
        r.status = kStatusFailed;
        return;
    }

    // Media files an earlier run wrote and that still verify, by their path on the phone.
    QHash<QString, QString> kept;
    QSet<QString> taken;
    // Earlier media files that still verify are indexed by their phone path. Their local names,
    // without the six-character "media/" prefix, are reserved so that new downloads never take
    // them.
    for (const QString& path : m_previous.FilesOf(r.area)) {
        if (!m_previous.Verified(m_folder, path)) continue;
        kept.insert(m_previous.File(path).value("phonePath").toString(), path);
        taken.insert(NameKey(path.mid(6)));
    }

    int count = 0;
    int downloaded = 0;
    bool stop = false;
    // Recursive walk of the phone's folders. The result variable and the stop flag are shared
    // across all levels, so a stop at any depth ends the whole walk.
    std::function<void(const std::string&, int)> walk = [&](const std::string& path, int depth) {
        phonefs::FolderList folders;
        result = files->GetFolderList(path, &folders);
        if (result != rc::kOk) {
            Fail(r, result, QString::fromStdString(path));
            // A failed folder listing stops the walk only when the link no longer answers.
            stop = !LinkAlive();
            m_linkLost = m_linkLost || stop;
            return;
        }
        for (const auto& folder : folders) {
            if (stop || progress.AbortRequested()) {
                stop = true;
                return;
            }
            // From "/" the folder "Sounds" gives "/Sounds", and from "/Sounds" the folder "Ring"
            // gives "/Sounds/Ring".
            const std::string folderPath = (path == "/" ? "/" : path + "/") + folder->name;
            result = files->ChangeDir(folderPath);
            if (result == rc::kOk) result = files->GetFileList(folderPath, folder.get());
            if (result != rc::kOk) {
                Fail(r, result, QString::fromStdString(folderPath));
                if (!LinkAlive()) {
                    m_linkLost = stop = true;
                    return;
                }
                continue;
            }
            for (const auto& file : folder->files) {
                if (progress.AbortRequested()) {
                    stop = true;
                    return;
                }
                const QString phonePath = QString::fromStdString(folderPath + "/" + file->name);
                const auto old = kept.constFind(phonePath);
                // A kept file is reused without downloading when the phone reports no size (0 or
                // less) or the recorded byte count matches.
                if (old != kept.constEnd() && (file->size <= 0 || m_previous.File(*old).value("bytes").toInteger() == file->size)) {
                    m_manifest.SetFile(*old, m_previous.File(*old));
                    r.files << *old;
                    ++count;
                    continue;
                }
                // A changed file is downloaded again under its earlier local name; a new file gets
                // a unique name made from its safe local form.
                QString name = old != kept.constEnd() ? old->mid(6)
                                                      : UniqueMediaName(QString::fromStdString(phonefs::SafeLocalName(file->name)), taken);
                // The name is reserved before the download, so it stays taken even if the download
                // fails.
                taken.insert(NameKey(name));
                const QString relative = QStringLiteral("media/") + name;
                progress.SetCounts(std::to_string(count) + " files, " + file->name);
                media::MediaKind kind = 0;
                // The file's folder is entered again before each download.
                result = files->ChangeDir(folderPath);
                if (result == rc::kOk)
                    result = files->DownloadFile(kind, file->name, QDir(m_folder).filePath(relative).toStdString());
                if (result != rc::kOk) {
                    Fail(r, result, phonePath);
                    if (!LinkAlive()) {
                        m_linkLost = stop = true;
                        return;
                    }
                    continue;
                }
                // The kind reported by the download is stored with the phone path; only recorded
                // files count as items and downloads.
                if (Record(r, relative, QJsonObject{{"phonePath", phonePath}, {"kind", static_cast<int>(kind)}})) {
                    ++count;
                    ++downloaded;
                }
            }
            // Subfolders are walked after the folder's own files; at depth 16 a folder's
            // subfolders are listed and their files read, but the walk goes no further down.
            if (depth < kMaxFolderDepth) walk(folderPath, depth + 1);
            if (stop) return;
        }
    };
    walk("/", 0);
    // Any failure or stop leaves the area incomplete, even when every file that was reached was
    // saved.
    if (!r.failures.isEmpty() || stop) r.status = kStatusIncomplete;
    r.counts.insert("items", count);
    r.counts.insert("downloaded", downloaded);
}

}  // namespace hd::archive
