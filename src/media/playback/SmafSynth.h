#pragma once

#include "base/Prompter.h"
#include "media/playback/SynthModule.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace hd::media::playback {

// Plays SMAF melodies through a handset-maker synthesizer library loaded at run time: the
// emulator "M5_EmuSmw5.dll" (with "M5_EmuHw.dll" beside it) or "ma3syn.dll". No such library
// exists for this platform; on a machine that has one it loads through the same calls, and where
// none loads the user is told at each attempt.
class SmafSynth {
public:
    SmafSynth(ModuleLoader& loader, base::Prompter& prompter);
    ~SmafSynth();
    SmafSynth(const SmafSynth&) = delete;
    SmafSynth& operator=(const SmafSynth&) = delete;

    // Loads a library and brings the synthesizer up; false leaves it uninitialised (library errors
    // already shown with the caption "Error"), so the next play tries again.
    bool Initialize();
    bool Ready() const { return m_ready; }
    bool UsesEmulator() const { return m_emulator; }

    // Plays the melody's whole file at `volume` (0..127), stopping what plays; false when the
    // library refused it.
    bool Play(const std::vector<std::uint8_t>& melody, int volume);
    void Pause();
    void Resume();
    void Stop();
    void SetVolume(int volume);
    bool Playing() const { return m_playing; }
    // Stops, deletes the sound, frees the work area and releases the library.
    void Shutdown();

    static constexpr std::size_t kWorkAreaSize = 404;
    // The five bytes the library expects inside its work area.
    static constexpr std::uint8_t kWorkAreaMark[5] = {0xB0, 0x55, 0x55, 0x00, 0x0D};
    // Where in `area` they go: 384 bytes past its start, rounded down to a multiple of 256.
    static std::uint8_t* MarkAddress(std::uint8_t* area);

private:
    struct Functions;
    bool LoadLibrary();
    void Fail(const std::string& text);
    void Release();

    ModuleLoader& m_loader;
    base::Prompter& m_prompter;
    std::unique_ptr<SynthModule> m_module;
    std::unique_ptr<Functions> m_fn;
    std::unique_ptr<std::uint8_t[]> m_workArea;
    std::vector<std::uint8_t> m_copy;
    bool m_emulator = false;
    bool m_ready = false;
    bool m_loaded = false;
    bool m_playing = false;
    int m_volume = 63;
};

}  // namespace hd::media::playback
