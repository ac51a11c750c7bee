/*
 * Holds archive.json as one JSON object in memory. Load replaces that object only when the file
 * parses and passes the format checks, and Save writes the whole object back. The Area and File
 * accessors read nested objects out of the "areas" and "files" objects. Their setters copy the
 * nested object, change it and put it back, because a QJsonObject value is a copy. RecordFile,
 * Verified and AreaVerified share Sha256, so a hash recorded for a file is compared later with a
 * fresh hash of the same file.
 */
#include "archive/ArchiveManifest.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>

namespace hd::archive {

bool ArchiveManifest::Load(const QString& folder) {
    QFile file(QDir(folder).filePath(kManifestName));
    if (!file.open(QIODevice::ReadOnly)) return false;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    // On a parse error or a non-object document, m_root is left as it was.
    if (error.error != QJsonParseError::NoError || !document.isObject()) return false;
    const QJsonObject root = document.object();
    // A different format number, or a missing "areas" or "files" object, rejects the file, so code
    // reading m_root can rely on both objects existing after a successful Load.
    if (root.value("format").toInt() != kManifestFormat || !root.value("areas").isObject() ||
        !root.value("files").isObject())
        return false;
    m_root = root;
    return true;
}

bool ArchiveManifest::Save(const QString& folder) const {
    QSaveFile file(QDir(folder).filePath(kManifestName));
    if (!file.open(QIODevice::WriteOnly)) return false;
    const QByteArray data = QJsonDocument(m_root).toJson(QJsonDocument::Indented);
    // On a short write the temporary file is discarded, so the previous archive.json is left
    // untouched.
    if (file.write(data) != data.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

QJsonObject ArchiveManifest::Area(const QString& name) const { return m_root.value("areas").toObject().value(name).toObject(); }

void ArchiveManifest::SetArea(const QString& name, const QJsonObject& area) {
    // Changing the copy alone would leave m_root unchanged; the insert at the end stores it back.
    QJsonObject areas = m_root.value("areas").toObject();
    areas.insert(name, area);
    m_root.insert("areas", areas);
}

QJsonObject ArchiveManifest::File(const QString& relativePath) const {
    return m_root.value("files").toObject().value(relativePath).toObject();
}

void ArchiveManifest::SetFile(const QString& relativePath, const QJsonObject& entry) {
    QJsonObject files = m_root.value("files").toObject();
    files.insert(relativePath, entry);
    m_root.insert("files", files);
}

void ArchiveManifest::RemoveFile(const QString& relativePath) {
    QJsonObject files = m_root.value("files").toObject();
    files.remove(relativePath);
    m_root.insert("files", files);
}

// The paths come out in the files object's key order, which does not depend on the order they were
// recorded in.
QStringList ArchiveManifest::FilesOf(const QString& area) const {
    QStringList paths;
    const QJsonObject files = m_root.value("files").toObject();
    for (auto it = files.begin(); it != files.end(); ++it)
        if (it.value().toObject().value("area").toString() == area) paths << it.key();
    return paths;
}

bool ArchiveManifest::RecordFile(const QString& folder, const QString& relativePath, const QString& area,
                                 QJsonObject extra) {
    const QString path = QDir(folder).filePath(relativePath);
    const QString sha = Sha256(path);
    // An empty hash means the file could not be read, and in that case nothing is recorded.
    if (sha.isEmpty()) return false;
    extra.insert("area", area);
    extra.insert("sha256", sha);
    // The size is taken from the disk at the same moment as the hash, so both describe the same
    // file contents.
    extra.insert("bytes", QFileInfo(path).size());
    SetFile(relativePath, extra);
    return true;
}

bool ArchiveManifest::Verified(const QString& folder, const QString& relativePath) const {
    const QJsonObject entry = File(relativePath);
    if (entry.isEmpty()) return false;
    const QString path = QDir(folder).filePath(relativePath);
    const QFileInfo info(path);
    // The -1 default means an entry without "bytes" never matches, since a real file size is never
    // negative.
    if (!info.isFile() || info.size() != entry.value("bytes").toInteger(-1)) return false;
    return Sha256(path) == entry.value("sha256").toString();
}

bool ArchiveManifest::AreaVerified(const QString& folder, const QString& area) const {
    const QJsonObject entry = Area(area);
    // Only areas whose status is "complete" qualify; an area whose file list is empty then
    // verifies without any file checks.
    if (entry.value("status").toString() != kStatusComplete) return false;
    const QJsonArray files = entry.value("files").toArray();
    for (const auto& file : files)
        if (!Verified(folder, file.toString())) return false;
    return true;
}

QString ArchiveManifest::Sha256(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // The hash fails when reading the device fails partway, which yields an empty string just like
    // a file that cannot be opened.
    if (!hash.addData(&file)) return {};
    return QString::fromLatin1(hash.result().toHex());
}

}  // namespace hd::archive
