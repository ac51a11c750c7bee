#pragma once

#include <cstddef>
#include <string>

namespace hd::phone {

// The identification record: five fixed 20-byte texts, zero-terminated when shorter.
struct PhoneInfo {
    static constexpr std::size_t kWidth = 20;
    char manufacturer[kWidth];
    char model[kWidth];
    char firmware[kWidth];
    char imei[kWidth];
    char imsi[kWidth];

    // A field as text (stops at the terminator or the field's end).
    static std::string Text(const char (&field)[kWidth]) {
        std::size_t n = 0;
        while (n < kWidth && field[n] != 0) ++n;
        return std::string(field, n);
    }
};

}  // namespace hd::phone
