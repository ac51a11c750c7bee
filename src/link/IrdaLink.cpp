#include "link/IrdaLink.h"

#include <algorithm>
#include <cstring>

namespace hd::link {
namespace {

// The link's view of the connected socket; letting it go closes the socket.
class IrdaTransport final : public Transport {
public:
    explicit IrdaTransport(IrdaLink& owner) : m_owner(owner) {}
    ~IrdaTransport() override { m_owner.IrClose(); }

    // The IrDA read time-out lives in LinkState (SetLinkTimeouts stores it there).
    bool SetTimeouts(int, int) override { return true; }
    void PurgeInput() override { m_owner.PurgeInput(); }
    void PurgeOutput() override {}
    bool Write(const std::uint8_t* bytes, std::size_t count, std::size_t& written, int& error) override {
        m_owner.RawWrite(bytes, count, written);
        error = written == count ? 0 : kErrorIo;
        return written == count;
    }
    // A read that delivers nothing is a failure here, as the echo read of an exchange expects
    // over IrDA; the codes 128 and 130 are failures too, never byte counts.
    bool Read(std::uint8_t* buffer, std::size_t count, std::size_t& got) override {
        m_owner.RawRead(buffer, count, got);
        return got > 0;
    }
    std::size_t Queued() override {
        std::size_t got = 0;
        std::uint8_t none = 0;
        m_owner.RawRead(&none, 0, got);  // lets arrivals in without taking anything
        return m_owner.Available();
    }

private:
    IrdaLink& m_owner;
};

}  // namespace

IrdaLink::IrdaLink(Link& link, IrdaSockets* sockets, IrDeviceChooser& chooser)
    : m_link(link), m_chooser(chooser) {
    if (sockets) {
        m_socket = std::make_unique<TWIrCOMMSocket>(*sockets);
        m_socket->SetOnDataAvailable([this] { OnDataAvailable(); });
    }
}

IrdaLink::~IrdaLink() {
    // The link's transport refers to this object: it must not outlive it.
    if (m_link.State().connectionType == kConnectionIrda) m_link.CloseLink();
    m_link.SetIrdaOpener([](base::ResultCode& result) {
        result = base::rc::kIrDeviceOpen;
        return std::unique_ptr<Transport>();
    });
}

void IrdaLink::Attach() {
    m_link.SetIrdaOpener([this](base::ResultCode& result) -> std::unique_ptr<Transport> {
        result = IrOpen();
        if (result == base::rc::kOk) result = IrConnect();
        if (result != base::rc::kOk) return nullptr;
        return std::make_unique<IrdaTransport>(*this);
    });
}

void IrdaLink::LogIfDebug(std::string_view text) {
    if (m_link.State().comDebug) m_link.Log().LogWrite(text);
}

void IrdaLink::ProcessMessages() {
    if (m_pump) m_pump();
    if (m_socket) m_socket->ProcessMessages();
}

void IrdaLink::ClearReceiveBuffer() {
    LinkState& s = m_link.State();
    s.irAvailable = 0;
    s.irReadPos = 0;
    s.irWritePos = 0;
}

void IrdaLink::PurgeInput() {
    // Bytes the system holds already (the tail of the last answer) go too, as a serial purge
    // drops the driver's queue; otherwise they would pass for the next command's echo.
    if (Connected()) {
        ProcessMessages();
        std::uint8_t sink[256];
        for (std::size_t pending = m_socket->RcvdCount(); pending > 0; pending = m_socket->RcvdCount()) {
            if (m_socket->Receive(sink, std::min(pending, sizeof sink)) <= 0) break;
        }
    }
    ClearReceiveBuffer();
}

base::ResultCode IrdaLink::IrOpen() {
    m_buffer.fill(0);
    ClearReceiveBuffer();
    if (m_socket) m_socket->Close();
    LogIfDebug("IrOpen\r\n");
    return base::rc::kOk;
}

base::ResultCode IrdaLink::IrConnect() {
    if (!m_socket) return base::rc::kIrDeviceOpen;
    std::unique_ptr<TIrdaDevicesInfo> devices = m_socket->GetConnectedDevices();
    if (!devices || devices->Count() == 0) {
        m_socket->Close();
        return base::rc::kIrNoDevice;
    }
    int chosen = 0;
    if (devices->Count() > 1) {
        std::vector<std::string> names;
        for (int i = 0; i < devices->Count(); ++i) names.push_back(devices->GetDevice(i).Name());
        if (!m_chooser.Choose(names, chosen) || chosen < 0 || chosen >= devices->Count()) {
            return base::rc::kIrDeviceOpen;
        }
    }
    m_socket->SetDeviceID(devices->GetDevice(chosen));
    if (!m_socket->Connect()) return base::rc::kIrDeviceOpen;
    // A connection that never completes ends the wait instead of hanging the program.
    for (int waited = 0; m_socket->GetState() != TWIrCOMMSocket::State::Connected; waited += 50) {
        if (m_socket->GetState() == TWIrCOMMSocket::State::Closed || waited >= kConnectTimeoutMs) {
            m_socket->Close();
            return base::rc::kIrNotConnected;
        }
        ProcessMessages();
        if (m_socket->GetState() == TWIrCOMMSocket::State::Connected) break;
        m_link.Sleep(50);
    }
    LogIfDebug("IrConnect\r\n");
    return base::rc::kOk;
}

base::ResultCode IrdaLink::IrClose() {
    if (m_socket) {
        m_socket->Close();
        m_socket->WaitForClose();
    }
    LogIfDebug("IrClose\r\n");
    return base::rc::kOk;
}

void IrdaLink::OnDataAvailable() {
    LinkState& s = m_link.State();
    if (s.irAvailable == 0) {
        s.irReadPos = 0;
        s.irWritePos = 0;
    }
    // Unread bytes move to the front when the tail has no room left, so a long answer read
    // slowly still fits as long as the reader keeps up.
    if (s.irWritePos >= static_cast<std::int32_t>(kReceiveBufferSize) && s.irReadPos > 0) {
        std::memmove(m_buffer.data(), m_buffer.data() + s.irReadPos, static_cast<std::size_t>(s.irAvailable));
        s.irReadPos = 0;
        s.irWritePos = s.irAvailable;
    }
    const std::size_t room = kReceiveBufferSize - static_cast<std::size_t>(s.irWritePos);
    const std::size_t pending = std::min(m_socket->RcvdCount(), room);
    if (pending == 0) return;
    const int got = m_socket->Receive(m_buffer.data() + s.irWritePos, pending);
    if (got > 0) {
        s.irAvailable += got;
        s.irWritePos += got;
    }
}

int IrdaLink::RawWrite(const std::uint8_t* bytes, std::size_t count, std::size_t& written) {
    written = 0;
    if (bytes == nullptr) return base::rc::kBadParameter;
    if (!m_socket) return base::rc::kIrDeviceOpen;
    if (!Connected()) return base::rc::kIrNotConnected;
    const int sent = m_socket->Send(bytes, count);
    if (sent < 0) return 0;
    written = static_cast<std::size_t>(sent);
    return sent;
}

int IrdaLink::RawRead(std::uint8_t* buffer, std::size_t count, std::size_t& got) {
    got = 0;
    if (buffer == nullptr) return base::rc::kBadParameter;
    if (!m_socket) return base::rc::kIrDeviceOpen;
    if (!Connected()) return base::rc::kIrNotConnected;
    LinkState& s = m_link.State();
    // Data already in the system count as arrived: take them in before deciding to wait.
    ProcessMessages();
    int cycles = 0;
    while (static_cast<std::size_t>(s.irAvailable) < count && Connected()) {
        ProcessMessages();
        if (static_cast<std::size_t>(s.irAvailable) >= count) break;
        m_link.Sleep(2);
        if (++cycles > s.irReadTimeout) break;
    }
    const std::size_t take = std::min(count, static_cast<std::size_t>(s.irAvailable));
    std::memcpy(buffer, m_buffer.data() + s.irReadPos, take);
    s.irReadPos += static_cast<std::int32_t>(take);
    s.irAvailable -= static_cast<std::int32_t>(take);
    got = take;
    return static_cast<int>(take);
}

}  // namespace hd::link
