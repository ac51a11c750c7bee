// Importing phonebook files and vCards into the simulated handset: what the tables show afterwards
// must be what the phone holds, whether the phone took every write or ran out of cells.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>

#include "exchange/ContactImporter.h"
#include "exchange/VCardReader.h"
#include "phone/IdentifyCommands.h"
#include "phonebook/PhonebookLoading.h"
#include "support/SimProcess.h"

namespace hd::test {
namespace {

using phonebook::PhonebookStore;

// memory:name -> the contact's numbers as "kind:number@cell".
using Book = std::map<std::string, std::set<std::string>>;

Book Summary(const PhonebookStore& store) {
    Book book;
    for (const auto& contact : store.contacts.Rows()) {
        auto& numbers = book[(contact.mediaType == 1 ? "ME:" : "SM:") + contact.name.toStdString()];
        for (const int row : store.numbers.RowsOf(contact.id)) {
            const auto& n = store.numbers.At(row);
            numbers.insert(std::to_string(n.type) + ":" + n.num.toStdString() + "@" +
                           std::to_string(n.index));
        }
    }
    return book;
}

class ImportE2E : public ::testing::Test {
  protected:
    void Start(const char* model, const nlohmann::json& phonebook) {
        ASSERT_TRUE(dir.isValid());
        const std::string dataPath = dir.filePath("phone.json").toStdString();
        std::ofstream(dataPath) << nlohmann::json{{"phonebook", phonebook}}.dump();
        sim = std::make_unique<SimProcess>(std::vector<std::string>{"--model", model, "--data", dataPath});
        ASSERT_TRUE(sim->Started());
        link.SetSleep([](int) {});
        ASSERT_EQ(link.OpenLink(sim->Path(), 115200), 0);
        ASSERT_EQ(phone::IdentifyHandset(session), 0);
        store.connected = true;
        ASSERT_EQ(phonebook::LoadPhonebookFromPhone(store, session, progress), 0);
        store.memoryInfoRead = true;
    }
    void TearDown() override { link.CloseLink(); }

    Book Reload() {
        PhonebookStore fresh;
        fresh.connected = true;
        EXPECT_EQ(phonebook::LoadPhonebookFromPhone(fresh, session, progress), 0);
        return Summary(fresh);
    }
    std::vector<int> AllIds(const exchange::ImportTables& tables) const {
        std::vector<int> ids;
        for (const auto& c : tables.contacts) ids.push_back(c.id);
        return ids;
    }
    std::vector<std::string> Errors() const {
        std::vector<std::string> out;
        for (const auto& m : prompter.shown)
            if (m.icon == base::MessageIcon::Error) out.push_back(m.text);
        return out;
    }

    QTemporaryDir dir;
    std::unique_ptr<SimProcess> sim;
    link::ExchangeLog log{"", "1.0.0.0"};
    link::Link link{log};
    base::ScriptedPrompter prompter{true};
    base::BuiltInTexts texts;
    phone::Session session{link, prompter, texts};
    base::NullProgress progress;
    PhonebookStore store;
};

nlohmann::json SimCells(int size) {
    return {{"size", size},
            {"kindField", true},
            {"cells",
             {{{"index", 1}, {"name", "Мама"}, {"number", "111"}, {"type", 129}, {"kind", 0}},
              {{"index", 2}, {"name", "Мама"}, {"number", "222"}, {"type", 129}, {"kind", 2}},
              {{"index", 4}, {"name", "Ольга"}, {"number", "333"}, {"type", 129}, {"kind", 0}}}}};
}

phonebook::QtxFile FileForSim() {
    phonebook::QtxFile file;
    file.records = {{1, 1, "111", 129, "Мама", 0, 0},           // already there: skipped
                    {2, 1, "+79160000001", 145, "Мама", 1, 0},  // new number of an existing contact
                    {3, 2, "555", 129, "Петя", 0, 0},           // a new contact
                    {4, 2, "556", 129, "Петя", 2, 0}};
    return file;
}

TEST_F(ImportE2E, PhonebookFileIntoSimSkipsExistingNumbers) {
    Start("SGH-C100", {{"SM", SimCells(10)}, {"ME", {{"cells", nlohmann::json::array()}}}});
    exchange::ImportTables tables;
    tables.ReadPhonebookFile(FileForSim(), session);
    exchange::ContactImporter importer(store, session);
    exchange::ImportReport report;
    ASSERT_EQ(importer.Import(tables, AllIds(tables), exchange::ImportDestination::Sim,
                              exchange::kModeAddMissing, progress, report),
              0);
    EXPECT_TRUE(Errors().empty());
    EXPECT_EQ(report.skipped, 1);
    EXPECT_EQ(report.written, 3);
    const Book book = Summary(store);
    EXPECT_EQ(book.at("SM:Мама"), (std::set<std::string>{"0:111@1", "2:222@2", "1:+79160000001@3"}));
    EXPECT_EQ(book.at("SM:Петя"), (std::set<std::string>{"0:555@5", "2:556@6"}));
    EXPECT_EQ(book, Reload());

    // The same file again adds nothing.
    exchange::ImportReport again;
    exchange::ContactImporter second(store, session);
    ASSERT_EQ(second.Import(tables, AllIds(tables), exchange::ImportDestination::Sim,
                            exchange::kModeAddMissing, progress, again),
              0);
    EXPECT_EQ(again.written, 0);
    EXPECT_EQ(again.skipped, 4);
    EXPECT_EQ(Summary(store), book);
}

TEST_F(ImportE2E, NamesAreCutToTheMemoryTheyGoTo) {
    nlohmann::json sim = SimCells(10);
    sim["textLength"] = 12;
    Start("SGH-C100", {{"SM", sim}, {"ME", {{"cells", nlohmann::json::array()}}}});
    phonebook::QtxFile file;
    file.records = {{1, 1, "555", 129, "Константинопольский", 0, 1}};  // from the phone memory, to the SIM
    exchange::ImportTables tables;
    tables.ReadPhonebookFile(file, session, exchange::ImportDestination::Sim);
    exchange::ContactImporter importer(store, session);
    exchange::ImportReport report;
    ASSERT_EQ(importer.Import(tables, AllIds(tables), exchange::ImportDestination::Sim,
                              exchange::kModeAddMissing, progress, report),
              0);
    EXPECT_TRUE(Errors().empty());
    // 12 characters on an 8-bit handset, 12 bytes of UTF-8 on the others.
    const bool eightBit = session.Model().textEncoding == phone::kEncoding8Bit;
    EXPECT_EQ(Summary(store).at(eightBit ? "SM:Константиноп" : "SM:Конста"),
              (std::set<std::string>{"0:555@3"}));
    EXPECT_EQ(Summary(store), Reload());
}

TEST_F(ImportE2E, UpdateModeOverwritesTheCellTheFileNames) {
    Start("SGH-C100", {{"SM", SimCells(10)}, {"ME", {{"cells", nlohmann::json::array()}}}});
    phonebook::QtxFile file;
    file.records = {{2, 1, "999", 129, "Мама", 2, 0},   // cell 2 is Мама's: overwritten
                    {4, 1, "777", 129, "Мама", 0, 0}};  // cell 4 is Ольга's: a free cell instead
    exchange::ImportTables tables;
    tables.ReadPhonebookFile(file, session);
    exchange::ContactImporter importer(store, session);
    exchange::ImportReport report;
    ASSERT_EQ(importer.Import(tables, AllIds(tables), exchange::ImportDestination::Native,
                              exchange::kModeAddAndUpdate, progress, report),
              0);
    EXPECT_TRUE(Errors().empty());
    const Book book = Summary(store);
    EXPECT_EQ(book.at("SM:Мама"), (std::set<std::string>{"0:111@1", "2:999@2", "0:777@3"}));
    EXPECT_EQ(book.at("SM:Ольга"), (std::set<std::string>{"0:333@4"}));
    EXPECT_EQ(book, Reload());
}

TEST_F(ImportE2E, FullSimStopsWithMessageAndTablesAsThePhoneHasThem) {
    // Five cells, three used: the two free ones take the first two new numbers.
    Start("SGH-C100", {{"SM", SimCells(5)}, {"ME", {{"cells", nlohmann::json::array()}}}});
    exchange::ImportTables tables;
    tables.ReadPhonebookFile(FileForSim(), session);
    exchange::ContactImporter importer(store, session);
    exchange::ImportReport report;
    EXPECT_EQ(importer.Import(tables, AllIds(tables), exchange::ImportDestination::Sim,
                              exchange::kModeAddMissing, progress, report),
              base::rc::kPhoneMemoryFull);
    ASSERT_EQ(Errors(), std::vector<std::string>{texts.Text(238)});
    EXPECT_EQ(report.written, 2);
    const Book book = Summary(store);
    EXPECT_EQ(book.at("SM:Петя"), (std::set<std::string>{"0:555@5"}));
    EXPECT_EQ(book, Reload());
}

TEST_F(ImportE2E, GenerationTwoSplitsARepeatedKindUnderACounter) {
    Start("SGH-E700", {{"SM", {{"cells", nlohmann::json::array()}}},
                       {"ME",
                        {{"size", 50},
                         {"textLength", 14},
                         {"cells",
                          {{{"index", 1},
                            {"name", "Иван"},
                            {"numbers", {{{"kind", 0}, {"number", "+79161110001"}, {"type", 145}}}}}}}}}});
    phonebook::QtxFile file;
    file.records = {{1, 7, "84951110001", 129, "Иванов", 1, 1},
                    {2, 7, "84951110002", 129, "Иванов", 1, 1},
                    {3, 7, "+79031234567", 145, "Иванов", 0, 1},
                    {4, 8, "84957770000", 129, "Константинопольский", 1, 1}};
    exchange::ImportTables tables;
    tables.ReadPhonebookFile(file, session);
    ASSERT_EQ(tables.numbers.size(), 4u);  // both work numbers kept for the split
    exchange::ContactImporter importer(store, session);
    exchange::ImportReport report;
    ASSERT_EQ(importer.Import(tables, AllIds(tables), exchange::ImportDestination::Native,
                              exchange::kModeAddMissing, progress, report),
              0);
    for (const auto& e : Errors()) ADD_FAILURE() << e;
    EXPECT_EQ(report.splits, 1);
    const Book book = Summary(store);
    EXPECT_EQ(book.at("ME:Иванов"), (std::set<std::string>{"1:84951110001@2"}));
    EXPECT_EQ(book.at("ME:Иванов1"), (std::set<std::string>{"1:84951110002@3", "0:+79031234567@3"}));
    // Names are cut to the memory's 14 bytes of UTF-8 when read.
    EXPECT_EQ(book.at("ME:Констан"), (std::set<std::string>{"1:84957770000@4"}));
    EXPECT_EQ(book, Reload());
}

TEST_F(ImportE2E, VCardOfAnotherProgramIntoGenerationTwoPhone) {
    Start("SGH-E700", {{"SM", {{"cells", nlohmann::json::array()}}},
                       {"ME", {{"size", 50}, {"cells", nlohmann::json::array()}}}});
    const QByteArray vcf =
        "BEGIN:VCARD\r\nVERSION:3.0\r\nPRODID:-//Apple Inc.//iPhone OS 17.0//EN\r\n"
        "N:Смирнова;Анна;;;\r\nFN:Анна Смирнова\r\n"
        "item1.TEL;type=CELL;type=VOICE;type=pref:+7 (916) 555-12-34\r\n"
        "TEL;type=HOME;type=VOICE:8 495 555-12-35\r\n"
        "EMAIL;type=INTERNET;type=HOME;type=pref:anna@example.ru\r\n"
        "END:VCARD\r\n"
        "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Doe;John;;;\r\nTEL;TYPE=WORK,FAX:+1 555 0100\r\nEND:VCARD\r\n";
    exchange::ImportTables tables;
    tables.ReadVCards(exchange::ParseVCards(vcf), exchange::ImportDestination::Phone, session);
    exchange::ContactImporter importer(store, session);
    exchange::ImportReport report;
    ASSERT_EQ(importer.Import(tables, AllIds(tables), exchange::ImportDestination::Phone,
                              exchange::kModeAddMissing, progress, report),
              0);
    EXPECT_TRUE(Errors().empty());
    const Book book = Summary(store);
    EXPECT_EQ(book.at("ME:Анна Смирнова"),
              (std::set<std::string>{"0:+79165551234@1", "2:84955551235@1", "3:anna@example.ru@1"}));
    EXPECT_EQ(book.at("ME:Doe John"), (std::set<std::string>{"4:+15550100@2"}));
    EXPECT_EQ(book, Reload());
}

// The command line's export and import, as scripts use them.
TEST_F(ImportE2E, CommandLineImportsAndExports) {
    Start("SGH-C100", {{"SM", SimCells(10)}, {"ME", {{"cells", nlohmann::json::array()}}}});
    link.CloseLink();
    const std::string qtx = dir.filePath("in.qtx").toStdString();
    {
        QFile out(QString::fromStdString(qtx));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(phonebook::SerializeQtx(FileForSim()));
    }
    RunResult run = RunProgram({HD_CLI_PATH, "--port", sim->Path(), "import", "qtx", qtx, "--to", "SM"});
    ASSERT_EQ(run.status, 0) << run.out;
    const auto report = nlohmann::json::parse(run.out);
    EXPECT_EQ(report.at("written"), 3);
    EXPECT_EQ(report.at("skipped"), 1);
    run = RunProgram({HD_CLI_PATH, "--port", sim->Path(), "phonebook", "read", "--memory", "SM"});
    ASSERT_EQ(run.status, 0);
    std::set<std::string> numbers;
    for (const auto& contact : nlohmann::json::parse(run.out))
        for (const auto& n : contact.at("numbers"))
            numbers.insert(contact.at("name").get<std::string>() + ":" + n.at("number").get<std::string>());
    EXPECT_EQ(numbers, (std::set<std::string>{"Мама:111", "Мама:222", "Мама:+79160000001", "Ольга:333",
                                              "Петя:555", "Петя:556"}));

    const std::string folder = dir.filePath("cards/new").toStdString();
    run = RunProgram({HD_CLI_PATH, "export", "vcard", "--out", folder, "--qtx", qtx});
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(nlohmann::json::parse(run.out).size(), 2u);
    const std::string all = dir.filePath("all.vcf").toStdString();
    run = RunProgram({HD_CLI_PATH, "export", "vcf3", "--out", all, "--qtx", qtx});
    ASSERT_EQ(run.status, 0) << run.out;
    QFile written(QString::fromStdString(all));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const auto cards = exchange::ParseVCards(written.readAll());
    ASSERT_EQ(cards.size(), 2u);
    EXPECT_EQ(cards[1].name, QString::fromUtf8("Петя"));
    EXPECT_EQ(cards[1].numbers, (std::vector<exchange::VCardNumber>{{0, "555"}, {2, "556"}}));
}

}  // namespace
}  // namespace hd::test
