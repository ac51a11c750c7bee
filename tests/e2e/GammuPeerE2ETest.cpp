// gammu, an AT client written by others, reading the simulated handset: identification, both
// phonebook memories, every message (in PDU mode, which this program never reads in) and the
// call lists. It shows the simulator answers as a handset would, beyond our own command set.
#include "support/SimProcess.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace hd::test {
namespace {

namespace fs = std::filesystem;

TEST(GammuPeerE2E, ReadsTheWholeHandset) {
    if (!fs::exists("/usr/bin/gammu")) GTEST_SKIP() << "gammu is not installed";
    const fs::path dir = fs::temp_directory_path() / ("hd_gammu_peer_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    SimProcess sim({"--model", "SGH-E700", "--data", HD_SOURCE_DIR "/resources/demo/phone.json"});
    ASSERT_TRUE(sim.Started());
    const std::string rc = (dir / "gammurc").string();
    std::ofstream(rc) << "[gammu]\ndevice = " << sim.Path() << "\nconnection = at115200\n";

    struct Read {
        std::vector<std::string> command;
        std::vector<std::string> expected;  // texts the output must hold
    };
    const Read reads[] = {
        {{"identify"}, {"Manufacturer         : Samsung", "SGH-E700", "IMEI                 : 350123456789012"}},
        {{"getallmemory", "SM"}, {"Memory SM, Location 3", "\"84951002030\"", "\"Такси\""}},
        {{"getallmemory", "ME"}, {"Memory ME, Location 12", "\"+79031112233\"", "\"Иванов Иван\""}},
        // Cyrillic text (UCS2), a status report and a two-part message with a 16-bit reference.
        {{"getallsms"}, {"С 8 Марта! Целую, мама", "SMS status report", "ID (16 bit) 1200, part 2 of 2", "19 SMS parts"}},
        {{"getallmemory", "MC"}, {"Memory MC, Location 3", "\"84951002030\""}},
        {{"getallmemory", "DC"}, {"Memory DC, Location 4", "\"112\""}},
    };
    for (const Read& read : reads) {
        std::vector<std::string> argv{"/usr/bin/gammu", "-c", rc};
        argv.insert(argv.end(), read.command.begin(), read.command.end());
        const RunResult r = RunProgram(argv);
        EXPECT_EQ(r.status, 0) << read.command[0] << ": " << r.out << r.err;
        for (const std::string& text : read.expected)
            EXPECT_NE(r.out.find(text), std::string::npos) << read.command[0] << " lacks " << text << ":\n" << r.out;
    }
    fs::remove_all(dir);
}

}  // namespace
}  // namespace hd::test
