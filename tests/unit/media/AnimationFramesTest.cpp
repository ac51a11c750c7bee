// The animation editor's frame list: what it adds, how it rescales and what it writes.
#include "media/AbmFile.h"
#include "media/AnimationFrames.h"
#include "media/GifImage.h"
#include "media/qt/QtImageDecoder.h"
#include "support/PictureFiles.h"
#include "support/TestFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace hd::test {
namespace {

using media::AnimationFrames;
using media::Bitmap;

class AnimationFramesTest : public ::testing::Test {
protected:
    std::string Path(const char* name) const { return (m_dir / name).string(); }

    // A picture whose every pixel tells where it came from: 0xXXYY00.
    static Bitmap Coordinates(int width, int height) {
        Bitmap b(width, height, Bitmap::Format::Rgb24);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) b.At(x, y) = static_cast<std::uint32_t>((x << 16) | (y << 8));
        return b;
    }

    test::TestFolder m_dir{"hd_anim_"};
    media::QtImageDecoder decoder;
    base::NullProgress progress;
};

TEST_F(AnimationFramesTest, SavedFileReadsBackWithItsDelayAndTitle) {
    struct Case {
        int delayMs;
        const char* description;
        int storedByte;
        int readBackMs;
        const char* readBackText;
    };
    for (const Case c : {Case{300, "Кот", 15, 300, "Кот"}, Case{1000, "", 50, 1000, "No Name"}, Case{100, "x", 5, 100, "x"}}) {
        AnimationFrames frames;
        frames.width = 20;
        frames.height = 10;
        frames.AddBitmap(Coordinates(20, 10));
        frames.AddBitmap(Coordinates(20, 10));
        frames.delayMs = c.delayMs;
        frames.description = c.description;
        ASSERT_EQ(frames.Save(Path("a.abm")), 0);
        std::ifstream in(Path("a.abm"), std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_EQ(bytes.size(), 53u + 2u * 20u * 10u * 2u);
        EXPECT_EQ(static_cast<std::uint8_t>(bytes[18]), c.storedByte);

        AnimationFrames opened;
        ASSERT_EQ(opened.Open(Path("a.abm")), 0);
        EXPECT_EQ(opened.delayMs, c.readBackMs);
        EXPECT_EQ(opened.description, c.readBackText);
        EXPECT_EQ(opened.SizeLabel(), "20x10x2");
    }
}

TEST_F(AnimationFramesTest, SizeChangeRescalesFromTheKeptSource) {
    ASSERT_TRUE(WriteBmp24(Path("p.bmp"), 100, 80, Coordinates(100, 80).pixels));
    AnimationFrames frames;  // 128 x 128
    ASSERT_EQ(frames.AddFile(Path("p.bmp"), &decoder, progress), 0);
    ASSERT_EQ(frames.Count(), 1);
    EXPECT_EQ(frames.Frames()[0].shown.width, 128);
    EXPECT_EQ(frames.Frames()[0].source.width, 100);
    frames.Apply(64, 64);
    const Bitmap& shown = frames.Frames()[0].shown;
    ASSERT_EQ(shown.width, 64);
    // Pixel (63, 63) comes from the source's (98, 78); from the 128-pixel copy it would be (99, 79).
    EXPECT_EQ(shown.At(63, 63), static_cast<std::uint32_t>((98 << 16) | (78 << 8)));
    EXPECT_EQ(frames.SizeLabel(), "64x64x1");
}

TEST_F(AnimationFramesTest, AddingAnAbmKeepsTheSizeAndTakesItsDelay) {
    std::vector<Bitmap> three(3, Coordinates(32, 32));
    const auto abm = media::BuildEditorAbm(three, 500, "Три");
    std::ofstream(Path("three.abm"), std::ios::binary).write(reinterpret_cast<const char*>(abm.data()), static_cast<std::streamsize>(abm.size()));
    AnimationFrames frames;
    frames.width = 64;
    frames.height = 48;
    frames.AddBitmap(Coordinates(64, 48));
    frames.AddBitmap(Coordinates(64, 48));
    ASSERT_EQ(frames.AddFile(Path("three.abm"), &decoder, progress), 0);
    EXPECT_EQ(frames.SizeLabel(), "64x48x5");
    EXPECT_EQ(frames.delayMs, 500);
    EXPECT_EQ(frames.description, "Три");
    EXPECT_EQ(frames.Frames()[4].shown.height, 48);
}

TEST_F(AnimationFramesTest, GifFramesAreComposedIntoWholePictures) {
    // Frame 0 fills the screen with colour 1; frames 1..3 each change one pixel, the rest transparent.
    std::vector<GifFrameSpec> specs;
    specs.push_back({0, 0, 4, 4, std::vector<std::uint8_t>(16, 1), -1, 10});
    for (int k = 1; k <= 3; ++k) specs.push_back({k, k, 1, 1, {2}, 0, 10});
    ASSERT_TRUE(WriteGif(Path("a.gif"), 4, 4, {0x000000, 0xFF0000, 0x00FF00, 0x0000FF}, specs));
    AnimationFrames frames;
    frames.width = 4;
    frames.height = 4;
    ASSERT_EQ(frames.AddFile(Path("a.gif"), &decoder, progress), 0);
    ASSERT_EQ(frames.Count(), 4);
    const Bitmap& last = frames.Frames()[3].shown;
    EXPECT_EQ(last.At(0, 0), 0xFF0000u);
    for (int k = 1; k <= 3; ++k) EXPECT_EQ(last.At(k, k), 0x00FF00u) << k;
    EXPECT_EQ(frames.Frames()[1].shown.At(2, 2), 0xFF0000u);  // not yet painted in frame 1
}

// Each GIF frame keeps its own delay when read. The ABM holds one delay for all frames: the one
// that plays the GIF about as long, and where that shows a frame for another time than its own,
// the change is told rather than made silently. The GIFs come from ImageMagick.
TEST_F(AnimationFramesTest, GifDelaysAreKeptOrTheChangeIsTold) {
    ASSERT_TRUE(WriteGifByImageMagick(Path("uneven.gif"), {10, 50, 20}));
    media::GifImage gif;
    ASSERT_TRUE(media::ReadGif(Path("uneven.gif"), gif));
    EXPECT_EQ(media::GifFrameDelays(gif), (std::vector<int>{100, 500, 200}));

    AnimationFrames frames;
    ASSERT_EQ(frames.AddFile(Path("uneven.gif"), &decoder, progress), 0);
    EXPECT_EQ(frames.Count(), 3);
    EXPECT_EQ(frames.delayMs, 300);  // 800 ms in all over three frames
    ASSERT_TRUE(frames.paceChange);
    EXPECT_EQ(frames.paceChange->shortestMs, 100);
    EXPECT_EQ(frames.paceChange->longestMs, 500);
    const std::string note = media::GifPaceNote(*frames.paceChange, false);
    EXPECT_NE(note.find("100 to 500 ms"), std::string::npos) << note;
    EXPECT_NE(note.find("shown for 300 ms"), std::string::npos) << note;

    // Too quick for the ABM's steps: told as well.
    ASSERT_TRUE(WriteGifByImageMagick(Path("quick.gif"), {4, 4}));
    ASSERT_EQ(frames.AddFile(Path("quick.gif"), &decoder, progress), 0);
    EXPECT_EQ(frames.delayMs, 100);
    ASSERT_TRUE(frames.paceChange);
    EXPECT_EQ(frames.paceChange->longestMs, 40);

    // A steady GIF at a pace the ABM holds goes as it is, with nothing to tell.
    ASSERT_TRUE(WriteGifByImageMagick(Path("steady.gif"), {20, 20}));
    ASSERT_EQ(frames.AddFile(Path("steady.gif"), &decoder, progress), 0);
    EXPECT_EQ(frames.delayMs, 200);
    EXPECT_FALSE(frames.paceChange);
    ASSERT_EQ(frames.Save(Path("out.abm")), 0);
    media::AbmHeader header;
    ASSERT_TRUE(media::ReadAbmHeader(Path("out.abm"), header));
    EXPECT_EQ(header.delayMs, 200);
}

TEST_F(AnimationFramesTest, RefusalsLeaveTheFramesAlone) {
    ASSERT_TRUE(WriteBmp24(Path("big.bmp"), 130, 130, std::vector<std::uint32_t>(130 * 130, 0x123456)));
    std::ofstream(Path("text.abm")) << "not a picture at all, just some text that is long enough to probe.......";
    AnimationFrames frames;
    frames.AddBitmap(Coordinates(128, 128));
    EXPECT_EQ(frames.AddFile(Path("big.bmp"), &decoder, progress), base::rc::kImageTooLarge);
    EXPECT_EQ(frames.AddFile(Path("text.abm"), &decoder, progress), base::rc::kUnsupportedImage);
    EXPECT_EQ(frames.Open(Path("text.abm")), base::rc::kFileFormat);
    EXPECT_EQ(frames.Count(), 1);
    EXPECT_EQ(frames.Save((m_dir / "no-such-folder" / "a.abm").string()), base::rc::kFileOpen);

    // The file counts frames in one byte: 256 would read back as none, so nothing is written.
    AnimationFrames many;
    many.width = many.height = 16;
    for (int i = 0; i < 256; ++i) many.AddBitmap(Coordinates(16, 16));
    std::ofstream(Path("old.abm")) << "the old file";
    EXPECT_EQ(many.Save(Path("old.abm")), base::rc::kImageTooLarge);
    std::ifstream old(Path("old.abm"));
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(old)), std::istreambuf_iterator<char>()), "the old file");
    many.Remove(0);
    EXPECT_EQ(many.Save(Path("old.abm")), 0);
    AnimationFrames back;
    ASSERT_EQ(back.Open(Path("old.abm")), 0);
    EXPECT_EQ(back.Count(), 255);
}

TEST_F(AnimationFramesTest, MovingAndRemoving) {
    AnimationFrames frames;
    for (int k = 0; k < 3; ++k) frames.AddBitmap(Bitmap(128, 128, Bitmap::Format::Rgb24, static_cast<std::uint32_t>(k)));
    EXPECT_TRUE(frames.Swap(0, 1));
    EXPECT_FALSE(frames.Swap(2, 3));
    frames.Remove(2);
    ASSERT_EQ(frames.Count(), 2);
    EXPECT_EQ(frames.Frames()[0].source.At(0, 0), 1u);
    EXPECT_EQ(frames.Frames()[1].source.At(0, 0), 0u);
}

}  // namespace
}  // namespace hd::test
