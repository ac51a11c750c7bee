#pragma once

#include "link/ExchangeLog.h"
#include "base/ResultCode.h"
#include "link/Transport.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace hd::link {

inline constexpr std::uint8_t kConnectionCom = 0;
inline constexpr std::uint8_t kConnectionIrda = 1;

// How lists are read: `Auto` asks for a range of cells (or a whole message memory) in one
// command where the handset takes it and reads cell by cell where it does not; `Cell` always
// reads one cell per command.
enum class ReadMode : std::uint8_t { Auto, Cell };
// "auto" / "cell" as the settings file and the command line spell them; false for anything else.
bool ParseReadMode(const std::string& text, ReadMode& mode);
const char* ReadModeName(ReadMode mode);

// The process-wide link record.
struct LinkState {
    std::int32_t irAvailable = 0;
    std::int32_t irReadPos = 0;
    std::int32_t irWritePos = 0;
    std::int32_t comDelay = 20;             // ms between writing a command and reading its answer
    std::int32_t smsTimeout = 30;           // s, read time-out while a message is sent
    std::int32_t commonReadTimeout = 1000;  // ms
    std::int32_t commonWriteTimeout = 1000; // ms
    std::int32_t irReadTimeout = 1000;      // polling cycles
    std::int32_t irWriteTimeout = 0;
    std::uint8_t connectionType = kConnectionCom;
    bool comDebug = false;
    ReadMode readMode = ReadMode::Auto;
};

// The keys of section "init" that the link reads, with their read-time checks applied.
struct LinkSettings {
    std::string portName = "COM1";
    int portSpeed = 0;  // index into kSpeedList
    std::uint8_t connectionType = kConnectionCom;
    int commonReadTimeout = 1000;
    int commonWriteTimeout = 1000;
    bool comDebug = false;
    int comDelay = 20;
    int smsTimeout = 30;
    ReadMode readMode = ReadMode::Auto;  // "ReadMode": auto or cell; anything else is auto

    int Speed() const;
    // Applies the read-time checks; `irdaAllowed` says whether this system offers IrDA sockets.
    void Normalize(bool irdaAllowed);
    void ApplyTo(LinkState& state) const;
};

inline constexpr int kSpeedList[] = {9600, 14400, 19200, 28800, 38400, 57600, 115200};

// Opens the IrDA connection (device discovery and IrCOMM connect) and returns a transport, or
// sets the result code (128 no IrDA device, 129 nobody there, 130 not connected).
using IrdaOpener = std::function<std::unique_ptr<Transport>(base::ResultCode& result)>;
using SerialOpener = std::function<std::unique_ptr<Transport>(const std::string& port, int speed, int readMs,
                                                              int writeMs)>;

// Owns the port (or socket), the command and answer buffers and the exchange primitives.
class Link {
public:
    explicit Link(ExchangeLog& log);
    ~Link();
    Link(const Link&) = delete;
    Link& operator=(const Link&) = delete;

    LinkState& State() { return m_state; }
    const LinkState& State() const { return m_state; }
    ExchangeLog& Log() { return m_log; }

    // Backends; the defaults are the platform's serial port and "no IrDA here".
    void SetSerialOpener(SerialOpener opener) {
        m_serialOpener = std::move(opener);
        m_defaultSerialOpener = false;
    }
    void SetIrdaOpener(IrdaOpener opener) { m_irdaOpener = std::move(opener); }
    // How the link waits (COMDelay, write retries, first-byte polls); tests make it instant.
    void SetSleep(std::function<void(int ms)> sleep) { m_sleep = std::move(sleep); }
    void Sleep(int ms) const { m_sleep(ms); }

    base::ResultCode OpenLink(const std::string& portName, int speed);
    base::ResultCode CloseLink();
    bool IsLinkOpen() const;

    std::unique_ptr<Transport> COMOpen(const std::string& portName, int speed);
    void COMClose(std::unique_ptr<Transport> handle);
    bool SetLinkTimeouts(int readMs, int writeMs);
    bool LinkWrite(const std::uint8_t* bytes, std::size_t count, std::size_t& written);
    bool LinkRead(std::uint8_t* buffer, std::size_t count, std::size_t& got);
    // Discards what the handset sent and nobody read yet (serial ports only, as the block
    // transfers need between blocks).
    void PurgeInput();

    // Writes `command` and collects the answer (echo first) into `answer` until `expectedCount`
    // lines that are exactly `expected` have ended, or a line starting with `stop` has ended (or
    // its last byte arrived, with stopAtOnce), or the line falls silent. At most capacity - 1
    // bytes are stored and a zero always follows them; a full buffer ends the scan.
    // 0 = written (whatever came back), 2 = write failed, 3 = echo read failed.
    base::ResultCode ExchangeCOM(std::string_view command, std::string_view expected, std::uint8_t expectedCount,
                           std::string_view stop, bool stopAtOnce, char* answer, std::size_t capacity,
                           std::size_t& answerLength);
    // As ExchangeCOM without echo, matching anywhere in the stream; 3 when nothing arrives.
    base::ResultCode ExchangeCOM1(std::string_view command, std::string_view expected, std::uint8_t expectedCount,
                            std::string_view stop, char* answer, std::size_t capacity, std::size_t& answerLength);

    // Set by SelectMedia, cleared by OpenLink and CloseLink.
    bool memorySelected = false;

    std::vector<char>& CommandBuffer() { return m_commandBuffer; }
    std::vector<char>& AnswerBuffer() { return m_answerBuffer; }

    // Counters for measurements.
    std::size_t linkReads = 0;
    // Bytes that crossed the line each way, for progress and wire-time figures.
    std::uint64_t bytesRead = 0;
    std::uint64_t bytesWritten = 0;
    std::size_t SystemReads() const { return m_port ? m_port->SystemReads() : 0; }

private:
    void LogIfDebug(std::string_view text);
    void ClearInput();
    bool WriteCommand(std::string_view command);
    void LogAnswer(const char* answer, std::size_t length);

    ExchangeLog& m_log;
    LinkState m_state;
    std::unique_ptr<Transport> m_port;  // COM handle, or the connected IrDA socket
    std::vector<char> m_commandBuffer;
    std::vector<char> m_answerBuffer;
    SerialOpener m_serialOpener;
    bool m_defaultSerialOpener = true;
    IrdaOpener m_irdaOpener;
    std::function<void(int)> m_sleep;
};

}  // namespace hd::link
