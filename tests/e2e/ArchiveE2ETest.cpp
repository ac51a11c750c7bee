// "archive" against the simulated demo phone: every file read back by Python's own readers, the
// counts held against what the list commands print, one area refused, a link dropped half-way
// and a second run that completes the archive without reading again what is already there.
#include "support/ReadModeEnv.h"
#include "support/SimProcess.h"
#include "support/TestFolder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>

namespace hd::test {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

class ArchiveE2ETest : public ::testing::Test {
protected:
    void SetUp() override { fs::copy_file(HD_DEMO_DATA, m_dir / "phone.json"); }

    std::vector<std::string> Sim(std::vector<std::string> faults = {}) const {
        std::vector<std::string> options = {"--model", "SGH-E700", "--data", (m_dir / "phone.json").string()};
        options.insert(options.end(), faults.begin(), faults.end());
        return options;
    }
    static RunResult Cli(const SimProcess& sim, std::vector<std::string> args) {
        args.insert(args.begin(), {HD_CLI_PATH, "--port", sim.Path(), "--read-mode", TestReadModeName()});
        return RunProgram(args);
    }
    // A list command's items, complete or not.
    static json List(const SimProcess& sim, std::vector<std::string> args) {
        const RunResult r = Cli(sim, std::move(args));
        EXPECT_EQ(r.status, 0) << r.err;
        return json::parse(r.out);
    }
    RunResult Archive(const SimProcess& sim) const { return Cli(sim, {"archive", "--out", Out().string()}); }
    json Read() const {
        const RunResult r = RunProgram({"/usr/bin/python3", HD_ARCHIVE_READER, Out().string()});
        EXPECT_EQ(r.status, 0) << r.err;
        return r.status == 0 ? json::parse(r.out) : json::object();
    }
    fs::path Out() const { return m_dir / "archive"; }

    TestFolder m_dir{"hd-archive-"};
};

TEST_F(ArchiveE2ETest, EveryFileReadsBackAndCountsMatchTheListCommands) {
    SimProcess sim(Sim());
    ASSERT_TRUE(sim.Started());
    const RunResult r = Archive(sim);
    ASSERT_EQ(r.status, 0) << r.err << r.out;
    const json summary = json::parse(r.out);
    EXPECT_TRUE(summary["complete"]);
    EXPECT_GT(summary["bytesRead"].get<long>(), 90000);  // the media files alone are ~91 KB

    const json contacts = List(sim, {"phonebook", "read"});
    const json parts = List(sim, {"sms", "read"});
    const json items = List(sim, {"organizer", "read"});
    const json calls = List(sim, {"calls", "read"});

    const json got = Read();
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got["badFiles"], json::array());
    const json& areas = got["manifest"]["areas"];
    for (const char* area : {"phonebook", "messages", "organizer", "calls", "media"})
        EXPECT_EQ(areas[area]["status"], "complete") << area;
    EXPECT_TRUE(got["manifest"]["complete"]);
    for (const char* file : {"index.html", "contacts.vcf", "phonebook.qtx", "messages.xml", "messages.csv",
                             "messages.html", "calendar.ics", "calls.csv", "archive.json"})
        EXPECT_TRUE(fs::is_regular_file(Out() / file)) << file;
    EXPECT_EQ(got["manifest"]["phone"]["model"], "SGH-E700");

    // Phonebook: one card per contact, vCard 3.0, with the names "phonebook read" gives.
    EXPECT_EQ(areas["phonebook"]["items"], contacts.size());
    EXPECT_EQ(got["vcards"], contacts.size());
    EXPECT_EQ(got["vcardVersions"], json::array({"3.0"}));
    std::multiset<std::string> names;
    for (const auto& c : contacts) names.insert(c["name"].get<std::string>());
    EXPECT_EQ(got["vcardNames"].get<std::multiset<std::string>>(), names);
    const RunResult dump = Cli(sim, {"qtx", "dump", (Out() / "phonebook.qtx").string()});
    ASSERT_EQ(dump.status, 0) << dump.err;
    EXPECT_EQ(json::parse(dump.out)["contacts"].size(), contacts.size());

    // Messages: every part "sms read" prints; each part's text is in some exported message.
    EXPECT_EQ(areas["messages"]["items"], parts.size());
    // The demo's delivery report is no message of the backup XML.
    EXPECT_EQ(areas["messages"]["deliveryReports"], 1);
    EXPECT_EQ(got["xmlCount"].get<int>(), areas["messages"]["messages"].get<int>() - 1);
    EXPECT_EQ(got["csvMessages"], areas["messages"]["messages"]);
    for (const auto& part : parts) {
        if (part.at("deliveryReport").get<bool>()) continue;
        bool found = false;
        for (const auto& body : got["xmlBodies"])
            found = found || body.get<std::string>().find(part["body"].get<std::string>()) != std::string::npos;
        EXPECT_TRUE(found) << part.dump();
    }
    EXPECT_TRUE(got["htmlMessagesTags"].get<std::set<std::string>>().count("table"));

    // Organizer and calls.
    EXPECT_EQ(areas["organizer"]["items"], items.size());
    EXPECT_EQ(got["events"].size(), items.size());
    EXPECT_EQ(areas["calls"]["items"], calls.size());
    ASSERT_EQ(got["calls"].size(), calls.size());
    for (std::size_t i = 0; i < calls.size(); ++i) {
        EXPECT_EQ(got["calls"][i]["number"], calls[i]["number"]);
        EXPECT_EQ(got["calls"][i]["name"], calls[i]["name"]);
    }

    // Media: the demo's seven files, two of them in folders below the top, names kept.
    EXPECT_EQ(areas["media"]["items"], 7);
    EXPECT_EQ(got["media"].size(), 7u);
    EXPECT_TRUE(fs::is_regular_file(Out() / "media" / "Утро.mid"));
    EXPECT_TRUE(fs::is_regular_file(Out() / "media" / "Photo001.jpg"));

    // The front page: links that all resolve, the names the phonebook gave the threads.
    EXPECT_EQ(got["brokenLinks"], json::array());
    EXPECT_GT(got["indexLinks"].get<int>(), 10);
    const std::string text = got["indexText"];
    for (const char* expected : {"SGH-E700", "Мама", "Папа", "С Новым годом!", "Утро.mid"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected;
}

TEST_F(ArchiveE2ETest, ARefusedAreaIsRecordedAndTheOthersComplete) {
    SimProcess sim(Sim({"--refuse", "+LOXR=ERROR", "--refuse", "+LOGL=ERROR"}));
    ASSERT_TRUE(sim.Started());
    const RunResult r = Archive(sim);
    EXPECT_NE(r.status, 0);
    const json err = json::parse(r.err.substr(r.err.rfind('{')));
    EXPECT_EQ(err["error"], r.status);
    const json got = Read();
    ASSERT_FALSE(got.empty());
    EXPECT_FALSE(got["manifest"]["complete"]);
    const json& areas = got["manifest"]["areas"];
    EXPECT_EQ(areas["calls"]["status"], "failed");
    ASSERT_FALSE(areas["calls"]["failures"].empty());
    EXPECT_GT(areas["calls"]["failures"][0]["error"].get<int>(), 0);
    EXPECT_FALSE(areas["calls"]["failures"][0]["message"].get<std::string>().empty());
    for (const char* area : {"phonebook", "messages", "organizer", "media"})
        EXPECT_EQ(areas[area]["status"], "complete") << area;
    EXPECT_FALSE(fs::exists(Out() / "calls.csv"));
    EXPECT_EQ(got["badFiles"], json::array());
    EXPECT_EQ(got["brokenLinks"], json::array());
}

TEST_F(ArchiveE2ETest, ALinkDroppedHalfWayLeavesAConsistentArchiveThatASecondRunCompletes) {
    {
        // Past the phonebook and before the media in both read modes (a range read of the
        // phonebook takes some fifteen answers fewer).
        SimProcess sim(Sim({"--drop-after", "46"}));
        ASSERT_TRUE(sim.Started());
        const RunResult r = Archive(sim);
        EXPECT_NE(r.status, 0);
    }
    json got = Read();
    ASSERT_FALSE(got.empty());
    EXPECT_FALSE(got["manifest"]["complete"]);
    EXPECT_EQ(got["manifest"]["stopped"], "link lost");
    EXPECT_EQ(got["manifest"]["areas"]["phonebook"]["status"], "complete");
    EXPECT_EQ(got["manifest"]["areas"]["media"]["status"], "not read");
    EXPECT_EQ(got["badFiles"], json::array());
    EXPECT_EQ(got["brokenLinks"], json::array());

    SimProcess sim(Sim());
    ASSERT_TRUE(sim.Started());
    RunResult r = Archive(sim);
    ASSERT_EQ(r.status, 0) << r.err;
    json summary = json::parse(r.out);
    EXPECT_TRUE(summary["complete"]);
    EXPECT_TRUE(summary["areas"]["phonebook"]["kept"]);
    EXPECT_FALSE(summary["areas"]["media"]["kept"]);
    got = Read();
    EXPECT_EQ(got["badFiles"], json::array());
    EXPECT_EQ(got["manifest"]["areas"]["phonebook"]["items"], List(sim, {"phonebook", "read"}).size());

    // A complete archive is kept whole; a file that no longer matches its SHA-256 is read again.
    std::ofstream(Out() / "calendar.ics", std::ios::app) << "tampered";
    r = Archive(sim);
    ASSERT_EQ(r.status, 0) << r.err;
    summary = json::parse(r.out);
    for (const char* area : {"phonebook", "messages", "calls", "media"})
        EXPECT_TRUE(summary["areas"][area]["kept"]) << area;
    EXPECT_FALSE(summary["areas"]["organizer"]["kept"]);
    EXPECT_LT(summary["bytesRead"].get<long>(), 5000);
    EXPECT_EQ(Read()["badFiles"], json::array());
}

// Files whose CRC does not match are named in the manifest and not kept; the next run fetches
// them. Two files of one name (in two folders, or differing only in case) are kept apart, and
// a name that climbs out of its folder stays inside media/.
TEST_F(ArchiveE2ETest, BadCrcFilesAreRecordedAndTwoFilesOfOneNameAreKeptApart) {
    auto file = [](const std::string& name, const std::string& date) {
        return json{{"name", name}, {"date", date}, {"size", 300}};
    };
    json data = json::parse(std::ifstream(m_dir / "phone.json"));
    data["files"] = {{"folders",
                      {{{"name", "Sounds"}, {"kinds", {306}}, {"files", {file("tune.mid", "1"), file("../../x.mid", "2")}}},
                       {{"name", "Other"}, {"kinds", {306}}, {"files", {file("Tune.mid", "3")}}}}}};
    std::ofstream(m_dir / "phone.json") << data.dump();
    {
        SimProcess sim(Sim({"--fs-crc-error"}));
        ASSERT_TRUE(sim.Started());
        EXPECT_EQ(Archive(sim).status, 126);
    }
    json got = Read();
    ASSERT_FALSE(got.empty());
    const json& media = got["manifest"]["areas"]["media"];
    EXPECT_EQ(media["status"], "incomplete");
    ASSERT_EQ(media["failures"].size(), 3u);
    std::set<std::string> named;
    for (const auto& f : media["failures"]) {
        EXPECT_EQ(f["error"], 126);
        named.insert(f["item"].get<std::string>());
    }
    EXPECT_EQ(named, (std::set<std::string>{"/Sounds/tune.mid", "/Sounds/../../x.mid", "/Other/Tune.mid"}));
    EXPECT_EQ(got["media"], json::array());
    EXPECT_EQ(got["manifest"]["areas"]["calls"]["status"], "complete");

    SimProcess sim(Sim());
    ASSERT_TRUE(sim.Started());
    const RunResult r = Archive(sim);
    ASSERT_EQ(r.status, 0) << r.err;
    got = Read();
    EXPECT_EQ(got["badFiles"], json::array());
    EXPECT_EQ(got["media"].size(), 3u);
    std::set<std::string> phonePaths;
    for (const auto& [name, entry] : got["manifest"]["files"].items())
        if (entry["area"] == "media") phonePaths.insert(entry["phonePath"].get<std::string>());
    EXPECT_EQ(phonePaths, named);
    EXPECT_FALSE(fs::exists(m_dir / "x.mid"));
    EXPECT_FALSE(fs::exists(Out() / "x.mid"));
}

TEST_F(ArchiveE2ETest, AnotherPhonesArchiveIsRefused) {
    {
        SimProcess sim(Sim());
        ASSERT_TRUE(sim.Started());
        ASSERT_EQ(Archive(sim).status, 0);
    }
    SimProcess other(Sim({"--imei", "350000000000001"}));
    ASSERT_TRUE(other.Started());
    const RunResult r = Archive(other);
    EXPECT_EQ(r.status, 8) << r.err;
    EXPECT_NE(r.err.find("another phone"), std::string::npos);
}

}  // namespace
}  // namespace hd::test
