/*
 * Adds the media command area: list, upload and delete work on a connected handset's melody or
 * picture slots, while probe and pack only read local files. The online commands share one path.
 * The context connects, ConnectFolder builds the model's file system and picks the slot folder of
 * the kind, the folder's file list is read and the action runs. Then the link is closed and the
 * result is printed as JSON or as an error. One MediaOptions object is filled by the parser and
 * read by whichever handler runs.
 */
#include "cli/CliContext.h"
#include "cli/FitWork.h"

#include "base/FileReplace.h"
#include "media/MediaDetect.h"
#include "media/qt/QtImageDecoder.h"
#include "phone/MediaCommands.h"
#include "phonefs/FileSystemFactory.h"
#include "phonefs/PictureUpload.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>

namespace hd::cli {
namespace {

namespace fs = std::filesystem;
namespace rc = base::rc;

// Parsed values shared by every media subcommand; each handler reads only the fields its own
// options fill. A slot of 0 means none was given, since --slot only accepts positive numbers.
struct MediaOptions {
    std::string kind;
    std::string file;
    std::string name;
    std::string model;
    std::string out;
    int slot = 0;
    bool fit = false;
};

// Any text other than "melody" maps to the picture code; the --kind validator lets through only
// these two words.
int KindCode(const std::string& kind) { return kind == "melody" ? phone::kMediaMelody : phone::kMediaPicture; }

// The connected model's file system with its two folders; the folder of `kind` is returned.
struct Connected {
    std::unique_ptr<phonefs::TFileSystemBase> files;
    phonefs::FolderList folders;
    phonefs::PhoneFolder* folder = nullptr;
};

// Connects, then builds the file system for the session's model and lists its folders. The loop
// keeps the first non-camera folder whose kind matches and ignores later matches; with none found
// the result is kBadParameter and c.folder stays null. On any failure, closing the link is left to
// the caller.
base::ResultCode ConnectFolder(CliContext& context, const media::ImageDecoder& decoder, int kind, Connected& c) {
    base::ResultCode result = context.Connect();
    if (result != rc::kOk) return result;
    c.files = phonefs::CreateFileSystem(*context.session, &decoder);
    if (!c.files) return rc::kNotSupported;  // a directory file system: not a slot handset
    c.files->InitFileSystem();
    result = c.files->GetFolderList("", &c.folders);
    if (result != rc::kOk) return result;
    // The slot folder of the kind; a camera's photo folder shares the picture kind but is only
    // reached by name (fs commands).
    for (const auto& folder : c.folders) {
        if (folder->mediaKind == kind && !folder->camera && c.folder == nullptr) c.folder = folder.get();
    }
    return c.folder != nullptr ? rc::kOk : rc::kBadParameter;
}

// One JSON object per file record, each tagged with the folder's kind; an empty folder gives an
// empty JSON array.
nlohmann::json FilesJson(const phonefs::PhoneFolder& folder) {
    nlohmann::json items = nlohmann::json::array();
    for (const auto& file : folder.files) {
        items.push_back({{"kind", folder.mediaKind}, {"slot", file->slot}, {"name", file->name}, {"size", file->size}});
    }
    return items;
}

// The folder's records are handed to FinishList together with whether reading the list succeeded
// and its code, so a failed read is reported alongside what the folder holds.
int List(CliContext& context, const MediaOptions& o) {
    media::QtImageDecoder decoder;
    Connected c;
    base::ResultCode result = ConnectFolder(context, decoder, KindCode(o.kind), c);
    if (result != rc::kOk) {
        // The link is closed only if one exists, as the failure may come from Connect itself.
        if (context.link) context.link->CloseLink();
        return PrintError(result, context.texts);
    }
    result = c.files->GetFileList("", c.folder);
    context.link->CloseLink();
    return FinishList(FilesJson(*c.folder), result == rc::kOk, result, context.texts);
}

// Detects the kind, checks the name, connects to the folder of that kind, optionally fits the
// picture, then overwrites a slot or a same-named record, or adds a new one. Errors carry forward
// in result so every later step is skipped and the link is still closed.
int Upload(CliContext& context, const MediaOptions& o) {
    media::QtImageDecoder decoder;
    media::MediaKind kind = media::DetectMediaKind(o.file, &decoder);
    // With --fit any picture Qt reads (PNG, a large JPEG) is made into one the handset takes.
    if (kind == media::kKindNone && !o.fit) {
        // Opening the file tells an unreadable path (kFileOpen) apart from a readable file of
        // unknown format (kFileFormat).
        std::ifstream probe(o.file, std::ios::binary);
        return PrintError(probe ? rc::kFileFormat : rc::kFileOpen, context.texts, {o.file, 0, 0});
    }
    // The name goes inside a quoted text of a command line, which cannot carry a double quote or
    // a control character: such a name would be stored as another one.
    const std::string given = o.name.empty() ? fs::path(o.file).stem().string() : o.name;
    // Rejects double quotes and every byte below 0x20: a tab (0x09) or newline (0x0A) fails, while
    // bytes 0x80 and up, as in UTF-8 text, pass.
    const auto unkept = [](char ch) { return ch == '"' || static_cast<unsigned char>(ch) < 0x20; };
    if (std::any_of(given.begin(), given.end(), unkept))
        return UsageError("media upload: the handset cannot keep a name with a double quote or a line break");
    Connected c;
    // Melody kinds go to the melody folder and every other kind, kKindNone under --fit included,
    // to the picture folder.
    base::ResultCode result = ConnectFolder(context, decoder, media::IsMelodyKind(kind) ? phone::kMediaMelody : phone::kMediaPicture, c);
    std::string file = o.file;
    FitWork work;
    media::FittedPicture fitted;
    // Fitting runs only for pictures and only after a successful connect, since it needs the model
    // and the target folder; on success the upload sends the fitted file with its kind instead of
    // the original.
    if (result == rc::kOk && o.fit && !media::IsMelodyKind(kind)) {
        result = work.Fit(context.session->Model(), *c.folder, o.file, fitted);
        if (result == rc::kOk) {
            file = fitted.path;
            kind = fitted.kind;
        }
    }
    media::MediaKind accepted = 0;
    // CanUpload is asked about the file actually sent, so a fitted picture is judged by its
    // converted kind.
    if (result == rc::kOk && !c.files->CanUpload(c.folder, file, accepted)) {
        std::cerr << "media upload: this handset does not take files of kind " << kind << "\n";
        result = rc::kUnsupportedImage;
    }
    // The current list is read so that both the slot lookup and FindFile below see the handset's
    // present records.
    if (result == rc::kOk) result = c.files->GetFileList("", c.folder);
    const std::string name = o.name.empty() ? fs::path(o.file).stem().string() : o.name;
    phonefs::PhoneFile* target = nullptr;
    phonefs::PhoneFile emptySlot;
    // With --slot the record in that slot is overwritten; without a break, the last record holding
    // the slot wins. An empty slot gets a local record that lives until the function returns, so
    // target stays valid through UploadFile.
    if (result == rc::kOk && o.slot > 0) {
        for (const auto& file : c.folder->files) {
            if (file->slot == o.slot) target = file.get();
        }
        if (target == nullptr) {
            emptySlot.slot = o.slot;
            emptySlot.parent = c.folder;
            emptySlot.kindByte = phonefs::kItemFile;
            target = &emptySlot;
        }
    }
    int slot = 0;
    std::string stored = name;
    if (result == rc::kOk) {
        // Without --slot a record of the same name is overwritten; when FindFile finds none,
        // target stays null and the upload adds a new record.
        if (target == nullptr) target = c.files->FindFile(c.folder, name);
        result = c.files->UploadFile(kind, file, target, c.folder, name);
        if (result == rc::kOk) {
            // The record written over, or the one the upload appended.
            const phonefs::PhoneFile* done = target != nullptr ? target : c.folder->files.back().get();
            slot = done->slot;
            stored = done->name;
        }
    }
    if (context.link) context.link->CloseLink();
    if (result != rc::kOk) {
        // For kTooLargeToSend the file system's own refusal data is printed; c.files is tested
        // because it stays null when connecting failed. Other failures name the source file.
        const base::ResultData data =
            result == rc::kTooLargeToSend && c.files ? c.files->LastRefusal() : base::ResultData{o.file, 0, 0};
        return PrintError(result, context.texts, data);
    }
    nlohmann::json done = {{"slot", slot}, {"name", stored}, {"bytes", c.files->LastUploadBytes()}};
    // The fitted block is added only when fitting converted the picture.
    if (fitted.converted) done["fitted"] = FitWork::Json(fitted, !context.texts.LanguageLoaded());
    PrintJson(done);
    return 0;
}

// Fails with kBadParameter when no record holds the slot; the last record with that slot is the
// one deleted, by its own name.
int Delete(CliContext& context, const MediaOptions& o) {
    media::QtImageDecoder decoder;
    Connected c;
    base::ResultCode result = ConnectFolder(context, decoder, KindCode(o.kind), c);
    if (result == rc::kOk) result = c.files->GetFileList("", c.folder);
    phonefs::PhoneFile* file = nullptr;
    if (result == rc::kOk) {
        for (const auto& f : c.folder->files) {
            if (f->slot == o.slot) file = f.get();
        }
        if (file == nullptr) {
            std::cerr << "media delete: no " << o.kind << " in slot " << o.slot << "\n";
            result = rc::kBadParameter;
        }
    }
    if (result == rc::kOk) result = c.files->DeleteFile(file->name, file);
    if (context.link) context.link->CloseLink();
    if (result != rc::kOk) return PrintError(result, context.texts);
    // The printed kind is the numeric folder code, not the word given on the command line.
    PrintJson({{"deleted", true}, {"kind", KindCode(o.kind)}, {"slot", o.slot}});
    return 0;
}

// Works offline: melody detection runs first and wins when it succeeds, otherwise the picture
// probe runs. Once the file opens the exit code is 0, and the probe's result is carried in the
// JSON instead.
int Probe(CliContext& context, const MediaOptions& o) {
    if (!std::ifstream(o.file, std::ios::binary)) return PrintError(rc::kFileOpen, context.texts, {o.file, 0, 0});
    media::MediaKind melody = 0;
    if (media::DetectMelodyKind(o.file, melody) == rc::kOk) {
        PrintJson({{"kind", melody}, {"result", 0}});
        return 0;
    }
    media::QtImageDecoder decoder;
    media::PictureProbe probe;
    const base::ResultCode result = media::ProbePicture(o.file, &decoder, probe);
    nlohmann::json out = {{"result", result}};
    // Size fields appear only when the probe recognised a kind; frames and delay only for the
    // animated ABM and GIF kinds, the description only for ABM.
    if (probe.kind != media::kKindNone) {
        out["kind"] = probe.kind;
        out["width"] = probe.width;
        out["height"] = probe.height;
        if (probe.kind == media::kKindAbm || probe.kind == media::kKindGif) {
            out["frames"] = probe.frames;
            out["delayMs"] = probe.delayMs;
        }
        if (probe.kind == media::kKindAbm) out["description"] = probe.description;
    }
    PrintJson(out);
    return 0;
}

// The bytes an upload of the file to that model sends; a failure leaves no half-written file.
int Pack(CliContext& context, const MediaOptions& o) {
    std::ifstream in(o.file, std::ios::binary);
    if (!in) return PrintError(rc::kFileOpen, context.texts, {o.file, 0, 0});
    // The whole file is read as bytes; a melody is written out exactly as read.
    const std::vector<std::uint8_t> original((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The model text is resolved to a row of the model table, whose entry decides how pictures are
    // prepared.
    const int row = phone::ChooseModel(o.model).row;
    const phone::ModelInfo& model = phone::ModelRow(row);
    media::QtImageDecoder decoder;
    const media::MediaKind kind = media::DetectMediaKind(o.file, &decoder);
    if (kind == media::kKindNone) return PrintError(rc::kFileFormat, context.texts, {o.file, 0, 0});
    nlohmann::json out = {{"kind", kind}};
    const std::vector<std::uint8_t>* bytes = &original;
    phone::MediaUploadInfo info;
    if (!media::IsMelodyKind(kind)) {
        const base::ResultCode result = phonefs::PreparePictureUpload(model, kind, o.file, &decoder, info);
        if (result != rc::kOk) return PrintError(result, context.texts, {o.file, 0, 0});
        // The prepared bytes replace the original only when preparation produced them; otherwise
        // the picture goes out as read, though its frame and size facts are still printed.
        if (info.hasPrepared) bytes = &info.prepared;
        out["frames"] = info.frameCount;
        out["width"] = info.width;
        out["height"] = info.height;
    }
    if (base::WriteFileReplacing(o.out, *bytes) != rc::kOk) return PrintError(rc::kFileWrite, context.texts, {o.out, 0, 0});
    out["bytes"] = bytes->size();
    PrintJson(out);
    return 0;
}

}  // namespace

// One shared MediaOptions serves all five subcommands. Each run lambda holds a copy of the shared
// pointer so the options outlive this function, while context is captured by reference and must
// outlive the app.
void AddMediaCommands(CLI::App& app, CliContext& context) {
    auto* media = Area(app, "media", "Media files");
    auto o = std::make_shared<MediaOptions>();
    const auto kinds = CLI::IsMember({"melody", "picture"});

    auto* list = media->add_subcommand("list", "Print the melodies or pictures as [{\"kind\", \"slot\", \"name\", \"size\"}]");
    list->add_option("--kind", o->kind, "melody or picture")->required()->check(kinds);
    OnRun(list, context, [&context, o] { return List(context, *o); });

    auto* upload = media->add_subcommand("upload", "Send a melody or picture (converted as the handset needs)");
    upload->add_option("FILE", o->file, "MIDI, MMF, BMP, GIF, JPEG or ABM file")->required();
    // PositiveNumber rejects 0, which Upload reads as no slot given.
    upload->add_option("--slot", o->slot, "Slot to write over (default: a file of the same name, else a new slot)")
        ->check(CLI::PositiveNumber);
    upload->add_option("--name", o->name, "Name on the handset (default: the file's name without extension)");
    upload->add_flag("--fit", o->fit,
                     "Make any picture (PNG, a large JPEG, GIF) one the handset shows: scaled and cropped to its "
                     "screen and converted to a kind it takes");
    OnRun(upload, context, [&context, o] { return Upload(context, *o); });

    auto* del = media->add_subcommand("delete", "Delete the melody or picture in a slot");
    del->add_option("--kind", o->kind, "melody or picture")->required()->check(kinds);
    del->add_option("--slot", o->slot, "Slot")->required()->check(CLI::PositiveNumber);
    OnRun(del, context, [&context, o] { return Delete(context, *o); });

    auto* probe = media->add_subcommand("probe", "Print a file's media kind and picture facts (offline)");
    probe->add_option("FILE", o->file, "File")->required();
    OnRun(probe, context, [&context, o] { return Probe(context, *o); });

    auto* pack = media->add_subcommand("pack", "Write the bytes an upload of FILE to MODEL would send (offline)");
    pack->add_option("FILE", o->file, "File")->required();
    pack->add_option("--model", o->model, "Model text as the handset reports it, e.g. SGH-X400")->required();
    pack->add_option("--out", o->out, "Output file")->required();
    OnRun(pack, context, [&context, o] { return Pack(context, *o); });
}

}  // namespace hd::cli
