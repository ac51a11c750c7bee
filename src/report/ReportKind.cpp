/*
 * Maps each report kind to its template file, its template variables with their language
 * resources, and its title, and builds from that table the paths, variables and title a report
 * needs. KindInfo holds the single table the other functions read. TemplatePath and ReportsFolder
 * locate the template. SetReportVariables copies language texts into the report data, and
 * ReportTitle picks the document title. The language-dependent steps do nothing, or fall back to
 * built-in texts, when no language file is loaded.
 */
#include "report/ReportKind.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace hd::report {

const ReportKindInfo& KindInfo(ReportKind kind) {
    // The rows follow the order of ReportKind, because the enum value is the index; a new kind
    // needs its row at the matching place.
    static const ReportKindInfo kinds[] = {
        {"Phonebook.frf",
         {{"TypeMobile", 79}, {"TypeWork", 81}, {"TypeHome", 80}, {"TypeEMail", 82}, {"TypeFax", 72},
          {"TypeOther", 272}, {"MediaMemory", 88}, {"PageName", 411}, {"ReportTitle", 15}, {"MemoryRec", 412},
          {"SIMRec", 413}, {"TotalRec", 414}},
         15,
         "Телефонная книга"},
        {"SMS.frf",
         {{"MediaMemory", 88}, {"PageName", 411}, {"ReportTitle", 16}, {"MemoryRec", 419}, {"SIMRec", 420},
          {"TotalRec", 421}},
         16,
         "Сообщения"},
        {"Schedule.frf", {{"PageName", 411}, {"ReportTitle", 17}, {"TotalRec", 422}}, 17, "Заметки"},
        {"CallHistory.frf",
         {{"TypeMissed", 73}, {"TypeReceived", 74}, {"TypeDialed", 75}, {"PageName", 411}, {"ReportTitle", 18},
          {"TotalRec", 422}},
         -1,
         "История звонков"},
    };
    return kinds[static_cast<int>(kind)];
}

QString TemplatePath(const QString& reportsDir, ReportKind kind, const QString& language) {
    const QString file = KindInfo(kind).templateFile;
    if (!language.isEmpty()) {
        // Only a plain name chooses a folder.
        const QString name = QFileInfo(language).completeBaseName();
        // Example: reportsDir "R" and language "English.lng" give the name "English" and try
        // "R/English/Schedule.frf"; if that is not a file, the result is "R/Schedule.frf".
        const QString own = reportsDir + '/' + name + '/' + file;
        if (!name.isEmpty() && !name.startsWith('.') && QFileInfo(own).isFile()) return own;
    }
    return reportsDir + '/' + file;
}

QString ReportLanguage(const base::TextSource& texts, const QString& languageFile) {
    return texts.LanguageLoaded() ? QFileInfo(languageFile).completeBaseName() : QString();
}

QString ReportsFolder(const QString& setting, const QString& programDir) {
    if (QDir::isAbsolutePath(setting)) return QDir::cleanPath(setting);
    // Example: setting "Reports" with programDir "/opt/hd" first tries "/opt/hd/Reports".
    const QString beside = QDir(programDir).filePath(setting);
    if (QFileInfo(beside).isDir()) return QDir::cleanPath(beside);
    const QString shipped = QStandardPaths::locate(QStandardPaths::AppDataLocation, setting, QStandardPaths::LocateDirectory);
    // When no installed copy is found either, the path beside the program is returned even though
    // that folder does not exist.
    return QDir::cleanPath(shipped.isEmpty() ? beside : shipped);
}

void SetReportVariables(ReportData& data, ReportKind kind, const base::TextSource& texts) {
    if (!texts.LanguageLoaded()) return;
    for (const ReportVariable& v : KindInfo(kind).variables) {
        // Each text is quoted before it is stored, because variable values are kept as string
        // expressions, which MakeScope in the template code unquotes again.
        data.SetVariable(v.name, QuoteForReport(QString::fromStdString(texts.LangText(v.res))));
    }
}

QString ReportTitle(ReportKind kind, const base::TextSource& texts, const QString& callHistoryCaption) {
    const ReportKindInfo& info = KindInfo(kind);
    if (kind == ReportKind::CallHistory) {
        // The call history has no title resource (its titleRes is -1), so its title is the caption
        // passed in, or the built-in text when that caption is empty.
        return callHistoryCaption.isEmpty() ? QString::fromUtf8(info.titleBuiltIn) : callHistoryCaption;
    }
    return QString::fromStdString(texts.Text(info.titleRes, info.titleBuiltIn));
}

}  // namespace hd::report
