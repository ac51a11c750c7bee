/*
 * Tests the service-centre number commands from three sides: the parser for the handset's answer
 * to AT+CSCA?, the rule that picks the address type from a number, and the read and write commands
 * sent through a Session over a scripted port. The parser cases run as a parameter table whose
 * rows pair a raw answer with the expected return code and outputs. The fixture tests queue each
 * reply on the port before the command that consumes it, then check the exact text left in
 * port->writes. Return codes seen here are 0 for success, 7 for a malformed or error answer, 8 for
 * a number refused before sending and 4 for a closed link.
 */
#include "phone/ServiceCentreCommands.h"
#include "support/LinkFixture.h"

namespace hd::test {
namespace {

// One row of the parse table: answer is the raw text the handset sends (echo, the +CSCA line, a
// blank line, OK), result is the expected return code, and number and type are compared only when
// result is 0.
struct ScCase {
    const char* label;
    const char* answer;
    int result;
    const char* number;
    int type;
};
// Lets gtest name a failing parameter by its label instead of printing the struct's raw bytes.
void PrintTo(const ScCase& c, std::ostream* os) { *os << c.label; }

class ServiceCentreAnswers : public ::testing::TestWithParam<ScCase> {};

TEST_P(ServiceCentreAnswers, Parse) {
    const auto& c = GetParam();
    // Seeded with values no row expects, so a successful parse that fails to write either output
    // is caught.
    std::string number = "unchanged";
    int type = -1;
    ASSERT_EQ(phone::ParseServiceCentre(c.answer, number, type), c.result);
    // Failure rows carry an empty number and type 0 that are never compared; what the outputs hold
    // after a failed parse is not checked.
    if (c.result != 0) return;
    EXPECT_EQ(number, c.number);
    EXPECT_EQ(type, c.type);
}

// 401 is out of byte range and comes back as 401 - 256 = 145, so only the low byte of the type is
// kept. The rows returning 7 show that the echoed command, the +CSCA: tag, both quotes, the type
// after the comma and the final OK are each required, and that a +CME ERROR line fails the same
// way; a blank after the comma is accepted.
INSTANTIATE_TEST_SUITE_P(
    Table, ServiceCentreAnswers,
    ::testing::Values(
        ScCase{"international", "AT+CSCA?\r\r\n+CSCA: \"+79168999100\",145\r\n\r\nOK\r\n", 0, "+79168999100", 145},
        ScCase{"national, blank before the type", "AT+CSCA?\r\r\n+CSCA: \"89168999100\", 129\r\n\r\nOK\r\n", 0,
               "89168999100", 129},
        ScCase{"empty number", "AT+CSCA?\r\r\n+CSCA: \"\",129\r\n\r\nOK\r\n", 0, "", 129},
        ScCase{"type wraps as a byte", "AT+CSCA?\r\r\n+CSCA: \"1\",401\r\n\r\nOK\r\n", 0, "1", 145},
        ScCase{"no echo", "\r\n+CSCA: \"+7916\",145\r\n\r\nOK\r\n", 7, "", 0},
        ScCase{"no OK", "AT+CSCA?\r\r\n+CSCA: \"+7916\",145\r\n", 7, "", 0},
        ScCase{"error", "AT+CSCA?\r\r\n+CME ERROR: 10\r\n", 7, "", 0},
        ScCase{"no tag", "AT+CSCA?\r\r\n\"+7916\",145\r\n\r\nOK\r\n", 7, "", 0},
        ScCase{"unclosed quote", "AT+CSCA?\r\r\n+CSCA: \"+7916,145\r\n\r\nOK\r\n", 7, "", 0},
        ScCase{"no type", "AT+CSCA?\r\r\n+CSCA: \"+7916\"\r\n\r\nOK\r\n", 7, "", 0}));

// 80 digits exceed the field; the parser keeps only the first kServiceCentreWidth of them and
// still returns 0 instead of failing.
TEST(ServiceCentreAnswers, NumberIsBoundedToItsField) {
    const std::string answer = "AT+CSCA?\r\r\n+CSCA: \"" + std::string(80, '7') + "\",129\r\n\r\nOK\r\n";
    std::string number;
    int type = 0;
    ASSERT_EQ(phone::ParseServiceCentre(answer, number, type), 0);
    EXPECT_EQ(number, std::string(phone::kServiceCentreWidth, '7'));
}

// 145 when a '+' appears at any position, not only the first; otherwise 129, an empty number
// included.
TEST(ServiceCentreAnswers, AddressTypeFollowsThePlusAnywhere) {
    EXPECT_EQ(phone::ServiceCentreAddressType("+79168999100"), 145);
    EXPECT_EQ(phone::ServiceCentreAddressType("8916+"), 145);
    EXPECT_EQ(phone::ServiceCentreAddressType("89168999100"), 129);
    EXPECT_EQ(phone::ServiceCentreAddressType(""), 129);
}

// The prompter and texts are declared before session so they are already constructed when session
// is built from them.
class ServiceCentreCommands : public LinkFixture {
protected:
    base::ScriptedPrompter prompter;
    base::BuiltInTexts texts;
    phone::Session session{link, prompter, texts};
};

// Each reply is queued before the call that reads it; port->writes.back() is the command the call
// sent, ending in a bare carriage return.
TEST_F(ServiceCentreCommands, ReadAndWriteOnTheWire) {
    port->QueueReply("AT+CSCA?\r\r\n+CSCA: \"+79168999100\",145\r\n\r\nOK\r\n");
    std::string number;
    int type = 0;
    ASSERT_EQ(phone::SMSGetSCNumber(session, number, type), 0);
    EXPECT_EQ(number, "+79168999100");
    EXPECT_EQ(type, 145);
    EXPECT_EQ(port->writes.back(), "AT+CSCA?\r");

    port->QueueReply("AT+CSCA=\"89160000000\",129\r\r\nOK\r\n");
    EXPECT_EQ(phone::SMSSetSCNumber(session, "89160000000", 129), 0);
    EXPECT_EQ(port->writes.back(), "AT+CSCA=\"89160000000\",129\r");

    // A +CME ERROR answer to the write returns 7, the same code a failed read answer gives.
    port->QueueReply("AT+CSCA=\"+7\",145\r\r\n+CME ERROR: 3\r\n");
    EXPECT_EQ(phone::SMSSetSCNumber(session, "+7", 145), 7);
}

// A number holding a quote and a carriage return could close the command and start another; such
// numbers, and any with a letter, are refused with 8 before anything is written, as the unchanged
// write count shows.
TEST_F(ServiceCentreCommands, NumberThatWouldBreakTheCommandIsNeverSent) {
    const std::size_t before = port->writes.size();
    EXPECT_EQ(phone::SMSSetSCNumber(session, "+7916\",145\rAT+CPBW=1", 145), 8);
    EXPECT_EQ(phone::SMSSetSCNumber(session, "12a", 129), 8);
    EXPECT_EQ(port->writes.size(), before);
}

// With the link closed, both the read and the write return 4, and no reply is queued for either.
TEST_F(ServiceCentreCommands, ClosedLinkGivesFour) {
    link.CloseLink();
    std::string number;
    int type = 0;
    EXPECT_EQ(phone::SMSGetSCNumber(session, number, type), 4);
    EXPECT_EQ(phone::SMSSetSCNumber(session, "+7916", 145), 4);
}

}  // namespace
}  // namespace hd::test
