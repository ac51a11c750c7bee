/*
 * Checks that PhonebookFileFor builds file records for the contacts chosen by store id. Contact
 * ids start past 16 bits, so the file renumbers them 1, 2, 3 in selection order. The unknown id 99
 * is skipped, each contact gives one record per number, and an empty name takes built-in text 214.
 */
#include <gtest/gtest.h>

#include "base/TextSource.h"
#include "exchange/ExportTables.h"

namespace hd::exchange {
namespace {

QString U(const char* s) {
    return QString::fromUtf8(s);
}

TEST(ExportTables, PhonebookFileRecordsCarryTheExportNameAndKeepContactsApart) {
    phonebook::PhonebookStore store;
    store.nextContactId = 70000;  // past what the file's 16-bit ids hold
    for (const char* name : {"Ивaнoв", "", "Пётр"}) {
        phonebook::Contact c;
        c.id = store.TakeContactId();
        c.name = U(name);
        c.mediaType = 1;
        store.contacts.Append(c);
        store.numbers.Append({c.id, "1", 0, 1, 1, 129});
        store.numbers.Append({c.id, "2", 2, 2, 1, 129});
    }
    ExportTables tables;
    tables.CopyPhonebook(store);
    tables.ConvertAll(true, false);
    base::BuiltInTexts texts;
    // Trace: 70002 (Пётр) becomes file id 1, 99 matches nothing, 70000 becomes 2 with the name
    // that reads back as Иванов, and 70001 becomes 3 with the built-in text.
    const phonebook::QtxFile file = tables.PhonebookFileFor(store, {70002, 99, 70000, 70001}, 7, texts);
    ASSERT_EQ(file.records.size(), 6u);
    EXPECT_EQ(file.model, 7);
    const std::vector<int> ids = {file.records[0].id, file.records[1].id, file.records[2].id,
                                  file.records[3].id, file.records[4].id, file.records[5].id};
    EXPECT_EQ(ids, (std::vector<int>{1, 1, 2, 2, 3, 3}));
    EXPECT_EQ(file.records[0].name, U("Пётр"));
    EXPECT_EQ(file.records[2].name, U("Иванов"));
    EXPECT_EQ(file.records[4].name, QString::fromStdString(texts.Text(214)));
}

}  // namespace
}  // namespace hd::exchange
