/*
 * Drives an IrCOMM connection over an IrdaSockets implementation. Discovery enumerates the devices
 * in range and keeps only those whose IAS Parameters attribute advertises 9-wire service. Connect
 * opens a socket, switches it to 9-wire mode and starts the connection; a connection that would
 * block finishes when ProcessMessages polls the socket and sees the connected event. Send, Receive
 * and RcvdCount act only in the Connected state, and each failure leaves a short text in
 * LastError.
 */
#include "link/TWIrCOMMSocket.h"

#include <algorithm>
#include <cstring>

namespace hd::link {
namespace {

// Reads little-endian, matching the enumeration count and the IAS record's address and type
// fields.
std::uint32_t ReadU32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

void WriteU32(std::uint8_t* p, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

}  // namespace

bool ParametersOffer9Wire(const std::uint8_t* bytes, std::size_t length) {
    // A triplet needs an identifier, a length and at least one value byte, so two bytes or fewer
    // cannot offer 9-wire.
    if (length <= 2) return false;
    std::size_t i = 0;
    while (i + 2 <= length) {
        const std::uint8_t id = bytes[i];
        const std::size_t valueLength = bytes[i + 1];
        // A triplet that runs past the end stops the walk with false.
        if (i + 2 + valueLength > length) return false;
        // The service-type bit is tested in the last value byte. For {0x00, 0x01, 0x04} the
        // identifier is 0, the length 1 and the value 0x04, so bit 2 is set and the result is
        // true.
        if (id == 0 && valueLength > 0 && (bytes[i + 2 + valueLength - 1] & 0x04) != 0) return true;
        i += 2 + valueLength;
    }
    return false;
}

TWIrCOMMSocket::~TWIrCOMMSocket() { Close(); }

bool TWIrCOMMSocket::Supports9Wire(IrdaSockets::Handle query, const IrdaDevice& device) {
    // A zeroed record keeps the class and attribute names terminated.
    std::vector<std::uint8_t> record(ias::kRecordSize, 0);
    WriteU32(record.data(), device.address);
    std::memcpy(record.data() + ias::kClassOffset, kServiceName, std::strlen(kServiceName));
    std::memcpy(record.data() + ias::kAttributeOffset, "Parameters", 10);
    // A failed query drops only this device and leaves "Supports9Wire" in LastError, while the
    // enumeration goes on.
    if (!m_sockets.GetOption(query, IrdaSockets::kLevelIrlmp, IrdaSockets::kOptionIasQuery, record)) {
        Fail("Supports9Wire");
        return false;
    }
    if (record.size() < ias::kOctetsOffset) return false;
    // Only an octet-sequence value can hold the parameters, so any other type means no 9-wire.
    if (ReadU32(record.data() + ias::kTypeOffset) != ias::kTypeOctetSequence) return false;
    // The value length is stored as 16 bits, little-endian, at kValueOffset.
    std::size_t length = record[ias::kValueOffset] | static_cast<std::size_t>(record[ias::kValueOffset + 1]) << 8;
    // What the system claims never takes the walk past the bytes it returned.
    length = std::min({length, ias::kOctetsMax, record.size() - ias::kOctetsOffset});
    return ParametersOffer9Wire(record.data() + ias::kOctetsOffset, length);
}

std::unique_ptr<TIrdaDevicesInfo> TWIrCOMMSocket::GetConnectedDevices() {
    constexpr std::size_t kMaxDevices = 640;
    // Uses the connection's socket when one is open; otherwise it uses a temporary socket that is
    // closed before returning.
    IrdaSockets::Handle query = m_socket;
    const bool ownQuery = query == IrdaSockets::kNoSocket;
    if (ownQuery) {
        query = m_sockets.Open();
        if (query == IrdaSockets::kNoSocket) {
            Fail("Device enumeration failed");
            return nullptr;
        }
    }
    std::unique_ptr<TIrdaDevicesInfo> result;
    std::vector<std::uint8_t> list;
    // The buffer starts with room for 10 records and doubles while the count fills it: 10, 20, 40
    // and on up to 640. A count equal to the room is retried too, since a full buffer cannot show
    // whether devices were left out. If the count still fills the buffer at 640, enumeration is
    // reported as failed.
    std::size_t room = 10;
    bool ok = false;
    for (;;) {
        list.assign(4 + IrdaDevice::kRecordSize * room, 0);
        if (!m_sockets.GetOption(query, IrdaSockets::kLevelIrlmp, IrdaSockets::kOptionEnumDevices, list) ||
            list.size() < 4) {
            break;
        }
        const std::uint32_t count = ReadU32(list.data());
        if (count < room) {
            ok = true;
            break;
        }
        if (room >= kMaxDevices) break;  // no link has that many devices in range; stop asking
        room *= 2;
    }
    if (!ok) {
        Fail("Device enumeration failed");
    } else {
        result = std::make_unique<TIrdaDevicesInfo>();
        const std::size_t listed =
            std::min<std::size_t>(ReadU32(list.data()), (list.size() - 4) / IrdaDevice::kRecordSize);
        for (std::size_t i = 0; i < listed; ++i) {
            const IrdaDevice device = IrdaDevice::FromRecord(list.data() + 4 + i * IrdaDevice::kRecordSize);
            if (Supports9Wire(query, device)) result->AddDevice(device);
        }
    }
    if (ownQuery) m_sockets.Close(query);
    return result;
}

bool TWIrCOMMSocket::Set9WireMode() {
    if (!m_sockets.SetOption(m_socket, IrdaSockets::kLevelIrlmp, IrdaSockets::kOption9Wire, {1, 0, 0, 0})) {
        Fail("Set9WireMode");
        return false;
    }
    return true;
}

// The state becomes Opened before the 9-wire option is set, so if that step fails, the Close in
// Connect still releases the socket.
bool TWIrCOMMSocket::InitializeSocket() {
    m_socket = m_sockets.Open();
    if (m_socket == IrdaSockets::kNoSocket) {
        Fail("Connect (socket)");
        return false;
    }
    m_state = State::Opened;
    return Set9WireMode();
}

bool TWIrCOMMSocket::Connect() {
    // A socket that is open in any state other than Closed refuses a second connect.
    if (m_socket != IrdaSockets::kNoSocket && m_state != State::Closed) {
        Fail("Connect: Socket already in use");
        return false;
    }
    if (!InitializeSocket()) {
        Close();
        return false;
    }
    // The socket address holds the family as 16 bits little-endian, the device address at byte 2
    // and the service name from byte 6, with zero padding up to kSocketAddressSize.
    std::vector<std::uint8_t> address(kSocketAddressSize, 0);
    address[0] = static_cast<std::uint8_t>(kAddressFamily);
    address[1] = static_cast<std::uint8_t>(kAddressFamily >> 8);
    WriteU32(address.data() + 2, m_address);
    std::memcpy(address.data() + 6, kServiceName, std::strlen(kServiceName));
    const int error = m_sockets.Connect(m_socket, address);
    if (error == 0) {
        m_state = State::Connected;
    } else if (error == IrdaSockets::kWouldBlock) {
        m_state = State::Connecting;
    } else {
        Fail("Connect");
        Close();
        return false;
    }
    return true;
}

// Can be called repeatedly; once the socket is gone, a call only resets the handle and the state.
void TWIrCOMMSocket::Close() {
    if (m_socket != IrdaSockets::kNoSocket) m_sockets.Close(m_socket);
    m_socket = IrdaSockets::kNoSocket;
    m_state = State::Closed;
}

void TWIrCOMMSocket::WaitForClose() {
    // Gives the socket one poll to deliver its pending events before closing.
    ProcessMessages();
    Close();
}

int TWIrCOMMSocket::Send(const std::uint8_t* bytes, std::size_t count) {
    // Returns -1 without touching the socket while not connected, including during Connecting.
    if (m_state != State::Connected) return -1;
    return m_sockets.Send(m_socket, bytes, count);
}

int TWIrCOMMSocket::Receive(std::uint8_t* buffer, std::size_t count) {
    if (m_state != State::Connected) return -1;
    return m_sockets.Receive(m_socket, buffer, count);
}

std::size_t TWIrCOMMSocket::RcvdCount() {
    return m_state == State::Connected ? m_sockets.Pending(m_socket) : 0;
}

void TWIrCOMMSocket::ProcessMessages() {
    if (m_socket == IrdaSockets::kNoSocket) return;
    const unsigned events = m_sockets.Poll(m_socket);
    // Connected is applied first, so a read event in the same poll already reaches the data
    // handler.
    if ((events & IrdaSockets::kEventConnected) && m_state == State::Connecting) m_state = State::Connected;
    // A failed connect closes the socket and ignores the other events of this poll.
    if (events & IrdaSockets::kEventConnectFailed) {
        Fail("Connect");
        Close();
        return;
    }
    if ((events & IrdaSockets::kEventRead) && m_state == State::Connected && m_onDataAvailable) m_onDataAvailable();
    // Close is handled last, so data reported together with it still reaches the handler.
    if (events & IrdaSockets::kEventClosed) Close();
}

}  // namespace hd::link
