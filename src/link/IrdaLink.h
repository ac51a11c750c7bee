#pragma once

#include "base/ResultCode.h"
#include "link/ExchangeLog.h"
#include "link/IrDeviceChooser.h"
#include "link/Link.h"
#include "link/TWIrCOMMSocket.h"
#include "link/Transport.h"

#include <array>
#include <functional>
#include <memory>

namespace hd::link {

// True where the operating system offers IrDA sockets; the settings keep IrDA off elsewhere.
bool IrdaAvailable();
// The system's IrDA sockets, or nullptr where there are none.
std::unique_ptr<IrdaSockets> PlatformIrdaSockets();

// The IrDA side of the link: the socket to the handset, the 2048-byte receive buffer whose
// counters live in LinkState, and the link operations IrOpen, IrConnect and IrClose.
class IrdaLink {
public:
    static constexpr std::size_t kReceiveBufferSize = 2048;
    // How long IrConnect waits for the connection to complete before giving up with 130.
    static constexpr int kConnectTimeoutMs = 10000;

    // `sockets` may be null (no IrDA on this system): IrConnect then gives 128.
    IrdaLink(Link& link, IrdaSockets* sockets, IrDeviceChooser& chooser);
    ~IrdaLink();
    IrdaLink(const IrdaLink&) = delete;
    IrdaLink& operator=(const IrdaLink&) = delete;

    // Installs IrOpen + IrConnect as the link's IrDA opener; the transport it hands over reads
    // and writes through this object and runs IrClose when the link lets it go.
    void Attach();

    base::ResultCode IrOpen();
    base::ResultCode IrConnect();
    base::ResultCode IrClose();
    // The socket's data handler: appends what the socket holds to the receive buffer, never
    // past its end; what does not fit stays in the socket for the next call.
    void OnDataAvailable();

    // The raw operations of the link in IrDA mode: 8 no data pointer, 128 no socket, 130 not
    // connected; otherwise Write gives the bytes accepted (0 on a send error) and Read the bytes
    // copied after polling up to the IrDA read time-out.
    int RawWrite(const std::uint8_t* bytes, std::size_t count, std::size_t& written);
    int RawRead(std::uint8_t* buffer, std::size_t count, std::size_t& got);
    void ClearReceiveBuffer();
    // The start of every exchange: the receive buffer and what the system holds are dropped.
    void PurgeInput();

    std::size_t Available() const { return static_cast<std::size_t>(m_link.State().irAvailable); }
    bool Connected() const { return m_socket && m_socket->GetState() == TWIrCOMMSocket::State::Connected; }
    TWIrCOMMSocket* Socket() { return m_socket.get(); }

    // Lets the user interface run while the link waits (the app passes its event processing).
    void SetProcessMessages(std::function<void()> pump) { m_pump = std::move(pump); }

private:
    void ProcessMessages();
    void LogIfDebug(std::string_view text);

    Link& m_link;
    std::unique_ptr<TWIrCOMMSocket> m_socket;  // WIrCOMMSocket1
    IrDeviceChooser& m_chooser;
    std::array<std::uint8_t, kReceiveBufferSize> m_buffer{};
    std::function<void()> m_pump;
};

}  // namespace hd::link
