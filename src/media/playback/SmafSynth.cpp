/*
 * Drives a synthesizer library that is loaded at run time. LoadLibrary asks the ModuleLoader for
 * the emulator library first and the plain library second, then fills a table of entry points by
 * name. Initialize writes the mark into a zeroed work area and brings the device up through a
 * fixed run of calls. Play, Pause, Resume, Stop and SetVolume all work on sound 1, track 1, and do
 * nothing until m_ready is set. m_loaded records whether a melody sits in the library, so Stop
 * knows to unload it. Shutdown undoes Initialize, and Release drops the entry points, the module
 * and the work area together.
 */
#include "media/playback/SmafSynth.h"

#include <array>
#include <cstring>
#include <type_traits>
#include <utility>

namespace hd::media::playback {

#if defined(_WIN32) && !defined(_WIN64)
// On 32-bit Windows the entry points are called with stdcall; every other build uses the default
// convention, so one set of pointer types serves both.
#define HD_SYNTH_CALL __stdcall
#else
#define HD_SYNTH_CALL
#endif

// The library's entry points, looked up by name. Results are the library's; 0 is success except
// for MaSound_Load, which gives a non-zero function number.
struct SmafSynth::Functions {
    using Fn0 = int(HD_SYNTH_CALL*)();
    using Fn1 = int(HD_SYNTH_CALL*)(int);
    using Fn3 = int(HD_SYNTH_CALL*)(int, int, int);
    using Fn4 = int(HD_SYNTH_CALL*)(int, int, int, int);
    using Fn5 = int(HD_SYNTH_CALL*)(int, int, int, int, int);
    using EmuInit = int(HD_SYNTH_CALL*)(int, int, void*);
    using Control = int(HD_SYNTH_CALL*)(int, int, int, void*, int);
    using Load = int(HD_SYNTH_CALL*)(int, std::uint8_t*, int, int, int);

    // These two are looked up and called only when the emulator library loaded, so they stay null
    // otherwise.
    EmuInit emuInitialize = nullptr;
    Fn0 emuTerminate = nullptr;
    Fn0 initialize = nullptr;
    Fn1 create = nullptr;
    Fn0 terminate = nullptr;  // MaSound_End in the library without the emulator
    Control control = nullptr;
    Fn4 deviceControl = nullptr;
    Load load = nullptr;
    Fn4 open = nullptr;
    Fn4 start = nullptr;
    Fn3 standby = nullptr;
    Fn5 seek = nullptr;
    Fn3 stop = nullptr;
    Fn3 close = nullptr;
    Fn3 unload = nullptr;
    Fn1 remove = nullptr;
};

namespace {

// Tried in this order: the emulator, which also needs the hardware library to load, then the plain
// library.
constexpr const char* kEmulatorLibrary = "M5_EmuSmw5.dll";
constexpr const char* kEmulatorHardware = "M5_EmuHw.dll";
constexpr const char* kLibrary = "ma3syn.dll";

}  // namespace

// The loader and prompter are held by reference, so both must outlive this object.
SmafSynth::SmafSynth(ModuleLoader& loader, base::Prompter& prompter) : m_loader(loader), m_prompter(prompter) {}
SmafSynth::~SmafSynth() { Shutdown(); }

// Worked: an area at 0x10F0 gives 0x1270, which rounds down to 0x1200, 272 bytes in. The result
// always lies 129 to 384 bytes past the start, so the five mark bytes end by byte 389, inside the
// 404-byte area.
std::uint8_t* SmafSynth::MarkAddress(std::uint8_t* area) {
    const auto address = reinterpret_cast<std::uintptr_t>(area) + 384;
    return reinterpret_cast<std::uint8_t*>(address & ~static_cast<std::uintptr_t>(255));
}

void SmafSynth::Fail(const std::string& text) {
    m_prompter.Show({"Error", text, base::MessageIcon::Error, base::Buttons::Ok, base::Answer::Ok});
}

// Leaves m_loaded, m_playing and m_copy untouched, which is why Shutdown calls Stop before this.
void SmafSynth::Release() {
    m_fn.reset();
    m_module.reset();
    m_workArea.reset();
    m_emulator = false;
    m_ready = false;
}

bool SmafSynth::LoadLibrary() {
    m_module = m_loader.Load(kEmulatorLibrary);
    m_emulator = m_module != nullptr;
    if (m_emulator) {
        // Only its presence matters: the emulator needs it beside itself.
        if (m_loader.Load(kEmulatorHardware) == nullptr) {
            Fail(std::string("Error loading MMF Library ") + kEmulatorHardware);
            Release();
            return false;
        }
    } else {
        m_module = m_loader.Load(kLibrary);
        if (m_module == nullptr) {
            Fail(std::string("Error loading MMF Library ") + kLibrary + " or " + kEmulatorLibrary);
            return false;
        }
    }
    auto fn = std::make_unique<Functions>();
    bool found = true;
    // Once a name is missing, the later lookups are skipped, so only one message is shown. The
    // address is cast to the slot's own pointer type.
    auto look = [&](auto& slot, const char* name) {
        if (!found) return;
        void* address = m_module->Symbol(name);
        if (address == nullptr) {
            Fail(std::string("Error: Function '") + name + "' not found in " + kLibrary + " or " + kEmulatorLibrary);
            found = false;
            return;
        }
        slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(address);
    };
    if (m_emulator) {
        look(fn->emuInitialize, "MaSound_EmuInitialize");
        look(fn->emuTerminate, "MaSound_EmuTerminate");
    }
    look(fn->initialize, "MaSound_Initialize");
    look(fn->create, "MaSound_Create");
    // Both libraries' shutdown entries fill the same slot, so the rest of the code calls terminate
    // either way.
    look(fn->terminate, m_emulator ? "MaSound_Terminate" : "MaSound_End");
    look(fn->control, "MaSound_Control");
    look(fn->deviceControl, "MaSound_DeviceControl");
    look(fn->load, "MaSound_Load");
    look(fn->open, "MaSound_Open");
    look(fn->start, "MaSound_Start");
    look(fn->standby, "MaSound_Standby");
    look(fn->seek, "MaSound_Seek");
    look(fn->stop, "MaSound_Stop");
    look(fn->close, "MaSound_Close");
    look(fn->unload, "MaSound_Unload");
    look(fn->remove, "MaSound_Delete");
    // A partial table is thrown away with the module; m_fn is set only when every name was found.
    if (!found) {
        Release();
        return false;
    }
    m_fn = std::move(fn);
    return true;
}

bool SmafSynth::Initialize() {
    // A failed attempt leaves m_ready false, so the next call loads the library again from the
    // start.
    if (m_ready) return true;
    if (!LoadLibrary()) return false;
    // The work area stays alive until Release, because the emulator is handed a pointer into it.
    m_workArea = std::make_unique<std::uint8_t[]>(kWorkAreaSize);
    std::memset(m_workArea.get(), 0, kWorkAreaSize);
    std::uint8_t* mark = MarkAddress(m_workArea.get());
    std::memcpy(mark, kWorkAreaMark, sizeof kWorkAreaMark);
    Functions& f = *m_fn;
    if (m_emulator && f.emuInitialize(48000, 4, mark + 1) != 0) {
        Release();
        return false;
    }
    if (f.initialize() != 0) {
        Release();
        return false;
    }
    // The device is set up, terminated, initialised again, set up again, and then the sound is
    // created. None of these results are checked, so only the first initialize, and the emulator's
    // setup, can make Initialize fail.
    for (const auto& c : {std::array{13, 0, 0, 0}, {5, 2, 0, 0}, {6, 0, 0, 0}, {8, 0, 0, 0}, {9, 0, 0, 0}})
        f.deviceControl(c[0], c[1], c[2], c[3]);
    f.terminate();
    f.initialize();
    f.deviceControl(5, 2, 0, 0);
    f.deviceControl(8, 2, 0, 0);
    f.create(1);
    for (const auto& c : {std::array{5, 2, 0, 0}, {6, 0, 0, 0}, {8, 2, 0, 0}, {9, 0, 0, 0}})
        f.deviceControl(c[0], c[1], c[2], c[3]);
    m_ready = true;
    return true;
}

// The melody is copied into m_copy, and that buffer's address is what load receives. The copy is
// kept until Stop unloads it.
bool SmafSynth::Play(const std::vector<std::uint8_t>& melody, int volume) {
    if (!m_ready) return false;
    Stop();
    Functions& f = *m_fn;
    m_volume = volume;
    f.control(1, 0, 6, nullptr, 0);
    m_copy = melody;
    if (f.load(1, m_copy.data(), static_cast<int>(m_copy.size()), 1, 0) == 0) {
        m_copy.clear();
        return false;
    }
    m_loaded = true;
    f.control(1, 1, 6, nullptr, 0);
    // Open, standby and the volume setting run as a chain: each runs only when the one before it
    // returned 0, and any failure drops the copy and returns false.
    int result = f.open(1, 1, 0, 0);
    if (result == 0) {
        f.control(1, 1, 6, nullptr, 0);
        result = f.standby(1, 1, 0);
    }
    if (result == 0) result = f.control(1, 1, 0, &m_volume, 0);
    if (result != 0) {
        m_loaded = false;
        m_copy.clear();
        return false;
    }
    // From here on no result is checked, so Play returns true once the volume has been set.
    for (const auto& [number, value] : {std::pair{2, 0}, {1, 100}, {1, 1}}) {
        int setting = value;
        f.control(1, 1, number, &setting, 0);
        f.control(1, 1, 6, nullptr, 0);
    }
    for (int k = 0; k < 3; ++k) f.seek(1, 1, 0, 0, 0);
    f.control(1, 1, 0, &m_volume, 0);
    f.start(1, 1, 1, 0);
    f.control(1, 1, 6, nullptr, 0);
    f.control(1, 1, 4, nullptr, 0);
    m_playing = true;
    return true;
}

// Stops without closing or unloading, so Resume can start the same melody again.
void SmafSynth::Pause() {
    if (!m_ready || !m_loaded) return;
    m_fn->stop(1, 1, 0);
    m_playing = false;
}

// m_playing is not checked first, so resuming a melody that is already playing calls start again.
void SmafSynth::Resume() {
    if (!m_ready || !m_loaded) return;
    m_fn->start(1, 1, 1, 0);
    m_fn->control(1, 1, 6, nullptr, 0);
    m_fn->control(1, 1, 4, nullptr, 0);
    m_playing = true;
}

// The buffer given to load is cleared only after unload has run. With nothing loaded this does
// nothing.
void SmafSynth::Stop() {
    if (!m_ready || !m_loaded) return;
    m_fn->stop(1, 1, 0);
    m_fn->close(1, 1, 0);
    m_fn->unload(1, 1, 0);
    m_copy.clear();
    m_loaded = false;
    m_playing = false;
}

// The value is kept even when nothing is loaded, and the next Play replaces it with its own
// volume.
void SmafSynth::SetVolume(int volume) {
    m_volume = volume;
    if (m_ready && m_loaded) m_fn->control(1, 1, 0, &m_volume, 0);
}

// Deletes the sound that Initialize created and ends the emulator if it was loaded. Afterwards
// Initialize can run again.
void SmafSynth::Shutdown() {
    if (!m_ready) return;
    Stop();
    m_fn->remove(1);
    if (m_emulator) m_fn->emuTerminate();
    Release();
}

}  // namespace hd::media::playback
