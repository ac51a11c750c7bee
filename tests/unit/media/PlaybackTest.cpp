// Melody playback: the SMAF synthesizer's library calls in order against a library of the test's
// own (no such library exists here), and MIDI rendered through the real software synthesizer.
#include "base/Prompter.h"
#include "media/playback/MidiPlayer.h"
#include "media/playback/SmafSynth.h"
#include "support/FakeSynthLibrary.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace hd::test {
namespace {

using media::playback::SmafSynth;

class SmafSynthTest : public ::testing::Test {
protected:
    void SetUp() override { FakeSynth::Reset(); }
    std::vector<std::string> Texts() const {
        std::vector<std::string> out;
        for (const auto& m : prompter.shown) out.push_back(m.caption + ": " + m.text);
        return out;
    }
    FakeSynthLoader loader;
    base::ScriptedPrompter prompter;
};

TEST_F(SmafSynthTest, PlainLibraryStartsAndPlaysInTheLibrarysOrder) {
    loader.libraries["ma3syn.dll"] = FakeSynth::kPlainTable;
    SmafSynth synth(loader, prompter);
    ASSERT_TRUE(synth.Initialize());
    EXPECT_FALSE(synth.UsesEmulator());
    EXPECT_EQ(FakeSynth::calls, (std::vector<std::string>{
                           "Initialize()", "DeviceControl(13,0,0,0)", "DeviceControl(5,2,0,0)", "DeviceControl(6,0,0,0)",
                           "DeviceControl(8,0,0,0)", "DeviceControl(9,0,0,0)", "End()", "Initialize()",
                           "DeviceControl(5,2,0,0)", "DeviceControl(8,2,0,0)", "Create(1)", "DeviceControl(5,2,0,0)",
                           "DeviceControl(6,0,0,0)", "DeviceControl(8,2,0,0)", "DeviceControl(9,0,0,0)"}));
    FakeSynth::calls.clear();
    ASSERT_TRUE(synth.Play({0x4D, 0x4D, 0x4D, 0x44, 0}, 90));
    EXPECT_EQ(FakeSynth::calls, (std::vector<std::string>{
                           "Control(1,0,6,-1,0)", "Load(1,77,5,1,0)", "Control(1,1,6,-1,0)", "Open(1,1,0,0)",
                           "Control(1,1,6,-1,0)", "Standby(1,1,0)", "Control(1,1,0,90,0)", "Control(1,1,2,0,0)",
                           "Control(1,1,6,-1,0)", "Control(1,1,1,100,0)", "Control(1,1,6,-1,0)", "Control(1,1,1,1,0)",
                           "Control(1,1,6,-1,0)", "Seek(1,1,0,0,0)", "Seek(1,1,0,0,0)", "Seek(1,1,0,0,0)",
                           "Control(1,1,0,90,0)", "Start(1,1,1,0)", "Control(1,1,6,-1,0)", "Control(1,1,4,-1,0)"}));
    FakeSynth::calls.clear();
    synth.Pause();
    synth.Resume();
    synth.SetVolume(10);
    synth.Shutdown();
    EXPECT_EQ(FakeSynth::calls, (std::vector<std::string>{"Stop(1,1,0)", "Start(1,1,1,0)", "Control(1,1,6,-1,0)",
                                                 "Control(1,1,4,-1,0)", "Control(1,1,0,10,0)", "Stop(1,1,0)",
                                                 "Close(1,1,0)", "Unload(1,1,0)", "Delete(1)"}));
    EXPECT_FALSE(synth.Ready());
    EXPECT_TRUE(prompter.shown.empty());
}

TEST_F(SmafSynthTest, EmulatorGetsItsWorkAreaAndNeedsItsHardwareLibrary) {
    auto table = FakeSynth::kPlainTable;
    table.erase("MaSound_End");
    table.insert({"MaSound_Terminate", "MaSound_EmuInitialize", "MaSound_EmuTerminate"});
    loader.libraries["M5_EmuSmw5.dll"] = table;
    {
        SmafSynth synth(loader, prompter);
        EXPECT_FALSE(synth.Initialize());
        EXPECT_EQ(Texts(), (std::vector<std::string>{"Error: Error loading MMF Library M5_EmuHw.dll"}));
        EXPECT_TRUE(FakeSynth::calls.empty());
    }
    loader.libraries["M5_EmuHw.dll"] = {};
    SmafSynth synth(loader, prompter);
    ASSERT_TRUE(synth.Initialize());
    EXPECT_TRUE(synth.UsesEmulator());
    EXPECT_EQ(FakeSynth::calls.front(), "EmuInitialize(48000,4)");
    EXPECT_EQ(FakeSynth::emuArea, (std::vector<std::uint8_t>{0xB0, 0x55, 0x55, 0x00, 0x0D}));
    EXPECT_EQ(FakeSynth::calls.at(7), "Terminate()");
    FakeSynth::calls.clear();
    synth.Shutdown();
    EXPECT_EQ(FakeSynth::calls, (std::vector<std::string>{"Delete(1)", "EmuTerminate()"}));
}

TEST_F(SmafSynthTest, WorkAreaMarkSitsOnA256ByteBoundaryInsideTheArea) {
    alignas(256) std::uint8_t block[1024] = {};
    for (std::size_t offset = 0; offset < 256; offset += 17) {
        std::uint8_t* area = block + offset;
        std::uint8_t* mark = SmafSynth::MarkAddress(area);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(mark) % 256, 0u);
        EXPECT_GE(mark, area);
        EXPECT_LE(mark + 5, area + SmafSynth::kWorkAreaSize);
    }
}

TEST_F(SmafSynthTest, MissingLibrariesAndFunctionsAreToldAtEachAttempt) {
    SmafSynth synth(loader, prompter);
    EXPECT_FALSE(synth.Initialize());
    EXPECT_FALSE(synth.Initialize());
    EXPECT_EQ(Texts(), (std::vector<std::string>(2, "Error: Error loading MMF Library ma3syn.dll or M5_EmuSmw5.dll")));
    EXPECT_EQ(loader.asked, (std::vector<std::string>{"M5_EmuSmw5.dll", "ma3syn.dll", "M5_EmuSmw5.dll", "ma3syn.dll"}));

    prompter.shown.clear();
    auto table = FakeSynth::kPlainTable;
    table.erase("MaSound_Seek");
    loader.libraries["ma3syn.dll"] = table;
    EXPECT_FALSE(synth.Initialize());
    EXPECT_EQ(Texts(), (std::vector<std::string>{
                           "Error: Error: Function 'MaSound_Seek' not found in ma3syn.dll or M5_EmuSmw5.dll"}));
    EXPECT_FALSE(synth.Ready());
}

TEST_F(SmafSynthTest, RefusedMelodyIsNotPlaying) {
    loader.libraries["ma3syn.dll"] = FakeSynth::kPlainTable;
    SmafSynth synth(loader, prompter);
    ASSERT_TRUE(synth.Initialize());
    FakeSynth::loadResult = 0;
    EXPECT_FALSE(synth.Play({1, 2, 3}, 63));
    EXPECT_FALSE(synth.Playing());
    FakeSynth::calls.clear();
    synth.Stop();  // nothing loaded: nothing to stop
    EXPECT_TRUE(FakeSynth::calls.empty());
}

TEST(SynthLoader, NoLibraryHereAndNoFolderFromTheName) {
    media::playback::DynamicModuleLoader loader(std::filesystem::temp_directory_path().string());
    EXPECT_EQ(loader.Load("ma3syn.dll"), nullptr);
    EXPECT_EQ(loader.Load("../lib/libc.so.6"), nullptr);
}

// A type-0 MIDI file: piano, middle C for half a second.
std::string WriteMidi(const std::filesystem::path& path) {
    const std::uint8_t track[] = {0x00, 0xC0, 0x00, 0x00, 0x90, 0x3C, 0x64, 0x83, 0x60, 0x80, 0x3C, 0x40, 0x00, 0xFF, 0x2F, 0x00};
    std::ofstream out(path, std::ios::binary);
    out.write("MThd\0\0\0\6\0\0\0\1\1\xE0", 14);
    out.write("MTrk\0\0\0", 7);
    out.put(static_cast<char>(sizeof track));
    out.write(reinterpret_cast<const char*>(track), sizeof track);
    return path.string();
}

// The largest absolute sample of a 16-bit PCM WAV file.
int Peak(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    int peak = 0;
    for (std::size_t i = 44; i + 1 < bytes.size(); i += 2) {
        const auto sample = static_cast<std::int16_t>(static_cast<std::uint8_t>(bytes[i]) | (static_cast<std::uint8_t>(bytes[i + 1]) << 8));
        peak = std::max(peak, std::abs(static_cast<int>(sample)));
    }
    return peak;
}

TEST(MidiPlayback, RendersAMelodyThatIsHeard) {
    const auto dir = std::filesystem::temp_directory_path() / "hd_midi_render";
    std::filesystem::create_directories(dir);
    const std::string midi = WriteMidi(dir / "c.mid");
    const std::string wav = (dir / "c.wav").string();
    std::string error;
    ASSERT_TRUE(media::playback::MidiPlayer::RenderToWav(midi, wav, error)) << error;
    EXPECT_GT(std::filesystem::file_size(wav), 44u + 44100u);  // about half a second of stereo audio
    EXPECT_GT(Peak(wav), 1000);
    std::filesystem::remove_all(dir);
}

TEST(MidiPlayback, NotAMidiFileIsRefused) {
    const auto path = std::filesystem::temp_directory_path() / "hd_not_midi.mid";
    std::ofstream(path) << "MMMD this is SMAF";
    std::string error;
    EXPECT_FALSE(media::playback::MidiPlayer::RenderToWav(path.string(), path.string() + ".wav", error));
    EXPECT_EQ(error, "Not a MIDI file: " + path.string());
    media::playback::MidiPlayer player;
    EXPECT_FALSE(player.Open(path.string(), error));
    EXPECT_FALSE(player.IsOpen());
    std::filesystem::remove(path);
}

}  // namespace
}  // namespace hd::test
