#pragma once

#include "base/ResultCode.h"
#include "link/Link.h"
#include "phone/MediaCommands.h"
#include "phone/Session.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace hd::phone {

// Byte-level reads and writes for the block transfers, which run outside the command exchange,
// and the steps the slot upload and the directory transfers share.

// One byte within the link's current read time-out; false when none came.
inline bool ReadByte(link::Link& link, char& c) {
    std::uint8_t byte = 0;
    std::size_t got = 0;
    if (!link.LinkRead(&byte, 1, got) || got == 0) return false;
    c = static_cast<char>(byte);
    return true;
}

// All of `bytes`, or false.
inline bool WriteAll(link::Link& link, std::string_view bytes) {
    std::size_t written = 0;
    return link.LinkWrite(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), written) &&
           written == bytes.size();
}

// Into the exchange log when logging is on.
inline void LogText(Session& session, std::string_view text) {
    if (session.link.State().comDebug) session.link.Log().LogWrite(text);
}

// Up to three attempts 100 ms apart while `attempt` fails; the last result.
template <typename F>
base::ResultCode WithRetries(link::Link& link, F attempt) {
    constexpr int kAttempts = 3;
    constexpr int kAttemptPauseMs = 100;
    base::ResultCode result = base::rc::kOk;
    for (int i = 0; i < kAttempts; ++i) {
        if (i > 0) link.Sleep(kAttemptPauseMs);
        result = attempt();
        if (result == base::rc::kOk) break;
    }
    return result;
}

// The read time-out raised for a transfer and the common ones put back however it ends; with
// `clearInput` the input side is cleared at both ends as well.
class TransferTimeouts {
public:
    TransferTimeouts(link::Link& link, int readMs, bool clearInput) : m_link(link), m_clear(clearInput) {
        if (m_clear) m_link.PurgeInput();
        m_link.SetLinkTimeouts(readMs, m_link.State().commonWriteTimeout);
    }
    ~TransferTimeouts() {
        m_link.SetLinkTimeouts(m_link.State().commonReadTimeout, m_link.State().commonWriteTimeout);
        if (m_clear) m_link.PurgeInput();
    }
    TransferTimeouts(const TransferTimeouts&) = delete;
    TransferTimeouts& operator=(const TransferTimeouts&) = delete;

private:
    link::Link& m_link;
    bool m_clear;
};

// Writes a transfer's command and reads back exactly its length (the echo). A failed write logs
// `writeFailure` and gives 2, a short read `readFailure` and 3. With `logCommand` the command
// and its echo are logged as "CMD SENT>" and "CMD RECV>".
inline base::ResultCode SendTransferCommand(Session& session, const std::string& command, std::string_view writeFailure,
                                            std::string_view readFailure, bool logCommand = false) {
    link::Link& link = session.link;
    if (!WriteAll(link, command)) {
        LogText(session, writeFailure);
        return base::rc::kWrite;
    }
    if (logCommand) LogText(session, "CMD SENT>\r\n" + command + "\r\n");
    std::string echo(command.size(), '\0');
    std::size_t got = 0;
    if (!link.LinkRead(reinterpret_cast<std::uint8_t*>(echo.data()), echo.size(), got) || got < echo.size()) {
        LogText(session, readFailure);
        return base::rc::kRead;
    }
    if (logCommand) LogText(session, "CMD RECV>\r\n" + echo + "\r\n");
    return base::rc::kOk;
}

// The handset's last word on data it was sent: single bytes (prompt characters ">" not kept)
// until "\r\nOK\r", "ERROR" or a "CRCERR" line, or until it falls silent (Pending).
UploadTail ReadUploadTail(link::Link& link);

// The same, logged between "TAIL START>" and "<TAIL END>".
inline UploadTail ReadLoggedUploadTail(Session& session) {
    LogText(session, "TAIL START>\r\n");
    const UploadTail tail = ReadUploadTail(session.link);
    LogText(session, "<TAIL END>\r\n");
    return tail;
}

// The block of an upload that starts at `sent`: at most `blockSize` bytes of `data`, logged after
// "SEND>" before it goes out.
inline std::string_view NextUploadBlock(Session& session, std::span<const std::uint8_t> data,
                                        std::size_t sent, int blockSize) {
    const std::size_t count = std::min(static_cast<std::size_t>(blockSize), data.size() - sent);
    const std::string_view block(reinterpret_cast<const char*>(data.data()) + sent, count);
    LogText(session, "SEND>\r\n");
    LogText(session, block);
    LogText(session, "\r\n");
    return block;
}

}  // namespace hd::phone
