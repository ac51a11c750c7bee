/*
 * Tests moving phonebook contacts and organizer tasks into an in-memory address book, and reading
 * them back. The export tests share a fixture holding a phonebook store, the book, export tables,
 * a scripted prompter and a null progress. Each one fills the store or schedule, copies it into
 * the tables, runs ConvertAll, then exports, so the tables are converted before any export reads
 * them. Exported contacts are found again by FullName and tasks by Subject, so a second export
 * updates those items instead of adding more. The import tests build items directly and read them
 * once per handset generation through a client session.
 */
#include <gtest/gtest.h>

#include "exchange/AddressBookExchange.h"
#include "support/ClientSession.h"
#include "support/MemoryAddressBook.h"
#include "support/PhonebookData.h"

namespace hd::exchange {
namespace {

// Makes UTF-8 literals into QString, so the Cyrillic test text does not depend on how the compiler
// treats narrow string literals.
QString U(const char* s) {
    return QString::fromUtf8(s);
}

class AddressBookExport : public ::testing::Test {
  protected:
    // Each pair is (number type, number text); the returned id is the key passed to the export.
    int AddContact(const QString& name, const std::vector<std::pair<int, QString>>& numbers) {
        return test::AddPhoneContact(store, name, numbers);
    }
    // Keeps the order of ItemsList, and the tests index into the result, so items[0] is whichever
    // same-named item the list holds first.
    std::vector<MemoryItem*> Named(const QString& name) {
        std::vector<MemoryItem*> out;
        for (MemoryItem* item : book.Contacts().ItemsList())
            if (item->properties.value("FullName").toString() == name) out.push_back(item);
        return out;
    }

    // Source of both CopyPhonebook and the export call, which also receives the store besides the
    // converted tables.
    phonebook::PhonebookStore store;
    MemoryAddressBook book;
    ExportTables tables;
    base::ScriptedPrompter prompter;
    base::NullProgress progress;
};

// Per the assertions, type 0 fills MobileTelephoneNumber and then OtherTelephoneNumber, and type 2
// fills HomeTelephoneNumber. A third type-0 number has no slot left, so it goes into a second item
// with the same FullName.
TEST_F(AddressBookExport, ThirdMobileNumberGoesIntoASecondContactOfTheSameName) {
    const int id = AddContact(U("Пётр"), {{0, "1"}, {0, "2"}, {2, "h"}, {0, "3"}});
    tables.CopyPhonebook(store);
    tables.ConvertAll(false, false);
    ASSERT_TRUE(ExportContactsToAddressBook(book, tables, store, {id}, 1, prompter, progress));
    auto items = Named(U("Пётр"));
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0]->properties.value("MobileTelephoneNumber"), "1");
    EXPECT_EQ(items[0]->properties.value("OtherTelephoneNumber"), "2");
    EXPECT_EQ(items[0]->properties.value("HomeTelephoneNumber"), "h");
    EXPECT_EQ(items[1]->properties.value("MobileTelephoneNumber"), "3");

    // Exported again: both are found by name, cleared and filled the same way; nothing new.
    items[1]->properties["HomeTelephoneNumber"] = "stale";
    // Both same-named items are reused in their list order; the size check after it shows no third
    // item was added.
    ASSERT_TRUE(ExportContactsToAddressBook(book, tables, store, {id}, 1, prompter, progress));
    items = Named(U("Пётр"));
    ASSERT_EQ(items.size(), 2u);
    // The value planted before the re-export is gone, so a reused item is emptied before it is
    // filled.
    EXPECT_EQ(items[1]->properties.value("HomeTelephoneNumber"), "");
    EXPECT_EQ(items[1]->properties.value("MobileTelephoneNumber"), "3");
}

// The name contains double quotes, so the lookup by name must quote them and still find the item
// added in advance.
TEST_F(AddressBookExport, ClearsThePropertiesOfTheGenerationAndQuotesNames) {
    const QString name = U("Анна \"Аня\"");
    // Type 1 lands in BusinessTelephoneNumber and type 6 in WebPage, per the checks below.
    const int id = AddContact(name, {{1, "w"}, {6, "www"}});
    // This reference is read after each export, so the export must update this very item in place
    // for the checks to pass.
    MemoryItem& old =
        book.Contacts().AddItem({{"FullName", name}, {"BusinessFaxNumber", "fax"}, {"Email2Address", "e"}});
    tables.CopyPhonebook(store);
    tables.ConvertAll(false, false);
    ASSERT_TRUE(ExportContactsToAddressBook(book, tables, store, {id}, 1, prompter, progress));
    EXPECT_EQ(Named(name).size(), 1u);
    // Emptied because generation 1 writes this property, even though the contact has no value for
    // it.
    EXPECT_EQ(old.properties.value("Email2Address"), "");
    EXPECT_EQ(old.properties.value("BusinessFaxNumber"), "fax");  // generation 1 has no fax kind
    EXPECT_EQ(old.properties.value("BusinessTelephoneNumber"), "w");
    EXPECT_EQ(old.properties.value("WebPage"), "www");
    // With generation 2 the fax kind exists, so BusinessFaxNumber is now among the cleared
    // properties.
    ASSERT_TRUE(ExportContactsToAddressBook(book, tables, store, {id}, 2, prompter, progress));
    EXPECT_EQ(old.properties.value("BusinessFaxNumber"), "");
    EXPECT_EQ(Named(name).size(), 1u);
}

// The selection {0} is the item's position in the copied schedule. Exporting twice leaves one task
// because the second run finds it by its subject.
TEST_F(AddressBookExport, TasksFoundBySubject) {
    tables.CopySchedule(
        {{3, QDate(2026, 5, 1), QTime(10, 0), true, U("Позвонить"), 1, QDate(2026, 4, 1), QTime(9, 45)}});
    tables.ConvertAll(false, false);
    ASSERT_TRUE(ExportTasksToAddressBook(book, tables, {0}, prompter, progress));
    ASSERT_TRUE(ExportTasksToAddressBook(book, tables, {0}, prompter, progress));
    ASSERT_EQ(book.Tasks().Count(), 1);
    const auto& p = book.Tasks().ItemsList().front()->properties;
    // ReminderTime joins the item's date with its alarm time, giving 9:45 on the item's own date
    // rather than the creation date.
    EXPECT_EQ(p.value("ReminderTime").toDateTime(), QDateTime(QDate(2026, 5, 1), QTime(9, 45)));
    EXPECT_TRUE(p.value("ReminderSet").toBool());
    EXPECT_EQ(p.value("Subject").toString(), U("Позвонить"));
}

// The mobile number loses its spaces, brackets and dashes, giving "+79161234567" with format 145,
// while numbers without a leading plus get 129. "123+4" becomes "1234". Generation 1 maps
// OtherTelephoneNumber to type 0 and drops the fax and web page; generation 2 keeps them as types
// 4 and 6 and gives OtherTelephoneNumber type 5.
TEST(AddressBookImport, PropertiesPerGenerationAndNumberCleaning) {
    MemoryAddressBook book;
    MemoryItem& item = book.Contacts().AddItem({{"FullName", U("Иванов ivan")},
                                                {"MobileTelephoneNumber", " +7 (916) 123-45-67 "},
                                                {"OtherTelephoneNumber", "8-495-000-00-01"},
                                                {"Email1Address", "Ivan.Petrov@example.ru"},
                                                {"BusinessFaxNumber", "8 495 000 00 02"},
                                                {"WebPage", "http://x.ru"}});
    // Reading HomeTelephoneNumber on this item fails, which the import reports through the
    // prompter and then goes on.
    item.failingProperty = QStringLiteral("HomeTelephoneNumber");
    // A second folder with a contact of the same name joins the first.
    book.AddStore(U("Архив"))
        .AddFolder(U("Контакты"), kItemContact)
        .AddItem({{"FullName", U("Иванов ivan")}, {"BusinessTelephoneNumber", "123+4"}});
    for (const int generation : {1, 2}) {
        test::ClientSession client;
        client.session.handsetGeneration = generation;
        // The 10-character name fits under 30, so the uppercased Russian word is the only change
        // checked.
        client.session.phonebookInfo[1].maxTextLength = 30;
        ImportTables tables;
        ReadAddressBookContacts(book, tables, ImportDestination::Phone, true, client.session);
        EXPECT_EQ(client.prompter.exceptions.size(), 1u);  // the failing property, shown and passed
        ASSERT_EQ(tables.contacts.size(), 1u);
        EXPECT_EQ(tables.contacts[0].name, U("ИВАНОВ ivan"));
        std::vector<std::string> numbers;
        // Flattens each number to "type:number:format", so one comparison checks the values and
        // their order.
        for (const ImportNumber& n : tables.numbers)
            numbers.push_back(std::to_string(n.type) + ":" + n.num.toStdString() + ":" +
                              std::to_string(n.numFormat));
        if (generation == 1) {
            EXPECT_EQ(numbers, (std::vector<std::string>{"0:+79161234567:145", "0:84950000001:129",
                                                         "3:Ivan.Petrov@example.ru:129", "1:1234:129"}));
        } else {
            EXPECT_EQ(numbers, (std::vector<std::string>{"0:+79161234567:145", "5:84950000001:129",
                                                         "3:Ivan.Petrov@example.ru:129", "4:84950000002:129",
                                                         "6:http://x.ru:129", "1:1234:129"}));
        }
    }
}

// The reminder time's seconds are dropped, so 14:30:15 gives 14:30 for both the item time and the
// alarm time. The date comes from ReminderTime and crDate from CreationTime.
TEST(AddressBookImport, Tasks) {
    MemoryAddressBook book;
    book.Tasks().AddItem({{"Subject", U("встреча")},
                          {"ReminderSet", true},
                          {"ReminderTime", QDateTime(QDate(2026, 2, 3), QTime(14, 30, 15))},
                          {"CreationTime", QDateTime(QDate(2026, 1, 1), QTime(8, 0))}});
    // Without a date there is nothing the organizer could hold: left out, not dated 0.
    book.Tasks().AddItem({{"Subject", U("когда-нибудь")}, {"ReminderSet", false}});
    test::ClientSession client;
    ImportTables tables;
    ReadAddressBookTasks(book, tables, true, client.session);
    ASSERT_EQ(tables.schedule.size(), 1u);
    const ScheduleItem& s = tables.schedule[0];
    EXPECT_EQ(s.body, U("ВСТРЕЧА"));
    EXPECT_EQ(s.date, QDate(2026, 2, 3));
    EXPECT_EQ(s.time, QTime(14, 30));
    EXPECT_EQ(s.alarmTime, QTime(14, 30));
    EXPECT_EQ(s.crDate, QDate(2026, 1, 1));
    EXPECT_TRUE(s.alarm);
    EXPECT_EQ(s.type, kScheduleNote);
}

// On the platform this test builds for, no desktop address book exists and the factory returns
// null.
TEST(AddressBook, NoDesktopAddressBookOnThisPlatform) {
    EXPECT_EQ(CreateDesktopAddressBook(), nullptr);
}

}  // namespace
}  // namespace hd::exchange
