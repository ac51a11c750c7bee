// Detection, ABM readers and picture probes on files written byte by byte.
#include "media/AbmFile.h"
#include "media/MediaDetect.h"
#include "media/PicturePacker.h"
#include "media/qt/QtImageDecoder.h"
#include "support/PictureFiles.h"
#include "support/TestFolder.h"

#include <QImage>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <unistd.h>

namespace hd::media {
namespace {

namespace fs = std::filesystem;

// Every file a test writes goes under m_dir, so names such as "ok.abm" can repeat across tests.
// m_decoder is handed to the calls that take a decoder.
class MediaFiles : public ::testing::Test {
protected:

    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the path is used. Writing a std::string uses its own length, so embedded zero bytes such as
    // those in "MThd\0\0\0\6" reach the file.
    std::string Write(const std::string& name, const std::string& bytes) {
        const std::string path = (m_dir / name).string();
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    std::string Write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        return Write(name, std::string(bytes.begin(), bytes.end()));
    }
    // Only builds the path and creates nothing, which the missing-file cases rely on.
    std::string Path(const std::string& name) const { return (m_dir / name).string(); }

    // A phone ABM: header of 72 bytes with the fields given, then `frameBytes` bytes of frames.
    static std::string PhoneAbm(int w, int h, int frames, std::uint8_t delay, const std::u16string& description,
                                std::size_t frameBytes) {
        // Starts from 72 zero bytes, so every field not set below reads as zero. Width, height,
        // frame count and delay get one byte each, so only the low eight bits of each argument are
        // kept.
        std::string b(72, '\0');
        b[0] = static_cast<char>(w);
        b[2] = static_cast<char>(h);
        b[4] = 16;
        b[5] = 2;
        b[6] = static_cast<char>(frames);
        b[7] = static_cast<char>(delay);
        // The text goes in from byte 20 as UTF-16, low byte first, at most 17 units, so it ends by
        // byte 53 and never reaches the frames at 72.
        for (std::size_t i = 0; i < description.size() && i < 17; ++i) {
            b[20 + 2 * i] = static_cast<char>(description[i] & 0xff);
            b[21 + 2 * i] = static_cast<char>(description[i] >> 8);
        }
        // Frame bytes count up from 0, so a pixel read back tells where it sat. In a 2x2 file of
        // two frames the second frame starts 8 bytes in, so its first pixel is bytes 8 and 9, read
        // low byte first as 0x0908.
        for (std::size_t i = 0; i < frameBytes; ++i) b.push_back(static_cast<char>(i));
        return b;
    }

    test::TestFolder m_dir{"hd_media_"};
    QtImageDecoder m_decoder;
};

// A MIDI signature in a .txt file is still MIDI. Three bytes give a format error rather than no
// match, and a missing file gives an open error. DetectMediaKind returns kKindNone instead of an
// error code.
TEST_F(MediaFiles, MelodyKindIsTheSignatureWhateverTheExtension) {
    MediaKind kind = 0;
    EXPECT_EQ(DetectMelodyKind(Write("tune.txt", std::string("MThd\0\0\0\6", 8)), kind), 0);
    EXPECT_EQ(kind, kKindMidi);
    EXPECT_EQ(DetectMelodyKind(Write("a.mmf", std::string("MMMD\0\0\1\0", 8)), kind), 0);
    EXPECT_EQ(kind, kKindMmf);
    EXPECT_EQ(DetectMelodyKind(Write("short.mid", "MTh"), kind), base::rc::kFileFormat);
    EXPECT_EQ(DetectMelodyKind(Path("missing.mid"), kind), base::rc::kFileOpen);
    EXPECT_EQ(DetectMediaKind(Write("x.mid", std::string("MThd\0\0\0\6", 8)), &m_decoder), kKindMidi);
    EXPECT_EQ(DetectMediaKind(Write("junk.bin", std::string(200, 'x')), &m_decoder), kKindNone);
}

// PhoneAbm keeps only 17 of the 21 units, so every description slot is full with no zero after it.
// The reader must still stop there and give exactly those 17 letters.
TEST_F(MediaFiles, PhoneAbmDescriptionFillingAllUnitsIsCutAfter17) {
    const std::u16string text = u"Абвгдежзийклмнопрстуф";  // 21 units
    AbmHeader h;
    ASSERT_TRUE(ReadAbmHeader(Write("full.abm", PhoneAbm(2, 3, 4, 0xF6, text, 0)), h));
    EXPECT_EQ(h.form, kAbmPhone);
    EXPECT_EQ(h.width, 2);
    EXPECT_EQ(h.height, 3);
    EXPECT_EQ(h.frames, 4);
    EXPECT_EQ(h.delayMs, -200);  // the delay byte is signed
    EXPECT_EQ(h.description, "Абвгдежзийклмнопр");
    ASSERT_TRUE(ReadAbmHeader(Write("short.abm", PhoneAbm(2, 3, 1, 17, u"Hi", 0)), h));
    EXPECT_EQ(h.description, "Hi");
    EXPECT_EQ(h.delayMs, 300);
    // Fewer than 64 bytes is neither layout.
    EXPECT_FALSE(ReadAbmHeader(Write("tiny.abm", PhoneAbm(2, 3, 1, 17, u"", 0).substr(0, 63)), h));
}

// The editor layout is 53 header bytes, then two bytes per pixel per frame: 53 + 2 x 3 x 2 x 2 =
// 77. Byte 18 holds 15 for 300 ms, the same 20 ms step that the frame-list tests show with 1000
// stored as 50 and 100 as 5.
TEST_F(MediaFiles, EditorAbmRoundTripsFramesDelayAndDefaultName) {
    Bitmap a(3, 2, Bitmap::Format::Rgb24, 0xFF0000);
    Bitmap b(3, 2, Bitmap::Format::Rgb24, 0x00FF00);
    b.At(2, 1) = 0x0000FF;
    const auto bytes = BuildEditorAbm({a, b}, 300, "");
    ASSERT_EQ(bytes.size(), 53u + 2 * 3 * 2 * 2);
    EXPECT_EQ(bytes[18], 15);
    const std::string path = Write("ed.abm", bytes);
    AbmHeader h;
    ASSERT_TRUE(ReadAbmHeader(path, h));
    EXPECT_EQ(h.form, kAbmEditor);
    EXPECT_EQ(h.description, "No Name");
    EXPECT_EQ(h.delayMs, 300);
    AbmFrames frames;
    ASSERT_EQ(LoadAbmFrames(path, frames), 0);
    ASSERT_EQ(frames.frames.size(), 2u);
    // Frames come back as 16-bit RGB565 values, not the 24-bit colours given, so pure red reads as
    // 0xF800.
    EXPECT_EQ(frames.frames[1].At(2, 1), Rgb565(0x0000FF));
    EXPECT_EQ(frames.frames[1].At(0, 0), Rgb565(0x00FF00));
    EXPECT_EQ(frames.frames[0].At(1, 1), 0xF800u);
}

// Two 2x2 frames at two bytes per pixel need 16 bytes after the 72-byte header. One byte fewer is
// a format error.
TEST_F(MediaFiles, AbmShorterThanItsFramesIsRejected) {
    AbmFrames frames;
    EXPECT_EQ(LoadAbmFrames(Write("ok.abm", PhoneAbm(2, 2, 2, 10, u"x", 16)), frames), 0);
    ASSERT_EQ(frames.frames.size(), 2u);
    EXPECT_EQ(frames.frames[1].At(0, 0), 0x0908u);  // second frame starts at 72 + 8
    EXPECT_EQ(LoadAbmFrames(Write("cut.abm", PhoneAbm(2, 2, 2, 10, u"x", 15)), frames), base::rc::kFileFormat);
    // frames still held the two frames of the first load, so a refused load must empty them.
    EXPECT_TRUE(frames.frames.empty());
    EXPECT_EQ(LoadAbmFrames(Path("none.abm"), frames), base::rc::kFileOpen);
}

TEST_F(MediaFiles, ProbeSizeEdges) {
    struct Case {
        const char* name;
        int w, h;
        base::ResultCode result;
    };
    // 128 on a side passes; 129 either way is refused. Even then the probe fills kind and width,
    // and detection still calls the file a BMP.
    for (const Case c : {Case{"128x128", 128, 128, 0}, Case{"129x10", 129, 10, base::rc::kImageTooLarge},
                         Case{"10x129", 10, 129, base::rc::kImageTooLarge}}) {
        SCOPED_TRACE(c.name);
        const std::string path = Path(std::string(c.name) + ".bmp");
        ASSERT_TRUE(test::WriteBmp24(path, c.w, c.h, std::vector<std::uint32_t>(static_cast<std::size_t>(c.w * c.h), 0x102030)));
        PictureProbe probe;
        EXPECT_EQ(ProbePicture(path, &m_decoder, probe), c.result);
        EXPECT_EQ(probe.kind, kKindBmp);
        EXPECT_EQ(probe.width, c.w);
        EXPECT_EQ(DetectMediaKind(path, &m_decoder), kKindBmp);
    }
    // Small frames on a logical screen 200 wide: the screen counts.
    const std::string gif = Path("wide.gif");
    // The frame is 2x2, but the logical screen is 200x20, and the screen is what gets judged. The
    // frame's last field, 10, is in hundredths of a second as GIF delays are, hence the 100 ms
    // below.
    ASSERT_TRUE(test::WriteGif(gif, 200, 20, {0x000000, 0xFFFFFF}, {{0, 0, 2, 2, {0, 1, 1, 0}, -1, 10}}));
    PictureProbe probe;
    EXPECT_EQ(ProbePicture(gif, &m_decoder, probe), base::rc::kImageTooLarge);
    EXPECT_EQ(probe.kind, kKindGif);
    EXPECT_EQ(probe.width, 200);
    EXPECT_EQ(probe.frames, 1);
    EXPECT_EQ(probe.delayMs, 100);
    // The probe still held the GIF's fields, so a refusal has to reset kind to kKindNone.
    EXPECT_EQ(ProbePicture(Write("noise.bin", std::string(300, '\x55')), &m_decoder, probe), base::rc::kUnsupportedImage);
    EXPECT_EQ(probe.kind, kKindNone);
    // Unlike the BMP and the GIF, a phone ABM claiming width 200 is not refused: the probe returns
    // 0 and reads the description.
    EXPECT_EQ(ProbePicture(Write("p.abm", PhoneAbm(200, 2, 0, 5, u"big", 0)), &m_decoder, probe), 0);
    EXPECT_EQ(probe.kind, kKindAbm);
    EXPECT_EQ(probe.description, "big");
}

TEST_F(MediaFiles, JpegIsRecognisedAfterBmpAndGif) {
    // An ImageMagick-free JPEG: the Qt writer makes one, the probe must read it back as 106.
    const std::string path = Path("p.jpg");
    QImage image(20, 10, QImage::Format_RGB32);
    image.fill(Qt::red);
    // QImage::save returns false when Qt has no JPEG writer, and the test then stops here.
    ASSERT_TRUE(image.save(QString::fromStdString(path), "jpeg"));
    PictureProbe probe;
    EXPECT_EQ(ProbePicture(path, &m_decoder, probe), 0);
    EXPECT_EQ(probe.kind, kKindJpeg);
    EXPECT_EQ(probe.height, 10);
    // Without the Qt layer a BMP or JPEG is not recognised at all.
    EXPECT_EQ(ProbePicture(path, nullptr, probe), base::rc::kUnsupportedImage);
}

// The first frame covers the 4x2 screen and has its last pixel in the transparent index 2. The
// second frame is 2x1 at (2,1) with index 0 transparent, so it leaves red at (2,1) and paints only
// (3,1).
TEST_F(MediaFiles, GifFromFileIsPackedWithOffsetsAndTransparency) {
    const std::string path = Path("anim.gif");
    // Palette: 0 black (transparent in frame 2), 1 red, 2 green (transparent), 3 blue.
    ASSERT_TRUE(test::WriteGif(path, 4, 2, {0x000000, 0xFF0000, 0x00FF00, 0x0000FF},
                               {{0, 0, 4, 2, {1, 1, 1, 1, 1, 1, 1, 2}, 2, 10}, {2, 1, 2, 1, {0, 3}, 0, 10}}));
    GifImage gif;
    ASSERT_TRUE(ReadGif(path, gif));
    ASSERT_EQ(gif.frames.size(), 2u);
    EXPECT_EQ(gif.frames[1].left, 2);
    EXPECT_EQ(gif.frames[1].top, 1);
    ASSERT_TRUE(gif.transparent.has_value());
    const auto out = PackGifAnimation(gif);
    // Second record: red everywhere but the last pixel, which frame 2 painted blue.
    const std::vector<std::uint8_t> second = {4, 2, 255, 2, 1, 12, 0, 0, 0, 9, 3, 0x01, 0x00, 0x00, 0xF8, 0x1F, 0x00,
                                              0xC7, 1, 0xC1, 2};
    // The 21 bytes are a 9-byte head, then a palette of three (slot zero, red 0xF800, blue
    // 0x001F), then 0xC7 1 for seven of index 1 and 0xC1 2 for one of index 2. Byte 5 holds 12,
    // the length after the head.
    ASSERT_GE(out.size(), second.size());
    EXPECT_EQ(std::vector<std::uint8_t>(out.end() - static_cast<long>(second.size()), out.end()), second);

    // The same bytes from memory give the same picture; a cut file keeps the frames before the cut.
    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    GifImage fromMemory;
    ASSERT_TRUE(ReadGifBytes(bytes, fromMemory));
    EXPECT_EQ(PackGifAnimation(fromMemory), out);
    GifImage cut;
    // Dropping the last 12 bytes cuts into the second frame, so the read keeps only the first. Ten
    // bytes are fewer than the 13 of a GIF header plus logical screen descriptor, so that read
    // fails.
    ASSERT_TRUE(ReadGifBytes(std::span(bytes).first(bytes.size() - 12), cut));
    EXPECT_EQ(cut.frames.size(), 1u);
    EXPECT_FALSE(ReadGifBytes(std::span(bytes).first(10), cut));
}

TEST_F(MediaFiles, GifInterlacedRowsLandInPlaceAndHugeClaimsAreRefused) {
    const std::string path = Path("interlaced.gif");
    std::vector<std::uint8_t> rows;
    // Each row is index y % 4 then 0, so a row's first pixel tells which row it is.
    for (int y = 0; y < 11; ++y) rows.insert(rows.end(), {static_cast<std::uint8_t>(y % 4), 0});
    test::GifFrameSpec frame{0, 0, 2, 11, rows, -1, 10};
    frame.interlaced = true;
    // With interlacing, GIF stores rows in four passes: 0 and 8, then 4, then 2, 6 and 10, then
    // the odd rows. Eleven rows fill every pass, and the reader must put each row back in its
    // place.
    ASSERT_TRUE(test::WriteGif(path, 2, 11, {0x000000, 0xFF0000, 0x00FF00, 0x0000FF}, {frame}));
    GifImage gif;
    ASSERT_TRUE(ReadGif(path, gif));
    ASSERT_EQ(gif.frames.size(), 1u);
    const std::uint32_t colours[] = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF};
    for (int y = 0; y < 11; ++y) EXPECT_EQ(gif.frames[0].bitmap.At(0, y), colours[y % 4]) << "row " << y;

    // A few header bytes can claim 65535 x 65535: refused before anything that size is allocated.
    auto header = [](int sw, int sh, int fw, int fh) {
        // 26 bytes in GIF layout: signature, then screen width and height low byte first, and no
        // global colour table. Then one image descriptor at 0,0 with the frame's size, LZW code
        // size 2, an empty data block and the trailer.
        std::vector<std::uint8_t> b = {'G', 'I', 'F', '8', '9', 'a', static_cast<std::uint8_t>(sw), static_cast<std::uint8_t>(sw >> 8),
                                       static_cast<std::uint8_t>(sh), static_cast<std::uint8_t>(sh >> 8), 0, 0, 0,
                                       0x2C, 0, 0, 0, 0, static_cast<std::uint8_t>(fw), static_cast<std::uint8_t>(fw >> 8),
                                       static_cast<std::uint8_t>(fh), static_cast<std::uint8_t>(fh >> 8), 0, 2, 0, 0x3B};
        return b;
    };
    EXPECT_FALSE(ReadGifBytes(header(65535, 65535, 1, 1), gif));
    EXPECT_FALSE(ReadGifBytes(header(1, 1, 65535, 65535), gif));
    // gif held the interlaced frame before this, so a refused read must leave no frames behind.
    EXPECT_TRUE(gif.frames.empty());
}

}  // namespace
}  // namespace hd::media
