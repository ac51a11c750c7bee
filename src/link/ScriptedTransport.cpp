/*
 * Replays scripted handset answers: each accepted Write records its bytes and moves one queued
 * reply into the receive queue, which Read then drains.
 */
#include "link/ScriptedTransport.h"

namespace hd::link {

bool ScriptedTransport::SetTimeouts(int readMs, int writeMs) {
    readTimeoutMs = readMs;
    writeTimeoutMs = writeMs;
    return true;
}

void ScriptedTransport::PurgeInput() {
    ++purges;
    m_rx.clear();
}

bool ScriptedTransport::Write(const std::uint8_t* bytes, std::size_t count, std::size_t& written, int& error) {
    ++writeAttempts;
    // A failed attempt uses up one of failWrites, records nothing and releases no reply.
    if (failWrites > 0) {
        --failWrites;
        written = 0;
        error = writeError;
        return false;
    }
    // A short write still records all the bytes and releases the reply; only the reported count is
    // one less.
    written = shortWrite && count > 0 ? count - 1 : count;
    error = 0;
    writes.emplace_back(reinterpret_cast<const char*>(bytes), count);
    if (!m_replies.empty()) {
        const std::string& reply = m_replies.front();
        m_rx.insert(m_rx.end(), reply.begin(), reply.end());
        m_replies.pop_front();
    }
    return true;
}

bool ScriptedTransport::Read(std::uint8_t* buffer, std::size_t count, std::size_t& got) {
    ++reads;
    got = 0;
    while (got < count && !m_rx.empty()) {
        buffer[got++] = m_rx.front();
        m_rx.pop_front();
    }
    // Running short of bytes counts as silence and returns true, unless failReads is set.
    return !(failReads && got < count);
}

}  // namespace hd::link
