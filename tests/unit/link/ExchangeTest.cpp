/*
 * Drives ExchangeCOM and ExchangeCOM1 through the fixture's scripted port to fix when a reply
 * ends: at the carriage return closing the required count of expected lines, at a stop text, or on
 * silence. Further cases cover the purge of stale input, buffer bounds, write retries by error
 * kind, the pause after writing, opening rules, settings bounds and the byte-exact debug log.
 */
#include "support/LinkFixture.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace hd::test {
namespace {

using ExchangeCom = LinkFixture;

// Reading stops at the "\r" ending the "OK" line, so the trailing "\n" stays queued.
TEST_F(ExchangeCom, EndsAtCarriageReturnAfterOkAndLeavesLineFeedUnread) {
    const auto r = Exchange("AT\r", "AT\r\r\nOK\r\n");
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.answer, "AT\r\r\nOK\r");
    EXPECT_EQ(port->Queued(), 1u);
    EXPECT_EQ(port->writes, std::vector<std::string>{"AT\r"});
}

struct LineCase {
    const char* reply;
    int count;
    const char* answer;  // after the echo
};

class ExpectedLines : public LinkFixture, public ::testing::WithParamInterface<LineCase> {};

// A line counts only if it equals the text exactly, starts after a "\r" or at the first byte after
// the echo, and ends at "\r". When too few lines match, reading goes on until silence and the
// whole reply is returned.
TEST_P(ExpectedLines, OnlyLinesThatAreExactlyTheTextCount) {
    const auto r = Exchange("AT\r", std::string("AT\r") + GetParam().reply, "OK", GetParam().count);
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.answer, std::string("AT\r") + GetParam().answer);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ExpectedLines,
    ::testing::Values(
        // Text after "OK" or a blank before it: read on until silence.
        LineCase{"\r\nOK \r\n", 1, "\r\nOK \r\n"}, LineCase{"\r\n OK\r\n", 1, "\r\n OK\r\n"},
        LineCase{"\r\nOKAY\r\n", 1, "\r\nOKAY\r\n"},
        // Data lines before "OK" do not disturb the match.
        LineCase{"\r\n+CGMI: SAMSUNG\r\n\r\nOK\r\n", 1, "\r\n+CGMI: SAMSUNG\r\n\r\nOK\r"},
        // Two separate lines are needed for count 2...
        LineCase{"\r\nOK\r\n\r\nOK\r\nX", 2, "\r\nOK\r\n\r\nOK\r"},
        // ...each preceded by its own carriage return.
        LineCase{"\r\nOK\r\nOK\r\n", 2, "\r\nOK\r\nOK\r\n"},
        // A line that starts at the very first byte after the echo has no carriage return before it.
        LineCase{"OK\r\n", 1, "OK\r\n"}));

// With the flag true the answer stops right after "ERROR"; with false it runs on to the "\r"
// ending that line. Like the expected text, the stop text must begin a line.
TEST_F(ExchangeCom, StopTextEndsAtOnceOrAtItsLineEnd) {
    EXPECT_EQ(Exchange("AT+X\r", "AT+X\r\r\nERROR\r\n", "OK", 1, "ERROR", true).answer, "AT+X\r\r\nERROR");
    EXPECT_EQ(Exchange("AT+X\r", "AT+X\r\r\nERROR: 5\r\n", "OK", 1, "ERROR", false).answer, "AT+X\r\r\nERROR: 5\r");
    // "+CME ERROR" does not begin with "ERROR": read until silence.
    EXPECT_EQ(Exchange("AT+X\r", "AT+X\r\r\n+CME ERROR: 3\r\n", "OK", 1, "ERROR", true).answer,
              "AT+X\r\r\n+CME ERROR: 3\r\n");
}

// No reply, not even an echo, still returns code 0 with an empty answer.
TEST_F(ExchangeCom, SilenceIsNotAnError) {
    const auto r = Exchange("ATZ\r", "");
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.answer, "");
}

// Without the single purge before the write, the preloaded "\nstale" would come ahead of the echo.
TEST_F(ExchangeCom, StaleInputIsPurgedBeforeWriting) {
    port->Preload("\nstale");
    const auto r = Exchange("AT\r", "AT\r\r\nOK\r\n");
    EXPECT_EQ(r.answer, "AT\r\r\nOK\r");
    EXPECT_EQ(port->purges, 1);
}

// A 16-byte buffer keeps 15 bytes of answer, one less than its size, and the code stays 0 although
// "OK" never fit.
TEST_F(ExchangeCom, NeverWritesPastTheBuffer) {
    const std::string reply = "AT\r\r\n" + std::string(100, 'x') + "\r\n\r\nOK\r\n";
    const auto r = Exchange("AT\r", reply, "OK", 1, "", false, 16);
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.answer, reply.substr(0, 15));
}

// An I/O error is tried 3 times before code 2. A not-ready error is retried after 200 ms each
// time: 4 failures then success make 5 attempts, while 20 failures stop at 10 attempts with code
// 2.
TEST_F(ExchangeCom, WriteFailuresRetryAsTheErrorSays) {
    port->failWrites = 10;
    port->writeError = link::Transport::kErrorIo;
    EXPECT_EQ(Exchange("AT\r", "").code, 2);
    EXPECT_EQ(port->writeAttempts, 3);

    port->writeAttempts = 0;
    port->failWrites = 4;
    port->writeError = link::Transport::kErrorNotReady;
    sleeps.clear();
    EXPECT_EQ(Exchange("AT\r", "AT\r\r\nOK\r\n").code, 0);
    EXPECT_EQ(port->writeAttempts, 5);
    EXPECT_EQ(sleeps, (std::vector<int>{200, 200, 200, 200}));

    port->writeAttempts = 0;
    port->failWrites = 20;
    EXPECT_EQ(Exchange("AT\r", "").code, 2);
    EXPECT_EQ(port->writeAttempts, 10);
}

// Sending fewer bytes than asked gives 2 and a failed echo read gives 3, but a one-byte echo read
// without error passes.
TEST_F(ExchangeCom, ShortWriteAndFailedEchoReadAreErrors) {
    port->shortWrite = true;
    EXPECT_EQ(Exchange("AT\r", "").code, 2);
    port->shortWrite = false;
    port->failReads = true;
    EXPECT_EQ(Exchange("AT\r", "").code, 3);
    // A short echo that did not fail is accepted.
    port->failReads = false;
    EXPECT_EQ(Exchange("AT\r", "A").code, 0);
}

// Only one sleep is recorded: comDelay milliseconds between writing and reading.
TEST_F(ExchangeCom, PausesComDelayAfterWriting) {
    link.State().comDelay = 35;
    Exchange("AT\r", "AT\r\r\nOK\r\n");
    EXPECT_EQ(sleeps, std::vector<int>{35});
}

// ExchangeCOM1 matches anywhere in the reply: "ERROR" inside "+CME ERROR" stops at the next "\r",
// and "OK" inside "xOOK" counts. With nothing queued it returns 3 and length 0 after 100 waits.
TEST_F(ExchangeCom, ExchangeCom1MatchesAnywhereAndNeedsAFirstByte) {
    port->QueueReply("data+CME ERROR: 3\r\nmore");
    std::vector<char> buffer(256, 0);
    std::size_t length = 0;
    EXPECT_EQ(link.ExchangeCOM1("AT#X\r", "OK", 1, "ERROR", buffer.data(), buffer.size(), length), 0);
    EXPECT_EQ(std::string(buffer.data(), length), "data+CME ERROR: 3\r");

    port->QueueReply("xOOK\r\n");
    EXPECT_EQ(link.ExchangeCOM1("AT#X\r", "OK", 1, "", buffer.data(), buffer.size(), length), 0);
    EXPECT_EQ(std::string(buffer.data(), length), "xOOK\r");

    sleeps.clear();
    EXPECT_EQ(link.ExchangeCOM1("AT#X\r", "OK", 1, "", buffer.data(), buffer.size(), length), 3);
    EXPECT_EQ(sleeps.size(), 100u);  // CommonReadTimeout 1000 / 10 cycles of 10 ms
    EXPECT_EQ(length, 0u);
}

// Speeds 14400 and 28800 are refused with 1 before the opener runs, and a good open clears
// memorySelected. IrDA with no handler attached gives 128; connection type 7 returns 0 yet opens
// nothing.
TEST(LinkOpen, StatesAndRefusedSpeeds) {
    link::ExchangeLog log{"", "1.0.0.0"};
    link::Link link(log);
    int opens = 0;
    link.SetSerialOpener([&](const std::string&, int, int, int) {
        ++opens;
        return std::make_unique<link::ScriptedTransport>();
    });
    EXPECT_FALSE(link.IsLinkOpen());
    EXPECT_EQ(link.OpenLink("COM1", 14400), 1);
    EXPECT_EQ(link.OpenLink("COM1", 28800), 1);
    EXPECT_EQ(opens, 0);
    link.memorySelected = true;
    EXPECT_EQ(link.OpenLink("COM1", 19200), 0);
    EXPECT_TRUE(link.IsLinkOpen());
    EXPECT_FALSE(link.memorySelected);
    EXPECT_EQ(link.CloseLink(), 0);
    EXPECT_FALSE(link.IsLinkOpen());

    link.State().connectionType = link::kConnectionIrda;
    EXPECT_EQ(link.OpenLink("COM1", 19200), 128);
    EXPECT_FALSE(link.IsLinkOpen());
    link.State().connectionType = 7;
    EXPECT_EQ(link.OpenLink("COM1", 19200), 0);
    EXPECT_FALSE(link.IsLinkOpen());
}

// With false, Normalize resets speed index 7 to 0 (9600 baud), type 1 to 0, a 500 ms read timeout
// to 1000, comDelay 1001 to 20 and smsTimeout 301 to 300. With true it keeps type 1 and passes a
// negative comDelay unchanged.
TEST(LinkSettings, ReadTimeChecks) {
    link::LinkSettings s;
    s.portSpeed = 7;
    s.connectionType = 1;
    s.commonReadTimeout = 500;
    s.comDelay = 1001;
    s.smsTimeout = 301;
    s.Normalize(false);
    EXPECT_EQ(s.portSpeed, 0);
    EXPECT_EQ(s.Speed(), 9600);
    EXPECT_EQ(s.connectionType, 0);
    EXPECT_EQ(s.commonReadTimeout, 1000);
    EXPECT_EQ(s.comDelay, 20);
    EXPECT_EQ(s.smsTimeout, 300);
    s.portSpeed = -1;
    s.comDelay = -5;
    s.connectionType = 1;
    s.Normalize(true);
    EXPECT_EQ(s.portSpeed, 0);
    EXPECT_EQ(s.comDelay, -5);  // only the listed bounds apply
    EXPECT_EQ(s.connectionType, 1);
}

// The log records the open with its port, each command between DATA markers, and the answer
// between ANSW markers with "\r\n" added. It also writes "Error writing" after a failed write and
// the close before the footer.
TEST(LinkLog, ExchangeRecordsAreWrittenByteForByte) {
    const auto path = std::filesystem::temp_directory_path() / "hd_exchange_log_test.dat";
    std::filesystem::remove(path);
    {
        link::ExchangeLog log{path.string(), "1.0.0.0"};
        link::Link link(log);
        link.State().comDebug = true;
        link.State().comDelay = 0;
        link::ScriptedTransport* port = nullptr;
        link.SetSleep([](int) {});
        link.SetSerialOpener([&](const std::string&, int, int, int) {
            auto t = std::make_unique<link::ScriptedTransport>();
            port = t.get();
            return t;
        });
        ASSERT_EQ(link.OpenLink("/dev/ttyS0", 115200), 0);
        port->QueueReply("AT\r\r\nOK\r\n");
        char buffer[64] = {};
        std::size_t length = 0;
        link.ExchangeCOM("AT\r", "OK", 1, "", false, buffer, sizeof buffer, length);
        port->failWrites = 3;
        link.ExchangeCOM("AT\r", "OK", 1, "", false, buffer, sizeof buffer, length);
        link.CloseLink();
    }
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(),
              "\r\n-------------- DEBUG SESSION START --------------\r\n"
              "QTX Version is 1.0.0.0"
              "\r\n-------------------------------------------------\r\n"
              "COMOpen: /dev/ttyS0\r\n"
              "ExchangeCOM\r\nDATA START>\r\nAT\r\r\n<DATA STOP\r\n"
              "ANSW START>\r\nAT\r\r\nOK\r\r\n<ANSW STOP\r\n"
              "ExchangeCOM\r\nDATA START>\r\nAT\r\r\n<DATA STOP\r\nError writing\r\n"
              "COMClose\r\n"
              "-------------- DEBUG SESSION STOP --------------\r\n");
    std::filesystem::remove(path);
}

}  // namespace
}  // namespace hd::test
