#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace hd::archive {

// The areas of an archive, in the order they are read: the phonebook first, as the others take
// their names from it.
inline const QStringList kAreas = {"phonebook", "messages", "organizer", "calls", "media"};

// What an area's entry says about it.
inline const QString kStatusComplete = QStringLiteral("complete");
inline const QString kStatusIncomplete = QStringLiteral("incomplete");  // read stopped short; what was read is kept
inline const QString kStatusFailed = QStringLiteral("failed");          // nothing of it could be read
inline const QString kStatusNotRead = QStringLiteral("not read");       // an abort or a lost link came first
inline const QString kStatusUnsupported = QStringLiteral("unsupported");  // the model has nothing to read

// archive.json: what was read from which phone, what failed and why, and the SHA-256 of every
// file written. It is rewritten after every area, so whatever stops the run, the folder holds a
// manifest that matches its files.
class ArchiveManifest {
public:
    // Reads DIR/archive.json; false when there is none or it is not one of ours.
    bool Load(const QString& folder);
    // Writes DIR/archive.json through a temporary file renamed over the old one.
    bool Save(const QString& folder) const;

    QJsonObject& Root() { return m_root; }
    const QJsonObject& Root() const { return m_root; }

    QJsonObject Area(const QString& name) const;
    void SetArea(const QString& name, const QJsonObject& area);

    // Files are keyed by their path inside the archive ("media/x.mid").
    QJsonObject File(const QString& relativePath) const;
    void SetFile(const QString& relativePath, const QJsonObject& entry);
    void RemoveFile(const QString& relativePath);
    QStringList FilesOf(const QString& area) const;

    // Hashes the file as it now is and records it for `area` with `extra` fields kept. False when
    // it cannot be read.
    bool RecordFile(const QString& folder, const QString& relativePath, const QString& area,
                    QJsonObject extra = {});
    // A file is verified when it exists, has the recorded size and its SHA-256 is the recorded one.
    bool Verified(const QString& folder, const QString& relativePath) const;
    // An area can be kept from an earlier run when it was complete and each of its files verifies.
    bool AreaVerified(const QString& folder, const QString& area) const;

    // Lower-case hex SHA-256 of a file; empty when it cannot be read.
    static QString Sha256(const QString& path);

private:
    QJsonObject m_root;
};

inline constexpr int kManifestFormat = 1;
inline const QString kManifestName = QStringLiteral("archive.json");

}  // namespace hd::archive
