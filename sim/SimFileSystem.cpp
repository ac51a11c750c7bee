// The simulated handset's file system. Directory handsets keep a tree of folders, each taking
// the media kinds it lists; the listings go out a few entries per page, each page ended by
// "#OK#" and the next one sent when the PC asks with "##>". Uploads are paced by "##>"
// requests and checked by their CRC-32; downloads go out in chunks, one per "##>". Camera
// handsets list the photos they took with "+MPLC" and "+UPLL".
#include "phone/ModelTable.h"
#include "sim/HandsetSim.h"
#include "sim/SimArgs.h"
#include "text/Checksum.h"

#include <algorithm>
#include <memory>

namespace hd::sim {
namespace {

// Builds a folder tree and a camera photo list from the simulator's data, then answers the PC's
// file-system commands against them, registering handlers only for the directory or camera
// file-system type. Between commands the area keeps one of three kinds of state: the listing pages
// still to send, an upload stream handed to the simulator, or a download buffer with its offset. A
// bare "##>" gets the next download chunk while a download is running, and otherwise the next
// listing page. Paths always resolve from the root, and file commands act on the folder set by the
// last successful +FSCD.
constexpr int kDirectoryFsType = 3;
constexpr int kCameraFsType = 33;
// Largest download chunk: a 1200-byte file goes out as 500, 500 and 200 bytes on three "##>"
// requests, and the fourth request gets the final OK.
constexpr std::size_t kChunkBytes = 500;

// A stored file: the date is passed through as text, and the size shown in listings is always the
// length of data.
struct SimFile {
    std::string name;
    std::string date;
    std::string data;
};

// A folder node that owns its subfolders; kinds holds the numbers KindOfName returns that an
// upload here must match, and maxSize (1048576 unless the data says otherwise) caps each uploaded
// file.
struct SimFolder {
    std::string name;
    std::vector<int> kinds;
    long maxSize = 1 << 20;
    std::vector<std::unique_ptr<SimFolder>> folders;
    std::vector<SimFile> files;
};

// A file's bytes: "data" in base64, or "size" bytes of a pattern that starts like the kind its
// extension names, so the PC side recognises it.
std::string FileData(const nlohmann::json& file) {
    if (file.contains("data")) return Base64Decode(file.value("data", ""));
    const std::size_t size = file.value("size", 0);
    std::string data(size, '\0');
    // Without "data" the bytes follow (i*7+3) mod 256, so a file of size 4 holds 3, 10, 17, 24; a
    // missing size gives an empty file.
    for (std::size_t i = 0; i < size; ++i) data[i] = static_cast<char>((i * 7 + 3) & 0xff);
    return data;
}

// Builds a folder and its subfolders recursively from JSON; a folder with no "kinds" takes no kind
// at all, so every upload into it is refused.
std::unique_ptr<SimFolder> LoadFolder(const nlohmann::json& json) {
    auto folder = std::make_unique<SimFolder>();
    folder->name = json.value("name", "");
    folder->maxSize = json.value("maxSize", 1L << 20);
    if (json.contains("kinds")) folder->kinds = json["kinds"].get<std::vector<int>>();
    for (const auto& file : json.value("files", nlohmann::json::array())) {
        folder->files.push_back({file.value("name", ""), file.value("date", ""), FileData(file)});
    }
    for (const auto& sub : json.value("folders", nlohmann::json::array())) folder->folders.push_back(LoadFolder(sub));
    return folder;
}

std::string ToLower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The kind a file name's extension stands for, as the handset checks uploads.
int KindOfName(const std::string& name) {
    // Only the text after the last dot counts, compared in lower case: "a.b.JPG" gives "jpg", and
    // a name with no dot gives an empty extension and kind 0.
    const std::size_t dot = name.rfind('.');
    const std::string ext = dot == std::string::npos ? "" : ToLower(name.substr(dot + 1));
    if (ext == "jpg" || ext == "jpeg") return 106;
    if (ext == "png") return 109;
    if (ext == "gif") return 110;
    if (ext == "bmp" || ext == "wbmp") return 112;  // the PC names BMP uploads ".wbmp" on some models
    if (ext == "mmf") return 302;
    if (ext == "imy") return 303;
    if (ext == "mid" || ext == "midi") return 306;
    // An unknown extension gives 0, which a folder accepts only if its kinds list 0.
    return 0;
}

class FileSystemArea {
public:
    explicit FileSystemArea(HandsetSim& sim) : m_sim(sim) {
        const nlohmann::json files = sim.Data().value("files", nlohmann::json::object());
        // The page size defaults to 3 and is raised to at least 1, so the page split in List
        // always moves forward.
        m_pageSize = std::max(1, files.value("pageSize", 3));
        // The root is a synthetic folder holding only the configured top-level folders, so it has
        // no name, takes no kind, and refuses every upload made at "/".
        nlohmann::json root = nlohmann::json::object();
        root["folders"] = files.value("folders", nlohmann::json::array());
        m_root = LoadFolder(root);
        // Camera photos are kept outside the tree: only "+UPLL" lists them, and no path reaches
        // them.
        for (const auto& photo : files.value("camera", nlohmann::json::array())) {
            m_camera.push_back({photo.value("name", ""), photo.value("date", ""), FileData(photo)});
        }
    }

    // Takes a shared pointer so that every handler lambda keeps the area alive. Camera handsets
    // get only the photo commands, directory handsets get the folder commands, and any other
    // file-system type registers nothing.
    static void Register(const std::shared_ptr<FileSystemArea>& self) {
        HandsetSim& sim = self->m_sim;
        if (sim.Model().fileSystemType == kCameraFsType) {
            // "+MPLC" answers only its query form.
            sim.Register("+MPLC", [](HandsetSim&, const AtCommand& c) {
                return c.kind == AtCommand::Kind::Query ? Reply::Line("+MPLC: 1") : Reply::Error();
            });
            sim.Register("+UPLL", [self](HandsetSim&, const AtCommand& c) { return self->Camera(c); });
        }
        if (sim.Model().fileSystemType != kDirectoryFsType) return;
        sim.Register("+FSIF", [](HandsetSim&, const AtCommand&) { return Reply::Line("+FSIF: 1,2,512,256"); });
        sim.Register("+FSDI", [self](HandsetSim&, const AtCommand& c) { return self->List(c, true); });
        sim.Register("+FSDL", [self](HandsetSim&, const AtCommand& c) { return self->List(c, false); });
        sim.Register("+FSCD", [self](HandsetSim&, const AtCommand& c) { return self->ChangeDir(c); });
        sim.Register("+FSFE", [self](HandsetSim&, const AtCommand& c) { return self->Delete(c); });
        sim.Register("+FSFW", [self](HandsetSim&, const AtCommand& c) { return self->Write(c); });
        sim.Register("+FSFR", [self](HandsetSim&, const AtCommand& c) { return self->Read(c); });
        sim.Register("##>", [self](HandsetSim&, const AtCommand&) { return self->Next(); });
    }

private:
    // Walks the path components from the root, whatever the current directory, and skips empty
    // parts: "", "/" and "//" all give the root, and "/a//b/" finds a and then b. The first
    // missing component gives nullptr; names must match exactly, case included.
    SimFolder* Find(const std::string& path) {
        SimFolder* folder = m_root.get();
        std::size_t p = 0;
        while (p < path.size()) {
            const std::size_t slash = path.find('/', p);
            const std::string part = path.substr(p, slash == std::string::npos ? std::string::npos : slash - p);
            p = slash == std::string::npos ? path.size() : slash + 1;
            if (part.empty()) continue;
            auto it = std::find_if(folder->folders.begin(), folder->folders.end(),
                                   [&](const auto& f) { return f->name == part; });
            if (it == folder->folders.end()) return nullptr;
            folder = it->get();
        }
        return folder;
    }

    // Searches the current directory only; gives nullptr if that directory does not resolve or
    // holds no file of exactly that name.
    SimFile* FindFile(const std::string& name) {
        SimFolder* folder = Find(m_cwd);
        if (folder == nullptr) return nullptr;
        auto it = std::find_if(folder->files.begin(), folder->files.end(), [&](const SimFile& f) { return f.name == name; });
        return it == folder->files.end() ? nullptr : &*it;
    }

    // The first page now; the rest wait for "##>".
    Reply List(const AtCommand& c, bool folders) {
        // Only the set form is accepted, and an unknown path gives CME 4; pages left over from an
        // earlier listing are dropped before new ones are built.
        if (c.kind != AtCommand::Kind::Set) return Reply::Error();
        SimFolder* folder = Find(SplitArgs(c.args)[0]);
        if (folder == nullptr) return Reply::Cme(4);
        m_pages.clear();
        std::vector<std::string> lines;
        if (folders) {
            for (const auto& sub : folder->folders) {
                std::string kinds;
                // A folder's kinds are joined by semicolons, so kinds 106 and 109 give "106;109".
                for (const int kind : sub->kinds) kinds += (kinds.empty() ? "" : ";") + std::to_string(kind);
                lines.push_back("+FSDI: \"" + sub->name + "\",0,0,0," + std::to_string(sub->maxSize) + ",\"" + kinds + "\"");
            }
        } else {
            // Files are numbered from 1 in stored order, so the numbers after a deleted file move
            // down by one.
            int slot = 1;
            for (const auto& file : folder->files) {
                lines.push_back("+FSDL: " + std::to_string(slot++) + ",\"" + file.name + "\",0,0,0,0," +
                                std::to_string(file.data.size()) + ",\"" + file.date + "\"");
            }
        }
        // Splits the lines into pages of m_pageSize: 7 lines with page size 3 give pages of 3, 3
        // and 1 lines.
        for (std::size_t i = 0; i < lines.size(); i += static_cast<std::size_t>(m_pageSize)) {
            const auto end = std::min(lines.size(), i + static_cast<std::size_t>(m_pageSize));
            m_pages.emplace_back(lines.begin() + static_cast<long>(i), lines.begin() + static_cast<long>(end));
        }
        return NextPage();
    }

    // Sends the front page and drops it. Every page but the last ends with "#OK#", which makes the
    // PC ask for more, and the last ends with "OK". An empty listing, or a "##>" after the last
    // page, gets a bare OK.
    Reply NextPage() {
        if (m_pages.empty()) return Reply::Ok();
        Reply reply{m_pages.front(), m_pages.size() > 1 ? "#OK#" : "OK", {}};
        m_pages.erase(m_pages.begin());
        return reply;
    }

    Reply ChangeDir(const AtCommand& c) {
        if (c.kind != AtCommand::Kind::Set) return Reply::Error();
        const std::string path = SplitArgs(c.args)[0];
        // The path must resolve before it becomes the current directory; it is stored exactly as
        // given and resolved again by every later file command.
        if (Find(path) == nullptr) return Reply::Cme(4);
        m_cwd = path;
        return Reply::Ok();
    }

    // Deletes the file named by the second argument from the current directory; the first argument
    // is not read.
    Reply Delete(const AtCommand& c) {
        const auto args = SplitArgs(c.args);
        SimFolder* folder = Find(m_cwd);
        if (c.kind != AtCommand::Kind::Set || args.size() < 2 || folder == nullptr) return Reply::Error();
        auto it = std::find_if(folder->files.begin(), folder->files.end(), [&](const SimFile& f) { return f.name == args[1]; });
        if (it == folder->files.end()) return Reply::Cme(4);
        folder->files.erase(it);
        return Reply::Ok();
    }

    // "AT+FSFW=-1,"name",0," ",size,crc": refused for a kind the folder does not take, a name
    // already there or a size past the folder's limit; otherwise the handset asks for the bytes.
    Reply Write(const AtCommand& c) {
        const auto args = SplitArgs(c.args);
        SimFolder* folder = Find(m_cwd);
        if (c.kind != AtCommand::Kind::Set || args.size() < 6 || folder == nullptr) return Reply::Error();
        const std::string name = args[1];
        // Size and CRC are parsed leniently: non-numeric text gives 0, so a bad size fails the
        // range check below, and the CRC is read as decimal.
        const long size = std::atol(args[4].c_str());
        const unsigned long crc = std::strtoul(args[5].c_str(), nullptr, 10);
        const int kind = KindOfName(name);
        // The checks run in this order, each answering a plain ERROR: an empty name or a size
        // outside 1..maxSize, then a kind the folder does not list, then a name already present.
        if (name.empty() || size <= 0 || size > folder->maxSize) return Reply::Error();
        if (std::find(folder->kinds.begin(), folder->kinds.end(), kind) == folder->kinds.end()) return Reply::Error();
        if (FindFile(name) != nullptr) return Reply::Error();
        // The directory is copied now and resolved again when the last byte arrives, so the file
        // goes to the folder the upload was announced in.
        const std::string cwd = m_cwd;
        // dropAfterBytes below 0 turns the drop off. Otherwise the shared silent flag, once set by
        // the progress callback, keeps both callbacks quiet: with 1000, the prompts stop as soon
        // as 1000 bytes are in.
        const long drop = m_sim.fileFaults.dropAfterBytes;
        auto silent = std::make_shared<bool>(false);
        m_sim.ExpectStream(
            static_cast<std::size_t>(size),
            [drop, silent](HandsetSim&, std::string_view received) -> std::string {
                // Each progress step answers "##>" to ask for more data, until the drop point is
                // reached.
                if (drop >= 0 && static_cast<long>(received.size()) >= drop) *silent = true;
                return *silent ? std::string() : std::string("##>\r\n");
            },
            [this, cwd, name, crc, drop, silent](HandsetSim&, std::string_view data) -> std::string {
                // A dropped upload stores nothing and sends nothing. Otherwise the CRC-32 of the
                // whole body must equal the announced value, or the answer is ERROR.
                if (*silent || (drop >= 0 && static_cast<long>(data.size()) >= drop)) return {};
                const auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(data.data()), data.size());
                if (media::Crc32(bytes) != crc) return "\r\nERROR\r\n";
                SimFolder* target = Find(cwd);
                if (target == nullptr) return "\r\nERROR\r\n";
                // The file is stored with a fixed date string, and listings show the body's length
                // as its size.
                target->files.push_back({name, "2006/01/01 12:00", std::string(data)});
                return "\r\nOK\r\n";
            });
        // The first "##>" prompt goes out as raw text with no final result, so the PC starts
        // sending.
        return Reply{{}, "", "\r\n##>\r\n"};
    }

    // "+FSFR: -1,"name",kind,0," ",size,0,0,0,0,crc", then chunks on "##>".
    Reply Read(const AtCommand& c) {
        const auto args = SplitArgs(c.args);
        if (c.kind != AtCommand::Kind::Set || args.size() < 2) return Reply::Error();
        const SimFile* file = FindFile(args[1]);
        if (file == nullptr) return Reply::Cme(4);
        std::uint32_t crc = media::Crc32(std::span(reinterpret_cast<const std::uint8_t*>(file->data.data()), file->data.size()));
        // With the crcError fault, the announced CRC is XORed with a fixed mask, so it no longer
        // matches the bytes the PC receives.
        if (m_sim.fileFaults.crcError) crc ^= 0x5a5a5a5au;
        // Next works from a copy of the bytes and a send offset; a new +FSFR replaces any download
        // still running.
        m_download = file->data;
        m_downloadSent = 0;
        m_downloading = true;
        const std::string line = "+FSFR: -1,\"" + file->name + "\"," + std::to_string(KindOfName(file->name)) + ",0,\" \"," +
                                 std::to_string(file->data.size()) + ",0,0,0,0," + std::to_string(crc);
        // Ending with "#OK#" makes the PC ask for the first chunk with "##>".
        return Reply{{line}, "#OK#", {}};
    }

    Reply Next() {
        if (m_downloading) {
            const long drop = m_sim.fileFaults.dropAfterBytes;
            // Once dropAfterBytes bytes have gone out, every later "##>" gets no answer. The
            // download state stays set, so listing pages are not served either.
            if (drop >= 0 && static_cast<long>(m_downloadSent) >= drop) return Reply{{}, "", {}};
            // When all bytes have been sent, the next request gets OK and ends the download; an
            // empty file therefore answers OK to its first "##>".
            if (m_downloadSent >= m_download.size()) {
                m_downloading = false;
                return Reply::Ok();
            }
            const std::size_t count = std::min(kChunkBytes, m_download.size() - m_downloadSent);
            // The raw text carries "+FSFR: count, 0," followed by the chunk's bytes and a line
            // end, and the final result is "#OK#" so the PC asks again.
            Reply reply{{}, "#OK#", "\r\n+FSFR: " + std::to_string(count) + ", 0," + m_download.substr(m_downloadSent, count) + "\r\n"};
            m_downloadSent += count;
            return reply;
        }
        return NextPage();
    }

    Reply Camera(const AtCommand& c) {
        // The query form gives the photo count, e.g. "+UPLL: 2,100" for two photos. The exec form
        // lists the photos numbered from 1, with the date unquoted and the size in bytes; any
        // other form is an error.
        if (c.kind == AtCommand::Kind::Query) return Reply::Line("+UPLL: " + std::to_string(m_camera.size()) + ",100");
        if (c.kind != AtCommand::Kind::Exec) return Reply::Error();
        Reply reply;
        int slot = 1;
        for (const auto& photo : m_camera) {
            reply.lines.push_back("+UPLL: " + std::to_string(slot++) + "," + photo.date + ",\"" + photo.name + "\"," +
                                  std::to_string(photo.data.size()));
        }
        return reply;
    }

    HandsetSim& m_sim;
    std::unique_ptr<SimFolder> m_root;
    std::vector<SimFile> m_camera;
    // The directory that file commands use; it starts at the root and changes only on a successful
    // +FSCD.
    std::string m_cwd = "/";
    int m_pageSize = 3;
    // Pages still to send for the most recent listing, front first.
    std::vector<std::vector<std::string>> m_pages;
    std::string m_download;
    std::size_t m_downloadSent = 0;
    // Set by +FSFR and cleared by the OK after the last chunk; while it is set, "##>" serves
    // chunks instead of pages.
    bool m_downloading = false;
};

}  // namespace

// Only the shared pointers captured by the registered lambdas own the area, so for other
// file-system types it is freed as soon as Register returns.
void RegisterFileSystemHandlers(HandsetSim& sim) { FileSystemArea::Register(std::make_shared<FileSystemArea>(sim)); }

}  // namespace hd::sim
