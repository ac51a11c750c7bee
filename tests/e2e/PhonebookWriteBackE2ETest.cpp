// Phonebook write-back against the simulator when the handset refuses or the data is awkward:
// contacts spread over several cells, refused and half-done writes, Cancel, number kinds per
// memory, texts a handset could not read back, and a selection that fails during a rename.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <algorithm>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>

#include "phone/IdentifyCommands.h"
#include "phone/PhonebookCommands.h"
#include "phonebook/ContactEditor.h"
#include "phonebook/PhonebookEditing.h"
#include "phonebook/PhonebookLoading.h"
#include "support/SimFixtures.h"

namespace hd::test {
namespace {

using nlohmann::json;
using phonebook::PhonebookStore;

// memory:name -> the contact's numbers as "kind:number", sorted; the cells are left out where
// a rewrite may choose other ones.
using Book = std::map<std::string, std::multiset<std::string>>;

Book Summary(const PhonebookStore& store) {
    Book book;
    for (const auto& contact : store.contacts.Rows()) {
        auto& numbers = book[(contact.mediaType == 1 ? "ME:" : "SM:") + contact.name.toStdString()];
        for (const int row : store.numbers.RowsOf(contact.id)) {
            const auto& n = store.numbers.At(row);
            numbers.insert(std::to_string(n.type) + ":" + n.num.toStdString());
        }
    }
    return book;
}

// Every number row's cell as the phone would give it back: "memory:cell:kind:number".
std::multiset<std::string> Cells(const PhonebookStore& store) {
    std::multiset<std::string> cells;
    for (const auto& n : store.numbers.Rows())
        cells.insert(std::to_string(n.mediaType) + ":" + std::to_string(n.index) + ":" +
                     std::to_string(n.type) + ":" + n.num.toStdString());
    return cells;
}

json Cell(int index, const char* name, std::vector<json> numbers) {
    return {{"index", index}, {"name", name}, {"numbers", numbers}};
}
json Number(int kind, const char* number) {
    return {{"kind", kind}, {"number", number}, {"type", number[0] == '+' ? 145 : 129}};
}
json Classic(int index, const char* name, int kind, const char* number) {
    return {{"index", index},
            {"name", name},
            {"kind", kind},
            {"number", number},
            {"type", number[0] == '+' ? 145 : 129}};
}

// The last line of stderr: where the command line puts its error object.
json LastJson(const std::string& err) {
    std::string text = err;
    while (!text.empty() && text.back() == '\n') text.pop_back();
    const auto start = text.rfind('\n');
    return json::parse(start == std::string::npos ? text : text.substr(start + 1));
}

class WriteBack : public SimSessionTest<> {
  protected:
    // Starts the simulator with this phonebook and loads both memories.
    void Start(const char* model, const json& phonebook, std::vector<std::string> options = {}) {
        ASSERT_TRUE(dir.isValid());
        dataPath = WriteData({{"phonebook", phonebook}});
        options.insert(options.begin(), {"--model", model, "--data", dataPath});
        ASSERT_NO_FATAL_FAILURE(Connect(options));
        ASSERT_EQ(phone::IdentifyHandset(session), 0);
        store.connected = true;
        ASSERT_EQ(phonebook::LoadPhonebookFromPhone(store, session, progress), 0);
        loaded = Summary(store);
        loadedCells = Cells(store);
    }

    // What the handset holds now, read into fresh tables.
    struct Snapshot {
        Book book;
        std::multiset<std::string> cells;
    };
    // Another session on the same link (with its own prompter) that knows the handset as
    // `session` does.
    void LikeSession(phone::Session& other) const {
        other.handsetModel = session.handsetModel;
        other.handsetGeneration = session.handsetGeneration;
        other.phonebookInfo = session.phonebookInfo;
        other.numberTypesSupported = session.numberTypesSupported;
    }

    Snapshot Reload() {
        PhonebookStore fresh;
        fresh.connected = true;
        EXPECT_EQ(phonebook::LoadPhonebookFromPhone(fresh, session, progress), 0);
        return {Summary(fresh), Cells(fresh)};
    }
    int IdOf(int memory, const char* name) const {
        const int row = store.contacts.FindByName(memory, QString::fromUtf8(name));
        return row >= 0 ? store.contacts.At(row).id : -1;
    }
    int RowOf(const char* number) const { return store.numbers.FindByNumber(QString::fromUtf8(number)); }
    std::vector<std::string> Errors() const {
        std::vector<std::string> errors;
        for (const auto& m : prompter.shown)
            if (m.icon == base::MessageIcon::Error) errors.push_back(m.text);
        return errors;
    }
    // The tables say what the phone holds, cell for cell.
    void ExpectTablesMatchPhone() {
        const Snapshot phone = Reload();
        EXPECT_EQ(Summary(store), phone.book);
        EXPECT_EQ(Cells(store), phone.cells);
        for (const auto& contact : store.contacts.Rows())
            EXPECT_GE(contact.index, 0) << contact.name.toStdString();
    }

    std::string dataPath;
    PhonebookStore store;
    Book loaded;
    std::multiset<std::string> loadedCells;
};

// Two generation-2 cells of one name load as one contact with two mobile numbers. OK writes each
// cell with its own numbers (one mobile each); delete removes both cells.
TEST_F(WriteBack, ContactOfTwoCellsIsEditedAndDeletedWhole) {
    Start("SGH-E700", {{"ME",
                        {{"cells",
                          {Cell(1, "Иван", {Number(0, "+79160000001"), Number(2, "84950000001")}),
                           Cell(2, "Иван", {Number(0, "+79160000002")})}}}},
                       {"SM", {{"cells", json::array()}}}});
    ASSERT_EQ(loaded.at("ME:Иван").size(), 3u);
    phonebook::ContactEditor editor(store, session);
    ASSERT_EQ(editor.BeginEdit(IdOf(1, "Иван")), 0);
    const int second = RowOf("+79160000002");
    editor.TakeNumber(second);
    ASSERT_TRUE(editor.UpdateNumber("+79169999999", 0, "", "Иван"));
    QString name = "Иван";
    ASSERT_TRUE(editor.Close(true, name));
    EXPECT_TRUE(Errors().empty());

    EXPECT_EQ(Reload().book.at("ME:Иван"),
              (std::multiset<std::string>{"0:+79160000001", "0:+79169999999", "2:84950000001"}));
    ExpectTablesMatchPhone();

    ASSERT_EQ(phonebook::DeleteContacts(store, session, {IdOf(1, "Иван")}, progress), 0);
    EXPECT_TRUE(Errors().empty());
    EXPECT_EQ(Reload().book.count("ME:Иван"), 0u);
    ExpectTablesMatchPhone();
}

struct FullSimCase {
    const char* label;
    const char* model;
    std::vector<std::string> options;
    int simSize;
    int result;
};
void PrintTo(const FullSimCase& c, std::ostream* os) {
    *os << c.label;
}

class MoveToFullSim : public WriteBack, public ::testing::WithParamInterface<FullSimCase> {};

// A move that cannot finish: no number is lost, the tables match the phone, and no contact is
// left without a cell.
TEST_P(MoveToFullSim, KeepsThePhoneContactWhole) {
    const auto& c = GetParam();
    const bool gen2 = std::string(c.model) == "SGH-E700";
    const json me =
        gen2 ? json::array(
                   {Cell(1, "Иван",
                         {Number(0, "+79160000001"), Number(2, "84950000001"), Number(1, "84950000002")})})
             : json::array({Classic(1, "Иван", 0, "+79160000001"), Classic(2, "Иван", 2, "84950000001"),
                            Classic(3, "Иван", 1, "84950000002")});
    Start(c.model,
          {{"ME", {{"cells", me}}},
           {"SM",
            {{"size", c.simSize},
             {"kindField", true},
             {"cells", {Classic(1, "Мама", 0, "111"), Classic(2, "Папа", 0, "222")}}}}},
          c.options);
    EXPECT_EQ(phonebook::CopyMoveEntries(store, session, {IdOf(1, "Иван")}, 0, true, progress), c.result);
    ExpectTablesMatchPhone();
    // Every number is still somewhere; a generation-2 cell is never broken up.
    std::multiset<std::string> numbers;
    for (const auto& [contact, list] : Summary(store))
        if (contact.ends_with(":Иван")) numbers.insert(list.begin(), list.end());
    for (const auto& number : loaded.at("ME:Иван")) EXPECT_GE(numbers.count(number), 1u) << number;
    if (gen2) {
        EXPECT_EQ(Summary(store).at("ME:Иван"), loaded.at("ME:Иван"));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MoveToFullSim,
    ::testing::Values(FullSimCase{"gen2_one_free_cell", "SGH-E700", {}, 3, 17},
                      FullSimCase{"gen2_full_switch", "SGH-E700", {"--full", "SM"}, 10, 39},
                      FullSimCase{
                          "gen2_second_write_refused", "SGH-E700", {"--refuse-write", "2:20"}, 10, 39},
                      FullSimCase{"gen1_one_free_cell", "SGH-C100", {}, 3, 17}),
    [](const auto& info) { return std::string(info.param.label); });

// A write the handset refuses during an update: the phone and the tables stay as they were.
TEST_F(WriteBack, RefusedWriteDuringGen1CellMoveKeepsTheNumber) {
    Start("SGH-C100",
          {{"ME", {{"cells", {Classic(1, "Иван", 0, "+79160000001"), Classic(2, "Иван", 2, "84950000001")}}}},
           {"SM", {{"cells", json::array()}}}},
          {"--refuse-write", "1:20"});
    phonebook::ContactEditor editor(store, session);
    ASSERT_EQ(editor.BeginEdit(IdOf(1, "Иван")), 0);
    const int mobile = RowOf("+79160000001");
    editor.TakeNumber(mobile);
    EXPECT_FALSE(editor.UpdateNumber("+79160000009", 0, "7", "Иван"));
    EXPECT_EQ(Errors(), (std::vector<std::string>{"Память заполнена"}));
    EXPECT_EQ(Cells(store), loadedCells);
    EXPECT_EQ(Reload().cells, loadedCells);
}

TEST_F(WriteBack, Gen1CellMoveWritesTheNewCellAndDeletesTheOld) {
    Start("SGH-C100",
          {{"ME", {{"cells", {Classic(1, "Иван", 0, "+79160000001"), Classic(2, "Иван", 2, "84950000001")}}}},
           {"SM", {{"cells", json::array()}}}});
    phonebook::ContactEditor editor(store, session);
    ASSERT_EQ(editor.BeginEdit(IdOf(1, "Иван")), 0);
    const int mobile = RowOf("+79160000001");
    editor.TakeNumber(mobile);
    ASSERT_TRUE(editor.UpdateNumber("+79160000009", 0, "7", "Иван"));
    EXPECT_TRUE(Errors().empty());
    ExpectTablesMatchPhone();
    EXPECT_EQ(Cells(store), (std::multiset<std::string>{"1:7:0:+79160000009", "1:2:2:84950000001"}));
}

TEST_F(WriteBack, RefusedWholeContactWriteKeepsTheOldCell) {
    Start("SGH-E700",
          {{"ME", {{"cells", {Cell(1, "Иван", {Number(0, "+79160000001"), Number(2, "84950000001")})}}}},
           {"SM", {{"cells", json::array()}}}},
          {"--refuse-write", "1:20"});
    phonebook::ContactEditor editor(store, session);
    ASSERT_EQ(editor.BeginEdit(IdOf(1, "Иван")), 0);
    const int mobile = RowOf("+79160000001");
    editor.TakeNumber(mobile);
    ASSERT_TRUE(editor.UpdateNumber("+79160000009", 0, "", "Иван"));
    QString name = "Иван";
    EXPECT_FALSE(editor.Close(true, name));  // refused: the editor stays open
    EXPECT_EQ(Errors(), (std::vector<std::string>{"Память заполнена"}));
    EXPECT_EQ(Reload().cells, loadedCells);
    // Giving up puts the tables back to what the phone holds.
    EXPECT_TRUE(editor.Close(false, name));
    EXPECT_EQ(Cells(store), loadedCells);
    EXPECT_EQ(Summary(store), loaded);
}

// Cancel after a number was deleted in the editor: the number is back, the phone never changed.
TEST_F(WriteBack, CancelAfterDeletePutsTheTablesBack) {
    Start("SGH-E700",
          {{"ME",
            {{"cells",
              {Cell(1, "Ольга", {Number(0, "+79160000005")}),
               Cell(3, "Иван",
                    {Number(0, "+79160000001"), Number(2, "84950000001"), Number(3, "ivan@example.ru")})}}}},
           {"SM", {{"cells", json::array()}}}});
    phonebook::ContactEditor editor(store, session);
    ASSERT_EQ(editor.BeginEdit(IdOf(1, "Иван")), 0);
    const int home = RowOf("84950000001");
    editor.TakeNumber(home);
    ASSERT_TRUE(editor.DeleteNumber());
    const int mobile = RowOf("+79160000001");
    editor.TakeNumber(mobile);
    ASSERT_TRUE(editor.UpdateNumber("+79160000009", 0, "", "Иван"));
    QString name = "Иван";
    ASSERT_TRUE(editor.Close(false, name));  // asks about the unsaved change; the prompter says Yes
    EXPECT_EQ(Summary(store), loaded);
    EXPECT_EQ(Cells(store), loadedCells);
    ExpectTablesMatchPhone();
}

// The phone memory answers with kinds, the SIM without: the kind of a number written to the
// phone memory still goes with it, on add and on rename.
TEST_F(WriteBack, NumberKindsAreKnownPerMemory) {
    Start("SGH-C100",
          {{"ME", {{"cells", {Classic(1, "Иван", 2, "84950000001"), Classic(2, "Иван", 1, "84950000002")}}}},
           {"SM", {{"kindField", false}, {"cells", {Classic(1, "Мама", 0, "111")}}}}});
    EXPECT_TRUE(session.numberTypesSupported[phone::kMemoryPhone]);
    EXPECT_FALSE(session.numberTypesSupported[phone::kMemorySim]);
    phonebook::ContactEditor editor(store, session);
    ASSERT_EQ(editor.BeginEdit(IdOf(1, "Иван")), 0);
    EXPECT_TRUE(editor.KindChoiceEnabled());
    editor.FieldChanged(true);
    QString name = "Иван Петров";
    ASSERT_TRUE(editor.Close(true, name));
    EXPECT_TRUE(Errors().empty());
    EXPECT_EQ(Reload().book.at("ME:Иван Петров"),
              (std::multiset<std::string>{"1:84950000002", "2:84950000001"}));

    sim.reset();
    link.CloseLink();
    SimProcess cliSim({"--model", "SGH-C100", "--data", dataPath});
    ASSERT_TRUE(cliSim.Started());
    const RunResult added = RunCli(cliSim, {"phonebook", "add", "--memory",
                                        "ME", "--name", "Новый", "--number", "+79990001122", "--kind", "2"});
    ASSERT_EQ(added.status, 0) << added.out;
    const RunResult read =
        RunCli(cliSim, {"phonebook", "read", "--memory", "ME"});
    ASSERT_EQ(read.status, 0) << read.out;
    bool found = false;
    for (const auto& contact : json::parse(read.out))
        if (contact["name"] == "Новый") found = contact["numbers"][0]["kind"] == 2;
    EXPECT_TRUE(found) << read.out;
    // The SIM keeps no kinds: the editor offers none there, and the command line refuses one.
    const RunResult kind = RunCli(cliSim, {"phonebook", "edit", "--memory", "SM",
                                       "--index", "1", "--set", "2:555"});
    EXPECT_EQ(kind.status, 8) << kind.err;
}

struct UnreadableCase {
    const char* label;
    const char* model;
    int memory;
    const char* name;
    const char* message;
};
void PrintTo(const UnreadableCase& c, std::ostream* os) {
    *os << c.label;
}

class UnreadableNames : public WriteBack, public ::testing::WithParamInterface<UnreadableCase> {};

// A name the handset would store but not give back is refused, naming the character, and
// nothing reaches the phone: not on add, not on rename, not from the command line.
TEST_P(UnreadableNames, AreRefusedWithNothingWritten) {
    const auto& c = GetParam();
    const bool gen2 = std::string(c.model) == "SGH-A800";
    const json me = gen2 ? json::array({Cell(1, "Иван", {Number(0, "+79160000001")})})
                         : json::array({Classic(1, "Иван", 0, "+79160000001")});
    Start(c.model, {{"ME", {{"cells", me}}}, {"SM", {{"cells", {Classic(1, "Мама", 0, "111")}}}}});

    phonebook::ContactEditor adding(store, session);
    ASSERT_EQ(adding.BeginNew(), 0);
    ASSERT_EQ(adding.ChooseMemory(c.memory), 0);
    EXPECT_FALSE(adding.AddNumber("+79990001122", 0, "", QString::fromUtf8(c.name)));
    EXPECT_EQ(Errors(), (std::vector<std::string>{c.message}));
    QString name = QString::fromUtf8(c.name);
    EXPECT_TRUE(adding.Close(false, name));

    prompter.shown.clear();
    const int id = IdOf(c.memory, c.memory == 1 ? "Иван" : "Мама");
    phonebook::ContactEditor renaming(store, session);
    ASSERT_EQ(renaming.BeginEdit(id), 0);
    renaming.FieldChanged(true);
    name = QString::fromUtf8(c.name);
    EXPECT_FALSE(renaming.Close(true, name));
    EXPECT_EQ(Errors(), (std::vector<std::string>{c.message}));
    EXPECT_EQ(name, QString::fromUtf8(c.name));  // the field keeps what the user typed
    EXPECT_EQ(Summary(store), loaded);
    EXPECT_EQ(Reload().cells, loadedCells);

    link.CloseLink();
    const RunResult r =
        Cli({"phonebook", "add", "--memory",
                    c.memory == 1 ? "ME" : "SM", "--name", c.name, "--number", "+79990001122"});
    ASSERT_EQ(r.status, phone::kUnreadableText) << r.err;
    const json error = LastJson(r.err);
    EXPECT_EQ(error["error"], phone::kUnreadableText);
    // The command line speaks English by default; the character is named all the same.
    const std::string message = c.message;
    EXPECT_TRUE(error["message"].get<std::string>().ends_with(message.substr(message.rfind(": "))))
        << error.dump();
    ASSERT_EQ(link.OpenLink(sim->Path(), 115200), 0);
    EXPECT_EQ(Reload().cells, loadedCells);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnreadableNames,
    ::testing::Values(UnreadableCase{"A800_comma_in_a_phone_cell", "SGH-A800", 1, "Smith, John",
                                     "Строка содержит недопустимые символы: \",\""},
                      UnreadableCase{"C100_umlaut", "SGH-C100", 1, "Müller",
                                     "Строка содержит недопустимые символы: \"ü\""},
                      UnreadableCase{"C100_ideograph_on_the_SIM", "SGH-C100", 0, "Ли 日本",
                                     "Строка содержит недопустимые символы: \"日\""},
                      // It would be written as an apostrophe while the tables kept the quote.
                      UnreadableCase{"C100_double_quote", "SGH-C100", 1, "ООО \"Ромашка\"",
                                     "Строка содержит недопустимые символы: \"\"\""}),
    [](const auto& info) { return std::string(info.param.label); });

// A generation-1 rename whose memory selection fails: the error is shown and the table keeps
// the name the phone has.
TEST_F(WriteBack, RenameWithFailedSelectionKeepsTheOldName) {
    Start("SGH-C100",
          {{"ME", {{"cells", {Classic(1, "Иван", 0, "+79160000001"), Classic(2, "Иван", 2, "84950000001")}}}},
           {"SM", {{"cells", json::array()}}}});
    phonebook::ContactEditor editor(store, session);
    ASSERT_EQ(editor.BeginEdit(IdOf(1, "Иван")), 0);
    editor.FieldChanged(true);
    sim->Stop();  // the cable is pulled before OK
    QString name = "Иван Петров";
    editor.Close(true, name);
    EXPECT_FALSE(Errors().empty());
    EXPECT_GE(IdOf(1, "Иван"), 0);
    EXPECT_EQ(IdOf(1, "Иван Петров"), -1);
}

// phonebook edit, move and copy from the command line: the editor's rules and the write-back,
// printed as "phonebook read" prints a contact, refusals as error objects.
TEST_F(WriteBack, CommandLineEditMoveAndCopy) {
    Start("SGH-E700", {{"ME",
                        {{"cells",
                          {Cell(1, "Иван", {Number(0, "+79160000001"), Number(2, "84950000001")}),
                           Cell(2, "Иван", {Number(0, "+79160000002")})}}}},
                       {"SM", {{"kindField", true}, {"cells", {Classic(1, "Мама", 0, "111"), Classic(2, "Мама", 0, "222")}}}}});
    link.CloseLink();
    auto cli = [&](std::vector<std::string> args) { return Cli(std::move(args)); };
    auto numbers = [](const json& contact) {
        std::multiset<std::string> set;
        for (const auto& n : contact["numbers"])
            set.insert(std::to_string(n["kind"].get<int>()) + ":" + n["number"].get<std::string>());
        return set;
    };
    auto readContact = [&](const char* memory, const char* name) {
        const RunResult r = cli({"phonebook", "read", "--memory", memory});
        EXPECT_EQ(r.status, 0) << r.err;
        for (const auto& contact : json::parse(r.out))
            if (contact["name"] == name) return contact;
        return json();
    };

    // The first mobile is the one set; the cell with the other mobile keeps it.
    RunResult r = cli({"phonebook", "edit", "--memory", "ME", "--index", "1", "--set", "0:+79169999999",
                       "--set", "1:84950000009", "--name", "Иван Петров"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::multiset<std::string> ivan{"0:+79169999999", "0:+79160000002", "2:84950000001",
                                          "1:84950000009"};
    EXPECT_EQ(numbers(json::parse(r.out)), ivan);
    EXPECT_EQ(json::parse(r.out)["name"], "Иван Петров");
    EXPECT_EQ(numbers(readContact("ME", "Иван Петров")), ivan);

    // The editor's rules refuse; nothing changes.
    r = cli({"phonebook", "edit", "--memory", "SM", "--index", "1", "--remove", "222", "--set", "0:12ab"});
    EXPECT_EQ(r.status, 8) << r.err;
    EXPECT_EQ(LastJson(r.err)["error"], 8);
    r = cli({"phonebook", "edit", "--memory", "SM", "--index", "1", "--remove", "999"});
    EXPECT_EQ(r.status, 8) << r.err;
    EXPECT_EQ(cli({"phonebook", "edit", "--memory", "SM", "--index", "1", "--set", "9:1"}).status, 2);
    EXPECT_EQ(numbers(readContact("SM", "Мама")), (std::multiset<std::string>{"0:111", "0:222"}));

    // One-number cells: a number removed, one added to the cell given.
    r = cli({"phonebook", "edit", "--memory", "SM", "--index", "1", "--remove", "222", "--set", "2:333",
             "--cell", "7"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(numbers(json::parse(r.out)), (std::multiset<std::string>{"0:111", "2:333"}));
    EXPECT_EQ(numbers(readContact("SM", "Мама")), (std::multiset<std::string>{"0:111", "2:333"}));

    // Copy asks first; without --yes nothing happens.
    r = cli({"phonebook", "copy", "--memory", "SM", "--index", "1", "--to", "ME"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(json::parse(r.out), (json{{"copied", false}}));
    r = cli({"--yes", "phonebook", "move", "--memory", "SM", "--index", "1", "--to", "ME"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(json::parse(r.out)["memory"], "ME");
    EXPECT_EQ(numbers(json::parse(r.out)), (std::multiset<std::string>{"0:111", "2:333"}));
    EXPECT_EQ(numbers(readContact("ME", "Мама")), (std::multiset<std::string>{"0:111", "2:333"}));
    EXPECT_TRUE(readContact("SM", "Мама").is_null());
    EXPECT_EQ(cli({"phonebook", "move", "--memory", "ME", "--index", "1", "--to", "ME"}).status, 2);
}


// The fields were taken from one number (double click), then another row became current: update
// acts on the current row and checks that row's cell and kind, never the other one's.
TEST_F(WriteBack, Gen1UpdateChecksTheCellOfTheRowItWrites) {
    Start("SGH-C100",
          {{"ME", {{"cells", {Classic(1, "Иван", 0, "+79160000001"), Classic(2, "Иван", 2, "84950000001")}}}},
           {"SM", {{"cells", json::array()}}}});
    phonebook::ContactEditor editor(store, session);
    ASSERT_EQ(editor.BeginEdit(IdOf(1, "Иван")), 0);
    editor.TakeNumber(RowOf("+79160000001"));  // the cell field now shows 1
    editor.SelectNumber(RowOf("84950000001"));
    ASSERT_TRUE(editor.UpdateNumber("84950000009", 2, "1", "Иван"));
    // Writing over the first number's cell is asked first (and agreed to here).
    EXPECT_TRUE(std::any_of(prompter.shown.begin(), prompter.shown.end(), [](const base::Message& m) {
        return m.text == "Ячейка с номером 1 занята. Вы хотите записать номер в эту ячейку?";
    }));
    ExpectTablesMatchPhone();
    EXPECT_EQ(Cells(store), (std::multiset<std::string>{"1:1:2:84950000009"}));
}

TEST_F(WriteBack, Gen2UpdateChecksTheKindOfTheRowItWrites) {
    Start("SGH-E700",
          {{"ME", {{"cells", {Cell(1, "Иван", {Number(0, "+79160000001"), Number(2, "84950000001")})}}}},
           {"SM", {{"cells", json::array()}}}});
    phonebook::ContactEditor editor(store, session);
    ASSERT_EQ(editor.BeginEdit(IdOf(1, "Иван")), 0);
    editor.TakeNumber(RowOf("+79160000001"));  // the kind choice now shows "Мобильный"
    editor.SelectNumber(RowOf("84950000001"));
    // A second mobile in the one cell would lose one of them on the phone.
    EXPECT_FALSE(editor.UpdateNumber("+79160000009", 0, "1", "Иван"));
    EXPECT_EQ(Errors(), (std::vector<std::string>{"Номер с типом 'Мобильный' уже существует"}));
    QString name = "Иван";
    ASSERT_TRUE(editor.Close(true, name));
    EXPECT_EQ(Summary(store), loaded);
    ExpectTablesMatchPhone();
}

// A generation-2 cell of the layout that puts the number first carries a web address: it is
// read, kept in the tables and written back with every rewrite of the cell.
TEST_F(WriteBack, WebAddressSurvivesAnEdit) {
    Start("SGH-E700",
          {{"ME",
            {{"cells",
              {Cell(1, "Иван", {Number(0, "+79160000001"), Number(3, "ivan@example.ru"), Number(6, "ivan.example.ru")})}}}},
           {"SM", {{"cells", json::array()}}}});
    EXPECT_EQ(loaded.at("ME:Иван"),
              (std::multiset<std::string>{"0:+79160000001", "3:ivan@example.ru", "6:ivan.example.ru"}));
    EXPECT_EQ(store.contacts.At(store.contacts.FindById(IdOf(1, "Иван"))).www, "ivan.example.ru");
    phonebook::ContactEditor editor(store, session);
    ASSERT_EQ(editor.BeginEdit(IdOf(1, "Иван")), 0);
    editor.TakeNumber(RowOf("+79160000001"));
    ASSERT_TRUE(editor.UpdateNumber("+79160000009", 0, "", "Иван"));
    QString name = "Иван";
    ASSERT_TRUE(editor.Close(true, name));
    EXPECT_TRUE(Errors().empty());
    EXPECT_EQ(Reload().book.at("ME:Иван"),
              (std::multiset<std::string>{"0:+79160000009", "3:ivan@example.ru", "6:ivan.example.ru"}));
    ExpectTablesMatchPhone();
}

// Deleting a phone contact whose memory cannot be selected: nothing is deleted, in particular
// not the SIM cell of the same number that the handset still has selected after loading.
TEST_F(WriteBack, DeleteAfterAFailedSelectionDeletesNothing) {
    // Loading selects and queries each memory twice: the ninth "+CPBS" is the delete's.
    Start("SGH-C100",
          {{"ME", {{"cells", {Classic(1, "Иван", 0, "+79160000001")}}}},
           {"SM", {{"cells", {Classic(1, "Мама", 0, "111")}}}}},
          {"--refuse", "+CPBS@9=ERROR"});
    EXPECT_NE(phonebook::DeleteContacts(store, session, {IdOf(1, "Иван")}, progress), 0);
    EXPECT_FALSE(Errors().empty());
    EXPECT_EQ(Summary(store), loaded);
    // The handset is still on the SIM: its cell 1 is there.
    std::vector<phone::PhonebookEntry> list;
    ASSERT_EQ(phone::GetEntryInfo(session, 1, list), 0);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].index, 1);
    EXPECT_EQ(list[0].name, "Мама");
}

struct TextsToSimCase {
    const char* label;
    const char* model;
    json me;
    std::multiset<std::string> phoneAfter;  // the phone contact's numbers after the move
};
void PrintTo(const TextsToSimCase& c, std::ostream* os) { *os << c.label; }

class TextsToSim : public WriteBack, public ::testing::WithParamInterface<TextsToSimCase> {};

// E-mail and web texts never go to the SIM as numbers: they are left out (asked about before,
// listed after), and the phone contact keeps them; a one-cell contact keeps its cell whole.
TEST_P(TextsToSim, AreLeftOutAndStayInThePhone) {
    const auto& c = GetParam();
    Start(c.model, {{"ME", {{"cells", c.me}}}, {"SM", {{"kindField", true}, {"cells", json::array()}}}});
    std::vector<std::string> leftOut;
    ASSERT_EQ(phonebook::CopyMoveEntries(store, session, {IdOf(1, "Иван")}, 0, true, progress, &leftOut), 0);
    EXPECT_TRUE(Errors().empty());
    EXPECT_TRUE(std::any_of(prompter.shown.begin(), prompter.shown.end(), [](const base::Message& m) {
        return m.text.find("ivan@example.ru") != std::string::npos;
    }));
    EXPECT_EQ(leftOut.front(), "Иван: E-Mail ivan@example.ru");
    const Snapshot phone = Reload();
    EXPECT_EQ(phone.book.at("SM:Иван"), (std::multiset<std::string>{"0:+79160000001"}));
    EXPECT_EQ(phone.book.at("ME:Иван"), c.phoneAfter);
    ExpectTablesMatchPhone();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TextsToSim,
    ::testing::Values(
        TextsToSimCase{"gen1_cell_per_number", "SGH-C100",
                       json::array({Classic(1, "Иван", 0, "+79160000001"), Classic(2, "Иван", 3, "ivan@example.ru")}),
                       {"3:ivan@example.ru"}},
        TextsToSimCase{"gen2_one_cell", "SGH-E700",
                       json::array({Cell(1, "Иван",
                                         {Number(0, "+79160000001"), Number(3, "ivan@example.ru"),
                                          Number(6, "ivan.example.ru")})}),
                       {"0:+79160000001", "3:ivan@example.ru", "6:ivan.example.ru"}}),
    [](const auto& info) { return std::string(info.param.label); });

// A move whose old cell was deleted but whose target cannot be selected again afterwards: the
// failure is returned and the tables say where the number is now, with no row left behind.
TEST_F(WriteBack, MoveWithAFailedReselectionFollowsThePhone) {
    // Loading uses eight "+CPBS"; the move selects the SIM, reads its state, selects the phone
    // memory to delete the old cell, and then cannot select the SIM again.
    Start("SGH-C100", {{"ME", {{"cells", {Classic(1, "Иван", 0, "+79160000001")}}}}, {"SM", {{"cells", json::array()}}}},
          {"--refuse", "+CPBS@12=ERROR"});
    EXPECT_NE(phonebook::CopyMoveEntries(store, session, {IdOf(1, "Иван")}, 0, true, progress), 0);
    // The handset is left on the phone memory: the old cell is gone.
    std::vector<phone::PhonebookEntry> list;
    EXPECT_EQ(phone::GetEntryInfo(session, 1, list), 40);
    EXPECT_EQ(IdOf(1, "Иван"), -1);
    EXPECT_EQ(Summary(store), (Book{{"SM:Иван", {"0:+79160000001"}}}));
}

// A cell that can never be read (this layout ends a name at its first comma, so the answer does
// not parse) behind empty cells: it is passed by after its retries and reported, and the contacts
// after it load.
TEST_F(WriteBack, UnreadableCellIsPassedByAndTheRestLoads) {
    const json me = json::array({Cell(1, "Anna", {Number(0, "+79160000001")}),
                                 Cell(5, "Smith, John", {Number(0, "+79160000005")}),
                                 Cell(6, "Boris", {Number(0, "+79160000006")}),
                                 Cell(7, "Vera", {Number(0, "+79160000007")})});
    Start("SGH-A800", {{"ME", {{"cells", me}}}, {"SM", {{"cells", json::array()}}}});
    EXPECT_FALSE(store.loadComplete);
    EXPECT_EQ(store.unreadCells, (std::vector<std::pair<int, int>>{{1, 5}}));
    EXPECT_EQ(loaded, (Book{{"ME:Anna", {"0:+79160000001"}},
                            {"ME:Boris", {"0:+79160000006"}},
                            {"ME:Vera", {"0:+79160000007"}}}));

    link.CloseLink();
    const RunResult r =
        Cli({"--yes", "phonebook", "read", "--memory", "ME"});
    EXPECT_NE(r.status, 0);
    const json out = json::parse(r.out);
    EXPECT_EQ(out["complete"], false);
    EXPECT_EQ(out["items"].size(), 3u);
    EXPECT_EQ(out["unread"], json::parse(R"([{"memory":"ME","index":5}])"));
}

// A contact over two cells of a full memory is written over in place; the second cell's write is
// refused. The first cell holds the new number now: Cancel puts back what the phone holds.
TEST_F(WriteBack, CancelAfterAnInPlaceWriteFollowsThePhone) {
    Start("SGH-E700",
          {{"ME",
            {{"size", 2},
             {"cells", {Cell(1, "Иван", {Number(0, "+79160000001")}), Cell(2, "Иван", {Number(0, "+79160000002")})}}}},
           {"SM", {{"cells", json::array()}}}},
          {"--refuse-write", "2:20"});
    phonebook::ContactEditor editor(store, session);
    ASSERT_EQ(editor.BeginEdit(IdOf(1, "Иван")), 0);
    editor.TakeNumber(RowOf("+79160000001"));
    ASSERT_TRUE(editor.UpdateNumber("+79160000009", 0, "", "Иван"));
    editor.TakeNumber(RowOf("+79160000002"));
    ASSERT_TRUE(editor.UpdateNumber("+79160000008", 0, "", "Иван"));
    QString name = "Иван";
    EXPECT_FALSE(editor.Close(true, name));
    EXPECT_EQ(Errors(), (std::vector<std::string>{"Память заполнена"}));
    ASSERT_TRUE(editor.Close(false, name));
    EXPECT_EQ(Cells(store), (std::multiset<std::string>{"1:1:0:+79160000009", "1:2:0:+79160000002"}));
    ExpectTablesMatchPhone();
}

// A cell with a name and no number is shown as a contact, and deleting it deletes the cell.
TEST_F(WriteBack, NameWithoutNumberIsShownAndDeleted) {
    for (const char* model : {"SGH-C100", "SGH-E700"}) {
        SCOPED_TRACE(model);
        const bool gen2 = std::string(model) == "SGH-E700";
        const json me = gen2 ? json::array({Cell(1, "Иван", {Number(0, "+79160000001")}), Cell(2, "Пусто", {})})
                             : json::array({Classic(1, "Иван", 0, "+79160000001"), Classic(2, "Пусто", 0, "")});
        Start(model, {{"ME", {{"cells", me}}}, {"SM", {{"cells", json::array()}}}});
        ASSERT_GE(IdOf(1, "Пусто"), 0);
        EXPECT_EQ(phonebook::DeleteContacts(store, session, {IdOf(1, "Пусто")}, progress), 0);
        EXPECT_EQ(IdOf(1, "Пусто"), -1);
        EXPECT_EQ(Reload().book, (Book{{"ME:Иван", {"0:+79160000001"}}}));
        link.CloseLink();
        sim.reset();
        store.ClearTables();
    }
    // Beside a contact of the same name, before or after it: still a contact of its own.
    Start("SGH-C100", {{"ME",
                        {{"cells",
                          {Classic(1, "Иван", 0, "+79160000001"), Classic(2, "Иван", 0, ""), Classic(3, "Ольга", 0, ""),
                           Classic(4, "Ольга", 0, "111")}}}},
                       {"SM", {{"cells", json::array()}}}});
    std::vector<int> bare;
    for (const auto& contact : store.contacts.Rows())
        if (store.numbers.RowsOf(contact.id).empty()) bare.push_back(contact.id);
    ASSERT_EQ(bare.size(), 2u);
    EXPECT_EQ(phonebook::DeleteContacts(store, session, bare, progress), 0);
    PhonebookStore fresh;
    fresh.connected = true;
    ASSERT_EQ(phonebook::LoadPhonebookFromPhone(fresh, session, progress), 0);
    EXPECT_EQ(fresh.contacts.Count(), 2);
    EXPECT_EQ(Summary(fresh), (Book{{"ME:Иван", {"0:+79160000001"}}, {"ME:Ольга", {"0:111"}}}));
}

// A generation-1 update is written at once; Cancel afterwards leaves it written, and the
// contact's kind columns show the number the phone now holds.
TEST_F(WriteBack, CancelAfterAGen1UpdateKeepsTheColumnsInStep) {
    Start("SGH-C100",
          {{"ME", {{"cells", {Classic(1, "Иван", 0, "+79160000001"), Classic(2, "Иван", 2, "84950000001")}}}},
           {"SM", {{"cells", json::array()}}}});
    phonebook::ContactEditor editor(store, session);
    ASSERT_EQ(editor.BeginEdit(IdOf(1, "Иван")), 0);
    editor.TakeNumber(RowOf("+79160000001"));
    ASSERT_TRUE(editor.UpdateNumber("+79160000009", 0, "1", "Иван"));
    QString name = "Иван";
    ASSERT_TRUE(editor.Close(false, name));
    const auto& contact = store.contacts.At(store.contacts.FindById(IdOf(1, "Иван")));
    EXPECT_EQ(contact.mobile, "+79160000009");
    EXPECT_EQ(contact.home, "84950000001");
    ExpectTablesMatchPhone();
}

// A name longer than the memory takes, counted in the handset's bytes: the editor shows the
// shortened name and writes it once agreed to; the command line refuses naming the limit, or
// shortens with --shorten.
TEST_F(WriteBack, LongNamesAreShortenedOnlyWhenAgreed) {
    Start("SGH-E700", {{"ME", {{"cells", json::array()}}},
                       {"SM", {{"textLength", 10}, {"kindField", true}, {"cells", json::array()}}}});
    phonebook::ContactEditor editor(store, session);
    ASSERT_EQ(editor.BeginNew(), 0);
    ASSERT_EQ(editor.ChooseMemory(0), 0);
    QString name = "Александра";  // 10 letters, 20 bytes of UTF-8
    ASSERT_TRUE(editor.AddNumber("+79160000001", 0, "", name));
    EXPECT_TRUE(std::any_of(prompter.shown.begin(), prompter.shown.end(), [](const base::Message& m) {
        return m.text == "Имя \"Александра\" длиннее, чем позволяет память (10 байт). Записать его как \"Алекс\"?";
    }));
    EXPECT_TRUE(Errors().empty());
    ASSERT_TRUE(editor.Close(true, name));
    EXPECT_EQ(name, "Алекс");
    EXPECT_EQ(Reload().book.at("SM:Алекс"), (std::multiset<std::string>{"0:+79160000001"}));
    ExpectTablesMatchPhone();

    link.CloseLink();
    auto add = [&](std::vector<std::string> extra) {
        std::vector<std::string> args{HD_CLI_PATH, "--port", sim->Path(), "phonebook", "add", "--memory", "SM",
                                      "--name", "Борисович", "--number", "222"};
        args.insert(args.end(), extra.begin(), extra.end());
        return RunProgram(args);
    };
    RunResult r = add({});
    EXPECT_EQ(r.status, 8) << r.err;
    EXPECT_NE(LastJson(r.err)["message"].get<std::string>().find("at most 10"), std::string::npos) << r.err;
    r = add({"--shorten"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(json::parse(r.out)["name"], "Борис");
    const int cell = json::parse(r.out)["index"];
    auto rename = [&](std::vector<std::string> extra) {
        std::vector<std::string> args{HD_CLI_PATH, "--port", sim->Path(), "phonebook", "edit", "--memory", "SM",
                                      "--index", std::to_string(cell), "--name", "Борисовна"};
        args.insert(args.end(), extra.begin(), extra.end());
        return RunProgram(args);
    };
    r = rename({});
    EXPECT_EQ(r.status, 8) << r.err;
    r = rename({"--shorten"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(json::parse(r.out)["name"], "Борис");
    ASSERT_EQ(link.OpenLink(sim->Path(), 115200), 0);
    EXPECT_EQ(Reload().book.at("SM:Борис"), (std::multiset<std::string>{"0:222"}));
}

// Yes to "copy?", No to the list of changes that follows it.
struct DeclineChanges final : base::Prompter {
    base::Answer Show(const base::Message& m) override {
        shown.push_back(m.text);
        return m.text.find("Продолжить?") != std::string::npos ? base::Answer::No : base::Answer::Yes;
    }
    void ShowException(const std::string&) override {}
    std::vector<std::string> shown;
};

// Copying to a SIM that keeps no kinds says, before anything is written, which numbers become
// plain ones; declining writes nothing.
TEST_F(WriteBack, CopyToASimWithoutKindsSaysSoFirst) {
    Start("SGH-C100",
          {{"ME", {{"cells", {Classic(1, "Иван", 0, "+79160000001"), Classic(2, "Иван", 2, "84950000001")}}}},
           {"SM", {{"kindField", false}, {"cells", {Classic(1, "Мама", 0, "111")}}}}});
    ASSERT_FALSE(session.numberTypesSupported[phone::kMemorySim]);
    EXPECT_EQ(phonebook::SimCopyChanges(store, session, {IdOf(1, "Иван")}, 0),
              (std::vector<std::string>{"SIM-карта не хранит типы номеров. Станут простыми номерами:",
                                        "Иван: Домашний 84950000001"}));
    // Yes to "copy?", No to the changes.
    DeclineChanges decline;
    phone::Session asking(link, decline, texts);
    LikeSession(asking);
    EXPECT_EQ(phonebook::CopyMoveEntries(store, asking, {IdOf(1, "Иван")}, 0, false, progress), 0);
    EXPECT_EQ(decline.shown.size(), 2u);
    EXPECT_EQ(Summary(store), loaded);
    EXPECT_EQ(Reload().cells, loadedCells);
}

// An empty SIM has not shown whether it keeps kinds: one number is written there, read back and
// taken out again before the question; declining leaves the SIM empty.
TEST_F(WriteBack, CopyToAnEmptySimFindsOutAboutKindsFirst) {
    Start("SGH-C100",
          {{"ME", {{"cells", {Classic(1, "Иван", 0, "+79160000001"), Classic(2, "Иван", 2, "84950000001")}}}},
           {"SM", {{"kindField", false}, {"cells", json::array()}}}});
    ASSERT_TRUE(session.numberTypesSupported[phone::kMemorySim]);
    DeclineChanges decline;
    phone::Session asking(link, decline, texts);
    LikeSession(asking);
    EXPECT_EQ(phonebook::CopyMoveEntries(store, asking, {IdOf(1, "Иван")}, 0, false, progress), 0);
    ASSERT_EQ(decline.shown.size(), 2u);
    EXPECT_NE(decline.shown[1].find("Иван: Домашний 84950000001"), std::string::npos) << decline.shown[1];
    EXPECT_EQ(Summary(store), loaded);
    EXPECT_EQ(Reload().cells, loadedCells);

    // Yes: both numbers are in the SIM, plain, and the tables say so.
    EXPECT_EQ(phonebook::CopyMoveEntries(store, session, {IdOf(1, "Иван")}, 0, false, progress), 0);
    EXPECT_EQ(Summary(store).at("SM:Иван"), (std::multiset<std::string>{"0:+79160000001", "0:84950000001"}));
    EXPECT_EQ(Reload().book.at("SM:Иван"), (std::multiset<std::string>{"0:+79160000001", "0:84950000001"}));
}

}  // namespace
}  // namespace hd::test
