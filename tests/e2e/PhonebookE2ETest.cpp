// The phonebook against the simulator over a pty, for a generation-1 and a generation-2 model:
// loading, adding, renaming, deleting, copying and moving, and the phonebook file.
#include "phone/IdentifyCommands.h"
#include "phonebook/ContactEditor.h"
#include "phonebook/PhonebookEditing.h"
#include "phonebook/PhonebookFile.h"
#include "phonebook/PhonebookLoading.h"
#include "support/PhonebookData.h"
#include "support/ReadModeEnv.h"
#include "support/SimFixtures.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

namespace hd::test {
namespace {

using phonebook::PhonebookStore;

struct ModelCase {
    const char* model;
    int generation;
};
void PrintTo(const ModelCase& c, std::ostream* os) { *os << c.model; }

// dir, link, session, prompter, texts, progress, Connect and WriteData are used here without being
// declared in this fixture.
class PhonebookE2E : public SimSessionTest<::testing::TestWithParam<ModelCase>> {
protected:
    // Generation 2 seeds Иван as one phone cell with three numbers, one of them an e-mail.
    // Generation 1 spreads him over cells 1–3 with kinds 0, 2 and 1. Both seed Ольга at phone cell
    // 5, and the SIM holds Мама at 1 and 2 and Ольга at 3.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        const bool gen2 = GetParam().generation == 2;
        nlohmann::json me = nlohmann::json::array();
        if (gen2) {
            me.push_back({{"index", 1},
                          {"name", "Иван"},
                          {"numbers",
                           {{{"kind", 0}, {"number", "+79161110001"}, {"type", 145}},
                            {{"kind", 2}, {"number", "84951110001"}, {"type", 129}},
                            {{"kind", 3}, {"number", "ivan@example.ru"}}}}});
        } else {
            me.push_back({{"index", 1}, {"name", "Иван"}, {"number", "+79161110001"}, {"type", 145}, {"kind", 0}});
            me.push_back({{"index", 2}, {"name", "Иван"}, {"number", "84951110001"}, {"type", 129}, {"kind", 2}});
            me.push_back({{"index", 3}, {"name", "Иван"}, {"number", "84951110002"}, {"type", 129}, {"kind", 1}});
        }
        me.push_back({{"index", 5}, {"name", "Ольга"}, {"number", "+79162220002"}, {"type", 145}, {"kind", 0}});
        nlohmann::json sm = nlohmann::json::array(
            {{{"index", 1}, {"name", "Мама"}, {"number", "111"}, {"type", 129}},
             {{"index", 2}, {"name", "Мама"}, {"number", "222"}, {"type", 129}},
             {{"index", 3}, {"name", "Ольга"}, {"number", "333"}, {"type", 129}}});
        // SIM answers with a kind field, so that writes after a load keep the kind.
        nlohmann::json data = {{"phonebook", {{"SM", {{"cells", sm}, {"kindField", true}}}, {"ME", {{"cells", me}}}}}};
        dataPath = WriteData(data);
        ASSERT_NO_FATAL_FAILURE(Connect({"--model", GetParam().model, "--data", dataPath}));
        // The read mode comes from the environment, so the same tests run in cell or range mode.
        link.State().readMode = TestReadMode();
        ASSERT_EQ(phone::IdentifyHandset(session), 0);
        ASSERT_EQ(session.handsetGeneration, GetParam().generation);
        // The store must be marked connected before a load from the phone.
        store.connected = true;
        // Every test starts from this loaded store. Most tests then compare Summary(store) with
        // Reload() to show that the tables match the handset.
        ASSERT_EQ(phonebook::LoadPhonebookFromPhone(store, session, progress), 0);
    }

    // What the handset holds now, read into fresh tables.
    Book Reload() {
        // Reloads into a new store, so the result reflects only the handset and nothing left in
        // `store`.
        PhonebookStore fresh;
        fresh.connected = true;
        EXPECT_EQ(phonebook::LoadPhonebookFromPhone(fresh, session, progress), 0);
        return Summary(fresh);
    }
    int IdOf(int memory, const char* name) const {
        // Memory 0 is the SIM and 1 the phone, matching the "SM:" and "ME:" keys of Summary. The
        // result is -1 when no contact has that name.
        const int row = store.contacts.FindByName(memory, QString::fromUtf8(name));
        return row >= 0 ? store.contacts.At(row).id : -1;
    }
    // Only questions were asked: no failure was shown.
    void ExpectNoErrors() const {
        // Any message that is not a question counts as a shown error and fails the test.
        for (const auto& m : prompter.shown) EXPECT_EQ(m.icon, base::MessageIcon::Question) << m.text;
    }

    std::string dataPath;
    PhonebookStore store;
};

TEST_P(PhonebookE2E, LoadsBothMemoriesMergingNames) {
    // Keys are "memory:name", and each value is the set of "kind:number@cell". Мама's two SIM
    // cells merge into one key with "0:111@1" and "0:222@2", which gives four keys in all.
    const Book book = Summary(store);
    ASSERT_EQ(book.size(), 4u);
    EXPECT_EQ(book.at("SM:Мама"), (std::set<std::string>{"0:111@1", "0:222@2"}));
    EXPECT_EQ(book.at("SM:Ольга").size(), 1u);
    EXPECT_EQ(book.at("ME:Ольга"), (std::set<std::string>{"0:+79162220002@5"}));
    EXPECT_EQ(book.at("ME:Иван").size(), 3u);
    // Phone block first, in cell order.
    EXPECT_EQ(store.contacts.At(0).name, "Иван");
    EXPECT_EQ(store.contacts.At(0).mobile, "+79161110001");
    // Row 2 is the SIM's Мама. With two kind-0 numbers, her mobile field holds 222, the one from
    // cell 2.
    EXPECT_EQ(store.contacts.At(2).name, "Мама");
    EXPECT_EQ(store.contacts.At(2).mobile, "222");
    // Loading leaves the modified flag off and shows no message.
    EXPECT_FALSE(store.phonebookModified);
    EXPECT_TRUE(prompter.shown.empty());
}

TEST_P(PhonebookE2E, AddsContactsToSimAndPhone) {
    phonebook::ContactEditor sim(store, session);
    // ChooseMemory(0) selects the SIM, and `used` then reports its three occupied cells.
    ASSERT_EQ(sim.BeginNew(), 0);
    ASSERT_EQ(sim.ChooseMemory(0), 0);
    EXPECT_EQ(sim.used, 3);
    // The third argument is the cell text: empty for a new number, whereas UpdateNumber passes the
    // existing cell there.
    ASSERT_TRUE(sim.AddNumber("+79997776655", 0, "", "Пётр"));
    QString name = "Пётр";
    ASSERT_TRUE(sim.Close(true, name));

    phonebook::ContactEditor phone(store, session);
    ASSERT_EQ(phone.BeginNew(), 0);
    ASSERT_TRUE(phone.AddNumber("+79995554433", 0, "", "Анна"));
    ASSERT_TRUE(phone.AddNumber("89995554433", 2, "", "Анна"));
    name = "Анна";
    ASSERT_TRUE(phone.Close(true, name));
    ExpectNoErrors();

    const Book book = Reload();
    // Cell 4 is the first free SIM cell after cells 1–3.
    EXPECT_EQ(book.at("SM:Пётр"), (std::set<std::string>{"0:+79997776655@4"}));
    const auto& anna = book.at("ME:Анна");
    ASSERT_EQ(anna.size(), 2u);
    // Generation 2 keeps a contact in one cell; generation 1 takes a cell per number.
    const std::set<std::string> expected = GetParam().generation == 2
                                               ? std::set<std::string>{"0:+79995554433@2", "2:89995554433@2"}
                                               : std::set<std::string>{"0:+79995554433@4", "2:89995554433@6"};
    EXPECT_EQ(anna, expected);
    EXPECT_EQ(Summary(store), book);
    EXPECT_TRUE(store.phonebookModified);
}

TEST_P(PhonebookE2E, RenamingRewritesTheContactsCells) {
    phonebook::ContactEditor editor(store, session);
    ASSERT_EQ(editor.BeginEdit(IdOf(1, "Иван")), 0);
    // Marks the name as changed so that Close rewrites every cell of the contact under the new
    // name.
    editor.FieldChanged(true);
    QString name = "Иван Петров";
    ASSERT_TRUE(editor.Close(true, name));
    ExpectNoErrors();
    const Book book = Reload();
    EXPECT_EQ(book.count("ME:Иван"), 0u);
    EXPECT_EQ(book.at("ME:Иван Петров").size(), 3u);
    EXPECT_EQ(Summary(store), book);
}

TEST_P(PhonebookE2E, UpdatesAndDeletesNumbersInTheEditor) {
    phonebook::ContactEditor editor(store, session);
    ASSERT_EQ(editor.BeginEdit(IdOf(1, "Иван")), 0);
    const auto rows = store.numbers.RowsOf(editor.contactId);
    ASSERT_EQ(rows.size(), 3u);
    int mobile = -1;
    int home = -1;
    for (const int row : rows) {
        // In the numbers table, `type` holds the kind: 0 is mobile and 2 is home.
        if (store.numbers.At(row).type == 0) mobile = row;
        if (store.numbers.At(row).type == 2) home = row;
    }
    ASSERT_GE(mobile, 0);
    ASSERT_GE(home, 0);
    // Passing the mobile number's own cell makes UpdateNumber rewrite that cell.
    const QString mobileCell = QString::number(store.numbers.At(mobile).index);
    const QString homeNumber = store.numbers.At(home).num;
    editor.TakeNumber(mobile);
    ASSERT_TRUE(editor.UpdateNumber("+79160000000", 0, mobileCell, "Иван"));
    // The home row is found again by its number instead of reusing the row found before the
    // update.
    const int homeRow = store.numbers.FindByNumber(homeNumber);
    editor.TakeNumber(homeRow);
    ASSERT_TRUE(editor.DeleteNumber());
    QString name = "Иван";
    ASSERT_TRUE(editor.Close(true, name));
    ExpectNoErrors();
    const Book book = Reload();
    const auto& ivan = book.at("ME:Иван");
    // Three numbers minus the deleted home leaves two: the new mobile and the third, kind-1 or
    // e-mail, entry.
    EXPECT_EQ(ivan.size(), 2u);
    EXPECT_TRUE(std::any_of(ivan.begin(), ivan.end(),
                            [](const std::string& n) { return n.rfind("0:+79160000000@", 0) == 0; }));
    EXPECT_EQ(Summary(store), book);
    // The contact row follows the edit: its mobile holds the new number and its home is cleared.
    EXPECT_EQ(store.contacts.At(store.contacts.FindByName(1, "Иван")).mobile, "+79160000000");
    EXPECT_TRUE(store.contacts.At(store.contacts.FindByName(1, "Иван")).home.isEmpty());
}

TEST_P(PhonebookE2E, DeletesAContactWithAllItsCells) {
    // Deletes Мама's two SIM cells and all of Иван's phone cells, one or three depending on
    // generation.
    ASSERT_EQ(phonebook::DeleteContacts(store, session, {IdOf(0, "Мама"), IdOf(1, "Иван")}, progress), 0);
    ExpectNoErrors();
    const Book book = Reload();
    EXPECT_EQ(book.count("SM:Мама"), 0u);
    EXPECT_EQ(book.count("ME:Иван"), 0u);
    // Only SM:Ольга and ME:Ольга are left.
    EXPECT_EQ(book.size(), 2u);
    EXPECT_EQ(Summary(store), book);
}

TEST_P(PhonebookE2E, CopiesAndMovesBetweenMemories) {
    // The fourth argument is the target memory and the fifth chooses move over copy. Мама is
    // copied to the phone, then Ольга is moved from the phone to the SIM.
    ASSERT_EQ(phonebook::CopyMoveEntries(store, session, {IdOf(0, "Мама")}, 1, false, progress), 0);
    ASSERT_EQ(phonebook::CopyMoveEntries(store, session, {IdOf(1, "Ольга")}, 0, true, progress), 0);
    ExpectNoErrors();
    const Book book = Reload();
    EXPECT_EQ(book.at("SM:Мама").size(), 2u);
    EXPECT_EQ(book.at("ME:Мама").size(), 2u);
    EXPECT_EQ(book.count("ME:Ольга"), 0u);
    EXPECT_EQ(book.at("SM:Ольга").size(), 2u);  // merged with the SIM's own Ольга
    // The tables keep a moved contact apart from the one that was there (ids differ) until the
    // next load; their numbers are the same.
    std::set<std::string> olga;
    // Collects the numbers of every SIM contact named Ольга, since the moved contact and the
    // original are separate rows here.
    for (const auto& contact : store.contacts.Rows())
        if (contact.mediaType == 0 && contact.name == "Ольга")
            for (const int row : store.numbers.RowsOf(contact.id)) olga.insert(store.numbers.At(row).num.toStdString());
    EXPECT_EQ(olga, (std::set<std::string>{"333", "+79162220002"}));
    // The moved contact is appended as the last row, inside the SIM block.
    EXPECT_EQ(store.contacts.At(store.contacts.Count() - 1).mediaType, 0);  // moved into the SIM block

    // A contact of three numbers: a SIM cell for each dialling number; the contact takes the last
    // cell. The e-mail of the newer handset's contact is no SIM number: it is left out, and its
    // phone-memory cell, which still holds it, stays whole.
    ASSERT_EQ(phonebook::CopyMoveEntries(store, session, {IdOf(1, "Иван")}, 0, true, progress), 0);
    ExpectNoErrors();
    const int row = store.contacts.FindByName(0, "Иван");
    ASSERT_GE(row, 0);
    int lastCell = 0;
    for (const int n : store.numbers.RowsOf(store.contacts.At(row).id))
        lastCell = std::max(lastCell, store.numbers.At(n).index);
    // The contact's cell index must be the highest cell among its numbers.
    EXPECT_EQ(store.contacts.At(row).index, lastCell);
    const Book after = Reload();
    const bool gen2 = GetParam().generation == 2;
    // On generation 2 the phone cell, which still holds the e-mail, keeps all three entries. On
    // generation 1 Иван leaves the phone entirely.
    EXPECT_EQ(after.count("ME:Иван"), gen2 ? 1u : 0u);
    if (gen2) {
        EXPECT_EQ(after.at("ME:Иван").size(), 3u);
    }
    // The SIM gets two numbers on generation 2, because the e-mail is dropped, and all three on
    // generation 1.
    EXPECT_EQ(after.at("SM:Иван").size(), gen2 ? 2u : 3u);
    EXPECT_EQ(Summary(store).at("SM:Иван"), after.at("SM:Иван"));
}

TEST_P(PhonebookE2E, SavedFileLoadsOfflineWithTheSameContacts) {
    const QString file = dir.filePath("backup.qtx");
    ASSERT_EQ(phonebook::SavePhonebookFile(store, file, false, session.handsetModel, prompter, texts, progress), 0);
    link::ExchangeLog offlineLog("", "1.0.0.0");
    // The offline link is never opened, so the load below reads only the file.
    link::Link offline(offlineLog);
    phone::Session offlineSession(offline, prompter, texts);
    PhonebookStore loaded;
    ASSERT_EQ(phonebook::LoadPhonebookFile(loaded, offlineSession, file, progress), 0);
    EXPECT_EQ(offlineSession.handsetModel, session.handsetModel);
    // Model and generation come back from the file, not from a handset.
    EXPECT_EQ(offlineSession.handsetGeneration, session.handsetGeneration);
    EXPECT_EQ(Summary(loaded), Summary(store));

    // Editing the file needs no phone.
    phonebook::ContactEditor editor(loaded, offlineSession);
    ASSERT_EQ(editor.BeginNew(), 0);
    // With no phone, the used count is unknown and shown as "?".
    EXPECT_EQ(editor.UsedText(), "?");
    ASSERT_TRUE(editor.AddNumber("+70001112233", 0, "", "Офлайн"));
    QString name = "Офлайн";
    ASSERT_TRUE(editor.Close(true, name));
    EXPECT_TRUE(loaded.phonebookModified);
    // A number added offline gets cell 0.
    EXPECT_EQ(Summary(loaded).at("ME:Офлайн"), (std::set<std::string>{"0:+70001112233@0"}));
}

// Abort during the phone memory: the record in progress is kept (in ReadMode auto, the cells of
// the range in progress), the SIM is not read.
TEST_P(PhonebookE2E, AbortKeepsWhatWasRead) {
    struct AbortAfterFirst final : base::Progress {
        void SetLabels(const std::string&, const std::string&) override {}
        // Latches abort once any progress is reported, so the load stops after its first step. It
        // still returns 0, but loadComplete stays false.
        void SetBar(int, int done) override { abort = abort || done >= 1; }
        bool AbortRequested() override { return abort; }
        bool abort = false;
    } aborting;
    PhonebookStore fresh;
    fresh.connected = true;
    ASSERT_EQ(phonebook::LoadPhonebookFromPhone(fresh, session, aborting), 0);
    EXPECT_FALSE(fresh.loadComplete);
    if (link.State().readMode == link::ReadMode::Cell) {
        // Cell mode stops after Иван's first cell: the one generation-2 cell with three numbers,
        // or generation 1's cell 1 with one number.
        ASSERT_EQ(fresh.contacts.Count(), 1);
        EXPECT_EQ(fresh.numbers.Count(), GetParam().generation == 2 ? 3 : 1);
    } else {
        // The first range held the whole phone memory.
        ASSERT_EQ(fresh.contacts.Count(), 2);
        EXPECT_EQ(fresh.contacts.At(1).name, "Ольга");
        EXPECT_EQ(fresh.contacts.At(1).mediaType, 1);
    }
    EXPECT_EQ(fresh.contacts.At(0).name, "Иван");
    EXPECT_EQ(fresh.contacts.At(0).mediaType, 1);
}

TEST_P(PhonebookE2E, EditorRefusesBadNumbersAndRepeatedKinds) {
    phonebook::ContactEditor editor(store, session);
    ASSERT_EQ(editor.BeginNew(), 0);
    // A number with letters is refused, and exactly one message is shown.
    EXPECT_FALSE(editor.AddNumber("12ab", 0, "", "Тест"));
    ASSERT_EQ(prompter.shown.size(), 1u);
    EXPECT_EQ(prompter.shown.back().text, "Номер телефона содержит недопустимые символы");
    ASSERT_TRUE(editor.AddNumber("+70001", 0, "", "Тест"));
    // A second kind-0 number for the same new contact.
    const bool second = editor.AddNumber("+70002", 0, "", "Тест");
    if (GetParam().generation == 2) {
        // One cell, one number per kind; nothing is in the phone until OK.
        EXPECT_FALSE(second);
        EXPECT_EQ(prompter.shown.back().text, "Номер с типом 'Мобильный' уже существует");
        QString name = "Тест";
        EXPECT_TRUE(editor.Close(false, name));  // asks about the unsaved change; the prompter says Yes
        EXPECT_EQ(prompter.shown.back().text, "Вы не сохранили внесенные изменения. Все равно продолжить?");
        EXPECT_EQ(Reload().count("ME:Тест"), 0u);
        EXPECT_EQ(store.numbers.FindByNumber("+70001"), -1);
    } else {
        // Each number is written at once; Cancel is then off.
        EXPECT_TRUE(second);
        // On generation 1 the numbers are already on the phone, so the editor's buttons offer no
        // cancel.
        EXPECT_FALSE(editor.Buttons("", 0, "Тест", true).cancel);
        EXPECT_EQ(Reload().at("ME:Тест").size(), 2u);
    }
}

INSTANTIATE_TEST_SUITE_P(Models, PhonebookE2E,
                         ::testing::Values(ModelCase{"SGH-C100", 1}, ModelCase{"SGH-E700", 2}));

// A handset that reports more used cells than it can read: the missing read fails with 40 and
// is skipped without a word; the CLI prints what was read.
TEST(PhonebookE2ECli, MiscountedMemoryAndReadOutput) {
    // The SIM reports three used cells but holds two. The read of the missing third fails with 40
    // and is skipped, so status stays 0.
    QTemporaryDir dir;
    const std::string data = dir.filePath("phone.json").toStdString();
    std::ofstream(data) << R"({"phonebook": {"SM": {"size": 10, "reportedUsed": 3, "cells": [
        {"index": 1, "name": "Мама", "number": "111"}, {"index": 2, "name": "Мама", "number": "+7222", "type": 145}]},
        "ME": {"cells": []}}})";
    SimProcess sim({"--model", "SGH-C100", "--data", data});
    ASSERT_TRUE(sim.Started());
    const RunResult r = RunCli(sim, {"phonebook", "read", "--memory", "SM"});
    ASSERT_EQ(r.status, 0) << r.out;
    const auto json = nlohmann::json::parse(r.out);
    ASSERT_EQ(json.size(), 1u);
    EXPECT_EQ(json[0]["memory"], "SM");
    EXPECT_EQ(json[0]["name"], "Мама");
    // Both cells merge into one Мама, and her second number keeps its cell index and type.
    EXPECT_EQ(json[0]["numbers"][1], (nlohmann::json{{"kind", 0}, {"number", "+7222"}, {"index", 2}, {"type", 145}}));
}

// The CLI's add, delete and backup, and the file read back offline as the same JSON.
TEST(PhonebookE2ECli, AddDeleteBackupAndDump) {
    QTemporaryDir dir;
    const std::string data = dir.filePath("phone.json").toStdString();
    std::ofstream(data) << R"({"phonebook": {"SM": {"size": 10, "cells": [{"index": 1, "name": "Мама", "number": "111"},
        {"index": 2, "name": "Папа", "number": "222"}]}, "ME": {"size": 20, "cells": []}}})";
    SimProcess sim({"--model", "SGH-E700", "--data", data});
    ASSERT_TRUE(sim.Started());
    const std::string port = sim.Path();
    // Prepends the CLI path and the simulator's port to every command.
    auto cli = [&](std::vector<std::string> args) {
        args.insert(args.begin(), {HD_CLI_PATH, "--port", port});
        return RunProgram(args);
    };
    RunResult r = cli({"phonebook", "add", "--memory", "ME", "--name", "Новый", "--number", "+79990001122",
                       "--kind", "2"});
    ASSERT_EQ(r.status, 0) << r.out;
    // The added contact is echoed as JSON with the given kind.
    EXPECT_EQ(nlohmann::json::parse(r.out)["numbers"][0]["kind"], 2);
    // Without --yes the delete is not confirmed, so it exits with 1 and leaves cell 2 in place.
    EXPECT_EQ(cli({"phonebook", "delete", "--memory", "SM", "--index", "2"}).status, 1);  // not confirmed
    r = cli({"--yes", "phonebook", "delete", "--memory", "SM", "--index", "2"});
    ASSERT_EQ(r.status, 0) << r.out;

    const std::string file = dir.filePath("book.qtx").toStdString();
    ASSERT_EQ(cli({"phonebook", "backup", file}).status, 0);
    // Reads the whole book only after the backup, so both describe the same handset state.
    const RunResult read = cli({"phonebook", "read"});
    ASSERT_EQ(read.status, 0);
    const RunResult dump = RunProgram({HD_CLI_PATH, "qtx", "dump", file});
    ASSERT_EQ(dump.status, 0) << dump.out;
    const auto book = nlohmann::json::parse(read.out);
    const auto dumped = nlohmann::json::parse(dump.out);
    EXPECT_EQ(dumped["model"], 4);
    // The offline dump of the backup must give the same contact JSON as the live read.
    EXPECT_EQ(dumped["contacts"], book);
    ASSERT_EQ(book.size(), 2u);
    // Two contacts remain, since Папа was deleted: the phone's Новый first, then the SIM's Мама.
    EXPECT_EQ(book[0]["name"], "Новый");
    EXPECT_EQ(book[1]["name"], "Мама");
}

}  // namespace
}  // namespace hd::test
