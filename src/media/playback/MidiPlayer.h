#pragma once

#include <memory>
#include <string>

namespace hd::media::playback {

// Plays MIDI melodies through a General MIDI software synthesizer (FluidSynth with the GM
// soundfont) in place of a system MIDI sequencer: open, play, pause/resume, stop. The same path
// renders a melody into a WAV file, for tests and the command line.
class MidiPlayer {
public:
    MidiPlayer();
    ~MidiPlayer();
    MidiPlayer(const MidiPlayer&) = delete;
    MidiPlayer& operator=(const MidiPlayer&) = delete;

    // Prepares `path` for playing; false with a message when it is not a MIDI file or the
    // synthesizer or its soundfont cannot be had.
    bool Open(const std::string& path, std::string& error);
    // Starts (or restarts) the opened melody on the sound device; false with a message when
    // there is no device to play on. Never waits for the device.
    bool Play(std::string& error);
    void Pause();
    bool Resume(std::string& error);
    // Stops and closes; errors ignored.
    void Close();

    bool IsOpen() const;
    bool IsPaused() const { return m_paused; }
    bool IsPlaying() const;

    // Renders the MIDI file to a 16-bit stereo WAV file at 44.1 kHz.
    static bool RenderToWav(const std::string& midiPath, const std::string& wavPath, std::string& error);

    // The soundfont used: $HANDSETDESK_SOUNDFONT, else the system's General MIDI soundfont.
    static std::string SoundFontPath();

private:
    struct Engine;
    std::unique_ptr<Engine> m_engine;
    std::string m_path;
    bool m_paused = false;
};

}  // namespace hd::media::playback
