#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace hd::phone {

// Organizer item kinds. 3 and 4 exist only as delete commands of the newer organizer.
inline constexpr int kKindNote = 1;      // schedule item (older handsets) or task
inline constexpr int kKindBirthday = 2;  // anniversary

// One organizer item as the commands read and write it. Each reader documents the base of
// `index`. The text is UTF-8 in memory.
struct OrganizerItem {
    std::int32_t index = 0;
    std::uint8_t itemValue = 0;  // first number after the index, written back unchanged
    std::uint8_t day = 0;
    std::uint8_t month = 0;
    std::uint16_t year = 0;
    std::uint8_t extraValue = 0;  // carried from reading to writing
    std::uint8_t minute = 0;
    std::uint8_t hour = 0;
    std::uint8_t alarm = 0;  // nonzero: alarm on
    std::uint8_t alarmMinute = 0;
    std::uint8_t alarmHour = 0;
    std::uint8_t kind = kKindNote;
    std::uint16_t secondYear = 0;  // the second (creation) date
    std::uint8_t secondMonth = 0;
    std::uint8_t secondDay = 0;
    std::string text;
};

// The call lists.
inline constexpr int kCallsMissed = 1;
inline constexpr int kCallsReceived = 2;
inline constexpr int kCallsDialled = 3;

// Texts of a call-log entry keep at most this many bytes as they crossed the wire.
inline constexpr std::size_t kCallLogTextLimit = 60;

// One call-log entry. `callType` and `position` together name the entry on handsets that read
// the log entry by entry; `index` is what their delete command is built from (see the readers).
struct CallLogEntry {
    std::int32_t index = 0;
    std::uint8_t callType = 0;
    std::uint8_t service = 0;  // 1 call, 2 SMS, 3 fax
    std::int32_t position = 0;  // 1-based position within its list, in the handset's order
    std::string date;
    std::string number;
};

}  // namespace hd::phone
