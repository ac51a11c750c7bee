#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>

#include "PythonReader.h"
#include "exchange/ExportTables.h"
#include "exchange/ICalendarWriter.h"
#include "exchange/ScheduleFile.h"
#include "exchange/VCardWriter.h"

namespace hd::exchange {
namespace {

QString U(const char* s) {
    return QString::fromUtf8(s);
}

std::vector<ScheduleItem> SampleItems() {
    return {{7, QDate(2026, 3, 14), QTime(9, 30), true, U("Встреча с Иваном, офис; 3 этаж"), kScheduleNote,
             QDate(2026, 1, 2), QTime(9, 15)},
            {8, QDate(1980, 5, 20), QTime(0, 0), false, U("ДР Мамы"), kScheduleBirthday, QDate(2025, 12, 31),
             QTime()},
            {9, QDate(2026, 7, 1), QTime(23, 45), true, QString(300, QChar(u'ж')), kScheduleNote,
             QDate(2026, 6, 1), QTime(23, 50)}};
}

TEST(ScheduleFile, WriterSizesCutAndReadBack) {
    QTemporaryDir dir;
    ExportTables tables;
    tables.CopySchedule(SampleItems());
    tables.ConvertAll(false, false);
    base::NullProgress progress;
    QString written;
    // Nothing selected: nothing written.
    EXPECT_EQ(tables.WriteScheduleFile(dir.filePath("none"), {}, progress, &written), kExportDone);
    EXPECT_FALSE(QFile::exists(dir.filePath("none.sch")));
    EXPECT_EQ(tables.WriteScheduleFile(QString(), {0}, progress), kExportNoFile);
    EXPECT_EQ(tables.WriteScheduleFile(dir.filePath("no/such/dir/x"), {0}, progress), kExportOpenFailed);

    // Two items, keyed by their place in the copy (and a key no longer in the table, skipped).
    ASSERT_EQ(tables.WriteScheduleFile(dir.filePath("two"), {2, 42, 0}, progress, &written), kExportDone);
    EXPECT_EQ(written, dir.filePath("two.sch"));
    QFile file(written);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray data = file.readAll();
    ASSERT_EQ(data.size(), 24 + 2 * 272);
    EXPECT_EQ(data.left(16), QByteArray("VORN\x18\x00\x10\x01\x02\x00\x00\x00\x02\x00\x00\x00", 16));
    const char* r = data.constData() + 24 + 272;  // the second record is item 7
    EXPECT_EQ(QByteArray(r, 16),
              QByteArray("\x07\x00\x0E\x03\xEA\x07\x1E\x09\x01\x0F\x09\x01\xEA\x07\x01\x02", 16));
    // The 300-character text is cut to 255 bytes and terminated.
    const char* first = data.constData() + 24;
    EXPECT_EQ(qstrnlen(first + 16, 256), 255u);

    std::vector<ScheduleReadItem> items;
    ASSERT_EQ(ParseSchedule(data, QDate(2026, 12, 13), items), 0);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].item.body, QString(255, QChar(u'ж')));
    const ScheduleItem& back = items[1].item;
    const ScheduleItem want = SampleItems()[0];
    EXPECT_EQ(back.index, want.index);
    EXPECT_EQ(back.date, want.date);
    EXPECT_EQ(back.time, want.time);
    EXPECT_EQ(back.alarm, want.alarm);
    EXPECT_EQ(back.alarmTime, want.alarmTime);
    EXPECT_EQ(back.crDate, want.crDate);
    EXPECT_EQ(back.type, want.type);
    EXPECT_EQ(back.body, want.body);
    EXPECT_TRUE(items[1].badFields.isEmpty());
}

TEST(ScheduleFile, ATaskAndAnAnniversaryOfOneIndexAreBothExported) {
    // Newer organizers number tasks and anniversaries each from the start.
    std::vector<ScheduleItem> items = SampleItems();
    items[1].index = items[0].index;
    ExportTables tables;
    tables.CopySchedule(items);
    tables.ConvertAll(false, false);
    const std::vector<ScheduleItem> out = tables.ScheduleFor({1, 0});
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].body, items[1].body);
    EXPECT_EQ(out[1].body, items[0].body);
}

TEST(ScheduleFile, ReaderRefusesBadFilesAndZeroesBadDates) {
    ScheduleItem item = SampleItems()[0];
    QByteArray data = SerializeSchedule({MakeScheduleRecord(item, item.body)});
    std::vector<ScheduleReadItem> items;

    QByteArray badMagic = data;
    badMagic[0] = 'X';
    EXPECT_EQ(ParseSchedule(badMagic, QDate(2026, 1, 1), items), base::rc::kFileFormat);
    EXPECT_EQ(ParseSchedule(data.left(24 + 271), QDate(2026, 1, 1), items), base::rc::kFileFormat);
    EXPECT_EQ(ParseSchedule(data.left(10), QDate(2026, 1, 1), items), base::rc::kFileFormat);

    data[24 + 3] = 13;     // month 13
    data[24 + 7] = 25;     // hour 25
    data[24 + 14] = 0;     // creation month 0
    data[24 + 271] = 'x';  // an unterminated text ends at the field
    ASSERT_EQ(ParseSchedule(data, QDate(2026, 1, 1), items), 0);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].item.date, QDate(1899, 12, 30));
    EXPECT_EQ(items[0].item.time, QTime(0, 0));
    EXPECT_EQ(items[0].item.crDate, QDate(2026, 1, 1));
    EXPECT_EQ(items[0].badFields, (QStringList{"Date", "Time"}));
    EXPECT_EQ(items[0].item.body, item.body);
}

TEST(ICalendar, ReadBackByIcalendar) {
    QTemporaryDir dir;
    const QString path = dir.filePath("s.ics");
    std::vector<ScheduleItem> items = SampleItems();
    items[2].body = U("Длинная заметка ") + QString(80, QChar(u'ю'));
    ASSERT_TRUE(WriteFileSafely(
        path, ScheduleToICalendar(items, QDateTime(QDate(2026, 12, 13), QTime(2, 0), Qt::UTC))));
    const char* code = R"(
import json, sys, icalendar
cal = icalendar.Calendar.from_ical(open(sys.argv[1], 'rb').read())
out = []
for ev in cal.walk('VEVENT'):
    alarms = [str(a.decoded('TRIGGER')) for a in ev.walk('VALARM')]
    out.append({'summary': str(ev.get('SUMMARY')), 'start': ev.decoded('DTSTART').isoformat(),
                'rrule': ev.get('RRULE').to_ical().decode() if ev.get('RRULE') else '', 'alarms': alarms})
print(json.dumps(out))
)";
    QString errors;
    const QJsonDocument doc = test::RunPythonJson(QString::fromUtf8(code), {path}, &errors);
    ASSERT_TRUE(doc.isArray()) << errors.toStdString();
    const QJsonArray events = doc.array();
    ASSERT_EQ(events.size(), 3);
    const QJsonObject note = events.at(0).toObject();
    EXPECT_EQ(note.value("summary").toString(), items[0].body);
    EXPECT_EQ(note.value("start").toString(), "2026-03-14T09:30:00");
    EXPECT_EQ(note.value("alarms").toArray().at(0).toString(), "-1 day, 23:45:00");  // 15 minutes before
    const QJsonObject birthday = events.at(1).toObject();
    EXPECT_EQ(birthday.value("start").toString(), "1980-05-20");
    EXPECT_EQ(birthday.value("rrule").toString(), "FREQ=YEARLY");
    EXPECT_TRUE(birthday.value("alarms").toArray().isEmpty());
    const QJsonObject late = events.at(2).toObject();
    EXPECT_EQ(late.value("summary").toString(), items[2].body);
    EXPECT_EQ(late.value("alarms").toArray().at(0).toString(), "0:05:00");
}

}  // namespace
}  // namespace hd::exchange
