// The offline media tools of handsetdesk-cli: animations built and described, melodies rendered.
#include "support/PictureFiles.h"
#include "support/SimProcess.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <QTemporaryDir>

#include <fstream>

namespace hd::test {
namespace {

TEST(MediaToolsCli, AnimationBuiltFromPicturesDescribesItself) {
    // QTemporaryDir removes the directory and its files when the test ends.
    QTemporaryDir dir;
    const std::string bmp = dir.filePath("p.bmp").toStdString();
    ASSERT_TRUE(WriteBmp24(bmp, 100, 80, std::vector<std::uint32_t>(100 * 80, 0x336699)));
    const std::string abm = dir.filePath("a.abm").toStdString();
    // Two frames from the same 100 x 80 picture, scaled to 64 x 48, shown for 1000 ms each, with a
    // Cyrillic description.
    RunResult r = RunProgram({HD_CLI_PATH, "ani", "build", "--out", abm, "--width", "64", "--height", "48", "--delay",
                              "1000", "--description", "Кот", bmp, bmp});
    ASSERT_EQ(r.status, 0) << r.err;
    r = RunProgram({HD_CLI_PATH, "ani", "info", abm});
    ASSERT_EQ(r.status, 0) << r.err;
    // info reads back the size, frame count, delay and description that build wrote; form 2 is
    // what it reports for this animation.
    EXPECT_EQ(nlohmann::json::parse(r.out), (nlohmann::json{{"form", 2}, {"width", 64}, {"height", 48}, {"frames", 2},
                                                             {"delayMs", 1000}, {"description", "Кот"}}));
    // Too large a picture is refused by its result code, and nothing is written.
    const std::string big = dir.filePath("big.bmp").toStdString();
    // No --width or --height is given here, and the 130 x 20 picture makes build exit with 120.
    ASSERT_TRUE(WriteBmp24(big, 130, 20, std::vector<std::uint32_t>(130 * 20, 0)));
    r = RunProgram({HD_CLI_PATH, "ani", "build", "--out", dir.filePath("b.abm").toStdString(), big});
    EXPECT_EQ(r.status, 120);
    // An ifstream opened on a path that names no file is not good.
    EXPECT_FALSE(std::ifstream(dir.filePath("b.abm").toStdString()).good());
}

// EMS pictures and logos: a black-and-white picture is kept as it is whatever the threshold; a
// logo must fit one message and its network field; the view reads texts in the coding given.
TEST(MediaToolsCli, EmsBuildAndView) {
    QTemporaryDir dir;
    const std::string bmp = dir.filePath("bw.bmp").toStdString();
    std::vector<std::uint32_t> pixels(16 * 16, 0xFFFFFF);
    // A white 16 x 16 picture with a black diagonal at i x 16 + i, so every pixel is already black
    // or white.
    for (int i = 0; i < 16; ++i) pixels[static_cast<std::size_t>(i * 16 + i)] = 0;
    ASSERT_TRUE(WriteBmp24(bmp, 16, 16, pixels));
    // Runs ems build on that picture with the extra options appended.
    auto build = [&](std::vector<std::string> extra) {
        std::vector<std::string> argv{HD_CLI_PATH, "ems", "build", bmp};
        argv.insert(argv.end(), extra.begin(), extra.end());
        return RunProgram(argv);
    };
    const RunResult plain = build({});
    ASSERT_EQ(plain.status, 0) << plain.err;
    for (const char* threshold : {"0", "100"}) {
        const RunResult r = build({"--threshold", threshold});
        ASSERT_EQ(r.status, 0) << r.err;
        // The threshold changes nothing: the user data matches that of the plain build.
        EXPECT_EQ(nlohmann::json::parse(r.out).at("ud"), nlohmann::json::parse(plain.out).at("ud")) << threshold;
    }
    const std::string wide = dir.filePath("logo.bmp").toStdString();
    ASSERT_TRUE(WriteBmp24(wide, 64, 16, std::vector<std::uint32_t>(64 * 16, 0)));
    // A 64 x 16 logo with network codes 250 and 1 is refused with status 123. The error names 140,
    // and nothing goes to standard output.
    RunResult r = RunProgram({HD_CLI_PATH, "ems", "build", "--kind", "logo", "--mcc", "250", "--mnc", "1", wide});
    EXPECT_EQ(r.status, 123);
    EXPECT_NE(r.err.find("140"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
    // Septets: 'a', '@' (0) and 'ä' (0x7B) after a concatenation header.
    r = RunProgram({HD_CLI_PATH, "ems", "view", "050003070201C2803D"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(nlohmann::json::parse(r.out).at("text"), "a@ä");
    r = RunProgram({HD_CLI_PATH, "ems", "view", "--coding", "ucs2", "0500030702011F044004"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(nlohmann::json::parse(r.out).at("text"), "Пр");
}

TEST(MediaToolsCli, MidiRendersToWavAndOtherFilesAreRefused) {
    QTemporaryDir dir;
    const std::string midi = dir.filePath("c.mid").toStdString();
    // A 38-byte file: a 14-byte MThd header and one MTrk chunk. The explicit count keeps the
    // embedded zero bytes.
    std::ofstream(midi, std::ios::binary).write("MThd\0\0\0\6\0\0\0\1\1\xE0MTrk\0\0\0\x10\0\xC0\0\0\x90\x3C\x64\x83\x60\x80\x3C\x40\0\xFF\x2F\0", 38);
    const std::string wav = dir.filePath("c.wav").toStdString();
    RunResult r = RunProgram({HD_CLI_PATH, "media", "play", midi, "--wav", wav});
    ASSERT_EQ(r.status, 0) << r.err;
    std::ifstream in(wav, std::ios::binary);
    char riff[4] = {};
    // A WAV file begins with the RIFF tag.
    in.read(riff, 4);
    EXPECT_EQ(std::string(riff, 4), "RIFF");

    // A .bmp path is passed to play, which must fail and report "Not a MIDI file".
    r = RunProgram({HD_CLI_PATH, "media", "play", dir.filePath("p.bmp").toStdString(), "--wav", wav});
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find("Not a MIDI file"), std::string::npos);
}

}  // namespace
}  // namespace hd::test
