#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/ResultCode.h"
#include "exchange/ScheduleItem.h"

namespace hd::exchange {

// The ".sch" schedule file: a header and one record per item, little-endian, texts in the
// system code page. The structures show the byte layout; the file is written and read field by
// field so that the byte order does not depend on the machine.
struct ScheduleFileHeader {
    char magic[4];               // "VORN"
    std::uint16_t headerLength;  // 24
    std::uint16_t recordLength;  // 272
    std::uint16_t version;       // 2
    std::uint16_t reserved;
    std::uint32_t count;
    std::uint8_t reserved2[8];
};

struct ScheduleFileRecord {
    std::int16_t index;
    std::uint8_t day;
    std::uint8_t month;
    std::uint16_t year;
    std::uint8_t minute;
    std::uint8_t hour;
    std::uint8_t alarm;
    std::uint8_t alarmMinute;
    std::uint8_t alarmHour;
    std::uint8_t type;
    std::uint16_t crYear;
    std::uint8_t crMonth;
    std::uint8_t crDay;
    char text[256];  // zero-terminated, at most 255 bytes
};

static_assert(sizeof(ScheduleFileHeader) == 24 && offsetof(ScheduleFileHeader, count) == 12);
static_assert(sizeof(ScheduleFileRecord) == 272 && offsetof(ScheduleFileRecord, crYear) == 12 &&
              offsetof(ScheduleFileRecord, text) == 16);

inline constexpr int kScheduleHeaderSize = 24;
inline constexpr int kScheduleRecordSize = 272;

// A record of `item` carrying `text` (cut to 255 bytes of the code page); all other bytes zero.
ScheduleFileRecord MakeScheduleRecord(const ScheduleItem& item, const QString& text);
QByteArray SerializeSchedule(const std::vector<ScheduleFileRecord>& records);

// How the file changes a text: null when it keeps it as it is; else why (characters outside the
// system code page written as '?', or the text cut to 255 bytes).
const char* ScheduleTextChange(const QString& text);

// One item read back, with the fields that held no valid date or time (named "Date",
// "Time", "AlarmTime", "CrDate"); those are set to the value 0 (CrDate: `today`).
struct ScheduleReadItem {
    ScheduleItem item;
    QStringList badFields;
};

// Pure reader: 0, or 13 when the magic is not "VORN", the header or records are shorter than
// their layout, or the file is shorter than its header claims (refused as a whole).
base::ResultCode ParseSchedule(const QByteArray& data, const QDate& today,
                               std::vector<ScheduleReadItem>& items);

// The file name the writer uses: ".sch" added when the name has no extension.
QString ScheduleFileNameWithExtension(const QString& fileName);

}  // namespace hd::exchange
