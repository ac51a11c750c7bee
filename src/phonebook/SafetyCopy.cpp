/*
 * Writes a dated copy of the whole phonebook into a folder and deletes older dated copies.
 * SafetyCopyName builds the one file name that both the save and the pruning pattern rely on.
 * WriteSafetyCopy saves through SavePhonebookFile with a silent prompter and no progress. It then
 * puts back the store's modified flag and current contact row as they were before the save.
 * Pruning runs only after a successful save.
 */
#include "phonebook/SafetyCopy.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include "phonebook/PhonebookFile.h"

namespace hd::phonebook {

namespace {

const QString kPrefix = QStringLiteral("phonebook-");
const QString kSuffix = QStringLiteral(".qtx");

}  // namespace

QString SafetyCopyName(const QDate& day) {
    return kPrefix + day.toString(QStringLiteral("yyyy-MM-dd")) + kSuffix;
}

base::ResultCode WriteSafetyCopy(PhonebookStore& store, const QString& folder, const QDate& today,
                                 int handsetModel, const base::TextSource& texts) {
    if (!QDir().mkpath(folder)) return base::rc::kFileOpen;
    const bool modified = store.phonebookModified;
    const int current = store.contacts.Current();
    base::ScriptedPrompter quiet;
    base::NullProgress progress;
    const base::ResultCode result = SavePhonebookFile(store, QDir(folder).filePath(SafetyCopyName(today)),
                                                      false, handsetModel, quiet, texts, progress);
    store.phonebookModified = modified;
    store.contacts.SetCurrent(current);
    if (result != base::rc::kOk) return result;
    // Files that fit the glob but not this exact name, such as a different middle part, are
    // skipped.
    static const QRegularExpression pattern(QStringLiteral("^phonebook-(\\d{4}-\\d{2}-\\d{2})\\.qtx$"));
    // A copy exactly kSafetyCopyDays old is kept, because only days strictly before this one are
    // removed.
    const QDate oldest = today.addDays(-kSafetyCopyDays);
    for (const QFileInfo& file : QDir(folder).entryInfoList({kPrefix + "*" + kSuffix}, QDir::Files)) {
        const auto match = pattern.match(file.fileName());
        if (!match.hasMatch()) continue;
        const QDate day = QDate::fromString(match.captured(1), QStringLiteral("yyyy-MM-dd"));
        // A captured date that is not a real day (month 13, for example) gives an invalid QDate,
        // and that file is kept.
        if (day.isValid() && day < oldest) QFile::remove(file.absoluteFilePath());
    }
    return base::rc::kOk;
}

}  // namespace hd::phonebook
