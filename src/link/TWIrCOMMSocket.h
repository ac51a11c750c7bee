#pragma once

#include "link/IrdaSockets.h"
#include "link/TIrdaDevicesInfo.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace hd::link {

// The socket to the handset's IrCOMM service. Events (connect completed, data available,
// closed) are picked up by ProcessMessages, which the link's waits call; there are no threads.
class TWIrCOMMSocket {
public:
    enum class State { Closed, Opened, Connecting, Connected };

    static constexpr const char* kServiceName = "IrDA:IrCOMM";
    static constexpr std::uint16_t kAddressFamily = 26;
    static constexpr std::size_t kSocketAddressSize = 31;

    explicit TWIrCOMMSocket(IrdaSockets& sockets) : m_sockets(sockets) {}
    ~TWIrCOMMSocket();
    TWIrCOMMSocket(const TWIrCOMMSocket&) = delete;
    TWIrCOMMSocket& operator=(const TWIrCOMMSocket&) = delete;

    // The devices in range that offer 9-wire IrCOMM, in the system's order; nullptr when the
    // system could not enumerate (LastError says why).
    std::unique_ptr<TIrdaDevicesInfo> GetConnectedDevices();
    void SetDeviceID(const IrdaDevice& device) { m_address = device.address; }
    std::uint32_t DeviceID() const { return m_address; }
    // Starts the connection to the device set by SetDeviceID: false on an immediate failure.
    // Completion may arrive later through ProcessMessages (state Connecting -> Connected).
    bool Connect();
    void Close();
    // Processes the close events still queued; the state is Closed afterwards.
    void WaitForClose();

    int Send(const std::uint8_t* bytes, std::size_t count);
    int Receive(std::uint8_t* buffer, std::size_t count);
    std::size_t RcvdCount();
    State GetState() const { return m_state; }

    // Picks up the socket's events: updates the state and runs the data handler for data.
    void ProcessMessages();
    void SetOnDataAvailable(std::function<void()> handler) { m_onDataAvailable = std::move(handler); }

    // The text of the last failure reported by the socket ("Set9WireMode", "Connect", ...).
    const std::string& LastError() const { return m_lastError; }

private:
    bool InitializeSocket();
    bool Set9WireMode();
    bool Supports9Wire(IrdaSockets::Handle query, const IrdaDevice& device);
    void Fail(std::string text) { m_lastError = std::move(text); }

    IrdaSockets& m_sockets;
    IrdaSockets::Handle m_socket = IrdaSockets::kNoSocket;
    State m_state = State::Closed;
    std::uint32_t m_address = 0;
    std::function<void()> m_onDataAvailable;
    std::string m_lastError;
};

// The 9-wire test on the value of the IrCOMM "Parameters" attribute: (identifier, length, value)
// triplets, one with identifier 0 (service type) whose value has bit 2 set. Exposed for tests.
bool ParametersOffer9Wire(const std::uint8_t* bytes, std::size_t length);

// Layout of the IAS query record the system fills: device address, class name, attribute name,
// attribute type, then the value (an octet sequence: 16-bit length and bytes).
namespace ias {
inline constexpr std::size_t kClassOffset = 4;
inline constexpr std::size_t kClassSize = 64;
inline constexpr std::size_t kAttributeOffset = 68;
inline constexpr std::size_t kAttributeSize = 256;
inline constexpr std::size_t kTypeOffset = 324;
inline constexpr std::size_t kValueOffset = 328;
inline constexpr std::size_t kOctetsOffset = 330;
inline constexpr std::size_t kOctetsMax = 1024;
inline constexpr std::size_t kRecordSize = 1356;
inline constexpr std::uint32_t kTypeOctetSequence = 2;
}  // namespace ias

}  // namespace hd::link
