/*
 * Tests the IrDA side of the link: address text both ways, the nine-wire check on a device's
 * parameter bytes, and IrdaLink driving Link over in-memory sockets. Opening enumerates devices,
 * keeps those offering nine-wire, asks the chooser only when more than one remains, and connects
 * with a bounded wait. Received bytes pass through a 2048-byte buffer whose read and write
 * positions live in the link's state. Code 128 marks refusal or missing sockets, 129 no usable
 * device, and 130 a connect timeout or a closed socket.
 */
#include "link/IrdaAddress.h"
#include "link/IrdaLink.h"
#include "link/MemoryIrdaSockets.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace hd::test {
namespace {

using link::MemoryIrdaSockets;

struct AddressCase {
    std::uint32_t address;
    const char* text;
};

class IrdaAddressText : public ::testing::TestWithParam<AddressCase> {};

TEST_P(IrdaAddressText, BothWays) {
    // Bytes go low first: printable ones as themselves, and '#', space and non-printables as '#'
    // plus three decimal digits. Trailing zero bytes are left out, so 0 gives the empty string.
    EXPECT_EQ(link::IrdaIDToString(GetParam().address), GetParam().text);
    EXPECT_EQ(link::StringToIrDAID(GetParam().text), GetParam().address);
}

INSTANTIATE_TEST_SUITE_P(Cases, IrdaAddressText,
                         ::testing::Values(AddressCase{0x7E102341u, "A#035#016~"},  // 0x41 0x23 0x10 0x7E
                                           AddressCase{0x00000041u, "A"},           // trailing zeros unwritten
                                           AddressCase{0x00200021u, "!#000#032"},
                                           AddressCase{0xFF7F2021u, "!#032#127#255"},
                                           AddressCase{0u, ""}));

TEST(IrdaAddressText, MalformedTextsAreRefused) {
    // Refused are escapes with under three digits, above 255 or with a non-digit, more than four
    // bytes, and a literal space.
    for (const char* text : {"#25", "#256", "#0a1", "ABCDE", "AB C", "#001#002#003#004#005"}) {
        EXPECT_FALSE(link::StringToIrDAID(text).has_value()) << text;
    }
}

// The cases read the bytes as id, length and value entries. Only an id 0 entry whose value has bit
// 0x04 set counts, and later entries are searched too. A length running past the end, or under
// three bytes in all, gives false.
TEST(IrdaParameters, NineWireNeedsServiceTypeBitTwo) {
    struct Case {
        std::vector<std::uint8_t> bytes;
        bool nineWire;
    };
    const Case cases[] = {
        {{0x00, 0x01, 0x04}, true},
        {{0x00, 0x01, 0x06}, true},
        {{0x00, 0x01, 0x02}, false},               // 3-wire cooked only
        {{0x01, 0x01, 0x04}, false},               // another parameter
        {{0x01, 0x01, 0x00, 0x00, 0x01, 0x04}, true},  // service type after port type
        {{0x00, 0x05, 0x04}, false},               // length runs past the value
        {{0x00, 0x01}, false},                     // too short
    };
    for (const auto& c : cases) {
        EXPECT_EQ(link::ParametersOffer9Wire(c.bytes.data(), c.bytes.size()), c.nineWire);
    }
}

class RecordingChooser : public link::IrDeviceChooser {
public:
    // Keeps the names it was offered and answers with the preset index and result.
    bool Choose(const std::vector<std::string>& names, int& index) override {
        shown = names;
        index = answer;
        return ok;
    }
    std::vector<std::string> shown;
    int answer = 0;
    bool ok = true;
};

// The link in IrDA mode over sockets in memory, with instant sleeps.
class IrdaLinkTest : public ::testing::Test {
protected:
    // Sleeps only add to slept, and Attach makes OpenLink in IrDA mode go through the memory
    // sockets.
    void SetUp() override {
        link.SetSleep([this](int ms) { slept += ms; });
        link.State().connectionType = link::kConnectionIrda;
        link.State().comDelay = 0;
        irda.Attach();
    }

    // Devices offer nine-wire unless asked not to, in which case their parameters hold the
    // three-wire-only value.
    static MemoryIrdaSockets::Device Device(std::uint32_t address, std::string name, bool nineWire = true) {
        MemoryIrdaSockets::Device d;
        d.address = address;
        d.name = std::move(name);
        if (!nineWire) d.parameters = {0x00, 0x01, 0x02};
        return d;
    }

    // Expects one "OK" line and stops on "ERROR", returning what reached the 512-byte buffer.
    std::string Exchange(const std::string& command, int& code) {
        std::vector<char> buffer(512, 0);
        std::size_t length = 0;
        code = link.ExchangeCOM(command, "OK", 1, "ERROR", false, buffer.data(), buffer.size(), length);
        return std::string(buffer.data(), length);
    }

    link::ExchangeLog log{(std::filesystem::temp_directory_path() / "hd_irda_test.dat").string(), "1.0.0.0"};
    link::Link link{log};
    MemoryIrdaSockets sockets;
    RecordingChooser chooser;
    link::IrdaLink irda{link, &sockets, chooser};
    long slept = 0;
};

// The only nine-wire device is taken without asking and connected on "IrDA:IrCOMM" with the
// nine-wire option set.
TEST_F(IrdaLinkTest, DeviceWithoutNineWireIsSkippedWithoutAsking) {
    sockets.devices = {Device(0x01020304, "Printer", false), Device(0x0A0B0C0D, "SGH-E700")};
    ASSERT_EQ(link.OpenLink("COM1", 115200), 0);
    EXPECT_TRUE(link.IsLinkOpen());
    EXPECT_TRUE(chooser.shown.empty());
    EXPECT_EQ(sockets.connectedAddress, 0x0A0B0C0Du);
    EXPECT_EQ(sockets.connectedService, "IrDA:IrCOMM");
    EXPECT_TRUE(sockets.nineWireSet);
}

// The chooser sees the names in discovery order, and index 1 picks address 2. Declining gives 128
// and leaves the link closed.
TEST_F(IrdaLinkTest, SeveralDevicesAskTheChooser) {
    sockets.devices = {Device(1, "SGH-E700"), Device(2, "SGH-X450")};
    chooser.answer = 1;
    ASSERT_EQ(link.OpenLink("COM1", 115200), 0);
    EXPECT_EQ(chooser.shown, (std::vector<std::string>{"SGH-E700", "SGH-X450"}));
    EXPECT_EQ(sockets.connectedAddress, 2u);
    ASSERT_EQ(link.CloseLink(), 0);

    chooser.ok = false;
    EXPECT_EQ(link.OpenLink("COM1", 115200), 128);
    EXPECT_FALSE(link.IsLinkOpen());
}

// Enumeration repeats with a larger buffer until all 25 fit: room for 10, then 20, then 40 makes 3
// calls. Only device 25 offers nine-wire, so it is used.
TEST_F(IrdaLinkTest, ManyDevicesAreEnumeratedInFull) {
    for (std::uint32_t i = 1; i <= 25; ++i) sockets.devices.push_back(Device(i, "Dev" + std::to_string(i), i == 25));
    ASSERT_EQ(link.OpenLink("COM1", 115200), 0);
    EXPECT_EQ(sockets.connectedAddress, 25u);
    EXPECT_EQ(sockets.enumerations, 3);  // room for 10, 20, then 40
}

// No device, none offering nine-wire, a failed attribute query or a failed enumeration all give
// 129, and every socket opened is closed again.
TEST_F(IrdaLinkTest, NothingUsableInRangeGives129) {
    EXPECT_EQ(link.OpenLink("COM1", 115200), 129);
    sockets.devices = {Device(1, "Printer", false)};
    EXPECT_EQ(link.OpenLink("COM1", 115200), 129);
    sockets.devices = {Device(1, "SGH-E700")};
    sockets.devices[0].iasFails = true;
    EXPECT_EQ(link.OpenLink("COM1", 115200), 129);
    sockets.devices[0].iasFails = false;
    sockets.enumerationFails = true;
    EXPECT_EQ(link.OpenLink("COM1", 115200), 129);
    EXPECT_FALSE(link.IsLinkOpen());
    EXPECT_EQ(sockets.opened, sockets.closed);
}

// A later connect is polled every 50 ms: 5 polls sleep 4 times, 200 ms. A connect that never
// completes gives 130 after at least kConnectTimeoutMs and under 100 ms more, and a refused one
// gives 128.
TEST_F(IrdaLinkTest, ConnectWaitIsBounded) {
    sockets.devices = {Device(1, "SGH-E700")};
    sockets.connectMode = MemoryIrdaSockets::ConnectMode::Later;
    sockets.connectPolls = 5;
    ASSERT_EQ(link.OpenLink("COM1", 115200), 0);
    EXPECT_EQ(slept, 4 * 50);
    ASSERT_EQ(link.CloseLink(), 0);

    slept = 0;
    sockets.connectMode = MemoryIrdaSockets::ConnectMode::Never;
    EXPECT_EQ(link.OpenLink("COM1", 115200), 130);
    EXPECT_GE(slept, link::IrdaLink::kConnectTimeoutMs);
    EXPECT_LT(slept, link::IrdaLink::kConnectTimeoutMs + 100);
    EXPECT_FALSE(link.IsLinkOpen());
    EXPECT_EQ(sockets.opened, sockets.closed);

    sockets.connectMode = MemoryIrdaSockets::ConnectMode::Refused;
    EXPECT_EQ(link.OpenLink("COM1", 115200), 128);
}

// Without sockets, opening and raw calls give 128, but a read into a null buffer gives 8 and
// reports 0 bytes.
TEST(IrdaWithoutSockets, OpenGives128AndRawOperationsTheirCodes) {
    link::ExchangeLog log{(std::filesystem::temp_directory_path() / "hd_irda_none.dat").string(), "1.0.0.0"};
    link::Link link{log};
    RecordingChooser chooser;
    link::IrdaLink irda{link, nullptr, chooser};
    irda.Attach();
    link.State().connectionType = link::kConnectionIrda;
    EXPECT_EQ(link.OpenLink("COM1", 115200), 128);
    std::uint8_t byte = 'A';
    std::size_t n = 0;
    EXPECT_EQ(irda.RawWrite(&byte, 1, n), 128);
    EXPECT_EQ(irda.RawRead(&byte, 1, n), 128);
    EXPECT_EQ(irda.RawRead(nullptr, 1, n), 8);
    EXPECT_EQ(n, 0u);
}

// Before any open, raw calls give 130 and reset the count, here from 7, to 0.
TEST_F(IrdaLinkTest, RawOperationsOnAClosedSocketGive130) {
    std::uint8_t byte = 'A';
    std::size_t n = 7;
    EXPECT_EQ(irda.RawWrite(&byte, 1, n), 130);
    EXPECT_EQ(n, 0u);
    EXPECT_EQ(irda.RawRead(&byte, 1, n), 130);
    EXPECT_EQ(n, 0u);
}

// The first exchange completes from pieces arriving while the read waits. In the second, the
// "\r\n" delivered beforehand is dropped, no echo follows, and the code is 3.
TEST_F(IrdaLinkTest, AnswerArrivingWhileTheReadWaitsCompletesTheExchange) {
    sockets.devices = {Device(1, "SGH-E700")};
    ASSERT_EQ(link.OpenLink("COM1", 115200), 0);
    // Echo and answer come in 5-byte pieces, several polls apart.
    sockets.ReplyAfterSend("AT+CGMI\r\r\nSAMSUNG\r\n\r\nOK\r\n", 5, 5);
    int code = -1;
    EXPECT_EQ(Exchange("AT+CGMI\r", code), "AT+CGMI\r\r\nSAMSUNG\r\n\r\nOK\r");
    EXPECT_EQ(code, 0);
    EXPECT_EQ(sockets.sent, "AT+CGMI\r");

    // Silence: the echo read itself fails over IrDA; stale bytes the system still holds are
    // dropped at the start and do not pass for an echo.
    sockets.Arrive("\r\n");
    sockets.Poll(0);
    EXPECT_EQ(Exchange("AT\r", code), "");
    EXPECT_EQ(code, 3);
}

// Reading 2 bytes leaves CDEF unread, and GH is appended after them: 6 available, write position
// 8. Once all 6 are read the positions restart, so IJ puts read at 0 and write at 2.
TEST_F(IrdaLinkTest, ArrivalsAppendAfterUnreadBytesAndRestartOnceAllIsRead) {
    sockets.devices = {Device(1, "SGH-E700")};
    ASSERT_EQ(link.OpenLink("COM1", 115200), 0);
    const auto& s = link.State();
    std::uint8_t buffer[16] = {};
    std::size_t got = 0;
    sockets.Arrive("ABCDEF");
    ASSERT_EQ(irda.RawRead(buffer, 2, got), 2);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 2), "AB");
    sockets.Arrive("GH");
    irda.OnDataAvailable();
    sockets.Poll(0);
    irda.OnDataAvailable();
    EXPECT_EQ(s.irAvailable, 6);
    EXPECT_EQ(s.irWritePos, 8);
    ASSERT_EQ(irda.RawRead(buffer, 6, got), 6);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 6), "CDEFGH");
    sockets.Arrive("IJ");
    sockets.Poll(0);
    irda.OnDataAvailable();
    EXPECT_EQ(s.irReadPos, 0);
    EXPECT_EQ(s.irWritePos, 2);
}

// 5000 bytes fill the buffer only to 2048, and a second call takes nothing while it is full.
// Reading in 700-byte chunks until RawRead returns 0 or less brings back all 5000 in order.
TEST_F(IrdaLinkTest, ReceiveBufferNeverOverflowsAndLosesNothing) {
    sockets.devices = {Device(1, "SGH-E700")};
    ASSERT_EQ(link.OpenLink("COM1", 115200), 0);
    std::string data;
    for (int i = 0; i < 5000; ++i) data += static_cast<char>('a' + i % 26);
    sockets.Arrive(data);
    sockets.Poll(0);
    irda.OnDataAvailable();
    EXPECT_EQ(link.State().irAvailable, 2048);
    irda.OnDataAvailable();  // full: nothing more is taken
    EXPECT_EQ(link.State().irAvailable, 2048);

    std::string read;
    std::uint8_t chunk[700];
    std::size_t got = 0;
    while (irda.RawRead(chunk, sizeof chunk, got) > 0) read.append(reinterpret_cast<char*>(chunk), got);
    EXPECT_EQ(read, data);
}

// With comDebug on, the log has IrOpen, IrConnect and IrClose in that order, and IrClose only
// once.
TEST_F(IrdaLinkTest, LogNamesTheLinkSteps) {
    const auto path = std::filesystem::temp_directory_path() / "hd_irda_steps.dat";
    std::filesystem::remove(path);
    log.SetPath(path.string());
    log.LogOpen();
    link.State().comDebug = true;
    sockets.devices = {Device(1, "SGH-E700")};
    ASSERT_EQ(link.OpenLink("COM1", 115200), 0);
    link.CloseLink();
    log.LogClose();
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const std::string s = text.str();
    const auto open = s.find("IrOpen\r\n"), connect = s.find("IrConnect\r\n"), close = s.find("IrClose\r\n");
    ASSERT_NE(open, std::string::npos);
    ASSERT_NE(connect, std::string::npos);
    ASSERT_NE(close, std::string::npos);
    EXPECT_LT(open, connect);
    EXPECT_LT(connect, close);
    EXPECT_EQ(s.find("IrClose\r\n", close + 1), std::string::npos);
}

// Off Windows, IrDA is reported unavailable and no platform sockets are made.
TEST(IrdaPlatform, UnavailableOnThisSystem) {
#ifdef _WIN32
    GTEST_SKIP() << "depends on the machine's infrared hardware";
#else
    EXPECT_FALSE(link::IrdaAvailable());
    EXPECT_EQ(link::PlatformIrdaSockets(), nullptr);
#endif
}

}  // namespace
}  // namespace hd::test
