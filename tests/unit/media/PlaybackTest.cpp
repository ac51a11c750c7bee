// Melody playback: the SMAF synthesizer's library calls in order against a library of the test's
// own (no such library exists here), and MIDI rendered through the real software synthesizer.
#include "base/Prompter.h"
#include "media/playback/MidiPlayer.h"
#include "media/playback/SmafSynth.h"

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

// What the test library was called with, one line per call.
std::vector<std::string> g_calls;
// LibEmuInitialize fills this with five bytes, starting one byte before the pointer it receives.
std::vector<std::uint8_t> g_emuArea;  // the five bytes before the address the emulator was given
// What LibLoad returns: Play succeeds with 1 and fails with 0 here. SetUp sets it back to 1.
int g_loadResult = 1;

// Joins with commas and no spaces, so {13, 0, 0, 0} gives "13,0,0,0", and no values give an empty
// string.
std::string Args(std::initializer_list<int> values) {
    std::string out;
    for (const int v : values) out += (out.empty() ? "" : ",") + std::to_string(v);
    return out;
}
// Records one call as name(args) and gives 0 back to every function that uses it.
int Rec(const char* name, std::initializer_list<int> values) {
    g_calls.push_back(std::string(name) + "(" + Args(values) + ")");
    return 0;
}

extern "C" {
// Reads from one byte before area through four after it. Rate and mode are recorded; the pointer
// itself is not.
int LibEmuInitialize(int rate, int mode, void* area) {
    const auto* p = static_cast<const std::uint8_t*>(area) - 1;
    g_emuArea.assign(p, p + 5);
    return Rec("EmuInitialize", {rate, mode});
}
int LibEmuTerminate() { return Rec("EmuTerminate", {}); }
int LibInitialize() { return Rec("Initialize", {}); }
int LibCreate(int a) { return Rec("Create", {a}); }
int LibTerminate() { return Rec("Terminate", {}); }
int LibEnd() { return Rec("End", {}); }
// A null value is recorded as -1, which is what the -1 entries in the expected lists stand for.
int LibControl(int a, int b, int c, void* value, int d) {
    return Rec("Control", {a, b, c, value ? *static_cast<int*>(value) : -1, d});
}
int LibDeviceControl(int a, int b, int c, int d) { return Rec("DeviceControl", {a, b, c, d}); }
// Records only the first data byte, so data must hold at least one; 0x4D shows up as 77.
int LibLoad(int a, std::uint8_t* data, int size, int b, int c) {
    Rec("Load", {a, data[0], size, b, c});
    return g_loadResult;
}
int LibOpen(int a, int b, int c, int d) { return Rec("Open", {a, b, c, d}); }
int LibStart(int a, int b, int c, int d) { return Rec("Start", {a, b, c, d}); }
int LibStandby(int a, int b, int c) { return Rec("Standby", {a, b, c}); }
int LibSeek(int a, int b, int c, int d, int e) { return Rec("Seek", {a, b, c, d, e}); }
int LibStop(int a, int b, int c) { return Rec("Stop", {a, b, c}); }
int LibClose(int a, int b, int c) { return Rec("Close", {a, b, c}); }
int LibUnload(int a, int b, int c) { return Rec("Unload", {a, b, c}); }
int LibDelete(int a) { return Rec("Delete", {a}); }
}

// Libraries by file name, each with the functions it exports.
class TestLoader final : public media::playback::ModuleLoader {
public:
    // Maps a file name to its exported names. An unlisted name cannot be loaded; a listed library
    // with an empty set still loads.
    std::map<std::string, std::set<std::string>> libraries;
    // Every name Load was asked for, in order, whether found or not.
    std::vector<std::string> asked;

    std::unique_ptr<media::playback::SynthModule> Load(const std::string& fileName) override {
        asked.push_back(fileName);
        const auto it = libraries.find(fileName);
        if (it == libraries.end()) return nullptr;
        return std::make_unique<Module>(it->second);
    }

private:
    struct Module final : media::playback::SynthModule {
        explicit Module(std::set<std::string> names) : exported(std::move(names)) {}
        // A name is answered only if this library exports it, else nullptr. Every name in the sets
        // used here is a key of kAll, so at() finds it.
        void* Symbol(const char* name) override {
            static const std::map<std::string, void*> kAll = {
                {"MaSound_EmuInitialize", reinterpret_cast<void*>(&LibEmuInitialize)},
                {"MaSound_EmuTerminate", reinterpret_cast<void*>(&LibEmuTerminate)},
                {"MaSound_Initialize", reinterpret_cast<void*>(&LibInitialize)},
                {"MaSound_Create", reinterpret_cast<void*>(&LibCreate)},
                {"MaSound_Terminate", reinterpret_cast<void*>(&LibTerminate)},
                {"MaSound_End", reinterpret_cast<void*>(&LibEnd)},
                {"MaSound_Control", reinterpret_cast<void*>(&LibControl)},
                {"MaSound_DeviceControl", reinterpret_cast<void*>(&LibDeviceControl)},
                {"MaSound_Load", reinterpret_cast<void*>(&LibLoad)},
                {"MaSound_Open", reinterpret_cast<void*>(&LibOpen)},
                {"MaSound_Start", reinterpret_cast<void*>(&LibStart)},
                {"MaSound_Standby", reinterpret_cast<void*>(&LibStandby)},
                {"MaSound_Seek", reinterpret_cast<void*>(&LibSeek)},
                {"MaSound_Stop", reinterpret_cast<void*>(&LibStop)},
                {"MaSound_Close", reinterpret_cast<void*>(&LibClose)},
                {"MaSound_Unload", reinterpret_cast<void*>(&LibUnload)},
                {"MaSound_Delete", reinterpret_cast<void*>(&LibDelete)}};
            return exported.count(name) ? kAll.at(name) : nullptr;
        }
        std::set<std::string> exported;
    };
};

// The fourteen plain functions, without MaSound_Terminate or the two emulator ones.
const std::set<std::string> kPlainTable = {
    "MaSound_Initialize", "MaSound_Create", "MaSound_End", "MaSound_Control", "MaSound_DeviceControl",
    "MaSound_Load", "MaSound_Open", "MaSound_Start", "MaSound_Standby", "MaSound_Seek", "MaSound_Stop",
    "MaSound_Close", "MaSound_Unload", "MaSound_Delete"};

class SmafSynthTest : public ::testing::Test {
protected:
    // The recording globals outlive each test, so they are reset before each one.
    void SetUp() override {
        g_calls.clear();
        g_emuArea.clear();
        g_loadResult = 1;
    }
    std::vector<std::string> Texts() const {
        std::vector<std::string> out;
        for (const auto& m : prompter.shown) out.push_back(m.caption + ": " + m.text);
        return out;
    }
    TestLoader loader;
    base::ScriptedPrompter prompter;
};

// Pins the call order. Start-up initializes twice with End between, then calls Create(1). Play
// loads and sets volume 90 before Start. Pause is Stop, Resume is Start, and Shutdown closes,
// unloads and deletes in reverse of their setup.
TEST_F(SmafSynthTest, PlainLibraryStartsAndPlaysInTheLibrarysOrder) {
    loader.libraries["ma3syn.dll"] = kPlainTable;
    SmafSynth synth(loader, prompter);
    ASSERT_TRUE(synth.Initialize());
    EXPECT_FALSE(synth.UsesEmulator());
    EXPECT_EQ(g_calls, (std::vector<std::string>{
                           "Initialize()", "DeviceControl(13,0,0,0)", "DeviceControl(5,2,0,0)", "DeviceControl(6,0,0,0)",
                           "DeviceControl(8,0,0,0)", "DeviceControl(9,0,0,0)", "End()", "Initialize()",
                           "DeviceControl(5,2,0,0)", "DeviceControl(8,2,0,0)", "Create(1)", "DeviceControl(5,2,0,0)",
                           "DeviceControl(6,0,0,0)", "DeviceControl(8,2,0,0)", "DeviceControl(9,0,0,0)"}));
    g_calls.clear();
    // 0x4D 0x4D 0x4D 0x44 is "MMMD", the MMF signature; 5 is the byte count Load receives.
    ASSERT_TRUE(synth.Play({0x4D, 0x4D, 0x4D, 0x44, 0}, 90));
    EXPECT_EQ(g_calls, (std::vector<std::string>{
                           "Control(1,0,6,-1,0)", "Load(1,77,5,1,0)", "Control(1,1,6,-1,0)", "Open(1,1,0,0)",
                           "Control(1,1,6,-1,0)", "Standby(1,1,0)", "Control(1,1,0,90,0)", "Control(1,1,2,0,0)",
                           "Control(1,1,6,-1,0)", "Control(1,1,1,100,0)", "Control(1,1,6,-1,0)", "Control(1,1,1,1,0)",
                           "Control(1,1,6,-1,0)", "Seek(1,1,0,0,0)", "Seek(1,1,0,0,0)", "Seek(1,1,0,0,0)",
                           "Control(1,1,0,90,0)", "Start(1,1,1,0)", "Control(1,1,6,-1,0)", "Control(1,1,4,-1,0)"}));
    g_calls.clear();
    synth.Pause();
    synth.Resume();
    synth.SetVolume(10);
    synth.Shutdown();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"Stop(1,1,0)", "Start(1,1,1,0)", "Control(1,1,6,-1,0)",
                                                 "Control(1,1,4,-1,0)", "Control(1,1,0,10,0)", "Stop(1,1,0)",
                                                 "Close(1,1,0)", "Unload(1,1,0)", "Delete(1)"}));
    EXPECT_FALSE(synth.Ready());
    EXPECT_TRUE(prompter.shown.empty());
}

// The emulator library has MaSound_Terminate and the emulator pair instead of MaSound_End. It is
// refused until M5_EmuHw.dll also loads, and that library only has to load, since it exports
// nothing here.
TEST_F(SmafSynthTest, EmulatorGetsItsWorkAreaAndNeedsItsHardwareLibrary) {
    auto table = kPlainTable;
    table.erase("MaSound_End");
    table.insert({"MaSound_Terminate", "MaSound_EmuInitialize", "MaSound_EmuTerminate"});
    loader.libraries["M5_EmuSmw5.dll"] = table;
    {
        // Scoped, so this synth is destroyed before the second is built. It made no library call
        // at all.
        SmafSynth synth(loader, prompter);
        EXPECT_FALSE(synth.Initialize());
        EXPECT_EQ(Texts(), (std::vector<std::string>{"Error: Error loading MMF Library M5_EmuHw.dll"}));
        EXPECT_TRUE(g_calls.empty());
    }
    loader.libraries["M5_EmuHw.dll"] = {};
    SmafSynth synth(loader, prompter);
    ASSERT_TRUE(synth.Initialize());
    EXPECT_TRUE(synth.UsesEmulator());
    // EmuInitialize comes first, so Terminate at index 7 stands where End stood at index 6 in the
    // plain start-up.
    EXPECT_EQ(g_calls.front(), "EmuInitialize(48000,4)");
    EXPECT_EQ(g_emuArea, (std::vector<std::uint8_t>{0xB0, 0x55, 0x55, 0x00, 0x0D}));
    EXPECT_EQ(g_calls.at(7), "Terminate()");
    g_calls.clear();
    // Nothing was played, so Shutdown issues only Delete and then EmuTerminate.
    synth.Shutdown();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"Delete(1)", "EmuTerminate()"}));
}

// Offsets 0, 17, ..., 255 run from an aligned area to one a byte short of the next boundary. Each
// time, the mark must sit on a multiple of 256 with its five bytes inside the work area.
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

// Each Initialize asks for M5_EmuSmw5.dll and then ma3syn.dll, and reports the failure again each
// time. A library lacking one function is refused with that function's name.
TEST_F(SmafSynthTest, MissingLibrariesAndFunctionsAreToldAtEachAttempt) {
    SmafSynth synth(loader, prompter);
    EXPECT_FALSE(synth.Initialize());
    EXPECT_FALSE(synth.Initialize());
    EXPECT_EQ(Texts(), (std::vector<std::string>(2, "Error: Error loading MMF Library ma3syn.dll or M5_EmuSmw5.dll")));
    EXPECT_EQ(loader.asked, (std::vector<std::string>{"M5_EmuSmw5.dll", "ma3syn.dll", "M5_EmuSmw5.dll", "ma3syn.dll"}));

    prompter.shown.clear();
    auto table = kPlainTable;
    table.erase("MaSound_Seek");
    loader.libraries["ma3syn.dll"] = table;
    EXPECT_FALSE(synth.Initialize());
    EXPECT_EQ(Texts(), (std::vector<std::string>{
                           "Error: Error: Function 'MaSound_Seek' not found in ma3syn.dll or M5_EmuSmw5.dll"}));
    EXPECT_FALSE(synth.Ready());
}

TEST_F(SmafSynthTest, RefusedMelodyIsNotPlaying) {
    loader.libraries["ma3syn.dll"] = kPlainTable;
    SmafSynth synth(loader, prompter);
    ASSERT_TRUE(synth.Initialize());
    g_loadResult = 0;
    // With Load returning 0, Play fails and the synth is not playing.
    EXPECT_FALSE(synth.Play({1, 2, 3}, 63));
    EXPECT_FALSE(synth.Playing());
    g_calls.clear();
    synth.Stop();  // nothing loaded: nothing to stop
    EXPECT_TRUE(g_calls.empty());
}

TEST(SynthLoader, NoLibraryHereAndNoFolderFromTheName) {
    // The loader looks in the temporary folder, where there is no ma3syn.dll. A name carrying a
    // relative path also gives nullptr, so the name does not choose the folder.
    media::playback::DynamicModuleLoader loader(std::filesystem::temp_directory_path().string());
    EXPECT_EQ(loader.Load("ma3syn.dll"), nullptr);
    EXPECT_EQ(loader.Load("../lib/libc.so.6"), nullptr);
}

// A type-0 MIDI file: piano, middle C for half a second.
std::string WriteMidi(const std::filesystem::path& path) {
    // Program change to 0, then note on 0x3C at velocity 0x64. After 0x83 0x60, a variable-length
    // 480 ticks, comes note off, then end of track. At 480 ticks per quarter and MIDI's default
    // 120 beats a minute, 480 ticks is half a second.
    const std::uint8_t track[] = {0x00, 0xC0, 0x00, 0x00, 0x90, 0x3C, 0x64, 0x83, 0x60, 0x80, 0x3C, 0x40, 0x00, 0xFF, 0x2F, 0x00};
    std::ofstream out(path, std::ios::binary);
    // MThd, length 6, format 0, one track, and 0x01E0 = 480 ticks per quarter note.
    out.write("MThd\0\0\0\6\0\0\0\1\1\xE0", 14);
    // Three zero length bytes; the low byte written next holds 16, the whole track length.
    out.write("MTrk\0\0\0", 7);
    out.put(static_cast<char>(sizeof track));
    out.write(reinterpret_cast<const char*>(track), sizeof track);
    return path.string();
}

// The largest absolute sample of a 16-bit PCM WAV file.
int Peak(const std::string& path) {
    // Skips a 44-byte canonical WAV header, then reads 16-bit samples low byte first, with both
    // stereo channels scanned alike.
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
    // A peak above 1000 rules out a file of silence.
    EXPECT_GT(Peak(wav), 1000);
    std::filesystem::remove_all(dir);
}

TEST(MidiPlayback, NotAMidiFileIsRefused) {
    const auto path = std::filesystem::temp_directory_path() / "hd_not_midi.mid";
    // The file opens with the MMF signature instead of MThd, so rendering is refused with the
    // exact message checked below, and the player stays closed.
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
