// handsetdesk-cli's media commands: offline probe and pack, and list, upload and delete against
// the simulator.
#include "support/PictureFiles.h"
#include "support/SimProcess.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace hd::test {
namespace {

namespace fs = std::filesystem;

// Each test runs the CLI as a separate process through RunProgram or RunCli. The fixture only
// gives the tests a scratch directory named after the process id, made before each test and
// removed with all its contents after.
class MediaCli : public ::testing::Test {
protected:
    void SetUp() override { fs::create_directories(m_dir); }
    void TearDown() override { fs::remove_all(m_dir); }
    std::string Path(const std::string& name) const { return (m_dir / name).string(); }
    // Parses all of standard output as JSON; nlohmann::json::parse throws on anything else, which
    // fails the test that called it.
    static nlohmann::json Json(const RunResult& r) { return nlohmann::json::parse(r.out); }

    fs::path m_dir = fs::temp_directory_path() / ("hd_media_cli_" + std::to_string(::getpid()));
};

TEST_F(MediaCli, ProbeAndPackOffline) {
    const std::string bmp = Path("p.bmp");
    // 130 x 4 = 520 pixels, all one colour, so the vector holds exactly width x height entries.
    ASSERT_TRUE(WriteBmp24(bmp, 130, 4, std::vector<std::uint32_t>(520, 0x00FF00)));
    auto r = RunProgram({HD_CLI_PATH, "media", "probe", bmp});
    ASSERT_EQ(r.status, 0);
    // Probe reports the picture's size with kind 112 and result 120, the same status that ani
    // build gives for a 130-wide picture in MediaToolsCliTest.
    EXPECT_EQ(Json(r), (nlohmann::json{{"kind", 112}, {"result", 120}, {"width", 130}, {"height", 4}}));
    const std::string mid = Path("t.mid");
    // A MIDI file made of the 14-byte MThd header chunk alone. The explicit length keeps the
    // embedded zero bytes, which the const char* constructor would stop at.
    std::ofstream(mid, std::ios::binary) << std::string("MThd\0\0\0\6\0\0\0\1\0\x60", 14);
    r = RunProgram({HD_CLI_PATH, "media", "probe", mid});
    EXPECT_EQ(Json(r), (nlohmann::json{{"kind", 306}, {"result", 0}}));
    // A path that names no file: the command exits with status 12 instead of printing JSON.
    r = RunProgram({HD_CLI_PATH, "media", "probe", Path("missing.gif")});
    EXPECT_EQ(r.status, 12);

    // A one-colour 8 x 2 picture for a packing model: one frame record of 15 bytes.
    ASSERT_TRUE(WriteBmp24(bmp, 8, 2, std::vector<std::uint32_t>(16, 0x00FF00)));
    // The same p.bmp path now holds the 8 x 2 picture written just above.
    r = RunProgram({HD_CLI_PATH, "media", "pack", bmp, "--model", "SGH-X400", "--out", Path("x.bin")});
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(Json(r), (nlohmann::json{{"kind", 112}, {"frames", 1}, {"width", 8}, {"height", 2}, {"bytes", 15}}));
    // Reads the packed file back whole; the istreambuf_iterator pair copies every byte, zeros
    // included.
    std::ifstream in(Path("x.bin"), std::ios::binary);
    const std::string packed((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(packed, std::string("\x08\x02\xff\x01\x01\x06\x00\x00\x00\x09\x01\xe0\x07\xd0\x00", 15));
    // A model that takes raw pixels gets width x height x 2 bytes; a melody goes unchanged.
    r = RunProgram({HD_CLI_PATH, "media", "pack", bmp, "--model", "SGH-A800", "--out", Path("a.bin")});
    // 8 x 2 pixels x 2 bytes = 32.
    EXPECT_EQ(Json(r)["bytes"], 32);
    r = RunProgram({HD_CLI_PATH, "media", "pack", mid, "--model", "SGH-A800", "--out", Path("m.bin")});
    // The melody keeps its 14 bytes, and no width, height or frame count is reported for it.
    EXPECT_EQ(Json(r), (nlohmann::json{{"kind", 306}, {"bytes", 14}}));
}

// The simulator's data holds one melody in slot 1, so the first upload is expected at slot 2.
TEST_F(MediaCli, ListUploadAndDeleteAgainstTheSimulator) {
    const std::string data = Path("phone.json");
    std::ofstream(data) << nlohmann::json{{"media", {{"melody", {{"items", {{{"slot", 1}, {"name", "Старт"}, {"size", 10}}}}}}}}}.dump();
    SimProcess sim({"--model", "SGH-P510", "--data", data});
    ASSERT_TRUE(sim.Started());
    const std::string mid = Path("tune.mid");
    // 14 header bytes plus 3000 filler bytes make the 3014-byte file whose size upload and list
    // report.
    std::ofstream(mid, std::ios::binary) << std::string("MThd\0\0\0\6\0\0\0\1\0\x60", 14) + std::string(3000, 'x');

    auto r = RunCli(sim, {"media", "upload", mid});
    ASSERT_EQ(r.status, 0) << r.out;
    // The item is named after the file without its extension.
    EXPECT_EQ(Json(r), (nlohmann::json{{"slot", 2}, {"name", "tune"}, {"bytes", 3014}}));
    r = RunCli(sim, {"media", "list", "--kind", "melody"});
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(Json(r), (nlohmann::json::array({{{"kind", 4}, {"slot", 1}, {"name", "Старт"}, {"size", 10}},
                                              {{"kind", 4}, {"slot", 2}, {"name", "tune"}, {"size", 3014}}})));
    r = RunCli(sim, {"media", "delete", "--kind", "melody", "--slot", "1"});
    ASSERT_EQ(r.status, 0);
    r = RunCli(sim, {"media", "list", "--kind", "melody"});
    // After slot 1 is deleted, the remaining item is listed at slot 1: on this model the slots
    // close up.
    EXPECT_EQ(Json(r), (nlohmann::json::array({{{"kind", 4}, {"slot", 1}, {"name", "tune"}, {"size", 3014}}})));
    r = RunCli(sim, {"media", "list", "--kind", "song"});
    // An unknown kind is refused with status 2.
    EXPECT_EQ(r.status, 2);
}

// A camera handset has two folders of pictures: the slots and the camera's photos. The media
// commands work on the slots; a melody beyond the store's limit is refused with its figures.
TEST_F(MediaCli, CameraHandsetUsesTheSlotFolderAndRefusesWithRealLimits) {
    const std::string data = Path("camera.json");
    // The camera folder holds one photo under "files"; the picture store has a 1000-byte limit and
    // one item, Logo, in slot 1.
    std::ofstream(data) << nlohmann::json{
        {"files", {{"camera", {{{"name", "Photo001.jpg"}, {"date", "2005/07/01 10:20"}, {"size", 2048}}}}}},
        {"media", {{"picture", {{"maxSize", 1000}, {"items", {{{"slot", 1}, {"name", "Logo"}, {"size", 300}}}}}}}}}
                               .dump();
    SimProcess sim({"--model", "SGH-E300", "--data", data});
    ASSERT_TRUE(sim.Started());
    auto r = RunCli(sim, {"media", "list", "--kind", "picture"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Json(r), (nlohmann::json::array({{{"kind", 5}, {"slot", 1}, {"name", "Logo"}, {"size", 300}}})));

    const std::string mid = Path("long.mid");
    std::ofstream(mid, std::ios::binary) << std::string("MThd\0\0\0\6\0\0\0\1\0\x60", 14) + std::string(3000, 'x');
    r = RunCli(sim, {"media", "upload", mid});
    // Status 123, with an error text that names 1000 and the file's 3014 bytes and never shows -1.
    EXPECT_EQ(r.status, 123) << r.err;
    EXPECT_NE(r.err.find("1000"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("3014"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("-1"), std::string::npos) << r.err;

    const std::string bmp = Path("dot.bmp");
    // 8 x 8 = 64 pixels.
    ASSERT_TRUE(WriteBmp24(bmp, 8, 8, std::vector<std::uint32_t>(64, 0xFF0000)));
    r = RunCli(sim, {"media", "upload", bmp});
    ASSERT_EQ(r.status, 0) << r.err;
    // Slot 2, because Logo holds slot 1.
    EXPECT_EQ(Json(r)["slot"], 2);
    r = RunCli(sim, {"media", "list", "--kind", "picture"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Json(r).size(), 2u);
    // The camera folder still holds only its one photo, so the upload went to the slot store.
    r = RunCli(sim, {"fs", "ls", "/Camera"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Json(r).size(), 1u);
}

// --fit: a picture of today (a PNG larger than any of these screens) becomes one the handset
// takes and shows whole, on a slot handset (media upload) and a directory handset (fs put).
TEST_F(MediaCli, FitMakesAnyPictureOneTheHandsetShows) {
    const std::string png = Path("big.png");
    // ImageMagick's convert writes a 300 x 200 gradient PNG; the test needs /usr/bin/convert
    // present.
    ASSERT_EQ(RunProgram({"/usr/bin/convert", "-size", "300x200", "gradient:red-blue", png}).status, 0);
    {
        // The slot handset's simulator lives only inside this block, so it stops before the
        // directory handset's simulator starts.
        SimProcess sim({"--model", "SGH-X400"});
        ASSERT_TRUE(sim.Started());
        auto r = RunCli(sim, {"media", "upload", png});
        // Without --fit the PNG is refused with status 13.
        EXPECT_EQ(r.status, 13) << r.err;
        r = RunCli(sim, {"media", "upload", "--fit", png});
        ASSERT_EQ(r.status, 0) << r.err;
        // With --fit the picture becomes kind 112 at 128 x 128 and is uploaded under the PNG's
        // name without its extension.
        EXPECT_EQ(Json(r)["fitted"], (nlohmann::json{{"kind", 112}, {"width", 128}, {"height", 128}}));
        EXPECT_EQ(Json(r)["name"], "big");
        r = RunCli(sim, {"media", "list", "--kind", "picture"});
        ASSERT_EQ(r.status, 0) << r.err;
        ASSERT_EQ(Json(r).size(), 1u);
        EXPECT_EQ(Json(r)[0]["name"], "big");
    }
    const std::string data = Path("tree.json");
    // The Pictures folder takes kinds 106, 110 and 112 and starts empty.
    std::ofstream(data) << nlohmann::json{
        {"files", {{"folders", {{{"name", "Pictures"}, {"kinds", {106, 110, 112}}, {"files", nlohmann::json::array()}}}}}}}
                               .dump();
    SimProcess sim({"--model", "SGH-E700", "--data", data});
    ASSERT_TRUE(sim.Started());
    auto r = RunCli(sim, {"fs", "put", "--fit", png, "/Pictures"});
    ASSERT_EQ(r.status, 0) << r.err;
    // fs put stores the fitted picture with a .wbmp extension.
    EXPECT_EQ(Json(r)["name"], "big.wbmp");
    const std::string back = Path("back.bmp");
    r = RunCli(sim, {"fs", "get", "/Pictures/big.wbmp", back});
    ASSERT_EQ(r.status, 0) << r.err;
    // The fetched file is checked with ImageMagick's identify, whose format string prints the
    // format name and the size.
    r = RunProgram({"/usr/bin/identify", "-format", "%m %wx%h", back});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "BMP3 128x128");  // ImageMagick's name for the Windows 3 BMP layout
}

}  // namespace
}  // namespace hd::test
