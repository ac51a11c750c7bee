#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "link/Link.h"
#include "link/SerialTransport.h"
#include "link/Transport.h"

namespace hd::test {

// What crossed the port: bytes each way and the commands written (carriage returns sent).
struct WireCount {
    std::size_t sent = 0;
    std::size_t received = 0;
    std::size_t commands = 0;
    std::size_t Bytes() const { return sent + received; }
    // Ten bits per byte (start, eight data, stop), the two directions in turn.
    double Seconds(int baud) const { return static_cast<double>(Bytes()) * 10.0 / baud; }
};

// Wraps the serial transport and counts into `count`.
class CountingTransport final : public link::Transport {
  public:
    CountingTransport(std::unique_ptr<link::Transport> inner, WireCount& count)
        : m_inner(std::move(inner)), m_count(count) {}
    bool SetTimeouts(int readMs, int writeMs) override { return m_inner->SetTimeouts(readMs, writeMs); }
    void PurgeInput() override { m_inner->PurgeInput(); }
    void PurgeOutput() override { m_inner->PurgeOutput(); }
    bool Write(const std::uint8_t* bytes, std::size_t count, std::size_t& written, int& error) override {
        const bool ok = m_inner->Write(bytes, count, written, error);
        m_count.sent += written;
        for (std::size_t i = 0; i < written; ++i) m_count.commands += bytes[i] == '\r' ? 1 : 0;
        return ok;
    }
    bool Read(std::uint8_t* buffer, std::size_t count, std::size_t& got) override {
        const bool ok = m_inner->Read(buffer, count, got);
        m_count.received += got;
        return ok;
    }
    std::size_t Queued() override { return m_inner->Queued(); }

  private:
    std::unique_ptr<link::Transport> m_inner;
    WireCount& m_count;
};

// Makes `link` open its serial ports through a CountingTransport.
inline void CountWire(link::Link& link, WireCount& count) {
    link.SetSerialOpener([&count](const std::string& port, int speed, int readMs, int writeMs) {
        auto inner = link::OpenSerialPort(port, speed, readMs, writeMs);
        if (!inner) return std::unique_ptr<link::Transport>();
        return std::unique_ptr<link::Transport>(std::make_unique<CountingTransport>(std::move(inner), count));
    });
}

}  // namespace hd::test
