#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace hd::link {

// The system's description of one device in range: 29 bytes on the wire, in this order.
struct IrdaDevice {
    static constexpr std::size_t kRecordSize = 29;
    static constexpr std::size_t kNameSize = 22;

    std::uint32_t address = 0;  // the four address bytes, first byte lowest
    std::array<char, kNameSize> name{};  // zero-padded
    std::uint8_t hints1 = 0;
    std::uint8_t hints2 = 0;
    std::uint8_t charSet = 0;

    // The name up to its first zero byte.
    std::string Name() const;
    static IrdaDevice FromRecord(const std::uint8_t* record);
    void ToRecord(std::uint8_t* record) const;
};

}  // namespace hd::link
