#pragma once

#include "link/IrdaSockets.h"

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace hd::link {

// IrDA sockets in memory for tests: devices in range with their IAS answers, a connection that
// completes at once, later or never, and a handset whose bytes arrive between polls.
class MemoryIrdaSockets final : public IrdaSockets {
public:
    struct Device {
        std::uint32_t address = 0;
        std::string name;
        // The value of the IrCOMM "Parameters" attribute; type other than 2 or a failed query
        // make the device unusable.
        std::vector<std::uint8_t> parameters{0x00, 0x01, 0x04};  // service type: 9-wire
        std::uint32_t attributeType = 2;
        bool iasFails = false;
    };
    // How a connect completes: at once, after `connectPolls` polls, never, or refused.
    enum class ConnectMode { Immediate, Later, Never, Refused };

    std::vector<Device> devices;
    bool enumerationFails = false;
    ConnectMode connectMode = ConnectMode::Immediate;
    int connectPolls = 3;

    // Bytes the handset sends, arriving after `afterPolls` further polls.
    void Arrive(std::string bytes, int afterPolls = 0);
    // Bytes the handset sends after the next Send (its answer), in chunks `chunkPolls` polls apart.
    void ReplyAfterSend(std::string bytes, std::size_t chunk = 0, int chunkPolls = 1);

    // What was sent, in order, and the address last connected to.
    std::string sent;
    std::uint32_t connectedAddress = 0;
    std::string connectedService;
    int opened = 0;
    int closed = 0;
    int polls = 0;
    int enumerations = 0;
    bool nineWireSet = false;

    Handle Open() override;
    void Close(Handle socket) override;
    bool GetOption(Handle socket, int level, int option, std::vector<std::uint8_t>& buffer) override;
    bool SetOption(Handle socket, int level, int option, const std::vector<std::uint8_t>& value) override;
    int Connect(Handle socket, const std::vector<std::uint8_t>& address) override;
    int Send(Handle socket, const std::uint8_t* bytes, std::size_t count) override;
    int Receive(Handle socket, std::uint8_t* buffer, std::size_t count) override;
    std::size_t Pending(Handle socket) override;
    unsigned Poll(Handle socket) override;

private:
    struct Arrival {
        std::string bytes;
        int afterPolls = 0;
    };
    struct Reply {
        std::string bytes;
        std::size_t chunk = 0;
        int chunkPolls = 1;
    };
    std::deque<Arrival> m_arrivals;
    std::deque<Reply> m_replies;
    std::deque<std::uint8_t> m_rx;
    Handle m_next = 1;
    bool m_connecting = false;
    int m_connectWait = 0;
};

}  // namespace hd::link
