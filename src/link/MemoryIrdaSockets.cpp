/*
 * Simulates the IrDA socket layer in memory so that link code can be tested without hardware.
 * Tests fill the public device list and mode fields, queue handset bytes with Arrive or
 * ReplyAfterSend, and afterwards read the counters and the recorded sends. GetOption answers
 * device enumeration and the IrCOMM Parameters IAS query from the device list, and Connect records
 * the address and completes according to connectMode. Nothing happens on its own: Poll is the
 * clock, counting down a Later connect and moving due arrivals into the receive queue that Receive
 * and Pending read.
 */
#include "link/MemoryIrdaSockets.h"

#include "link/IrdaDevice.h"
#include "link/TWIrCOMMSocket.h"

#include <algorithm>
#include <cstring>

namespace hd::link {

// Arrivals stay in order, and afterPolls counts from the poll that delivers the previous entry
// (see Poll).
void MemoryIrdaSockets::Arrive(std::string bytes, int afterPolls) {
    m_arrivals.push_back({std::move(bytes), afterPolls});
}

// Each reply waits until a Send, and each Send releases one reply, oldest first.
void MemoryIrdaSockets::ReplyAfterSend(std::string bytes, std::size_t chunk, int chunkPolls) {
    m_replies.push_back({std::move(bytes), chunk, chunkPolls});
}

IrdaSockets::Handle MemoryIrdaSockets::Open() {
    ++opened;
    return m_next++;
}

// Clearing m_connecting drops a pending Later connect, so it never signals after the socket is
// closed.
void MemoryIrdaSockets::Close(Handle) {
    ++closed;
    m_connecting = false;
}

bool MemoryIrdaSockets::GetOption(Handle, int level, int option, std::vector<std::uint8_t>& buffer) {
    if (level != kLevelIrlmp) return false;
    if (option == kOptionEnumDevices) {
        ++enumerations;
        if (enumerationFails || buffer.size() < 4) return false;
        // The buffer holds a 4-byte little-endian total device count, then as many fixed-size
        // records as fit. The count is the full number even when fewer records fit: 12 devices in
        // a buffer with room for 10 report 12 but hold 10 records, so the caller grows its buffer
        // and asks again.
        const std::size_t room = (buffer.size() - 4) / IrdaDevice::kRecordSize;
        const std::size_t count = devices.size();
        for (int i = 0; i < 4; ++i) buffer[i] = static_cast<std::uint8_t>(count >> (8 * i));
        for (std::size_t d = 0; d < std::min(room, count); ++d) {
            IrdaDevice record;
            record.address = devices[d].address;
            // Names longer than kNameSize are cut to that size.
            std::memcpy(record.name.data(), devices[d].name.data(),
                        std::min(devices[d].name.size(), IrdaDevice::kNameSize));
            record.ToRecord(buffer.data() + 4 + d * IrdaDevice::kRecordSize);
        }
        // The buffer shrinks to the records actually written.
        buffer.resize(4 + std::min(room, count) * IrdaDevice::kRecordSize);
        return true;
    }
    if (option == kOptionIasQuery) {
        if (buffer.size() < ias::kRecordSize) return false;
        // The caller's record holds the device address little-endian in its first 4 bytes and
        // zero-padded class and attribute names, which are read here as terminated strings.
        const std::uint32_t address = buffer[0] | buffer[1] << 8 | buffer[2] << 16 |
                                      static_cast<std::uint32_t>(buffer[3]) << 24;
        const std::string className(reinterpret_cast<const char*>(buffer.data() + ias::kClassOffset));
        const std::string attribute(reinterpret_cast<const char*>(buffer.data() + ias::kAttributeOffset));
        const auto device = std::find_if(devices.begin(), devices.end(),
                                         [&](const Device& d) { return d.address == address; });
        // Only the IrCOMM Parameters attribute of a listed device is answered, and any other query
        // fails as a system refusal would.
        if (device == devices.end() || device->iasFails || className != "IrDA:IrCOMM" || attribute != "Parameters") {
            return false;
        }
        // The answer is the attribute type at kTypeOffset, then the value as a 16-bit
        // little-endian length followed by the octets, cut to kOctetsMax.
        for (int i = 0; i < 4; ++i) buffer[ias::kTypeOffset + i] = static_cast<std::uint8_t>(device->attributeType >> (8 * i));
        const std::size_t length = std::min(device->parameters.size(), ias::kOctetsMax);
        buffer[ias::kValueOffset] = static_cast<std::uint8_t>(length);
        buffer[ias::kValueOffset + 1] = static_cast<std::uint8_t>(length >> 8);
        std::copy_n(device->parameters.begin(), length, buffer.begin() + ias::kOctetsOffset);
        return true;
    }
    return false;
}

bool MemoryIrdaSockets::SetOption(Handle, int level, int option, const std::vector<std::uint8_t>& value) {
    // Only the 9-wire option switched on is accepted and noted, meaning 4 bytes with 1 as the
    // first byte.
    if (level == kLevelIrlmp && option == kOption9Wire && value.size() == 4 && value[0] == 1) {
        nineWireSet = true;
        return true;
    }
    return false;
}

int MemoryIrdaSockets::Connect(Handle, const std::vector<std::uint8_t>& address) {
    // The address layout is bytes 0-1 for the family, bytes 2-5 for the device address
    // little-endian, and the service name from byte 6. The bound of 25 passed to strnlen keeps the
    // name within the 31 bytes (6 + 25).
    if (address.size() != TWIrCOMMSocket::kSocketAddressSize) return 10022;
    connectedAddress = address[2] | address[3] << 8 | address[4] << 16 | static_cast<std::uint32_t>(address[5]) << 24;
    connectedService = std::string(reinterpret_cast<const char*>(address.data() + 6),
                                   strnlen(reinterpret_cast<const char*>(address.data() + 6), 25));
    // Later and Never both report kWouldBlock, but only Later is ever completed by Poll.
    switch (connectMode) {
        case ConnectMode::Immediate: return 0;
        case ConnectMode::Refused: return 10061;
        case ConnectMode::Later:
        case ConnectMode::Never:
            m_connecting = true;
            m_connectWait = connectPolls;
            return kWouldBlock;
    }
    return kWouldBlock;
}

int MemoryIrdaSockets::Send(Handle, const std::uint8_t* bytes, std::size_t count) {
    sent.append(reinterpret_cast<const char*>(bytes), count);
    if (!m_replies.empty()) {
        Reply reply = std::move(m_replies.front());
        m_replies.pop_front();
        // A chunk of 0 releases the reply as one piece. With "ABCDE", chunk 2 and chunkPolls 1,
        // the queue gets "AB" due now, then "CD" and "E" one poll apart.
        const std::size_t chunk = reply.chunk == 0 ? reply.bytes.size() : reply.chunk;
        // Each chunk counts its polls from the arrival of the one before it.
        for (std::size_t pos = 0; pos < reply.bytes.size(); pos += chunk) {
            m_arrivals.push_back({reply.bytes.substr(pos, chunk), pos == 0 ? 0 : reply.chunkPolls});
        }
    }
    // All bytes always count as sent.
    return static_cast<int>(count);
}

int MemoryIrdaSockets::Receive(Handle, std::uint8_t* buffer, std::size_t count) {
    const std::size_t n = std::min(count, m_rx.size());
    std::copy_n(m_rx.begin(), n, buffer);
    m_rx.erase(m_rx.begin(), m_rx.begin() + static_cast<std::ptrdiff_t>(n));
    return static_cast<int>(n);
}

std::size_t MemoryIrdaSockets::Pending(Handle) { return m_rx.size(); }

unsigned MemoryIrdaSockets::Poll(Handle) {
    ++polls;
    unsigned events = 0;
    // With connectPolls 3 the countdown reaches 0 on the third poll, which reports kEventConnected
    // once.
    if (m_connecting && connectMode == ConnectMode::Later && --m_connectWait <= 0) {
        m_connecting = false;
        events |= kEventConnected;
    }
    // Arrivals come in order: the first one that is due, then the next one counts its own polls.
    while (!m_arrivals.empty() && m_arrivals.front().afterPolls <= 0) {
        m_rx.insert(m_rx.end(), m_arrivals.front().bytes.begin(), m_arrivals.front().bytes.end());
        m_arrivals.pop_front();
    }
    // Only the head counts down, so later arrivals wait their turn. An arrival with afterPolls 2
    // is passed over by two polls and delivered by the third.
    if (!m_arrivals.empty()) --m_arrivals.front().afterPolls;
    // The read event repeats on every poll until Receive empties the queue.
    if (!m_rx.empty()) events |= kEventRead;
    return events;
}

}  // namespace hd::link
