/*
 * Lists the serial ports a user can pick from. On Windows it reads the registry's serial device
 * map. Elsewhere it scans a device folder: by-id links first, then kernel-named devices sorted by
 * their numbers, skipping any device a link already covers and any node that fails a terminal
 * query, and last the rfcomm and ircomm nodes without that check. Lookup failures make the list
 * shorter instead of raising errors.
 */
#include "link/SerialPortList.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <set>
#include <system_error>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>
#endif

namespace hd::link {

#ifdef _WIN32

std::vector<SerialPortEntry> ListSerialPorts(const std::string&) {
    std::vector<SerialPortEntry> ports;
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "HARDWARE\\DEVICEMAP\\SERIALCOMM\\", 0, KEY_READ, &key) !=
        ERROR_SUCCESS) {
        return ports;
    }
    for (DWORD i = 0;; ++i) {
        char name[256];
        DWORD nameLength = sizeof name;
        BYTE data[256];
        // One byte is held back so a terminator can be written after the value data.
        DWORD dataLength = sizeof data - 1;
        DWORD type = 0;
        const LONG status = RegEnumValueA(key, i, name, &nameLength, nullptr, &type, data, &dataLength);
        if (status == ERROR_NO_MORE_ITEMS) break;
        // Values that fail to read, such as one longer than the buffer, and values that are not
        // strings are skipped, and enumeration moves on to the next index.
        if (status != ERROR_SUCCESS || type != REG_SZ) continue;
        data[dataLength] = 0;
        const std::string port(reinterpret_cast<const char*>(data));
        // The port name serves as both the path and the label.
        if (!port.empty()) ports.push_back({port, port});
    }
    RegCloseKey(key);
    return ports;
}

#else

namespace {

namespace fs = std::filesystem;

// "ttyS10" after "ttyS2": names compare by their prefix, then by the number at their end.
bool NaturalLess(const std::string& a, const std::string& b) {
    // Splits off the trailing digits: "ttyS10" becomes ("ttyS", 10) and "ttyS2" becomes ("ttyS",
    // 2), so ttyS2 sorts first. Only the first 9 digits are converted so stol stays in range, and
    // a name with no trailing digits gets -1.
    auto split = [](const std::string& s) {
        std::size_t digits = s.size();
        while (digits > 0 && std::isdigit(static_cast<unsigned char>(s[digits - 1]))) --digits;
        const std::string number = s.substr(digits);
        return std::make_pair(s.substr(0, digits), number.empty() ? -1L : std::stol(number.substr(0, 9)));
    };
    return split(a) < split(b);
}

// A device that opens and reports terminal settings is a port that exists (the legacy ttyS
// nodes exist whether or not a UART is behind them).
bool AnswersTermios(const std::string& path) {
    // O_NONBLOCK lets open return even when no carrier is present, and O_NOCTTY keeps the probed
    // port from becoming this process's controlling terminal.
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    termios settings{};
    const bool ok = ::tcgetattr(fd, &settings) == 0;
    ::close(fd);
    return ok;
}

std::vector<std::string> NamesWithPrefix(const fs::path& folder, const std::string& prefix) {
    std::vector<std::string> names;
    std::error_code ec;
    // The error_code overloads end the walk on an unreadable folder instead of throwing.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // The name must be longer than the prefix, so a bare "ttyS" is not listed.
        if (name.size() > prefix.size() && name.compare(0, prefix.size(), prefix) == 0) names.push_back(name);
    }
    std::sort(names.begin(), names.end(), NaturalLess);
    return names;
}

}  // namespace

std::vector<SerialPortEntry> ListSerialPorts(const std::string& devRoot) {
    std::vector<SerialPortEntry> ports;
    const fs::path dev(devRoot);
    std::set<std::string> named;  // devices a by-id link already stands for

    const fs::path byId = dev / "serial" / "by-id";
    std::error_code ec;
    std::vector<std::string> links;
    // A missing by-id folder just yields no links.
    for (fs::directory_iterator it(byId, ec), end; !ec && it != end; it.increment(ec)) {
        links.push_back(it->path().filename().string());
    }
    std::sort(links.begin(), links.end());
    for (const std::string& name : links) {
        const fs::path link = byId / name;
        std::error_code linkError;
        // Resolves the link to its device node so that the same device, met later under its kernel
        // name, can be skipped.
        const fs::path target = fs::canonical(link, linkError);
        if (linkError) continue;  // a link whose device is gone
        named.insert(target.lexically_normal().string());
        // The link is the path that gets opened, while the label shows the resolved target.
        ports.push_back({link.string(), name + " \u2192 " + target.string()});
    }

    for (const char* prefix : {"ttyUSB", "ttyACM", "ttyS"}) {
        for (const std::string& name : NamesWithPrefix(dev, prefix)) {
            const fs::path device = dev / name;
            std::error_code pathError;
            const fs::path canonical = fs::canonical(device, pathError);
            // A device whose path cannot be resolved is not skipped here and still goes on to the
            // termios check.
            if (!pathError && named.count(canonical.lexically_normal().string()) != 0) continue;
            if (!AnswersTermios(device.string())) continue;
            ports.push_back({device.string(), device.string()});
        }
    }
    // These nodes are listed without the termios check.
    for (const char* prefix : {"rfcomm", "ircomm"}) {
        for (const std::string& name : NamesWithPrefix(dev, prefix)) {
            const std::string device = (dev / name).string();
            ports.push_back({device, device});
        }
    }
    return ports;
}

#endif

}  // namespace hd::link
