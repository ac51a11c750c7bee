// The slot file systems: model rules, names, conversions and the sequence check.
#include "media/PicturePacker.h"
#include "media/qt/QtImageDecoder.h"
#include "phone/MediaCommands.h"
#include "phonefs/FileSystemFactory.h"
#include "phonefs/LocalName.h"
#include "phonefs/PictureUpload.h"
#include "phonefs/TFileSystemType1.h"
#include "phonefs/TFileSystemType1_1.h"
#include "phonefs/TFileSystemType2.h"
#include "support/LinkFixture.h"
#include "support/PictureFiles.h"
#include "text/Checksum.h"

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace hd::test {
namespace {

namespace fs = std::filesystem;
using phonefs::PhoneFile;
using phonefs::PhoneFolder;

// A progress sink that keeps every step label and every (total, done) bar pair in call order for
// later checks, and never asks to abort.
class RecordingProgress final : public base::Progress {
public:
    // Only the step label is kept; the second label is dropped.
    void SetLabels(const std::string& step, const std::string&) override { labels.push_back(step); }
    void SetBar(int total, int done) override { bars.emplace_back(total, done); }
    bool AbortRequested() override { return false; }
    std::vector<std::string> labels;
    std::vector<std::pair<int, int>> bars;
};

// Each test sets a handset model on the shared session, builds a file system through the factory,
// and writes its local input files into a temporary folder named after the process id.
class FileSystemTest : public LinkFixture {
protected:
    // The factory reads both the model row and the generation from the session, so this must be
    // called before CreateFileSystem.
    void UseModel(const char* code, int generation) {
        session.handsetModel = phone::FindModelRow(code, 1);
        session.handsetGeneration = generation;
    }
    // Creates the folder on demand and writes in binary mode, so embedded zero bytes reach the
    // file; returns the full path.
    std::string Write(const std::string& name, const std::string& bytes) {
        fs::create_directories(m_dir);
        const std::string path = (m_dir / name).string();
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    // Removing the whole folder stops one test from seeing files that another test left behind.
    void TearDown() override { fs::remove_all(m_dir); }

    base::ScriptedPrompter prompter;
    base::BuiltInTexts texts;
    phone::Session session{link, prompter, texts};
    media::QtImageDecoder decoder;
    fs::path m_dir = fs::temp_directory_path() / ("hd_phonefs_test_" + std::to_string(::getpid()));
};

// The model code alone decides which concrete class the factory returns. The type-1 object answers
// everything here without a single command to the handset.
TEST_F(FileSystemTest, FactoryAndFixedAnswers) {
    UseModel("E31", 1);  // file-system type 2
    auto fs1 = phonefs::CreateFileSystem(session, &decoder);
    ASSERT_NE(dynamic_cast<phonefs::TFileSystemType1*>(fs1.get()), nullptr);
    UseModel("X40", 1);  // type 1
    auto fs0 = phonefs::CreateFileSystem(session, &decoder);
    ASSERT_NE(fs0, nullptr);
    EXPECT_EQ(dynamic_cast<phonefs::TFileSystemType1*>(fs0.get()), nullptr);

    int size = 0;
    // Before InitFileSystem the block-size query fails as not prepared; afterwards it succeeds
    // even with null out pointers.
    EXPECT_EQ(fs0->GetBlockSize(&size, nullptr), base::rc::kFsNotPrepared);
    EXPECT_EQ(fs0->InitFileSystem(), 0);
    EXPECT_EQ(fs0->GetBlockSize(nullptr, nullptr), 0);
    // No command reached the port, so these answers come from the model row and the object alone.
    EXPECT_TRUE(port->writes.empty());
    EXPECT_EQ(fs0->GetCapabilities(), 6);
    media::MediaKind kind = 0;
    EXPECT_EQ(fs0->DownloadFile(kind, "x", "y"), base::rc::kNotSupported);
    // A null folder is refused as a bad parameter before anything is sent.
    EXPECT_EQ(fs0->DeleteFile("x", nullptr), base::rc::kBadParameter);
    EXPECT_EQ(fs0->GetFolderList("", nullptr), base::rc::kBadParameter);
    // X40: pictures 110, 99, 106, 112 then melodies 302, 306.
    EXPECT_EQ(fs0->GetFileFilter(), "*.gif;*.jpg;*.jpeg;*.jpg;*.jpeg;*.bmp;*.mmf;*.mid;*.midi;");

    // Indexes 0 to 2 give 128, 256 and 512 bytes. Index 7 lies past the table, gives 1024 and
    // reads back as 3, so an out-of-range index lands on the last size.
    for (auto [index, bytes] : {std::pair{0, 128}, {1, 256}, {2, 512}, {7, 1024}}) {
        fs0->SetBlockSizeIndex(index);
        EXPECT_EQ(fs0->BlockSize(), bytes);
    }
    EXPECT_EQ(fs0->BlockSizeIndex(), 3);
    UseModel("E30", 1);  // type 33: the camera handsets
    auto camera = phonefs::CreateFileSystem(session, &decoder);
    EXPECT_NE(dynamic_cast<phonefs::TFileSystemType1_1*>(camera.get()), nullptr);
    EXPECT_EQ(camera->GetCapabilities(), 7);
    UseModel("E70", 1);  // type 3: a directory tree
    auto tree = phonefs::CreateFileSystem(session, &decoder);
    ASSERT_NE(dynamic_cast<phonefs::TFileSystemType2*>(tree.get()), nullptr);
    // Unlike type 1 before preparing, the tree type also refuses a null out pointer as not
    // prepared.
    EXPECT_EQ(tree->GetBlockSize(nullptr, nullptr), base::rc::kFsNotPrepared);
    EXPECT_EQ(tree->GetFileFilter(), "*.mmf;*.mid;*.imy;*.bmp;*.jpg;*.jpeg;*.gif;*.png");
}

// The kind is found from the file's content, here the MIDI header. With no folder, any kind that
// was found is accepted. With a folder, the item must be a folder and the kind must be among its
// acceptedKinds.
TEST_F(FileSystemTest, CanUploadByKindAndFolder) {
    UseModel("X40", 1);
    auto fs = phonefs::CreateFileSystem(session, &decoder);
    // The explicit length of 10 keeps the zero bytes that would otherwise end the string after
    // "MThd".
    const std::string midi = Write("tune.mid", std::string("MThd\0\0\0\6\0\1", 10));
    PhoneFolder pictures;
    pictures.kindByte = phonefs::kItemFolder;
    pictures.acceptedKinds = {110, 99, 106, 112};
    media::MediaKind kind = 0;
    EXPECT_TRUE(fs->CanUpload(nullptr, midi, kind));
    EXPECT_EQ(kind, media::kKindMidi);
    EXPECT_FALSE(fs->CanUpload(&pictures, midi, kind));
    PhoneFolder notFolder;
    notFolder.kindByte = phonefs::kItemFile;
    EXPECT_FALSE(fs->CanUpload(&notFolder, midi, kind));
    EXPECT_FALSE(fs->CanUpload(nullptr, Write("x.imy", "BEGIN:IMELODY"), kind));  // iMelody: by extension only
}

// The handset keeps names without extensions, so the lookup drops the extension and then compares
// the whole stem: "tunes" does not match "tune".
TEST_F(FileSystemTest, FindFileIgnoresExtensionsAfterTheNameRoundTrip) {
    UseModel("X40", 1);
    auto fs = phonefs::CreateFileSystem(session, &decoder);
    PhoneFolder folder;
    // An empty folder gives null rather than failing.
    EXPECT_EQ(fs->FindFile(&folder, "tune.mid"), nullptr);
    for (const char* name : {"song", "tune"}) {
        auto file = std::make_unique<PhoneFile>();
        file->name = name;
        file->parent = &folder;
        folder.files.push_back(std::move(file));
    }
    ASSERT_NE(fs->FindFile(&folder, "tune.mid"), nullptr);
    EXPECT_EQ(fs->FindFile(&folder, "tune.mid")->name, "tune");
    EXPECT_EQ(fs->FindFile(&folder, "tunes.mid"), nullptr);
}

// After the transfer, the model's five settle seconds become five 1000 ms sleeps. Each is shown on
// the progress window under the waiting label, so the bar ends at 5 of 5.
TEST_F(FileSystemTest, SettleWaitShowsTheProgressWindowAfterAnUpload) {
    UseModel("C10", 1);  // settles 5 seconds
    ASSERT_EQ(session.Model().uploadSettleSeconds, 5);
    auto fs = phonefs::CreateFileSystem(session, &decoder);
    RecordingProgress window;
    fs->SetProgressWindow(&window);
    const std::string mmf = Write("a.mmf", "MMMD0123");
    PhoneFolder folder;
    folder.kindByte = phonefs::kItemFolder;
    folder.mediaKind = phone::kMediaMelody;
    folder.maxUploadSize = 1000;
    // The expected header gives the name without its extension, the size of 8 bytes and the
    // decimal CRC-32 of the content.
    const std::string header =
        "AT+MELW=0,\"a\",4,8," + std::to_string(media::Crc32({reinterpret_cast<const std::uint8_t*>("MMMD0123"), 8})) + "\r";
    // The handset's reply carries slot 2, which the new file entry takes, and the ">" prompt that
    // lets the data follow.
    port->QueueReply(header + "\r\n+MELW: 2,8\r\n>");
    port->QueueReply("\r\nOK\r\n");
    ASSERT_EQ(fs->UploadFile(media::kKindMmf, mmf, nullptr, &folder, "a"), 0);
    EXPECT_EQ(port->writes.at(0), header);
    EXPECT_EQ(sleeps, (std::vector<int>{80, 1000, 1000, 1000, 1000, 1000}));
    ASSERT_FALSE(window.labels.empty());
    EXPECT_EQ(window.labels.front(), "Ожидание завершения записи...");
    EXPECT_EQ(window.bars.back(), std::make_pair(5, 5));
    // A successful upload adds exactly one entry to the target folder.
    ASSERT_EQ(folder.files.size(), 1u);
    EXPECT_EQ(folder.files[0]->slot, 2);
    EXPECT_EQ(folder.files[0]->size, 8);
    EXPECT_EQ(fs->LastUploadBytes(), 8);
}

// The AT+IMGF=? check is sent first. An ERROR reply stops the listing with a bad answer after just
// that one write, and no slot is read.
TEST_F(FileSystemTest, SequenceCheckComesBeforeTheSlots) {
    UseModel("E31", 1);
    auto fs = phonefs::CreateFileSystem(session, &decoder);
    PhoneFolder folder;
    folder.mediaKind = phone::kMediaPicture;
    port->QueueReply("AT+IMGF=?\r\r\nERROR\r\n");
    EXPECT_EQ(fs->GetFileList("", &folder), base::rc::kBadAnswer);
    EXPECT_EQ(port->writes.size(), 1u);
    port->QueueReply("AT+IMGF=?\r\r\n+IMGF: 1,2\r\n\r\nOK\r\n");
    port->QueueReply("AT+IMGC=?\r\r\n+IMGC: 3,4,0,9\r\n\r\nOK\r\n");
    port->QueueReply("AT+IMGR?\r\r\n+IMGR: 1,0,0,0\r\n\r\nOK\r\n");
    port->QueueReply("AT+IMGR=1\r\r\n+IMGR: 1,\"Logo\",99\r\n\r\nOK\r\n");
    // Once the check passes, the slot queries follow in order. The one slot read fills a file
    // entry that points back to its folder.
    ASSERT_EQ(fs->GetFileList("", &folder), 0);
    ASSERT_EQ(folder.files.size(), 1u);
    EXPECT_EQ(folder.files[0]->name, "Logo");
    EXPECT_EQ(folder.files[0]->parent, &folder);
    // From "3,4,0,9" only 3 and 4 are kept; a prefix with no numbers gives an empty list.
    EXPECT_EQ(phonefs::ParseSequence("+IMGC: 3,4,0,9\r\n", "+IMGC:"), (std::vector<int>{3, 4}));
    EXPECT_TRUE(phonefs::ParseSequence("+IMGC:\r\n", "+IMGC:").empty());
}

// A 3x2 picture of red and blue pixels is prepared for the models that pack, take raw pixels or
// take a GIF as it is.
TEST_F(FileSystemTest, PicturesAreConvertedAsTheModelAsks) {
    const std::string bmp = (m_dir / "p.bmp").string();
    fs::create_directories(m_dir);
    ASSERT_TRUE(WriteBmp24(bmp, 3, 2, {0xFF0000, 0xFF0000, 0xFF0000, 0x0000FF, 0x0000FF, 0xFF0000}));
    phone::MediaUploadInfo info;
    // X40 packs pictures: one frame record of the RGB565 pixels.
    ASSERT_EQ(phonefs::PreparePictureUpload(phone::ModelRow(phone::FindModelRow("X40", 1)), media::kKindBmp, bmp, &decoder, info), 0);
    ASSERT_TRUE(info.hasPrepared);
    EXPECT_EQ(info.width, 3);
    EXPECT_EQ(info.height, 2);
    EXPECT_EQ(info.typeCode, 5);
    // The packed record starts with the width 3 and the height 2.
    const std::vector<std::uint8_t> packed = {3, 2, 255, 1, 1, 12, 0, 0, 0, 9, 2, 0x00, 0xF8, 0x1F, 0x00, 0xC3, 0, 0xC2, 1, 0xC1, 0};
    EXPECT_EQ(info.prepared, packed);
    // A80 takes raw pixels.
    ASSERT_EQ(phonefs::PreparePictureUpload(phone::ModelRow(phone::FindModelRow("A80", 1)), media::kKindBmp, bmp, &decoder, info), 0);
    // Raw output keeps pixel order at two bytes each, low byte first: red 0xF800 is stored as 00
    // F8 and blue 0x001F as 1F 00.
    EXPECT_EQ(info.prepared, (std::vector<std::uint8_t>{0x00, 0xF8, 0x00, 0xF8, 0x00, 0xF8, 0x1F, 0x00, 0x1F, 0x00, 0x00, 0xF8}));
    // GIF: X40 takes it unchanged (flag 2), C10 packs it as an animation.
    const std::string gif = (m_dir / "a.gif").string();
    ASSERT_TRUE(WriteGif(gif, 2, 2, {0x000000, 0xFFFFFF}, {{0, 0, 2, 2, {0, 1, 1, 0}, -1, 10}, {0, 0, 1, 1, {1}, -1, 10}}));
    ASSERT_EQ(phonefs::PreparePictureUpload(phone::ModelRow(phone::FindModelRow("X40", 1)), media::kKindGif, gif, &decoder, info), 0);
    // Nothing is prepared here, so the GIF file is sent as it is under type code 2.
    EXPECT_FALSE(info.hasPrepared);
    EXPECT_EQ(info.typeCode, 2);
    const auto& c10 = phone::ModelRow(phone::FindModelRow("C10", 1));
    ASSERT_EQ(phonefs::PreparePictureUpload(c10, media::kKindGif, gif, &decoder, info), 0);
    EXPECT_TRUE(info.hasPrepared);
    EXPECT_EQ(info.typeCode, c10.animationTypeCode);
    EXPECT_EQ(info.frameCount, 2);
    // Byte 3 of the packed animation holds the frame count.
    EXPECT_EQ(info.prepared[3], 2);
}

// The packed head has one byte per side and for the frame count, while the upload header carries
// the real figures: a picture beyond the screen or an animation beyond 255 frames is refused
// before anything is sent, never wrapped.
TEST_F(FileSystemTest, PicturesBeyondWhatTheHandsetTakesAreRefused) {
    // The limit comes from the model's screen: a larger picture is refused before anything is
    // prepared, never wrapped into a byte.
    fs::create_directories(m_dir);
    const auto& x40 = phone::ModelRow(phone::FindModelRow("X40", 1));  // packs pictures
    const auto& a80 = phone::ModelRow(phone::FindModelRow("A80", 1));  // raw pixels
    const auto& c10 = phone::ModelRow(phone::FindModelRow("C10", 1));  // packs GIF animations
    phone::MediaUploadInfo info;
    // 300 wide and 256 tall each pass a byte, and 129 wide is one past the 128 screen; the packing
    // model and the raw-pixel model refuse all three.
    for (const auto& [width, height] : std::vector<std::pair<int, int>>{{300, 10}, {10, 256}, {129, 5}}) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        const std::string bmp = (m_dir / "wide.bmp").string();
        ASSERT_TRUE(WriteBmp24(bmp, width, height, std::vector<std::uint32_t>(static_cast<std::size_t>(width * height), 0x00FF00)));
        EXPECT_EQ(phonefs::PreparePictureUpload(x40, media::kKindBmp, bmp, &decoder, info), base::rc::kImageTooLarge);
        EXPECT_EQ(phonefs::PreparePictureUpload(a80, media::kKindBmp, bmp, &decoder, info), base::rc::kImageTooLarge);
    }
    const std::string edge = (m_dir / "edge.bmp").string();
    ASSERT_TRUE(WriteBmp24(edge, 128, 128, std::vector<std::uint32_t>(128 * 128, 0x00FF00)));
    // A picture exactly the size of the screen passes, and its width fits the head byte as 128.
    ASSERT_EQ(phonefs::PreparePictureUpload(x40, media::kKindBmp, edge, &decoder, info), 0);
    EXPECT_EQ(info.prepared[0], 128);
    // The limit is the model's screen from its row: a smaller screen refuses what 128 lets pass.
    phone::ModelInfo small = x40;
    small.screenWidth = 96;
    small.screenHeight = 64;
    EXPECT_EQ(phonefs::PreparePictureUpload(small, media::kKindBmp, edge, &decoder, info),
              base::rc::kImageTooLarge);
    const std::string fits = (m_dir / "fits.bmp").string();
    ASSERT_TRUE(WriteBmp24(fits, 96, 64, std::vector<std::uint32_t>(96 * 64, 0x00FF00)));
    ASSERT_EQ(phonefs::PreparePictureUpload(small, media::kKindBmp, fits, &decoder, info), 0);
    EXPECT_EQ(phonefs::ScreenOf(small).width, 96);
    EXPECT_EQ(phonefs::ScreenOf(x40).height, 128);

    // 256 frames is one more than a byte can hold and is refused; with 255 frames the count is
    // kept in both the info and byte 3.
    std::vector<GifFrameSpec> frames(256, GifFrameSpec{0, 0, 1, 1, {1}, -1, 10});
    const std::string gif = (m_dir / "long.gif").string();
    ASSERT_TRUE(WriteGif(gif, 1, 1, {0x000000, 0xFFFFFF}, frames));
    EXPECT_EQ(phonefs::PreparePictureUpload(c10, media::kKindGif, gif, &decoder, info), base::rc::kImageTooLarge);
    frames.pop_back();
    ASSERT_TRUE(WriteGif(gif, 1, 1, {0x000000, 0xFFFFFF}, frames));
    ASSERT_EQ(phonefs::PreparePictureUpload(c10, media::kKindGif, gif, &decoder, info), 0);
    EXPECT_EQ(info.frameCount, 255);
    EXPECT_EQ(info.prepared[3], 255);
}

}  // namespace
}  // namespace hd::test

namespace hd::phonefs {
namespace {

// Any directory part with either slash, or a drive prefix, is dropped and the last part is kept. A
// name left empty, or only "..", becomes "file". Characters such as "?" and line breaks are
// removed, while Cyrillic letters are kept.
TEST(SafeLocalNameTest, HandsetNamesStayInTheChosenFolder) {
    for (const auto& [given, safe] : std::vector<std::pair<std::string, std::string>>{
             {"tune.mid", "tune.mid"},
             {"../../x", "x"},
             {"..\\..\\Windows\\evil.dll", "evil.dll"},
             {"C:evil.mid", "evil.mid"},
             {"..", "file"},
             {"a/b/..", "file"},
             {"", "file"},
             {"Мелодия?.mid", "Мелодия.mid"},
             {"line\r\nbreak", "linebreak"},
         }) {
        EXPECT_EQ(SafeLocalName(given), safe) << given;
    }
}

}  // namespace
}  // namespace hd::phonefs
