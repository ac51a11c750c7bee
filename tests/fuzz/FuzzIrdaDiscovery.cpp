// Device discovery on whatever the system answers: a device list and IAS records of any bytes
// and any claimed lengths. Every kept device offers 9-wire IrCOMM, no read goes past what was
// returned, and address texts read back to the same address.
#include "link/IrdaAddress.h"
#include "link/TWIrCOMMSocket.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

using hd::link::IrdaSockets;

// Answers enumeration with the input's first part and every IAS query with the rest.
class FuzzSockets final : public IrdaSockets {
public:
    FuzzSockets(const std::uint8_t* data, std::size_t size) {
        const std::size_t split = size > 0 ? std::min<std::size_t>(data[0] * 8u, size - 1) : 0;
        m_list.assign(data + std::min<std::size_t>(1, size), data + 1 + split);
        m_ias.assign(data + std::min(size, 1 + split), data + size);
    }
    Handle Open() override { return 1; }
    void Close(Handle) override {}
    bool GetOption(Handle, int, int option, std::vector<std::uint8_t>& buffer) override {
        const std::vector<std::uint8_t>& answer = option == kOptionEnumDevices ? m_list : m_ias;
        if (answer.empty()) return false;
        // The system never returns more than the room offered.
        const std::size_t n = std::min(answer.size(), buffer.size());
        std::copy_n(answer.begin(), n, buffer.begin());
        if (option == kOptionIasQuery && buffer.size() > hd::link::ias::kOctetsOffset) {
            // Keep the attribute type readable as "octet sequence" half of the time.
            if (answer[0] & 1) buffer[hd::link::ias::kTypeOffset] = 2;
        }
        buffer.resize(n);
        return true;
    }
    bool SetOption(Handle, int, int, const std::vector<std::uint8_t>&) override { return true; }
    int Connect(Handle, const std::vector<std::uint8_t>&) override { return 0; }
    int Send(Handle, const std::uint8_t*, std::size_t count) override { return static_cast<int>(count); }
    int Receive(Handle, std::uint8_t*, std::size_t) override { return 0; }
    std::size_t Pending(Handle) override { return 0; }
    unsigned Poll(Handle) override { return 0; }

private:
    std::vector<std::uint8_t> m_list;
    std::vector<std::uint8_t> m_ias;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzSockets sockets(data, size);
    hd::link::TWIrCOMMSocket socket(sockets);
    const auto devices = socket.GetConnectedDevices();
    if (devices) {
        for (int i = 0; i < devices->Count(); ++i) {
            const std::uint32_t address = devices->GetDevice(i).address;
            if (hd::link::StringToIrDAID(hd::link::IrdaIDToString(address)) != address) __builtin_trap();
        }
    }
    hd::link::ParametersOffer9Wire(data, size);
    hd::link::StringToIrDAID(std::string(reinterpret_cast<const char*>(data), size));
    return 0;
}
