#pragma once

#include <string>
#include <vector>

namespace hd::link {

// Asks the user which of several devices in range to connect (the window lives in the app).
class IrDeviceChooser {
public:
    virtual ~IrDeviceChooser() = default;
    // One line per device name, the first selected; true with `index` set on OK.
    virtual bool Choose(const std::vector<std::string>& names, int& index) = 0;
};

}  // namespace hd::link
