// The schedule and the call history through the real serial code against the simulator: each
// organizer variant and each call-log form, from loading to deleting.
#include "organizer/CallHistory.h"
#include "organizer/Schedule.h"
#include "phone/IdentifyCommands.h"
#include "phone/OrganizerCommands.h"
#include "phone/PhonebookCommands.h"
#include "phonebook/PhonebookStore.h"
#include "support/ClientSession.h"
#include "support/SimProcess.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace hd::test {
namespace {

using organizer::CallHistoryTable;
using organizer::EditorMode;
using organizer::ScheduleDraft;
using organizer::ScheduleTable;

// A handset of `model` with `data`, identified on a client session.
class SimFixture {
public:
    // Writes `data` to a temp JSON file before starting the simulator, so the file passed with
    // `--data` already holds the handset's contents. The tag and the process id keep file names
    // apart between test processes and between fixtures. For example, tag "sSGH-C100" in process
    // 4242 gives "hd_org_e2e_sSGH-C100_4242.json".
    SimFixture(const std::string& model, const nlohmann::json& data, const std::string& tag) {
        m_data = std::filesystem::temp_directory_path() / ("hd_org_e2e_" + tag + "_" + std::to_string(::getpid()) + ".json");
        // The ofstream is a temporary, so it is flushed and closed at the end of this statement,
        // before the simulator is started on the next line.
        std::ofstream(m_data) << data.dump();
        m_sim = std::make_unique<SimProcess>(std::vector<std::string>{"--model", model, "--data", m_data.string()});
    }
    // The link is closed first, then the data file is removed. The simulator process goes when
    // m_sim is destroyed after this body.
    ~SimFixture() {
        client.link.CloseLink();
        std::filesystem::remove(m_data);
    }
    // Returns false at once if the simulator did not start. Otherwise it removes the port delay
    // and sleeps so tests do not wait. IdentifyHandset runs only when OpenLink returned 0, because
    // && short-circuits. The session is left holding the handset's model and generation, which
    // later calls depend on.
    bool Connect() {
        if (!m_sim->Started()) return false;
        client.link.State().comDelay = 0;
        client.link.SetSleep([](int) {});
        return client.link.OpenLink(m_sim->Path(), 115200) == 0 && phone::IdentifyHandset(client.session) == 0;
    }

    // Holds the link, the session, the prompter and the texts that the tests and the Session()
    // helpers reach through this fixture.
    ClientSession client;

private:
    std::filesystem::path m_data;
    std::unique_ptr<SimProcess> m_sim;
};

// --- Schedule ----------------------------------------------------------------------------------

struct OrganizerCase {
    // Model name passed to the simulator with `--model`.
    const char* model;
    // The organizerVariant this model must report. SetUp checks it, so the variant-dependent
    // expectations are only reached when the model maps as expected.
    int variant;
};
// gtest uses this to name each parameter, so a failure shows the model instead of raw bytes.
void PrintTo(const OrganizerCase& c, std::ostream* os) { *os << c.model; }

// Three items. The first note has an alarm at its own time, the second note has a time but no
// alarm, and the birthday kind 2 has an alarm and no time of day. The texts are distinct so RowOf
// can find each row by body.
nlohmann::json OrganizerData() {
    return {{"organizer",
             {{"items",
               {{{"kind", 1}, {"date", "2026-12-15"}, {"time", "10:30"}, {"alarm", true}, {"alarmTime", "10:30"},
                 {"text", "Стоматолог"}},
                {{"kind", 1}, {"date", "2026-12-18"}, {"time", "19:00"}, {"alarm", false}, {"text", "Книга"}},
                {{"kind", 2}, {"date", "1975-03-08"}, {"alarm", true}, {"alarmTime", "09:00"}, {"text", "Мама"}}}}}}};
}

// Each parameter gets a fresh simulator built from OrganizerData, and the schedule is loaded
// before the test body runs. Tests therefore start from the same three rows and may change the
// handset freely.
class ScheduleOverPty : public ::testing::TestWithParam<OrganizerCase> {
protected:
    // The "s" tag prefix keeps this file apart from the call-history files, which use "c" for the
    // same model. Any ASSERT here stops the test before its body runs.
    void SetUp() override {
        m_sim = std::make_unique<SimFixture>(GetParam().model, OrganizerData(), std::string("s") + GetParam().model);
        ASSERT_TRUE(m_sim->Connect());
        ASSERT_EQ(Session().Model().organizerVariant, GetParam().variant);
        ASSERT_EQ(Load(), 0);
    }

    phone::Session& Session() { return m_sim->client.session; }
    base::ScriptedPrompter& Prompter() { return m_sim->client.prompter; }

    // Reloads the whole table from the handset with only `connected` set and the other options at
    // their defaults. It returns LoadSchedule's code, and 0 is success. Tests reload after changes
    // to check that the table matches what the handset really holds.
    int Load() {
        organizer::ScheduleOptions options;
        options.connected = true;
        return organizer::LoadSchedule(table, Session(), options, m_progress);
    }
    // Sorted so comparisons do not depend on the order in which the handset returns items or the
    // table keeps rows.
    std::vector<QString> Bodies() const {
        std::vector<QString> bodies;
        for (int r = 0; r < table.Count(); ++r) bodies.push_back(table.At(r).body);
        std::sort(bodies.begin(), bodies.end());
        return bodies;
    }
    // Gives the first row whose body matches, or -1 when none does.
    int RowOf(const QString& body) const {
        for (int r = 0; r < table.Count(); ++r)
            if (table.At(r).body == body) return r;
        return -1;
    }
    // Copies every editable field of a row into a draft. The rowId from IdAt ties the draft to its
    // table row, which SaveScheduleItem uses in Edit mode to find the row again. Unlike EditOf, it
    // also copies alarmTime.
    ScheduleDraft DraftFrom(int row, EditorMode mode) const {
        const organizer::ScheduleRow& r = table.At(row);
        ScheduleDraft draft;
        draft.mode = mode;
        draft.kind = r.type;
        draft.index = r.index;
        draft.rowId = table.IdAt(row);
        draft.date = r.schedDate;
        draft.time = r.schedTime;
        draft.alarmTime = r.alarmTime;
        draft.alarm = r.alarm;
        draft.text = r.body;
        return draft;
    }

    ScheduleTable table;
    std::unique_ptr<SimFixture> m_sim;
    base::NullProgress m_progress;
};

// Checks the loaded rows against OrganizerData for each variant.
TEST_P(ScheduleOverPty, LoadShowsNotesAndBirthdaysWithTheirAlarms) {
    ASSERT_EQ(table.Count(), 3);
    const auto& dentist = table.At(RowOf("Стоматолог"));
    EXPECT_EQ(dentist.schedDate, QDate(2026, 12, 15));
    EXPECT_TRUE(dentist.alarm);
    EXPECT_EQ(organizer::RealTime(dentist), "10:30");
    EXPECT_EQ(dentist.type, 1);
    const auto& book = table.At(RowOf("Книга"));
    EXPECT_FALSE(book.alarm);
    // With its alarm off, RealTime is empty even though this item was stored with the time 19:00.
    EXPECT_EQ(organizer::RealTime(book), "");
    const auto& mother = table.At(RowOf("Мама"));
    EXPECT_EQ(mother.schedDate, QDate(1975, 3, 8));
    // The older list knows one kind only.
    EXPECT_EQ(mother.type, GetParam().variant == 1 ? 1 : 2);
    // Indexes as the delete commands want them: the older list's plus one.
    std::vector<int> indexes;
    // Collected and sorted so the check does not depend on row order.
    for (int r = 0; r < table.Count(); ++r) indexes.push_back(table.At(r).index);
    std::sort(indexes.begin(), indexes.end());
    if (GetParam().variant == 1) {
        EXPECT_EQ(indexes, (std::vector<int>{1, 2, 3}));
    } else {
        // Three rows sharing only two distinct indexes means that, in this variant, an index alone
        // does not single out an item: the kind is needed as well.
        EXPECT_EQ(indexes, (std::vector<int>{0, 0, 1}));
    }
}

TEST_P(ScheduleOverPty, CreateEditCopyAndDeleteReachTheHandset) {
    // A fixed "today" keeps the expected creation date independent of when the test runs.
    const QDate today(2026, 12, 13);
    ScheduleDraft created;
    created.date = QDate(2027, 1, 2);
    created.time = QTime(8, 15);
    created.alarmTime = QTime(8, 0);
    created.alarm = true;
    // Holds escaped double quotes, which variant 1 refuses and variant 2 keeps.
    created.text = "Купить \"Огонёк\"";
    int row = -1;
    if (GetParam().variant == 1) {
        // The older list cannot carry double quotes: refused before anything is written.
        const int rows = table.Count();
        // The refusal shows exactly one message and leaves the row count unchanged. The message is
        // then cleared so the later check for no prompts only sees the saves that follow.
        EXPECT_EQ(organizer::SaveScheduleItem(table, Session(), created, today, &row),
                  phone::kUnreadableText);
        EXPECT_EQ(table.Count(), rows);
        EXPECT_EQ(Prompter().shown.size(), 1u);
        Prompter().shown.clear();
        created.text = "Купить 'Огонёк'";
    }
    // `row` receives the table row of the new item.
    ASSERT_EQ(organizer::SaveScheduleItem(table, Session(), created, today, &row), 0);
    const QString kept = GetParam().variant == 1 ? "Купить 'Огонёк'" : "Купить \"Огонёк\"";
    EXPECT_EQ(table.At(row).body, kept);
    // The creation date as the handset keeps it: the older list has none of its own.
    EXPECT_EQ(table.At(row).crDate.date(), GetParam().variant == 1 ? created.date : today);

    // The draft is taken before anything else changes the table, so its rowId still names the
    // "Книга" row.
    ScheduleDraft edited = DraftFrom(RowOf("Книга"), EditorMode::Edit);
    edited.text = "Книга прочитана";
    ASSERT_EQ(organizer::SaveScheduleItem(table, Session(), edited, today), 0);
    // Copy mode writes a new item from the birthday's fields and leaves the original "Мама" in
    // place. That is why the reload below finds both.
    ScheduleDraft copied = DraftFrom(RowOf("Мама"), EditorMode::Copy);
    copied.text = "Мама (копия)";
    ASSERT_EQ(organizer::SaveScheduleItem(table, Session(), copied, today), 0);
    EXPECT_TRUE(Prompter().shown.empty());
    // A snapshot of the in-memory table after the saves. The reload must give the same bodies,
    // proving that the table and the handset agree.
    const auto afterSaves = Bodies();

    ASSERT_EQ(Load(), 0);
    EXPECT_EQ(Bodies(), afterSaves);
    // Five items: the three originals, with "Книга" edited, plus the created item and the copy.
    EXPECT_EQ(Bodies(), (std::vector<QString>{"Книга прочитана", kept, "Мама", "Мама (копия)", "Стоматолог"}));
    const auto& copy = table.At(RowOf("Мама (копия)"));
    EXPECT_EQ(copy.type, GetParam().variant == 1 ? 1 : 2);
    EXPECT_EQ(copy.schedDate, QDate(1975, 3, 8));

    // Delete a note and a birthday; answer Yes to the question.
    base::ScriptedPrompter yes(true);
    phone::Session session(m_sim->client.link, yes, m_sim->client.texts);
    session.handsetModel = Session().handsetModel;
    session.handsetGeneration = Session().handsetGeneration;
    // Two rows go with a single confirmation. The table drops them at once, five minus two leaving
    // three, before any reload.
    ASSERT_EQ(organizer::DeleteScheduleRows(table, session, {RowOf("Стоматолог"), RowOf("Мама")}, m_progress), 0);
    EXPECT_EQ(yes.shown.size(), 1u);  // only the question
    EXPECT_EQ(table.Count(), 3);
    ASSERT_EQ(Load(), 0);
    EXPECT_EQ(Bodies(), (std::vector<QString>{"Книга прочитана", kept, "Мама (копия)"}));
}

// Edits a row that has left the table, then runs a delete whose confirmation is answered No.
TEST_P(ScheduleOverPty, EditOfAVanishedRowAndDeleteAnsweredNoChangeNothing) {
    ScheduleDraft edited = DraftFrom(RowOf("Книга"), EditorMode::Edit);
    // After this removal the draft's rowId matches no row, so the save below fails with the "not
    // found" message instead of writing anything.
    table.Remove(RowOf("Книга"));
    edited.text = "x";
    EXPECT_NE(organizer::SaveScheduleItem(table, Session(), edited, QDate(2026, 12, 13)), 0);
    ASSERT_EQ(Prompter().shown.size(), 1u);
    EXPECT_EQ(Prompter().shown[0].text, "Не найдена запись в базе. Возможно, заметка была удалена");
    // Uses the fixture's own prompter, which gives the No answer here. The call still returns 0,
    // yet the reload finds all three items on the handset.
    ASSERT_EQ(organizer::DeleteScheduleRows(table, Session(), {0, 1}, m_progress), 0);
    ASSERT_EQ(Load(), 0);
    EXPECT_EQ(table.Count(), 3);
}

// Runs a start-up load with scheduleLoadMemory off, then a load while disconnected, then a normal
// reload.
TEST_P(ScheduleOverPty, StartUpLoadWithoutScheduleLoadMemoryLeavesTheTableOpenAndEmpty) {
    organizer::ScheduleOptions options;
    options.connected = true;
    options.startupLoad = true;
    options.scheduleLoadMemory = false;
    // With startupLoad set and scheduleLoadMemory off, the load succeeds without reading the
    // handset: the table is opened but stays empty.
    ASSERT_EQ(organizer::LoadSchedule(table, Session(), options, m_progress), 0);
    EXPECT_TRUE(table.IsOpen());
    EXPECT_EQ(table.Count(), 0);
    options.connected = false;
    // The same options with `connected` off make LoadSchedule return 9 instead of 0.
    EXPECT_EQ(organizer::LoadSchedule(table, Session(), options, m_progress), 9);
    ASSERT_EQ(Load(), 0);  // the menu's reload
    EXPECT_EQ(table.Count(), 3);
}

// The older organizer answers with its whole list at once: a list longer than any fixed buffer
// still reads whole, and a full organizer refuses an add as "memory full".
TEST(OlderOrganizerCli, ALongListReadsWholeAndAFullOneRefusesTheAdd) {
    // Each text is 250 'x' followed by a five-digit number, 10000 to 10079, so every item is 255
    // characters and its suffix shows its position.
    nlohmann::json items = nlohmann::json::array();
    for (int k = 0; k < 80; ++k) {
        items.push_back({{"kind", 1}, {"date", "2026-12-15"}, {"alarmTime", "10:30"},
                         {"text", std::string(250, 'x') + std::to_string(10000 + k)}});
    }
    const std::filesystem::path file = std::filesystem::temp_directory_path() / "hd_org_cli_long.json";
    // `tasks` is set to the item count of 80, which this test treats as a full organizer.
    std::ofstream(file) << nlohmann::json{{"organizer", {{"tasks", 80}, {"items", items}}}}.dump();
    SimProcess sim({"--model", "SGH-C100", "--data", file.string()});
    ASSERT_TRUE(sim.Started());
    // Every call runs the command-line tool against the same simulator, so changes made by one
    // command are seen by the next.
    auto cli = [&](std::vector<std::string> args) { return RunCli(sim, std::move(args)); };
    RunResult r = cli({"organizer", "read"});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto read = nlohmann::json::parse(r.out);
    ASSERT_EQ(read.size(), 80u);
    // The last item's suffix, 10000 + 79 = 10079, shows that the end of the list arrived intact.
    EXPECT_EQ(read[79]["text"], std::string(250, 'x') + "10079");

    r = cli({"organizer", "add", "--kind", "1", "--date", "2027-01-02", "--text", "one more"});
    // The refused add exits with a nonzero status and names "Memory full" on stderr. The read that
    // follows confirms that nothing was added.
    EXPECT_EQ(r.status, 20 + 19) << r.out;
    EXPECT_NE(r.err.find("Memory full"), std::string::npos) << r.err;
    EXPECT_EQ(nlohmann::json::parse(cli({"organizer", "read"}).out).size(), 80u);
    std::filesystem::remove(file);
}

// One note in the last used slot of 200: each empty slot before it is asked once, and the scan
// ends there instead of running through the rest.
TEST(NewerOrganizerCli, TheSlotScanAsksEachEmptySlotOnceAndStopsAtTheUsedCount) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "hd_org_cli_slots";
    // Removed and recreated so the log file holds only this run's traffic.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    // The only item sits in slot 99, with `tasks` at 200.
    nlohmann::json items = {{{"kind", 1}, {"slot", 99}, {"date", "2026-12-15"}, {"time", "10:30"}, {"text", "Последняя"}}};
    std::ofstream(dir / "phone.json") << nlohmann::json{{"organizer", {{"tasks", 200}, {"items", items}}}}.dump();
    SimProcess sim({"--model", "SGH-E700", "--data", (dir / "phone.json").string()});
    ASSERT_TRUE(sim.Started());
    // `--log` writes the serial exchange to log.dat, which the loop below searches.
    const RunResult r =
        RunCli(sim, {"--log", (dir / "log.dat").string(), "organizer", "read"});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto read = nlohmann::json::parse(r.out);
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0]["index"], 99);
    std::ifstream in(dir / "log.dat", std::ios::binary);
    const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::size_t asked = 0;
    // Counts each slot read request by its prefix. Restarting the search at at+1 counts every
    // occurrence once.
    for (std::size_t at = log.find("DATA START>\r\nAT+SCXR="); at != std::string::npos;
         at = log.find("DATA START>\r\nAT+SCXR=", at + 1))
        ++asked;
    // Empty slots 0 to 98 plus the used slot 99 give 100 requests. A request for any slot twice
    // would raise the count.
    EXPECT_EQ(asked, 100u);
    // No request for slot 100 shows that the scan stopped at the used slot instead of running on
    // to 200.
    EXPECT_EQ(log.find("AT+SCXR=100"), std::string::npos);
    std::filesystem::remove_all(dir);
}

// An edit on a full organizer cannot write the new version first: it asks, and replaces the item
// in place, writing the old one back when the new one fails.
class FullOrganizer : public ::testing::Test {
protected:
    // Lowers `tasks` to 2, below the three items held, which these tests treat as a full
    // organizer. Fault options such as `--refuse` are appended after the model and the data. The
    // test session is then given the identified model and generation, and the schedule is loaded.
    void Start(std::vector<std::string> faults) {
        nlohmann::json data = OrganizerData();
        data["organizer"]["tasks"] = 2;
        m_data = std::filesystem::temp_directory_path() / ("hd_org_e2e_full_" + std::to_string(::getpid()) + ".json");
        std::ofstream(m_data) << data.dump();
        std::vector<std::string> options = {"--model", "SGH-E700", "--data", m_data.string()};
        options.insert(options.end(), faults.begin(), faults.end());
        m_sim = std::make_unique<SimProcess>(options);
        ASSERT_TRUE(m_sim->Started());
        m_client.link.State().comDelay = 0;
        m_client.link.SetSleep([](int) {});
        ASSERT_EQ(m_client.link.OpenLink(m_sim->Path(), 115200), 0);
        ASSERT_EQ(phone::IdentifyHandset(m_client.session), 0);
        m_session.handsetModel = m_client.session.handsetModel;
        m_session.handsetGeneration = m_client.session.handsetGeneration;
        ASSERT_EQ(Load(), 0);
    }
    // Closes the link and removes the data file; gtest runs this even when Start stopped on a
    // failed ASSERT.
    void TearDown() override {
        m_client.link.CloseLink();
        std::filesystem::remove(m_data);
    }
    // Loads through m_session, so any question raised during the load is answered Yes by m_yes.
    int Load() {
        organizer::ScheduleOptions options;
        options.connected = true;
        base::NullProgress progress;
        return organizer::LoadSchedule(table, m_session, options, progress);
    }
    // Builds an Edit draft for the first row with `body`, replacing its text. alarmTime is not
    // copied. When no row matches, the test is failed and a default draft is returned.
    ScheduleDraft EditOf(const QString& body, const QString& text) {
        for (int r = 0; r < table.Count(); ++r) {
            if (table.At(r).body != body) continue;
            ScheduleDraft draft;
            draft.mode = EditorMode::Edit;
            draft.kind = table.At(r).type;
            draft.index = table.At(r).index;
            draft.rowId = table.IdAt(r);
            draft.date = table.At(r).schedDate;
            draft.time = table.At(r).schedTime;
            draft.alarm = table.At(r).alarm;
            draft.text = text;
            return draft;
        }
        ADD_FAILURE() << body.toStdString();
        return {};
    }
    std::vector<QString> Bodies() const {
        std::vector<QString> bodies;
        for (int r = 0; r < table.Count(); ++r) bodies.push_back(table.At(r).body);
        std::sort(bodies.begin(), bodies.end());
        return bodies;
    }

    ClientSession m_client;
    base::ScriptedPrompter m_yes{true};  // answers the question with Yes
    // Declared after m_client and m_yes because it is built from references to both, and members
    // are initialised in declaration order.
    phone::Session m_session{m_client.link, m_yes, m_client.texts};
    ScheduleTable table;
    std::filesystem::path m_data;
    std::unique_ptr<SimProcess> m_sim;
};

TEST_F(FullOrganizer, AnEditAsksAndReplacesTheItemInPlace) {
    Start({});
    ScheduleDraft draft = EditOf("Книга", "Книга прочитана");
    // An edit on the full organizer must ask exactly one Yes/No question before replacing the
    // item.
    ASSERT_EQ(organizer::SaveScheduleItem(table, m_session, draft, QDate(2026, 12, 13)), 0);
    ASSERT_EQ(m_yes.shown.size(), 1u);
    EXPECT_EQ(m_yes.shown[0].buttons, base::Buttons::YesNo);
    // The in-memory bodies after the save. The reload must give the same list.
    const auto shown = Bodies();
    EXPECT_EQ(shown, (std::vector<QString>{"Книга прочитана", "Мама", "Стоматолог"}));
    ASSERT_EQ(Load(), 0);
    EXPECT_EQ(Bodies(), shown);
}

TEST_F(FullOrganizer, ANewVersionThatFailsBringsTheOldOneBack) {
    // The first write meets the full organizer (three attempts); the three after the delete are
    // refused too; the old item's write back goes through.
    Start({"--refuse", "+SCXW@4-6=CME:50"});
    ScheduleDraft draft = EditOf("Книга", "Книга прочитана");
    // The save fails, and both the table and a fresh reload still hold the old "Книга", so neither
    // place loses the item.
    EXPECT_NE(organizer::SaveScheduleItem(table, m_session, draft, QDate(2026, 12, 13)), 0);
    EXPECT_EQ(Bodies(), (std::vector<QString>{"Книга", "Мама", "Стоматолог"}));
    ASSERT_EQ(Load(), 0);
    EXPECT_EQ(Bodies(), (std::vector<QString>{"Книга", "Мама", "Стоматолог"}));
}

// Two models of organizer variant 1 and one of variant 2.
INSTANTIATE_TEST_SUITE_P(Variants, ScheduleOverPty,
                         ::testing::Values(OrganizerCase{"SGH-C100", 1}, OrganizerCase{"SGH-X450", 1},
                                           OrganizerCase{"SGH-E700", 2}));

// --- Call history ------------------------------------------------------------------------------

struct CallLogCase {
    const char* model;
    // The handsetGeneration this model must report once identified.
    int generation;
    // The callLogVariant this model must report.
    int variant;
};
void PrintTo(const CallLogCase& c, std::ostream* os) { *os << c.model; }

// Builds missed, received and dialled lists of n entries each. Entry i has the number prefix +
// (100 + i) and the date 2026-12-(10 + i % 10) 09:(10 + i):00. For example, missed entry 2 is
// "+79160001102" at "2026-12-12 09:12:00", and entry 11 falls on day 11 at 09:21.
nlohmann::json Calls(int missed, int received, int dialled) {
    auto list = [](const char* prefix, int n) {
        nlohmann::json entries = nlohmann::json::array();
        for (int i = 1; i <= n; ++i) {
            entries.push_back({{"number", prefix + std::to_string(100 + i)},
                               {"date", "2026-12-" + std::to_string(10 + i % 10) + " 09:" + std::to_string(10 + i) + ":00"}});
        }
        return entries;
    };
    return {{"calls", {{"missed", list("+79160001", missed)}, {"received", list("+79030001", received)},
                       {"dialled", list("84950001", dialled)}}}};
}

// Each test calls Start with its own call data, so the fixture does not build the simulator in
// SetUp.
class CallHistoryOverPty : public ::testing::TestWithParam<CallLogCase> {
protected:
    // The "c" tag prefix keeps this data file apart from the schedule fixture's file for the same
    // model. The generation and variant are checked before the first load.
    void Start(const nlohmann::json& data) {
        m_sim = std::make_unique<SimFixture>(GetParam().model, data, std::string("c") + GetParam().model);
        ASSERT_TRUE(m_sim->Connect());
        ASSERT_EQ(Session().handsetGeneration, GetParam().generation);
        ASSERT_EQ(Session().Model().callLogVariant, GetParam().variant);
        ASSERT_EQ(Load(), 0);
    }
    phone::Session& Session() { return m_sim->client.session; }
    // Passes the phonebook so that loaded calls can take names from matching numbers.
    int Load() {
        organizer::CallHistoryOptions options;
        options.connected = true;
        return organizer::LoadCallHistory(table, Session(), &phonebook, options, m_progress);
    }
    // Rows of one list (1 missed, 2 received, 3 dialled, as Calls builds them), in table order.
    std::vector<QString> Numbers(int list) const {
        std::vector<QString> numbers;
        for (int r = 0; r < table.Count(); ++r)
            if (table.At(r).realCallType == list) numbers.push_back(table.At(r).num);
        return numbers;
    }
    int RowOf(const QString& number) const {
        for (int r = 0; r < table.Count(); ++r)
            if (table.At(r).num == number) return r;
        return -1;
    }

    phonebook::PhonebookStore phonebook;
    CallHistoryTable table;
    std::unique_ptr<SimFixture> m_sim;
    base::NullProgress m_progress;
};

// Loads the three lists and checks names, fields and the list filter.
TEST_P(CallHistoryOverPty, LoadsTheThreeListsWithNamesFromThePhonebook) {
    phonebook::Contact contact;
    contact.name = "Мама";
    // The contact and the number row share id 1, which links the number to the name "Мама".
    contact.id = 1;
    phonebook.contacts.Append(contact);
    phonebook::NumberRow number;
    number.id = 1;
    number.num = "89160001102";  // found through the "+7" -> "8" prefix rule
    phonebook.numbers.Append(number);
    // Started only after the phonebook is filled, because the load inside Start looks up the
    // names.
    Start(Calls(3, 2, 0));
    EXPECT_EQ(Numbers(1), (std::vector<QString>{"+79160001101", "+79160001102", "+79160001103"}));
    EXPECT_EQ(Numbers(2), (std::vector<QString>{"+79030001101", "+79030001102"}));
    EXPECT_TRUE(Numbers(3).empty());
    EXPECT_TRUE(m_sim->client.prompter.shown.empty());  // an empty list is no failure
    const auto& second = table.At(RowOf("+79160001102"));
    EXPECT_EQ(second.name, "Мама");
    EXPECT_EQ(second.callService, "Звонок");
    EXPECT_FALSE(second.callDate.isEmpty());
    EXPECT_TRUE(table.At(RowOf("+79160001101")).name.isEmpty());
    if (GetParam().generation == 2) {
        EXPECT_EQ(second.index, 2);  // its position in the list
        // The stored date "2026-12-12 09:12:00" is shown as day.month and hours:minutes.
        EXPECT_EQ(second.callDate, "12.12 09:12");
    }

    // Filtering on the received list leaves its 2 rows visible; turning the filter off shows all 3
    // + 2 + 0 = 5.
    table.SetCallListFilter(true, 2);
    EXPECT_EQ(table.VisibleCount(), 2);
    table.SetCallListFilter(false, 2);
    EXPECT_EQ(table.VisibleCount(), 5);
}

// Deletes chosen calls, then single rows, then a whole list, checking the handset after each step.
TEST_P(CallHistoryOverPty, DeleteSelectedAndDeleteAllOfOneList) {
    Start(Calls(12, 3, 4));
    ASSERT_EQ(Numbers(1).size(), 12u);
    // A Yes prompter on a second session answers the confirmation that multi-row deletes ask.
    base::ScriptedPrompter yes(true);
    phone::Session session(m_sim->client.link, yes, m_sim->client.texts);
    session.handsetModel = Session().handsetModel;
    session.handsetGeneration = Session().handsetGeneration;

    // The eleventh and first missed calls and the second received one: the eleventh is where a
    // single type x 10 numbering would have named the first received call.
    const std::vector<int> rows = {RowOf("+79160001101"), RowOf("+79160001111"), RowOf("+79030001102")};
    // Three rows across two lists take one confirmation.
    ASSERT_EQ(organizer::DeleteCallRows(table, session, rows, m_progress), 0);
    EXPECT_EQ(yes.shown.size(), 1u);
    // Snapshots taken before the reload; the reload must agree with them.
    const auto missed = Numbers(1);
    const auto received = Numbers(2);
    ASSERT_EQ(Load(), 0);
    EXPECT_EQ(Numbers(1), missed);
    EXPECT_EQ(Numbers(2), received);
    EXPECT_EQ(received, (std::vector<QString>{"+79030001101", "+79030001103"}));
    EXPECT_EQ(missed.size(), 10u);
    // The eleventh missed call is gone while the twelfth stays, so the right entry was removed
    // after the first one was deleted.
    EXPECT_EQ(std::count(missed.begin(), missed.end(), "+79160001111"), 0);
    EXPECT_EQ(std::count(missed.begin(), missed.end(), "+79160001112"), 1);

    // One row at a time, with the table's indexes following the handset's.
    ASSERT_EQ(organizer::DeleteCallRow(table, Session(), RowOf("+79160001102")), 0);
    ASSERT_EQ(organizer::DeleteCallRow(table, Session(), RowOf("+79160001103")), 0);
    const auto afterSingles = Numbers(1);
    ASSERT_EQ(Load(), 0);
    EXPECT_EQ(Numbers(1), afterSingles);
    // 12 missed, minus 2 in the first round and 2 singly, leaves 8.
    EXPECT_EQ(Numbers(1).size(), 8u);

    // With the filter on the dialled list, DeleteAllCalls empties only that list; the missed and
    // received counts stay at 8 and 2.
    table.SetCallListFilter(true, 3);
    ASSERT_EQ(organizer::DeleteAllCalls(table, session, m_progress), 0);
    EXPECT_EQ(table.VisibleCount(), 0);
    ASSERT_EQ(Load(), 0);
    EXPECT_TRUE(Numbers(3).empty());
    EXPECT_EQ(Numbers(1).size(), 8u);
    EXPECT_EQ(Numbers(2).size(), 2u);
}

// Deletes a call after the handset has renumbered its list behind the table's back.
TEST_P(CallHistoryOverPty, DeleteTakesTheChosenCallEvenWhenTheHandsetRenumberedItsList) {
    Start(Calls(5, 2, 0));
    base::ScriptedPrompter yes(true);
    phone::Session session(m_sim->client.link, yes, m_sim->client.texts);
    session.handsetModel = Session().handsetModel;
    session.handsetGeneration = Session().handsetGeneration;
    // Behind the table's back the first missed call goes: every later one moves up a place.
    ASSERT_EQ(GetParam().generation == 2 ? phone::CallHistoryDeleteItem1(Session(), 1, 1)
                                         : phone::CallHistoryDeleteItem(Session(), 1),
              0);
    // The row is found in the stale table, where "+79160001103" still sits behind "+79160001101".
    ASSERT_EQ(organizer::DeleteCallRows(table, session, {RowOf("+79160001103")}, m_progress), 0);
    EXPECT_EQ(yes.shown.size(), 1u);  // only the question
    // The table was read again: it shows what the handset holds.
    EXPECT_EQ(Numbers(1), (std::vector<QString>{"+79160001102", "+79160001104", "+79160001105"}));
    const auto shown = Numbers(1);
    ASSERT_EQ(Load(), 0);
    EXPECT_EQ(Numbers(1), shown);

    // A call that is no longer on the handset is not replaced by the one now in its place.
    ASSERT_EQ(GetParam().generation == 2 ? phone::CallHistoryDeleteItem1(Session(), 1, 1)
                                         : phone::CallHistoryDeleteItem(Session(), 1),
              0);
    yes.shown.clear();
    // The delete fails with two prompts: the question, then a message naming the missing number.
    // The table is reread, so it matches the handset.
    EXPECT_NE(organizer::DeleteCallRows(table, session, {RowOf("+79160001102")}, m_progress), 0);
    ASSERT_EQ(yes.shown.size(), 2u);
    EXPECT_NE(yes.shown[1].text.find("+79160001102"), std::string::npos) << yes.shown[1].text;
    EXPECT_EQ(Numbers(1), (std::vector<QString>{"+79160001104", "+79160001105"}));
    ASSERT_EQ(Load(), 0);
    EXPECT_EQ(Numbers(1), (std::vector<QString>{"+79160001104", "+79160001105"}));
}

// The progress window's abort (Ctrl+C on the command line) is heard between entries on handsets
// asked entry by entry, and between lists on all: what was read stays, and the list cut short and
// the lists after it are marked as not read whole.
TEST_P(CallHistoryOverPty, AnAbortKeepsWhatWasReadAndMarksTheRestIncomplete) {
    // Reports no abort for the first `polls` polls and an abort on every poll after them. With
    // polls = 3 the fourth poll aborts; with polls = 1 the second does.
    class AbortAfter final : public base::Progress {
      public:
        explicit AbortAfter(int polls) : m_left(polls) {}
        void SetLabels(const std::string&, const std::string&) override {}
        void SetBar(int, int) override {}
        bool AbortRequested() override { return m_left-- <= 0; }

      private:
        int m_left;
    };
    Start(Calls(3, 2, 1));
    const bool entryByEntry = GetParam().generation == 2;
    // Entry by entry: the poll before the list and two before its entries pass, the third entry
    // is not asked for. In one answer per list: the missed list is read, the next poll stops.
    AbortAfter abort(entryByEntry ? 3 : 1);
    organizer::CallHistoryOptions options;
    options.connected = true;
    std::vector<base::ResultCode> lists;
    // LoadCallHistory still returns 0 on abort; the per-list outcome comes back through `lists`,
    // one code per list in the order missed, received, dialled.
    ASSERT_EQ(organizer::LoadCallHistory(table, Session(), &phonebook, options, abort, &lists), 0);
    // Entry by entry, two missed calls arrive before the abort; with one answer per list, all
    // three do.
    EXPECT_EQ(Numbers(1).size(), entryByEntry ? 2u : 3u);
    EXPECT_TRUE(Numbers(2).empty());
    EXPECT_TRUE(Numbers(3).empty());
    EXPECT_EQ(lists, (std::vector<base::ResultCode>{entryByEntry ? organizer::kCallsAborted : 0,
                                                    organizer::kCallsAborted, organizer::kCallsAborted}));
}

// Three generation-1 models and two generation-2 models, each with its own callLogVariant.
INSTANTIATE_TEST_SUITE_P(Forms, CallHistoryOverPty,
                         ::testing::Values(CallLogCase{"SGH-C100", 1, 1}, CallLogCase{"SGH-X610", 1, 4},
                                           CallLogCase{"SGH-E710", 1, 5}, CallLogCase{"SGH-E700", 2, 2},
                                           CallLogCase{"SGH-A800", 2, 3}));


// --- Command line --------------------------------------------------------------------------------

class OrganizerCli : public ::testing::TestWithParam<CallLogCase> {};

// Exercises organizer and call commands through the command-line tool on one simulator per model.
TEST_P(OrganizerCli, ReadAddDeleteItemsAndCalls) {
    nlohmann::json data = OrganizerData();
    // `update` merges the "calls" key into the organizer data, so one file feeds both areas.
    data.update(Calls(2, 3, 1));
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("hd_org_cli_" + std::string(GetParam().model) + ".json");
    std::ofstream(file) << data.dump();
    SimProcess sim({"--model", GetParam().model, "--data", file.string()});
    ASSERT_TRUE(sim.Started());
    auto cli = [&](std::vector<std::string> args) { return RunCli(sim, std::move(args)); };

    RunResult r = cli({"organizer", "read"});
    ASSERT_EQ(r.status, 0) << r.out;
    auto items = nlohmann::json::parse(r.out);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0]["date"], "2026-12-15");
    EXPECT_EQ(items[0]["time"], "10:30");
    EXPECT_EQ(items[0]["alarm"], true);
    EXPECT_EQ(items[0]["text"], "Стоматолог");

    // The handsets keep one time per item: two different ones are refused, not one of them dropped.
    r = cli({"organizer", "add", "--kind", "1", "--date", "2027-01-02", "--time", "08:15", "--alarm", "08:00", "--text",
             "Новый год"});
    // A note with differing time and alarm exits with status 2.
    EXPECT_EQ(r.status, 2) << r.out;
    // With only an alarm given, the reported time takes the alarm's 08:00.
    r = cli({"organizer", "add", "--kind", "1", "--date", "2027-01-02", "--alarm", "08:00", "--text", "Новый год"});
    ASSERT_EQ(r.status, 0) << r.out;
    const auto added = nlohmann::json::parse(r.out);
    EXPECT_EQ(added["text"], "Новый год");
    EXPECT_EQ(added["alarm"], true);
    EXPECT_EQ(added["time"], "08:00");
    EXPECT_EQ(added["alarmTime"], "08:00");
    // What the answer reports is what reads back.
    bool readBack = false;
    // Finds the read-back item with the same index and kind 1 and compares the whole object with
    // the add's answer.
    for (const auto& item : nlohmann::json::parse(cli({"organizer", "read"}).out))
        if (item["index"] == added["index"] && item["kind"] == 1) readBack = item == added;
    EXPECT_TRUE(readBack);
    // A birthday only where the organizer keeps birthdays.
    r = cli({"organizer", "add", "--kind", "2", "--date", "1990-05-04", "--text", "Сергей"});
    // SGH-C100 keeps notes only, so the birthday add exits with status 8 and says why on stderr.
    if (std::string(GetParam().model) == "SGH-C100") {
        EXPECT_EQ(r.status, 8) << r.out;
        EXPECT_NE(r.err.find("notes only"), std::string::npos) << r.err;
    } else {
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(nlohmann::json::parse(r.out)["kind"], 2);
        const int birthday = nlohmann::json::parse(r.out)["index"];
        // `--yes` answers the delete's confirmation, so the command can run without a prompt.
        EXPECT_EQ(cli({"--yes", "organizer", "delete", "--index", std::to_string(birthday), "--kind", "2"}).status, 0);
    }
    r = cli({"--yes", "organizer", "delete", "--index", std::to_string(added["index"].get<int>()), "--kind", "1"});
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(nlohmann::json::parse(r.out)["deleted"], true);
    // Both added items are gone, leaving the original three.
    EXPECT_EQ(nlohmann::json::parse(cli({"organizer", "read"}).out).size(), 3u);
    // Index 77 does not exist and gives status 8; February 30 is not a date and gives status 2.
    EXPECT_EQ(cli({"organizer", "delete", "--index", "77", "--kind", "1"}).status, 8);
    EXPECT_EQ(cli({"organizer", "add", "--kind", "1", "--date", "2027-02-30", "--text", "x"}).status, 2);

    r = cli({"calls", "read", "--list", "2"});
    ASSERT_EQ(r.status, 0) << r.out;
    auto calls = nlohmann::json::parse(r.out);
    // Three received calls. The second has position 2 and service 1.
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[1]["list"], 2);
    EXPECT_EQ(calls[1]["position"], 2);
    EXPECT_EQ(calls[1]["number"], "+79030001102");
    EXPECT_EQ(calls[1]["service"], 1);
    r = cli({"--yes", "calls", "delete", "--list", "2", "--position", "2"});
    ASSERT_EQ(r.status, 0) << r.out;
    // Without `--list`, all lists are read: 2 missed + 2 received + 1 dialled = 5. Index 3 is the
    // second received call, now "+79030001103", renumbered to position 2.
    calls = nlohmann::json::parse(cli({"calls", "read"}).out);
    ASSERT_EQ(calls.size(), 5u);
    EXPECT_EQ(calls[3]["number"], "+79030001103");
    EXPECT_EQ(calls[3]["position"], 2);
    // The dialled list has one entry, so position 2 gives status 8.
    EXPECT_EQ(cli({"calls", "delete", "--list", "3", "--position", "2"}).status, 8);
    std::filesystem::remove(file);
}

// An entry the handset cannot give back leaves the list incomplete wherever it goes: the list
// printed, the report (not written) and the archive (marked incomplete, to be read again).
TEST(CallCompleteness, ASkippedEntryIsNeverPassedOffAsTheWholeList) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "hd_org_cli_skipped";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "phone.json") << Calls(3, 2, 0).dump();
    // "AT+LOXR?" is the first "+LOXR"; the second missed call is asked for 3rd to 5th.
    auto run = [&](std::vector<std::string> args) {
        // Each run starts a fresh simulator with the same refusal, so every command meets the same
        // skipped entry.
        SimProcess sim({"--model", "SGH-E700", "--data", (dir / "phone.json").string(), "--refuse", "+LOXR@3-5=ERROR"});
        EXPECT_TRUE(sim.Started());
        return RunCli(sim, std::move(args));
    };

    // The read exits with status 7 and marks its output incomplete. It prints the 4 calls it got
    // and leaves out the refused "+79160001102".
    RunResult r = run({"calls", "read", "--no-names"});
    EXPECT_EQ(r.status, 7) << r.out << r.err;
    const auto printed = nlohmann::json::parse(r.out);
    EXPECT_EQ(printed["complete"], false);
    ASSERT_EQ(printed["items"].size(), 4u);
    for (const auto& call : printed["items"]) EXPECT_NE(call["number"], "+79160001102");
    EXPECT_NE(r.err.find("2"), std::string::npos);

    // Exits nonzero and writes no PDF.
    r = run({"report", "calls", "--pdf", (dir / "calls.pdf").string()});
    EXPECT_NE(r.status, 0);
    EXPECT_FALSE(std::filesystem::exists(dir / "calls.pdf"));

    // Exits nonzero, and the summary marks the calls area as incomplete.
    r = run({"archive", "--out", (dir / "archive").string()});
    EXPECT_NE(r.status, 0);
    const auto summary = nlohmann::json::parse(r.out);
    EXPECT_EQ(summary["complete"], false);
    EXPECT_EQ(summary["areas"]["calls"]["status"], "incomplete");
    std::filesystem::remove_all(dir);
}

// One model of each generation runs the command-line test.
INSTANTIATE_TEST_SUITE_P(Generations, OrganizerCli,
                         ::testing::Values(CallLogCase{"SGH-C100", 1, 1}, CallLogCase{"SGH-E700", 2, 2}));

}  // namespace
}  // namespace hd::test
