#pragma once

#include <string>
#include <vector>

namespace hd::link {

// A serial port the system offers: the path to open and how to show it.
struct SerialPortEntry {
    std::string port;
    std::string description;
};

// The serial ports of this system, in a stable order. On Linux: the links in serial/by-id
// (shown with the device they point to), then ttyUSB*, ttyACM* and ttyS* devices that answer a
// termios query and that no link already names, then rfcomm* and ircomm*. On Windows: the
// values of HKLM "HARDWARE\DEVICEMAP\SERIALCOMM" in the order the registry lists them.
// `devRoot` stands for "/dev" (tests give a folder of their own); nothing found is an empty list.
std::vector<SerialPortEntry> ListSerialPorts(const std::string& devRoot = "/dev");

}  // namespace hd::link
