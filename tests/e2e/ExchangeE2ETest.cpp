// Importing phonebook files and vCards into the simulated handset: what the tables show afterwards
// must be what the phone holds, whether the phone took every write or ran out of cells.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QTemporaryDir>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>

#include "exchange/ContactImporter.h"
#include "exchange/VCardReader.h"
#include "phone/IdentifyCommands.h"
#include "phonebook/PhonebookLoading.h"
#include "support/PhonebookData.h"
#include "support/SimFixtures.h"
#include "unit/exchange/PythonReader.h"

namespace hd::test {
namespace {

using phonebook::PhonebookStore;

class ImportE2E : public SimSessionTest<> {
  protected:
    // Connects the simulator with the given phonebook, identifies the model and loads the
    // phonebook into `store`, which every import then works on. Summary keys are memory and name;
    // values are kind:number@cell.
    void Start(const char* model, const nlohmann::json& phonebook) {
        ASSERT_NO_FATAL_FAILURE(Connect({"--model", model, "--data", WriteData({{"phonebook", phonebook}})}));
        ASSERT_EQ(phone::IdentifyHandset(session), 0);
        store.connected = true;
        ASSERT_EQ(phonebook::LoadPhonebookFromPhone(store, session, progress), 0);
        store.memoryInfoRead = true;
    }

    // A fresh store reads everything from the phone again, so nothing cached in `store` can make
    // the two summaries agree.
    Book Reload() {
        PhonebookStore fresh;
        fresh.connected = true;
        EXPECT_EQ(phonebook::LoadPhonebookFromPhone(fresh, session, progress), 0);
        return Summary(fresh);
    }
    // Imports every contact of `tables` as the wizard does.
    base::ResultCode ImportAll(const exchange::ImportTables& tables, exchange::ImportDestination destination,
                               int mode, exchange::ImportReport& report) {
        // A new importer is made on each call over the same store, so a later call sees what an
        // earlier one wrote.
        exchange::ContactImporter importer(store, session);
        return importer.Import(tables, AllIds(tables), destination, mode, progress, report);
    }
    // Every contact id of the tables, in table order.
    std::vector<int> AllIds(const exchange::ImportTables& tables) const {
        std::vector<int> ids;
        for (const auto& c : tables.contacts) ids.push_back(c.id);
        return ids;
    }
    // Only prompts with the error icon count; information prompts are ignored.
    std::vector<std::string> Errors() const {
        std::vector<std::string> out;
        for (const auto& m : prompter.shown)
            if (m.icon == base::MessageIcon::Error) out.push_back(m.text);
        return out;
    }

    PhonebookStore store;
};

// Cells 1, 2 and 4 are used and cell 3 is free. Cells 1 and 2 carry the same name, so they read as
// one contact with numbers of kinds 0 and 2.
nlohmann::json SimCells(int size) {
    return {{"size", size},
            {"kindField", true},
            {"cells",
             {{{"index", 1}, {"name", "Мама"}, {"number", "111"}, {"type", 129}, {"kind", 0}},
              {{"index", 2}, {"name", "Мама"}, {"number", "222"}, {"type", 129}, {"kind", 2}},
              {{"index", 4}, {"name", "Ольга"}, {"number", "333"}, {"type", 129}, {"kind", 0}}}}};
}

// Four records over two contacts: one number the SIM already holds, one new number for the
// existing contact, and two numbers of a new contact.
phonebook::QtxFile FileForSim() {
    phonebook::QtxFile file;
    file.records = {{1, 1, "111", 129, "Мама", 0, 0},           // already there: skipped
                    {2, 1, "+79160000001", 145, "Мама", 1, 0},  // new number of an existing contact
                    {3, 2, "555", 129, "Петя", 0, 0},           // a new contact
                    {4, 2, "556", 129, "Петя", 2, 0}};
    return file;
}

// The existing number is skipped and the new number of the existing contact takes free cell 3. The
// new contact's two numbers go to cells 5 and 6, past the used cell 4.
TEST_F(ImportE2E, PhonebookFileIntoSimSkipsExistingNumbers) {
    Start("SGH-C100", {{"SM", SimCells(10)}, {"ME", {{"cells", nlohmann::json::array()}}}});
    exchange::ImportTables tables;
    tables.ReadPhonebookFile(FileForSim(), session);
    exchange::ImportReport report;
    ASSERT_EQ(ImportAll(tables, exchange::ImportDestination::Sim, exchange::kModeAddMissing, report), 0);
    EXPECT_TRUE(Errors().empty());
    EXPECT_EQ(report.skipped, 1);
    EXPECT_EQ(report.written, 3);
    const Book book = Summary(store);
    EXPECT_EQ(book.at("SM:Мама"), (std::set<std::string>{"0:111@1", "2:222@2", "1:+79160000001@3"}));
    EXPECT_EQ(book.at("SM:Петя"), (std::set<std::string>{"0:555@5", "2:556@6"}));
    EXPECT_EQ(book, Reload());

    // The same file again adds nothing.
    exchange::ImportReport again;
    // A second importer over the updated store finds every record already present: four skipped,
    // none written.
    exchange::ContactImporter second(store, session);
    ASSERT_EQ(second.Import(tables, AllIds(tables), exchange::ImportDestination::Sim,
                            exchange::kModeAddMissing, progress, again),
              0);
    EXPECT_EQ(again.written, 0);
    EXPECT_EQ(again.skipped, 4);
    EXPECT_EQ(Summary(store), book);
}

// The SIM keeps 12 units of text, and the 19-letter name is cut when the file is read for the SIM
// destination.
TEST_F(ImportE2E, NamesAreCutToTheMemoryTheyGoTo) {
    nlohmann::json sim = SimCells(10);
    sim["textLength"] = 12;
    Start("SGH-C100", {{"SM", sim}, {"ME", {{"cells", nlohmann::json::array()}}}});
    phonebook::QtxFile file;
    file.records = {{1, 1, "555", 129, "Константинопольский", 0, 1}};  // from the phone memory, to the SIM
    exchange::ImportTables tables;
    tables.ReadPhonebookFile(file, session, exchange::ImportDestination::Sim);
    exchange::ImportReport report;
    ASSERT_EQ(ImportAll(tables, exchange::ImportDestination::Sim, exchange::kModeAddMissing, report), 0);
    EXPECT_TRUE(Errors().empty());
    // 12 characters on an 8-bit handset, 12 bytes of UTF-8 on the others.
    const bool eightBit = session.Model().textEncoding == phone::kEncoding8Bit;
    // Twelve letters give "Константиноп"; twelve bytes of UTF-8 at two bytes per Cyrillic letter
    // give the six-letter "Конста". The number goes to cell 3, the first free one.
    EXPECT_EQ(Summary(store).at(eightBit ? "SM:Константиноп" : "SM:Конста"),
              (std::set<std::string>{"0:555@3"}));
    EXPECT_EQ(Summary(store), Reload());
}

// In update mode, a record naming a cell of the same contact overwrites that cell. A record naming
// another contact's cell goes to a free cell and leaves that cell alone.
TEST_F(ImportE2E, UpdateModeOverwritesTheCellTheFileNames) {
    Start("SGH-C100", {{"SM", SimCells(10)}, {"ME", {{"cells", nlohmann::json::array()}}}});
    phonebook::QtxFile file;
    file.records = {{2, 1, "999", 129, "Мама", 2, 0},   // cell 2 is Мама's: overwritten
                    {4, 1, "777", 129, "Мама", 0, 0}};  // cell 4 is Ольга's: a free cell instead
    exchange::ImportTables tables;
    tables.ReadPhonebookFile(file, session);
    exchange::ImportReport report;
    ASSERT_EQ(ImportAll(tables, exchange::ImportDestination::Native, exchange::kModeAddAndUpdate, report), 0);
    EXPECT_TRUE(Errors().empty());
    const Book book = Summary(store);
    // Cell 3 was the free one, so it takes the record that could not use cell 4.
    EXPECT_EQ(book.at("SM:Мама"), (std::set<std::string>{"0:111@1", "2:999@2", "0:777@3"}));
    EXPECT_EQ(book.at("SM:Ольга"), (std::set<std::string>{"0:333@4"}));
    EXPECT_EQ(book, Reload());
}

TEST_F(ImportE2E, FullSimStopsWithMessageAndTablesAsThePhoneHasThem) {
    // Five cells, three used: the two free ones take the first two new numbers.
    Start("SGH-C100", {{"SM", SimCells(5)}, {"ME", {{"cells", nlohmann::json::array()}}}});
    exchange::ImportTables tables;
    tables.ReadPhonebookFile(FileForSim(), session);
    exchange::ImportReport report;
    // The third write finds no free cell: the import stops with kPhoneMemoryFull and one error
    // prompt.
    EXPECT_EQ(ImportAll(tables, exchange::ImportDestination::Sim, exchange::kModeAddMissing, report),
              base::rc::kPhoneMemoryFull);
    ASSERT_EQ(Errors(), std::vector<std::string>{texts.Text(238)});
    EXPECT_EQ(report.written, 2);
    const Book book = Summary(store);
    // Of the new contact, only the number the phone took is in the tables; the second one is
    // absent there as on the phone.
    EXPECT_EQ(book.at("SM:Петя"), (std::set<std::string>{"0:555@5"}));
    EXPECT_EQ(book, Reload());
}

// Cell 1 already holds a contact. The file's contact has two numbers of kind 1, which one entry
// cannot hold together, so the second goes, with the mobile, into a further entry named with a
// counter suffix. The first work number lands in cell 2 under the plain name, and the others in
// cell 3 under the name with "1" appended.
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
    exchange::ImportReport report;
    ASSERT_EQ(ImportAll(tables, exchange::ImportDestination::Native, exchange::kModeAddMissing, report), 0);
    for (const auto& e : Errors()) ADD_FAILURE() << e;
    EXPECT_EQ(report.splits, 1);
    const Book book = Summary(store);
    EXPECT_EQ(book.at("ME:Иванов"), (std::set<std::string>{"1:84951110001@2"}));
    EXPECT_EQ(book.at("ME:Иванов1"), (std::set<std::string>{"1:84951110002@3", "0:+79031234567@3"}));
    // Names are cut to the memory's 14 bytes of UTF-8 when read.
    EXPECT_EQ(book.at("ME:Констан"), (std::set<std::string>{"1:84957770000@4"}));
    EXPECT_EQ(book, Reload());
}

// A card written by another program, with a group prefix, repeated type parameters and punctuation
// inside numbers. Numbers keep only digits and '+': "+7 (916) 555-12-34" is stored as
// "+79165551234".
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
    exchange::ImportReport report;
    ASSERT_EQ(ImportAll(tables, exchange::ImportDestination::Phone, exchange::kModeAddMissing, report), 0);
    EXPECT_TRUE(Errors().empty());
    const Book book = Summary(store);
    EXPECT_EQ(book.at("ME:Анна Смирнова"),
              (std::set<std::string>{"0:+79165551234@1", "2:84955551235@1", "3:anna@example.ru@1"}));
    // The second card has no FN, so its name is built from N as family name, then given name. Its
    // WORK,FAX number arrives as kind 4.
    EXPECT_EQ(book.at("ME:Doe John"), (std::set<std::string>{"4:+15550100@2"}));
    EXPECT_EQ(book, Reload());
}

// Generation 2, "add missing": the new numbers join the phone's contact of that name in its own
// cell; a kind the cell already holds goes into a further entry as before.
TEST_F(ImportE2E, GenerationTwoAddsToTheContactOfTheSameName) {
    Start("SGH-E700", {{"SM", {{"cells", nlohmann::json::array()}}},
                       {"ME",
                        {{"size", 50},
                         {"cells",
                          {{{"index", 1},
                            {"name", "Иван"},
                            {"numbers", {{{"kind", 0}, {"number", "+79161110001"}, {"type", 145}}}}}}}}}});
    const QByteArray vcf =
        "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Иван\r\nTEL;TYPE=CELL:+79161110001\r\n"
        "TEL;TYPE=HOME:84951112233\r\nEMAIL:ivan@example.ru\r\nEND:VCARD\r\n";
    exchange::ImportTables tables;
    tables.ReadVCards(exchange::ParseVCards(vcf), exchange::ImportDestination::Phone, session);
    exchange::ImportReport report;
    ASSERT_EQ(ImportAll(tables, exchange::ImportDestination::Phone, exchange::kModeAddMissing, report), 0);
    EXPECT_TRUE(Errors().empty());
    // The mobile number the cell already holds is skipped. The home number and the e-mail address
    // join cell 1 instead of making a new entry.
    EXPECT_EQ(report.written, 2);
    EXPECT_EQ(report.skipped, 1);
    const Book book = Summary(store);
    EXPECT_EQ(book, (Book{{"ME:Иван", {"0:+79161110001@1", "2:84951112233@1", "3:ivan@example.ru@1"}}}));
    EXPECT_EQ(book, Reload());
}

// Stops once `contacts` contacts are done.
class AbortAfter final : public base::Progress {
  public:
    // The limit counts finished contacts, as the second argument to SetBar reports them.
    explicit AbortAfter(int contacts) : m_contacts(contacts) {}
    void SetLabels(const std::string&, const std::string&) override {}
    void SetBar(int, int done) override { m_done = done; }
    // Turns true once the count last passed to SetBar reaches the limit; labels are ignored.
    bool AbortRequested() override { return m_done >= m_contacts; }

  private:
    int m_contacts;
    int m_done = 0;
};

TEST_F(ImportE2E, AbortIsNoFinishAndSaysWhatWasWritten) {
    Start("SGH-C100", {{"SM", SimCells(10)}, {"ME", {{"cells", nlohmann::json::array()}}}});
    exchange::ImportTables tables;
    tables.ReadPhonebookFile(FileForSim(), session);
    exchange::ContactImporter importer(store, session);
    exchange::ImportReport report;
    AbortAfter abort(1);
    // An abort is not an error: the result is still 0, and report.aborted says the import stopped
    // early.
    ASSERT_EQ(importer.Import(tables, AllIds(tables), exchange::ImportDestination::Sim,
                              exchange::kModeAddMissing, abort, report),
              0);
    EXPECT_TRUE(report.aborted);
    EXPECT_EQ(report.written, 1);  // Мама's new number; Петя never started
    EXPECT_EQ(Summary(store).count("SM:Петя"), 0u);
    // The tables and the phone agree on the partial result: only the first contact's new number
    // was added.
    EXPECT_EQ(Summary(store), Reload());
}

// The handset falls silent while a free cell is looked for: the import ends with the link's
// failure, not with "memory full".
using ImportFreeCellE2E = SimSessionTest<>;
TEST_F(ImportFreeCellE2E, SilentHandsetIsNoFullMemory) {
    // The simulator stops answering +CPBR, the phonebook read command, so the search for a free
    // cell gets no reply.
    ASSERT_NO_FATAL_FAILURE(Connect({"--model", "SGH-C100", "--data",
                                     WriteData({{"phonebook", {{"SM", SimCells(10)}}}}), "--silent-on", "+CPBR"}));
    ASSERT_EQ(phone::IdentifyHandset(session), 0);
    PhonebookStore store;
    store.connected = true;
    store.memoryInfoRead = true;
    // The store is never loaded from the silent phone, so the memory figures are set by hand and
    // marked as read.
    session.phonebookInfo[phone::kMemorySim] = {1, 10, 20, 14};
    exchange::ImportTables tables;
    tables.ReadPhonebookFile(FileForSim(), session);
    exchange::ContactImporter importer(store, session);
    exchange::ImportReport report;
    const base::ResultCode result = importer.Import(tables, {2}, exchange::ImportDestination::Sim,
                                                    exchange::kModeAddMissing, progress, report);
    link.CloseLink();
    // The result must be a failure, but not kPhoneMemoryFull: a phone that gives no answer is not
    // a full memory.
    EXPECT_NE(result, base::rc::kOk);
    EXPECT_NE(result, base::rc::kPhoneMemoryFull);
    EXPECT_EQ(report.written, 0);
    // The full-memory message must not be shown either.
    for (const auto& m : prompter.shown) EXPECT_NE(m.text, texts.Text(238));
    // Nothing unconfirmed by the phone reaches the tables.
    EXPECT_EQ(store.contacts.Count(), 0);
}

// The command line's export and import, as scripts use them.
TEST_F(ImportE2E, CommandLineImportsAndExports) {
    Start("SGH-C100", {{"SM", SimCells(10)}, {"ME", {{"cells", nlohmann::json::array()}}}});
    link.CloseLink();
    const std::string qtx = dir.filePath("in.qtx").toStdString();
    {
        QFile out(QString::fromStdString(qtx));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        // The file holds the same records as FileForSim, for the command line to read.
        out.write(phonebook::SerializeQtx(FileForSim()));
    }
    // Same outcome as the in-process import: three written, one skipped.
    RunResult run = Cli({"import", "qtx", qtx, "--to", "SM"});
    ASSERT_EQ(run.status, 0) << run.out;
    const auto report = nlohmann::json::parse(run.out);
    EXPECT_EQ(report.at("written"), 3);
    EXPECT_EQ(report.at("skipped"), 1);
    // Reading SM lists the numbers that were there before alongside the imported ones.
    run = Cli({"phonebook", "read", "--memory", "SM"});
    ASSERT_EQ(run.status, 0);
    std::set<std::string> numbers;
    for (const auto& contact : nlohmann::json::parse(run.out))
        for (const auto& n : contact.at("numbers"))
            numbers.insert(contact.at("name").get<std::string>() + ":" + n.at("number").get<std::string>());
    EXPECT_EQ(numbers, (std::set<std::string>{"Мама:111", "Мама:222", "Мама:+79160000001", "Ольга:333",
                                              "Петя:555", "Петя:556"}));

    // The folder's parent does not exist yet; the export still succeeds and reports two cards, one
    // for each contact of the file.
    const std::string folder = dir.filePath("cards/new").toStdString();
    run = RunProgram({HD_CLI_PATH, "export", "vcard", "--out", folder, "--qtx", qtx});
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(nlohmann::json::parse(run.out).size(), 2u);
    const std::string all = dir.filePath("all.vcf").toStdString();
    // vcf3 puts both contacts into one file. ParseVCards reads it back, and the second card holds
    // the new contact's numbers with kinds 0 and 2.
    run = RunProgram({HD_CLI_PATH, "export", "vcf3", "--out", all, "--qtx", qtx});
    ASSERT_EQ(run.status, 0) << run.out;
    QFile written(QString::fromStdString(all));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const auto cards = exchange::ParseVCards(written.readAll());
    ASSERT_EQ(cards.size(), 2u);
    EXPECT_EQ(cards[1].name, QString::fromUtf8("Петя"));
    EXPECT_EQ(cards[1].numbers, (std::vector<exchange::VCardNumber>{{0, "555"}, {2, "556"}}));
}

// --- The command line's import of the files people have today -------------------------------

// "name" -> {"kind:number"} of one memory, as `phonebook read` lists it.
using Listing = std::map<std::string, std::set<std::string>>;

class CliImportE2E : public SimCliTest<> {
  protected:
    // Each Cli call is a separate command-line run against the simulator started here; `faults`
    // are extra simulator arguments appended after the data file.
    void Start(const char* model, const nlohmann::json& phonebook, std::vector<std::string> faults = {}) {
        std::vector<std::string> args{"--model", model, "--data", WriteData({{"phonebook", phonebook}})};
        args.insert(args.end(), faults.begin(), faults.end());
        ASSERT_NO_FATAL_FAILURE(StartSim(args));
    }
    Listing Read(const char* memory) {
        const RunResult run = Cli({"phonebook", "read", "--memory", memory});
        EXPECT_EQ(run.status, 0) << run.err;
        Listing out;
        // Numbers are gathered per name as "kind:number", so several entries with one name merge
        // into one set.
        for (const auto& contact : nlohmann::json::parse(run.out)) {
            auto& numbers = out[contact.at("name").get<std::string>()];
            for (const auto& n : contact.at("numbers"))
                numbers.insert(std::to_string(n.at("kind").get<int>()) + ":" +
                               n.at("number").get<std::string>());
        }
        return out;
    }
    // "contact|field|reason" of every value the import named as left out or changed.
    static std::set<std::string> Dropped(const nlohmann::json& report) {
        std::set<std::string> out;
        for (const auto& d : report.at("dropped"))
            out.insert(d.at("contact").get<std::string>() + "|" + d.at("field").get<std::string>() + "|" +
                       d.at("reason").get<std::string>());
        return out;
    }
    // Writes into the temporary directory and returns the path for the command line to read.
    std::string Write(const char* name, const QByteArray& data) {
        const QString path = dir.filePath(QString::fromUtf8(name));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(data);
        return path.toStdString();
    }
};

// Both memories start empty; ME has a text length of 30.
const nlohmann::json kEmptyGeneration2 = {
    {"SM", {{"size", 20}, {"cells", nlohmann::json::array()}}},
    {"ME", {{"size", 50}, {"textLength", 30}, {"cells", nlohmann::json::array()}}}};
// This layout sets kindField on both memories and gives no text length.
const nlohmann::json kEmptyGeneration1 = {
    {"SM", {{"size", 20}, {"kindField", true}, {"cells", nlohmann::json::array()}}},
    {"ME", {{"size", 50}, {"kindField", true}, {"cells", nlohmann::json::array()}}}};

// Fixtures are read from the source tree, not from the build directory.
std::string Fixture(const char* name) {
    return std::string(HD_SOURCE_DIR) + "/tests/e2e/fixtures/" + name;
}

// Files as an Android phone, a Google Contacts export and a Thunderbird address book write
// them: every number arrives as written (with '+', '*' and '#'), and everything the phonebook
// has no place for is named in "dropped".
TEST_F(CliImportE2E, FilesOfTodaysAddressBooksComeInWhole) {
    // All three files go into the same memory. `expected` gathers the contacts of each file, so
    // the final read must show all of them together, with none merged or lost.
    Start("SGH-E700", kEmptyGeneration2);
    struct Case {
        const char* file;
        Listing numbers;
        std::set<std::string> dropped;
    };
    const Case cases[] = {
        {"android-contacts.vcf",
         {{"Анна Смирнова", {"0:+79165551234", "2:84955551235", "1:+74957770000", "3:anna@example.ru"}},
          {"Balance", {"0:*100#"}},
          {"Jörg Müller", {"0:+491701234567", "4:+49301234568", "6:https://example.de/jm"}}},
         {"Анна Смирнова|PHOTO|not kept by the phone", "Jörg Müller|X-ANDROID-CUSTOM|not kept by the phone"}},
        {"google-contacts.vcf",
         {{"Пётр Иванов",
           {"0:+79031234567", "2:+74951234567", "1:+15550100", "3:petr@example.com", "6:https://example.com/petr"}},
          {"John Doe", {"0:5550100199"}}},
         {"Пётр Иванов|TEL|extension kept apart, not dialled", "Пётр Иванов|NOTE|not kept by the phone",
          "Пётр Иванов|CATEGORIES|not kept by the phone", "John Doe|ORG|not kept by the phone",
          "John Doe|PHOTO|not kept by the phone", "John Doe|CATEGORIES|not kept by the phone"}},
        {"thunderbird-addressbook.vcf",
         {{"Katrin Schmidt", {"3:katrin@example.de", "0:+491701234567", "1:+49305550100", "2:0305550101"}}},
         {"Katrin Schmidt|TEL|extension kept apart, not dialled",
          "Katrin Schmidt|ADR|not kept by the phone"}},
    };
    Listing expected;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const RunResult run = Cli({"import", "vcf", Fixture(c.file), "--to", "ME"});
        ASSERT_EQ(run.status, 0) << run.err;
        const auto report = nlohmann::json::parse(run.out);
        // No contact may fail, and "dropped" must name exactly the listed contact, field and
        // reason triples.
        EXPECT_EQ(report.at("failed"), 0);
        EXPECT_EQ(Dropped(report), c.dropped);
        expected.insert(c.numbers.begin(), c.numbers.end());
    }
    EXPECT_EQ(Read("ME"), expected);
    // Birthdays and anniversaries went to the organizer, which keeps them on this model; a second
    // import of the file makes no second one.
    auto dates = [&] {
        // Organizer entries as "kind|date|text", so order does not matter.
        std::set<std::string> out;
        const RunResult read = Cli({"organizer", "read"});
        EXPECT_EQ(read.status, 0) << read.err;
        for (const auto& item : nlohmann::json::parse(read.out))
            out.insert(std::to_string(item.at("kind").get<int>()) + "|" + item.at("date").get<std::string>() +
                       "|" + item.at("text").get<std::string>());
        return out;
    };
    const std::set<std::string> expectedDates{"2|1980-05-17|Пётр Иванов",
                                              "2|2010-06-12|Katrin Schmidt (годовщина)"};
    EXPECT_EQ(dates(), expectedDates);
    // A second import of the same file replaces its one organizer entry instead of adding a new
    // one, so the set stays the same.
    const RunResult again = Cli({"import", "vcf", Fixture("google-contacts.vcf"), "--to", "ME"});
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(nlohmann::json::parse(again.out).at("organizer").at("replaced"), 1);
    EXPECT_EQ(dates(), expectedDates);
    // And back out: the one vCard 3.0 file carries them, read by vobject.
    const std::string all = dir.filePath("all.vcf").toStdString();
    const RunResult exported = Cli({"export", "vcf3", "--out", all});
    ASSERT_EQ(exported.status, 0) << exported.err;
    // vobject, an independent reader, takes BDAY and X-ANNIVERSARY from the exported file. The
    // anniversary key gets " +" to keep it apart from a birthday under the same name.
    const char* code = R"(
import json, sys, vobject
out = {}
for card in vobject.readComponents(open(sys.argv[1], encoding='utf-8').read()):
    if hasattr(card, 'bday'):
        out[card.fn.value] = card.bday.value
    if hasattr(card, 'x_anniversary'):
        out[card.fn.value + ' +'] = card.x_anniversary.value
print(json.dumps(out))
)";
    QString errors;
    const QJsonDocument doc = RunPythonJson(QString::fromUtf8(code), {QString::fromStdString(all)}, &errors);
    ASSERT_TRUE(doc.isObject()) << errors.toStdString();
    EXPECT_EQ(doc.object().value(QString::fromUtf8("Пётр Иванов")).toString(), "1980-05-17");
    EXPECT_EQ(doc.object().value("Katrin Schmidt +").toString(), "2010-06-12");
}

// A generation-1 phone has no fax or web address, a SIM cell no e-mail address: those are left
// out and named, never written as dialling numbers.
TEST_F(CliImportE2E, WhatAMemoryCannotHoldIsNamedNotWritten) {
    // This model has an 8-bit character set and kind fields in both memories.
    Start("SGH-C100", kEmptyGeneration1);
    RunResult run = Cli({"import", "vcf", Fixture("android-contacts.vcf"), "--to", "ME"});
    ASSERT_EQ(run.status, 0) << run.err;
    auto report = nlohmann::json::parse(run.out);
    // The 8-bit character set has no "ö": the name changes, and says so.
    EXPECT_EQ(Dropped(report), (std::set<std::string>{"Анна Смирнова|PHOTO|not kept by the phone",
                                                      "Jörg Müller|name|changed to the phone's character set",
                                                      "Jörg Müller|TEL;FAX|this memory keeps no such kind",
                                                      "Jörg Müller|URL|this memory keeps no such kind",
                                                      "Jörg Müller|X-ANDROID-CUSTOM|not kept by the phone"}));
    bool found = false;
    // The contact is found by its mobile number because its name was changed. That entry must hold
    // only the mobile, without the fax or the web address.
    for (const auto& [name, numbers] : Read("ME"))
        if (numbers.count("0:+491701234567")) {
            found = true;
            EXPECT_EQ(numbers, (std::set<std::string>{"0:+491701234567"})) << name;
        }
    EXPECT_TRUE(found);

    run = Cli({"import", "vcf", Fixture("google-contacts.vcf"), "--to", "SM"});
    ASSERT_EQ(run.status, 0) << run.err;
    report = nlohmann::json::parse(run.out);
    const std::set<std::string> dropped = Dropped(report);
    EXPECT_TRUE(dropped.count("Пётр Иванов|EMAIL|this memory keeps no such kind")) << run.out;
    EXPECT_TRUE(dropped.count("Пётр Иванов|URL|this memory keeps no such kind")) << run.out;
    // No SIM entry may hold an '@', so no e-mail address went in as a dialling number.
    for (const auto& [name, numbers] : Read("SM"))
        for (const std::string& n : numbers) EXPECT_EQ(n.find('@'), std::string::npos) << name << " " << n;

    // The phonebook file's e-mail addresses do not go into SIM cells either.
    phonebook::QtxFile file;
    file.records = {{1, 9, "ivan@example.ru", 129, "Иван", 3, 1}, {2, 9, "+79160000009", 145, "Иван", 0, 1}};
    run = Cli({"import", "qtx", Write("mail.qtx", phonebook::SerializeQtx(file)), "--to", "SM"});
    ASSERT_EQ(run.status, 0) << run.err;
    report = nlohmann::json::parse(run.out);
    // Only the mobile is written; the e-mail record is reported under EMAIL.
    EXPECT_EQ(report.at("written"), 1);
    EXPECT_EQ(Dropped(report), (std::set<std::string>{"Иван|EMAIL|this memory keeps no such kind"}));
    EXPECT_EQ(Read("SM").at("Иван"), (std::set<std::string>{"0:+79160000009"}));
}

// The system code page has no "ë" or "李": the native-charset files say which contacts they
// changed, and --strict refuses before writing anything.
TEST_F(CliImportE2E, NativeCharsetExportNamesWhatItChanged) {
    // Two contacts, one of them with characters outside the system code page.
    Start(
        "SGH-E700",
        {{"SM", {{"cells", nlohmann::json::array()}}},
         {"ME",
          {{"size", 50},
           {"cells",
            {{{"index", 1}, {"name", "Анна"}, {"numbers", {{{"kind", 0}, {"number", "111"}, {"type", 129}}}}},
             {{"index", 2},
              {"name", "Zoë 李"},
              {"numbers", {{{"kind", 0}, {"number", "222"}, {"type", 129}}}}}}}}}});
    const std::string strictFolder = dir.filePath("strict").toStdString();
    // With --strict the export fails, names the contact on stderr, and leaves the folder absent or
    // without files.
    RunResult run = Cli({"export", "vcard", "--out", strictFolder, "--charset", "native", "--strict"});
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.err.find("Zoë 李"), std::string::npos) << run.err;
    EXPECT_TRUE(!QDir(QString::fromStdString(strictFolder)).exists() ||
                QDir(QString::fromStdString(strictFolder)).isEmpty(QDir::Files));
    // Without --strict both cards are written, and stderr names only the contact whose name
    // changed.
    run = Cli({"export", "vcard", "--out", dir.filePath("cards").toStdString(), "--charset", "native"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(nlohmann::json::parse(run.out).size(), 2u);
    EXPECT_NE(run.err.find("Zoë 李"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("Анна"), std::string::npos) << run.err;
}

// A byte-order mark and a card cut off at the end: the first card with all its numbers comes in,
// the cut one is named.
TEST_F(CliImportE2E, ByteOrderMarkAndCutOffCard) {
    Start("SGH-E700", kEmptyGeneration2);
    // The file starts with a UTF-8 byte-order mark, and the second card has no END:VCARD.
    const QByteArray data =
        QByteArray("\xEF\xBB\xBF") +
        "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:First\r\nTEL;TYPE=CELL:+111\r\nTEL;TYPE=HOME:222\r\n"
        "END:VCARD\r\nBEGIN:VCARD\r\nVERSION:3.0\r\nFN:Second\r\nTEL;TYPE=CELL:333\r\n";
    const RunResult run = Cli({"import", "vcf", Write("cut.vcf", data), "--to", "ME"});
    ASSERT_EQ(run.status, 0) << run.err;
    const auto report = nlohmann::json::parse(run.out);
    // written counts the first card's two numbers. The cut card is reported under the field END,
    // and none of it is written.
    EXPECT_EQ(report.at("written"), 2);
    EXPECT_EQ(Dropped(report), (std::set<std::string>{"Second|END|card cut off before END:VCARD"}));
    EXPECT_EQ(Read("ME"), (Listing{{"First", {"0:+111", "2:222"}}}));
}

}  // namespace
}  // namespace hd::test
