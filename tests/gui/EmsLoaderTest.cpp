// The EMS picture / operator logo loader and the composer's EMS tab, against the simulated phone.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>

#include "app/MessagesHost.h"
#include "app/PhonebookHost.h"
#include "app/THandsetDeskForm.h"
#include "gui/MessagesWindow.h"
#include "messages/EmsBuilder.h"
#include "messages/ui/TEMSLoader.h"
#include "messages/ui/TEmsView.h"
#include "messages/ui/TSMSEditor.h"
#include "support/PictureFiles.h"
#include "support/SimProcess.h"
#include "text/TextRoutines.h"

namespace hd::app {
namespace {

using messages::ui::TEMSLoader;
using messages::ui::TEmsView;

// Starts the simulated phone with an empty ME message list. The simulator also gets a sent-message
// log inside the temporary folder, which the logo test reads.
class EmsLoaderTest : public test::MessagesWindowTest {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        sentLog = dir.filePath("sent.log").toStdString();
        Start({{"messages", {{"sentLog", sentLog}, {"ME", {{"items", nlohmann::json::array()}}}}}});
    }

    // The callback plays the number prompt. It fills in the fixed number and reports success only
    // when one was given.
    std::unique_ptr<TEMSLoader> Loader(const QString& number = {}) {
        return std::make_unique<TEMSLoader>(messages->Context(), decoder, [number](QString& n) {
            n = number;
            return !number.isEmpty();
        });
    }
    // A picture with a black frame and a grey (100, 100, 100) inside.
    QString GreyPicture(const char* name, int width, int height) {
        // Every pixel starts grey (0x646464), and then only the first and last rows are set to
        // black.
        std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width * height), 0x646464);
        for (int x = 0; x < width; ++x)
            pixels[static_cast<std::size_t>(x)] = pixels[static_cast<std::size_t>((height - 1) * width + x)] =
                0;
        const QString path = dir.filePath(name);
        EXPECT_TRUE(test::WriteBmp24(path.toStdString(), width, height, pixels));
        return path;
    }
    // Returns an empty string when no message has been shown yet.
    std::string LastShown() const {
        return prompter.shown.empty() ? std::string() : prompter.shown.back().text;
    }

    std::string sentLog;
    media::QtImageDecoder decoder;
};

TEST_F(EmsLoaderTest, EnablingRulesThresholdAndSettings) {
    auto loader = Loader();
    auto* load = loader->findChild<QPushButton*>("btnLoad");
    auto* slider = loader->findChild<QSlider*>("RzTrackBar1");
    auto* operators = loader->findChild<QComboBox*>("cbOperator");
    auto* country = loader->findChild<QSpinBox*>("nedCountryCode");
    loader->show();
    EXPECT_FALSE(load->isEnabled());
    EXPECT_EQ(operators->currentIndex(), 1);
    EXPECT_FALSE(operators->isEnabled());  // the EMS kind needs no operator
    // Item 0 is drawn in red.
    EXPECT_EQ(operators->itemData(0, Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));

    // Too large: refused with its message, nothing taken.
    EXPECT_FALSE(loader->TakeFile(GreyPicture("big.bmp", 40, 40)));
    EXPECT_EQ(LastShown(), "Слишком большие размеры изображения");
    EXPECT_FALSE(load->isEnabled());

    // 20x10 fits, so the picture is taken and Load becomes enabled.
    ASSERT_TRUE(loader->TakeFile(GreyPicture("grey.bmp", 20, 10)));
    EXPECT_TRUE(load->isEnabled());
    EXPECT_EQ(loader->findChild<QLabel*>("lblSize")->text(), "20x10");
    EXPECT_TRUE(slider->isVisible());
    EXPECT_TRUE(slider->isEnabled());
    // Grey 100 is black below the limit 50 x 256 / 100 = 128, white above 30 x 256 / 100 = 76.
    EXPECT_EQ(loader->Preview().At(5, 5) & 0xFFFFFF, 0x000000u);
    // At 30 the grey inside turns white.
    slider->setValue(30);
    EXPECT_EQ(loader->Preview().At(5, 5) & 0xFFFFFF, 0xFFFFFFu);
    // Pixel (5, 0) lies in the black top row and stays black at any threshold.
    EXPECT_EQ(loader->Preview().At(5, 0) & 0xFFFFFF, 0x000000u);

    // Already black and white: nothing for the threshold to decide.
    std::vector<std::uint32_t> mono(64, 0xFFFFFF);
    mono[9] = 0;
    ASSERT_TRUE(test::WriteBmp24(dir.filePath("mono.bmp").toStdString(), 8, 8, mono));
    ASSERT_TRUE(loader->TakeFile(dir.filePath("mono.bmp")));
    // A picture that is already black and white leaves the slider disabled.
    EXPECT_FALSE(slider->isEnabled());
    // Even the highest setting leaves the white pixels white.
    slider->setValue(100);
    EXPECT_EQ(loader->Preview().At(0, 0) & 0xFFFFFF, 0xFFFFFFu);

    // An animation: size with frames, no slider, and it steps.
    test::GifFrameSpec a{0, 0, 16, 16, std::vector<std::uint8_t>(256, 0)};
    test::GifFrameSpec b = a;
    // The second frame differs from the first only at index 17, which is pixel (1, 1) in a 16-wide
    // frame.
    b.indices[17] = 1;
    ASSERT_TRUE(test::WriteGif(dir.filePath("anim.gif").toStdString(), 16, 16, {0xFFFFFF, 0x000000}, {a, b}));
    ASSERT_TRUE(loader->TakeFile(dir.filePath("anim.gif")));
    // For an animation the frame count is added to the size.
    EXPECT_EQ(loader->findChild<QLabel*>("lblSize")->text(), "16x16x2");
    EXPECT_FALSE(slider->isVisible());
    // The animation must step to frame 1 within 2 seconds.
    QTRY_VERIFY_WITH_TIMEOUT(loader->AnimationFrame() == 1, 2000);

    // The logo kind enables the operators; item 0 shows the hand-typed codes.
    loader->findChild<QRadioButton*>("rbLogo")->setChecked(true);
    // Switching to the logo kind enables the operator list.
    EXPECT_TRUE(operators->isEnabled());
    EXPECT_FALSE(country->isVisible());
    operators->setCurrentIndex(0);
    // Item 0 shows the country-code field for typed-in codes.
    EXPECT_TRUE(country->isVisible());
    country->setValue(255);
    // Destroying the loader triggers the settings write that the next loader must read.
    loader.reset();

    // Section "EMS" is written on close and read by the next loader.
    auto next = Loader();
    EXPECT_TRUE(next->LogoKind());
    EXPECT_EQ(next->findChild<QComboBox*>("cbOperator")->currentIndex(), 0);
    EXPECT_EQ(next->findChild<QSpinBox*>("nedCountryCode")->value(), 255);
}

TEST_F(EmsLoaderTest, PictureStoredInThePhoneShowsInTheEmsTab) {
    auto loader = Loader();
    ASSERT_TRUE(loader->TakeFile(GreyPicture("large.bmp", 32, 32)));
    // The preview is kept before upload so that each pixel can be compared after the round trip
    // through the phone.
    const media::Bitmap sent = loader->Preview();
    // 0 means success; on failure the last message is printed.
    ASSERT_EQ(loader->Upload(), 0) << LastShown();
    EXPECT_EQ(LastShown(), "EMS-сообщение сохранено.");

    // Read back through the message list.
    window->Reload(View::Messages);
    const auto& sms = messages->Store().sms;
    int row = -1;
    // The last row marked as EMS is taken.
    for (int r = 0; r < sms.Count(); ++r)
        if (sms.At(r).isEms) row = r;
    ASSERT_GE(row, 0);
    const QByteArray raw = sms.At(row).rawData;
    ASSERT_EQ(raw.size(), 132);
    // The same 16 appears below as the shown item's objectKind.
    EXPECT_EQ(static_cast<std::uint8_t>(raw[1]), 16);

    // The window is the parent, and WA_DeleteOnClose frees the editor at close().
    auto* editor = new messages::ui::TSMSEditor(messages->Context(), window.get());
    editor->setAttribute(Qt::WA_DeleteOnClose);
    editor->SetEditorMode(messages::ui::TSMSEditor::Mode::Reading);
    editor->OpenMessage(row);
    editor->show();
    auto* view = editor->findChild<TEmsView*>();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->isVisible());
    ASSERT_EQ(view->Items().size(), 1u);
    const auto& shown = view->Items()[0];
    EXPECT_EQ(shown.objectKind, 16);
    ASSERT_EQ(shown.frames.size(), 1u);
    // Only the RGB part of the sent pixels is compared, because the shown frames are checked
    // unmasked against 24-bit values.
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            ASSERT_EQ(shown.frames[0].At(x, y), sent.At(x, y) & 0xFFFFFF) << x << "," << y;
    QLabel* picture = view->ItemWidget(0);
    ASSERT_NE(picture, nullptr);
    EXPECT_TRUE(picture->isVisible());
    // The picture carries exactly one action, the one triggered below.
    EXPECT_EQ(picture->actions().size(), 1);

    // "Сохранить в файл" writes the picture as a BMP in the chosen place.
    const QString saved = dir.filePath("saved.bmp");
    // The file dialog is replaced: it checks the offered suffix and returns the fixed path.
    view->SetFileChooser([saved](const QString&, const QString& suffix) {
        EXPECT_EQ(suffix, ".bmp");
        return saved;
    });
    picture->actions().first()->trigger();
    // The file must be larger than 62 bytes.
    EXPECT_TRUE(QFileInfo(saved).size() > 62);
    editor->close();
}

TEST_F(EmsLoaderTest, LogoGoesToTheNumberWithTheOperatorsCodes) {
    auto loader = Loader(QStringLiteral("+79031234567"));
    ASSERT_TRUE(loader->TakeFile(GreyPicture("logo.bmp", 72, 14)));
    loader->findChild<QRadioButton*>("rbLogo")->setChecked(true);
    loader->findChild<QComboBox*>("cbOperator")->setCurrentIndex(2);  // Beeline, 250 99
    ASSERT_EQ(loader->Upload(), 0) << LastShown();
    EXPECT_EQ(LastShown(), "Логотип успешно отправлен");

    // Reference user data is built from the same preview and the operator codes 250 and 99; it
    // must be 140 bytes.
    std::vector<std::uint8_t> ud;
    ASSERT_EQ(messages::BuildOperatorLogo(loader->Preview(), 250, 99, ud), 0);
    ASSERT_EQ(ud.size(), 140u);
    std::ifstream log(sentLog);
    std::string kind, mode, hex;
    // The first log record holds the kind, the phone's mode and the sent bytes as hex.
    ASSERT_TRUE(log >> kind >> mode >> hex);
    EXPECT_EQ(kind, "send");
    // hex.size() / 2 bytes are decoded from the hex text.
    const auto bytes = media::HexToBytes(hex, hex.size() / 2);
    const std::string payload(bytes.begin(), bytes.end());
    // Whatever mode the phone is in, the logo's user data goes out as it was built.
    EXPECT_NE(payload.find(media::BytesToHex(ud)), std::string::npos) << payload;
    // Only in PDU mode is the destination checked, as a fixed string inside the payload.
    if (mode == "pdu") {
        EXPECT_NE(payload.find("0B919730214365F7"), std::string::npos) << payload;
    }

    // A number with letters is refused before anything goes to the phone.
    auto bad = Loader(QStringLiteral("12ab"));
    ASSERT_TRUE(bad->TakeFile(dir.filePath("logo.bmp")));
    bad->findChild<QRadioButton*>("rbLogo")->setChecked(true);
    // Upload must fail for "12ab" with the invalid-characters message.
    EXPECT_NE(bad->Upload(), 0);
    EXPECT_EQ(LastShown(), "Номер телефона содержит недопустимые символы");
}

}  // namespace
}  // namespace hd::app
