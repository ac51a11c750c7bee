/*
 * Opens and closes the handset link through replaceable serial and IrDA openers and runs the
 * byte-level exchanges over the resulting transport. OpenLink allocates the command and answer
 * buffers and stores the transport in m_port, and CloseLink releases both. LinkWrite and LinkRead
 * count traffic, and both exchange routines are built on them. LinkState is shared with the IrDA
 * layer, which keeps its receive counters and read time-out there. OpenLink must come before any
 * exchange, since without a port every read and write fails at once.
 */
#include "link/Link.h"

#include "link/SerialTransport.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <new>
#include <thread>

namespace hd::link {
namespace {

// Both buffers are allocated only when OpenLink finds them empty, and CloseLink frees them again.
constexpr std::size_t kCommandBufferSize = 2048;
constexpr std::size_t kAnswerBufferSize = 20480;

// Matches a text at any position of a byte stream, restarting at the first character after a
// mismatch (the handset's texts have no self-overlap that needs more).
struct StreamMatcher {
    std::string_view text;
    std::size_t index = 0;

    // True when this byte completes the text.
    bool Feed(char byte) {
        // Example with text "OK" and stream "OOK": the first O gives index 1, the second O
        // mismatches but equals text[0] so index restarts at 1, and K reaches 2 and reports the
        // match.
        if (index < text.size() && byte == text[index]) {
            ++index;
            return index == text.size();
        }
        // A completed match also lands here on its next byte and starts over; an empty text
        // reports a match on every byte, so callers skip the matcher when their text is empty.
        index = (!text.empty() && byte == text[0]) ? 1 : 0;
        return index == text.size();
    }
};

}  // namespace

bool ParseReadMode(const std::string& text, ReadMode& mode) {
    if (text == "auto") {
        mode = ReadMode::Auto;
        return true;
    }
    if (text == "cell") {
        mode = ReadMode::Cell;
        return true;
    }
    return false;
}

const char* ReadModeName(ReadMode mode) { return mode == ReadMode::Cell ? "cell" : "auto"; }

int LinkSettings::Speed() const {
    // An index outside the seven-entry list falls back to entry 0, 9600.
    const int index = (portSpeed >= 0 && portSpeed < static_cast<int>(std::size(kSpeedList))) ? portSpeed : 0;
    return kSpeedList[index];
}

void LinkSettings::Normalize(bool irdaAllowed) {
    // 6 is the last index of kSpeedList.
    if (portSpeed < 0 || portSpeed > 6) portSpeed = 0;
    // Any type above 1 becomes serial, and IrDA also falls back to serial where the system has no
    // IrDA sockets.
    if (connectionType > 1 || (connectionType == kConnectionIrda && !irdaAllowed)) connectionType = kConnectionCom;
    // Time-outs are raised to at least 1000 ms, a delay above 1000 ms is reset to the default 20,
    // and the message time-out is capped at 300 s.
    commonReadTimeout = std::max(commonReadTimeout, 1000);
    commonWriteTimeout = std::max(commonWriteTimeout, 1000);
    if (comDelay > 1000) comDelay = 20;
    if (smsTimeout > 300) smsTimeout = 300;
}

void LinkSettings::ApplyTo(LinkState& state) const {
    state.connectionType = connectionType;
    state.commonReadTimeout = commonReadTimeout;
    state.commonWriteTimeout = commonWriteTimeout;
    state.comDebug = comDebug;
    state.comDelay = comDelay;
    state.smsTimeout = smsTimeout;
    state.readMode = readMode;
}

Link::Link(ExchangeLog& log)
    : m_log(log),
      m_serialOpener(OpenSerialPort),
      m_irdaOpener([](base::ResultCode& result) {
          result = base::rc::kIrDeviceOpen;
          return std::unique_ptr<Transport>();
      }),
      m_sleep([](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }) {}

Link::~Link() { CloseLink(); }

void Link::LogIfDebug(std::string_view text) {
    if (m_state.comDebug) m_log.LogWrite(text);
}

base::ResultCode Link::OpenLink(const std::string& portName, int speed) {
    memorySelected = false;
    try {
        // Buffers that already exist are kept across reopening; if allocation fails, both are
        // emptied so no half-allocated state remains.
        if (m_answerBuffer.empty()) m_answerBuffer.assign(kAnswerBufferSize, 0);
        if (m_commandBuffer.empty()) m_commandBuffer.assign(kCommandBufferSize, 0);
    } catch (const std::bad_alloc&) {
        m_answerBuffer = {};
        m_commandBuffer = {};
        return base::rc::kOutOfMemory;
    }
    if (m_state.connectionType == kConnectionCom) {
        m_port = COMOpen(portName, speed);
        if (m_port) return base::rc::kOk;
        // Only the platform's own opener knows why it failed; a replaced one reports plain failure.
        return m_defaultSerialOpener && LastOpenFoundPortBusy() ? base::rc::kPortBusy : base::rc::kPortOpen;
    }
    if (m_state.connectionType == kConnectionIrda) {
        base::ResultCode result = base::rc::kOk;
        m_port = m_irdaOpener(result);
        // An opener that gives no transport but leaves the result at success is reported as not
        // connected, so success always comes with a port.
        if (!m_port && result == base::rc::kOk) result = base::rc::kIrNotConnected;
        return result;
    }
    // Any other connection type opens nothing yet succeeds; IsLinkOpen then reports false.
    return base::rc::kOk;
}

base::ResultCode Link::CloseLink() {
    if (m_state.connectionType == kConnectionCom) {
        if (m_port) COMClose(std::move(m_port));
    } else if (m_state.connectionType == kConnectionIrda) {
        // Destroying the IrDA transport runs IrClose through its destructor.
        m_port.reset();  // the IrDA layer closes its socket and logs it
    }
    memorySelected = false;
    m_answerBuffer = {};
    m_commandBuffer = {};
    return base::rc::kOk;
}

bool Link::IsLinkOpen() const {
    return (m_state.connectionType == kConnectionCom || m_state.connectionType == kConnectionIrda) &&
           m_port != nullptr;
}

std::unique_ptr<Transport> Link::COMOpen(const std::string& portName, int speed) {
    // 14400 and 28800 are on the settings' speed list but are not standard rates of the serial
    // drivers; the port is refused rather than opened at a rate other than the one asked for.
    if (!IsAcceptedSpeed(speed)) return nullptr;
    auto port = m_serialOpener(portName, speed, m_state.commonReadTimeout, m_state.commonWriteTimeout);
    if (!port) return nullptr;
    // The log file is opened only in debug mode, while COMClose always closes it.
    if (m_state.comDebug) {
        m_log.LogOpen();
        m_log.LogWrite("COMOpen: ");
        m_log.LogWrite(portName);
        m_log.LogWrite("\r\n");
    }
    return port;
}

void Link::COMClose(std::unique_ptr<Transport> handle) {
    handle.reset();
    LogIfDebug("COMClose\r\n");
    m_log.LogClose();
}

bool Link::SetLinkTimeouts(int readMs, int writeMs) {
    // Over IrDA the values are only stored; RawRead reads irReadTimeout as a count of 2 ms polling
    // cycles, not as milliseconds.
    if (m_state.connectionType == kConnectionIrda) {
        m_state.irReadTimeout = readMs;
        m_state.irWriteTimeout = writeMs;
        return true;
    }
    if (m_state.connectionType == kConnectionCom && m_port) return m_port->SetTimeouts(readMs, writeMs);
    return false;
}

bool Link::LinkWrite(const std::uint8_t* bytes, std::size_t count, std::size_t& written) {
    written = 0;
    if (!m_port || bytes == nullptr) return false;
    // Non-serial transports get a single attempt.
    if (m_state.connectionType != kConnectionCom) {
        int error = 0;
        const bool ok = m_port->Write(bytes, count, written, error);
        bytesWritten += written;
        return ok;
    }
    // Up to 10 attempts: "device not ready" always waits and tries again, any other failure gives
    // up once three attempts have failed.
    bool result = false;
    int failures = 0;
    // Example: a port that keeps reporting "not ready" is tried 10 times with nine 200 ms pauses,
    // while any other error stops the loop at the third failure, not-ready failures included.
    for (int attempt = 0; attempt < 10; ++attempt) {
        int error = 0;
        result = m_port->Write(bytes, count, written, error);
        bytesWritten += written;
        if (result && written == count) break;
        ++failures;
        if (error != Transport::kErrorNotReady && failures >= 3) break;
        if (attempt + 1 < 10) m_sleep(200);
    }
    // The last attempt's result is returned, which can be true with fewer bytes written;
    // WriteCommand checks the count.
    return result;
}

bool Link::LinkRead(std::uint8_t* buffer, std::size_t count, std::size_t& got) {
    got = 0;
    if (!m_port || buffer == nullptr) return false;
    // Every call is counted, failed ones too.
    ++linkReads;
    const bool ok = m_port->Read(buffer, count, got);
    bytesRead += got;
    return ok;
}

void Link::PurgeInput() {
    // IrDA input is left alone here; only ClearInput purges it.
    if (m_port && m_state.connectionType == kConnectionCom) m_port->PurgeInput();
}

void Link::ClearInput() {
    if (!m_port) return;
    if (m_state.connectionType == kConnectionCom) {
        // Serial input is purged only when the driver reports queued bytes; IrDA always purges,
        // which drops the receive buffer and what the socket holds.
        if (m_port->Queued() > 0) m_port->PurgeInput();
    } else {
        m_port->PurgeInput();
    }
}

bool Link::WriteCommand(std::string_view command) {
    std::size_t written = 0;
    const bool ok = LinkWrite(reinterpret_cast<const std::uint8_t*>(command.data()), command.size(), written);
    if (!ok || written < command.size()) {
        LogIfDebug("Error writing\r\n");
        return false;
    }
    return true;
}

void Link::LogAnswer(const char* answer, std::size_t length) {
    if (!m_state.comDebug) return;
    m_log.LogWrite("ANSW START>\r\n");
    m_log.LogWrite(answer, length);
    m_log.LogWrite("\r\n<ANSW STOP\r\n");
}

base::ResultCode Link::ExchangeCOM(std::string_view command, std::string_view expected, std::uint8_t expectedCount,
                             std::string_view stop, bool stopAtOnce, char* answer, std::size_t capacity,
                             std::size_t& answerLength) {
    answerLength = 0;
    // Capacity 0 is refused because capacity - 1 would wrap around.
    if (answer == nullptr || capacity == 0) return base::rc::kBadParameter;
    answer[0] = 0;
    const std::size_t limit = capacity - 1;  // room for the terminating zero
    ClearInput();
    if (m_state.comDebug) {
        m_log.LogWrite("ExchangeCOM\r\nDATA START>\r\n");
        m_log.LogWrite(command);
        m_log.LogWrite("\r\n<DATA STOP\r\n");
    }
    if (!WriteCommand(command)) return base::rc::kWrite;

    // The echo: exactly the command's length; a short read that did not fail is accepted.
    std::size_t pos = 0;
    {
        std::size_t got = 0;
        const std::size_t want = std::min(command.size(), limit);
        const bool ok = LinkRead(reinterpret_cast<std::uint8_t*>(answer), want, got);
        // A read that failed yet filled the whole request is still accepted; over IrDA a read that
        // gets nothing fails, so a missing echo returns a read error.
        if (!ok && got < want) {
            LogIfDebug("Error reading(1)\r\n");
            answer[0] = 0;
            return base::rc::kRead;
        }
        pos = got;
    }
    if (m_state.comDelay != 0) m_sleep(m_state.comDelay);

    const bool hasStop = !stop.empty();
    bool expActive = false;
    std::size_t expIndex = 0;
    bool lineMatched = false;
    bool stopActive = false;
    std::size_t stopIndex = 0;
    bool stopFound = false;
    // Example: expected "OK" with count 2 ends at the CR of the second "OK" line; count 0 or 1
    // ends at the first.
    int remaining = expectedCount;

    while (pos < limit) {
        std::uint8_t byte = 0;
        std::size_t got = 0;
        LinkRead(&byte, 1, got);
        // When a read brings nothing back, the line has gone silent: the scan ends and the
        // exchange still succeeds.
        if (got == 0) break;
        answer[pos++] = static_cast<char>(byte);
        // Trace of "\r\nOK\r\n": the first CR arms line matching, LF is skipped, O and K complete
        // the match, and the next CR ends the scan, leaving the final LF for the next ClearInput.
        if (byte == '\r') {
            // Once stop has matched, the next CR ends the scan, so the rest of the stop line is
            // collected.
            if (hasStop && stopFound) break;
            if (hasStop) {
                stopActive = true;
                stopIndex = 0;
            }
            if (lineMatched) {
                if (--remaining <= 0) break;
                expActive = false;
                lineMatched = false;
            } else {
                expActive = true;
                expIndex = 0;
            }
            continue;
        }
        if (byte == '\n') continue;
        if (expActive) {
            // Extra characters after a full match land in the else branch and clear lineMatched,
            // so only a line exactly equal to expected counts.
            if (expIndex < expected.size() && static_cast<char>(byte) == expected[expIndex]) {
                ++expIndex;
                if (expIndex == expected.size()) lineMatched = true;
            } else {
                expActive = false;
                lineMatched = false;
            }
        }
        // Stop is compared only from the start of a line, and stopFound blocks further comparison,
        // so stopIndex never reaches past the end of stop.
        if (hasStop && stopActive && !stopFound) {
            if (static_cast<char>(byte) == stop[stopIndex]) {
                ++stopIndex;
                if (stopIndex == stop.size()) {
                    stopFound = true;
                    if (stopAtOnce) break;
                }
            } else {
                stopActive = false;
            }
        }
    }
    // pos never exceeds limit, so the zero always fits.
    answer[pos] = 0;
    LogAnswer(answer, pos);
    answerLength = pos;
    return base::rc::kOk;
}

base::ResultCode Link::ExchangeCOM1(std::string_view command, std::string_view expected, std::uint8_t expectedCount,
                              std::string_view stop, char* answer, std::size_t capacity,
                              std::size_t& answerLength) {
    answerLength = 0;
    if (answer == nullptr || capacity == 0) return base::rc::kBadParameter;
    answer[0] = 0;
    const std::size_t limit = capacity - 1;
    ClearInput();
    if (m_state.comDebug) {
        m_log.LogWrite("ExchangeCOM1\r\nDATA START>\r\n");
        m_log.LogWrite(command);
        m_log.LogWrite("\r\n<DATA STOP\r\n");
    }
    if (!WriteCommand(command)) return base::rc::kWrite;
    if (m_state.comDelay != 0) m_sleep(m_state.comDelay);

    // Wait for the first byte by asking the driver what is queued.
    const int cycles = m_state.commonReadTimeout / 10;
    bool arrived = false;
    for (int i = 0; i < cycles && m_port; ++i) {
        if (m_port->Queued() > 0) {
            arrived = true;
            break;
        }
        m_sleep(10);
    }
    if (!arrived) {
        // When nothing arrives, the input is purged so a late answer cannot be taken for the next
        // command's reply.
        if (m_port) m_port->PurgeInput();
        return base::rc::kRead;
    }

    // Unlike ExchangeCOM, these matchers work anywhere in the stream, not only at the start of a
    // line.
    StreamMatcher stopMatcher{stop};
    StreamMatcher expectedMatcher{expected};
    int remaining = expectedCount;
    bool found = false;
    std::size_t pos = 0;
    while (pos < limit) {
        std::uint8_t byte = 0;
        std::size_t got = 0;
        LinkRead(&byte, 1, got);
        if (got == 0) break;
        const char c = static_cast<char>(byte);
        answer[pos++] = c;
        if (!stop.empty() && stopMatcher.Feed(c)) found = true;
        // Every occurrence of expected counts down; with count 0 the counter passes zero without
        // equalling it, so only stop can set found.
        if (!expected.empty() && expectedMatcher.Feed(c) && --remaining == 0) found = true;
        // The scan ends only at a CR after a match, so the line carrying the match arrives
        // complete, as in "OK\r".
        if (c == '\r' && found) break;
    }
    answer[pos] = 0;
    LogAnswer(answer, pos);
    answerLength = pos;
    return base::rc::kOk;
}

}  // namespace hd::link
