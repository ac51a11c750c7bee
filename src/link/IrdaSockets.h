#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace hd::link {

// The operating system's IrDA sockets, reduced to the calls the IrCOMM link makes. Option
// values travel as the raw byte layouts the system uses, so the discovery and IAS parsing above
// this interface are the same code on every platform and in tests.
class IrdaSockets {
public:
    using Handle = int;
    static constexpr Handle kNoSocket = -1;

    // Socket options (level IrLMP) and the error that means "completion comes later".
    static constexpr int kLevelIrlmp = 255;
    static constexpr int kOptionEnumDevices = 16;
    static constexpr int kOptionIasQuery = 18;
    static constexpr int kOption9Wire = 22;
    static constexpr int kWouldBlock = 10035;

    // What Poll reports for a socket since the last call.
    static constexpr unsigned kEventConnected = 1;
    static constexpr unsigned kEventConnectFailed = 2;
    static constexpr unsigned kEventRead = 4;
    static constexpr unsigned kEventClosed = 8;

    virtual ~IrdaSockets() = default;

    // A non-blocking stream socket of the IrDA family, or kNoSocket.
    virtual Handle Open() = 0;
    virtual void Close(Handle socket) = 0;
    // `buffer` holds the request on entry (its size is the room offered) and the answer on
    // return, resized to the length the system reported.
    virtual bool GetOption(Handle socket, int level, int option, std::vector<std::uint8_t>& buffer) = 0;
    virtual bool SetOption(Handle socket, int level, int option, const std::vector<std::uint8_t>& value) = 0;
    // 0 connected at once, kWouldBlock pending (Poll reports the outcome), anything else failed.
    virtual int Connect(Handle socket, const std::vector<std::uint8_t>& address) = 0;
    // Bytes accepted or received; -1 on a socket error.
    virtual int Send(Handle socket, const std::uint8_t* bytes, std::size_t count) = 0;
    virtual int Receive(Handle socket, std::uint8_t* buffer, std::size_t count) = 0;
    // Bytes received by the system and not taken yet.
    virtual std::size_t Pending(Handle socket) = 0;
    // The events of `socket` since the last call (kEvent* bits). Data still pending after a
    // Receive is reported again.
    virtual unsigned Poll(Handle socket) = 0;
};

}  // namespace hd::link
