// The IrDA sockets of Windows: non-blocking Winsock sockets of the IrDA family, their events
// found with select() when the link polls.
#include "link/IrdaLink.h"

#include <winsock2.h>
#include <af_irda.h>

namespace hd::link {
namespace {

// Each instance starts Winsock on construction and stops it on destruction only if starting
// succeeded; handles carry SOCKET values cast to the IrdaSockets Handle type.
class WinIrdaSockets final : public IrdaSockets {
public:
    WinIrdaSockets() {
        WSADATA data;
        m_started = WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }
    ~WinIrdaSockets() override {
        if (m_started) WSACleanup();
    }
    bool Started() const { return m_started; }

    // Sockets are made non-blocking, so Connect, Send and Receive return at once and completion is
    // found through Poll; a linger of zero makes Close abort the connection at once, discarding
    // unsent data.
    Handle Open() override {
        const SOCKET s = socket(AF_IRDA, SOCK_STREAM, 0);
        if (s == INVALID_SOCKET) return kNoSocket;
        u_long nonBlocking = 1;
        ioctlsocket(s, FIONBIO, &nonBlocking);
        LINGER linger{1, 0};
        setsockopt(s, SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&linger), sizeof linger);
        return static_cast<Handle>(s);
    }
    void Close(Handle socket) override { closesocket(static_cast<SOCKET>(socket)); }
    // The buffer's size on entry is the room offered to getsockopt; on success it shrinks to the
    // length the option used, so callers must size it first.
    bool GetOption(Handle socket, int level, int option, std::vector<std::uint8_t>& buffer) override {
        int length = static_cast<int>(buffer.size());
        if (getsockopt(static_cast<SOCKET>(socket), level, option, reinterpret_cast<char*>(buffer.data()), &length) ==
            SOCKET_ERROR) {
            return false;
        }
        buffer.resize(static_cast<std::size_t>(length));
        return true;
    }
    bool SetOption(Handle socket, int level, int option, const std::vector<std::uint8_t>& value) override {
        return setsockopt(static_cast<SOCKET>(socket), level, option, reinterpret_cast<const char*>(value.data()),
                          static_cast<int>(value.size())) != SOCKET_ERROR;
    }
    // Returns 0 on an immediate connection, else the Winsock error code; on a non-blocking socket
    // a connection still in progress gives an error code, and its outcome shows up later in Poll.
    int Connect(Handle socket, const std::vector<std::uint8_t>& address) override {
        if (connect(static_cast<SOCKET>(socket), reinterpret_cast<const sockaddr*>(address.data()),
                    static_cast<int>(address.size())) == 0) {
            return 0;
        }
        return WSAGetLastError();
    }
    int Send(Handle socket, const std::uint8_t* bytes, std::size_t count) override {
        const int n = send(static_cast<SOCKET>(socket), reinterpret_cast<const char*>(bytes), static_cast<int>(count), 0);
        return n == SOCKET_ERROR ? -1 : n;
    }
    int Receive(Handle socket, std::uint8_t* buffer, std::size_t count) override {
        const int n = recv(static_cast<SOCKET>(socket), reinterpret_cast<char*>(buffer), static_cast<int>(count), 0);
        return n == SOCKET_ERROR ? -1 : n;
    }
    std::size_t Pending(Handle socket) override {
        u_long pending = 0;
        if (ioctlsocket(static_cast<SOCKET>(socket), FIONREAD, &pending) == SOCKET_ERROR) return 0;
        return pending;
    }
    // A zero time-out makes select return at once. Writable means the connection is made, and the
    // exception set means a connect failed; readable with no bytes pending is taken as the peer
    // closing, since a closed stream reads as ready with nothing to read.
    unsigned Poll(Handle socket) override {
        const SOCKET s = static_cast<SOCKET>(socket);
        fd_set readable, writable, failed;
        FD_ZERO(&readable);
        FD_ZERO(&writable);
        FD_ZERO(&failed);
        FD_SET(s, &readable);
        FD_SET(s, &writable);
        FD_SET(s, &failed);
        timeval none{0, 0};
        // A failing select is reported as a closed connection.
        if (select(0, &readable, &writable, &failed, &none) == SOCKET_ERROR) return kEventClosed;
        unsigned events = 0;
        if (FD_ISSET(s, &failed)) events |= kEventConnectFailed;
        if (FD_ISSET(s, &writable)) events |= kEventConnected;
        if (FD_ISSET(s, &readable)) events |= Pending(socket) > 0 ? kEventRead : kEventClosed;
        return events;
    }

private:
    bool m_started = false;
};

}  // namespace

// Uses its own short-lived instance: Winsock must start and an IrDA socket must be creatable; the
// probe socket is closed, and Winsock is stopped again on return.
bool IrdaAvailable() {
    WinIrdaSockets sockets;
    if (!sockets.Started()) return false;
    const IrdaSockets::Handle probe = sockets.Open();
    if (probe == IrdaSockets::kNoSocket) return false;
    sockets.Close(probe);
    return true;
}

std::unique_ptr<IrdaSockets> PlatformIrdaSockets() {
    auto sockets = std::make_unique<WinIrdaSockets>();
    // No object is returned when Winsock could not start.
    if (!sockets->Started()) return nullptr;
    return sockets;
}

}  // namespace hd::link
