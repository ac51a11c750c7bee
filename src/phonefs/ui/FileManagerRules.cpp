#include "phonefs/ui/FileManagerRules.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

#include "phonefs/LocalName.h"

namespace hd::phonefs::ui {

QString UsageText(long long used, long long free) {
    const long long total = used + free;
    if (total == 0) return QStringLiteral("?/?");
    const QLocale locale;
    return locale.toString(used) + "/" + locale.toString(total);
}

std::string PhoneFileName(const QString& pcPath, media::MediaKind kind, int fileManagerParameter) {
    const QFileInfo info(pcPath);
    if (fileManagerParameter == 0) {
        const QString name = info.fileName();
        const qsizetype dot = name.lastIndexOf('.');
        return (dot > 0 ? name.left(dot) : name).toStdString();
    }
    if (kind == media::kKindBmp) return (info.completeBaseName() + ".wbmp").toStdString();
    return info.fileName().toStdString();
}

QString LocalTarget(const QString& folder, const QString& name) {
    return QDir(folder).filePath(QString::fromStdString(SafeLocalName(name.toStdString())));
}

}  // namespace hd::phonefs::ui
