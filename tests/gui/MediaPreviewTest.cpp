// The media preview and the animation editor as real widgets on the offscreen platform. With
// HD_SCREENSHOT_DIR set, the tests also leave pictures of both windows there.
#include "base/IniFile.h"
#include "media/AbmFile.h"
#include "media/ui/TAniEditor.h"
#include "media/ui/TMediaPreview.h"
#include "support/FakeSynthLibrary.h"
#include "support/PictureFiles.h"

#include <QAction>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <fstream>

namespace hd::test {
namespace {

using media::ui::TAniEditor;
using media::ui::TMediaPreview;

// Saves a grab of the widget only when HD_SCREENSHOT_DIR is set and not empty, so the tests run
// the same without it; the name is joined to the directory with a plain "/", and the result of
// save() is not checked.
void Keep(QWidget& widget, const char* name) {
    const QByteArray dir = qgetenv("HD_SCREENSHOT_DIR");
    if (!dir.isEmpty()) widget.grab().save(QString::fromLocal8Bit(dir) + "/" + name);
}

// A GIF of `frames` frames on a 40 x 30 screen: a red ground, then a green square moving along.
std::string WriteMovingGif(const QString& path, int frames) {
    std::vector<GifFrameSpec> specs;
    // The first frame covers the whole 40 x 30 screen, 1200 pixels all of index 1 (red).
    specs.push_back({0, 0, 40, 30, std::vector<std::uint8_t>(40 * 30, 1), -1, 10});
    // Frame k is an 8 x 8 green square at x = k * 8, y = 10, so for four frames the last one, k =
    // 3, spans x 24 to 31 and stays inside the 40-pixel width.
    for (int k = 1; k < frames; ++k) specs.push_back({k * 8, 10, 8, 8, std::vector<std::uint8_t>(64, 2), 0, 10});
    WriteGif(path.toStdString(), 40, 30, {0x000000, 0xD02020, 0x20B040, 0x2040D0}, specs);
    return path.toStdString();
}

class MediaPreviewTest : public ::testing::Test {
protected:
    // FakeSynth keeps its state in static members such as FakeSynth::calls, so it is reset before
    // each test to keep one test's recorded calls and tables out of the next.
    void SetUp() override { FakeSynth::Reset(); }
    QString Path(const char* name) const { return dir.filePath(name); }

    // gtest builds a fresh fixture for each test, so every test writes into its own temporary
    // directory, removed when the fixture is destroyed.
    QTemporaryDir dir;
    base::BuiltInTexts texts;
    // Constructed with true, the scripted prompter answers Yes to every question, which the delete
    // test relies on; every message it shows is recorded in `shown`.
    base::ScriptedPrompter prompter{true};
    FakeSynthLoader libraries;
};

// A directory handset takes PNG pictures; they are shown, not read as JPEG and refused.
TEST_F(MediaPreviewTest, PngOfADirectoryHandsetIsShown) {
    TMediaPreview preview(texts, prompter, libraries);
    preview.show();
    QImage png(30, 20, QImage::Format_RGB32);
    png.fill(QColor(0, 0, 255));
    ASSERT_TRUE(png.save(Path("blue.png"), "PNG"));
    // The copy keeps the PNG bytes under a .jpg name, so the loop checks that the picture is
    // recognised by its contents rather than refused for not being a JPEG.
    ASSERT_TRUE(QFile::copy(Path("blue.png"), Path("named.jpg")));
    for (const char* name : {"blue.png", "named.jpg"}) {
        SCOPED_TRACE(name);
        ASSERT_EQ(preview.ShowFile(Path(name), media::kKindDirPicture), 0);
        // The streamed message is only built when the expectation fails, that is when `shown` is
        // not empty, so front() is reached only when an entry exists.
        EXPECT_TRUE(prompter.shown.empty()) << prompter.shown.front().text;
        EXPECT_EQ(preview.findChild<QLabel*>("lbSize")->text(), "30x20");
        // Pixel (5, 5) lies inside the 30 x 20 picture and must still be the fill colour.
        EXPECT_EQ(preview.ShownPicture().pixel(5, 5), QColor(0, 0, 255).rgb());
    }
}

TEST_F(MediaPreviewTest, GifsShowTheirSizeAndAnimateOnlyWithSeveralFrames) {
    TMediaPreview preview(texts, prompter, libraries);
    preview.show();
    auto* size = preview.findChild<QLabel*>("lbSize");
    WriteMovingGif(Path("one.gif"), 1);
    ASSERT_EQ(preview.ShowFile(Path("one.gif"), media::kKindGif), 0);
    EXPECT_EQ(size->text(), "40x30");
    // A one-frame GIF gets no frame count in the size label; with four frames the label becomes
    // "40x30x4".
    EXPECT_EQ(preview.FrameCount(), 1);
    // Shown through 16-bit colour, as the phone shows it.
    EXPECT_EQ(preview.ShownPicture().format(), QImage::Format_RGB16);

    WriteMovingGif(Path("four.gif"), 4);
    ASSERT_EQ(preview.ShowFile(Path("four.gif"), media::kKindGif), 0);
    EXPECT_EQ(size->text(), "40x30x4");
    // At 100 ms per frame, frame 2 comes about 200 ms after the start, well inside the 2000 ms
    // wait, which shows the animation is running.
    EXPECT_TRUE(QTest::qWaitFor([&] { return preview.CurrentFrame() == 2; }, 2000));
    Keep(preview, "media-preview.png");
    EXPECT_TRUE(preview.findChild<QPushButton*>("btnEditor")->isVisible());
    // A picture has no play button; it appears only for a melody, as in the SMAF test.
    EXPECT_FALSE(preview.findChild<QToolButton*>("tbPlay")->isVisible());
}

// Each GIF frame stays for its own delay (a GIF written by ImageMagick, 100, 500, 200 ms).
TEST_F(MediaPreviewTest, GifFramesStayForTheirOwnDelays) {
    TMediaPreview preview(texts, prompter, libraries);
    preview.show();
    ASSERT_TRUE(WriteGifByImageMagick(Path("uneven.gif").toStdString(), {10, 50, 20}));
    ASSERT_EQ(preview.ShowFile(Path("uneven.gif"), media::kKindGif), 0);
    ASSERT_EQ(preview.FrameCount(), 3);
    // The frames are awaited in order; the 3000 ms limit covers a whole 800 ms cycle of 100 + 500
    // + 200 ms, so a frame missed once is caught on the next cycle.
    for (const auto& [frame, delay] : {std::pair{0, 100}, std::pair{1, 500}, std::pair{2, 200}}) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return preview.CurrentFrame() == frame; }, 3000)) << frame;
        EXPECT_EQ(preview.CurrentDelayMs(), delay) << frame;
    }
}

TEST_F(MediaPreviewTest, TheSameFileTwiceDoesNothing) {
    // Only the "BM" start makes this look like a BMP; the rest cannot be decoded, so showing it
    // raises an error box.
    std::ofstream(Path("broken.bmp").toStdString()) << "BM not really";
    TMediaPreview preview(texts, prompter, libraries);
    preview.ShowFile(Path("broken.bmp"), media::kKindBmp);
    preview.ShowFile(Path("broken.bmp"), media::kKindBmp);
    // The second ShowFile with the same path must not load the file again, or a second error box
    // would be added.
    EXPECT_EQ(prompter.shown.size(), 1u);  // one error box, not two
}

TEST_F(MediaPreviewTest, SmafPauseThenPlayResumes) {
    libraries.libraries["ma3syn.dll"] = FakeSynth::kPlainTable;
    std::ofstream(Path("a.mmf").toStdString(), std::ios::binary) << "MMMD\x00\x00\x00\x10 melody";
    TMediaPreview preview(texts, prompter, libraries);
    preview.show();
    ASSERT_EQ(preview.ShowFile(Path("a.mmf"), media::kKindMmf), 0);
    EXPECT_TRUE(preview.findChild<QToolButton*>("tbPlay")->isVisible());
    EXPECT_TRUE(preview.findChild<QLabel*>("lbSize")->text().isEmpty());
    preview.PlayCommand();
    ASSERT_TRUE(preview.MelodyPlaying());
    EXPECT_TRUE(preview.findChild<QToolButton*>("tbPause")->isEnabled());
    preview.PauseCommand();
    // Cleared after the pause so that only the calls made by resuming are compared.
    FakeSynth::calls.clear();
    preview.PlayCommand();
    EXPECT_TRUE(preview.MelodyPlaying());
    // Resuming must produce exactly these three synth calls in this order.
    EXPECT_EQ(FakeSynth::calls, (std::vector<std::string>{"Start(1,1,1,0)", "Control(1,1,6,-1,0)", "Control(1,1,4,-1,0)"}));
}

TEST_F(MediaPreviewTest, SmafWithoutALibrarySaysSoAtEachAttempt) {
    std::ofstream(Path("a.mmf").toStdString(), std::ios::binary) << "MMMD melody";
    TMediaPreview preview(texts, prompter, libraries);
    preview.ShowFile(Path("a.mmf"), media::kKindMmf);
    preview.PlayCommand();
    preview.PlayCommand();
    // With no library registered, both play attempts fail; the library error sits at positions 1
    // and 3, so it is repeated on every attempt rather than shown once.
    ASSERT_EQ(prompter.shown.size(), 4u);
    EXPECT_EQ(prompter.shown[1].text, "Ошибка инициализации библиотеки ms3syn.dll или M5_EmuSmw5.dll");
    EXPECT_EQ(prompter.shown[3].text, prompter.shown[1].text);
    EXPECT_FALSE(preview.MelodyPlaying());
}

TEST_F(MediaPreviewTest, CollapsesWhenDockedAndCloses) {
    QWidget host;
    // The host owns the preview through Qt parenting and deletes it, which is why it is created
    // with new.
    auto* preview = new TMediaPreview(texts, prompter, libraries, &host);
    preview->SetDocked(true);
    const int width = preview->width();
    // Docked, close() collapses the preview to a narrower width; Expand() gives back exactly the
    // width it had before.
    preview->close();
    EXPECT_TRUE(preview->Collapsed());
    EXPECT_LT(preview->width(), width);
    preview->Expand();
    EXPECT_EQ(preview->width(), width);
}

class AniEditorTest : public MediaPreviewTest {
protected:
    // Answers each file dialog with the next path given.
    TAniEditor::FileChooser Chooser() {
        // The dialog's arguments are ignored; each call takes the next queued path, and an empty
        // QString once the queue is used up. The lambda captures this, so the fixture must outlive
        // the editor holding it.
        return [this](bool, const QString&, const QString&) {
            return chosen.empty() ? QString() : chosen.takeFirst();
        };
    }
    QStringList chosen;
    base::IniFile settings;
    base::NullProgress progress;
};

// Adding a picture keeps the title and delay the user typed; only a file that brings its own
// replaces them (a GIF its delay, an ABM both).
TEST_F(AniEditorTest, AddingAPictureKeepsWhatTheUserTyped) {
    TAniEditor editor(texts, prompter, settings, Chooser(), progress);
    auto* delay = editor.findChild<QSpinBox*>("seDelay");
    auto* title = editor.findChild<QLineEdit*>("edDescription");
    ASSERT_TRUE(WriteBmp24(Path("p.bmp").toStdString(), 10, 10, std::vector<std::uint32_t>(100, 0x2040D0)));
    // Three 2 x 2 frames of two colours, each with a delay of 45 hundredths, that is 450 ms.
    std::vector<GifFrameSpec> slow(3, GifFrameSpec{0, 0, 2, 2, {0, 1, 1, 0}, -1, 45});
    ASSERT_TRUE(WriteGif(Path("slow.gif").toStdString(), 2, 2, {0x000000, 0xFFFFFF}, slow));

    delay->setValue(700);
    title->setText("Mine");
    chosen = {Path("p.bmp")};
    editor.AddPictureCommand();
    // A BMP carries no delay or title of its own, so the typed 700 and "Mine" stay.
    EXPECT_EQ(delay->value(), 700);
    EXPECT_EQ(title->text(), "Mine");
    chosen = {Path("slow.gif")};
    editor.AddPictureCommand();
    // 450 ms is no step of the ABM's delay: the nearest one is taken, and the user told.
    EXPECT_EQ(delay->value(), 500);
    ASSERT_FALSE(prompter.shown.empty());
    EXPECT_NE(prompter.shown.back().text.find("450"), std::string::npos) << prompter.shown.back().text;
    EXPECT_EQ(title->text(), "Mine");
    // One frame from the BMP plus three from the GIF makes 4.
    EXPECT_EQ(editor.Frames().Count(), 4);
}

TEST_F(AniEditorTest, AddMoveDeleteAndSave) {
    TAniEditor editor(texts, prompter, settings, Chooser(), progress);
    editor.show();
    auto* size = editor.findChild<QLabel*>("lbSize");
    auto action = [&](const char* name) { return editor.findChild<QAction*>(name); };
    // With no frames yet, there is nothing to save or delete.
    EXPECT_FALSE(action("tbSave")->isEnabled());
    EXPECT_FALSE(action("tbDelete")->isEnabled());

    std::vector<std::uint32_t> blue(100 * 80, 0x2040D0);
    ASSERT_TRUE(WriteBmp24(Path("p.bmp").toStdString(), 100, 80, blue));
    // Both answers are queued for the two AddPictureCommand calls; four.gif is written before the
    // second call reads it.
    chosen = {Path("p.bmp"), Path("four.gif")};
    WriteMovingGif(Path("four.gif"), 4);
    editor.AddPictureCommand();
    // The 100 x 80 BMP is counted at the animation's size of 128 x 128, not at its own size; the
    // third number is the frame count.
    EXPECT_EQ(size->text(), "128x128x1");
    editor.AddPictureCommand();
    // The four GIF frames join the BMP, 1 + 4 = 5, and the last frame added, index 4, is selected.
    EXPECT_EQ(size->text(), "128x128x5");
    EXPECT_EQ(editor.Selected(), 4);
    EXPECT_TRUE(action("tbSave")->isEnabled());
    EXPECT_TRUE(action("tbMoveLeft")->isEnabled());
    // The selection is the last frame, so it can move left but not right.
    EXPECT_FALSE(action("tbMoveRight")->isEnabled());
    Keep(editor, "animation-editor.png");

    editor.SelectFrame(0);
    editor.MoveCommand(1);
    EXPECT_EQ(editor.Selected(), 1);
    // The frame at index 1 now has a 100-pixel-wide source, so it is the BMP that moved right, one
    // place.
    EXPECT_EQ(editor.Frames().Frames()[1].source.width, 100);
    editor.DeleteCommand();  // asks; the scripted answer is Yes
    EXPECT_EQ(prompter.shown.back().text, "Удалить выбранный рисунок?");
    EXPECT_EQ(size->text(), "128x128x4");
    // Deleting the frame at index 1 leaves four frames, and the selection goes to index 0.
    EXPECT_EQ(editor.Selected(), 0);

    editor.findChild<QSpinBox*>("seWidth")->setValue(64);
    editor.findChild<QSpinBox*>("seHeight")->setValue(32);
    editor.findChild<QSpinBox*>("seDelay")->setValue(1000);
    // The typed size and delay reach the frames only through ApplyCommand, after which the label
    // shows 64x32x4.
    editor.ApplyCommand();
    EXPECT_EQ(size->text(), "64x32x4");
    chosen = {Path("out.abm")};
    editor.SaveCommand();
    media::AbmHeader header;
    ASSERT_TRUE(media::ReadAbmHeader(Path("out.abm").toStdString(), header));
    EXPECT_EQ(header.width, 64);
    EXPECT_EQ(header.frames, 4);
    EXPECT_EQ(header.delayMs, 1000);
    // The title field was never filled in this test, so the saved description is "No Name".
    EXPECT_EQ(header.description, "No Name");

    editor.accept();
    // accept() stores the last width and the directory of the last save, here the temporary
    // directory that holds out.abm.
    EXPECT_EQ(settings.ReadInteger("AniEditor", "LastWidth", 0), 64);
    EXPECT_EQ(settings.ReadString("AniEditor", "LastSaveDir", ""), dir.path().toStdString());
}

TEST_F(AniEditorTest, OpenRefusesWhatIsNoAnimation) {
    // A hundred 'x' bytes under an .abm name: the extension alone must not make it an animation.
    std::ofstream(Path("x.abm").toStdString()) << std::string(100, 'x');
    chosen = {Path("x.abm")};
    TAniEditor editor(texts, prompter, settings, Chooser(), progress);
    editor.OpenCommand();
    ASSERT_EQ(prompter.shown.size(), 1u);
    EXPECT_EQ(prompter.shown[0].text, "Неверный формат файла '" + Path("x.abm").toStdString() + "'");
    // After the refusal, the editor still holds no frames.
    EXPECT_EQ(editor.Frames().Count(), 0);
}

}  // namespace
}  // namespace hd::test
