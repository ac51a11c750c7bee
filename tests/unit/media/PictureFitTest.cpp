// Making any picture one a handset shows: the size plan and the kinds written.
#include "media/AbmFile.h"
#include "media/qt/PictureFit.h"
#include "support/PictureFiles.h"
#include "support/TestFolder.h"

#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace hd::test {
namespace {

using media::FitPlan;

TEST(PictureFit, PlanScalesDownToCoverTheBoxThenCrops) {
    struct Case {
        int width, height;
        FitPlan expected;
    };
    const Case cases[] = {
        {100, 80, {100, 80, 100, 80}},      // fits: untouched
        {128, 128, {128, 128, 128, 128}},   // exactly the box
        {300, 200, {192, 128, 128, 128}},   // wide: scaled to the box's height, sides cropped
        {200, 400, {128, 256, 128, 128}},   // tall: scaled to the box's width, top and bottom cropped
        {200, 100, {200, 100, 128, 100}},   // only too wide: never scaled up, cropped
        {4000, 3000, {171, 128, 128, 128}}, // a photo
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        const FitPlan plan = media::PlanFit(c.width, c.height, 128, 128);
        EXPECT_EQ(plan.scaledWidth, c.expected.scaledWidth);
        EXPECT_EQ(plan.scaledHeight, c.expected.scaledHeight);
        EXPECT_EQ(plan.width, c.expected.width);
        EXPECT_EQ(plan.height, c.expected.height);
    }
}

class PictureFitFiles : public ::testing::Test {
protected:
    void SetUp() override { std::filesystem::create_directories(m_dir / "work"); }
    std::string Path(const char* name) const { return (m_dir / name).string(); }
    test::TestFolder m_dir{"hd_fit_"};
};

TEST_F(PictureFitFiles, PicturesBecomeAKindTheFolderTakes) {
    QImage photo(400, 300, QImage::Format_RGB32);
    photo.fill(QColor(200, 10, 10));
    ASSERT_TRUE(photo.save(QString::fromStdString(Path("photo.png")), "PNG"));
    media::FittedPicture out;
    auto takes = [](std::initializer_list<media::MediaKind> kinds) {
        return [kinds](media::MediaKind kind) { return std::find(kinds.begin(), kinds.end(), kind) != kinds.end(); };
    };
    // A slot handset's kinds: written as BMP at the screen's size.
    ASSERT_EQ(media::FitPicture(Path("photo.png"), 128, 128, takes({110, 99, 106, 112}), m_dir / "work", out), 0);
    EXPECT_TRUE(out.converted);
    EXPECT_EQ(out.kind, media::kKindBmp);
    QImage written(QString::fromStdString(out.path));
    EXPECT_EQ(written.size(), QSize(128, 128));
    EXPECT_EQ(QColor(written.pixel(64, 64)), QColor(200, 10, 10));
    // A folder of JPEG pictures only.
    ASSERT_EQ(media::FitPicture(Path("photo.png"), 128, 128, takes({106}), m_dir / "work", out), 0);
    EXPECT_EQ(out.kind, media::kKindJpeg);
    EXPECT_EQ(QImage(QString::fromStdString(out.path)).size(), QSize(128, 128));
    // Nothing it could become: refused.
    EXPECT_EQ(media::FitPicture(Path("photo.png"), 128, 128, takes({302}), m_dir / "work", out),
              base::rc::kUnsupportedImage);

    // A small BMP that is taken goes as it is.
    ASSERT_TRUE(WriteBmp24(Path("small.bmp"), 10, 10, std::vector<std::uint32_t>(100, 0x00FF00)));
    ASSERT_EQ(media::FitPicture(Path("small.bmp"), 128, 128, takes({112}), m_dir / "work", out), 0);
    EXPECT_FALSE(out.converted);
    EXPECT_EQ(out.path, Path("small.bmp"));
}

// An animated GIF too large for the screen becomes an ABM of scaled frames where ABM is taken,
// with the GIF's delay.
TEST_F(PictureFitFiles, LargeAnimatedGifBecomesAnAbm) {
    std::vector<GifFrameSpec> frames(3, GifFrameSpec{0, 0, 200, 200, std::vector<std::uint8_t>(200 * 200, 1), -1, 40});
    ASSERT_TRUE(WriteGif(Path("big.gif"), 200, 200, {0x000000, 0x3366CC}, frames));
    media::FittedPicture out;
    auto abm = [](media::MediaKind kind) { return kind == media::kKindAbm || kind == media::kKindGif; };
    ASSERT_EQ(media::FitPicture(Path("big.gif"), 128, 128, abm, m_dir / "work", out), 0);
    EXPECT_EQ(out.kind, media::kKindAbm);
    media::AbmHeader header;
    ASSERT_TRUE(media::ReadAbmHeader(out.path, header));
    EXPECT_EQ(header.width, 128);
    EXPECT_EQ(header.frames, 3);
    EXPECT_EQ(header.delayMs, 400);
}

// A GIF made into an ABM for a folder that takes no GIF: one delay for all frames, the change
// from the GIF's own delays told in the result; more frames than the ABM counts are refused.
TEST_F(PictureFitFiles, GifPaceChangesAreToldAndTooManyFramesRefused) {
    ASSERT_TRUE(WriteGifByImageMagick(Path("uneven.gif"), {10, 50, 20}));
    auto abmOnly = [](media::MediaKind kind) { return kind == media::kKindAbm; };
    media::FittedPicture out;
    ASSERT_EQ(media::FitPicture(Path("uneven.gif"), 128, 128, abmOnly, m_dir / "work", out), 0);
    EXPECT_EQ(out.kind, media::kKindAbm);
    EXPECT_EQ(out.delayMs, 300);
    ASSERT_TRUE(out.paceChange);
    EXPECT_EQ(out.paceChange->longestMs, 500);
    media::AbmHeader header;
    ASSERT_TRUE(media::ReadAbmHeader(out.path, header));
    EXPECT_EQ(header.frames, 3);
    EXPECT_EQ(header.delayMs, 300);

    std::vector<GifFrameSpec> many(256, GifFrameSpec{0, 0, 1, 1, {1}, -1, 10});
    for (std::size_t i = 0; i < many.size(); ++i) many[i].indices = {static_cast<std::uint8_t>(i % 2)};
    ASSERT_TRUE(WriteGif(Path("many.gif"), 1, 1, {0x000000, 0xFFFFFF}, many));
    EXPECT_EQ(media::FitPicture(Path("many.gif"), 128, 128, abmOnly, m_dir / "work", out),
              base::rc::kImageTooLarge);
}

}  // namespace
}  // namespace hd::test
