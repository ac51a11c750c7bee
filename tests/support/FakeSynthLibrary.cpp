/*
 * Stands in for a loadable sound library so playback code can be tested without one.
 * FakeSynthLoader::Load serves a Module for each known file name, and a Module hands out a
 * function only for the names it was told to export. Each fake function appends a line such as
 * "Open(1,2,3,4)" to the shared FakeSynth::calls, and Load returns FakeSynth::loadResult. All this
 * state is static and shared across tests, so FakeSynth::Reset must run before each test.
 */
#include "support/FakeSynthLibrary.h"

#include <initializer_list>

namespace hd::test {

std::vector<std::string> FakeSynth::calls;
std::vector<std::uint8_t> FakeSynth::emuArea;
int FakeSynth::loadResult = 1;
// The fourteen names lack MaSound_EmuInitialize, MaSound_EmuTerminate and MaSound_Terminate, so a
// library exporting this set offers none of those three.
const std::set<std::string> FakeSynth::kPlainTable = {
    "MaSound_Initialize", "MaSound_Create", "MaSound_End", "MaSound_Control", "MaSound_DeviceControl",
    "MaSound_Load", "MaSound_Open", "MaSound_Start", "MaSound_Standby", "MaSound_Seek", "MaSound_Stop",
    "MaSound_Close", "MaSound_Unload", "MaSound_Delete"};

void FakeSynth::Reset() {
    calls.clear();
    emuArea.clear();
    // Restores the default Load result of 1, which a test may have changed to make loading fail.
    loadResult = 1;
}

namespace {

std::string Args(std::initializer_list<int> values) {
    std::string out;
    // Joins with commas and no spaces: {1,2,3} gives "1,2,3", an empty list gives "".
    for (const int v : values) out += (out.empty() ? "" : ",") + std::to_string(v);
    return out;
}
// Every fake except Load returns this 0.
int Rec(const char* name, std::initializer_list<int> values) {
    FakeSynth::calls.push_back(std::string(name) + "(" + Args(values) + ")");
    return 0;
}

int LibEmuInitialize(int rate, int mode, void* area) {
    // Copies the five bytes starting one byte before `area`, so the caller's pointer must have a
    // readable byte in front of it.
    const auto* p = static_cast<const std::uint8_t*>(area) - 1;
    FakeSynth::emuArea.assign(p, p + 5);
    return Rec("EmuInitialize", {rate, mode});
}
int LibEmuTerminate() { return Rec("EmuTerminate", {}); }
int LibInitialize() { return Rec("Initialize", {}); }
int LibCreate(int a) { return Rec("Create", {a}); }
int LibTerminate() { return Rec("Terminate", {}); }
int LibEnd() { return Rec("End", {}); }
int LibControl(int a, int b, int c, void* value, int d) {
    // A non-null `value` is read as an int and recorded; a null one is recorded as -1.
    return Rec("Control", {a, b, c, value ? *static_cast<int*>(value) : -1, d});
}
int LibDeviceControl(int a, int b, int c, int d) { return Rec("DeviceControl", {a, b, c, d}); }
int LibLoad(int a, std::uint8_t* data, int size, int b, int c) {
    // Records only the first data byte, so `data` must point to at least one byte.
    Rec("Load", {a, data[0], size, b, c});
    return FakeSynth::loadResult;
}
int LibOpen(int a, int b, int c, int d) { return Rec("Open", {a, b, c, d}); }
int LibStart(int a, int b, int c, int d) { return Rec("Start", {a, b, c, d}); }
int LibStandby(int a, int b, int c) { return Rec("Standby", {a, b, c}); }
int LibSeek(int a, int b, int c, int d, int e) { return Rec("Seek", {a, b, c, d, e}); }
int LibStop(int a, int b, int c) { return Rec("Stop", {a, b, c}); }
int LibClose(int a, int b, int c) { return Rec("Close", {a, b, c}); }
int LibUnload(int a, int b, int c) { return Rec("Unload", {a, b, c}); }
int LibDelete(int a) { return Rec("Delete", {a}); }

struct Module final : media::playback::SynthModule {
    explicit Module(std::set<std::string> names) : exported(std::move(names)) {}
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
        // A name outside `exported` yields nullptr; an exported name missing from kAll would make
        // at() throw std::out_of_range.
        return exported.count(name) ? kAll.at(name) : nullptr;
    }
    std::set<std::string> exported;
};

}  // namespace

std::unique_ptr<media::playback::SynthModule> FakeSynthLoader::Load(const std::string& fileName) {
    // Every requested name is recorded in `asked`, found or not, so tests can check the order in
    // which files were tried.
    asked.push_back(fileName);
    const auto it = libraries.find(fileName);
    if (it == libraries.end()) return nullptr;
    // Each successful load gets its own Module holding a copy of the file's export set.
    return std::make_unique<Module>(it->second);
}

}  // namespace hd::test
