// Messages against the simulator over a pty, for a PDU-mode model of generation 2 and a text-mode
// model of generation 1: loading both memories, joining, sending, storing, forwarding, deleting.
#include "messages/MessageComposer.h"
#include "messages/MessageDeleting.h"
#include "messages/MessageJoining.h"
#include "messages/MessageLoading.h"
#include "phone/IdentifyCommands.h"
#include "phone/MessageCommands.h"
#include "support/SimFixtures.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>

namespace hd::test {
namespace {

using messages::MessageStore;
using messages::SendKind;
using messages::SendRequest;

// One parameter: the model the simulator plays, the generation IdentifyHandset must report, and
// whether the model's message format variant is 1, which these tests treat as PDU mode.
struct ModelCase {
    const char* model;
    int generation;
    bool pduMode;
};
// gtest prints a parameter as its model name.
void PrintTo(const ModelCase& c, std::ostream* os) { *os << c.model; }

// python-gammu reads the PDUs the handset was given, part headers included.
constexpr const char* kGammuDecoder = R"(
import gammu, json, sys
out = []
for line in sys.stdin.read().split():
    d = gammu.DecodePDU(bytes.fromhex(bytes.fromhex(line).decode("ascii")))
    u = d["UDH"]
    # With characters of the extension table python-gammu hands back as many characters as there
    # were septets, the rest filled from its buffer; none of our texts holds a NUL.
    text = d["Text"].split("\x00")[0]
    out.append({"number": d["Number"], "text": text, "coding": d["Coding"],
                "ref": u["ID8bit"], "part": u["PartNumber"], "parts": u["AllParts"]})
print(json.dumps(out))
)";

// Cyrillic text ending in an emoji, which UTF-16 holds as a surrogate pair. The text needs three
// UCS2 parts and must come back unchanged, pair included.
const std::string kLongCyrillic =
    "Длинное сообщение по-русски, чтобы проверить разбиение на части: каждая часть несёт заголовок "
    "со ссылкой, номером и числом частей, а получатель собирает их обратно. Ёлка, щука, съел. 😀";

// One stored message in the simulator's data format; every item gets the same date unless the
// caller sets another.
nlohmann::json Item(int index, const char* status, const char* number, const std::string& text) {
    return {{"index", index}, {"status", status}, {"number", number}, {"date", "06/06/01,12:00:05+12"}, {"text", text}};
}

// The base SimSessionTest supplies link, session, prompter, progress, texts, the temporary dir,
// WriteData and Connect. This fixture fills the handset's two memories and loads them into store
// before each test.
class MessagesE2E : public SimSessionTest<::testing::TestWithParam<ModelCase>> {
protected:
    void SetUp() override { Start({}); }

    // faults are merged into the messages object after the defaults, so a key such as ME replaces
    // the default phone memory instead of adding to it.
    void Start(const nlohmann::json& faults) {
        ASSERT_TRUE(dir.isValid());
        sentLog = dir.filePath("sent.log").toStdString();
        nlohmann::json me = nlohmann::json::array();
        // ME holds indices 1, 3, 4, 5, 7, 8 and 9, and SM holds 1 and 2: 9 messages, 7 of them in
        // the phone.
        me.push_back(Item(1, "REC READ", "+79161234501", "Привет 😀"));
        // A three-part message stored out of order, and one whose second part is missing.
        auto part = [](int index, int ref, int no, int total, const std::string& text) {
            auto item = Item(index, "REC READ", "+79262223344", text);
            item["reference"] = ref;
            item["parts"] = total;
            item["part"] = no;
            return item;
        };
        // Indices 3, 4 and 5 hold parts 3, 1 and 2 of reference 42; indices 7 and 8 hold parts 1
        // and 3 of reference 9.
        me.push_back(part(3, 42, 3, 3, "третья."));
        me.push_back(part(4, 42, 1, 3, "Первая, "));
        me.push_back(part(5, 42, 2, 3, "вторая, "));
        me.push_back(part(7, 9, 1, 3, "one "));
        me.push_back(part(8, 9, 3, 3, "three"));
        auto stored = Item(9, "STO SENT", "+79164445566", "Stored text");
        me.push_back(stored);
        nlohmann::json sm = nlohmann::json::array();
        sm.push_back(Item(1, "REC UNREAD", "+79161234502", "SIM one"));
        sm.push_back(Item(2, "REC READ", "+79161234502", "SIM two"));
        nlohmann::json messages = {{"ME", {{"items", me}}}, {"SM", {{"items", sm}}}, {"sentLog", sentLog}};
        for (const auto& [key, value] : faults.items()) messages[key] = value;
        const std::string dataPath = WriteData({{"messages", messages}});
        link.CloseLink();
        // Nothing is slept; only the 2000 ms pauses are counted, in sendPauses.
        link.SetSleep([this](int ms) { sendPauses += ms == 2000 ? 1 : 0; });
        // Shortens the link's read waits for the silent and refused cases.
        link.State().commonReadTimeout = 300;
        link.State().smsTimeout = 1;
        ASSERT_NO_FATAL_FAILURE(Connect({"--model", GetParam().model, "--data", dataPath}));
        ASSERT_EQ(phone::IdentifyHandset(session), 0);
        ASSERT_EQ(session.handsetGeneration, GetParam().generation);
        // A pduMode case must have messageFormatVariant 1; a text-mode case must have any other
        // value.
        ASSERT_EQ(session.Model().messageFormatVariant == 1, GetParam().pduMode);
        // store is marked connected and given the service-centre number the send tests use;
        // NoServiceCentreSendsNothing clears the number to get result 11.
        store.connected = true;
        store.settings.smscNumber = "+79168999100";
        ASSERT_EQ(messages::LoadMessages(store, session, progress), 0);
    }

    // Finds the store row for a memory and an index; as loaded here, 0 is the SIM memory and 1 the
    // phone memory. It returns -1 when no row matches, which the delete tests use to see that a
    // message is gone.
    int RowOf(int memory, int index) const {
        for (int i = 0; i < store.sms.Count(); ++i)
            if (store.sms.At(i).mediaType == memory && store.sms.At(i).index == index) return i;
        return -1;
    }
    // The sent log holds records of action, mode and hex. Only the hex of records whose action
    // equals kind is kept, in log order.
    std::vector<std::string> SentLines(const std::string& kind) const {
        std::ifstream in(sentLog);
        std::vector<std::string> lines;
        std::string action, mode, hex;
        while (in >> action >> mode >> hex)
            if (action == kind) lines.push_back(hex);
        return lines;
    }
    // The sent PDUs as python-gammu reads them.
    nlohmann::json Gammu(const std::vector<std::string>& sent) const {
        std::string input;
        for (const auto& line : sent) input += line + "\n";
        const std::string script = dir.filePath("decode.py").toStdString();
        std::ofstream(script) << kGammuDecoder;
        const std::string inputPath = dir.filePath("sent.txt").toStdString();
        // Each logged line is the hex of the PDU's own hex text, which is why the script decodes
        // twice.
        std::ofstream(inputPath) << input;
        // Runs python3 through sh so that the input file can be redirected into it.
        const auto decoded = RunProgram({"/bin/sh", "-c", "/usr/bin/python3 " + script + " < " + inputPath});
        EXPECT_EQ(decoded.status, 0) << "python-gammu refused the PDUs";
        // On failure an empty array comes back, so the callers fail on their own checks instead of
        // on parsing.
        return decoded.status == 0 ? nlohmann::json::parse(decoded.out) : nlohmann::json::array();
    }
    // JoinMessage gathers and joins the message the row belongs to.
    std::string JoinedText(int row) const { return messages::JoinMessage(store.sms, row).text.toStdString(); }

    std::string sentLog;
    MessageStore store;
    int sendPauses = 0;  // the composer's 2-second pauses (other waits are the link's)
};

TEST_P(MessagesE2E, LoadsBothMemoriesWithTheirTexts) {
    // 7 phone messages plus 2 SIM messages, with each part of a long message in its own row.
    ASSERT_EQ(store.sms.Count(), 9);
    const auto& first = store.sms.At(RowOf(1, 1));
    EXPECT_EQ(first.body.toStdString(), "Привет 😀");
    EXPECT_EQ(first.status.toStdString(), "REC READ");
    EXPECT_EQ(first.num.toStdString(), "+79161234501");
    EXPECT_EQ(first.smsDate.toStdString(), "06/06/01,12:00:05+12");
    EXPECT_EQ(store.sms.At(RowOf(1, 9)).status.toStdString(), "STO SENT");
    EXPECT_EQ(store.sms.At(RowOf(0, 2)).body.toStdString(), "SIM two");
    // The SIM messages load with mediaType 0.
    EXPECT_EQ(store.sms.At(RowOf(0, 1)).mediaType, 0);
    const auto& part = store.sms.At(RowOf(1, 4));
    EXPECT_EQ(part.partId, 42);
    EXPECT_EQ(part.partNo, 1);
    EXPECT_EQ(part.partTotal, 3);
    // A part with a reference loads as EMS, with its reference, part number and total.
    EXPECT_TRUE(part.isEms);
    EXPECT_EQ(part.body.toStdString(), "Первая, ");
    // No phonebook: no names.
    for (const auto& row : store.sms.Rows()) EXPECT_TRUE(row.name.isEmpty());
    // Loading shows no message.
    EXPECT_TRUE(prompter.shown.empty());
}

TEST_P(MessagesE2E, StartupLoadRespectsTheSimSetting) {
    // With startupLoad set and loadSim cleared, only the 7 phone rows are loaded.
    store.startupLoad = true;
    store.loadSim = false;
    ASSERT_EQ(messages::LoadMessages(store, session, progress), 0);
    EXPECT_EQ(store.sms.Count(), 7);
    for (const auto& row : store.sms.Rows()) EXPECT_EQ(row.mediaType, 1);
}

TEST_P(MessagesE2E, JoinsPartsInOrderAndReportsMissingOnes) {
    // Joined from part 3's row, the parts still come in part-number order: the rows of indices 4,
    // 5 and 3.
    const auto joined = messages::JoinMessage(store.sms, RowOf(1, 3));
    EXPECT_EQ(joined.text.toStdString(), "Первая, вторая, третья.");
    EXPECT_EQ(joined.rows, (std::vector<int>{RowOf(1, 4), RowOf(1, 5), RowOf(1, 3)}));
    EXPECT_TRUE(joined.missing.empty());
    const auto gap = messages::JoinMessage(store.sms, RowOf(1, 8));
    EXPECT_EQ(gap.text.toStdString(), "one three");
    // Reference 9 lacks part 2: the text joins parts 1 and 3 with no gap, and missing names the
    // absent part number.
    EXPECT_EQ(gap.missing, std::vector<int>{2});
}

TEST_P(MessagesE2E, StoredLongCyrillicMessageReassemblesOnTheNextLoad) {
    SendRequest request;
    request.number = QStringLiteral("+79031112233");
    request.text = QString::fromStdString(kLongCyrillic);
    // Stored in memory 0 under reference 77, the last argument to SendMessage.
    request.kind = SendKind::Store;
    request.storeMemory = 0;
    ASSERT_EQ(messages::SendMessage(request, store, session, progress, 77), 0);
    EXPECT_EQ(sendPauses, 0);  // storing only: no pause between parts
    ASSERT_EQ(messages::LoadMessages(store, session, progress), 0);
    std::vector<int> rows;
    // The stored parts are the SIM rows with status STO UNSENT.
    for (int i = 0; i < store.sms.Count(); ++i)
        if (store.sms.At(i).mediaType == 0 && store.sms.At(i).status == QLatin1String("STO UNSENT")) rows.push_back(i);
    ASSERT_EQ(rows.size(), 3u);  // 171 UTF-16 units at 64 a part
    for (const int row : rows) {
        EXPECT_EQ(store.sms.At(row).partId, 77);
        EXPECT_EQ(store.sms.At(row).partTotal, 3);
        EXPECT_EQ(store.sms.At(row).num.toStdString(), "+79031112233");
    }
    // Joining from the first stored row returns the whole text, emoji included.
    EXPECT_EQ(JoinedText(rows.front()), kLongCyrillic);
}

TEST_P(MessagesE2E, SentPartsReassembleTheOriginal) {
    SendRequest request;
    request.number = QStringLiteral("+79031112233");
    request.text = QString::fromStdString(kLongCyrillic);
    // Sent under reference 200.
    ASSERT_EQ(messages::SendMessage(request, store, session, progress, 200), 0);
    // Three parts, three 2-second pauses.
    EXPECT_EQ(sendPauses, 3);
    ASSERT_FALSE(prompter.shown.empty());
    // The last message shown is text 177 of the built-in texts.
    EXPECT_EQ(prompter.shown.back().text, texts.Text(177));
    const auto sent = SentLines("send");
    ASSERT_EQ(sent.size(), 3u);
    if (GetParam().pduMode) {
        const auto parts = Gammu(sent);
        std::string text;
        for (int k = 0; k < 3; ++k) {
            const auto& p = parts.at(k);
            EXPECT_EQ(p.at("number"), "+79031112233");
            EXPECT_EQ(p.at("coding"), "Unicode_No_Compression");
            EXPECT_EQ(p.at("ref"), 200);
            EXPECT_EQ(p.at("part"), k + 1);
            EXPECT_EQ(p.at("parts"), 3);
            text += p.at("text").get<std::string>();
        }
        EXPECT_EQ(text, kLongCyrillic);
    } else {
        // Text mode: hexadecimal UCS2 after the 6-octet header, big-endian.
        std::u16string units;
        for (int k = 0; k < 3; ++k) {
            std::string payload;
            // Turns each logged hex line into the text-mode payload, which is itself hex
            // characters.
            for (std::size_t i = 0; i + 1 < sent[k].size(); i += 2) payload.push_back(static_cast<char>(std::stoi(sent[k].substr(i, 2), nullptr, 16)));
            // The payload opens with the part header: 050003, then the reference 200 as C8, then
            // the total 03, then the part number 01 to 03.
            ASSERT_EQ(payload.substr(0, 12), "050003C803" + std::string(1, '0') + std::to_string(k + 1));
            // After the 12 header characters, every 4 hex characters are one big-endian UTF-16
            // unit. The units of all parts rebuild the text, surrogate pair included.
            for (std::size_t i = 12; i + 3 < payload.size(); i += 4)
                units.push_back(static_cast<char16_t>(std::stoi(payload.substr(i, 4), nullptr, 16)));
        }
        EXPECT_EQ(QString::fromStdU16String(units).toStdString(), kLongCyrillic);
    }
}

TEST_P(MessagesE2E, SevenBitTextKeepsItsGsmCharacters) {
    std::string text;
    // Twelve copies of a text holding characters from the GSM extension table, which take two
    // septets each; long enough to need several parts.
    for (int i = 0; i < 12; ++i) text += "mail@host $5 a_b {x} [y] ~z\\ |^ ";
    SendRequest request;
    request.number = QStringLiteral("+79031112233");
    request.text = QString::fromStdString(text);
    ASSERT_EQ(messages::SendMessage(request, store, session, progress, 9), 0);
    // Only PDU mode checks what was sent; both modes then store and reload.
    if (GetParam().pduMode) {
        const auto parts = Gammu(SentLines("send"));
        ASSERT_EQ(parts.size(), 4u);  // 396 characters, 84 of them two septets: 480 septets
        std::string joined;
        for (const auto& p : parts) {
            EXPECT_EQ(p.at("coding"), "Default_No_Compression");
            joined += p.at("text").get<std::string>();
        }
        EXPECT_EQ(joined, text);
    }
    request.kind = SendKind::Store;
    // The same text is stored under reference 10 and read back.
    ASSERT_EQ(messages::SendMessage(request, store, session, progress, 10), 0);
    ASSERT_EQ(messages::LoadMessages(store, session, progress), 0);
    for (int i = 0; i < store.sms.Count(); ++i) {
        // The first part-1 row of a STO UNSENT message must join to the whole text; the test ends
        // there.
        if (store.sms.At(i).status == QLatin1String("STO UNSENT") && store.sms.At(i).partNo == 1) {
            EXPECT_EQ(JoinedText(i), text);
            return;
        }
    }
    ADD_FAILURE() << "the stored message is not there";
}

TEST_P(MessagesE2E, ForwardSendsTheStoredParts) {
    SendRequest request;
    request.number = QStringLiteral("+79035556677");
    // Forwarding from part 1's row of reference 42 sends all three stored parts, under reference
    // 42.
    ASSERT_EQ(messages::ForwardMessage(request, store, session, progress, RowOf(1, 4)), 0);
    const auto sent = SentLines("send");
    ASSERT_EQ(sent.size(), 3u);
    if (GetParam().pduMode) {
        const auto parts = Gammu(sent);
        ASSERT_EQ(parts.size(), 3u);
        const char* texts[3] = {"Первая, ", "вторая, ", "третья."};
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(parts[k].at("text"), texts[k]);
            EXPECT_EQ(parts[k].at("ref"), 42);
            EXPECT_EQ(parts[k].at("part"), k + 1);
            EXPECT_EQ(parts[k].at("coding"), "Unicode_No_Compression");
        }
    }
    // The simulator stores what it is sent when asked to: forward into memory and read it back.
    request.kind = SendKind::Store;
    request.storeMemory = 0;
    // Forwards the one-part message at index 1 into memory 0.
    ASSERT_EQ(messages::ForwardMessage(request, store, session, progress, RowOf(1, 1)), 0);
    ASSERT_EQ(messages::LoadMessages(store, session, progress), 0);
    bool found = false;
    for (const auto& row : store.sms.Rows()) {
        if (row.mediaType == 0 && row.status == QLatin1String("STO UNSENT")) {
            EXPECT_EQ(row.body.toStdString(), "Привет 😀");
            EXPECT_EQ(row.num.toStdString(), "+79035556677");
            found = true;
        }
    }
    EXPECT_TRUE(found);
}

TEST_P(MessagesE2E, DeletesEveryPartOfAMessage) {
    // Deleting part 2 (index 5) deletes all three parts: 9 rows become 6, and indices 3 and 4 are
    // gone too.
    ASSERT_EQ(messages::DeleteMessage(store, session, RowOf(1, 5), progress), 0);
    EXPECT_EQ(store.sms.Count(), 6);
    EXPECT_EQ(RowOf(1, 3), -1);
    EXPECT_EQ(RowOf(1, 4), -1);
    // Two of three parts present: both go, nothing is reported.
    ASSERT_EQ(messages::DeleteMessage(store, session, RowOf(1, 7), progress), 0);
    EXPECT_EQ(store.sms.Count(), 4);
    // Any message shown must be a question.
    for (const auto& m : prompter.shown) EXPECT_EQ(m.icon, base::MessageIcon::Question) << m.text;
    // The reload confirms the handset no longer has them.
    ASSERT_EQ(messages::LoadMessages(store, session, progress), 0);
    EXPECT_EQ(store.sms.Count(), 4);
}

TEST_P(MessagesE2E, DeleteAllKeepsRowsTheFilterHides) {
    // With this filter, delete-all removes the two SIM rows and keeps the seven phone rows, on the
    // handset too, as the reload shows.
    store.sms.SetMessageMemoryFilter(true, 0);
    ASSERT_EQ(messages::DeleteAllMessages(store, session, progress), 0);
    EXPECT_EQ(store.sms.Count(), 7);
    ASSERT_EQ(messages::LoadMessages(store, session, progress), 0);
    EXPECT_EQ(store.sms.Count(), 7);
    for (const auto& row : store.sms.Rows()) EXPECT_EQ(row.mediaType, 1);
}

TEST_P(MessagesE2E, RefusedSendShowsTheHandsetsErrorNumber) {
    // The simulator refuses each send with error 500; SendMessage returns 7 and shows one message
    // carrying that number.
    Start({{"refuseSend", 500}});
    SendRequest request;
    request.number = QStringLiteral("+7903");
    request.text = QStringLiteral("hi");
    prompter.shown.clear();
    EXPECT_EQ(messages::SendMessage(request, store, session, progress), 7);
    ASSERT_EQ(prompter.shown.size(), 1u);
    EXPECT_EQ(prompter.shown[0].text, "Ошибка при отправке SMS. Код ошибки - (500)");
}

TEST_P(MessagesE2E, SilentHandsetDuringSendAsksToRetry) {
    Start({{"silentSend", true}});
    // A second session over the same link, whose prompter answers no. It is not identified, so the
    // model and generation are copied from the first.
    base::ScriptedPrompter no{false};
    phone::Session quiet{link, no, texts};
    quiet.handsetModel = session.handsetModel;
    quiet.handsetGeneration = session.handsetGeneration;
    SendRequest request;
    request.number = QStringLiteral("+7903");
    request.text = QStringLiteral("hi");
    EXPECT_EQ(messages::SendMessage(request, store, quiet, progress), 7);
    ASSERT_EQ(no.shown.size(), 1u);
    // The question names part 1 of 1 and asks whether to try again; the answer no ends the send
    // with 7.
    EXPECT_EQ(no.shown[0].text, "Ошибка при отправке СМС 1 из 1. Повторить попытку?");
}

TEST_P(MessagesE2E, NoServiceCentreSendsNothing) {
    // With no service-centre number, SendMessage returns 11 and nothing is sent; the low-level
    // SMSSend returns 11 as well.
    store.settings.smscNumber.clear();
    SendRequest request;
    request.number = QStringLiteral("+7903");
    request.text = QStringLiteral("hi");
    EXPECT_EQ(messages::SendMessage(request, store, session, progress), 11);
    EXPECT_TRUE(SentLines("send").empty());
    int error = -1;
    EXPECT_EQ(phone::SMSSend(session, store.settings, phone::kSendSend, "00", 1, error, "+7903", 145), 11);
}

// Texts with line breaks and with lines that read like result lines come back whole, whether
// the handset held them already or the composer stored them.
TEST_P(MessagesE2E, TextsWithLineBreaksAndResultLinesReadWhole) {
    // Texts with CRLF breaks, with lines that look like the handset's own answers (OK and +CMS
    // ERROR), and with breaks at both ends.
    const std::vector<std::string> texts = {"Line one\r\nline two\r\n\r\nline four", "Call me\r\nOK\r\nbye",
                                            "+CMS ERROR: 321", "OK", "\r\nstarts and ends\r\n"};
    nlohmann::json me = nlohmann::json::array();
    for (std::size_t i = 0; i < texts.size(); ++i)
        me.push_back(Item(static_cast<int>(i) + 1, "REC READ", "+79161234501", texts[i]));
    // These five replace the default phone messages; the SIM keeps its two.
    Start({{"ME", {{"items", me}}}});
    // loadComplete shows that every slot was read.
    ASSERT_TRUE(store.loadComplete);
    ASSERT_EQ(store.sms.Count(), 7);  // five here, two on the SIM
    for (std::size_t i = 0; i < texts.size(); ++i)
        EXPECT_EQ(JoinedText(RowOf(1, static_cast<int>(i) + 1)), texts[i]) << i;

    SendRequest request;
    request.number = QStringLiteral("+79031112233");
    // Stored without a storeMemory, it lands at index 6 of the phone memory, after the five; its
    // \n breaks come back as \r\n.
    request.text = QStringLiteral("Stored\nOK\n+CMS ERROR: 321\nend");
    request.kind = SendKind::Store;
    ASSERT_EQ(messages::SendMessage(request, store, session, progress), 0);
    ASSERT_EQ(messages::LoadMessages(store, session, progress), 0);
    const int row = RowOf(1, 6);
    ASSERT_GE(row, 0);
    EXPECT_EQ(JoinedText(row), "Stored\r\nOK\r\n+CMS ERROR: 321\r\nend");
}

// Two long messages from one number with the same reference: each opens, exports and deletes
// as itself. Parts that cannot be told apart stay separate messages.
TEST_P(MessagesE2E, LongMessagesWithTheSameReferenceStayApart) {
    // Every item here comes from one number, with reference 5 and two parts; only the date tells
    // the messages apart.
    auto part = [](int index, const char* date, int no, const std::string& text) {
        auto item = Item(index, "REC READ", "+79262223344", text);
        item["date"] = date;
        item["reference"] = 5;
        item["parts"] = 2;
        item["part"] = no;
        return item;
    };
    nlohmann::json me = nlohmann::json::array();
    // The spring parts at indices 1 and 3 are 7 seconds apart; the summer parts at 2 and 4 are 4
    // seconds apart, on another day.
    me.push_back(part(1, "06/03/08,09:00:00+12", 1, "Spring one, "));
    me.push_back(part(2, "06/06/01,12:00:05+12", 1, "Summer one, "));
    me.push_back(part(3, "06/03/08,09:00:07+12", 2, "spring two."));
    me.push_back(part(4, "06/06/01,12:00:09+12", 2, "summer two."));
    // Same number and reference, the same minute: which parts go together cannot be told.
    me.push_back(part(5, "06/09/01,10:00:00+12", 1, "A1 "));
    me.push_back(part(6, "06/09/01,10:00:01+12", 1, "B1 "));
    me.push_back(part(7, "06/09/01,10:00:02+12", 2, "A2"));
    Start({{"ME", {{"items", me}}}});
    EXPECT_EQ(JoinedText(RowOf(1, 1)), "Spring one, spring two.");
    EXPECT_EQ(JoinedText(RowOf(1, 3)), "Spring one, spring two.");
    EXPECT_EQ(JoinedText(RowOf(1, 2)), "Summer one, summer two.");
    EXPECT_EQ(JoinedText(RowOf(1, 4)), "Summer one, summer two.");
    for (const int index : {5, 6, 7}) {
        const auto joined = messages::JoinMessage(store.sms, RowOf(1, index));
        EXPECT_EQ(joined.rows, std::vector<int>{RowOf(1, index)}) << index;
        EXPECT_EQ(joined.missing.size(), 1u) << index;
    }
    // Every part lands in exactly one message.
    std::vector<int> seen;
    // Messages() groups the rows; each row must appear exactly once across all groups.
    for (const auto& message : store.sms.Messages()) seen.insert(seen.end(), message.begin(), message.end());
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen.size(), static_cast<std::size_t>(store.sms.Count()));
    EXPECT_EQ(std::adjacent_find(seen.begin(), seen.end()), seen.end());

    // Deleting the summer message removes indices 2 and 4 and leaves the spring parts.
    ASSERT_EQ(messages::DeleteMessage(store, session, RowOf(1, 2), progress), 0);
    EXPECT_EQ(RowOf(1, 2), -1);
    EXPECT_EQ(RowOf(1, 4), -1);
    EXPECT_GE(RowOf(1, 1), 0);
    EXPECT_GE(RowOf(1, 3), 0);
    // Deleting index 6 removes only that part; indices 5 and 7 stay.
    ASSERT_EQ(messages::DeleteMessage(store, session, RowOf(1, 6), progress), 0);
    EXPECT_GE(RowOf(1, 5), 0);
    EXPECT_GE(RowOf(1, 7), 0);
    // After the reload the spring message still joins, and index 6 is gone from the handset.
    ASSERT_EQ(messages::LoadMessages(store, session, progress), 0);
    EXPECT_EQ(JoinedText(RowOf(1, 1)), "Spring one, spring two.");
    EXPECT_EQ(RowOf(1, 6), -1);
}

// Forwarded 7-bit parts announce the septets they hold: no stray '@' at their end.
TEST_P(MessagesE2E, ForwardedSevenBitPartsKeepTheirLength) {
    if (!GetParam().pduMode) GTEST_SKIP() << "text mode sends the characters themselves";
    SendRequest request;
    request.number = QStringLiteral("+79035556677");
    // Forwarding from index 7 sends the parts of reference 9 that are present, parts 1 and 3.
    ASSERT_EQ(messages::ForwardMessage(request, store, session, progress, RowOf(1, 7)), 0);
    const auto parts = Gammu(SentLines("send"));
    ASSERT_EQ(parts.size(), 2u);  // part 2 of 3 is not on the phone
    // The decoded texts must end exactly where the stored ones do.
    EXPECT_EQ(parts[0].at("text"), "one ");
    EXPECT_EQ(parts[1].at("text"), "three");
    EXPECT_EQ(parts[0].at("coding"), "Default_No_Compression");
}

// A refused text whose echo holds an "OK" line is a refusal, with the handset's error number.
TEST_P(MessagesE2E, RefusalIsNotTakenFromTheEchoedText) {
    Start({{"refuseSend", 500}});
    SendRequest request;
    request.number = QStringLiteral("+7903");
    // The text holds an OK line of its own.
    request.text = QStringLiteral("fine\nOK\n");
    prompter.shown.clear();
    // Result 7 and the handset's error 500, as for any refusal.
    EXPECT_EQ(messages::SendMessage(request, store, session, progress), 7);
    ASSERT_EQ(prompter.shown.size(), 1u);
    EXPECT_EQ(prompter.shown[0].text, "Ошибка при отправке SMS. Код ошибки - (500)");
}

// After a slot that cannot be read the load goes on with the next slot and reads the last one.
TEST_P(MessagesE2E, AFailedReadSkipsOnlyItsOwnSlot) {
    nlohmann::json me = nlohmann::json::array();
    me.push_back(Item(2, "REC READ", "+79161234501", "two"));
    me.push_back(Item(3, "REC READ", "+79161234501", "three"));
    me.push_back(Item(4, "REC READ", "+79161234501", "four"));
    // failRead {2} makes the simulator fail the read of slot 2.
    Start({{"ME", {{"items", me}}}, {"failRead", {2}}});
    // The failed slot clears loadComplete while the other slots still load.
    EXPECT_FALSE(store.loadComplete);
    EXPECT_EQ(RowOf(1, 2), -1);
    ASSERT_GE(RowOf(1, 3), 0);
    ASSERT_GE(RowOf(1, 4), 0);
    // The last slot, 4, is read whole.
    EXPECT_EQ(JoinedText(RowOf(1, 4)), "four");
}

// A number typed with blanks, dashes and parentheses is dialled as its digits; one that cannot be
// dialled is refused before anything is sent.
TEST_P(MessagesE2E, RecipientNumbersAreNormalisedOrRefused) {
    SendRequest request;
    // The blanks, parentheses and dashes go; the store keeps +79031112233.
    request.number = QStringLiteral("+7 (903) 111-22-33");
    request.text = QStringLiteral("hi");
    request.kind = SendKind::Store;
    request.storeMemory = 0;
    ASSERT_EQ(messages::SendMessage(request, store, session, progress), 0);
    ASSERT_EQ(messages::LoadMessages(store, session, progress), 0);
    bool found = false;
    for (const auto& row : store.sms.Rows())
        if (row.status == QLatin1String("STO UNSENT")) found = row.num == QLatin1String("+79031112233");
    EXPECT_TRUE(found);
    request.number = QStringLiteral("call Anna");
    request.kind = SendKind::Send;
    prompter.shown.clear();
    // A number with letters is refused with result 8: nothing is sent, and one message quotes what
    // was typed.
    EXPECT_EQ(messages::SendMessage(request, store, session, progress), 8);
    EXPECT_TRUE(SentLines("send").empty());
    ASSERT_EQ(prompter.shown.size(), 1u);
    EXPECT_NE(prompter.shown[0].text.find("call Anna"), std::string::npos);
}

// Without a SIM card the phone memory is still read; the load says it is incomplete.
TEST_P(MessagesE2E, PhoneWithoutSimStillReadsItsOwnMemory) {
    prompter.shown.clear();
    // noSim: the simulator has no SIM card, so the SIM memory cannot be read.
    Start({{"noSim", true}});
    EXPECT_EQ(store.sms.Count(), 7);
    for (const auto& row : store.sms.Rows()) EXPECT_EQ(row.mediaType, 1);
    EXPECT_FALSE(store.loadComplete);
    // Memory 0, the SIM, is listed as unread.
    EXPECT_EQ(store.unreadMemories, std::vector<int>{0});
    // Something is shown to the user about it.
    EXPECT_FALSE(prompter.shown.empty());
}

// Test names use the model without its first four characters: E700 and C100.
INSTANTIATE_TEST_SUITE_P(Models, MessagesE2E,
                         ::testing::Values(ModelCase{"SGH-E700", 2, true}, ModelCase{"SGH-C100", 1, false}),
                         [](const auto& info) { return std::string(info.param.model).substr(4); });

}  // namespace
}  // namespace hd::test
