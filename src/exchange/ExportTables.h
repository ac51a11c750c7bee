#pragma once

#include <QString>
#include <vector>

#include "base/Prompter.h"
#include "base/TextSource.h"
#include "exchange/DroppedValue.h"
#include "exchange/ScheduleItem.h"
#include "exchange/VCardContact.h"
#include "phonebook/PhonebookFile.h"
#include "phonebook/PhonebookStore.h"

namespace hd::exchange {

// mdRecordsTemp of the export: a contact with its converted name.
struct ExportRecord {
    int index = 0;
    QString name;
    QString nameNew;
    int mediaType = 0;
    int id = 0;
};

// mdScheduleTemp of the export: an item with its converted text.
struct ExportScheduleRecord {
    ScheduleItem item;
    QString bodyNew;
    // The key the wizard's lists carry: the item's place in the copy. The item's own index is
    // no key, since newer organizers number tasks and anniversaries each from the start.
    int key = 0;
};

// Message resources the writers end with: 0 done, 212 no file or folder named, 213 the file
// could not be created or written.
inline constexpr int kExportDone = 0;
inline constexpr int kExportNoFile = 212;
inline constexpr int kExportOpenFailed = 213;

// The export wizard's working tables and the writers that run over them. The tables are copies;
// the main window's tables are only read.
class ExportTables {
  public:
    std::vector<ExportRecord> records;
    std::vector<ExportScheduleRecord> schedule;
    // A conversion runs when the converted page or the record page is entered next.
    bool conversionDue = true;

    // Copies the contacts (converted names empty) or the schedule items.
    void CopyPhonebook(const phonebook::PhonebookStore& store);
    void CopySchedule(const std::vector<ScheduleItem>& items);

    // The conversion over the whole table: with `convert` off the converted text is a copy of
    // the original (capitalising alone does nothing); with it on LookAlikeToCyrillic.
    void ConvertAll(bool convert, bool capitalise);
    // The grid's two commands on one record.
    void ConvertRecord(int row, bool capitalise);
    void RevertRecord(int row);

    int FindRecord(int id) const;
    int FindScheduleItem(int key) const;
    // The name a contact goes out with: converted, else original, else "Нет имени" (214).
    QString ExportName(const ExportRecord& record, const base::TextSource& texts) const;
    QString ExportText(const ExportScheduleRecord& record) const;

    // The contacts of the export list (ids in list order) with their numbers in table order;
    // ids no longer in the working table are skipped.
    std::vector<VCardContact> ContactsFor(const phonebook::PhonebookStore& store, const std::vector<int>& ids,
                                          const base::TextSource& texts) const;
    // The phonebook file records of the export list: one per number, carrying the export name.
    phonebook::QtxFile PhonebookFileFor(const phonebook::PhonebookStore& store, const std::vector<int>& ids,
                                        int handsetModel, const base::TextSource& texts) const;
    // The schedule items of the export list (keys in list order) with their export texts.
    std::vector<ScheduleItem> ScheduleFor(const std::vector<int>& keys) const;

    // The file writers: nothing happens for an empty list (kExportDone); an empty name gives
    // kExportNoFile; the default extension is added; the file is replaced only once it is
    // written in full.
    int WritePhonebookFile(const QString& fileName, const phonebook::PhonebookStore& store,
                           const std::vector<int>& ids, int handsetModel, const base::TextSource& texts,
                           base::Progress& progress, QString* written = nullptr) const;
    // `changed` receives the items whose text the file cannot keep as it is.
    int WriteScheduleFile(const QString& fileName, const std::vector<int>& keys, base::Progress& progress,
                          QString* written = nullptr, DroppedValues* changed = nullptr) const;
};

}  // namespace hd::exchange
