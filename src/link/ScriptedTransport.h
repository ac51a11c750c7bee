#pragma once

#include "link/Transport.h"

#include <deque>
#include <string>
#include <vector>

namespace hd::link {

// An in-memory transport for byte-exact tests: each write is recorded and releases the next
// scripted reply into the receive queue; a read on an empty queue is silence.
class ScriptedTransport final : public Transport {
public:
    // The bytes the "handset" sends after the next write.
    void QueueReply(std::string bytes) { m_replies.push_back(std::move(bytes)); }
    // Bytes that are already waiting before anything is written (stale input).
    void Preload(const std::string& bytes) { m_rx.insert(m_rx.end(), bytes.begin(), bytes.end()); }

    bool SetTimeouts(int readMs, int writeMs) override;
    void PurgeInput() override;
    void PurgeOutput() override {}
    bool Write(const std::uint8_t* bytes, std::size_t count, std::size_t& written, int& error) override;
    bool Read(std::uint8_t* buffer, std::size_t count, std::size_t& got) override;
    std::size_t Queued() override { return m_rx.size(); }

    std::vector<std::string> writes;  // every successful write, as sent
    int writeAttempts = 0;
    int purges = 0;
    int reads = 0;
    int readTimeoutMs = 0;
    int writeTimeoutMs = 0;
    // Fault switches.
    int failWrites = 0;  // the next n write attempts fail with writeError
    int writeError = kErrorIo;
    bool shortWrite = false;  // writes report one byte less than asked
    bool failReads = false;   // reads fail when the queue is empty

private:
    std::deque<std::uint8_t> m_rx;
    std::deque<std::string> m_replies;
};

}  // namespace hd::link
