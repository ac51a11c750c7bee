/*
 * Works out where the program keeps its settings, data and language files. Detect probes whether a
 * new file can be created in the executable's folder. If it can, everything stays there. If not,
 * settings go to the per-user config folder and data to the per-user data folder, and both folders
 * are created first. The environment variable then overrides the settings file, and the language
 * folder and exchange log are derived last.
 */
#include "app/AppPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace hd::app {
namespace {

// QFileInfo::isWritable looks at permission bits only; creating a file tells the truth
// (read-only mounts, ACLs).
bool CanWriteIn(const QString& dir) {
    // The X's become a unique suffix, and the probe file is removed when `probe` leaves scope, so
    // a successful test leaves nothing behind.
    QTemporaryFile probe(dir + "/.write-test-XXXXXX");
    return probe.open();
}

}  // namespace

QString AppPaths::LanguagesDir(const QString& exeDir) {
    const QString beside = exeDir + "/Languages";
    if (QFileInfo(beside).isDir()) return beside;
    const QString shipped =
        QStandardPaths::locate(QStandardPaths::AppDataLocation, "Languages", QStandardPaths::LocateDirectory);
    // `locate` returns empty when no data location holds a "Languages" folder; the fallback keeps
    // the result non-empty even if `beside` does not exist.
    return shipped.isEmpty() ? beside : QDir::cleanPath(shipped);
}

AppPaths AppPaths::Detect() {
    AppPaths paths;
    paths.exeDir = QCoreApplication::applicationDirPath();
    const QString baseName = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    paths.portable = CanWriteIn(paths.exeDir);
    if (paths.portable) {
        paths.settingsFile = paths.exeDir + "/" + baseName + ".ini";
        paths.dataDir = paths.exeDir;
    } else {
        const QString config = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
        paths.dataDir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        QDir().mkpath(config);
        QDir().mkpath(paths.dataDir);
        paths.settingsFile = config + "/" + baseName + ".ini";
    }
    const QByteArray ini = qgetenv("HANDSETDESK_INI");
    if (!ini.isEmpty()) paths.settingsFile = QFileInfo(QString::fromLocal8Bit(ini)).absoluteFilePath();

    paths.languagesDir = LanguagesDir(paths.exeDir);
    paths.exchangeLog = paths.dataDir + "/qtx_debug.dat";
    return paths;
}

}  // namespace hd::app
