// What every command of handsetdesk-cli promises a script: the exit status, where errors go, a
// list that stopped short never passing for the whole one, and texts in the configured language.
#include "support/SimProcess.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <QTemporaryDir>

#include <fstream>

namespace hd::test {
namespace {

class CliContract : public ::testing::Test {
protected:
    // A SIM of `count` contacts, nothing in the phone memory.
    std::string WriteSim(int count) {
        nlohmann::json cells = nlohmann::json::array();
        for (int i = 1; i <= count; ++i)
            cells.push_back({{"index", i}, {"name", "Контакт " + std::to_string(i)}, {"number", "+7916000" + std::to_string(1000 + i)}});
        const std::string path = m_dir.filePath("phone.json").toStdString();
        std::ofstream(path) << nlohmann::json{{"phonebook", {{"SM", {{"size", 250}, {"cells", cells}}}, {"ME", {{"cells", nlohmann::json::array()}}}}}}.dump();
        return path;
    }
    std::string WriteIni(const std::string& port, const std::string& language) {
        const std::string path = m_dir.filePath("handsetdesk.ini").toStdString();
        std::ofstream(path) << "[init]\r\nPortName=" << port << "\r\nPortSpeed=6\r\nLangFileName=" << language << "\r\n";
        return path;
    }

    QTemporaryDir m_dir;
};

// The link drops part-way through the SIM: the command ends with the failure's code, says on
// stdout that the list is incomplete (with what it read), and --yes does not keep it going.
TEST_F(CliContract, DroppedLinkEndsTheReadIncomplete) {
    const std::string data = WriteSim(60);
    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes ? "--yes" : "no --yes");
        // A handset without range reads, so the link drops part-way in either read mode.
        SimProcess sim({"--model", "SGH-C100", "--data", data, "--drop-after", "40", "--ranges", "refuse"});
        ASSERT_TRUE(sim.Started());
        std::vector<std::string> args{HD_CLI_PATH, "--port", sim.Path()};
        if (yes) args.push_back("--yes");
        for (const char* a : {"phonebook", "read", "--memory", "SM"}) args.push_back(a);
        const RunResult r = RunProgram(args);
        EXPECT_NE(r.status, 0);
        const auto out = nlohmann::json::parse(r.out);
        EXPECT_EQ(out["complete"], false);
        EXPECT_GT(out["items"].size(), 5u);
        EXPECT_LT(out["items"].size(), 60u);
        const auto error = nlohmann::json::parse(r.err.substr(r.err.rfind("{\"error\"")));
        EXPECT_EQ(error["error"], r.status);
    }
}

// A backup taken from a partial read would pass for the whole phonebook: nothing is written.
TEST_F(CliContract, BackupRefusesAPartialRead) {
    const std::string data = WriteSim(60);
    SimProcess sim({"--model", "SGH-C100", "--data", data, "--drop-after", "40", "--ranges", "refuse"});
    ASSERT_TRUE(sim.Started());
    const std::string file = m_dir.filePath("book.qtx").toStdString();
    const RunResult r = RunCli(sim, {"--yes", "phonebook", "backup", file});
    EXPECT_NE(r.status, 0);
    EXPECT_FALSE(std::ifstream(file).good());
}

TEST_F(CliContract, CompleteReadIsTheBareList) {
    SimProcess sim({"--model", "SGH-C100", "--data", WriteSim(3)});
    ASSERT_TRUE(sim.Started());
    const RunResult r = RunCli(sim, {"phonebook", "read", "--memory", "SM"});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto out = nlohmann::json::parse(r.out);
    ASSERT_TRUE(out.is_array());
    EXPECT_EQ(out.size(), 3u);
}

TEST_F(CliContract, ErrorTextFollowsTheLanguageFile) {
    struct Case {
        const char* language;
        const char* message;
    };
    for (const Case c : {Case{"English.lng", "Error opening the COM port"}, Case{"russian.lng", "Ошибка открытия COM-порта"}}) {
        const RunResult r = RunProgram({HD_CLI_PATH, "--ini", WriteIni("/dev/does-not-exist", c.language), "identify"});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(nlohmann::json::parse(r.err)["message"], c.message) << c.language;
    }
}

TEST_F(CliContract, UsageMistakesExitWithTwo) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{HD_CLI_PATH}, {HD_CLI_PATH, "phonebook", "read", "--memory", "XX"},
          {HD_CLI_PATH, "phonebook", "add", "--memory", "ME", "--name", "A", "--number", "1", "--kind", "7"},
          {HD_CLI_PATH, "pdu", "submit", "--to", "1", "--smsc", "2", "--ud", "ABC"}, {HD_CLI_PATH, "nosuchcommand"}}) {
        const RunResult r = RunProgram(args);
        EXPECT_EQ(r.status, 2) << args.back();
        EXPECT_EQ(r.out, "");
    }
    EXPECT_EQ(RunProgram({HD_CLI_PATH, "phonebook", "read", "--help"}).status, 0);
}

}  // namespace
}  // namespace hd::test
