/*
 * Fills the export wizard's working copies from the phonebook store or the schedule and converts
 * names and texts on request. It then turns a list of chosen ids or keys into vCard contacts, a
 * phonebook file or a schedule file. Copying sets conversionDue and ConvertAll clears it. The
 * export name and text prefer the converted value and fall back to the original. Rows are looked
 * up by id or key with a linear scan, so entries no longer in the copy are skipped without notice,
 * and each file is built whole before it is written.
 */
#include "exchange/ExportTables.h"

#include <QFileInfo>

#include "exchange/LookAlike.h"
#include "exchange/ScheduleFile.h"
#include "exchange/VCardWriter.h"

namespace hd::exchange {

void ExportTables::CopyPhonebook(const phonebook::PhonebookStore& store) {
    records.clear();
    for (const phonebook::Contact& contact : store.contacts.Rows())
        records.push_back({contact.index, contact.name, QString(), contact.mediaType, contact.id});
    conversionDue = true;
}

void ExportTables::CopySchedule(const std::vector<ScheduleItem>& items) {
    schedule.clear();
    for (const ScheduleItem& item : items)
        schedule.push_back({item, QString(), static_cast<int>(schedule.size())});
    conversionDue = true;
}

void ExportTables::ConvertAll(bool convert, bool capitalise) {
    for (ExportRecord& r : records) r.nameNew = convert ? LookAlikeToCyrillic(r.name, capitalise) : r.name;
    for (ExportScheduleRecord& r : schedule)
        r.bodyNew = convert ? LookAlikeToCyrillic(r.item.body, capitalise) : r.item.body;
    conversionDue = false;
}

void ExportTables::ConvertRecord(int row, bool capitalise) {
    // A row outside the table is ignored rather than reported.
    if (row < 0 || row >= static_cast<int>(records.size())) return;
    ExportRecord& r = records[static_cast<std::size_t>(row)];
    r.nameNew = LookAlikeToCyrillic(r.name, capitalise);
}

void ExportTables::RevertRecord(int row) {
    if (row < 0 || row >= static_cast<int>(records.size())) return;
    ExportRecord& r = records[static_cast<std::size_t>(row)];
    r.nameNew = r.name;
}

int ExportTables::FindRecord(int id) const {
    // The first row with a matching id wins; each lookup walks the table from the start.
    for (std::size_t i = 0; i < records.size(); ++i)
        if (records[i].id == id) return static_cast<int>(i);
    return -1;
}

int ExportTables::FindScheduleItem(int key) const {
    for (std::size_t i = 0; i < schedule.size(); ++i)
        if (schedule[i].key == key) return static_cast<int>(i);
    return -1;
}

QString ExportTables::ExportName(const ExportRecord& record, const base::TextSource& texts) const {
    if (!record.nameNew.isEmpty()) return record.nameNew;
    if (!record.name.isEmpty()) return record.name;
    return QString::fromStdString(texts.Text(214));
}

QString ExportTables::ExportText(const ExportScheduleRecord& record) const {
    // An empty converted text counts as not converted, so a text converted to nothing still goes
    // out as the original.
    return record.bodyNew.isEmpty() ? record.item.body : record.bodyNew;
}

std::vector<VCardContact> ExportTables::ContactsFor(const phonebook::PhonebookStore& store,
                                                    const std::vector<int>& ids,
                                                    const base::TextSource& texts) const {
    std::vector<VCardContact> out;
    for (const int id : ids) {
        const int row = FindRecord(id);
        if (row < 0) continue;
        VCardContact contact;
        contact.name = ExportName(records[static_cast<std::size_t>(row)], texts);
        for (const int n : store.numbers.RowsOf(id)) {
            const phonebook::NumberRow& number = store.numbers.At(n);
            contact.numbers.push_back({number.type, number.num});
        }
        out.push_back(std::move(contact));
    }
    return out;
}

phonebook::QtxFile ExportTables::PhonebookFileFor(const phonebook::PhonebookStore& store,
                                                  const std::vector<int>& ids, int handsetModel,
                                                  const base::TextSource& texts) const {
    phonebook::QtxFile file;
    file.model = handsetModel;
    // The file keeps contact ids in 16 bits; when the tables gave out larger ones the contacts
    // are numbered afresh so that no two of them merge on loading.
    bool renumber = false;
    // A single id above 0xFFFF switches the whole export to renumbering; for example, ids 7 and
    // 70000 are written as 1 and 2, so all ids share one scheme.
    for (const int id : ids) renumber = renumber || id > 0xFFFF;
    int exported = 0;
    for (const int id : ids) {
        const int row = FindRecord(id);
        if (row < 0) continue;
        // Only ids found in the working table are counted, so renumbered contacts run 1, 2, 3 with
        // no gaps for skipped ids.
        ++exported;
        const QString name = ExportName(records[static_cast<std::size_t>(row)], texts);
        for (const int n : store.numbers.RowsOf(id)) {
            const phonebook::NumberRow& number = store.numbers.At(n);
            // Each number becomes its own file record, and all records of one contact share its id
            // and export name.
            file.records.push_back({number.index, renumber ? exported : id, number.num, number.numFormat,
                                    name, number.type, number.mediaType});
        }
    }
    return file;
}

std::vector<ScheduleItem> ExportTables::ScheduleFor(const std::vector<int>& keys) const {
    std::vector<ScheduleItem> out;
    for (const int key : keys) {
        const int row = FindScheduleItem(key);
        if (row < 0) continue;
        ScheduleItem item = schedule[static_cast<std::size_t>(row)].item;
        item.body = ExportText(schedule[static_cast<std::size_t>(row)]);
        out.push_back(item);
    }
    return out;
}

int ExportTables::WritePhonebookFile(const QString& fileName, const phonebook::PhonebookStore& store,
                                     const std::vector<int>& ids, int handsetModel,
                                     const base::TextSource& texts, base::Progress& progress,
                                     QString* written) const {
    if (ids.empty()) return kExportDone;
    if (fileName.trimmed().isEmpty()) return kExportNoFile;
    const QString target =
        QFileInfo(fileName).suffix().isEmpty() ? fileName + QStringLiteral(".qtx") : fileName;
    // The bar jumps from empty to full because the file is built and written in one step.
    progress.SetBar(static_cast<int>(ids.size()), 0);
    const phonebook::QtxFile file = PhonebookFileFor(store, ids, handsetModel, texts);
    // On a failed write, 213 is returned and `written` is left untouched.
    if (!WriteFileSafely(target, phonebook::SerializeQtx(file))) return kExportOpenFailed;
    progress.SetBar(static_cast<int>(ids.size()), static_cast<int>(ids.size()));
    if (written) *written = target;
    return kExportDone;
}

int ExportTables::WriteScheduleFile(const QString& fileName, const std::vector<int>& keys,
                                    base::Progress& progress, QString* written,
                                    DroppedValues* changed) const {
    if (keys.empty()) return kExportDone;
    if (fileName.trimmed().isEmpty()) return kExportNoFile;
    const QString target = ScheduleFileNameWithExtension(fileName);
    std::vector<ScheduleFileRecord> out;
    const int count = static_cast<int>(keys.size());
    progress.SetBar(count, 0);
    for (int i = 0; i < count; ++i) {
        const int row = FindScheduleItem(keys[static_cast<std::size_t>(i)]);
        if (row >= 0) {
            const ExportScheduleRecord& r = schedule[static_cast<std::size_t>(row)];
            out.push_back(MakeScheduleRecord(r.item, ExportText(r)));
            // A schedule item has no name, so its export text stands as both the contact and the
            // value of the report.
            if (const char* reason = ScheduleTextChange(ExportText(r)); reason && changed)
                changed->push_back(
                    {ExportText(r), QStringLiteral("text"), ExportText(r), QString::fromUtf8(reason)});
        }
        // The bar advances for every key, including keys no longer in the table.
        progress.SetBar(count, i + 1);
    }
    if (!WriteFileSafely(target, SerializeSchedule(out))) return kExportOpenFailed;
    if (written) *written = target;
    return kExportDone;
}

}  // namespace hd::exchange
