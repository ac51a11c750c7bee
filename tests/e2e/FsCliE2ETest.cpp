// handsetdesk-cli's fs commands against the simulator: a handset with a directory tree and a
// camera handset.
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
using nlohmann::json;

std::string Base64(const std::string& bytes) {
    static const char* kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    std::size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        const unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) | (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                           static_cast<unsigned char>(bytes[i + 2]);
        for (int s = 18; s >= 0; s -= 6) out.push_back(kAlphabet[(v >> s) & 63]);
    }
    if (i < bytes.size()) {
        unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
        if (i + 1 < bytes.size()) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        out.push_back(kAlphabet[(v >> 18) & 63]);
        out.push_back(kAlphabet[(v >> 12) & 63]);
        out.push_back(i + 1 < bytes.size() ? kAlphabet[(v >> 6) & 63] : '=');
        out.push_back('=');
    }
    return out;
}

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class FsCli : public ::testing::Test {
protected:
    void SetUp() override { fs::create_directories(m_dir / "out"); }
    void TearDown() override { fs::remove_all(m_dir); }
    std::string Path(const std::string& name) const { return (m_dir / name).string(); }
    static json Json(const RunResult& r) { return json::parse(r.out); }

    // Two pages of files in "Sounds" with a page size of 3 are seven lines: three pages.
    std::string TreeData() {
        m_tune = std::string("MThd\0\0\0\6\0\0\0\1\0\x60", 14) + std::string(1200, '\x7f') + std::string("\r\n#OK#\r\n+FSFR: 9,", 17);
        json sounds = {{"name", "Sounds"}, {"kinds", {302, 306}}, {"maxSize", 100000}, {"files", json::array()}};
        sounds["files"].push_back({{"name", "tune.mid"}, {"date", "2005/06/01 12:00"}, {"data", Base64(m_tune)}});
        for (int i = 1; i <= 6; ++i) {
            sounds["files"].push_back({{"name", "ring" + std::to_string(i) + ".mmf"}, {"date", "2005/06/0" + std::to_string(i)}, {"size", 40 * i}});
        }
        sounds["files"].push_back({{"name", "../../x"}, {"date", ""}, {"data", Base64("escape")}});
        json pictures = {{"name", "Pictures"}, {"kinds", {106, 110, 112}}, {"files", json::array()},
                         {"folders", {{{"name", "Камера"}, {"kinds", {106}}, {"files", json::array()}}}}};
        const std::string path = Path("phone.json");
        std::ofstream(path) << json{{"files", {{"pageSize", 3}, {"folders", {sounds, pictures}}}}}.dump();
        return path;
    }

    fs::path m_dir = fs::temp_directory_path() / ("hd_fs_cli_" + std::to_string(::getpid()));
    std::string m_tune;
};

TEST_F(FsCli, DirectoryTreeListUploadDownloadDelete) {
    SimProcess sim({"--model", "SGH-E700", "--data", TreeData()});
    ASSERT_TRUE(sim.Started());
    auto run = [&](std::vector<std::string> args) {
        args.insert(args.begin(), {HD_CLI_PATH, "--port", sim.Path(), "fs"});
        return RunProgram(args);
    };

    auto r = run({"ls", "/"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Json(r), json::parse(R"([
        {"name": "Sounds", "folder": true, "size": 0, "date": "", "kinds": [302, 306]},
        {"name": "Pictures", "folder": true, "size": 0, "date": "", "kinds": [106, 110, 112]}])"));
    r = run({"ls", "/Pictures"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Json(r)[0]["name"], "Камера");
    // Eight files over three pages, all of them in order.
    r = run({"ls", "/Sounds"});
    ASSERT_EQ(r.status, 0) << r.err;
    const json sounds = Json(r);
    ASSERT_EQ(sounds.size(), 8u);
    EXPECT_EQ(sounds[0], (json{{"name", "tune.mid"}, {"folder", false}, {"size", m_tune.size()}, {"date", "2005/06/01 12:00"}, {"kinds", json::array()}}));
    EXPECT_EQ(sounds[6]["name"], "ring6.mmf");
    EXPECT_EQ(sounds[6]["size"], 240);
    EXPECT_EQ(sounds[7]["name"], "../../x");
    EXPECT_EQ(run({"ls", "/Nowhere"}).status, 8);

    // Download in chunks whose bytes look like the protocol's own lines; the CRC is checked.
    r = run({"get", "/Sounds/tune.mid", Path("out/tune.mid")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Json(r)["kind"], 306);
    EXPECT_EQ(ReadAll(Path("out/tune.mid")), m_tune);
    // A handset name that climbs folders lands in the chosen folder only.
    fs::create_directories(m_dir / "deep" / "out");
    r = run({"get", "/Sounds/../../x", Path("deep/out")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ReadAll(Path("deep/out/x")), "escape");
    EXPECT_FALSE(fs::exists(m_dir / "x"));
    EXPECT_FALSE(fs::exists(m_dir / "deep" / "x"));

    // Upload where the kind is taken, refused where it is not.
    const std::string mid = Path("new.mid");
    const std::string midData = std::string("MThd\0\0\0\6\0\0\0\1\0\x60", 14) + std::string(3000, 'm');
    std::ofstream(mid, std::ios::binary) << midData;
    r = run({"put", mid, "/Pictures"});
    EXPECT_EQ(r.status, 122) << r.err;
    r = run({"put", mid, "/Sounds"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Json(r), (json{{"name", "new.mid"}, {"folder", "/Sounds"}, {"bytes", midData.size()}}));
    r = run({"get", "/Sounds/new.mid", Path("out/back.mid")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ReadAll(Path("out/back.mid")), midData);

    // Overwrite: the handset cannot rename, so the old file must go first. That is asked, with
    // the warning that it is lost if the upload fails; without a Yes nothing is touched.
    const std::string shorter = std::string("MThd\0\0\0\6\0\0\0\1\0\x60", 14) + "short";
    std::ofstream(mid, std::ios::binary | std::ios::trunc) << shorter;
    r = run({"put", mid, "/Sounds", "--name", "tune.mid"});
    EXPECT_EQ(r.status, 125) << r.err;
    EXPECT_NE(r.err.find("lost if the upload fails"), std::string::npos) << r.err;
    r = run({"get", "/Sounds/tune.mid", Path("out/kept.mid")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ReadAll(Path("out/kept.mid")), m_tune);
    // Too large for the folder: refused with the real figures before the old file is touched.
    const std::string big = Path("big.mid");
    std::ofstream(big, std::ios::binary) << std::string("MThd\0\0\0\6\0\0\0\1\0\x60", 14) << std::string(100000, 'b');
    r = RunProgram({HD_CLI_PATH, "--yes", "--port", sim.Path(), "fs", "put", big, "/Sounds", "--name", "tune.mid"});
    EXPECT_EQ(r.status, 123) << r.err;
    EXPECT_NE(r.err.find("100000"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("100014"), std::string::npos) << r.err;
    r = run({"get", "/Sounds/tune.mid", Path("out/kept2.mid")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ReadAll(Path("out/kept2.mid")), m_tune);
    r = RunProgram({HD_CLI_PATH, "--yes", "--port", sim.Path(), "fs", "put", mid, "/Sounds", "--name", "tune.mid"});
    ASSERT_EQ(r.status, 0) << r.err;
    r = run({"ls", "/Sounds"});
    int tunes = 0;
    for (const auto& item : Json(r)) {
        if (item["name"] == "tune.mid") {
            ++tunes;
            EXPECT_EQ(item["size"], shorter.size());
        }
    }
    EXPECT_EQ(tunes, 1);

    // Delete.
    r = run({"rm", "/Sounds/ring3.mmf"});
    ASSERT_EQ(r.status, 0) << r.err;
    r = run({"ls", "/Sounds"});
    for (const auto& item : Json(r)) EXPECT_NE(item["name"], "ring3.mmf");
    EXPECT_EQ(run({"rm", "/Sounds/ring3.mmf"}).status, 8);

    // This model names BMP uploads ".wbmp", as the file manager does, and the handset takes them.
    const std::string bmp = Path("dot.bmp");
    ASSERT_TRUE(WriteBmp24(bmp, 4, 4, std::vector<std::uint32_t>(16, 0x0000FF)));
    r = run({"put", bmp, "/Pictures"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Json(r)["name"], "dot.wbmp");
    r = run({"ls", "/Pictures"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Json(r)[1]["name"], "dot.wbmp");
}

TEST_F(FsCli, FailedDownloadsWriteNothingAndKeepTheOldFile) {
    const std::string data = TreeData();
    const std::string existing = Path("out/tune.mid");
    std::ofstream(existing, std::ios::binary) << "the old file";
    {
        SimProcess sim({"--model", "SGH-E700", "--data", data, "--fs-crc-error"});
        ASSERT_TRUE(sim.Started());
        auto r = RunCli(sim, {"fs", "get", "/Sounds/tune.mid", existing});
        EXPECT_EQ(r.status, 126) << r.err;
        r = RunCli(sim, {"fs", "get", "/Sounds/tune.mid", Path("out/fresh.mid")});
        EXPECT_EQ(r.status, 126);
    }
    {
        SimProcess sim({"--model", "SGH-E700", "--data", data, "--fs-drop-after", "500"});
        ASSERT_TRUE(sim.Started());
        auto r = RunCli(sim, {"fs", "get", "/Sounds/tune.mid", existing});
        EXPECT_NE(r.status, 0);
    }
    EXPECT_EQ(ReadAll(existing), "the old file");
    EXPECT_FALSE(fs::exists(Path("out/fresh.mid")));
    // Nothing half-written is left beside them either.
    int files = 0;
    for (const auto& entry : fs::directory_iterator(m_dir / "out")) {
        (void)entry;
        ++files;
    }
    EXPECT_EQ(files, 1);
}

// A folder whose limit the handset gives as 0 takes nothing: refused with the real figures
// before anything is sent, not read as "no limit".
TEST_F(FsCli, AFolderWithALimitOfNothingTakesNothing) {
    const std::string path = Path("full.json");
    std::ofstream(path) << json{{"files", {{"folders", {{{"name", "Full"}, {"kinds", {306}}, {"maxSize", 0}, {"files", json::array()}}}}}}}.dump();
    SimProcess sim({"--model", "SGH-E700", "--data", path});
    ASSERT_TRUE(sim.Started());
    const std::string mid = Path("one.mid");
    std::ofstream(mid, std::ios::binary) << std::string("MThd\0\0\0\6\0\0\0\1\0\x60", 14);
    auto r = RunCli(sim, {"fs", "put", mid, "/Full"});
    EXPECT_EQ(r.status, 123) << r.err;
    EXPECT_NE(r.err.find(" 0 "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("14"), std::string::npos) << r.err;
    r = RunCli(sim, {"fs", "ls", "/Full"});
    EXPECT_EQ(Json(r), json::array());
}

TEST_F(FsCli, CameraHandsetListsItsPhotos) {
    const std::string path = Path("camera.json");
    // Picture slot 1 shares its number with the first photo.
    std::ofstream(path) << json{{"files", {{"camera", {{{"name", "Photo001.jpg"}, {"date", "2005/07/01 10:20"}, {"size", 2048}},
                                                       {{"name", "Photo002.jpg"}, {"date", "2005/07/02 11:30"}, {"size", 4096}}}}}},
                                {"media", {{"picture", {{"items", {{{"slot", 1}, {"name", "Logo"}, {"size", 300}}}}}}}}}
                               .dump();
    SimProcess sim({"--model", "SGH-E300", "--data", path});
    ASSERT_TRUE(sim.Started());
    auto r = RunCli(sim, {"fs", "ls", "/"});
    ASSERT_EQ(r.status, 0) << r.err;
    const json top = Json(r);
    ASSERT_EQ(top.size(), 3u) << r.out;
    // The language file (English by default) names the camera folder.
    EXPECT_EQ(top[2], (json{{"name", "Camera"}, {"folder", true}, {"size", 0}, {"date", ""}, {"kinds", {106}}}));
    r = RunCli(sim, {"fs", "ls", "/Camera"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Json(r), json::parse(R"([
        {"name": "Photo001.jpg", "folder": false, "size": 2048, "date": "2005/07/01 10:20", "kinds": []},
        {"name": "Photo002.jpg", "folder": false, "size": 4096, "date": "2005/07/02 11:30", "kinds": []}])"));
    // Camera handsets copy photos by other means: a download is not offered.
    r = RunCli(sim, {"fs", "get", "/Camera/Photo001.jpg", Path("out/p.jpg")});
    EXPECT_EQ(r.status, 127);
    EXPECT_NE(r.err.find("no command"), std::string::npos) << r.err;

    // No command deletes or writes a photo: both are refused, and picture slot 1 is untouched.
    r = RunCli(sim, {"fs", "rm", "/Camera/Photo001.jpg"});
    EXPECT_EQ(r.status, 127) << r.err;
    const std::string jpeg = Path("shot.jpg");
    std::ofstream(jpeg, std::ios::binary) << std::string("\xFF\xD8\xFF\xE0", 4) << std::string(100, 'j');
    r = RunCli(sim, {"fs", "put", jpeg, "/Camera"});
    EXPECT_EQ(r.status, 127) << r.err;
    r = RunCli(sim, {"fs", "ls", "/Pictures"});
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(Json(r).size(), 1u) << r.out;
    EXPECT_EQ(Json(r)[0]["name"], "Logo");
    EXPECT_EQ(Json(r)[0]["size"], 300);
    r = RunCli(sim, {"fs", "ls", "/Camera"});
    EXPECT_EQ(Json(r).size(), 2u);
}

}  // namespace
}  // namespace hd::test
