#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace hd::phone {

// Memory codes of the phonebook commands.
inline constexpr int kMemorySim = 0;    // "SM"
inline constexpr int kMemoryPhone = 1;  // "ME"

// Number kinds 0..6; 3 and 6 are texts, not dialling numbers. A multi-number cell lists them in
// this slot order.
inline constexpr std::array<int, 7> kSlotKinds = {0, 2, 1, 4, 5, 3, 6};
inline constexpr int kKindText3 = 3;
inline constexpr int kKindText6 = 6;
inline constexpr std::uint16_t kNoNumberType = 255;

// Texts as they are kept: number and name hold at most kTextLimit bytes of the handset's wire
// encoding; in memory they are UTF-8.
inline constexpr std::size_t kTextLimit = 99;

// One name with one number (or a text of kind 3 or 6).
struct PhonebookEntry {
    std::int32_t index = 0;
    std::string number;
    std::uint16_t numberType = kNoNumberType;
    std::string name;
    std::int8_t kind = 0;
};

// "AT+CPBR=?": the cell range and the text limits of the selected memory.
struct PhonebookMemoryInfo {
    std::int32_t firstIndex = 0;
    std::int32_t lastIndex = 0;
    std::int32_t maxNumberLength = 0;
    std::int32_t maxTextLength = 0;
};

// "AT+CPBS?": the selected memory and its filling.
struct PhonebookMemoryState {
    std::string memory;  // at most 5 bytes, "SM" or "ME"
    std::int32_t used = 0;
    std::int32_t total = 0;
};

}  // namespace hd::phone
