/*
 * Converts schedule items to and from the ".sch" bytes. MakeScheduleRecord packs one item into a
 * zeroed fixed-size record, and SerializeSchedule writes the header and each record field by field
 * in little-endian order. ParseSchedule reads the same offsets back, replaces invalid dates and
 * times with fallbacks and lists the fields it replaced. ScheduleTextChange lets a caller learn
 * beforehand whether a text will come back altered. Texts pass through the system code page in
 * both directions.
 */
#include "exchange/ScheduleFile.h"

#include <QFileInfo>
#include <algorithm>
#include <cstring>

#include "exchange/DroppedValue.h"
#include "text/CodePage.h"
#include "text/LittleEndian.h"

namespace hd::exchange {

using base::ResultCode;
namespace rc = base::rc;

namespace {

constexpr char kMagic[4] = {'V', 'O', 'R', 'N'};

using media::Read16;
using media::Read32;
using media::Write16;
using media::Write32;

// Reads a byte as unsigned, so bytes 0x80..0xFF give 128..255 whatever the signedness of char.
unsigned Byte(const char* p) {
    return static_cast<unsigned char>(*p);
}

}  // namespace

ScheduleFileRecord MakeScheduleRecord(const ScheduleItem& item, const QString& text) {
    ScheduleFileRecord r;
    // Zeroing first leaves invalid date and time fields at 0 and keeps the text zero-terminated
    // after the copy below.
    std::memset(&r, 0, sizeof r);
    r.index = static_cast<std::int16_t>(item.index);
    // An invalid date stays 0/0/0; ParseSchedule reads the zero year back as ZeroDate and names
    // "Date".
    if (item.date.isValid()) {
        r.day = static_cast<std::uint8_t>(item.date.day());
        r.month = static_cast<std::uint8_t>(item.date.month());
        r.year = static_cast<std::uint16_t>(item.date.year());
    }
    if (item.time.isValid()) {
        r.minute = static_cast<std::uint8_t>(item.time.minute());
        r.hour = static_cast<std::uint8_t>(item.time.hour());
    }
    r.alarm = item.alarm ? 1 : 0;
    if (item.alarmTime.isValid()) {
        r.alarmMinute = static_cast<std::uint8_t>(item.alarmTime.minute());
        r.alarmHour = static_cast<std::uint8_t>(item.alarmTime.hour());
    }
    r.type = static_cast<std::uint8_t>(item.type);
    // A zero creation date is read back as the reader's `today`.
    if (item.crDate.isValid()) {
        r.crYear = static_cast<std::uint16_t>(item.crDate.year());
        r.crMonth = static_cast<std::uint8_t>(item.crDate.month());
        r.crDay = static_cast<std::uint8_t>(item.crDate.day());
    }
    std::string bytes;
    media::Utf8ToCodePage(text.toStdString(), bytes);
    // At most 255 bytes are copied, so the last text byte keeps the zero from the memset; a
    // 300-byte text keeps its first 255 bytes.
    std::memcpy(r.text, bytes.data(), std::min<std::size_t>(bytes.size(), sizeof r.text - 1));
    return r;
}

const char* ScheduleTextChange(const QString& text) {
    std::string bytes;
    // The same conversion and the same 255-byte cut as MakeScheduleRecord, so the answer matches
    // what the record will hold.
    if (!media::Utf8ToCodePage(text.toStdString(), bytes)) return kReasonCodePage;
    if (bytes.size() > 255) return kReasonShortened;
    return nullptr;
}

QByteArray SerializeSchedule(const std::vector<ScheduleFileRecord>& records) {
    // The buffer starts zero-filled, so the reserved header bytes 10..11 and 16..23 are written as
    // zeros.
    QByteArray data(static_cast<qsizetype>(kScheduleHeaderSize + records.size() * kScheduleRecordSize), '\0');
    char* h = data.data();
    std::memcpy(h, kMagic, 4);
    Write16(h + 4, kScheduleHeaderSize);
    Write16(h + 6, kScheduleRecordSize);
    Write16(h + 8, 2);
    Write32(h + 12, static_cast<std::uint32_t>(records.size()));
    char* p = h + kScheduleHeaderSize;
    for (const ScheduleFileRecord& r : records) {
        Write16(p, static_cast<std::uint16_t>(r.index));
        p[2] = static_cast<char>(r.day);
        p[3] = static_cast<char>(r.month);
        Write16(p + 4, r.year);
        p[6] = static_cast<char>(r.minute);
        p[7] = static_cast<char>(r.hour);
        p[8] = static_cast<char>(r.alarm);
        p[9] = static_cast<char>(r.alarmMinute);
        p[10] = static_cast<char>(r.alarmHour);
        p[11] = static_cast<char>(r.type);
        Write16(p + 12, r.crYear);
        p[14] = static_cast<char>(r.crMonth);
        p[15] = static_cast<char>(r.crDay);
        std::memcpy(p + 16, r.text, sizeof r.text);
        // The last byte is zeroed even when r.text is full, so every written text is terminated
        // within its 256 bytes.
        p[kScheduleRecordSize - 1] = '\0';
        p += kScheduleRecordSize;
    }
    return data;
}

ResultCode ParseSchedule(const QByteArray& data, const QDate& today, std::vector<ScheduleReadItem>& items) {
    if (data.size() < kScheduleHeaderSize || std::memcmp(data.constData(), kMagic, 4) != 0)
        return rc::kFileFormat;
    const char* h = data.constData();
    const qint64 headerLength = Read16(h + 4);
    const qint64 recordLength = Read16(h + 6);
    const qint64 count = Read32(h + 12);
    // Longer header or record lengths are accepted; records are then stepped at the file's
    // recordLength and only their first 272 bytes are read.
    if (headerLength < kScheduleHeaderSize || recordLength < kScheduleRecordSize) return rc::kFileFormat;
    // qint64 keeps count times recordLength (at most about 2^48) from overflowing; a short file is
    // refused whole and `items` is left untouched.
    if (headerLength + count * recordLength > data.size()) return rc::kFileFormat;
    std::vector<ScheduleReadItem> out;
    out.reserve(static_cast<std::size_t>(count));
    for (qint64 i = 0; i < count; ++i) {
        const char* p = h + headerLength + i * recordLength;
        ScheduleReadItem read;
        ScheduleItem& item = read.item;
        item.index = static_cast<int>(Read16(p));
        item.date = QDate(static_cast<int>(Read16(p + 4)), static_cast<int>(Byte(p + 3)),
                          static_cast<int>(Byte(p + 2)));
        // A zero year, which MakeScheduleRecord writes for an invalid date, counts as no date as
        // well.
        if (!item.date.isValid() || Read16(p + 4) == 0) {
            item.date = ZeroDate();
            read.badFields.append(QStringLiteral("Date"));
        }
        // Hour is byte 7 and minute byte 6; a zeroed field reads as a valid 00:00 and is not
        // named.
        item.time = QTime(static_cast<int>(Byte(p + 7)), static_cast<int>(Byte(p + 6)));
        if (!item.time.isValid()) {
            item.time = QTime(0, 0);
            read.badFields.append(QStringLiteral("Time"));
        }
        item.alarm = Byte(p + 8) != 0;
        item.alarmTime = QTime(static_cast<int>(Byte(p + 10)), static_cast<int>(Byte(p + 9)));
        if (!item.alarmTime.isValid()) {
            item.alarmTime = QTime(0, 0);
            read.badFields.append(QStringLiteral("AlarmTime"));
        }
        item.type = static_cast<int>(Byte(p + 11));
        item.crDate = QDate(static_cast<int>(Read16(p + 12)), static_cast<int>(Byte(p + 14)),
                            static_cast<int>(Byte(p + 15)));
        // Unlike the other fields, an unusable creation date takes `today` and is not added to
        // badFields.
        if (!item.crDate.isValid() || Read16(p + 12) == 0) item.crDate = today;
        // The text field ends at byte 271 whatever the file holds there.
        const char* text = p + 16;
        // Without a zero in the first 255 bytes the text is taken as exactly 255 bytes.
        const auto length = static_cast<std::size_t>(std::find(text, text + 255, '\0') - text);
        item.body = QString::fromStdString(media::CodePageToUtf8(std::string_view(text, length)));
        out.push_back(std::move(read));
    }
    items = std::move(out);
    return rc::kOk;
}

QString ScheduleFileNameWithExtension(const QString& fileName) {
    // "plan" becomes "plan.sch", while "plan.txt" and "my.plan" already have a suffix and are
    // kept.
    return QFileInfo(fileName).suffix().isEmpty() ? fileName + QStringLiteral(".sch") : fileName;
}

}  // namespace hd::exchange
