// The schedule and the call history through the real serial code against the simulator: each
// organizer variant and each call-log form, from loading to deleting.
#include "organizer/CallHistory.h"
#include "organizer/Schedule.h"
#include "phone/IdentifyCommands.h"
#include "phone/PhonebookCommands.h"
#include "phonebook/PhonebookStore.h"
#include "support/ClientSession.h"
#include "support/SimProcess.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace hd::test {
namespace {

using organizer::CallHistoryTable;
using organizer::EditorMode;
using organizer::ScheduleDraft;
using organizer::ScheduleTable;

// A handset of `model` with `data`, identified on a client session.
class SimFixture {
public:
    SimFixture(const std::string& model, const nlohmann::json& data, const std::string& tag) {
        m_data = std::filesystem::temp_directory_path() / ("hd_org_e2e_" + tag + ".json");
        std::ofstream(m_data) << data.dump();
        m_sim = std::make_unique<SimProcess>(std::vector<std::string>{"--model", model, "--data", m_data.string()});
    }
    ~SimFixture() {
        client.link.CloseLink();
        std::filesystem::remove(m_data);
    }
    bool Connect() {
        if (!m_sim->Started()) return false;
        client.link.State().comDelay = 0;
        client.link.SetSleep([](int) {});
        return client.link.OpenLink(m_sim->Path(), 115200) == 0 && phone::IdentifyHandset(client.session) == 0;
    }

    ClientSession client;

private:
    std::filesystem::path m_data;
    std::unique_ptr<SimProcess> m_sim;
};

// --- Schedule ----------------------------------------------------------------------------------

struct OrganizerCase {
    const char* model;
    int variant;
};
void PrintTo(const OrganizerCase& c, std::ostream* os) { *os << c.model; }

nlohmann::json OrganizerData() {
    return {{"organizer",
             {{"items",
               {{{"kind", 1}, {"date", "2026-12-15"}, {"time", "10:30"}, {"alarm", true}, {"alarmTime", "10:30"},
                 {"text", "Стоматолог"}},
                {{"kind", 1}, {"date", "2026-12-18"}, {"time", "19:00"}, {"alarm", false}, {"text", "Книга"}},
                {{"kind", 2}, {"date", "1975-03-08"}, {"alarm", true}, {"alarmTime", "09:00"}, {"text", "Мама"}}}}}}};
}

class ScheduleOverPty : public ::testing::TestWithParam<OrganizerCase> {
protected:
    void SetUp() override {
        m_sim = std::make_unique<SimFixture>(GetParam().model, OrganizerData(), std::string("s") + GetParam().model);
        ASSERT_TRUE(m_sim->Connect());
        ASSERT_EQ(Session().Model().organizerVariant, GetParam().variant);
        ASSERT_EQ(Load(), 0);
    }

    phone::Session& Session() { return m_sim->client.session; }
    base::ScriptedPrompter& Prompter() { return m_sim->client.prompter; }

    int Load() {
        organizer::ScheduleOptions options;
        options.connected = true;
        return organizer::LoadSchedule(table, Session(), options, m_progress);
    }
    std::vector<QString> Bodies() const {
        std::vector<QString> bodies;
        for (int r = 0; r < table.Count(); ++r) bodies.push_back(table.At(r).body);
        std::sort(bodies.begin(), bodies.end());
        return bodies;
    }
    int RowOf(const QString& body) const {
        for (int r = 0; r < table.Count(); ++r)
            if (table.At(r).body == body) return r;
        return -1;
    }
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

TEST_P(ScheduleOverPty, LoadShowsNotesAndBirthdaysWithTheirAlarms) {
    ASSERT_EQ(table.Count(), 3);
    const auto& dentist = table.At(RowOf("Стоматолог"));
    EXPECT_EQ(dentist.schedDate, QDate(2026, 12, 15));
    EXPECT_TRUE(dentist.alarm);
    EXPECT_EQ(organizer::RealTime(dentist), "10:30");
    EXPECT_EQ(dentist.type, 1);
    const auto& book = table.At(RowOf("Книга"));
    EXPECT_FALSE(book.alarm);
    EXPECT_EQ(organizer::RealTime(book), "");
    const auto& mother = table.At(RowOf("Мама"));
    EXPECT_EQ(mother.schedDate, QDate(1975, 3, 8));
    // The older list knows one kind only.
    EXPECT_EQ(mother.type, GetParam().variant == 1 ? 1 : 2);
    // Indexes as the delete commands want them: the older list's plus one.
    std::vector<int> indexes;
    for (int r = 0; r < table.Count(); ++r) indexes.push_back(table.At(r).index);
    std::sort(indexes.begin(), indexes.end());
    if (GetParam().variant == 1) {
        EXPECT_EQ(indexes, (std::vector<int>{1, 2, 3}));
    } else {
        EXPECT_EQ(indexes, (std::vector<int>{0, 0, 1}));
    }
}

TEST_P(ScheduleOverPty, CreateEditCopyAndDeleteReachTheHandset) {
    const QDate today(2026, 12, 13);
    ScheduleDraft created;
    created.date = QDate(2027, 1, 2);
    created.time = QTime(8, 15);
    created.alarmTime = QTime(8, 0);
    created.alarm = true;
    created.text = "Купить \"Огонёк\"";
    int row = -1;
    if (GetParam().variant == 1) {
        // The older list cannot carry double quotes: refused before anything is written.
        const int rows = table.Count();
        EXPECT_EQ(organizer::SaveScheduleItem(table, Session(), created, today, &row),
                  phone::kUnreadableText);
        EXPECT_EQ(table.Count(), rows);
        EXPECT_EQ(Prompter().shown.size(), 1u);
        Prompter().shown.clear();
        created.text = "Купить 'Огонёк'";
    }
    ASSERT_EQ(organizer::SaveScheduleItem(table, Session(), created, today, &row), 0);
    const QString kept = GetParam().variant == 1 ? "Купить 'Огонёк'" : "Купить \"Огонёк\"";
    EXPECT_EQ(table.At(row).body, kept);
    EXPECT_EQ(table.At(row).crDate.date(), today);

    ScheduleDraft edited = DraftFrom(RowOf("Книга"), EditorMode::Edit);
    edited.text = "Книга прочитана";
    ASSERT_EQ(organizer::SaveScheduleItem(table, Session(), edited, today), 0);
    ScheduleDraft copied = DraftFrom(RowOf("Мама"), EditorMode::Copy);
    copied.text = "Мама (копия)";
    ASSERT_EQ(organizer::SaveScheduleItem(table, Session(), copied, today), 0);
    EXPECT_TRUE(Prompter().shown.empty());
    const auto afterSaves = Bodies();

    ASSERT_EQ(Load(), 0);
    EXPECT_EQ(Bodies(), afterSaves);
    EXPECT_EQ(Bodies(), (std::vector<QString>{"Книга прочитана", kept, "Мама", "Мама (копия)", "Стоматолог"}));
    const auto& copy = table.At(RowOf("Мама (копия)"));
    EXPECT_EQ(copy.type, GetParam().variant == 1 ? 1 : 2);
    EXPECT_EQ(copy.schedDate, QDate(1975, 3, 8));

    // Delete a note and a birthday; answer Yes to the question.
    base::ScriptedPrompter yes(true);
    phone::Session session(m_sim->client.link, yes, m_sim->client.texts);
    session.handsetModel = Session().handsetModel;
    session.handsetGeneration = Session().handsetGeneration;
    ASSERT_EQ(organizer::DeleteScheduleRows(table, session, {RowOf("Стоматолог"), RowOf("Мама")}, m_progress), 0);
    EXPECT_EQ(yes.shown.size(), 1u);  // only the question
    EXPECT_EQ(table.Count(), 3);
    ASSERT_EQ(Load(), 0);
    EXPECT_EQ(Bodies(), (std::vector<QString>{"Книга прочитана", kept, "Мама (копия)"}));
}

TEST_P(ScheduleOverPty, EditOfAVanishedRowAndDeleteAnsweredNoChangeNothing) {
    ScheduleDraft edited = DraftFrom(RowOf("Книга"), EditorMode::Edit);
    table.Remove(RowOf("Книга"));
    edited.text = "x";
    EXPECT_NE(organizer::SaveScheduleItem(table, Session(), edited, QDate(2026, 12, 13)), 0);
    ASSERT_EQ(Prompter().shown.size(), 1u);
    EXPECT_EQ(Prompter().shown[0].text, "Не найдена запись в базе. Возможно, заметка была удалена");
    ASSERT_EQ(organizer::DeleteScheduleRows(table, Session(), {0, 1}, m_progress), 0);
    ASSERT_EQ(Load(), 0);
    EXPECT_EQ(table.Count(), 3);
}

TEST_P(ScheduleOverPty, StartUpLoadWithoutScheduleLoadMemoryLeavesTheTableOpenAndEmpty) {
    organizer::ScheduleOptions options;
    options.connected = true;
    options.startupLoad = true;
    options.scheduleLoadMemory = false;
    ASSERT_EQ(organizer::LoadSchedule(table, Session(), options, m_progress), 0);
    EXPECT_TRUE(table.IsOpen());
    EXPECT_EQ(table.Count(), 0);
    options.connected = false;
    EXPECT_EQ(organizer::LoadSchedule(table, Session(), options, m_progress), 9);
    ASSERT_EQ(Load(), 0);  // the menu's reload
    EXPECT_EQ(table.Count(), 3);
}

INSTANTIATE_TEST_SUITE_P(Variants, ScheduleOverPty,
                         ::testing::Values(OrganizerCase{"SGH-C100", 1}, OrganizerCase{"SGH-X450", 1},
                                           OrganizerCase{"SGH-E700", 2}));

// --- Call history ------------------------------------------------------------------------------

struct CallLogCase {
    const char* model;
    int generation;
    int variant;
};
void PrintTo(const CallLogCase& c, std::ostream* os) { *os << c.model; }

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

class CallHistoryOverPty : public ::testing::TestWithParam<CallLogCase> {
protected:
    void Start(const nlohmann::json& data) {
        m_sim = std::make_unique<SimFixture>(GetParam().model, data, std::string("c") + GetParam().model);
        ASSERT_TRUE(m_sim->Connect());
        ASSERT_EQ(Session().handsetGeneration, GetParam().generation);
        ASSERT_EQ(Session().Model().callLogVariant, GetParam().variant);
        ASSERT_EQ(Load(), 0);
    }
    phone::Session& Session() { return m_sim->client.session; }
    int Load() {
        organizer::CallHistoryOptions options;
        options.connected = true;
        return organizer::LoadCallHistory(table, Session(), &phonebook, options, m_progress);
    }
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

TEST_P(CallHistoryOverPty, LoadsTheThreeListsWithNamesFromThePhonebook) {
    phonebook::Contact contact;
    contact.name = "Мама";
    contact.id = 1;
    phonebook.contacts.Append(contact);
    phonebook::NumberRow number;
    number.id = 1;
    number.num = "89160001102";  // found through the "+7" -> "8" prefix rule
    phonebook.numbers.Append(number);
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
        EXPECT_EQ(second.callDate, "12.12 09:12");
    }

    table.SetCallListFilter(true, 2);
    EXPECT_EQ(table.VisibleCount(), 2);
    table.SetCallListFilter(false, 2);
    EXPECT_EQ(table.VisibleCount(), 5);
}

TEST_P(CallHistoryOverPty, DeleteSelectedAndDeleteAllOfOneList) {
    Start(Calls(12, 3, 4));
    ASSERT_EQ(Numbers(1).size(), 12u);
    base::ScriptedPrompter yes(true);
    phone::Session session(m_sim->client.link, yes, m_sim->client.texts);
    session.handsetModel = Session().handsetModel;
    session.handsetGeneration = Session().handsetGeneration;

    // The eleventh and first missed calls and the second received one: the eleventh is where a
    // single type x 10 numbering would have named the first received call.
    const std::vector<int> rows = {RowOf("+79160001101"), RowOf("+79160001111"), RowOf("+79030001102")};
    ASSERT_EQ(organizer::DeleteCallRows(table, session, rows, m_progress), 0);
    EXPECT_EQ(yes.shown.size(), 1u);
    const auto missed = Numbers(1);
    const auto received = Numbers(2);
    ASSERT_EQ(Load(), 0);
    EXPECT_EQ(Numbers(1), missed);
    EXPECT_EQ(Numbers(2), received);
    EXPECT_EQ(received, (std::vector<QString>{"+79030001101", "+79030001103"}));
    EXPECT_EQ(missed.size(), 10u);
    EXPECT_EQ(std::count(missed.begin(), missed.end(), "+79160001111"), 0);
    EXPECT_EQ(std::count(missed.begin(), missed.end(), "+79160001112"), 1);

    // One row at a time, with the table's indexes following the handset's.
    ASSERT_EQ(organizer::DeleteCallRow(table, Session(), RowOf("+79160001102")), 0);
    ASSERT_EQ(organizer::DeleteCallRow(table, Session(), RowOf("+79160001103")), 0);
    const auto afterSingles = Numbers(1);
    ASSERT_EQ(Load(), 0);
    EXPECT_EQ(Numbers(1), afterSingles);
    EXPECT_EQ(Numbers(1).size(), 8u);

    table.SetCallListFilter(true, 3);
    ASSERT_EQ(organizer::DeleteAllCalls(table, session, m_progress), 0);
    EXPECT_EQ(table.VisibleCount(), 0);
    ASSERT_EQ(Load(), 0);
    EXPECT_TRUE(Numbers(3).empty());
    EXPECT_EQ(Numbers(1).size(), 8u);
    EXPECT_EQ(Numbers(2).size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Forms, CallHistoryOverPty,
                         ::testing::Values(CallLogCase{"SGH-C100", 1, 1}, CallLogCase{"SGH-X610", 1, 4},
                                           CallLogCase{"SGH-E710", 1, 5}, CallLogCase{"SGH-E700", 2, 2},
                                           CallLogCase{"SGH-A800", 2, 3}));


// --- Command line --------------------------------------------------------------------------------

class OrganizerCli : public ::testing::TestWithParam<CallLogCase> {};

TEST_P(OrganizerCli, ReadAddDeleteItemsAndCalls) {
    nlohmann::json data = OrganizerData();
    data.update(Calls(2, 3, 1));
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("hd_org_cli_" + std::string(GetParam().model) + ".json");
    std::ofstream(file) << data.dump();
    SimProcess sim({"--model", GetParam().model, "--data", file.string()});
    ASSERT_TRUE(sim.Started());
    auto cli = [&](std::vector<std::string> args) {
        args.insert(args.begin(), {HD_CLI_PATH, "--port", sim.Path()});
        return RunProgram(args);
    };

    RunResult r = cli({"organizer", "read"});
    ASSERT_EQ(r.status, 0) << r.out;
    auto items = nlohmann::json::parse(r.out);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0]["date"], "2026-12-15");
    EXPECT_EQ(items[0]["time"], "10:30");
    EXPECT_EQ(items[0]["alarm"], true);
    EXPECT_EQ(items[0]["text"], "Стоматолог");

    r = cli({"organizer", "add", "--kind", "1", "--date", "2027-01-02", "--time", "08:15", "--alarm", "08:00", "--text",
             "Новый год"});
    ASSERT_EQ(r.status, 0) << r.out;
    const auto added = nlohmann::json::parse(r.out);
    EXPECT_EQ(added["text"], "Новый год");
    EXPECT_EQ(added["alarm"], true);
    r = cli({"--yes", "organizer", "delete", "--index", std::to_string(added["index"].get<int>()), "--kind", "1"});
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(nlohmann::json::parse(r.out)["deleted"], true);
    EXPECT_EQ(nlohmann::json::parse(cli({"organizer", "read"}).out).size(), 3u);
    EXPECT_EQ(cli({"organizer", "delete", "--index", "77", "--kind", "1"}).status, 8);
    EXPECT_EQ(cli({"organizer", "add", "--kind", "1", "--date", "2027-02-30", "--text", "x"}).status, 2);

    r = cli({"calls", "read", "--list", "2"});
    ASSERT_EQ(r.status, 0) << r.out;
    auto calls = nlohmann::json::parse(r.out);
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[1]["list"], 2);
    EXPECT_EQ(calls[1]["position"], 2);
    EXPECT_EQ(calls[1]["number"], "+79030001102");
    EXPECT_EQ(calls[1]["service"], 1);
    r = cli({"--yes", "calls", "delete", "--list", "2", "--position", "2"});
    ASSERT_EQ(r.status, 0) << r.out;
    calls = nlohmann::json::parse(cli({"calls", "read"}).out);
    ASSERT_EQ(calls.size(), 5u);
    EXPECT_EQ(calls[3]["number"], "+79030001103");
    EXPECT_EQ(calls[3]["position"], 2);
    EXPECT_EQ(cli({"calls", "delete", "--list", "3", "--position", "2"}).status, 8);
    std::filesystem::remove(file);
}

INSTANTIATE_TEST_SUITE_P(Generations, OrganizerCli,
                         ::testing::Values(CallLogCase{"SGH-C100", 1, 1}, CallLogCase{"SGH-E700", 2, 2}));

}  // namespace
}  // namespace hd::test
