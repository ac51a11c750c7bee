// "+CPMS" and "+CMGR" answers as handsets of both generations and the five message variants print
// them, decoded into message records.
#include "phone/MessageCommands.h"

#include "text/GsmPdu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace hd::phone {
namespace {

struct CountsCase {
    const char* name;
    const char* answer;
    int result;
    std::vector<int> counts;  // read used/total, write used/total, receive used/total
};

class MemoryCounts : public ::testing::TestWithParam<CountsCase> {};

TEST_P(MemoryCounts, Parse) {
    MessageMemoryCounts c;
    ASSERT_EQ(ParseMemoryCounts(GetParam().answer, c), GetParam().result);
    if (GetParam().result != 0) return;
    EXPECT_EQ((std::vector<int>{c.readUsed, c.readTotal, c.writeUsed, c.writeTotal, c.receiveUsed, c.receiveTotal}),
              GetParam().counts);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, MemoryCounts,
    ::testing::Values(
        CountsCase{"Plain", "\r\n+CPMS: 3,30,3,30,3,30\r\n\r\nOK\r\n", 0, {3, 30, 3, 30, 3, 30}},
        CountsCase{"NoBlank", "\r\n+CPMS:12,150,1,30,0,150\r\n\r\nOK\r\n", 0, {12, 150, 1, 30, 0, 150}},
        CountsCase{"QuotedNames", "\r\n+CPMS: \"ME\",5,100,\"SM\",2,30,\"ME\",5,100\r\nOK\r\n", 0, {5, 100, 2, 30, 5, 100}},
        CountsCase{"BareNames", "+CPMS: ME,5,100,ME,5,100,ME,5,100\r\nOK\r\n", 0, {5, 100, 5, 100, 5, 100}},
        CountsCase{"OnlyFirstPair", "+CPMS: 7,40\r\nOK\r\n", 0, {7, 40, 0, 0, 0, 0}},
        CountsCase{"NoTotal", "+CPMS: 7\r\nOK\r\n", 7, {}},
        CountsCase{"NoPrefix", "\r\nOK\r\n", 7, {}},
        CountsCase{"NothingAfter", "+CPMS:", 7, {}}),
    [](const auto& info) { return std::string(info.param.name); });

struct ReadCase {
    const char* name;
    MessageFormat format;
    std::string answer;  // after the echo
    const char* status;
    const char* address;
    const char* timeStamp;
    int firstOctet;
    int dcs;
    const char* body;
    bool isEms;
    bool visible;
    int reference;
    int partNumber;
    int partTotal;
    std::string rawHex;  // empty: not checked
};

std::string Hex(const std::vector<std::uint8_t>& bytes) {
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    for (const auto b : bytes) {
        out.push_back(digits[b >> 4]);
        out.push_back(digits[b & 15]);
    }
    return out;
}

class ReadAnswer : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadAnswer, Decodes) {
    const ReadCase& c = GetParam();
    MessageRecord r;
    r.index = 5;
    ASSERT_EQ(ParseMessageAnswer(c.answer, c.format, r), 0);
    EXPECT_EQ(r.index, 5);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.address, c.address);
    EXPECT_EQ(r.timeStamp, c.timeStamp);
    EXPECT_EQ(r.firstOctet, c.firstOctet);
    EXPECT_EQ(r.dcs, c.dcs);
    EXPECT_EQ(r.body, c.body);
    EXPECT_EQ(r.isEms, c.isEms);
    EXPECT_EQ(r.visible, c.visible);
    EXPECT_EQ(r.reference, c.reference);
    EXPECT_EQ(r.partNumber, c.partNumber);
    EXPECT_EQ(r.partTotal, c.partTotal);
    EXPECT_EQ(r.length, r.raw.size());
    if (!c.rawHex.empty()) {
        EXPECT_EQ(Hex(r.raw), c.rawHex);
    }
}

const MessageFormat kGen1{1, 1, false};
const MessageFormat kGen2{2, 2, true};
const MessageFormat kGen2V3{2, 3, true};
const MessageFormat kGen1V4{1, 4, true};

INSTANTIATE_TEST_SUITE_P(
    Answers, ReadAnswer,
    ::testing::Values(
        // Generation 2: an empty quoted alpha field, the header as standard text mode prints it.
        ReadCase{"Gen2EmptyAlpha", kGen2,
                 "\r\n+CMGR: \"REC READ\",\"+79161234567\",\"\",\"07/05/12,10:15:30+12\",145,4,0,0,\"+79168999100\",145,5\r\nHello\r\n\r\nOK\r\n",
                 "REC READ", "+79161234567", "07/05/12,10:15:30+12", 4, 0, "Hello", false, true, 1, 1, 1, "48656C6C6F"},
        ReadCase{"Gen2NoBlankLineBeforeOk", kGen2,
                 "\r\n+CMGR: \"REC UNREAD\",\"+79161234567\",\"\",\"07/05/12,10:15:30+12\",145,4,0,0,\"+79168999100\",145,2\r\nHi\r\nOK\r\n",
                 "REC UNREAD", "+79161234567", "07/05/12,10:15:30+12", 4, 0, "Hi", false, true, 1, 1, 1, "4869"},
        ReadCase{"Gen2StoredUtf8Ucs2", kGen2,
                 "\r\n+CMGR: \"STO SENT\",\"89161234567\",\"\",129,17,0,8,\"+79168999100\",145,4\r\nМир 😀\r\n\r\nOK\r\n",
                 "STO SENT", "89161234567", "", 17, 8, "Мир 😀", false, true, 1, 1, 1, ""},
        // Variant 2 keeps UCS2 in little-endian units after a header; 16-bit reference 0x1234.
        ReadCase{"Gen2Ref16Ucs2", kGen2,
                 "\r\n+CMGR: \"REC READ\",\"+7916\",\"\",\"07/05/12,10:15:30+12\",145,68,0,8,\"+7916\",145,11\r\n06080412340302"
                 "1F044004\r\n\r\nOK\r\n",
                 "REC READ", "+7916", "07/05/12,10:15:30+12", 68, 8, "Пр", true, true, 0x1234, 2, 3, ""},
        // Generation 1: UCS2 as big-endian hexadecimal digits.
        ReadCase{"Gen1Ucs2Hex", kGen1,
                 "\r\n+CMGR: \"REC READ\",\"+79161234567\",\"\",\"\",,\"07/05/12,10:15:30+12\",145,4,0,8,\"+79168999100\",145,0,1,1,4\r\n"
                 "041F0440\r\n\r\nOK\r\n",
                 "REC READ", "+79161234567", "07/05/12,10:15:30+12", 4, 8, "Пр", false, true, 0, 1, 1, "1F044004"},
        ReadCase{"Gen1Ucs2SurrogatePair", kGen1,
                 "\r\n+CMGR: \"REC READ\",\"+7\",\"\",\"\",,\"07/05/12,10:15:30+12\",145,4,0,8,\"+7\",145,0,1,1,6\r\n"
                 "D83DDE000021\r\n\r\nOK\r\n",
                 "REC READ", "+7", "07/05/12,10:15:30+12", 4, 8, "😀!", false, true, 0, 1, 1, ""},
        // 8-bit reference 0x2A, part 2 of 3, 7-bit text after the header.
        ReadCase{"Gen1ConcatenatedSeptets", kGen1,
                 "\r\n+CMGR: \"REC UNREAD\",\"+7\",\"\",\"\",,\"07/05/12,10:15:30+12\",145,68,0,0,\"+7\",145,0,1,1,20\r\n"
                 "0500032A0302906536FB0D8287E574D0DB5D0601\r\nOK\r\n",
                 "REC UNREAD", "+7", "07/05/12,10:15:30+12", 68, 0, "Hello part one ", true, true, 42, 2, 3, ""},
        ReadCase{"Gen1Stored", kGen1,
                 "\r\n+CMGR: \"STO UNSENT\",\"123\",\"\",\"\",,129,17,0,0,\"+7\",145,0,1,1,5\r\nabc,d\r\n\r\nOK\r\n",
                 "STO UNSENT", "123", "", 17, 0, "abc,d", false, true, 0, 1, 1, "6162632C64"},
        // An EMS picture (element 0x11) without text and an element outside the known ones.
        ReadCase{"PictureWithoutText", kGen1,
                 "\r\n+CMGR: \"REC READ\",\"+7\",\"\",\"\",,\"07/05/12,10:15:30+12\",145,68,0,0,\"+7\",145,0,1,1,6\r\n"
                 "05110300FF00\r\n\r\nOK\r\n",
                 "REC READ", "+7", "07/05/12,10:15:30+12", 68, 0, "[EMS]", true, true, 0, 1, 1, "05110300FF00"},
        ReadCase{"PortAddressing", kGen1,
                 "\r\n+CMGR: \"REC READ\",\"+7\",\"\",\"\",,\"07/05/12,10:15:30+12\",145,68,0,4,\"+7\",145,0,1,1,8\r\n"
                 "060504158A0000AA\r\n\r\nOK\r\n",
                 "REC READ", "+7", "07/05/12,10:15:30+12", 68, 4, "[EMS]", true, false, 0, 1, 1, ""},
        ReadCase{"HeaderBitButNotHex", kGen1,
                 "\r\n+CMGR: \"REC READ\",\"+7\",\"\",\"\",,\"07/05/12,10:15:30+12\",145,68,0,0,\"+7\",145,0,1,1,4\r\nplain\r\n\r\nOK\r\n",
                 "REC READ", "+7", "07/05/12,10:15:30+12", 4, 0, "plain", false, true, 0, 1, 1, ""},
        // Variant 3: "header length,bytes"; the bytes may hold line ends.
        ReadCase{"Variant3BinaryHeader", kGen2V3,
                 std::string("\r\n+CMGR: \"REC READ\",\"+7\",\"\",\"07/05/12,10:15:30+12\",145,68,0,8,\"+7\",145,9\r\n5,\x00\x03\x07\x02\x01"
                             "\x1F\x04\x0D\x0A\r\n\r\nOK\r\n", 93),
                 "REC READ", "+7", "07/05/12,10:15:30+12", 68, 8, "П\u0A0D", true, true, 7, 1, 2, "0500030702011F040D0A"},
        ReadCase{"Variant3StoredText", kGen2V3,
                 "\r\n+CMGR: \"STO SENT\",\"+7\",\"\",145,17,0,0,\"167\",\"+7\",145,3\r\n3,abc\r\n\r\nOK\r\n",
                 "STO SENT", "+7", "167", 17, 0, "abc", false, true, 1, 1, 1, "616263"},
        // Variant 4: UCS2 after a header arrives as UTF-8 of the header pairs and the text units.
        ReadCase{"Variant4Ucs2Header", kGen1V4,
                 "\r\n+CMGR: \"REC READ\",\"+7\",\"\",\"\",,\"07/05/12,10:15:30+12\",145,68,0,8,\"+7\",145,0,1,1,10\r\n"
                 "\u0500\u032A\u0301Да\r\n\r\nOK\r\n",
                 "REC READ", "+7", "07/05/12,10:15:30+12", 68, 8, "Да", true, true, 42, 1, 3, ""},
        ReadCase{"Variant4Scheme245", kGen1V4,
                 "\r\n+CMGR: \"REC READ\",\"+7\",\"\",\"\",,\"07/05/12,10:15:30+12\",145,68,0,245,\"+7\",145,0,1,1,4\r\nТекст\r\n\r\nOK\r\n",
                 "REC READ", "+7", "07/05/12,10:15:30+12", 4, 8, "Текст", false, true, 0, 1, 1, ""},
        ReadCase{"Variant4DamagedEms", kGen1V4,
                 "\r\n+CMGR: \"REC READ\",\"+7\",\"\",\"\",,\"07/05/12,10:15:30+12\",145,68,0,4,\"+7\",145,0,1,1,4\r\nxyz\r\n\r\nOK\r\n",
                 "REC READ", "+7", "07/05/12,10:15:30+12", 4, 0, "[EMS повреждена/EMS is Damaged]", false, true, 0, 1, 1, ""},
        // Delivery reports of both generations.
        ReadCase{"Gen1DeliveryReport", kGen1,
                 "\r\n+CMGR: \"REC READ\",\"+79161234567\",\"\",\"07/05/12,10:15:30+12\"\r\n0\r\n\r\nOK\r\n",
                 "REC READ", "+79161234567", "", 4, 0, "Delivered", false, true, 0, 0, 0, "44656C697665726564"},
        ReadCase{"Gen2DeliveryReport", kGen2,
                 "\r\n+CMGR: \"REC READ\",6,12,\"+79161234567\",145,\"07/05/12,10:15:30+12\",\"07/05/12,10:15:35+12\",0\r\n0\r\n\r\nOK\r\n",
                 "REC READ", "+79161234567", "07/05/12,10:15:35+12", 4, 0, "Delivered", false, true, 1, 1, 1, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ReadAnswerErrors, EmptySlotMalformedAndBounds) {
    MessageRecord r;
    EXPECT_EQ(ParseMessageAnswer("\r\n+CMS ERROR: 321\r\n", kGen2, r), kMessageSlotEmpty);
    // A refusal is not a gap: taken for one, a load would skip every message after it.
    EXPECT_EQ(ParseMessageAnswer("\r\n+CMS ERROR: 500\r\n", kGen2, r), 7);
    EXPECT_EQ(ParseMessageAnswer("\r\n+CMS ERROR: 314\r\n", kGen2, r), 7);
    // The words inside a text are the text, not the handset's refusal.
    EXPECT_EQ(ParseMessageAnswer("\r\n+CMGR: \"REC READ\",\"+7916\",\"\",\"07/05/12,10:15:30+12\",145,4,0,0,"
                                 "\"+7916\",145,34\r\nends OK and +CMS ERROR: 321 inside\r\n\r\nOK\r\n",
                                 kGen2, r),
              0);
    EXPECT_EQ(r.body, "ends OK and +CMS ERROR: 321 inside");
    EXPECT_EQ(ParseMessageAnswer("\r\nOK\r\n", kGen2, r), 7);
    EXPECT_EQ(ParseMessageAnswer("+CMGR: \"REC READ,\"+7\"\r\n", kGen2, r), 7);
    EXPECT_EQ(ParseMessageAnswer("+CMGR: \"REC READ\",\"+7\",\"\",\"07/05/12\",145\r\nx\r\nOK\r\n", kGen2, r), 7);
    // A header shorter than its fields does not borrow quotes from the data line.
    EXPECT_EQ(ParseMessageAnswer("+CMGR: \"STO SENT\"\r\n\"a\",\"b\",\"c\",1,2,3,\"d\",4\r\nOK\r\n", kGen2, r), 7);
    // Quoted fields are kept within their widths, on character boundaries.
    const std::string longStatus(40, 'S');
    std::string longNumber = "+" + std::string(30, '7');
    for (int i = 0; i < 20; ++i) longNumber += "Я";
    ASSERT_EQ(ParseMessageAnswer("+CMGR: \"" + longStatus + "\",\"" + longNumber + "\",\"\",145,17,0,0,\"+7\",145,1\r\nx\r\nOK\r\n",
                                 kGen2, r),
              0);
    EXPECT_EQ(r.status.size(), 19u);
    EXPECT_LE(r.address.size(), 49u);
    EXPECT_EQ(r.address.substr(0, 31), longNumber.substr(0, 31));
    EXPECT_EQ(r.address.size() % 2, 1u);  // "+", 30 digits, whole two-byte letters
}

TEST(ReadAnswerBody, KeepsAtMost160Characters) {
    const std::string text(200, 'x');
    MessageRecord r;
    ASSERT_EQ(ParseMessageAnswer("\r\n+CMGR: \"REC READ\",\"+7\",\"\",\"07/05/12,10:15:30+12\",145,4,0,0,\"+7\",145,200\r\n" + text +
                                     "\r\n\r\nOK\r\n",
                                 kGen2, r),
              0);
    EXPECT_EQ(r.body, std::string(160, 'x'));
    EXPECT_EQ(r.raw.size(), 200u);
}

// Texts that hold line breaks and lines that look like result lines: only the final result
// line ends the text, and every line of the text is kept.
struct TextCase {
    const char* name;
    MessageFormat format;
    std::string data;      // as the handset sends it between the header line and the blank line
    std::string expected;  // the body
};

class TextLines : public ::testing::TestWithParam<TextCase> {};

TEST_P(TextLines, KeepsTheWholeText) {
    const TextCase& c = GetParam();
    const std::string header = c.format.generation == 2
                                   ? "\r\n+CMGR: \"REC READ\",\"+7\",\"\",\"07/05/12,10:15:30+12\",145,4,0,0,\"+7\",145,20\r\n"
                                   : "\r\n+CMGR: \"REC READ\",\"+7\",\"\",\"\",,\"07/05/12,10:15:30+12\",145,4,0,0,\"+7\",145,0,1,1,20\r\n";
    MessageRecord r;
    ASSERT_EQ(ParseMessageAnswer(header + c.data + "\r\n\r\nOK\r\n", c.format, r), 0);
    EXPECT_EQ(r.body, c.expected);
    EXPECT_TRUE(r.visible);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, TextLines,
    ::testing::Values(TextCase{"Gen2LineBreaks", kGen2, "one\r\ntwo\r\n\r\nthree", "one\r\ntwo\r\n\r\nthree"},
                      TextCase{"Gen1LineBreaks", kGen1, "one\r\ntwo", "one\r\ntwo"},
                      TextCase{"LeadingAndTrailingBreaks", kGen2, "\r\nmiddle\r\n", "\r\nmiddle\r\n"},
                      TextCase{"OkLine", kGen2, "Call me\r\nOK\r\nbye", "Call me\r\nOK\r\nbye"},
                      TextCase{"EndsWithOkLine", kGen1, "Fine\r\n\r\nOK", "Fine\r\n\r\nOK"},
                      TextCase{"CmsErrorLine", kGen2, "+CMS ERROR: 321", "+CMS ERROR: 321"},
                      TextCase{"ErrorLine", kGen1, "a\r\nERROR\r\nb", "a\r\nERROR\r\nb"},
                      TextCase{"OnlyLineFeeds", kGen2, "a\nb\n", "a\nb\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FinalResultTest, OnlyTheLastLineCounts) {
    EXPECT_EQ(FinalResultOf("\r\n+CMGS: 4\r\n\r\nOK\r\n").kind, FinalResult::Kind::Ok);
    const auto refused = FinalResultOf("text\r\nOK\r\n\x1A\r\n+CMS ERROR: 500\r\n");
    EXPECT_EQ(refused.kind, FinalResult::Kind::Error);
    EXPECT_EQ(refused.code, 500);
    EXPECT_EQ(FinalResultOf("OK\r\nsomething else\r\n").kind, FinalResult::Kind::None);
    EXPECT_EQ(FinalResultOf("\r\nERROR\r\n").kind, FinalResult::Kind::Error);
    // The second terminator of a variant-3 handset, echoed after the result.
    EXPECT_EQ(FinalResultOf("\r\n+CMGW: 1\r\n\r\nOK\r\n\x1A").kind, FinalResult::Kind::Ok);
    EXPECT_EQ(FinalResultOf("").kind, FinalResult::Kind::None);
    EXPECT_EQ(TerminatorIn(std::string("ab\x1A", 3)), 2u);
    EXPECT_EQ(TerminatorIn("\x1B"), 0u);
    EXPECT_EQ(TerminatorIn("plain"), std::string_view::npos);
}

// The read waits for more of an answer only where a text line "OK" may have ended it early.
TEST(AnswerWhole, OnlyDataOfTheDeclaredLengthEndTheReadAtOnce) {
    // Header up to the data coding scheme; the service centre and declared length follow.
    const auto gen2 = [](int firstOctet, int dcs, int length) {
        return "\r\n+CMGR: \"REC READ\",\"+7\",\"\",\"07/05/12,10:15:30+12\",145," + std::to_string(firstOctet) +
               ",0," + std::to_string(dcs) + ",\"+7\",145," + std::to_string(length) + "\r\n";
    };
    const MessageFormat utf8{2, kVariantUtf8, true};
    const MessageFormat codePage{2, kVariantHex, false};
    struct Case {
        const char* name;
        std::string answer;
        MessageFormat format;
        bool whole;
    } cases[] = {
        // 7-bit texts declare the octets their septets pack into: 8 characters, 7 octets.
        {"SevenBit", gen2(4, 0, 7) + "See\r\nyou\r\n\r\nOK\r", codePage, true},
        {"SevenBitCutAtAnOkLine", gen2(4, 0, 12) + "Call me\r\nOK\r", codePage, false},
        // A handset that counts characters: 20 declared, 18 before the "OK" line; whole or not,
        // the count proves nothing, so the read waits.
        {"SevenBitCharacterCountWaits", gen2(4, 0, 20) + "Call me after lunch\r\nOK\r", codePage, false},
        // 11 characters pack into 10 octets; their 12 UTF-8 bytes would make 11.
        {"SevenBitUtf8Characters", gen2(4, 0, 10) + "\xc2\xa1Hola amigo\r\n\r\nOK\r", utf8, true},
        {"SevenBitUtf8BytesAreNoCharacters", gen2(4, 0, 11) + "\xc2\xa1Hola amigo\r\n\r\nOK\r", utf8, false},
        {"EightBitOctets", gen2(4, 4, 5) + "Hello\r\n\r\nOK\r", codePage, true},
        {"EightBitCut", gen2(4, 4, 9) + "Hello\r\nOK\r", codePage, false},
        {"Ucs2HexTwoDigitsAnOctet", gen2(4, 8, 2) + "0041\r\n\r\nOK\r", codePage, true},
        {"Ucs2AsTextWaits", gen2(4, 8, 4) + "\xd0\x9f\xd1\x80\r\n\r\nOK\r", utf8, false},
        {"HeaderHex", gen2(68, 0, 3) + "050003\r\n\r\nOK\r", codePage, true},
        {"NoLengthField", "\r\n+CMGR: \"REC READ\",\"+7\",\"\",\"07/05/12\"\r\nHi\r\n\r\nOK\r", codePage, false},
        {"EndedByAnErrorLine", gen2(4, 0, 14) + "+CMS ERROR: 500\r", codePage, false},
        {"RawBytesVariant", gen2(4, 0, 2) + "2,Hi\r\n\r\nOK\r", MessageFormat{2, kVariantRawBytes, false}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(AnswerIsProvablyWhole(c.answer, c.format), c.whole) << c.name;
}

// The last septet of a 7-bit part is the text's own ('@' included) unless the septets fill the
// octets exactly, where it may be the seven spare bits of a shorter text.
TEST(SeptetText, TrailingAtIsKeptWhereItCannotBePadding) {
    auto part = [](const std::string& septets) {
        std::vector<std::uint8_t> raw = {5, 0, 3, 1, 1, 1};
        std::vector<std::uint8_t> body((1 + 7 * septets.size() + 7) / 8, 0);
        media::PackSeptets(body, septets, 1);
        raw.insert(raw.end(), body.begin(), body.end());
        return raw;
    };
    EXPECT_EQ(PartText(part(std::string("a\0", 2)), 0, true, {}, true), "a@");
    EXPECT_EQ(PartText(part(std::string("mail\0", 5)), 0, true, {}, true), "mail@");
    // 8 septets after one fill bit take 8 octets, whose last 7 bits read as one more septet.
    EXPECT_EQ(PartText(part("abcdefgh"), 0, true, {}, true), "abcdefgh");
}

// Variants 4 and 5 send a UCS2 part's header as 16-bit units; the part total is the element's
// own field, not its length octet (3), and characters beyond U+FFFF stay surrogate pairs.
TEST(Variant4Header, PartTotalAndEmoji) {
    for (const int variant : {4, 5}) {
        const MessageFormat format{1, variant, true};
        MessageRecord r;
        const std::string answer =
            "\r\n+CMGR: \"REC READ\",\"+7\",\"\",\"\",,\"07/05/12,10:15:30+12\",145,68,0,8,\"+7\",145,0,1,1,10\r\n"
            "\u0500\u0307\u0202Да 😀\r\n\r\nOK\r\n";
        ASSERT_EQ(ParseMessageAnswer(answer, format, r), 0) << variant;
        EXPECT_EQ(r.reference, 7) << variant;
        EXPECT_EQ(r.partTotal, 2) << variant;
        EXPECT_EQ(r.partNumber, 2) << variant;
        EXPECT_EQ(r.body, "Да 😀") << variant;
    }
}

TEST(DeliveryReportTest, GenerationRules) {
    EXPECT_TRUE(IsDeliveryReport(",6,12,\"+7\"", "", 2));
    EXPECT_FALSE(IsDeliveryReport(",\"+7\",\"\",", "", 2));
    EXPECT_TRUE(IsDeliveryReport(",\"+7\",\"\",\"x\"\r\n0\r\n\r\nOK\r\n", "\r\n\r\nOK\r\n", 1));
    EXPECT_FALSE(IsDeliveryReport(",\"+7\",\"\",\"x\"", "no final line", 1));
    EXPECT_FALSE(IsDeliveryReport(",\"+7\",\"\",\"\",,\"t\",145,4,0,0,\"+7\"", "\r\nOK\r", 1));
}

TEST(PartTextTest, ReadsTextAfterHeaderByCoding) {
    // UCS2 units after a 6-octet header, little-endian as decoding leaves them.
    const std::vector<std::uint8_t> ucs2 = {5, 0, 3, 1, 2, 1, 0x1F, 0x04, 0x40, 0x04};
    EXPECT_EQ(PartText(ucs2, 8, true, "ignored", true), "Пр");
    EXPECT_EQ(PartText({}, 0, false, "plain", true), "plain");
    EXPECT_EQ(PartText({}, 0, false, "[EMS]", false), "");
    const std::vector<std::uint8_t> eightBit = {5, 0, 3, 1, 2, 1, 0xAA};
    EXPECT_EQ(PartText(eightBit, 4, true, "[EMS]", true), "");
}

}  // namespace
}  // namespace hd::phone

// The commands over a scripted line: what goes out and how answers end them.
#include "support/LinkFixture.h"

namespace hd::phone {
namespace {

class MessageCommandLine : public test::LinkFixture {
protected:
    base::ScriptedPrompter prompter;
    base::BuiltInTexts texts;
    Session session{link, prompter, texts};
    MessageSettings settings{"+79168999100", 0};
    std::string Written() const {
        std::string all;
        for (const auto& w : port->writes) all += w;
        return all;
    }
};

TEST_F(MessageCommandLine, ReadSkipsEmptySlotsAndStopsAtTheHighestIndex) {
    session.handsetModel = FindModelRow("SGH-E700", 0);
    session.handsetGeneration = 2;
    port->QueueReply("AT+CMGR=3\r\r\n+CMS ERROR: 321\r\n");
    port->QueueReply("AT+CMGR=4\r\r\n+CMGR: \"REC READ\",\"+7\",\"\",\"07/05/12,10:15:30+12\",145,4,0,0,\"+7\",145,2\r\nHi\r\n\r\nOK\r\n");
    int index = 3;
    MessageRecord record;
    ASSERT_EQ(SMSGetEntryInfo1(session, index, 10, record), 0);
    EXPECT_EQ(index, 4);
    EXPECT_EQ(record.index, 4);
    EXPECT_EQ(record.body, "Hi");
    port->QueueReply("AT+CMGR=9\r\r\n+CMS ERROR: 321\r\n");
    port->QueueReply("AT+CMGR=10\r\r\n+CMS ERROR: 321\r\n");
    index = 9;
    EXPECT_EQ(SMSGetEntryInfo1(session, index, 10, record), 16);
}

TEST_F(MessageCommandLine, ReadTakesTheAnswerPastAnOkLineOfTheText) {
    session.handsetModel = FindModelRow("SGH-E700", 0);
    session.handsetGeneration = 2;
    port->QueueReply("AT+CMGR=1\r\r\n+CMGR: \"REC READ\",\"+7\",\"\",\"07/05/12,10:15:30+12\",145,4,0,0,\"+7\",145,2\r\n"
                     "Sure\r\nOK\r\n+CMS ERROR: 321\r\nsee you\r\n\r\nOK\r\n");
    int index = 1;
    MessageRecord record;
    ASSERT_EQ(SMSGetEntryInfo1(session, index, 3, record), 0);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(record.body, "Sure\r\nOK\r\n+CMS ERROR: 321\r\nsee you");
}

TEST_F(MessageCommandLine, AFailedReadNamesTheSlotThatFailed) {
    session.handsetModel = FindModelRow("SGH-E700", 0);
    session.handsetGeneration = 2;
    port->QueueReply("AT+CMGR=2\r\r\n+CMS ERROR: 321\r\n");
    port->QueueReply("AT+CMGR=3\r\r\n+CMS ERROR: 500\r\n");
    int index = 2;
    MessageRecord record;
    EXPECT_EQ(SMSGetEntryInfo1(session, index, 10, record), 7);
    EXPECT_EQ(index, 3);
}

TEST_F(MessageCommandLine, TextModeSendTakesItsResultAfterTheEcho) {
    session.handsetModel = FindModelRow("SGH-X100", 0);  // text mode, variant 2
    int error = -1;
    // The echoed text holds an "OK" line; the handset refuses the message.
    port->QueueReply("AT+CMGF=1\r\r\nOK\r\n");
    port->QueueReply("AT+CMGS=\"+7903\",145\r\r\n> ");
    port->QueueReply(std::string("fine\r\nOK\r\n\x1A", 13) + "\r\n+CMS ERROR: 500\r\n");
    EXPECT_EQ(SMSSend(session, settings, kSendSend, "fine\r\nOK\r\n", 0, error, "+7903", 145), 7);
    EXPECT_EQ(error, 500);
    // A payload with Ctrl-Z or Esc inside is refused before anything is written.
    const std::size_t before = Written().size();
    EXPECT_EQ(SMSSend(session, settings, kSendSend, std::string("\x1A\x04", 2), 2, error, "+7903", 145), 8);
    EXPECT_EQ(Written().size(), before);
}

TEST_F(MessageCommandLine, DeleteCountsAnEmptySlotAsDoneButNotARefusal) {
    port->QueueReply("AT+CMGD=3\r\r\nOK\r\n");
    EXPECT_EQ(SMSDelete(session, 3), 0);
    port->QueueReply("AT+CMGD=4\r\r\n+CMS ERROR: 321\r\n");
    EXPECT_EQ(SMSDelete(session, 4), 0);
    port->QueueReply("AT+CMGD=5\r\r\n+CMS ERROR: 500\r\n");
    EXPECT_EQ(SMSDelete(session, 5), 7);
}

TEST_F(MessageCommandLine, SendEndsDataWithCtrlZAndReportsTheHandsetsError) {
    session.handsetModel = FindModelRow("SGH-E700", 0);  // PDU mode
    int error = -1;
    port->QueueReply("AT+CMGF=0\r\r\nOK\r\n");
    port->QueueReply("AT+CMGS=12\r\r\n> ");
    port->QueueReply(std::string("0011\x1A", 5) + "\r\n+CMGS: 7\r\n\r\nOK\r\n");
    EXPECT_EQ(SMSSend(session, settings, kSendSend, "0011", 12, error, "", 129), 0);
    EXPECT_EQ(error, 0);
    EXPECT_NE(Written().find(std::string("0011\x1A", 5)), std::string::npos);

    port->QueueReply("AT+CMGF=0\r\r\nOK\r\n");
    port->QueueReply("AT+CMGW=12,2\r\r\n> ");
    port->QueueReply(std::string("0011\x1A", 5) + "\r\n+CMS ERROR: 322\r\n");
    EXPECT_EQ(SMSSend(session, settings, kSendStoreUnsent, "0011", 12, error, "", 129), 7);
    EXPECT_EQ(error, 322);

    // Text mode on a variant-3 handset: the number in quotes, two terminators.
    session.handsetModel = FindModelRow("SGH-A800", 0);
    port->QueueReply("AT+CMGF=1\r\r\nOK\r\n");
    port->QueueReply("AT+CMGW=\"+7903\",145,\"STO SENT\"\r\r\n> ");
    port->QueueReply(std::string("ab\x1A\x1A", 4) + "\r\n+CMGW: 3\r\n\r\nOK\r\n");
    EXPECT_EQ(SMSSend(session, settings, kSendStoreSent, "ab", 2, error, "+7903", 145), 0);
    EXPECT_NE(Written().find(std::string("ab\x1A\x1A", 4)), std::string::npos);

    // No service centre: nothing is written.
    const std::size_t before = Written().size();
    EXPECT_EQ(SMSSend(session, MessageSettings{}, kSendSend, "ab", 2, error, "+7903", 145), 11);
    EXPECT_EQ(Written().size(), before);
}

TEST_F(MessageCommandLine, SetFlagsSendsTheProtocolIdentifierOnlyWhenSwitchedOn) {
    port->QueueReply("AT+CSMP=81,167,0,8\r\r\nOK\r\n");
    EXPECT_EQ(SMSSetFlags(session, settings, 81, 167, 94, 8), 0);
    settings.emsProtocolId = 1;
    port->QueueReply("AT+CSMP=81,167,94,8\r\r\nOK\r\n");
    EXPECT_EQ(SMSSetFlags(session, settings, 81, 167, 94, 8), 0);
    EXPECT_NE(Written().find("AT+CSMP=81,167,94,8\r"), std::string::npos);
}

}  // namespace
}  // namespace hd::phone
