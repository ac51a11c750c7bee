/*
 * Formats figures and builds the file names used on both sides of the file manager, handing the
 * name rules to the phonefs functions they call.
 */
#include "phonefs/ui/FileManagerRules.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

#include "phonefs/LocalName.h"

namespace hd::phonefs::ui {

QString UsageText(long long used, long long free) {
    // The handset reports used and free space, so the total is their sum; e.g. used 1000 and free
    // 3000 give "1,000/4,000" in a locale that groups with commas.
    const long long total = used + free;
    if (total == 0) return QStringLiteral("?/?");
    const QLocale locale;
    return locale.toString(used) + "/" + locale.toString(total);
}

std::string PhoneFileName(const QString& pcPath, media::MediaKind kind, int fileManagerParameter) {
    return phonefs::PhoneFileName(QFileInfo(pcPath).fileName().toStdString(), kind, fileManagerParameter);
}

QString LocalTarget(const QString& folder, const QString& name) {
    return QDir(folder).filePath(QString::fromStdString(SafeLocalName(name.toStdString())));
}

}  // namespace hd::phonefs::ui
