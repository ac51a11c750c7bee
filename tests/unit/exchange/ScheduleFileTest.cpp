/*
 * Tests the organizer's binary schedule file and its iCalendar forms. The writer path is
 * CopySchedule, ConvertAll, then WriteScheduleFile with keys that are positions in the copy;
 * ParseSchedule reads the bytes back and names fields it had to replace. iCalendar output is
 * written with ScheduleToICalendar or ScheduleItemToICalendar and checked twice: by this code's
 * own reader, and by the Python icalendar and dateutil packages run through RunPythonJson.
 * ParseICalendar and ReadICalendarComponents turn calendar text into schedule items and report
 * what they cannot keep.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QSet>
#include <QTemporaryDir>

#include "PythonReader.h"
#include "exchange/ExportTables.h"
#include "exchange/ICalendarReader.h"
#include "exchange/ICalendarWriter.h"
#include "exchange/ScheduleFile.h"
#include "exchange/VCardWriter.h"

namespace hd::exchange {
namespace {

QString U(const char* s) {
    return QString::fromUtf8(s);
}

// Field order: index, date, time, alarm, body, type, creation date, alarm time. The first item's
// alarm is 15 minutes before its 9:30 start. Its body holds a comma and a semicolon, which
// iCalendar text must escape. The third item's alarm at 23:50 falls after its 23:45 start, and its
// 300-character body is longer than the file holds.
std::vector<ScheduleItem> SampleItems() {
    return {{7, QDate(2026, 3, 14), QTime(9, 30), true, U("Встреча с Иваном, офис; 3 этаж"), kScheduleNote,
             QDate(2026, 1, 2), QTime(9, 15)},
            {8, QDate(1980, 5, 20), QTime(0, 0), false, U("ДР Мамы"), kScheduleBirthday, QDate(2025, 12, 31),
             QTime()},
            {9, QDate(2026, 7, 1), QTime(23, 45), true, QString(300, QChar(u'ж')), kScheduleNote,
             QDate(2026, 6, 1), QTime(23, 50)}};
}

// An empty selection still reports kExportDone but creates no file; an empty path gives
// kExportNoFile; a path in a missing directory gives kExportOpenFailed.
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
    // A 24-byte header, then 272 bytes for each of the two records.
    ASSERT_EQ(data.size(), 24 + 2 * 272);
    EXPECT_EQ(data.left(16), QByteArray("VORN\x18\x00\x10\x01\x02\x00\x00\x00\x02\x00\x00\x00", 16));
    const char* r = data.constData() + 24 + 272;  // the second record is item 7
    EXPECT_EQ(QByteArray(r, 16),
              QByteArray("\x07\x00\x0E\x03\xEA\x07\x1E\x09\x01\x0F\x09\x01\xEA\x07\x01\x02", 16));
    // The 300-character text is cut to 255 bytes and terminated.
    const char* first = data.constData() + 24;
    // The text field starts 16 bytes into the record and so spans 256 bytes (272 - 16). A bounded
    // length of 255 means the text was cut to 255 bytes and a terminator filled the last byte.
    EXPECT_EQ(qstrnlen(first + 16, 256), 255u);

    std::vector<ScheduleReadItem> items;
    // Returns 0 on success.
    ASSERT_EQ(ParseSchedule(data, QDate(2026, 12, 13), items), 0);
    ASSERT_EQ(items.size(), 2u);
    // The 255 bytes read back as 255 characters, one byte per character in the file's text.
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
    // Empty when every field of the record was valid.
    EXPECT_TRUE(items[1].badFields.isEmpty());
}

// The keys are positions, not item indexes, so two items sharing index 7 are still both selected.
// They come back in key order {1, 0}.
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
    // One record, serialized from the first sample item, is the base for the corruptions below.
    QByteArray data = SerializeSchedule({MakeScheduleRecord(item, item.body)});
    std::vector<ScheduleReadItem> items;

    QByteArray badMagic = data;
    badMagic[0] = 'X';
    // A changed magic, a record one byte short (24 + 271), and a file shorter than the header all
    // give kFileFormat.
    EXPECT_EQ(ParseSchedule(badMagic, QDate(2026, 1, 1), items), base::rc::kFileFormat);
    EXPECT_EQ(ParseSchedule(data.left(24 + 271), QDate(2026, 1, 1), items), base::rc::kFileFormat);
    EXPECT_EQ(ParseSchedule(data.left(10), QDate(2026, 1, 1), items), base::rc::kFileFormat);

    data[24 + 3] = 13;     // month 13
    data[24 + 7] = 25;     // hour 25
    data[24 + 14] = 0;     // creation month 0
    data[24 + 271] = 'x';  // an unterminated text ends at the field
    // Bad values are replaced rather than refused: month 13 gives the date 1899-12-30, and hour 25
    // gives 0:00, both named in badFields. Creation month 0 takes the date passed to ParseSchedule
    // and is not named.
    ASSERT_EQ(ParseSchedule(data, QDate(2026, 1, 1), items), 0);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].item.date, QDate(1899, 12, 30));
    EXPECT_EQ(items[0].item.time, QTime(0, 0));
    EXPECT_EQ(items[0].item.crDate, QDate(2026, 1, 1));
    EXPECT_EQ(items[0].badFields, (QStringList{"Date", "Time"}));
    EXPECT_EQ(items[0].item.body, item.body);
}

// Three events are expected, in item order. A 15-minute alarm before the start prints in Python as
// "-1 day, 23:45:00". The birthday has a date-only start with a yearly rule and no alarm. The late
// item's alarm after its start gives "0:05:00".
TEST(ICalendar, ReadBackByIcalendar) {
    QTemporaryDir dir;
    const QString path = dir.filePath("s.ics");
    std::vector<ScheduleItem> items = SampleItems();
    // In UTF-8 this text runs well past the 75-octet line limit of RFC 5545, so the summary must
    // survive line folding when read back whole.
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
    // A non-array means Python failed or printed no JSON; its stderr is shown with the failure.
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

// The file keeps code-page text of at most 255 bytes; every item it cannot keep as it is, is named.
TEST(ScheduleFile, ItemsTheFileChangesAreNamed) {
    QTemporaryDir dir;
    ExportTables tables;
    std::vector<ScheduleItem> items = SampleItems();
    // Holds characters that kReasonCodePage reports. The third item's 300-character body is
    // reported as kReasonShortened, and the first item's body fits, so it gives no change.
    items[1].body = U("Zoë 李");
    tables.CopySchedule(items);
    tables.ConvertAll(false, false);
    base::NullProgress progress;
    DroppedValues changed;
    // Each entry holds the item's text, the field "text", the value and a reason, in the order of
    // the written keys.
    ASSERT_EQ(tables.WriteScheduleFile(dir.filePath("s"), {0, 1, 2}, progress, nullptr, &changed),
              kExportDone);
    EXPECT_EQ(changed, (DroppedValues{{U("Zoë 李"), "text", U("Zoë 李"), kReasonCodePage},
                                      {items[2].body, "text", items[2].body, kReasonShortened}}));
    EXPECT_EQ(ScheduleTextChange(items[0].body), nullptr);
}

// The escaped comma is unescaped, and the TZID start keeps its wall time of 10:00. The -10 minute
// trigger gives an alarm at 9:50, and the date-only yearly event becomes a birthday. The 08:00
// event's nine-hour trigger is dropped, the to-do takes its date from DUE, and the undated to-do
// is left out.
TEST(ICalendarReader, EventsAndToDosBecomeOrganizerItems) {
    const QByteArray data =
        "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VTIMEZONE\r\nTZID:Europe/Moscow\r\nBEGIN:STANDARD\r\n"
        "DTSTART:19700101T000000\r\nEND:STANDARD\r\nEND:VTIMEZONE\r\n"
        "BEGIN:VEVENT\r\nDTSTART;TZID=Europe/Moscow:20261220T100000\r\nSUMMARY:Позвонить\\, срочно\r\n"
        "BEGIN:VALARM\r\nACTION:DISPLAY\r\nTRIGGER:-P0DT0H10M0S\r\nEND:VALARM\r\nEND:VEVENT\r\n"
        "BEGIN:VEVENT\r\nDTSTART;VALUE=DATE:19800517\r\nRRULE:FREQ=YEARLY\r\nSUMMARY:ДР\r\nEND:VEVENT\r\n"
        "BEGIN:VEVENT\r\nDTSTART:20261221T080000\r\nSUMMARY:Рано\r\nBEGIN:VALARM\r\nTRIGGER:-PT9H\r\n"
        "END:VALARM\r\nEND:VEVENT\r\n"
        "BEGIN:VTODO\r\nDUE;VALUE=DATE:20261230\r\nSUMMARY:Подарки\r\nEND:VTODO\r\n"
        "BEGIN:VTODO\r\nSUMMARY:Когда-нибудь\r\nEND:VTODO\r\nEND:VCALENDAR\r\n";
    DroppedValues dropped;
    // true lets birthdays through; the call with false below shows the other case.
    const auto items = ParseICalendar(data, true, &dropped);
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0].body, U("Позвонить, срочно"));
    EXPECT_EQ(items[0].date, QDate(2026, 12, 20));
    EXPECT_EQ(items[0].time, QTime(10, 0));
    EXPECT_TRUE(items[0].alarm);
    EXPECT_EQ(items[0].alarmTime, QTime(9, 50));
    EXPECT_EQ(items[1].type, kScheduleBirthday);
    EXPECT_EQ(items[1].date, QDate(1980, 5, 17));
    EXPECT_FALSE(items[2].alarm);  // nine hours before is the day before
    EXPECT_EQ(items[3].date, QDate(2026, 12, 30));
    // Each dropped entry holds the item's summary, the property, its raw value and a reason.
    EXPECT_EQ(dropped, (DroppedValues{{U("Рано"), "VALARM", "-PT9H", kReasonNotKept},
                                      {U("Когда-нибудь"), "DTSTART", "", "no date the organizer can keep"}}));

    // An organizer without birthdays gets the first date as a note, and the repetition named.
    DroppedValues notes;
    const auto plain = ParseICalendar(data, false, &notes);
    EXPECT_EQ(plain[1].type, kScheduleNote);
    EXPECT_EQ(notes.front(), (DroppedValue{U("ДР"), "RRULE", "FREQ=YEARLY", kReasonNotKept}));
}

// A calendar that imports a later export again must find its events by UID: deleting an
// earlier item changes no other item's UID; items alike in every field still differ.
TEST(ICalendar, UidsBelongToTheItemNotItsPlace) {
    const QDateTime stamp(QDate(2026, 12, 13), QTime(2, 0), Qt::UTC);
    // Splitting on '\n' leaves each line's '\r', which trimmed() removes before the UID is
    // compared.
    auto uids = [&](const std::vector<ScheduleItem>& items) {
        QStringList out;
        for (const QByteArray& line : ScheduleToICalendar(items, stamp).split('\n'))
            if (line.startsWith("UID:")) out << QString::fromUtf8(line.mid(4).trimmed());
        return out;
    };
    std::vector<ScheduleItem> items = SampleItems();
    items.push_back(items[0]);  // the same note twice
    const QStringList all = uids(items);
    ASSERT_EQ(all.size(), 4);
    // Four distinct UIDs, although the last item equals the first in every field.
    EXPECT_EQ(QSet<QString>(all.begin(), all.end()).size(), 4);
    items.erase(items.begin() + 1);
    // After the birthday is erased, the old third and fourth items move up one place yet keep UIDs
    // all[2] and all[3], so a UID does not follow the position.
    EXPECT_EQ(uids(items), (QStringList{all[0], all[2], all[3]}));
}

// A 29 February birthday recurs every year, on 28 February outside leap years.
TEST(ICalendar, LeapDayBirthdayRecursEveryYear) {
    QTemporaryDir dir;
    const QString path = dir.filePath("leap.ics");
    // Born on 29 February of a leap year, with no time and no alarm.
    ScheduleItem birthday{0,           QDate(1996, 2, 29), QTime(),           false,
                          U("Касьян"), kScheduleBirthday,  QDate(2026, 1, 1), QTime()};
    ASSERT_TRUE(WriteFileSafely(path, ScheduleToICalendar({birthday}, QDateTime::currentDateTimeUtc())));
    const char* code = R"(
import json, sys, datetime, icalendar
from dateutil.rrule import rrulestr
ev = icalendar.Calendar.from_ical(open(sys.argv[1], 'rb').read()).walk('VEVENT')[0]
start = ev.decoded('DTSTART')
rule = rrulestr(ev.get('RRULE').to_ical().decode(), dtstart=datetime.datetime.combine(start, datetime.time()))
after = datetime.datetime(2026, 1, 1)
out = []
for _ in range(4):
    after = rule.after(after)
    out.append(after.date().isoformat())
print(json.dumps(out))
)";
    QString errors;
    const QJsonDocument doc = test::RunPythonJson(QString::fromUtf8(code), {path}, &errors);
    ASSERT_TRUE(doc.isArray()) << errors.toStdString();
    // Next four occurrences after 1 January 2026: three non-leap years fall back to 28 February
    // and 2028 keeps the 29th.
    EXPECT_EQ(doc.array(), QJsonArray({"2026-02-28", "2027-02-28", "2028-02-29", "2029-02-28"}));
}

// A calendar server keeps each item as an object of its own: one component with the UID given,
// the creation date as CREATED, a to-do due at the item's time. An independent reader sees the
// same values, and the reader gives them back.
TEST(ICalendar, OneItemPerObjectCarriesItsUidCreationAndComponent) {
    QTemporaryDir dir;
    const QDateTime stamp(QDate(2026, 12, 13), QTime(2, 0), Qt::UTC);
    const std::vector<ScheduleItem> items = SampleItems();
    // Each pair is (row in SampleItems, write as to-do); row 0 is written once as an event and
    // once as a to-do.
    const std::vector<std::pair<int, bool>> written = {{0, false}, {1, false}, {0, true}};
    QStringList paths;
    for (std::size_t i = 0; i < written.size(); ++i) {
        const auto [row, todo] = written[i];
        const QString path = dir.filePath(QStringLiteral("%1.ics").arg(i));
        const QByteArray text = ScheduleItemToICalendar(items[static_cast<std::size_t>(row)],
                                                        QStringLiteral("u-%1").arg(i), todo, stamp);
        ASSERT_TRUE(WriteFileSafely(path, text));
        paths << path;
        // The internal reader must see exactly one component carrying the given UID, the to-do
        // flag and a date.
        const auto read = ReadICalendarComponents(text, true);
        ASSERT_EQ(read.size(), 1u);
        EXPECT_EQ(read[0].uid, QStringLiteral("u-%1").arg(i));
        EXPECT_EQ(read[0].todo, todo);
        EXPECT_TRUE(read[0].dated);
        ScheduleItem expected = items[static_cast<std::size_t>(row)];
        expected.index = 0;
        EXPECT_EQ(read[0].item.body, expected.body);
        EXPECT_EQ(read[0].item.date, expected.date);
        EXPECT_EQ(read[0].item.time, expected.time);
        EXPECT_EQ(read[0].item.alarm, expected.alarm);
        // The alarm time is compared only when the alarm is set, so an unset item's alarm time may
        // read back as anything.
        if (expected.alarm) {
            EXPECT_EQ(read[0].item.alarmTime, expected.alarmTime);
        }
        EXPECT_EQ(read[0].item.type, expected.type);
        EXPECT_EQ(read[0].item.crDate, expected.crDate);
    }
    const char* code = R"(
import json, sys, icalendar
out = []
for path in sys.argv[1:]:
    cal = icalendar.Calendar.from_ical(open(path, 'rb').read())
    comps = [c for c in cal.subcomponents if c.name in ('VEVENT', 'VTODO')]
    c = comps[0]
    when = c.decoded('DUE' if c.name == 'VTODO' else 'DTSTART')
    alarms = [a for a in c.subcomponents if a.name == 'VALARM']
    out.append({'n': len(comps), 'name': c.name, 'uid': str(c['UID']), 'when': when.isoformat(),
                'created': c.decoded('CREATED').astimezone().date().isoformat(), 'rrule': 'RRULE' in c,
                'trigger': str(alarms[0].decoded('TRIGGER')) if alarms else '',
                'related': str(alarms[0]['TRIGGER'].params.get('RELATED', 'START')) if alarms else ''})
print(json.dumps(out))
)";
    QString errors;
    const QJsonDocument doc = test::RunPythonJson(QString::fromUtf8(code), paths, &errors);
    ASSERT_TRUE(doc.isArray()) << errors.toStdString();
    const QJsonArray got = doc.array();
    ASSERT_EQ(got.size(), 3);
    // Goes through QVariant, so the count n compares as "1" and the boolean rrule as "true".
    auto at = [&](int i, const char* key) {
        return got[i].toObject().value(QLatin1String(key)).toVariant().toString();
    };
    for (int i = 0; i < 3; ++i) EXPECT_EQ(at(i, "n"), "1");
    EXPECT_EQ(at(0, "name"), "VEVENT");
    EXPECT_EQ(at(0, "uid"), "u-0");
    EXPECT_EQ(at(0, "when"), "2026-03-14T09:30:00");
    // Python prints a negative timedelta of 15 minutes as "-1 day, 23:45:00".
    EXPECT_EQ(at(0, "trigger"), "-1 day, 23:45:00");  // 15 minutes before the start
    EXPECT_EQ(at(0, "created"), "2026-01-02");
    EXPECT_EQ(at(1, "when"), "1980-05-20");
    EXPECT_EQ(at(1, "rrule"), "true");
    EXPECT_EQ(at(2, "name"), "VTODO");
    // The to-do is due at the item's own start time, and its alarm is tied to that due time
    // through RELATED=END.
    EXPECT_EQ(at(2, "when"), "2026-03-14T09:30:00");
    EXPECT_EQ(at(2, "related"), "END");
}

}  // namespace
}  // namespace hd::exchange
