/*
 * Converts a device record to an IrdaDevice and back: bytes 0 to 3 hold the address lowest byte
 * first, the name starts at byte 4 and runs for kNameSize bytes, and bytes 26, 27 and 28 hold the
 * two hint bytes and the character set. Both directions read or write these fixed offsets, so the
 * record buffer must hold at least 29 bytes.
 */
#include "link/IrdaDevice.h"

#include <cstring>

namespace hd::link {

std::string IrdaDevice::Name() const {
    // The name ends at its first NUL byte, or takes the whole array when it has none.
    const auto end = static_cast<const char*>(std::memchr(name.data(), 0, name.size()));
    return std::string(name.data(), end ? static_cast<std::size_t>(end - name.data()) : name.size());
}

IrdaDevice IrdaDevice::FromRecord(const std::uint8_t* record) {
    IrdaDevice device;
    device.address = static_cast<std::uint32_t>(record[0]) | static_cast<std::uint32_t>(record[1]) << 8 |
                     static_cast<std::uint32_t>(record[2]) << 16 | static_cast<std::uint32_t>(record[3]) << 24;
    std::memcpy(device.name.data(), record + 4, kNameSize);
    device.hints1 = record[26];
    device.hints2 = record[27];
    device.charSet = record[28];
    return device;
}

void IrdaDevice::ToRecord(std::uint8_t* record) const {
    for (int i = 0; i < 4; ++i) record[i] = static_cast<std::uint8_t>(address >> (8 * i));
    std::memcpy(record + 4, name.data(), kNameSize);
    record[26] = hints1;
    record[27] = hints2;
    record[28] = charSet;
}

}  // namespace hd::link
