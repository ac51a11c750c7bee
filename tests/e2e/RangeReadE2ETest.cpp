// Phonebook range reads against the simulator over a pty: whatever the handset does with a range
// (takes it, refuses it, cuts a long answer, leaves a cell out), ReadMode auto must load exactly
// what ReadMode cell loads, in the same order, and take fewer commands where ranges work.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "phone/IdentifyCommands.h"
#include "phonebook/PhonebookLoading.h"
#include "support/CountingTransport.h"
#include "support/SimProcess.h"

namespace hd::test {
namespace {

struct RangeCase {
    const char* label;
    const char* model;
    std::vector<std::string> simOptions;
    // Auto may take at most commands(cell) x ratio + slack commands.
    double ratio;
    int slack;
};
void PrintTo(const RangeCase& c, std::ostream* os) {
    *os << c.label;
}

// Every row of both tables, in table order, as text.
std::string Dump(const phonebook::PhonebookStore& store) {
    std::ostringstream out;
    for (const auto& c : store.contacts.Rows()) {
        out << c.mediaType << '|' << c.index << '|' << c.id << '|' << c.name.toStdString() << '|'
            << c.mobile.toStdString() << '|' << c.home.toStdString() << '|' << c.work.toStdString() << '|'
            << c.email.toStdString() << '|' << c.www.toStdString() << '|' << c.numFormat << '\n';
    }
    for (int row = 0; row < store.numbers.Count(); ++row) {
        const auto& n = store.numbers.At(row);
        out << n.id << '|' << n.num.toStdString() << '|' << n.type << '|' << n.index << '|' << n.mediaType
            << '|' << n.numFormat << '\n';
    }
    return out.str();
}

// 57 SIM and 57 phone cells with gaps, repeated names (merged into one contact) and, on the
// phone memory of newer handsets, several numbers and texts per cell.
nlohmann::json PhoneData() {
    nlohmann::json sm = nlohmann::json::array();
    nlohmann::json me = nlohmann::json::array();
    for (int i = 1; i <= 70; ++i) {
        if (i % 5 == 3) continue;
        // A name may hold what ends an answer elsewhere.
        const std::string name = i % 9 == 0 ? "Дубль" : (i % 13 == 0 ? "ERROR " : "Имя ") + std::to_string(i);
        sm.push_back(
            {{"index", i}, {"name", name}, {"number", "+7903" + std::to_string(1000000 + i)}, {"type", 145}});
        me.push_back({{"index", i + 2},
                      {"name", name + ", \"кавычки\""},
                      {"numbers",
                       {{{"kind", 0}, {"number", "+7916" + std::to_string(1000000 + i)}, {"type", 145}},
                        {{"kind", 2}, {"number", "8495" + std::to_string(2000000 + i)}, {"type", 129}},
                        {{"kind", 3}, {"number", "user" + std::to_string(i) + "@example.ru"}}}}});
    }
    return {{"phonebook",
             {{"SM", {{"size", 80}, {"kindField", true}, {"cells", sm}}},
              {"ME", {{"size", 120}, {"cells", me}}}}}};
}

class RangeReads : public ::testing::TestWithParam<RangeCase> {
  protected:
    struct Load {
        int contacts = 0;
        std::string dump;
        bool complete = false;
        WireCount wire;
    };

    // One load of both memories in `mode` over a fresh connection.
    Load LoadIn(link::ReadMode mode) {
        Load result;
        link::ExchangeLog log("", "1.0.0.0");
        link::Link link(log);
        CountWire(link, result.wire);
        link.SetSleep([](int) {});
        base::ScriptedPrompter prompter{true};
        base::BuiltInTexts texts;
        phone::Session session(link, prompter, texts);
        EXPECT_EQ(link.OpenLink(sim->Path(), 115200), 0);
        link.State().readMode = mode;
        EXPECT_EQ(phone::IdentifyHandset(session), 0);
        base::NullProgress progress;
        phonebook::PhonebookStore store;
        store.connected = true;
        const auto before = result.wire;
        EXPECT_EQ(phonebook::LoadPhonebookFromPhone(store, session, progress), 0);
        result.wire.sent -= before.sent;
        result.wire.received -= before.received;
        result.wire.commands -= before.commands;
        result.dump = Dump(store);
        result.contacts = store.contacts.Count();
        result.complete = store.loadComplete;
        link.CloseLink();
        return result;
    }

    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        const std::string data = dir.filePath("phone.json").toStdString();
        std::ofstream(data) << PhoneData().dump();
        std::vector<std::string> options{"--model", GetParam().model, "--data", data};
        options.insert(options.end(), GetParam().simOptions.begin(), GetParam().simOptions.end());
        sim = std::make_unique<SimProcess>(options);
        ASSERT_TRUE(sim->Started());
    }

    QTemporaryDir dir;
    std::unique_ptr<SimProcess> sim;
};

TEST_P(RangeReads, LoadExactlyWhatCellReadsLoad) {
    const Load cells = LoadIn(link::ReadMode::Cell);
    const Load ranges = LoadIn(link::ReadMode::Auto);
    ASSERT_TRUE(cells.complete);
    // 56 cells per memory; five "Дубль" cells merge into one contact.
    EXPECT_EQ(cells.contacts, 2 * 52);
    EXPECT_EQ(ranges.dump, cells.dump);
    EXPECT_TRUE(ranges.complete);
    EXPECT_LE(ranges.wire.commands, cells.wire.commands * GetParam().ratio + GetParam().slack)
        << ranges.wire.commands << " commands against " << cells.wire.commands;
}

INSTANTIATE_TEST_SUITE_P(
    Handsets, RangeReads,
    ::testing::Values(RangeCase{"ClassicTakesRanges", "SGH-C100", {}, 0.2, 0},
                      RangeCase{"MultiNumberTakesRanges", "SGH-E700", {}, 0.2, 0},
                      // One refused range, then cell by cell; the session remembers the refusal.
                      RangeCase{"RefusesRanges", "SGH-E700", {"--ranges", "refuse"}, 1.0, 1},
                      RangeCase{"CutsLongAnswers", "SGH-C100", {"--ranges", "cut:900"}, 0.8, 0},
                      RangeCase{"CutsLongMultiNumberAnswers", "SGH-E700", {"--ranges", "cut:1500"}, 1.0, 0},
                      // Found out by the count at the memory's end: read again cell by cell.
                      RangeCase{"LeavesACellOutOfRanges", "SGH-C100", {"--range-skip", "12"}, 1.0, 12},
                      RangeCase{"LeavesAMultiNumberCellOut", "SGH-E700", {"--range-skip", "30"}, 1.0, 12}),
    [](const auto& info) { return std::string(info.param.label); });

// The switch from the settings file and from the command line: the exchange log shows which
// commands went out, and both modes print the same list.
TEST(ReadModeSwitch, SettingsFileAndCommandLine) {
    QTemporaryDir dir;
    const std::string data = dir.filePath("phone.json").toStdString();
    std::ofstream(data) << PhoneData().dump();
    const std::string ini = dir.filePath("handsetdesk.ini").toStdString();
    std::ofstream(ini) << "[init]\r\nReadMode=cell\r\n";
    SimProcess sim({"--model", "SGH-C100", "--data", data});
    ASSERT_TRUE(sim.Started());
    auto read = [&](std::vector<std::string> extra, const std::string& logName) {
        std::vector<std::string> args{HD_CLI_PATH,
                                      "--port",
                                      sim.Path(),
                                      "--ini",
                                      ini,
                                      "--log",
                                      dir.filePath(QString::fromStdString(logName)).toStdString()};
        args.insert(args.end(), extra.begin(), extra.end());
        args.insert(args.end(), {"phonebook", "read"});
        const RunResult r = RunProgram(args);
        EXPECT_EQ(r.status, 0) << r.err;
        std::ifstream in(dir.filePath(QString::fromStdString(logName)).toStdString(), std::ios::binary);
        std::stringstream log;
        log << in.rdbuf();
        return std::make_pair(r.out, log.str());
    };
    const auto [fromIni, iniLog] = read({}, "ini.log");
    const auto [fromFlag, flagLog] = read({"--read-mode", "auto"}, "flag.log");
    EXPECT_EQ(iniLog.find("AT+CPBR=1,20\r"), std::string::npos);
    EXPECT_NE(iniLog.find("AT+CPBR=56\r"), std::string::npos);
    EXPECT_NE(flagLog.find("AT+CPBR=1,20\r"), std::string::npos);
    EXPECT_EQ(flagLog.find("AT+CPBR=56\r"), std::string::npos);
    EXPECT_EQ(fromIni, fromFlag);
    const RunResult bad =
        RunCli(sim, {"--read-mode", "fast", "phonebook", "read"});
    EXPECT_EQ(bad.status, 2);
}

}  // namespace
}  // namespace hd::test
