/*
 * Plays a MIDI file through FluidSynth on the sound device, with pause and resume, and renders one
 * to a WAV file. Each open file gets its own Engine of settings, synthesizer with the soundfont,
 * player and, once Play runs, an audio driver. Close or a new Open destroys it in reverse order of
 * creation. Play rebuilds a player that has stopped or finished, so the melody starts over, while
 * Pause and Resume continue in place through m_paused. RenderToWav builds a separate engine timed
 * by rendered samples and drains it block by block into the file.
 */
#include "media/playback/MidiPlayer.h"

#include <fluidsynth.h>

#include <cstdlib>
#include <filesystem>
#include <mutex>

namespace hd::media::playback {
namespace {

// FluidSynth reports on stderr by itself; the player turns failures into its own messages.
void QuietLibrary() {
    // Log handlers are global to the library, so they are removed once per process however many
    // engines are made.
    static std::once_flag once;
    std::call_once(once, [] {
        for (const int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG})
            fluid_set_log_function(level, nullptr, nullptr);
    });
}

bool IsMidiFile(const std::string& path) {
    std::error_code ec;
    // Checks for a regular file first, so directories and missing paths are rejected before
    // FluidSynth reads anything.
    return std::filesystem::is_regular_file(path, ec) && fluid_is_midifile(path.c_str());
}

}  // namespace

// One synthesizer with the soundfont loaded, a player over one file and, while playing, the
// audio driver that pulls samples from the synthesizer.
struct MidiPlayer::Engine {
    fluid_settings_t* settings = nullptr;
    fluid_synth_t* synth = nullptr;
    fluid_player_t* player = nullptr;
    fluid_audio_driver_t* driver = nullptr;

    ~Engine() {
        // The driver goes first because it pulls samples from the synthesizer. The player is
        // stopped before it is deleted, and the settings go last because the other objects were
        // made from them.
        if (driver) delete_fluid_audio_driver(driver);
        if (player) {
            fluid_player_stop(player);
            delete_fluid_player(player);
        }
        if (synth) delete_fluid_synth(synth);
        if (settings) delete_fluid_settings(settings);
    }

    // Settings, synthesizer and soundfont; `toFile` switches timing to the rendered samples.
    bool Create(const std::string& midiPath, bool toFile, std::string& error) {
        QuietLibrary();
        settings = new_fluid_settings();
        if (settings == nullptr) {
            error = "The MIDI synthesizer could not be started";
            return false;
        }
        // Turns off locking the synthesizer's memory in RAM.
        fluid_settings_setint(settings, "synth.lock-memory", 0);
        // Lets the player advance by rendered samples instead of the system clock, so rendering is
        // not tied to real time.
        if (toFile) fluid_settings_setstr(settings, "player.timing-source", "sample");
        synth = new_fluid_synth(settings);
        const std::string font = SoundFontPath();
        // A failure part way leaves the objects made so far in the members; the destructor frees
        // them.
        if (synth == nullptr || fluid_synth_sfload(synth, font.c_str(), 1) == FLUID_FAILED) {
            error = "The General MIDI soundfont could not be loaded: " + font;
            return false;
        }
        player = new_fluid_player(synth);
        if (player == nullptr || fluid_player_add(player, midiPath.c_str()) != FLUID_OK) {
            error = "The MIDI file could not be opened: " + midiPath;
            return false;
        }
        return true;
    }
};

MidiPlayer::MidiPlayer() = default;
MidiPlayer::~MidiPlayer() { Close(); }

std::string MidiPlayer::SoundFontPath() {
    // A non-empty HANDSETDESK_SOUNDFONT overrides the search.
    if (const char* own = std::getenv("HANDSETDESK_SOUNDFONT"); own != nullptr && *own != 0) return own;
    std::error_code ec;
    for (const char* candidate : {"/usr/share/sounds/sf2/default-GM.sf2", "/usr/share/sounds/sf2/FluidR3_GM.sf2"})
        if (std::filesystem::exists(candidate, ec)) return candidate;
    // Returned even when missing, so the load error in Create names a concrete path.
    return "/usr/share/sounds/sf2/FluidR3_GM.sf2";
}

bool MidiPlayer::Open(const std::string& path, std::string& error) {
    // Closed first, so a failed Open leaves no file open.
    Close();
    if (!IsMidiFile(path)) {
        error = "Not a MIDI file: " + path;
        return false;
    }
    auto engine = std::make_unique<Engine>();
    if (!engine->Create(path, false, error)) return false;
    // The engine is only kept once fully created; on failure the local pointer frees the partial
    // one.
    m_engine = std::move(engine);
    m_path = path;
    return true;
}

bool MidiPlayer::Play(std::string& error) {
    if (!m_engine) {
        error = "No MIDI file is open";
        return false;
    }
    // A melody played again starts from the beginning.
    if (fluid_player_get_status(m_engine->player) != FLUID_PLAYER_READY) {
        // Copied before Open, which closes the engine and assigns m_path.
        const std::string path = m_path;
        if (!Open(path, error)) return false;
    }
    // Made on first Play; a reopened engine has none yet and gets a new one here.
    if (m_engine->driver == nullptr) m_engine->driver = new_fluid_audio_driver(m_engine->settings, m_engine->synth);
    if (m_engine->driver == nullptr) {
        error = "There is no sound device to play the melody on";
        return false;
    }
    m_paused = false;
    return fluid_player_play(m_engine->player) == FLUID_OK;
}

void MidiPlayer::Pause() {
    if (!m_engine || !IsPlaying()) return;
    fluid_player_stop(m_engine->player);
    // Channel -1 means every channel, so notes still sounding when the player stops are cut off.
    fluid_synth_all_notes_off(m_engine->synth, -1);
    m_paused = true;
}

bool MidiPlayer::Resume(std::string& error) {
    // With nothing paused, this falls back to Play, which restarts from the beginning.
    if (!m_engine || !m_paused) return Play(error);
    m_paused = false;
    return fluid_player_play(m_engine->player) == FLUID_OK;
}

void MidiPlayer::Close() {
    // Destroys the engine, and with it the driver, player, synthesizer and settings.
    m_engine.reset();
    m_paused = false;
}

bool MidiPlayer::IsOpen() const { return m_engine != nullptr; }

bool MidiPlayer::IsPlaying() const {
    return m_engine && fluid_player_get_status(m_engine->player) == FLUID_PLAYER_PLAYING;
}

bool MidiPlayer::RenderToWav(const std::string& midiPath, const std::string& wavPath, std::string& error) {
    if (!IsMidiFile(midiPath)) {
        error = "Not a MIDI file: " + midiPath;
        return false;
    }
    Engine engine;
    if (!engine.Create(midiPath, true, error)) return false;
    // Set after the synthesizer is made but before the file renderer, which reads these settings
    // when it is created.
    fluid_settings_setstr(engine.settings, "audio.file.name", wavPath.c_str());
    fluid_settings_setstr(engine.settings, "audio.file.type", "wav");
    fluid_file_renderer_t* renderer = new_fluid_file_renderer(engine.synth);
    if (renderer == nullptr) {
        error = "Cannot write " + wavPath;
        return false;
    }
    fluid_player_play(engine.player);
    // Bounded: ten minutes of audio at the most, in blocks of 64 samples.
    constexpr long kMaxBlocks = 44100L * 600 / 64;
    long blocks = 0;
    while (fluid_player_get_status(engine.player) == FLUID_PLAYER_PLAYING && blocks++ < kMaxBlocks)
        if (fluid_file_renderer_process_block(renderer) != FLUID_OK) break;
    delete_fluid_file_renderer(renderer);
    // True once the loop ends, whether the melody finished, the bound was reached or a block
    // failed. The stack engine is freed on return.
    return true;
}

}  // namespace hd::media::playback
