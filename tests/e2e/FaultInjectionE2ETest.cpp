// The handset misbehaving at a chosen point of loading, writing back, sending, uploading and
// downloading: every command must end with its documented code and message within the time-outs,
// leave the link usable (or the dead handset cleanly given up), and lose or half-write nothing.
#include "support/ReadModeEnv.h"
#include "support/SimProcess.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <unistd.h>

namespace hd::test {
namespace {

namespace fs = std::filesystem;

// What must hold after the failed command, beside its code and message.
enum class After {
    Usable,   // the same handset answers the next command
    Dead,     // the handset stays silent: the next command gives up within its time-outs
};

// The table or file a case reads back afterwards: as it was before a command that failed, as a
// sound handset holds it after one that succeeded.
enum class Keep {
    Nothing,
    Phonebook,      // both memories
    Messages,       // every stored message part
    Slots,          // the melody slots
    Folder,         // the handset folder /Sounds
    LocalFile,      // the PC file given to "fs get", and no other file beside it
};

struct FaultCase {
    const char* name;
    const char* model;
    std::vector<std::string> simOptions;
    std::vector<std::string> command;
    int status;
    const char* message;
    After after;
    Keep keep;
    bool partialList = false;  // a list that stopped short: stdout holds {"complete": false, "items": [...]}
};

std::ostream& operator<<(std::ostream& out, const FaultCase& c) { return out << c.name; }

const std::string kDemo = HD_SOURCE_DIR "/resources/demo/phone.json";

class FaultInjection : public ::testing::TestWithParam<FaultCase> {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string unique = std::string(info->name()) + "_" + std::to_string(::getpid());
        for (char& c : unique) if (c == '/') c = '_';
        m_dir = fs::temp_directory_path() / ("hd_faults_" + unique);
        fs::create_directories(m_dir / "out");
        std::ofstream(Path("tune.mid"), std::ios::binary) << std::string("MThd\0\0\0\6\0\0\0\1\0\x60", 14) + std::string(3000, 'x');
        std::ofstream(Path("out/kept.mid"), std::ios::binary) << "old contents";
        // Short time-outs keep the silent cases quick; the message time-out is in seconds.
        std::ofstream(Path("handsetdesk.ini")) << "[init]\r\nCommonReadTimeout=1000\r\nSMSTimeout=2\r\nReadMode="
                                               << TestReadModeName() << "\r\n";
    }
    void TearDown() override { fs::remove_all(m_dir); }

    std::string Path(const std::string& name) const { return (m_dir / name).string(); }

    // Replaces the placeholders @DIR@ of a case's arguments.
    std::vector<std::string> Args(const std::string& port, const std::vector<std::string>& command) const {
        std::vector<std::string> args{HD_CLI_PATH, "--port", port, "--ini", Path("handsetdesk.ini")};
        for (std::string a : command) {
            if (const auto at = a.find("@DIR@"); at != std::string::npos) a.replace(at, 5, m_dir.string());
            args.push_back(a);
        }
        return args;
    }

    // What the handset holds of the table the case must keep, read through the command line.
    std::string Snapshot(const std::string& port, Keep keep) const {
        std::vector<std::string> command;
        switch (keep) {
            case Keep::Nothing: return {};
            case Keep::LocalFile: {
                std::ifstream in(Path("out/kept.mid"), std::ios::binary);
                std::stringstream s;
                s << in.rdbuf();
                const auto left = std::distance(fs::directory_iterator(m_dir / "out"), fs::directory_iterator());
                return s.str() + "|files:" + std::to_string(left);
            }
            case Keep::Phonebook: command = {"phonebook", "read"}; break;
            case Keep::Messages: command = {"sms", "read", "--memory", "all"}; break;
            case Keep::Slots: command = {"media", "list", "--kind", "melody"}; break;
            case Keep::Folder: command = {"fs", "ls", "/Sounds"}; break;
        }
        const RunResult r = RunProgram(Args(port, command));
        EXPECT_EQ(r.status, 0) << "reading back: " << r.err;
        return r.out;
    }

    fs::path m_dir;
};

TEST_P(FaultInjection, EndsWithItsCodeAndLosesNothing) {
    const FaultCase& c = GetParam();
    // What a sound handset of the same data gives: the table before and after the command, and
    // the command's own output (the whole list a partial one must be a part of).
    std::string before;
    std::string soundAfter;
    RunResult sound;
    {
        SimProcess soundSim({"--model", c.model, "--data", kDemo});
        ASSERT_TRUE(soundSim.Started());
        before = Snapshot(soundSim.Path(), c.keep);
        sound = RunProgram(Args(soundSim.Path(), c.command));
        ASSERT_EQ(sound.status, 0) << sound.err;
        soundAfter = Snapshot(soundSim.Path(), c.keep);
        if (c.keep == Keep::LocalFile) {
            // The sound download replaced the file: put the old one back for the faulty run.
            std::ofstream(Path("out/kept.mid"), std::ios::binary | std::ios::trunc) << "old contents";
        }
    }
    if (c.partialList || c.status == 0) {
        // Reading marks messages read: the command's own output comes from a handset nothing has
        // read yet, as the faulty one is.
        SimProcess fresh({"--model", c.model, "--data", kDemo});
        ASSERT_TRUE(fresh.Started());
        sound = RunProgram(Args(fresh.Path(), c.command));
        ASSERT_EQ(sound.status, 0) << sound.err;
        if (c.keep == Keep::LocalFile) std::ofstream(Path("out/kept.mid"), std::ios::binary | std::ios::trunc) << "old contents";
    }
    const nlohmann::json whole = c.partialList ? nlohmann::json::parse(sound.out) : nlohmann::json();

    std::vector<std::string> options{"--model", c.model, "--data", kDemo};
    options.insert(options.end(), c.simOptions.begin(), c.simOptions.end());
    SimProcess sim(options);
    ASSERT_TRUE(sim.Started());

    const auto started = std::chrono::steady_clock::now();
    const RunResult r = RunProgram(Args(sim.Path(), c.command));
    const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    // Stated, not asserted: the time-outs bound it, and a hang would not come back at all.
    RecordProperty("seconds", std::to_string(seconds));
    const RunResult next = RunProgram(Args(sim.Path(), {"identify"}));
    // One line per case in the log, the table of what each fault ends with.
    std::cout << "fault case " << c.name << ": exit " << r.status << " in " << seconds << " s, next identify "
              << next.status << std::endl;

    EXPECT_EQ(r.status, c.status) << r.err;
    if (c.status == 0) {
        // The handset's slip was caught and the exchange repeated: the same result as on a sound
        // handset, nothing less and nothing twice.
        EXPECT_EQ(r.out, sound.out);
    } else {
        const auto at = r.err.rfind("{\"error\"");
        ASSERT_NE(at, std::string::npos) << "no error object on stderr: " << r.err;
        const auto error = nlohmann::json::parse(r.err.substr(at));
        EXPECT_EQ(error.at("error"), c.status);
        EXPECT_EQ(error.at("message"), c.message);
        if (c.partialList) {
            const auto out = nlohmann::json::parse(r.out);
            EXPECT_EQ(out.at("complete"), false);
            // Every item printed is one the whole list holds, as it is there: none is half-read.
            for (const auto& item : out.at("items"))
                EXPECT_NE(std::find(whole.begin(), whole.end(), item), whole.end()) << item;
        } else {
            EXPECT_EQ(r.out.find("\"complete\""), std::string::npos) << r.out;
        }
    }

    if (c.after == After::Usable) {
        EXPECT_EQ(next.status, 0) << "the link did not recover: " << next.err;
        EXPECT_EQ(Snapshot(sim.Path(), c.keep), c.status == 0 ? soundAfter : before);
    } else {
        // A dead handset is given up within the time-outs, and nothing on the PC is left half-done.
        EXPECT_NE(next.status, 0);
        if (c.keep == Keep::LocalFile) {
            EXPECT_EQ(Snapshot("", c.keep), before);
        }
    }
}

const char* const kBadAnswer = "Invalid answer received";
const char* const kSendFailed = "Error sending a command";
const char* const kPhoneFull = "Not enough memory in the phone to store the data";
const char* const kReadError = "Error reading from the COM port";
const char* const kBadCrc = "Invalid CRC32";

// clang-format off
const FaultCase kCases[] = {
    // Loading: the phonebook, the messages, the organizer and the call lists. The fourth "+CPBR"
    // reads data in both read modes: the SIM's first range after the whole phone memory came in
    // one (ReadMode auto), or the phone memory's second cell (cell).
    {"PhonebookReadSilent", "SGH-E700", {"--silent-on", "+CPBR@4"}, {"phonebook", "read"}, 7, kBadAnswer, After::Dead, Keep::Nothing, true},
    {"PhonebookReadCut", "SGH-E700", {"--cut-on", "+CPBR@4"}, {"phonebook", "read"}, 7, kBadAnswer, After::Dead, Keep::Nothing, true},
    {"PhonebookReadDropped", "SGH-E700", {"--drop-after", "12"}, {"phonebook", "read"}, 7, kBadAnswer, After::Dead, Keep::Nothing, true},
    {"PhonebookReadGarbage", "SGH-E700", {"--garbage-on", "+CPBR@4"}, {"phonebook", "read"}, 0, "", After::Usable, Keep::Phonebook},
    {"PhonebookReadCme", "SGH-E700", {"--refuse", "+CPBR@4=CME:16"}, {"phonebook", "read"}, 35, "Incorrect password", After::Usable, Keep::Nothing, true},
    {"PhonebookReadError", "SGH-E700", {"--refuse", "+CPBR@4=ERROR"}, {"phonebook", "read"}, 7, kBadAnswer, After::Usable, Keep::Nothing, true},
    // A message read that breaks off on a dead line prints no list: the table is dropped whole.
    {"MessagesReadSilent", "SGH-E700", {"--silent-on", "+CMGR@3"}, {"sms", "read", "--memory", "all"}, 7, kBadAnswer, After::Dead, Keep::Nothing, true},
    {"MessagesReadCut", "SGH-E700", {"--cut-on", "+CMGR@3"}, {"sms", "read", "--memory", "all"}, 7, kBadAnswer, After::Dead, Keep::Nothing, true},
    {"MessagesReadGarbage", "SGH-E700", {"--garbage-on", "+CMGR@3"}, {"sms", "read", "--memory", "all"}, 0, "", After::Usable, Keep::Messages},
    {"MessagesReadCms", "SGH-E700", {"--refuse", "+CMGR@3=CMS:500"}, {"sms", "read", "--memory", "all"}, 7, kBadAnswer, After::Usable, Keep::Nothing, true},
    {"MessagesReadError", "SGH-E700", {"--refuse", "+CPMS=ERROR"}, {"sms", "read", "--memory", "all"}, 7, kBadAnswer, After::Usable, Keep::Nothing, true},
    {"OrganizerReadSilent", "SGH-E700", {"--silent-on", "+SCXR@2"}, {"organizer", "read"}, 7, kBadAnswer, After::Dead, Keep::Nothing, true},
    {"OrganizerReadError", "SGH-E700", {"--refuse", "+SCXR@2=ERROR"}, {"organizer", "read"}, 7, kBadAnswer, After::Usable, Keep::Nothing, true},
    {"CallsReadSilent", "SGH-E700", {"--silent-on", "+LOXR@2"}, {"calls", "read", "--no-names"}, 7, kBadAnswer, After::Dead, Keep::Nothing, true},
    {"CallsReadGarbage", "SGH-E700", {"--garbage-on", "+LOXR@2"}, {"calls", "read", "--no-names"}, 0, "", After::Usable, Keep::Nothing},
    // Writing back: a phonebook cell and a stored message.
    {"PhonebookWriteFull", "SGH-E700", {"--full", "ME"}, {"phonebook", "add", "--memory", "ME", "--name", "Новый", "--number", "+79990001122", "--kind", "0"}, 39, "Memory full", After::Usable, Keep::Phonebook},
    {"PhonebookWriteCme", "SGH-E700", {"--refuse", "+CPBW=CME:4"}, {"phonebook", "add", "--memory", "SM", "--name", "Новый", "--number", "+79990001122"}, 23, "Operation not supported", After::Usable, Keep::Phonebook},
    {"PhonebookWriteError", "SGH-E700", {"--refuse", "+CPBW=ERROR"}, {"phonebook", "add", "--memory", "SM", "--name", "Новый", "--number", "+79990001122"}, 7, kBadAnswer, After::Usable, Keep::Phonebook},
    {"PhonebookWriteGarbage", "SGH-E700", {"--garbage-on", "+CPBW"}, {"phonebook", "add", "--memory", "SM", "--name", "Новый", "--number", "+79990001122"}, 0, "", After::Usable, Keep::Phonebook},
    {"PhonebookWriteSilent", "SGH-E700", {"--silent-on", "+CPBW"}, {"phonebook", "add", "--memory", "SM", "--name", "Новый", "--number", "+79990001122"}, 7, kBadAnswer, After::Dead, Keep::Nothing},
    {"MessageStoreFull", "SGH-E700", {"--refuse", "+CMGW=CMS:322"}, {"sms", "send", "--smsc", "+79168999100", "--store", "--memory", "SM", "--to", "+7903", "--text", "hi"}, 7, kBadAnswer, After::Usable, Keep::Messages},
    {"MessageStoreError", "SGH-E700", {"--refuse", "+CMGW=ERROR"}, {"sms", "send", "--smsc", "+79168999100", "--store", "--memory", "SM", "--to", "+7903", "--text", "hi"}, 7, kBadAnswer, After::Usable, Keep::Messages},
    {"MessageStoreSilent", "SGH-E700", {"--silent-on", "+CMGW"}, {"sms", "send", "--smsc", "+79168999100", "--store", "--memory", "SM", "--to", "+7903", "--text", "hi"}, 7, kBadAnswer, After::Dead, Keep::Nothing},
    // Sending a message.
    {"SendRefusedCms", "SGH-E700", {"--sms-refuse", "38"}, {"sms", "send", "--smsc", "+79168999100", "--to", "+7903", "--text", "hi"}, 7, kBadAnswer, After::Usable, Keep::Messages},
    {"SendRefusedError", "SGH-E700", {"--refuse", "+CMGS=ERROR"}, {"sms", "send", "--smsc", "+79168999100", "--to", "+7903", "--text", "hi"}, 7, kBadAnswer, After::Usable, Keep::Messages},
    {"SendSilentAfterData", "SGH-E700", {"--sms-silent"}, {"sms", "send", "--smsc", "+79168999100", "--to", "+7903", "--text", "hi"}, 7, kBadAnswer, After::Usable, Keep::Messages},
    {"SendGarbage", "SGH-E700", {"--garbage-on", "+CMGS"}, {"sms", "send", "--smsc", "+79168999100", "--to", "+7903", "--text", "hi"}, 7, kBadAnswer, After::Usable, Keep::Messages},
    // Uploading into a media slot.
    {"MediaUploadFull", "SGH-X400", {"--media-full"}, {"media", "upload", "@DIR@/tune.mid"}, 17, kPhoneFull, After::Usable, Keep::Slots},
    {"MediaUploadCrc", "SGH-X400", {"--media-crc-error"}, {"media", "upload", "@DIR@/tune.mid"}, 126, kBadCrc, After::Usable, Keep::Slots},
    {"MediaUploadDropped", "SGH-X400", {"--media-drop-after", "1000"}, {"media", "upload", "@DIR@/tune.mid"}, 7, kBadAnswer, After::Usable, Keep::Slots},
    {"MediaUploadCme", "SGH-X400", {"--refuse", "+MELW=CME:3"}, {"media", "upload", "@DIR@/tune.mid"}, 7, kBadAnswer, After::Usable, Keep::Slots},
    {"MediaUploadSilent", "SGH-X400", {"--silent-on", "+MELW"}, {"media", "upload", "@DIR@/tune.mid"}, 3, kReadError, After::Dead, Keep::Nothing},
    // The older handsets delete by a failing upload: a handset that does not answer has deleted nothing.
    {"MediaDeleteSilent", "SGH-X400", {"--silent-on", "+MELW"}, {"media", "delete", "--kind", "melody", "--slot", "1"}, 3, kReadError, After::Dead, Keep::Nothing},
    // The directory file system: uploading and downloading.
    {"FilePutDropped", "SGH-E700", {"--fs-drop-after", "1000"}, {"fs", "put", "@DIR@/tune.mid", "/Sounds"}, 3, kReadError, After::Usable, Keep::Folder},
    {"FilePutCme", "SGH-E700", {"--refuse", "+FSFW=CME:20"}, {"fs", "put", "@DIR@/tune.mid", "/Sounds"}, 7, kBadAnswer, After::Usable, Keep::Folder},
    {"FilePutError", "SGH-E700", {"--refuse", "+FSFW=ERROR"}, {"fs", "put", "@DIR@/tune.mid", "/Sounds"}, 7, kBadAnswer, After::Usable, Keep::Folder},
    {"FilePutSilent", "SGH-E700", {"--silent-on", "+FSFW"}, {"fs", "put", "@DIR@/tune.mid", "/Sounds"}, 3, kReadError, After::Dead, Keep::Nothing},
    {"FileGetCrc", "SGH-E700", {"--fs-crc-error"}, {"fs", "get", "/Sounds/Dance.mid", "@DIR@/out/kept.mid"}, 126, kBadCrc, After::Usable, Keep::LocalFile},
    {"FileGetDropped", "SGH-E700", {"--fs-drop-after", "100"}, {"fs", "get", "/Sounds/Dance.mid", "@DIR@/out/kept.mid"}, 3, kReadError, After::Usable, Keep::LocalFile},
    {"FileGetCut", "SGH-E700", {"--cut-on", "+FSFR"}, {"fs", "get", "/Sounds/Dance.mid", "@DIR@/out/kept.mid"}, 5, kSendFailed, After::Dead, Keep::LocalFile},
    {"FileGetGarbage", "SGH-E700", {"--garbage-on", "+FSFR"}, {"fs", "get", "/Sounds/Dance.mid", "@DIR@/out/kept.mid"}, 5, kSendFailed, After::Usable, Keep::LocalFile},
    {"FileGetCme", "SGH-E700", {"--refuse", "+FSFR=CME:21"}, {"fs", "get", "/Sounds/Dance.mid", "@DIR@/out/kept.mid"}, 5, kSendFailed, After::Usable, Keep::LocalFile},
};
// clang-format on

// A mistyped fault switch must stop the simulator, not leave a test running against a sound one.
TEST(FaultSwitches, MalformedOnesAreRefused) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--refuse", "+CPBW"}, {"--refuse", "+CPBW=CME:x"}, {"--refuse", "+CPBW=CMX:3"},
          {"--refuse", "+CPBW@2=CMS:1000"}, {"--silent-on", "+CPBR@0"}, {"--cut-on", "@3"}, {"--garbage-on", "+CPBR@x"}}) {
        std::vector<std::string> argv{HD_SIM_PATH};
        argv.insert(argv.end(), args.begin(), args.end());
        EXPECT_EQ(RunProgram(argv, "").status, 2) << args[0] << " " << args[1];
    }
}

INSTANTIATE_TEST_SUITE_P(Faults, FaultInjection, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace hd::test
