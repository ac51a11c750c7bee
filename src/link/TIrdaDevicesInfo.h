#pragma once

#include "link/IrdaDevice.h"

#include <vector>

namespace hd::link {

// The devices found by a discovery, in the order the system listed them.
class TIrdaDevicesInfo {
public:
    int Count() const { return static_cast<int>(m_devices.size()); }
    // A copy of the device at `index` (0-based; the caller keeps it in range).
    IrdaDevice GetDevice(int index) const { return m_devices.at(static_cast<std::size_t>(index)); }
    void AddDevice(const IrdaDevice& device) { m_devices.push_back(device); }

private:
    std::vector<IrdaDevice> m_devices;
};

}  // namespace hd::link
