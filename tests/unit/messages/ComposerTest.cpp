// Counting, splitting and building the parts the composer hands to the handset, and the
// transliteration.
#include "messages/MessageComposer.h"
#include "phone/ModelTable.h"
#include "text/TextRoutines.h"

#include <gtest/gtest.h>

namespace hd::messages {
namespace {

// Finds the model's row by name, searching from row 0. The assertions on pduMode show which models
// these tests use for each mode: SGH-E700 for PDU mode, and SGH-X100 and SGH-A800 for text mode.
const phone::ModelInfo& Model(const char* text) { return phone::ModelRow(phone::FindModelRow(text, 0)); }

// Every test uses the same service centre, so ParsePdu and the pduLength checks can skip a fixed
// SMSC field. An emsProtocolId of 0 sets the protocol identifier of long parts back to 0.
MessageStore Store(int emsProtocolId = 1) {
    MessageStore store;
    store.settings.smscNumber = "+79168999100";
    store.settings.emsProtocolId = emsProtocolId;
    return store;
}

// The TPDU fields of a PDU built with the service centre "+79168999100" (7 octets).
struct Tpdu {
    int firstOctet, destinationDigits, destinationType, pid, dcs, udl;
    std::vector<std::uint8_t> userData;
};
// Walks a SUBMIT PDU field by field: SMSC block, first octet, reference, address length in digits,
// address type, packed digits, PID, DCS, one validity octet, UDL, then the user data. It assumes a
// one-octet relative validity field, which is what the first octet 17 (0x11) announces.
Tpdu ParsePdu(const std::string& hex) {
    // Two hex characters make one octet, so the octet count is half the string length.
    const auto b = media::HexToBytes(hex, hex.size() / 2);
    // b[0] counts the SMSC octets that follow it, so the first octet sits at 1 + b[0].
    std::size_t p = 1 + b[0];
    Tpdu t{};
    t.firstOctet = b[p++];
    ++p;  // message reference
    t.destinationDigits = b[p++];
    t.destinationType = b[p++];
    // Digits are packed two to an octet, rounding up: 11 digits take 6 octets.
    p += (t.destinationDigits + 1) / 2;
    t.pid = b[p++];
    t.dcs = b[p++];
    ++p;  // validity
    t.udl = b[p++];
    t.userData.assign(b.begin() + static_cast<long>(p), b.end());
    return t;
}

// Limits are 70 for UCS2 and 160 for 7-bit text. One character past the limit makes two parts, and
// an empty text still counts as one.
TEST(Counting, PartsFollowCodingAndLimits) {
    EXPECT_EQ(CountParts(QString(), 70, 160), 1);
    EXPECT_EQ(CountParts(QString(160, QLatin1Char('a')), 70, 160), 1);
    EXPECT_EQ(CountParts(QString(161, QLatin1Char('a')), 70, 160), 2);
    EXPECT_EQ(CountParts(QString(70, QChar(0x0416)), 70, 160), 1);
    EXPECT_EQ(CountParts(QString(71, QChar(0x0416)), 70, 160), 2);
    EXPECT_EQ(CountCharacters(QStringLiteral("a\nb")), 4);  // a line break counts as two
    // A lone LF and a CR LF pair both count as two characters, so both strings give 4.
    EXPECT_EQ(CountCharacters(QStringLiteral("a\r\nb")), 4);
    // Tilde, braces and CR LF keep the text 7-bit. A tab, a Cyrillic letter or é each force UCS2.
    EXPECT_FALSE(NeedsUCS2(QStringLiteral("Plain ~ text\r\n{}")));
    EXPECT_TRUE(NeedsUCS2(QStringLiteral("tab\there")));
    EXPECT_TRUE(NeedsUCS2(QStringLiteral("Ж")));
    EXPECT_TRUE(NeedsUCS2(QStringLiteral("é")));
}

// One split scenario. udls holds the expected UDL of each part in order: septets when dcs is 0,
// octets when it is 8. The name becomes the test's suffix.
struct SplitCase {
    const char* name;
    QString text;
    std::vector<int> udls;
    int dcs;
};

class Splitting : public ::testing::TestWithParam<SplitCase> {};

TEST_P(Splitting, PduPartsCarryHeadersAndLengths) {
    const auto& c = GetParam();
    MessageStore store = Store();
    SendRequest request;
    request.number = QStringLiteral("+79031234567");
    request.text = c.text;
    PreparedMessage message;
    // Reference 0x2A must come back in every part's concatenation header, as checked below.
    ASSERT_EQ(PrepareMessage(request, store, Model("SGH-E700"), 0x2A, message), 0);
    ASSERT_TRUE(message.pduMode);
    ASSERT_EQ(message.parts.size(), c.udls.size());
    const bool isLong = c.udls.size() > 1;
    for (std::size_t k = 0; k < message.parts.size(); ++k) {
        const auto& part = message.parts[k];
        const Tpdu t = ParsePdu(part.payload);
        EXPECT_EQ(t.udl, c.udls[k]) << k;
        EXPECT_EQ(t.dcs, c.dcs);
        // 17 is 0x11, an SMS-SUBMIT with a relative validity period. Adding 64 sets the
        // header-present bit that long parts need.
        EXPECT_EQ(t.firstOctet, isLong ? 17 + 64 : 17);
        // PID 94 on long parts comes from emsProtocolId 1 in Store().
        EXPECT_EQ(t.pid, isLong ? 94 : 0);
        // The plus is dropped, leaving 11 digits, and the type octet 0x91 marks the number as
        // international.
        EXPECT_EQ(t.destinationDigits, 11);
        EXPECT_EQ(t.destinationType, 0x91);
        // The 8 octets removed are the SMSC length octet plus the 7 octets that encode
        // +79168999100.
        EXPECT_EQ(part.pduLength, static_cast<int>(part.payload.size() / 2) - 8);  // minus the SMSC part
        if (isLong) {
            ASSERT_GE(t.userData.size(), 6u);
            // Concatenation header: header length 5, element 0 of length 3, the reference, the
            // part count, then this part's number counted from 1.
            EXPECT_EQ(std::vector<std::uint8_t>(t.userData.begin(), t.userData.begin() + 6),
                      (std::vector<std::uint8_t>{5, 0, 3, 0x2A, static_cast<std::uint8_t>(c.udls.size()),
                                                 static_cast<std::uint8_t>(k + 1)}));
        }
    }
}

// In 7-bit parts the 6-octet header takes 7 septets (48 bits padded to 49), leaving 153 for text,
// so 161 letters split 153 + 8. In UCS2 each part carries at most 64 letters, so 71 letters split
// 64 + 7, that is 128 + 14 octets. In the surrogate case 63 letters go first, the emoji's two
// units and 62 letters fill the second part, and one letter is left for the third.
INSTANTIATE_TEST_SUITE_P(
    Texts, Splitting,
    ::testing::Values(SplitCase{"Ansi160", QString(160, QLatin1Char('x')), {160}, 0},
                      SplitCase{"Ansi161", QString(161, QLatin1Char('x')), {7 + 153, 7 + 8}, 0},
                      SplitCase{"Ucs2_70", QString(70, QChar(0x0416)), {140}, 8},
                      SplitCase{"Ucs2_71", QString(71, QChar(0x0416)), {6 + 128, 6 + 14}, 8},
                      SplitCase{"Empty", QString(), {0}, 0},
                      // The first part gives up a unit to keep the emoji whole; the last letter
                      // then needs a third part.
                      SplitCase{"Ucs2SurrogateAtPartEnd",
                                QString(63, QChar(0x042F)) + QStringLiteral("😀") + QString(63, QChar(0x0431)),
                                {6 + 126, 6 + 128, 6 + 2}, 8}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Building, DestinationForms) {
    MessageStore store = Store();
    PreparedMessage message;
    SendRequest request;
    request.text = QStringLiteral("hi");
    request.number = QStringLiteral("79031234567");
    ASSERT_EQ(PrepareMessage(request, store, Model("SGH-E700"), 1, message), 0);
    // A number without a leading plus gets address type 0x81 instead of 0x91.
    EXPECT_EQ(ParsePdu(message.parts[0].payload).destinationType, 0x81);
    request.number.clear();
    ASSERT_EQ(PrepareMessage(request, store, Model("SGH-E700"), 1, message), 0);
    EXPECT_NE(message.parts[0].payload.find("11000081"), std::string::npos);  // first octet, reference 0, 00 81
    // An empty number still writes its length and type octets, so ParsePdu stays aligned and reads
    // 0 digits.
    EXPECT_EQ(ParsePdu(message.parts[0].payload).destinationDigits, 0);
}

TEST(Building, ProtocolIdentifierSwitchOffSendsZero) {
    MessageStore store = Store(0);
    PreparedMessage message;
    SendRequest request;
    request.number = QStringLiteral("+7903");
    request.text = QString(200, QLatin1Char('y'));
    ASSERT_EQ(PrepareMessage(request, store, Model("SGH-E700"), 1, message), 0);
    ASSERT_EQ(message.parts.size(), 2u);
    // 200 letters force two parts, yet with the switch off the long part's PID is 0 rather than
    // 94.
    EXPECT_EQ(ParsePdu(message.parts[0].payload).pid, 0);
}

TEST(Building, TextModePayloads) {
    MessageStore store = Store();
    PreparedMessage message;
    SendRequest request;
    request.number = QStringLiteral("+7903");
    request.text = QStringLiteral("Жa");
    ASSERT_EQ(PrepareMessage(request, store, Model("SGH-X100"), 1, message), 0);
    ASSERT_FALSE(message.pduMode);
    // In text mode a UCS2 text goes out as big-endian UTF-16 units in hex: Ж is 0416 and a is
    // 0061. pduLength counts the 4 octets, not the 8 hex characters.
    EXPECT_EQ(message.parts[0].payload, "04160061");
    EXPECT_EQ(message.parts[0].pduLength, 4);
    EXPECT_EQ(message.parts[0].dcs, 8);
    // Variant 3 sends the octets themselves, UCS2 little-endian.
    ASSERT_EQ(PrepareMessage(request, store, Model("SGH-A800"), 1, message), 0);
    // The explicit length of 4 keeps the embedded zero octet in the expected string.
    EXPECT_EQ(message.parts[0].payload, std::string("\x16\x04\x61\x00", 4));
    request.text = QStringLiteral("plain");
    ASSERT_EQ(PrepareMessage(request, store, Model("SGH-X100"), 1, message), 0);
    // A 7-bit text goes out as the plain characters, not as hex.
    EXPECT_EQ(message.parts[0].payload, "plain");
    EXPECT_EQ(message.parts[0].firstOctet, 17);
    EXPECT_EQ(message.parts[0].validity, 167);
}

TEST(Building, GsmAlphabetAndExtensionCharactersInPduMode) {
    MessageStore store = Store();
    PreparedMessage message;
    SendRequest request;
    request.number = QStringLiteral("+7903");
    request.text = QStringLiteral("@$_");
    ASSERT_EQ(PrepareMessage(request, store, Model("SGH-E700"), 1, message), 0);
    const Tpdu t = ParsePdu(message.parts[0].payload);
    // Each of the three characters takes one septet.
    EXPECT_EQ(t.udl, 3);
    // Packing septets 00 02 11: the low bit of the second septet lands in bit 7 of octet 0, which
    // stays 0x00. Octet 1 holds the rest of that septet (0x01) plus the third septet's low two
    // bits shifted by 6 (0x40), giving 0x41. Octet 2 holds 0x11 >> 2, which is 0x04.
    EXPECT_EQ(t.userData, (std::vector<std::uint8_t>{0x00, 0x41, 0x04}));  // septets 00 02 11
    // 80 braces need 160 septets: one message; one more character makes it long.
    request.text = QString(80, QLatin1Char('{'));
    ASSERT_EQ(PrepareMessage(request, store, Model("SGH-E700"), 1, message), 0);
    EXPECT_EQ(message.parts.size(), 1u);
    // Counting in PDU mode treats each brace as two septets, the same rule the builder follows.
    EXPECT_EQ(CountParts(request.text, 70, 160, true), 1);
    request.text += QLatin1Char('a');
    ASSERT_EQ(PrepareMessage(request, store, Model("SGH-E700"), 1, message), 0);
    ASSERT_EQ(message.parts.size(), 2u);
    EXPECT_EQ(ParsePdu(message.parts[0].payload).udl, 7 + 152);  // an escape pair is never split
    EXPECT_EQ(CountParts(request.text, 70, 160, true), 2);
    EXPECT_EQ(CountParts(request.text, 70, 160, false), 1);  // text mode: the handset counts characters
}

TEST(Counting, LabelMatchesThePartsSent) {
    // 306 is exactly two 7-bit parts of 153, and 128 exactly two UCS2 parts of 64. One more
    // character takes a third part in each case.
    EXPECT_EQ(CountParts(QString(306, QLatin1Char('a')), 70, 160), 2);
    EXPECT_EQ(CountParts(QString(307, QLatin1Char('a')), 70, 160), 3);
    EXPECT_EQ(CountParts(QString(128, QChar(0x0416)), 70, 160), 2);
    EXPECT_EQ(CountParts(QString(129, QChar(0x0416)), 70, 160), 3);
}

// A limit below the header's room still sends, one character per part, as the counter says.
TEST(Building, TinyLimitStillSends) {
    MessageStore store = Store();
    store.maxLenAnsi = 1;
    PreparedMessage message;
    SendRequest request;
    request.number = QStringLiteral("+7903");
    request.text = QStringLiteral("hid");
    for (const char* model : {"SGH-E700", "SGH-X100"}) {
        ASSERT_EQ(PrepareMessage(request, store, Model(model), 1, message), 0) << model;
        EXPECT_EQ(message.parts.size(), 3u) << model;
        // The counter gets the same tiny limit and mode, so the count it reports matches the three
        // parts built.
        EXPECT_EQ(CountParts(request.text, 70, 1, message.pduMode), 3) << model;
    }
}

TEST(Building, SurrogatePairsStayInOnePart) {
    MessageStore store = Store();
    PreparedMessage message;
    SendRequest request;
    request.number = QStringLiteral("+7903");
    // 63 letters, then an emoji whose pair would straddle the 64-unit boundary.
    request.text = QString(63, QChar(0x0416)) + QString::fromUtf8("😀") + QStringLiteral("0123456789");
    ASSERT_EQ(PrepareMessage(request, store, Model("SGH-E700"), 1, message), 0);
    ASSERT_EQ(message.parts.size(), 2u);
    // The emoji would take units 64 and 65, so part one stops after 63 letters (126 octets). Part
    // two holds the emoji's 2 units and the 10 digits: 12 units, or 24 octets. The digits stay
    // UCS2 because the whole message is UCS2.
    EXPECT_EQ(ParsePdu(message.parts[0].payload).udl, 6 + 126);
    EXPECT_EQ(ParsePdu(message.parts[1].payload).udl, 6 + 24);
}

TEST(Reference, TextModeNeverDrawsDataTerminators) {
    // Repeated draws sample the random reference. 26 and 27 are the Ctrl-Z and Escape codes that
    // end or abort text-mode input, and 255 is out of range too.
    for (int i = 0; i < 5000; ++i) {
        const int r = DrawReference(true);
        ASSERT_GE(r, 0);
        ASSERT_LE(r, 254);
        ASSERT_NE(r, 26);
        ASSERT_NE(r, 27);
    }
}

TEST(Transliteration, EveryRussianLetterAndNothingElse) {
    // Capitals that become several letters are written all in capitals even before lower case, so
    // Щ gives SCH and not Sch. ё gives jo and ъ an apostrophe.
    EXPECT_EQ(Transliterate(QStringLiteral("Щука съела ёжика")).toStdString(), "SCHuka s'ela jozhika");
    // Ч becomes the digit 4, Ц a single C, Й and Ё start with J, and both the hard and soft signs
    // become an apostrophe.
    EXPECT_EQ(Transliterate(QStringLiteral("АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ")).toStdString(),
              "ABVGDEJOZHZIJKLMNOPRSTUFHC4SHSCH'Y'EJUJA");
    EXPECT_EQ(Transliterate(QStringLiteral("абвгдеёжзийклмнопрстуфхцчшщъыьэюя")).toStdString(),
              "abvgdejozhzijklmnoprstufhc4shsch'y'ejuja");
    // Anything outside the Russian alphabet passes through unchanged, Latin letters with
    // diacritics and emoji included.
    EXPECT_EQ(Transliterate(QStringLiteral("Ok 123 ü 😀")).toStdString(), "Ok 123 ü 😀");
}

}  // namespace
}  // namespace hd::messages
