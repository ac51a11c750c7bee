// POSIX serial port: real devices (/dev/ttyUSB0, /dev/ttyACM0) and pseudo-terminals alike.
#include "link/SerialTransport.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

namespace hd::link {
namespace {

// Maps the accepted speeds to termios constants. Any other speed gives B0, which the callers take
// as a refusal.
speed_t SpeedConstant(int speed) {
    switch (speed) {
        case 110: return B110;
        case 300: return B300;
        case 600: return B600;
        case 1200: return B1200;
        case 2400: return B2400;
        case 9600: return B9600;
        case 19200: return B19200;
        case 38400: return B38400;
        case 57600: return B57600;
        case 115200: return B115200;
        default: return B0;
    }
}

using Clock = std::chrono::steady_clock;

// Returns the time left until the deadline and never a negative value, since a negative poll
// timeout waits without end. A deadline that has passed gives 0, which makes poll a single check.
int MillisLeft(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// Owns the descriptor it is given and closes it on destruction. Reads go through an internal
// buffer in which m_begin to m_end is the unread part of m_buffer.
class TermiosTransport final : public Transport {
public:
    explicit TermiosTransport(int fd) : m_fd(fd) { m_buffer.resize(kChunk); }
    ~TermiosTransport() override { ::close(m_fd); }

    bool SetTimeouts(int readMs, int writeMs) override {
        m_readMs = readMs;
        m_writeMs = writeMs;
        return true;
    }

    void PurgeInput() override {
        // Clears both the local buffer and the driver's queue; without the first, stale bytes
        // already fetched would still reach Read.
        m_begin = m_end = 0;
        ::tcflush(m_fd, TCIFLUSH);
    }

    void PurgeOutput() override { ::tcflush(m_fd, TCOFLUSH); }

    bool Write(const std::uint8_t* bytes, std::size_t count, std::size_t& written, int& error) override {
        written = 0;
        error = 0;
        // One deadline covers the whole write, not each chunk.
        const auto deadline = Clock::now() + std::chrono::milliseconds(m_writeMs);
        while (written < count) {
            const ssize_t n = ::write(m_fd, bytes + written, count - written);
            if (n > 0) {
                written += static_cast<std::size_t>(n);
                continue;
            }
            // Interrupted calls are retried at once.
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && errno != EAGAIN) {
                // EIO and ENXIO become kErrorNotReady, and any other error becomes kErrorIo.
                error = (errno == EIO || errno == ENXIO) ? kErrorNotReady : kErrorIo;
                return false;
            }
            // A zero return or EAGAIN means the output queue is full, so it waits until the port
            // is writable. If the deadline runs out first, the result is kErrorTimeout, with
            // written holding what already went out.
            pollfd p{m_fd, POLLOUT, 0};
            if (::poll(&p, 1, MillisLeft(deadline)) <= 0) {
                error = kErrorTimeout;
                return false;
            }
        }
        return true;
    }

    bool Read(std::uint8_t* out, std::size_t count, std::size_t& got) override {
        got = 0;
        // One deadline covers the whole read. Timing out after getting some bytes returns true
        // with got short, so silence is not an error.
        const auto deadline = Clock::now() + std::chrono::milliseconds(m_readMs);
        while (got < count) {
            if (m_begin == m_end && !Fill(deadline)) {
                // Only a read failure inside Fill makes Read return false. The flag is cleared so
                // the next Read starts fresh.
                const bool failed = m_failed;
                m_failed = false;
                return !failed;
            }
            const std::size_t take = std::min(count - got, m_end - m_begin);
            std::memcpy(out + got, m_buffer.data() + m_begin, take);
            m_begin += take;
            got += take;
        }
        return true;
    }

    std::size_t Queued() override {
        int pending = 0;
        if (::ioctl(m_fd, FIONREAD, &pending) != 0) pending = 0;
        // Counts the bytes already buffered here plus what the driver holds; if FIONREAD fails,
        // only the buffered bytes count.
        return (m_end - m_begin) + static_cast<std::size_t>(pending);
    }

    std::size_t SystemReads() const override { return m_systemReads; }

private:
    // Waits for input until the deadline and takes everything the driver holds in one call, so a
    // byte-by-byte reader above costs one system call per burst rather than per byte.
    bool Fill(Clock::time_point deadline) {
        // Fill is only called when the buffer is empty, so resetting it loses nothing.
        m_begin = m_end = 0;
        for (;;) {
            pollfd p{m_fd, POLLIN, 0};
            const int ready = ::poll(&p, 1, MillisLeft(deadline));
            if (ready < 0 && errno == EINTR) continue;
            // A timeout, or a poll error other than EINTR, ends the wait as silence without
            // setting m_failed.
            if (ready <= 0) return false;
            const ssize_t n = ::read(m_fd, m_buffer.data(), m_buffer.size());
            ++m_systemReads;
            if (n > 0) {
                m_end = static_cast<std::size_t>(n);
                return true;
            }
            // A read of 0 bytes or any other error is a failure, which Read reports.
            if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
            m_failed = true;
            return false;
        }
    }

    static constexpr std::size_t kChunk = 4096;
    int m_fd;
    int m_readMs = 1000;
    int m_writeMs = 1000;
    std::vector<std::uint8_t> m_buffer;
    std::size_t m_begin = 0;
    std::size_t m_end = 0;
    bool m_failed = false;
    std::size_t m_systemReads = 0;
};

// The flag is per thread, so one thread's open does not change another thread's answer.
thread_local bool t_portBusy = false;

// EWOULDBLOCK comes from the nonblocking flock, and EBUSY from a port set to exclusive use.
bool HeldByAnother(int error) { return error == EBUSY || error == EWOULDBLOCK || error == EAGAIN; }

}  // namespace

// Reports the flag set by this thread's last OpenSerialPort.
bool LastOpenFoundPortBusy() { return t_portBusy; }

bool IsAcceptedSpeed(int speed) { return SpeedConstant(speed) != B0; }

std::unique_ptr<Transport> OpenSerialPort(const std::string& portName, int speed, int readTimeoutMs,
                                          int writeTimeoutMs) {
    t_portBusy = false;
    const speed_t baud = SpeedConstant(speed);
    // An unaccepted speed is refused before the device is touched.
    if (baud == B0) return nullptr;
    const int fd = ::open(portName.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // A port opened for exclusive use (TIOCEXCL) refuses every further opener with EBUSY.
        t_portBusy = HeldByAnother(errno);
        return nullptr;
    }
    // Programs that lock the device rather than set it exclusive (minicom, ModemManager's
    // helpers, a second copy of this program) hold an flock on it.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        t_portBusy = HeldByAnother(errno);
        ::close(fd);
        return nullptr;
    }
    // No sharing: a second open of the same port by another program fails.
    if (::ioctl(fd, TIOCEXCL) != 0 && errno != ENOTTY) {
        ::close(fd);
        return nullptr;
    }
    termios tio{};
    if (::tcgetattr(fd, &tio) != 0) {
        ::close(fd);
        return nullptr;
    }
    ::cfmakeraw(&tio);
    ::cfsetispeed(&tio, baud);
    ::cfsetospeed(&tio, baud);
    // Sets 8 data bits, no parity and one stop bit.
    tio.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB);
    // Turns the receiver on, ignores the modem status lines and enables RTS/CTS hardware flow
    // control.
    tio.c_cflag |= CS8 | CREAD | CLOCAL | CRTSCTS;
    // Software flow control and input parity checks are off, so every byte value passes through
    // unchanged.
    tio.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY | INPCK | IGNPAR | PARMRK);
    // With VMIN and VTIME at 0, read returns at once with whatever is there; Fill does all the
    // waiting with poll.
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    if (::tcsetattr(fd, TCSANOW, &tio) != 0) {
        ::close(fd);
        return nullptr;
    }
    // DTR on while open; pseudo-terminals have no modem lines and answer ENOTTY, which is harmless.
    int dtr = TIOCM_DTR;
    (void)::ioctl(fd, TIOCMBIS, &dtr);

    // From here the transport owns fd, while the failure paths above close it themselves.
    auto transport = std::make_unique<TermiosTransport>(fd);
    transport->SetTimeouts(readTimeoutMs, writeTimeoutMs);
    // Both queues are emptied before the transport is handed out, so bytes left from before the
    // open do not reach the first read.
    for (int i = 0; i < 2; ++i) {
        transport->PurgeInput();
        transport->PurgeOutput();
    }
    return transport;
}

}  // namespace hd::link
