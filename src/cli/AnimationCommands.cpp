/*
 * Adds the "ani" command area with two subcommands: build, which feeds pictures one by one into
 * AnimationFrames and saves an ABM file, and info, which reads an ABM header. Both share one
 * Options block held by a shared_ptr, so the values CLI11 writes during parsing stay alive for the
 * callbacks that OnRun runs later. Failures go through PrintError with the file name as result
 * data, and success prints one JSON object.
 */
#include "cli/CliContext.h"

#include "media/AbmFile.h"
#include "media/AnimationFrames.h"
#include "media/qt/QtImageDecoder.h"

#include <CLI/CLI.hpp>
#include <QString>

#include <memory>

namespace hd::cli {

void AddAnimationCommands(CLI::App& app, CliContext& context) {
    struct Options {
        std::string out;
        int width = 128;
        int height = 128;
        int delay = 0;
        std::string description;
        std::vector<std::string> pictures;
        std::string file;
    };
    // The lambdas copy this pointer, so the Options outlive this function while the parser keeps
    // references into its fields.
    auto o = std::make_shared<Options>();
    auto* ani = Area(app, "ani", "ABM animations");

    // The animation editor's rules without its window: each picture added as the editor adds it,
    // then the file saved in the editor's layout.
    auto* build = ani->add_subcommand("build", "Build an ABM animation from pictures (BMP, JPEG, GIF, ABM)");
    build->add_option("--out", o->out, "The ABM file to write")->required();
    // The range checks reject a bad size at parse time, before any picture is read.
    build->add_option("--width", o->width, "Frame width")->check(CLI::Range(media::AnimationFrames::kMinSide, media::AnimationFrames::kMaxSide));
    build->add_option("--height", o->height, "Frame height")->check(CLI::Range(media::AnimationFrames::kMinSide, media::AnimationFrames::kMaxSide));
    // The option pointers are kept so the callback can tell whether the user gave the value at
    // all. count() is zero when the option is absent.
    auto* delay = build->add_option("--delay", o->delay, "Frame delay in ms")
                      ->check(CLI::Range(media::AnimationFrames::kMinDelayMs, media::AnimationFrames::kMaxDelayMs));
    auto* description = build->add_option("--description", o->description, "Title, at most 32 characters");
    build->add_option("PICTURE", o->pictures, "Pictures, in order")->required();
    OnRun(build, context, [&context, o, delay, description] {
        media::AnimationFrames frames;
        frames.width = o->width;
        frames.height = o->height;
        const media::QtImageDecoder decoder;
        base::NullProgress progress;
        nlohmann::json notes = nlohmann::json::array();
        for (const std::string& picture : o->pictures) {
            // Pictures are added in command-line order. The first failure stops the build before
            // any file is written.
            const base::ResultCode result = frames.AddFile(picture, &decoder, progress);
            if (result != base::rc::kOk) return PrintError(result, context.texts, {picture, 0, 0});
            // When adding this picture reports a pace change, a note from GifPaceNote is kept. Its
            // second argument is true when no language is loaded.
            if (frames.paceChange)
                notes.push_back(picture + ": " +
                                media::GifPaceNote(*frames.paceChange, !context.texts.LanguageLoaded()));
        }
        // Only an explicit --delay overrides the delay the frames got from the pictures. The 0
        // default in Options is never applied.
        if (delay->count() > 0) frames.delayMs = o->delay;
        if (description->count() > 0) frames.description = o->description;
        // The limit is counted in QString units after UTF-8 decoding. So a title of 32 Cyrillic
        // letters passes even though it takes 64 bytes.
        if (QString::fromStdString(frames.description).size() > media::AnimationFrames::kMaxDescription)
            return UsageError("ani build: --description takes at most 32 characters");
        const base::ResultCode saved = frames.Save(o->out);
        if (saved != base::rc::kOk) return PrintError(saved, context.texts, {o->out, 0, 0});
        nlohmann::json out = {{"file", o->out},
                              {"width", frames.width},
                              {"height", frames.height},
                              {"frames", frames.Count()},
                              {"delayMs", frames.delayMs}};
        // A delay given on the command line is the user's own choice; only the GIF's was changed.
        if (!notes.empty() && delay->count() == 0) out["notes"] = notes;
        PrintJson(out);
        return 0;
    });

    auto* info = ani->add_subcommand("info", "Describe an ABM animation");
    info->add_option("FILE", o->file, "ABM file")->required();
    OnRun(info, context, [&context, o] {
        media::AbmHeader header;
        // A header that cannot be read is reported as a file format error, whatever the cause.
        if (!media::ReadAbmHeader(o->file, header)) return PrintError(base::rc::kFileFormat, context.texts, {o->file, 0, 0});
        PrintJson({{"form", header.form}, {"width", header.width}, {"height", header.height}, {"frames", header.frames},
                   {"delayMs", header.delayMs}, {"description", header.description}});
        return 0;
    });
}

}  // namespace hd::cli
