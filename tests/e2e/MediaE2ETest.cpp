// Media slots through the file-system objects and the real serial code against the simulator,
// for a generation-1 and a generation-2 slot model (and a generation-1 model with the
// sequence check).
#include "media/qt/QtImageDecoder.h"
#include "phone/IdentifyCommands.h"
#include "phone/MediaCommands.h"
#include "phonefs/FileSystemFactory.h"
#include "phonefs/PictureUpload.h"
#include "support/PictureFiles.h"
#include "support/SimProcess.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <thread>

namespace hd::test {
namespace {

namespace fs = std::filesystem;

// One parameter of MediaOverPty: the model the simulator plays, the generation IdentifyHandset
// must report for it, and whether a BMP upload sends the packed frame record (true) or width x
// height x 2 bytes of raw pixels.
struct SlotModel {
    const char* model;
    int generation;
    bool packsPictures;
};
// Makes gtest print a parameter as its model name in test names and failure messages.
void PrintTo(const SlotModel& c, std::ostream* os) { *os << c.model; }

// Builds a one-track MIDI file of the given number of notes, 9 bytes each, closed by the 4-byte
// end-of-track event. Its size is 14 + 4 + 4 + 9 x notes + 4 = 26 + 9 x notes: 40 notes give 386
// bytes, 300 give 2726, and 2500 give 22526.
std::string MidiBytes(int notes) {
    std::string track;
    for (int i = 0; i < notes; ++i) track += std::string("\x00\x90\x3c\x64\x83\x60\x80\x3c\x00", 9);
    track += std::string("\x00\xff\x2f\x00", 4);
    std::string midi = std::string("MThd\0\0\0\6\0\0\0\1\1\xe0", 14) + "MTrk";
    // The track length goes in as four bytes, most significant first, which is how MIDI stores
    // chunk lengths.
    for (int shift : {24, 16, 8, 0}) midi.push_back(static_cast<char>((track.size() >> shift) & 0xff));
    return midi + track;
}

// Answers every question as told and keeps what it was asked.
class AnsweringPrompter final : public base::Prompter {
public:
    // Each message's text is kept in asked, in order. The answer comes from base::Agreeing, given
    // the message's buttons and the current value of yes.
    base::Answer Show(const base::Message& message) override {
        asked.push_back(message.text);
        return base::Agreeing(message.buttons, yes);
    }
    // Exceptions are ignored.
    void ShowException(const std::string&) override {}

    bool yes = false;
    std::vector<std::string> asked;
};

// Each test talks to a simulator over a pty through the real link, session and file-system
// objects. A test may call Start again to restart the simulator with faults or with fewer melody
// slots.
class MediaOverPty : public ::testing::TestWithParam<SlotModel> {
protected:
    void SetUp() override { Start({}); }
    // The link is closed before the simulator process is destroyed; then the scratch directory is
    // removed.
    void TearDown() override {
        link.CloseLink();
        m_sim.reset();
        fs::remove_all(m_dir);
    }

    // Any link and simulator from an earlier call are dropped first, so every call starts from the
    // same data: melody slot 1 holds Звонок of 300 bytes, picture slot 2 holds Logo of 500 bytes,
    // and both stores take items of up to 20000 bytes. faults are appended to the simulator's
    // options.
    void Start(const std::vector<std::string>& faults, int melodySlots = 10) {
        link.CloseLink();
        m_sim.reset();
        fs::create_directories(m_dir);
        const nlohmann::json data = {{"media",
                                      {{"melody",
                                        {{"slots", melodySlots},
                                         {"maxSize", 20000},
                                         {"items", {{{"slot", 1}, {"name", "Звонок"}, {"size", 300}}}}}},
                                       {"picture",
                                        {{"slots", 10},
                                         {"maxSize", 20000},
                                         {"storeBytes", 30000},
                                         {"items", {{{"slot", 2}, {"name", "Logo"}, {"size", 500}}}}}}}}};
        std::ofstream(m_dir / "phone.json") << data.dump();
        std::vector<std::string> options = {"--model", GetParam().model, "--data", (m_dir / "phone.json").string()};
        options.insert(options.end(), faults.begin(), faults.end());
        m_sim = std::make_unique<SimProcess>(options);
        ASSERT_TRUE(m_sim->Started());
        // Pauses below a second are kept; the settle and delete waits are only recorded.
        link.SetSleep([this](int ms) {
            sleeps.push_back(ms);
            if (ms < 1000) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        });
        // 115200 is the baud rate given to OpenLink for the pty.
        ASSERT_EQ(link.OpenLink(m_sim->Path(), 115200), 0);
        ASSERT_EQ(phone::IdentifyHandset(session), 0);
        ASSERT_EQ(session.handsetGeneration, GetParam().generation);
        // The file system is created only after identification, which sets the generation checked
        // just above. It gets the decoder so that pictures can be read on upload.
        files = phonefs::CreateFileSystem(session, &decoder);
        ASSERT_NE(files, nullptr);
        ASSERT_EQ(files->InitFileSystem(), 0);
        folders.clear();
        ASSERT_EQ(files->GetFolderList("", &folders), 0);
        // A slot handset shows exactly two folders, melodies first and pictures second; Melodies
        // and Pictures rely on that order.
        ASSERT_EQ(folders.size(), 2u);
    }

    phonefs::PhoneFolder& Melodies() { return *folders[0]; }
    phonefs::PhoneFolder& Pictures() { return *folders[1]; }

    std::string WriteFile(const std::string& name, const std::string& bytes) {
        const std::string path = (m_dir / name).string();
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    // Rereads the folder from the handset, replacing the records it held, and returns each file's
    // name and size. EXPECT rather than ASSERT lets a failed read be reported while the test goes
    // on.
    std::vector<std::pair<std::string, int>> Listed(phonefs::PhoneFolder& folder) {
        EXPECT_EQ(files->GetFileList("", &folder), 0);
        std::vector<std::pair<std::string, int>> out;
        for (const auto& f : folder.files) out.emplace_back(f->name, f->size);
        return out;
    }

    // Members are built in declaration order: the link takes the log, and session takes the link,
    // prompter and texts declared before it, so this order must stay.
    link::ExchangeLog log{"", "1.0.0.0"};
    link::Link link{log};
    AnsweringPrompter prompter;
    base::BuiltInTexts texts;
    phone::Session session{link, prompter, texts};
    media::QtImageDecoder decoder;
    std::unique_ptr<phonefs::TFileSystemBase> files;
    phonefs::FolderList folders;
    std::vector<int> sleeps;
    // One directory per test process keeps test processes running at the same time apart.
    fs::path m_dir = fs::temp_directory_path() / ("hd_media_e2e_" + std::to_string(::getpid()));

private:
    // Private, so tests restart the simulator only through Start.
    std::unique_ptr<SimProcess> m_sim;
};

TEST_P(MediaOverPty, ListUploadOverwriteAndDelete) {
    EXPECT_EQ(Melodies().name, "Мелодии");
    EXPECT_EQ(Pictures().maxUploadSize, 20000);
    EXPECT_EQ(Listed(Melodies()), (std::vector<std::pair<std::string, int>>{{"Звонок", 300}}));
    EXPECT_EQ(Listed(Pictures()), (std::vector<std::pair<std::string, int>>{{"Logo", 500}}));

    // A MIDI melody into a new slot, under a Cyrillic name.
    const std::string midi = WriteFile("tune.mid", MidiBytes(40));
    // CanUpload fills kind with the kind it recognises in the file.
    media::MediaKind kind = 0;
    ASSERT_TRUE(files->CanUpload(&Melodies(), midi, kind));
    ASSERT_EQ(files->UploadFile(kind, midi, nullptr, &Melodies(), "Мелодия"), 0);
    // A melody is sent as it is: 386 bytes for 40 notes.
    EXPECT_EQ(files->LastUploadBytes(), static_cast<int>(fs::file_size(midi)));
    const int settle = session.Model().uploadSettleSeconds;
    // The settle wait is made of 1000 ms pauses, one for each second of uploadSettleSeconds; the
    // sleep hook records them without waiting.
    EXPECT_EQ(std::count(sleeps.begin(), sleeps.end(), 1000), settle);
    EXPECT_EQ(Listed(Melodies()), (std::vector<std::pair<std::string, int>>{{"Звонок", 300}, {"Мелодия", static_cast<int>(fs::file_size(midi))}}));

    // Overwriting keeps one file of that name.
    const std::string longer = WriteFile("tune2.mid", MidiBytes(300));
    ASSERT_GT(fs::file_size(longer), 2048u);  // more than two blocks
    // The same name Мелодия is used again.
    ASSERT_EQ(files->UploadFile(media::kKindMidi, longer, nullptr, &Melodies(), "Мелодия"), 0);
    EXPECT_EQ(Listed(Melodies()), (std::vector<std::pair<std::string, int>>{{"Звонок", 300}, {"Мелодия", static_cast<int>(fs::file_size(longer))}}));

    // A BMP: packed into one frame record where the model packs, raw RGB565 pixels elsewhere.
    const std::string bmp = (m_dir / "pic.bmp").string();
    std::vector<std::uint32_t> pixels(40 * 30, 0x2040FF);
    // Forty red pixels at i x 31 mod 1200, for i from 0 to 39, keep the picture from being a
    // single colour.
    for (int i = 0; i < 40; ++i) pixels[static_cast<std::size_t>(i * 31 % 1200)] = 0xFF0000;
    ASSERT_TRUE(WriteBmp24(bmp, 40, 30, pixels));
    ASSERT_TRUE(files->CanUpload(&Pictures(), bmp, kind));
    ASSERT_EQ(kind, media::kKindBmp);
    ASSERT_EQ(files->UploadFile(kind, bmp, nullptr, &Pictures(), "pic"), 0);
    phone::MediaUploadInfo info;
    // Prepares the same picture again, outside the upload, to learn how many bytes a packing model
    // sends.
    ASSERT_EQ(phonefs::PreparePictureUpload(session.Model(), kind, bmp, &decoder, info), 0);
    // On a raw model the size is 40 x 30 pixels x 2 bytes = 2400.
    const int expected = GetParam().packsPictures ? static_cast<int>(info.prepared.size()) : 40 * 30 * 2;
    EXPECT_EQ(files->LastUploadBytes(), expected);
    if (GetParam().packsPictures) {
        EXPECT_EQ(info.prepared[2], 255);
    }
    const auto pictures = Listed(Pictures());
    ASSERT_EQ(pictures.size(), 2u);
    // The new picture may be listed before or after Logo, so only its presence is checked.
    EXPECT_NE(std::find(pictures.begin(), pictures.end(), std::make_pair(std::string("pic"), expected)), pictures.end());

    // Delete.
    phonefs::PhoneFile* logo = files->FindFile(&Pictures(), "Logo.gif");
    ASSERT_NE(logo, nullptr);
    ASSERT_EQ(files->DeleteFile(logo->name, logo), 0);
    EXPECT_EQ(Listed(Pictures()), (std::vector<std::pair<std::string, int>>{{"pic", expected}}));
}

TEST_P(MediaOverPty, CrcErrorAndFullStoreGiveTheirCodes) {
    const std::string midi = WriteFile("t.mid", MidiBytes(10));
    // Each Start restarts the simulator with one fault. The midi file survives because Start
    // creates the directory but never empties it.
    Start({"--media-crc-error"});
    EXPECT_EQ(files->UploadFile(media::kKindMidi, midi, nullptr, &Melodies(), "crc"), base::rc::kBadCrc);
    // The failed upload leaves only Звонок.
    EXPECT_EQ(Listed(Melodies()).size(), 1u);
    Start({"--media-full"});
    EXPECT_EQ(files->UploadFile(media::kKindMidi, midi, nullptr, &Melodies(), "full"), base::rc::kPhoneMemoryFull);
    EXPECT_EQ(Listed(Melodies()).size(), 1u);
    // A file above the limit the handset reported is refused before any exchange.
    Start({});
    // 2500 notes make 22526 bytes, over the 20000-byte limit.
    const std::string big = WriteFile("big.mid", MidiBytes(2500));
    ASSERT_GT(fs::file_size(big), 20000u);
    EXPECT_EQ(files->UploadFile(media::kKindMidi, big, nullptr, &Melodies(), "big"), base::rc::kTooLargeToSend);
}

TEST_P(MediaOverPty, LinkDroppedMidUploadFailsAndTheNextCommandWorks) {
    // E310 has generation 1 like X400, which already runs this test.
    if (std::string(GetParam().model) == "SGH-E310") GTEST_SKIP() << "one model per generation is enough";
    // The simulator drops the link after 1500 bytes of the upload, and the 400-note file is 3626
    // bytes.
    Start({"--media-drop-after", "1500"});
    const std::string midi = WriteFile("t.mid", MidiBytes(400));
    ASSERT_GT(fs::file_size(midi), 3000u);
    EXPECT_EQ(files->UploadFile(media::kKindMidi, midi, nullptr, &Melodies(), "drop"), base::rc::kBadAnswer);
    // The read time-out is back at its usual second: an answer without "OK" ends that soon.
    const auto start = std::chrono::steady_clock::now();
    std::vector<char> buffer(256);
    std::size_t length = 0;
    // An unknown command gets ERROR and never OK, so the call ends only on the read time-out; the
    // 5-second bound checks that time-out.
    ASSERT_EQ(link.ExchangeCOM("AT+NOSUCH\r", "OK", 1, "", false, buffer.data(), buffer.size(), length), 0);
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    EXPECT_LT(elapsed.count(), 5000);
    EXPECT_NE(std::string(buffer.data(), length).find("ERROR"), std::string::npos);
    // The dropped upload left nothing behind.
    EXPECT_EQ(Listed(Melodies()), (std::vector<std::pair<std::string, int>>{{"Звонок", 300}}));
    // The same link carries a whole upload afterwards.
    ASSERT_EQ(files->UploadFile(media::kKindMidi, midi, nullptr, &Melodies(), "again"), 0);
    EXPECT_EQ(Listed(Melodies()).size(), 2u);
}

// A replace writes the new item before the old one goes: an upload that fails leaves the old
// item as it was, on every slot handset.
TEST_P(MediaOverPty, AReplaceThatFailsKeepsTheOldItem) {
    const std::vector<std::pair<std::string, int>> before{{"Звонок", 300}};
    const std::string midi = WriteFile("t.mid", MidiBytes(200));
    // Two faults that stop the upload at different points: a CRC error, and a drop after 700 bytes
    // of the 1826-byte file.
    for (const std::vector<std::string>& fault : {std::vector<std::string>{"--media-crc-error"},
                                                  std::vector<std::string>{"--media-drop-after", "700"}}) {
        SCOPED_TRACE(fault.front());
        Start(fault);
        EXPECT_EQ(Listed(Melodies()), before);
        EXPECT_NE(files->UploadFile(media::kKindMidi, midi, nullptr, &Melodies(), "Звонок"), 0);
        // With nine melody slots free, no question is asked.
        EXPECT_TRUE(prompter.asked.empty());
        EXPECT_EQ(Listed(Melodies()), before);
    }
    // Whole, it takes the old item's place in the list: one item of that name.
    Start({});
    ASSERT_EQ(Listed(Melodies()), before);
    const int bytes = static_cast<int>(fs::file_size(midi));
    ASSERT_EQ(files->UploadFile(media::kKindMidi, midi, nullptr, &Melodies(), "Звонок"), 0);
    // 1826 bytes, the size of the 200-note file.
    const std::vector<std::pair<std::string, int>> after{{"Звонок", bytes}};
    EXPECT_EQ(Listed(Melodies()), after);
}

// With no slot free beside the old item, the user decides whether it may go first, told that it
// is lost if the upload then fails.
TEST_P(MediaOverPty, AReplaceWithoutAFreeSlotAsksBeforeTheOldItemGoes) {
    // With one melody slot, Звонок fills the store.
    Start({}, 1);
    const std::string midi = WriteFile("t.mid", MidiBytes(20));
    ASSERT_EQ(Listed(Melodies()).size(), 1u);
    phonefs::PhoneFile* old = Melodies().files.front().get();
    // The prompter answers no, so the upload stops with kFileExists and Звонок stays.
    EXPECT_EQ(files->UploadFile(media::kKindMidi, midi, old, &Melodies(), "Новая"), phonefs::kFileExists);
    ASSERT_EQ(prompter.asked.size(), 1u);
    EXPECT_NE(prompter.asked[0].find("'Звонок'"), std::string::npos);
    // The question quotes the old name and warns that it will be lost (пропадёт).
    EXPECT_NE(prompter.asked[0].find("пропадёт"), std::string::npos);
    EXPECT_EQ(Listed(Melodies()), (std::vector<std::pair<std::string, int>>{{"Звонок", 300}}));

    prompter.yes = true;
    // Listed rebuilt the folder's records, so the old pointer is fetched again before it is used.
    old = Melodies().files.front().get();
    ASSERT_EQ(files->UploadFile(media::kKindMidi, midi, old, &Melodies(), "Новая"), 0);
    // The folder's records show one file before any relisting.
    EXPECT_EQ(Melodies().files.size(), 1u);
    EXPECT_EQ(Listed(Melodies()),
              (std::vector<std::pair<std::string, int>>{{"Новая", static_cast<int>(fs::file_size(midi))}}));
}

// Deleting several items one after another, as the file manager does with a selection: on
// handsets whose slots close up, each delete still hits the item its record names.
TEST_P(MediaOverPty, DeletingSeveralItemsHitsEachOne) {
    // 71 bytes, that is 26 + 9 x 5.
    const std::string midi = WriteFile("t.mid", MidiBytes(5));
    ASSERT_EQ(Listed(Melodies()).size(), 1u);
    ASSERT_EQ(files->UploadFile(media::kKindMidi, midi, nullptr, &Melodies(), "a"), 0);
    ASSERT_EQ(files->UploadFile(media::kKindMidi, midi, nullptr, &Melodies(), "b"), 0);
    ASSERT_EQ(Listed(Melodies()).size(), 3u);
    // Each record is looked up by name just before its delete, after the earlier delete has run.
    for (const char* name : {"Звонок", "a"}) {
        phonefs::PhoneFile* file = files->FindFile(&Melodies(), name);
        ASSERT_NE(file, nullptr);
        ASSERT_EQ(files->DeleteFile(file->name, file), 0);
        // Drops the deleted record from the folder, as the file manager does, so the next lookup
        // sees only the items left.
        auto& list = Melodies().files;
        list.erase(std::remove_if(list.begin(), list.end(), [&](const auto& f) { return f.get() == file; }),
                   list.end());
    }
    const int bytes = static_cast<int>(fs::file_size(midi));
    EXPECT_EQ(Listed(Melodies()), (std::vector<std::pair<std::string, int>>{{"b", bytes}}));
}

// Two generation-1 models, one packing pictures and one sending raw pixels, and one generation-2
// model that packs.
INSTANTIATE_TEST_SUITE_P(SlotModels, MediaOverPty,
                         ::testing::Values(SlotModel{"SGH-X400", 1, true}, SlotModel{"SGH-P510", 2, true},
                                           SlotModel{"SGH-E310", 1, false}));

}  // namespace
}  // namespace hd::test
