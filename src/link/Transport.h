#pragma once

#include <cstddef>
#include <cstdint>

namespace hd::link {

// One open connection to the handset. Reads wait at most the read time-out for their bytes;
// writes at most the write time-out.
class Transport {
public:
    virtual ~Transport() = default;

    virtual bool SetTimeouts(int readMs, int writeMs) = 0;
    // Discards received bytes not read yet and clears the error state.
    virtual void PurgeInput() = 0;
    virtual void PurgeOutput() = 0;
    // Writes up to count bytes; false on failure with `error` set (kErrorNotReady or other).
    virtual bool Write(const std::uint8_t* bytes, std::size_t count, std::size_t& written, int& error) = 0;
    // Reads up to count bytes, waiting at most the read time-out; true with got < count on
    // silence, false when the device failed.
    virtual bool Read(std::uint8_t* buffer, std::size_t count, std::size_t& got) = 0;
    // Bytes received and not read yet.
    virtual std::size_t Queued() = 0;
    // Read calls made to the operating system so far (for measurements).
    virtual std::size_t SystemReads() const { return 0; }

    // Errors reported by Write.
    static constexpr int kErrorNotReady = 21;
    static constexpr int kErrorTimeout = 1460;
    static constexpr int kErrorIo = 1117;
};

}  // namespace hd::link
