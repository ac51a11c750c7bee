/*
 * Provides the "fs" commands (ls, get, put and rm) on the handset's file system. Each command
 * connects, builds the file system for the session with a Qt image decoder, and walks a
 * "/"-separated path through Open to the deepest folder that matches. It then lists, downloads,
 * uploads or deletes, closes the link and prints JSON. Tree handsets (TFileSystemType2) take full
 * paths and ChangeDir; the others have folders at the top only. Errors go through Fail, which
 * closes the link first. put --fit converts a picture in FitWork's temporary folder, which is
 * removed when the command ends.
 */
#include "cli/CliContext.h"
#include "cli/FitWork.h"

#include "media/qt/QtImageDecoder.h"
#include "phonefs/FileSystemFactory.h"
#include "phonefs/LocalName.h"
#include "phonefs/TFileSystemType2.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <memory>

namespace hd::cli {
namespace {

namespace fs = std::filesystem;
namespace rc = base::rc;

// One instance is shared by all fs subcommands; only the one that runs fills it.
struct FsOptions {
    std::string phonePath;
    std::string localFile;
    std::string name;
    bool fit = false;
};

// Empty parts are dropped, so leading, trailing and doubled slashes vanish: "/a//b/" gives {"a",
// "b"} and "/" gives {}.
std::vector<std::string> Components(const std::string& path) {
    std::vector<std::string> parts;
    std::size_t p = 0;
    while (p <= path.size()) {
        const std::size_t slash = path.find('/', p);
        // With no further slash the length is npos, which takes the rest of the string.
        const std::string part = path.substr(p, slash == std::string::npos ? std::string::npos : slash - p);
        if (!part.empty()) parts.push_back(part);
        if (slash == std::string::npos) break;
        p = slash + 1;
    }
    return parts;
}

// The handset's file system opened on a folder of a "/"-separated path. Folder names are
// matched level by level; what follows the deepest folder found is the file name, so a name
// holding "/" or ".." still names one file of that folder.
struct Opened {
    // Created by Open and used for every later call of the command.
    std::unique_ptr<phonefs::TFileSystemBase> files;
    std::vector<phonefs::FolderList> levels;  // kept alive: each level's records
    phonefs::PhoneFolder* folder = nullptr;   // none: the root
    std::string folderPath = "/";
    std::string rest;                         // what is left after the folders
    phonefs::FolderList children;             // the subfolders of `folder`

    // Only the TFileSystemType2 file system counts as a tree; only then are folder paths passed to
    // the handset.
    bool Tree() const { return dynamic_cast<phonefs::TFileSystemType2*>(files.get()) != nullptr; }
};

// For example, "/Pictures/Sub/x.jpg" on a tree handset matches Pictures at the top, giving
// folderPath "/Pictures", then Sub, giving "/Pictures/Sub". No folder is named x.jpg, so that
// level's list becomes children and rest is "x.jpg". On a flat handset no list is read below the
// top, so children is empty there and everything after the first folder becomes rest.
base::ResultCode Open(CliContext& context, const media::ImageDecoder& decoder, const std::string& path, Opened& o) {
    base::ResultCode result = context.Connect();
    if (result != rc::kOk) return result;
    // Callers declare the decoder before their Opened, so the decoder is destroyed after the file
    // system that was given its address.
    o.files = phonefs::CreateFileSystem(*context.session, &decoder);
    result = o.files->InitFileSystem();
    if (result != rc::kOk) return result;
    const auto parts = Components(path);
    std::size_t i = 0;
    for (;;) {
        phonefs::FolderList list;
        // Slot and camera handsets have their folders at the top only.
        if (o.folder == nullptr || o.Tree()) {
            // A flat handset is asked for its list with an empty path.
            result = o.files->GetFolderList(o.Tree() ? o.folderPath : "", &list);
            if (result != rc::kOk) return result;
        }
        phonefs::PhoneFolder* next = nullptr;
        if (i < parts.size()) {
            for (const auto& f : list) {
                // No break: when two folders share a name, the last one is used.
                if (f->name == parts[i]) next = f.get();
            }
        }
        // The first name that is not a folder, or the end of the path, ends the walk; that level's
        // list is kept as the subfolders of the folder reached.
        if (next == nullptr) {
            o.children = std::move(list);
            break;
        }
        // The root adds no separator: "/" + "a" gives "/a", and "/a" + "b" gives "/a/b".
        o.folderPath = (o.folderPath == "/" ? "/" : o.folderPath + "/") + parts[i];
        o.levels.push_back(std::move(list));
        o.folder = next;
        ++i;
    }
    for (; i < parts.size(); ++i) o.rest += (o.rest.empty() ? "" : "/") + parts[i];
    return rc::kOk;
}

// The link is closed only when one exists, since Open can fail before Connect has made one.
int Fail(CliContext& context, base::ResultCode result, const base::ResultData& data = {}) {
    if (context.link) context.link->CloseLink();
    return PrintError(result, context.texts, data);
}

// Zero entries are skipped, so only kinds that are set appear.
nlohmann::json KindsJson(const phonefs::PhoneFolder& folder) {
    nlohmann::json kinds = nlohmann::json::array();
    for (const auto kind : folder.acceptedKinds) {
        if (kind != 0) kinds.push_back(kind);
    }
    return kinds;
}

// The folder's file list, read where the handset keeps it.
base::ResultCode ReadFiles(Opened& o) {
    // The root holds folders only, so there is nothing to read and the call succeeds.
    if (o.folder == nullptr) return rc::kOk;
    if (o.Tree()) {
        // A tree handset lists the current folder, so it is entered first.
        const base::ResultCode result = o.files->ChangeDir(o.folderPath);
        if (result != rc::kOk) return result;
    }
    return o.files->GetFileList(o.folderPath, o.folder);
}

phonefs::PhoneFile* FileNamed(const Opened& o, const std::string& name) {
    if (o.folder == nullptr) return nullptr;
    for (const auto& file : o.folder->files) {
        if (file->name == name) return file.get();
    }
    return nullptr;
}

// The path must name a folder: anything left in rest is refused. Subfolders are listed before
// files.
int List(CliContext& context, const FsOptions& opt) {
    media::QtImageDecoder decoder;
    Opened o;
    base::ResultCode result = Open(context, decoder, opt.phonePath, o);
    if (result != rc::kOk) return Fail(context, result);
    if (!o.rest.empty()) {
        std::cerr << "fs ls: no folder " << opt.phonePath << "\n";
        return Fail(context, rc::kBadParameter);
    }
    nlohmann::json items = nlohmann::json::array();
    for (const auto& folder : o.children) {
        items.push_back({{"name", folder->name}, {"folder", true}, {"size", 0}, {"date", ""}, {"kinds", KindsJson(*folder)}});
    }
    result = ReadFiles(o);
    if (o.folder != nullptr) {
        for (const auto& file : o.folder->files) {
            items.push_back({{"name", file->name}, {"folder", false}, {"size", file->size}, {"date", file->date},
                             {"kinds", nlohmann::json::array()}});
        }
    }
    context.link->CloseLink();
    // A failed file read still prints the folders and any files, marked incomplete.
    return FinishList(items, result == rc::kOk, result, context.texts);
}

// LOCALFILE names the file, or a folder that receives the handset's name made safe; either way
// the file lands in that folder and nowhere else.
fs::path LocalTarget(const std::string& localFile, const std::string& phoneName) {
    const fs::path given(localFile);
    std::error_code ignored;
    if (fs::is_directory(given, ignored)) return given / phonefs::SafeLocalName(phoneName);
    const fs::path folder = given.parent_path().empty() ? fs::path(".") : given.parent_path();
    return folder / phonefs::SafeLocalName(given.filename().string());
}

// The path must end in a name after a folder; whether the file exists is left to DownloadFile.
int Get(CliContext& context, const FsOptions& opt) {
    media::QtImageDecoder decoder;
    Opened o;
    base::ResultCode result = Open(context, decoder, opt.phonePath, o);
    if (result != rc::kOk) return Fail(context, result);
    if (o.folder == nullptr || o.rest.empty()) {
        std::cerr << "fs get: no file " << opt.phonePath << "\n";
        return Fail(context, rc::kBadParameter);
    }
    if (o.folder->camera) {
        std::cerr << "fs get: the handset has no command that downloads camera photos\n";
        return Fail(context, rc::kNotSupported);
    }
    const fs::path target = LocalTarget(opt.localFile, o.rest);
    // Only tree handsets need the folder entered; on flat ones result stays kOk from Open.
    if (o.Tree()) result = o.files->ChangeDir(o.folderPath);
    media::MediaKind kind = 0;
    if (result == rc::kOk) result = o.files->DownloadFile(kind, o.rest, target.string());
    if (result != rc::kOk) return Fail(context, result, {target.string(), 0, 0});
    context.link->CloseLink();
    std::error_code ignored;
    PrintJson({{"name", o.rest}, {"file", target.string()}, {"kind", kind}, {"bytes", fs::file_size(target, ignored)}});
    return 0;
}

// The local file is checked before connecting; the phone path must name a folder exactly, with
// nothing left over.
int Put(CliContext& context, const FsOptions& opt) {
    media::QtImageDecoder decoder;
    if (!fs::is_regular_file(opt.localFile)) return PrintError(rc::kFileOpen, context.texts, {opt.localFile, 0, 0});
    Opened o;
    base::ResultCode result = Open(context, decoder, opt.phonePath, o);
    if (result != rc::kOk) return Fail(context, result);
    if (o.folder == nullptr || !o.rest.empty()) {
        std::cerr << "fs put: no folder " << opt.phonePath << "\n";
        return Fail(context, rc::kBadParameter);
    }
    if (o.folder->camera) {
        std::cerr << "fs put: the handset has no command that writes into the camera folder\n";
        return Fail(context, rc::kNotSupported);
    }
    std::string file = opt.localFile;
    FitWork work;
    media::FittedPicture fitted;
    if (opt.fit) {
        media::MediaKind original = 0;
        // Called without a folder only to learn the original's kind; its result is ignored, and
        // melodies are never fitted.
        o.files->CanUpload(nullptr, file, original);
        if (!media::IsMelodyKind(original)) {
            // The fitted copy lives in FitWork's folder until work is destroyed at the end of this
            // function, after the upload.
            result = work.Fit(context.session->Model(), *o.folder, file, fitted);
            if (result != rc::kOk) return Fail(context, result, {opt.localFile, 0, 0});
            file = fitted.path;
        }
    }
    media::MediaKind kind = 0;
    // Asked again for the file that will actually be sent, the fitted one when --fit converted it.
    if (!o.files->CanUpload(o.folder, file, kind)) {
        std::cerr << "fs put: the folder " << opt.phonePath << " does not take this file\n";
        return Fail(context, rc::kUnsupportedImage, {opt.localFile, 0, 0});
    }
    // Named as the file manager names a drop, by the model's file-manager parameter.
    const fs::path local(file);
    // A --name is used as given, without the file manager's naming.
    std::string name = opt.name.empty() ? phonefs::PhoneFileName(local.filename().string(), kind,
                                                                 context.session->Model().fileManagerParameter)
                                        : opt.name;
    // A name inside a quoted text of a command line cannot hold a double quote or a control
    // character: it would be stored as another one.
    const auto unkept = [](char ch) { return ch == '"' || static_cast<unsigned char>(ch) < 0x20; };
    if (std::any_of(name.begin(), name.end(), unkept)) {
        std::cerr << "fs put: the handset cannot keep a name with a double quote or a line break\n";
        return Fail(context, rc::kBadParameter);
    }
    // The folder's current file list is read into o.folder before it is handed to UploadFile.
    result = ReadFiles(o);
    if (result == rc::kOk) result = o.files->UploadFile(kind, file, nullptr, o.folder, name);
    // A file too large to send reports the handset's refusal details instead of the local file
    // name.
    if (result == rc::kTooLargeToSend) return Fail(context, result, o.files->LastRefusal());
    if (result != rc::kOk) return Fail(context, result, {opt.localFile, 0, 0});
    context.link->CloseLink();
    nlohmann::json done = {{"name", name}, {"folder", o.folderPath}, {"bytes", o.files->LastUploadBytes()}};
    // "fitted" appears only when --fit actually converted the file.
    if (fitted.converted) done["fitted"] = FitWork::Json(fitted, !context.texts.LanguageLoaded());
    PrintJson(done);
    return 0;
}

// The name must match a file in the folder exactly; it is looked up in a freshly read list.
int Remove(CliContext& context, const FsOptions& opt) {
    media::QtImageDecoder decoder;
    Opened o;
    base::ResultCode result = Open(context, decoder, opt.phonePath, o);
    if (result != rc::kOk) return Fail(context, result);
    if (o.folder == nullptr || o.rest.empty()) {
        std::cerr << "fs rm: no file " << opt.phonePath << "\n";
        return Fail(context, rc::kBadParameter);
    }
    result = ReadFiles(o);
    phonefs::PhoneFile* file = result == rc::kOk ? FileNamed(o, o.rest) : nullptr;
    if (result == rc::kOk && file == nullptr) {
        std::cerr << "fs rm: no file " << opt.phonePath << "\n";
        result = rc::kBadParameter;
    }
    // file is not null here: a kOk result means FileNamed found it.
    if (result == rc::kOk) result = o.files->DeleteFile(file->name, file);
    // Only a note is added; the kNotSupported code is still returned below.
    if (result == rc::kNotSupported && o.folder->camera) {
        std::cerr << "fs rm: the handset has no command that deletes camera photos\n";
    }
    if (result != rc::kOk) return Fail(context, result);
    context.link->CloseLink();
    PrintJson({{"deleted", true}, {"name", o.rest}, {"folder", o.folderPath}});
    return 0;
}

}  // namespace

// All subcommands bind into one shared FsOptions that the OnRun lambdas keep alive; context must
// last until the command has run.
void AddFsCommands(CLI::App& app, CliContext& context) {
    auto* area = Area(app, "fs", "The handset's folders and files");
    auto o = std::make_shared<FsOptions>();

    auto* ls = area->add_subcommand(
        "ls", "Print a folder as [{\"name\", \"folder\", \"size\", \"date\", \"kinds\"}] (\"/\" lists the top)");
    ls->add_option("PATH", o->phonePath, "Folder on the handset, \"/\"-separated")->required();
    OnRun(ls, context, [&context, o] { return List(context, *o); });

    auto* get = area->add_subcommand("get", "Copy a handset file to the PC (written only when its CRC-32 checks)");
    get->add_option("PHONEPATH", o->phonePath, "File on the handset")->required();
    get->add_option("LOCALFILE", o->localFile, "PC file, or a PC folder that receives the handset's name")->required();
    OnRun(get, context, [&context, o] { return Get(context, *o); });

    auto* put = area->add_subcommand("put", "Copy a PC file into a handset folder that takes its kind");
    put->add_option("LOCALFILE", o->localFile, "PC file")->required();
    put->add_option("PHONEFOLDER", o->phonePath, "Folder on the handset")->required();
    put->add_option("--name", o->name, "Name on the handset (default: the PC file's name)");
    put->add_flag("--fit", o->fit,
                  "Make any picture (PNG, a large JPEG, GIF) one the handset shows: scaled and cropped to its screen "
                  "and converted to a kind the folder takes");
    OnRun(put, context, [&context, o] { return Put(context, *o); });

    auto* rm = area->add_subcommand("rm", "Delete a handset file");
    rm->add_option("PHONEPATH", o->phonePath, "File on the handset")->required();
    OnRun(rm, context, [&context, o] { return Remove(context, *o); });
}

}  // namespace hd::cli
