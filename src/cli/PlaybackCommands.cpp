/*
 * Adds "media play". With --wav the MIDI file is rendered to that WAV file and its name printed;
 * otherwise the melody is played and the command waits until playback ends before printing.
 * Failures from opening, playing or rendering come back as usage errors with the player's message.
 */
#include "cli/CliContext.h"

#include "media/playback/MidiPlayer.h"

#include <CLI/CLI.hpp>

#include <chrono>
#include <iostream>
#include <memory>
#include <thread>

namespace hd::cli {

void AddPlaybackCommands(CLI::App& app, CliContext& context) {
    struct Options {
        std::string file;
        std::string wav;
    };
    auto o = std::make_shared<Options>();
    auto* play = Area(app, "media", "Media files")->add_subcommand("play", "Play a MIDI melody, or render it to WAV");
    play->add_option("FILE", o->file, "MIDI file")->required();
    play->add_option("--wav", o->wav, "Render into this WAV file instead of playing");
    OnRun(play, context, [o] {
        std::string error;
        if (!o->wav.empty()) {
            if (!media::playback::MidiPlayer::RenderToWav(o->file, o->wav, error)) return UsageError(error);
            PrintJson({{"wav", o->wav}});
            return 0;
        }
        media::playback::MidiPlayer player;
        if (!player.Open(o->file, error) || !player.Play(error)) return UsageError(error);
        while (player.IsPlaying()) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        PrintJson({{"played", o->file}});
        return 0;
    });
}

}  // namespace hd::cli
