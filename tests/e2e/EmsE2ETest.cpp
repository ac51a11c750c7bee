// EMS pictures and operator logos: what we build, read by an independent decoder (python-gammu),
// and the loader's sending against the simulator, read back through the message list and the
// command line's EMS view.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <fstream>
#include <nlohmann/json.hpp>

#include "link/ExchangeLog.h"
#include "link/Link.h"
#include "messages/EmsBuilder.h"
#include "messages/EmsSending.h"
#include "messages/EmsView.h"
#include "messages/MessageLoading.h"
#include "phone/IdentifyCommands.h"
#include "support/SimFixtures.h"
#include "text/GsmPdu.h"
#include "text/TextRoutines.h"

namespace hd::test {
namespace {

using media::Bitmap;

// Every entry of the decoded message with its pictures as rows of '#' (black) and ' '.
constexpr const char* kGammuEms = R"(
import gammu, json, sys
sms = gammu.DecodeSMS([gammu.DecodePDU(bytes.fromhex(sys.argv[1]))])
out = []
for e in (sms or {}).get("Entries", []):
    pictures = []
    for b in e.get("Bitmap") or []:
        xpm = [r.decode() for r in b["XPM"]]
        w, h, colours, _ = (int(v) for v in xpm[0].split())
        black = [c[0] for c in xpm[1:1 + colours] if c.endswith("Black")][0]
        rows = ["".join("#" if ch == black else " " for ch in r) for r in xpm[1 + colours:1 + colours + h]]
        pictures.append({"rows": rows, "network": b.get("NetworkCode", "")})
    out.append({"id": e["ID"], "pictures": pictures})
print(json.dumps(out))
)";

// A picture with a diagonal and a frame, so any shift or flip shows.
Bitmap Pattern(int width, int height) {
    // The picture starts all white in 24-bit colour; black pixels are 0.
    Bitmap b(width, height, Bitmap::Format::Rgb24, 0xFFFFFF);
    for (int x = 0; x < width; ++x) b.At(x, 0) = b.At(x, height - 1) = 0;
    // The diagonal clamps x to the last column, so a picture taller than it is wide keeps the line
    // inside. For 20 x 10 the line runs from (0,0) to (9,9).
    for (int y = 0; y < height; ++y) b.At(0, y) = b.At(width - 1, y) = b.At(std::min(width - 1, y), y) = 0;
    return b;
}

// The rows python-gammu should see: the picture at `left` in a `width`-wide canvas.
std::vector<std::string> Rows(const Bitmap& b, int width, int left) {
    // A pixel counts as black when its low 24 bits are zero. The canvas can be wider than the
    // picture where the builder pads it: a 20-wide picture in a 24-wide canvas at left 2 fills
    // columns 2 to 21, leaving two blank columns on each side.
    std::vector<std::string> rows;
    for (int y = 0; y < b.height; ++y) {
        std::string row(static_cast<std::size_t>(width), ' ');
        for (int x = 0; x < b.width; ++x)
            if ((b.At(x, y) & 0xFFFFFF) == 0) row[static_cast<std::size_t>(left + x)] = '#';
        rows.push_back(row);
    }
    return rows;
}

// DecodePDU in the script takes a whole PDU, so the user data is first wrapped in a submit PDU
// with the given coding.
nlohmann::json Gammu(const std::vector<std::uint8_t>& ud, int dcs) {
    const auto pdu = media::BuildSubmitPdu(ud, static_cast<int>(ud.size()), dcs, 94, 255, 81, 145,
                                           "+79031234567", {"+79168999100", 0});
    EXPECT_EQ(pdu.result, 0);
    const auto decoded = RunProgram({"/usr/bin/python3", "-c", kGammuEms, pdu.hex});
    EXPECT_EQ(decoded.status, 0) << "python-gammu missing or the PDU was refused: " << decoded.err;
    // On failure an empty array is returned instead of parsing. The caller's size assertion then
    // fails after the message above, rather than a parse exception being thrown.
    return decoded.status == 0 ? nlohmann::json::parse(decoded.out) : nlohmann::json::array();
}

TEST(EmsGammu, IndependentDecoderReadsOurPicturesAndLogos) {
    struct Case {
        const char* name;
        Bitmap picture;
        const char* id;
        int canvas;
        int left;
    };
    // Fixed pictures come back at their own width. The 20 x 10 one is read as a variable bitmap on
    // a 24-wide canvas, with its four padding columns split two on each side.
    const Case cases[] = {
        {"large picture", Pattern(32, 32), "EMSFixedBitmap", 32, 0},
        {"small picture", Pattern(16, 16), "EMSFixedBitmap", 16, 0},
        {"variable picture centred in its padding", Pattern(20, 10), "EMSVariableBitmap", 24, 2},
    };
    for (const auto& c : cases) {
        std::vector<std::uint8_t> ud;
        ASSERT_EQ(messages::BuildEmsPicture(c.picture, ud), 0) << c.name;
        const auto entries = Gammu(ud, messages::kEmsCoding);
        ASSERT_EQ(entries.size(), 1u) << c.name;
        EXPECT_EQ(entries[0]["id"], c.id) << c.name;
        ASSERT_EQ(entries[0]["pictures"].size(), 1u) << c.name;
        EXPECT_EQ(entries[0]["pictures"][0]["rows"].get<std::vector<std::string>>(),
                  Rows(c.picture, c.canvas, 0 + c.left))
            << c.name;
    }

    // python-gammu knows operator logos of 72 x 14 only.
    const Bitmap logo = Pattern(72, 14);
    std::vector<std::uint8_t> ud;
    // The test expects python-gammu to show the two codes as "250 99". The logo fills 140 bytes of
    // user data, the most one SMS carries.
    ASSERT_EQ(messages::BuildOperatorLogo(logo, 250, 99, ud), 0);
    ASSERT_EQ(ud.size(), 140u);
    const auto entries = Gammu(ud, messages::kLogoCoding);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0]["id"], "NokiaOperatorLogo");
    EXPECT_EQ(entries[0]["pictures"][0]["network"], "250 99");
    EXPECT_EQ(entries[0]["pictures"][0]["rows"].get<std::vector<std::string>>(), Rows(logo, 72, 0));
}

// Two 16 x 16 frames, each with one black row (row 4, then row 10). python-gammu reports four
// pictures, and the last two must be blank.
TEST(EmsGammu, IndependentDecoderReadsOurAnimationFrames) {
    media::GifImage gif;
    gif.screenWidth = gif.screenHeight = 16;
    for (int k = 0; k < 2; ++k) {
        media::GifFrame frame;
        frame.bitmap = Bitmap(16, 16, Bitmap::Format::Rgb24, 0xFFFFFF);
        for (int x = 0; x < 16; ++x) frame.bitmap.At(x, 4 + 6 * k) = 0;
        gif.frames.push_back(frame);
    }
    std::vector<std::uint8_t> ud;
    ASSERT_EQ(messages::BuildEmsAnimation(gif, ud), 0);
    const auto entries = Gammu(ud, messages::kEmsCoding);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0]["id"], "EMSAnimation");
    const auto& pictures = entries[0]["pictures"];
    // Four pictures for two frames: the checks below expect the two frames in order, followed by
    // two empty ones.
    ASSERT_EQ(pictures.size(), 4u);
    for (int k = 0; k < 4; ++k) {
        const auto rows = pictures[static_cast<std::size_t>(k)]["rows"].get<std::vector<std::string>>();
        ASSERT_EQ(rows.size(), 16u);
        for (int y = 0; y < 16; ++y) {
            const bool line = k < 2 && y == 4 + 6 * k;
            EXPECT_EQ(rows[static_cast<std::size_t>(y)], std::string(16, line ? '#' : ' ')) << k << "," << y;
        }
    }
}

// pduMode states whether the model's message format variant is 1; SetUp checks this before each
// test.
struct ModelCase {
    const char* model;
    bool pduMode;
};
// Lets gtest print the model name of a failing case instead of raw bytes.
void PrintTo(const ModelCase& c, std::ostream* os) {
    *os << c.model;
}

class EmsSendingE2E : public SimSessionTest<::testing::TestWithParam<ModelCase>> {
  protected:
    // The simulator's data names sentLog in the temporary directory; the logo test reads that file
    // back.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        sentLog = dir.filePath("sent.log").toStdString();
        const std::string dataPath = WriteData({{"messages", {{"sentLog", sentLog}}}});
        link.State().commonReadTimeout = 300;
        link.State().smsTimeout = 1;
        ASSERT_NO_FATAL_FAILURE(Connect({"--model", GetParam().model, "--data", dataPath}));
        ASSERT_EQ(phone::IdentifyHandset(session), 0);
        // Makes sure each case really runs in the message format it is named for.
        ASSERT_EQ(session.Model().messageFormatVariant == 1, GetParam().pduMode);
        store.connected = true;
        store.settings.smscNumber = "+79168999100";
    }

    std::string sentLog;
    messages::MessageStore store;
};

TEST_P(EmsSendingE2E, PictureIsStoredUnsentAndReadsBackThroughListAndView) {
    messages::EmsSendRequest request;
    request.blackAndWhite = Pattern(20, 10);
    // No number is set, so the picture is stored on the phone unsent, as the prompt confirms.
    ASSERT_EQ(messages::SendEmsPicture(request, store, session, progress), 0);
    ASSERT_FALSE(prompter.shown.empty());
    EXPECT_EQ(prompter.shown.back().text, "EMS-сообщение сохранено.");

    ASSERT_EQ(messages::LoadMessages(store, session, progress), 0);
    int row = -1;
    // The last EMS row wins; after loading, the store must hold at least the message just saved.
    for (int r = 0; r < store.sms.Count(); ++r)
        if (store.sms.At(r).isEms) row = r;
    ASSERT_GE(row, 0);
    const auto& stored = store.sms.At(row);
    EXPECT_EQ(stored.mediaType, 1);  // the phone's own memory
    const std::vector<std::uint8_t> raw(stored.rawData.begin(), stored.rawData.end());
    std::vector<std::uint8_t> built;
    // The stored bytes must equal a fresh build of the same picture, so nothing changed on the way
    // to the phone and back.
    ASSERT_EQ(messages::BuildEmsPicture(request.blackAndWhite, built), 0);
    EXPECT_EQ(raw, built);

    const auto items = messages::WalkEmsParts({{raw, stored.flags}});
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].objectKind, 18);

    // The command line's view reports the picture as 24 wide, the same padded width python-gammu
    // sees.
    const auto viewed = RunProgram({HD_CLI_PATH, "ems", "view", media::BytesToHex(raw)});
    ASSERT_EQ(viewed.status, 0) << viewed.err;
    const auto shown = nlohmann::json::parse(viewed.out);
    ASSERT_EQ(shown["objects"].size(), 1u);
    EXPECT_EQ(shown["objects"][0]["kind"], "picture");
    EXPECT_EQ(shown["objects"][0]["width"], 24);
    EXPECT_EQ(shown["objects"][0]["height"], 10);
}

TEST_P(EmsSendingE2E, LogoIsSentToTheNumberAndRefusedWithoutOne) {
    messages::EmsSendRequest request;
    request.logo = true;
    request.blackAndWhite = Pattern(72, 14);
    request.countryCode = 250;
    request.networkCode = 1;
    request.number = "";
    // Both refusals happen before anything reaches the simulator, so no sent log exists yet.
    EXPECT_NE(messages::SendEmsPicture(request, store, session, progress), 0);
    EXPECT_EQ(prompter.shown.back().text, "Вы должны указать номер получателя");
    request.number = "+7903 123";
    EXPECT_NE(messages::SendEmsPicture(request, store, session, progress), 0);
    EXPECT_EQ(prompter.shown.back().text, "Номер телефона содержит недопустимые символы");
    EXPECT_FALSE(std::ifstream(sentLog).good());

    request.number = "+79031234567";
    ASSERT_EQ(messages::SendEmsPicture(request, store, session, progress), 0) << prompter.shown.back().text;
    EXPECT_EQ(prompter.shown.back().text, "Логотип успешно отправлен");
    std::ifstream in(sentLog);
    std::string action, mode, hex;
    ASSERT_TRUE(in >> action >> mode >> hex);
    EXPECT_EQ(action, "send");
    const auto bytes = media::HexToBytes(hex, hex.size() / 2);
    const std::string payload(bytes.begin(), bytes.end());
    // Only in PDU mode is the logged payload a hex PDU that python-gammu can decode; the hex in
    // the log encodes that text.
    if (!GetParam().pduMode) return;
    const auto decoded = RunProgram({"/usr/bin/python3", "-c", kGammuEms, payload});
    ASSERT_EQ(decoded.status, 0) << decoded.err;
    const auto entries = nlohmann::json::parse(decoded.out);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0]["id"], "NokiaOperatorLogo");
    // The network code is shown with two digits, so 1 appears as "01".
    EXPECT_EQ(entries[0]["pictures"][0]["network"], "250 01");
    EXPECT_EQ(entries[0]["pictures"][0]["rows"].get<std::vector<std::string>>(),
              Rows(request.blackAndWhite, 72, 0));
}

// Test names use the model without its first four characters: "SGH-E700" becomes "E700".
INSTANTIATE_TEST_SUITE_P(Models, EmsSendingE2E,
                         ::testing::Values(ModelCase{"SGH-E700", true}, ModelCase{"SGH-C100", false}),
                         [](const auto& info) { return std::string(info.param.model).substr(4); });

}  // namespace
}  // namespace hd::test
