/*
 * Connects a HandsetSim to a pseudo-terminal and applies the line-level faults. Open creates the
 * pair and puts the slave in raw mode. Step then waits on the master and an optional stop
 * descriptor, feeds what the PC wrote into the simulator, and returns its echo and answers through
 * Send, which can pace bytes to a line rate. After each read, the byte totals in both directions
 * are written to the counts file. Step and Run use the master that Open created.
 */
#include "sim/PtyServer.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace hd::sim {

// Only a reference to the simulator is kept, so the simulator must outlive the server.
PtyServer::PtyServer(HandsetSim& sim, Faults faults) : m_sim(sim), m_faults(faults) {}

PtyServer::~PtyServer() {
    if (m_slave >= 0) ::close(m_slave);
    if (m_master >= 0) ::close(m_master);
}

bool PtyServer::Open() {
    m_master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (m_master < 0) return false;
    if (::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0) return false;
    const char* name = ::ptsname(m_master);
    if (name == nullptr) return false;
    m_slavePath = name;
    m_slave = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (m_slave < 0) return false;
    // Raw mode on the slave turns off echo, line editing and CR/LF translation. The PC's bytes
    // then reach the master unchanged, and the simulator does its own echo.
    termios tio{};
    ::tcgetattr(m_slave, &tio);
    ::cfmakeraw(&tio);
    ::tcsetattr(m_slave, TCSANOW, &tio);
    return true;
}

void PtyServer::Send(std::string_view bytes) {
    using Clock = std::chrono::steady_clock;
    // At a line rate each byte takes ten bit times; bytes are written as they fall due.
    const auto perByte = m_faults.baud > 0 ? std::chrono::nanoseconds(10'000'000'000LL / m_faults.baud)
                                           : std::chrono::nanoseconds(0);
    auto due = Clock::now();
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        std::size_t chunk = bytes.size() - sent;
        if (m_faults.baud > 0) {
            due += perByte;
            const auto now = Clock::now();
            if (due > now) std::this_thread::sleep_until(due);
            chunk = 1;
            // Catch up in one write when the sleep overshot.
            while (sent + chunk < bytes.size() && due + perByte <= Clock::now()) {
                due += perByte;
                ++chunk;
            }
        }
        const ssize_t n = ::write(m_master, bytes.data() + sent, chunk);
        if (n < 0) {
            // Interrupted and would-block writes are retried. Any other error drops the rest of
            // the bytes.
            if (errno == EINTR || errno == EAGAIN) continue;
            return;
        }
        sent += static_cast<std::size_t>(n);
        m_bytesOut += static_cast<unsigned long long>(n);
    }
}

bool PtyServer::Step(int stopFd, int timeoutMs) {
    pollfd fds[2] = {{m_master, POLLIN, 0}, {stopFd, POLLIN, 0}};
    const int count = stopFd >= 0 ? 2 : 1;
    const int ready = ::poll(fds, static_cast<nfds_t>(count), timeoutMs);
    // A timeout or a poll failure does not stop serving; the caller simply polls again.
    if (ready <= 0) return true;
    if (count == 2 && (fds[1].revents & (POLLIN | POLLHUP)) != 0) {
        char scratch[256];
        // Bytes on the stop descriptor are read and thrown away. Only end-of-file or a read error
        // ends serving.
        if (::read(stopFd, scratch, sizeof scratch) <= 0) return false;
    }
    if ((fds[0].revents & POLLIN) == 0) return true;
    char buffer[4096];
    const ssize_t n = ::read(m_master, buffer, sizeof buffer);
    // A failed or empty read of the master counts as nothing to serve.
    if (n <= 0) return true;
    m_bytesIn += static_cast<unsigned long long>(n);
    if (m_faults.baud > 0) {
        // Bytes from the PC cannot arrive faster than the line carries them either.
        using Clock = std::chrono::steady_clock;
        const auto now = Clock::now();
        // The receive clock never lags behind the present, so idle time is not saved up. After a
        // pause, 1152 bytes at 115200 baud still take about 0.1 s.
        if (m_receiveDue < now) m_receiveDue = now;
        m_receiveDue += std::chrono::nanoseconds(10'000'000'000LL / m_faults.baud) * n;
        std::this_thread::sleep_until(m_receiveDue);
    }
    // In silent mode input is counted but never reaches the simulator, so no command takes effect
    // either.
    if (m_faults.silent) {
        WriteCounts();
        return true;
    }
    m_sim.Feed(std::string_view(buffer, static_cast<std::size_t>(n)), [&](std::string_view bytes, bool isAnswer) {
        if (!isAnswer) {
            // Echo continues only until the answer limit is reached, then stops along with the
            // answers.
            if (m_faults.dropAfter < 0 || m_answers < m_faults.dropAfter) Send(bytes);
            return;
        }
        // The limit counts answers actually sent. With dropAfter 2, the first two answers pass and
        // every later one is dropped.
        if (m_faults.dropAfter >= 0 && m_answers >= m_faults.dropAfter) return;
        ++m_answers;
        if (m_faults.latencyMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(m_faults.latencyMs));
        Send(bytes);
        if (m_faults.garbageBytes > 0) {
            std::string noise;
            for (int i = 0; i < m_faults.garbageBytes; ++i) {
                m_noise = m_noise * 1103515245u + 12345u;
                char c = static_cast<char>((m_noise >> 16) & 0xff);
                // Noise may hold any byte except CR, which is replaced by '#', so the noise never
                // contains a carriage return.
                noise.push_back(c == '\r' ? '#' : c);
            }
            Send(noise);
        }
    });
    WriteCounts();
    return true;
}

void PtyServer::WriteCounts() const {
    if (m_countsPath.empty()) return;
    // Written beside and renamed over, so a reader never sees half a line.
    const std::string temporary = m_countsPath + ".new";
    // If the temporary file cannot be opened, the counts are skipped this time.
    if (FILE* out = std::fopen(temporary.c_str(), "w")) {
        std::fprintf(out, "%llu %llu\n", m_bytesIn, m_bytesOut);
        std::fclose(out);
        std::rename(temporary.c_str(), m_countsPath.c_str());
    }
}

void PtyServer::Run(int stopFd) {
    // Polls once a second. With stopFd -1, Step never returns false, so this loop runs until the
    // process ends.
    while (Step(stopFd, 1000)) {
    }
}

}  // namespace hd::sim
