/*
 * Tests identifying a handset over a scripted link. Each queued reply answers the next write, and
 * the fixture records every write and sleep. GetPhoneInfo sends CGMI and CGMM, then ATI3 or
 * AT+INFO depending on the model, then CGSN and CIMI. IdentifyHandset resets with ATZ first, then
 * reads the info and sets the session's model and generation. Results seen here are 0, 4 for a
 * closed link, 5 for ERROR, 7 for silence or no echo, and 10 for an exception.
 */
#include "base/ResultText.h"
#include "phone/IdentifyCommands.h"
#include "support/LinkFixture.h"

#include <cstring>

namespace hd::test {
namespace {

// Frames a one-line answer after the echo, as the handsets do.
std::string Answer(const std::string& command, const std::string& line) {
    // The command already ends in "\r", so the echo is followed by "\r\n" and the line, and "OK"
    // closes the answer.
    return command + "\r\n" + line + "\r\n\r\nOK\r\n";
}

class Identify : public LinkFixture {
protected:
    // The prompter answers yes to any question it is shown.
    base::ScriptedPrompter prompter{true};
    base::BuiltInTexts texts;
    phone::Session session{link, prompter, texts};
};

TEST_F(Identify, ReadsEveryFieldWithAti3) {
    port->QueueReply(Answer("AT+CGMI\r", "SAMSUNG"));
    port->QueueReply(Answer("AT+CGMM\r", "SGH-E700"));
    port->QueueReply(Answer("ATI3\r", "E700XXDC1"));
    port->QueueReply(Answer("AT+CGSN\r", "350123456789012"));
    // Only the digits after the "<IMSI>: " prefix are kept.
    port->QueueReply(Answer("AT+CIMI\r", "<IMSI>: 250011234567890"));
    phone::PhoneInfo info{};
    ASSERT_EQ(phone::GetPhoneInfo(session, info), 0);
    EXPECT_EQ(phone::PhoneInfo::Text(info.manufacturer), "SAMSUNG");
    EXPECT_EQ(phone::PhoneInfo::Text(info.model), "SGH-E700");
    EXPECT_EQ(phone::PhoneInfo::Text(info.firmware), "E700XXDC1");
    EXPECT_EQ(phone::PhoneInfo::Text(info.imei), "350123456789012");
    EXPECT_EQ(phone::PhoneInfo::Text(info.imsi), "250011234567890");
    EXPECT_EQ(port->writes, (std::vector<std::string>{"AT+CGMI\r", "AT+CGMM\r", "ATI3\r", "AT+CGSN\r", "AT+CIMI\r"}));
}

TEST_F(Identify, InfoWithFewerThanNineCommasStopsEarly) {
    port->QueueReply(Answer("AT+CGMI\r", "SAMSUNG"));
    port->QueueReply(Answer("AT+CGMM\r", "SGH-X100"));
    // With fewer than nine commas the firmware stays empty and the walk ends after this third
    // write. CGSN and CIMI are never sent, so the preset IMEI survives.
    port->QueueReply(Answer("AT+INFO\r", "+INFO: 1,2,3,\"X100\""));
    phone::PhoneInfo info{};
    std::memcpy(info.imei, "KEEP", 5);
    ASSERT_EQ(phone::GetPhoneInfo(session, info), 0);
    EXPECT_EQ(phone::PhoneInfo::Text(info.firmware), "");
    EXPECT_EQ(phone::PhoneInfo::Text(info.imei), "KEEP");
    EXPECT_EQ(port->writes.size(), 3u);
}

TEST_F(Identify, InfoFirmwareAfterNineCommas) {
    // Nine commas come before the firmware, and its quotes are dropped.
    char answer[] = "+INFO: a,b,c,d,e,f,g,h,i,\"X100XXJD3\",x";
    char field[20];
    EXPECT_EQ(phone::ParseInfoFirmware(answer, field), 0);
    EXPECT_EQ(phone::PhoneInfo::Text(field), "X100XXJD3");
    // An answer with no "+INFO:" still gives 0 and leaves the field empty.
    char noInfo[] = "\r\nOK\r";
    EXPECT_EQ(phone::ParseInfoFirmware(noInfo, field), 0);
    EXPECT_EQ(phone::PhoneInfo::Text(field), "");
}

TEST_F(Identify, EarlyReturns) {
    phone::PhoneInfo info{};
    // No echo at all.
    port->QueueReply("\r\nSAMSUNG\r\n\r\nOK\r\n");
    EXPECT_EQ(phone::GetPhoneInfo(session, info), 7);
    // IMSI without "OK": 0 with the field empty.
    char imsi[20];
    bool done = false;
    // A "+CME ERROR" instead of "OK" still gives 0, and the call reports itself done.
    char noOk[] = "AT+CIMI\r\r\n+CME ERROR: 10\r";
    EXPECT_EQ(phone::ParseImsi(noOk, imsi, done), 0);
    EXPECT_TRUE(done);
    // Only blanks after the echo (the "OK" came before it): 7.
    char blanks[] = "OK\r\nAT+CIMI\r   ";
    EXPECT_EQ(phone::ParseImsi(blanks, imsi, done), 7);
    // Closed link: 4.
    link.CloseLink();
    // Once the link is closed, both calls give 4 before anything is written.
    EXPECT_EQ(phone::GetPhoneInfo(session, info), 4);
    EXPECT_EQ(phone::ResetPhone(session), 4);
}

TEST_F(Identify, ResetResults) {
    port->QueueReply("ATZ\r\r\nOK\r\n");
    EXPECT_EQ(phone::ResetPhone(session), 0);
    port->QueueReply("ATZ\r\r\nERROR\r\n");
    EXPECT_EQ(phone::ResetPhone(session), 5);
    // No reply is queued for this call, so silence gives 7.
    EXPECT_EQ(phone::ResetPhone(session), 7);  // silence
}

TEST_F(Identify, ForeignMakerIsAQuestionAndNoCloses) {
    for (bool yes : {true, false}) {
        base::ScriptedPrompter answers(yes);
        phone::Session s{link, answers, texts};
        // A "no" answer closes the link, so the second pass reopens it.
        if (!link.IsLinkOpen()) {
            ASSERT_EQ(link.OpenLink("COM1", 115200), 0);
        }
        port->QueueReply("ATZ\r\r\nOK\r\n");
        port->QueueReply(Answer("AT+CGMI\r", "Nokia"));
        port->QueueReply(Answer("AT+CGMM\r", "SGH-X600"));
        port->QueueReply(Answer("AT+INFO\r", "+INFO: 1,2,3,4,5,6,7,8,9,\"FW\""));
        port->QueueReply(Answer("AT+CGSN\r", "1"));
        port->QueueReply(Answer("AT+CIMI\r", "2"));
        const int result = phone::IdentifyHandset(s);
        ASSERT_EQ(answers.shown.size(), 1u);
        EXPECT_EQ(answers.shown[0].text, phone::kTextNotSamsung);
        EXPECT_EQ(answers.shown[0].buttons, base::Buttons::YesNo);
        if (yes) {
            EXPECT_EQ(result, 0);
            // After a "yes", an SGH-X600 is taken as model 6 of generation 2.
            EXPECT_EQ(s.handsetModel, 6);
            EXPECT_EQ(s.handsetGeneration, 2);
        } else {
            EXPECT_EQ(result, 7);
            EXPECT_FALSE(link.IsLinkOpen());
        }
    }
}

TEST_F(Identify, LowerCaseSamsungIsAcceptedAndResetRetries) {
    // The first reset fails and is retried after one 50 ms sleep. The callback then reports steps
    // 1 and 2.
    port->QueueReply("ATZ\r\r\nERROR\r\n");
    port->QueueReply("ATZ\r\r\nOK\r\n");
    port->QueueReply(Answer("AT+CGMI\r", "samsung"));
    port->QueueReply(Answer("AT+CGMM\r", "SGH-E710"));
    port->QueueReply(Answer("ATI3\r", "FW"));
    port->QueueReply(Answer("AT+CGSN\r", "1"));
    port->QueueReply(Answer("AT+CIMI\r", "2"));
    std::vector<int> steps;
    EXPECT_EQ(phone::IdentifyHandset(session, [&](int step) { steps.push_back(step); }), 0);
    EXPECT_TRUE(prompter.shown.empty());
    // The maker is stored in upper case, and an SGH-E710 maps to model 15, generation 1.
    EXPECT_EQ(phone::PhoneInfo::Text(session.phoneInfo.manufacturer), "SAMSUNG");
    EXPECT_EQ(session.handsetModel, 15);
    EXPECT_EQ(session.handsetGeneration, 1);
    EXPECT_EQ(steps, (std::vector<int>{1, 2}));
    EXPECT_EQ(sleeps, std::vector<int>{50});
}

TEST_F(Identify, SilentHandsetFailsAfterThreeResetsAndShowsTheCode) {
    // With nothing queued, three resets each time out with a 50 ms sleep after them. The link is
    // then closed and the text for code 7 is shown.
    EXPECT_EQ(phone::IdentifyHandset(session), 7);
    EXPECT_FALSE(link.IsLinkOpen());
    ASSERT_EQ(prompter.shown.size(), 1u);
    EXPECT_EQ(prompter.shown[0].text, base::ResultText(7, {}, texts));
    EXPECT_EQ(sleeps, (std::vector<int>{50, 50, 50}));
}

TEST_F(Identify, ExceptionInACommandIsCode10) {
    link.State().comDebug = false;
    // RunCommand catches the exception, returns 10 and passes its message to the prompter.
    const int result = phone::RunCommand(session, "GetPhoneInfo", []() -> int { throw std::runtime_error("boom"); });
    EXPECT_EQ(result, 10);
    EXPECT_EQ(prompter.exceptions, std::vector<std::string>{"boom"});
}

}  // namespace
}  // namespace hd::test
