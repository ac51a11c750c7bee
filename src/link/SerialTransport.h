#pragma once

#include "link/Transport.h"

#include <memory>
#include <string>

namespace hd::link {

// The serial port backend of this platform (termios on POSIX, the Win32 communications API on
// Windows). Returns null when the port cannot be opened or the speed is not accepted.
std::unique_ptr<Transport> OpenSerialPort(const std::string& portName, int speed, int readTimeoutMs,
                                          int writeTimeoutMs);

// Whether the last OpenSerialPort of this thread failed because another program holds the port
// (Linux: EBUSY or a lock held; Windows: sharing refused). Cleared by every OpenSerialPort call.
bool LastOpenFoundPortBusy();

// Speeds a serial port is opened at; 14400 and 28800 are refused (see Link.cpp).
bool IsAcceptedSpeed(int speed);

}  // namespace hd::link
