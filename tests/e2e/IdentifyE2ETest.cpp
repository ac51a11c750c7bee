// Identification through the real serial code against the simulator on a pseudo-terminal.
#include "base/ResultText.h"
#include "phone/IdentifyCommands.h"
#include "support/ClientSession.h"
#include "support/SimProcess.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <fstream>

namespace hd::test {
namespace {

// Each case names the model the simulator plays and the row and generation that IdentifyHandset
// must store in the session for it.
struct ModelCase {
    const char* model;
    int row;
    int generation;
    const char* firmwareQuery;
};
// gtest prints a parameter through this overload, so each case is shown by its model name rather
// than as raw bytes.
void PrintTo(const ModelCase& c, std::ostream* os) { *os << c.model; }

class IdentifyModels : public ::testing::TestWithParam<ModelCase> {};

// The IMSI and IMEI are the same fixed values for every model, so only the row, generation and
// model text differ between cases. An empty prompter means identification raised no prompt on the
// way.
TEST_P(IdentifyModels, ChoosesTheRowOverThePty) {
    SimProcess sim({"--model", GetParam().model, "--imsi-tagged"});
    ASSERT_TRUE(sim.Started());
    ClientSession client;
    // A structured binding needs one name per member, so all five members of ClientSession are
    // bound even though this test reads only some of them.
    auto& [log, link, prompter, texts, session] = client;
    ASSERT_EQ(link.OpenLink(sim.Path(), 115200), 0);
    ASSERT_EQ(phone::IdentifyHandset(session), 0);
    EXPECT_EQ(session.handsetModel, GetParam().row);
    EXPECT_EQ(session.handsetGeneration, GetParam().generation);
    EXPECT_EQ(phone::PhoneInfo::Text(session.phoneInfo.model), GetParam().model);
    EXPECT_EQ(phone::PhoneInfo::Text(session.phoneInfo.imsi), "250011234567890");
    EXPECT_EQ(phone::PhoneInfo::Text(session.phoneInfo.imei), "350123456789012");
    EXPECT_FALSE(phone::PhoneInfo::Text(session.phoneInfo.firmware).empty());
    EXPECT_TRUE(prompter.shown.empty());
    link.CloseLink();
}

// The row and generation here are the values the session must hold after identification. For
// example, SGH-X600 must give row 6 and generation 2.
INSTANTIATE_TEST_SUITE_P(Models, IdentifyModels,
                         ::testing::Values(ModelCase{"SGH-E700", 4, 2, "ATI3"}, ModelCase{"SGH-C100", 1, 1, "ATI3"},
                                           ModelCase{"SGH-E710", 15, 1, "ATI3"},
                                           ModelCase{"SGH-X600", 6, 2, "AT+INFO"},
                                           ModelCase{"SGH-Z123", 0, 1, "AT+INFO"}));

// A silent or vanishing handset gives the documented codes within the read time-outs.
struct FaultCase {
    // These options are appended after "--model SGH-E700". The code is both the return value
    // expected from IdentifyHandset and the key used to build the prompt text the test expects.
    std::vector<std::string> options;
    int code;
};
// This reads only the first option, so every case needs at least one option, which each case below
// has.
void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.options[0]; }

class IdentifyFaults : public ::testing::TestWithParam<FaultCase> {};

// A fault must end in the expected code, not in a hang. The link must end closed, and exactly one
// prompt must be shown, whose text is the standard result text for that code.
TEST_P(IdentifyFaults, GiveCodesNotHangs) {
    std::vector<std::string> options{"--model", "SGH-E700"};
    options.insert(options.end(), GetParam().options.begin(), GetParam().options.end());
    SimProcess sim(options);
    ASSERT_TRUE(sim.Started());
    ClientSession client;
    auto& [log, link, prompter, texts, session] = client;
    link.State().commonReadTimeout = 150;  // below the settings' floor, to keep the test short
    ASSERT_EQ(link.OpenLink(sim.Path(), 115200), 0);
    // Only IdentifyHandset is timed, so the time spent opening the link does not count toward the
    // 30-second bound.
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(phone::IdentifyHandset(session), GetParam().code);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(30));
    EXPECT_FALSE(link.IsLinkOpen());
    ASSERT_EQ(prompter.shown.size(), 1u);
    EXPECT_EQ(prompter.shown[0].text, base::ResultText(GetParam().code, {}, texts));
}

// All three faults lead to the same code, 7.
INSTANTIATE_TEST_SUITE_P(Faults, IdentifyFaults,
                         ::testing::Values(FaultCase{{"--silent"}, 7},          // nothing after the echo
                                           FaultCase{{"--drop-after", "1"}, 7},  // answers ATZ, then nothing
                                           FaultCase{{"--echo-off"}, 7}));

// Row 4 is the same row the SGH-E700 case expects over a plain link, so the noise and delay must
// not change the chosen row.
TEST(IdentifyFaults, NoiseAfterAnswersAndSlowAnswersStillIdentify) {
    SimProcess sim({"--model", "SGH-E700", "--garbage", "7", "--latency", "30", "--baud", "115200"});
    ASSERT_TRUE(sim.Started());
    ClientSession client;
    auto& [log, link, prompter, texts, session] = client;
    ASSERT_EQ(link.OpenLink(sim.Path(), 115200), 0);
    ASSERT_EQ(phone::IdentifyHandset(session), 0);
    EXPECT_EQ(phone::PhoneInfo::Text(session.phoneInfo.imsi), "250011234567890");
    EXPECT_EQ(session.handsetModel, 4);
}

// No --port is given, so the port can only come from PortName in the settings file. The expected
// modelRow of 1 matches the SGH-C100 case above.
TEST(IdentifyCli, ReadsTheLinkKeysOfTheSettingsFile) {
    SimProcess sim({"--model", "SGH-C100"});
    ASSERT_TRUE(sim.Started());
    const auto dir = std::filesystem::temp_directory_path() / "hd_cli_ini";
    std::filesystem::create_directories(dir);
    const auto ini = dir / "handsetdesk.ini";
    const auto logPath = dir / "exchange.dat";
    std::filesystem::remove(logPath);
    // PortSpeed 9 is out of range and reads as 9600; the time-outs below 1000 read as 1000.
    std::ofstream(ini) << "[init]\r\nPortName=" << sim.Path()
                       << "\r\nPortSpeed=9\r\nCommonReadTimeout=5\r\nCOMDelay=5000\r\n";
    const auto r = RunProgram({HD_CLI_PATH, "--ini", ini.string(), "--log", logPath.string(), "identify"});
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(nlohmann::json::parse(r.out)["modelRow"], 1);
    std::filesystem::remove_all(dir);
}

// The output must be an object with exactly eight keys, of which six are checked here. The log
// must record both the port it opened and the AT+INFO query sent to this model.
TEST(IdentifyCli, PrintsTheIdentityAsJson) {
    SimProcess sim({"--model", "SGH-X600"});
    ASSERT_TRUE(sim.Started());
    const auto logPath = std::filesystem::temp_directory_path() / "hd_cli_identify.dat";
    std::filesystem::remove(logPath);
    const auto r = RunCli(sim, {"--speed", "115200", "--log", logPath.string(),
                               "identify"});
    ASSERT_EQ(r.status, 0) << r.out;
    const auto json = nlohmann::json::parse(r.out);
    EXPECT_EQ(json["manufacturer"], "SAMSUNG");
    EXPECT_EQ(json["model"], "SGH-X600");
    EXPECT_EQ(json["firmware"], "X600XXDC1");
    EXPECT_EQ(json["modelRow"], 6);
    EXPECT_EQ(json["modelCode"], "X60");
    EXPECT_EQ(json["generation"], 2);
    EXPECT_EQ(json.size(), 8u);
    std::ifstream in(logPath, std::ios::binary);
    const std::string logText((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(logText.find("ExchangeCOM\r\nDATA START>\r\nAT+INFO\r"), std::string::npos);
    EXPECT_NE(logText.find("COMOpen: " + sim.Path()), std::string::npos);
    std::filesystem::remove(logPath);
}

// An unopenable port exits with 1, leaves stdout empty, and puts the error as JSON on stderr. A
// handset reporting another manufacturer exits with 7 unless --yes is given; with --yes it
// identifies and reports the name upper-cased, so "Motorola" becomes "MOTOROLA".
TEST(IdentifyCli, ReportsErrorsAsJsonAndExitCode) {
    const auto r = RunProgram({HD_CLI_PATH, "--port", "/dev/does-not-exist", "--speed", "115200", "identify"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    const auto json = nlohmann::json::parse(r.err);
    EXPECT_EQ(json["error"], 1);
    EXPECT_EQ(json["message"], "Error opening the COM port");

    SimProcess sim({"--model", "SGH-E700", "--manufacturer", "Motorola"});
    const auto no = RunCli(sim, {"identify"});
    EXPECT_EQ(no.status, 7);
    const auto yes = RunCli(sim, {"--yes", "identify"});
    EXPECT_EQ(yes.status, 0);
    EXPECT_EQ(nlohmann::json::parse(yes.out)["manufacturer"], "MOTOROLA");
}

}  // namespace
}  // namespace hd::test
