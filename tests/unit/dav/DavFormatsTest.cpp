// What the DAV client reads and writes without a server: multistatus answers as servers write
// them, cards and calendar entries of other programs read into properties and written back.
#include <gtest/gtest.h>

#include <QTimeZone>

#include "exchange/dav/ContactCard.h"
#include "exchange/dav/DavSettings.h"
#include "exchange/dav/Multistatus.h"
#include "exchange/dav/TaskEntry.h"

namespace hd::exchange::dav {
namespace {

TEST(Multistatus, PrefixesDefaultNamespacesCdataAndEntities) {
    const QByteArray body =
        "<?xml version=\"1.0\"?>\n"
        "<x:multistatus xmlns:x=\"DAV:\" xmlns:card=\"urn:ietf:params:xml:ns:carddav\">"
        "<x:response><x:href>/dav/a%20b.vcf</x:href><x:propstat><x:prop><x:getetag>\"e1\"</x:getetag>"
        "<card:address-data><![CDATA[BEGIN:VCARD\r\nFN:A & B\r\nEND:VCARD\r\n]]></card:address-data></x:prop>"
        "<x:status>HTTP/1.1 200 OK</x:status></x:propstat></x:response>"
        "<response xmlns=\"DAV:\"><href>/dav/c.vcf</href><propstat><prop><getetag>\"e2\"</getetag>"
        "<address-data xmlns=\"urn:ietf:params:xml:ns:carddav\">FN:C &amp; "
        "D</address-data></prop></propstat></response>"
        "<x:response><x:href>/dav/gone.vcf</x:href><x:status>HTTP/1.1 404 Not Found</x:status></x:response>"
        "<x:response><x:href>/dav/cal/</x:href><x:propstat><x:prop><x:resourcetype><x:collection/>"
        "<C:calendar xmlns:C=\"urn:ietf:params:xml:ns:caldav\"/></x:resourcetype>"
        "<C:supported-calendar-component-set xmlns:C=\"urn:ietf:params:xml:ns:caldav\"><C:comp "
        "name=\"vtodo\"/>"
        "</C:supported-calendar-component-set><x:displayname>Tasks</x:displayname></x:prop></x:propstat></"
        "x:response>"
        "</x:multistatus>";
    std::vector<MultistatusEntry> entries;
    ASSERT_TRUE(ParseMultistatus(body, entries));
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0].href, "/dav/a%20b.vcf");
    EXPECT_EQ(entries[0].etag, "\"e1\"");
    // XML turns every CR LF into LF, inside CDATA too.
    EXPECT_EQ(entries[0].data, "BEGIN:VCARD\nFN:A & B\nEND:VCARD\n");
    EXPECT_EQ(entries[1].data, "FN:C & D");
    EXPECT_EQ(entries[2].status, 404);
    EXPECT_TRUE(entries[3].calendar && entries[3].collection && !entries[3].addressBook);
    EXPECT_EQ(entries[3].components, QStringList{"VTODO"});
    EXPECT_EQ(entries[3].displayName, "Tasks");
}

TEST(Multistatus, RefusesWhatIsNotOne) {
    std::vector<MultistatusEntry> entries;
    for (const QByteArray& body :
         {QByteArray("<html>Not found</html>"), QByteArray("<multistatus xmlns=\"DAV:\"><response>"),
          QByteArray(""), QByteArray("<d:multistatus xmlns:d=\"other\"/>")})
        EXPECT_FALSE(ParseMultistatus(body, entries)) << body.constData();
}

const QByteArray kForeignCard =
    "BEGIN:VCARD\r\nVERSION:3.0\r\nPRODID:-//Other//EN\r\nUID:u1\r\nN:Smith;Jane;;;\r\n"
    "FN:Jane Smith\r\n"
    "TEL;TYPE=CELL,VOICE:+1 (555) 010-0001\r\n"
    "item1.TEL;TYPE=CELL:+15550100002\r\nitem1.X-ABLabel:second\r\n"
    "TEL;TYPE=CELL:+15550100003\r\n"
    "TEL:+15550100009\r\n"
    "EMAIL;TYPE=INTERNET,HOME:jane@example.org\r\n"
    "NOTE:a long note that is folded by the other program because it goes past the seventy-five\r\n"
    "  octets of a line\r\n"
    "PHOTO;ENCODING=b;TYPE=JPEG:/9j/4AAQSkZJRgABAQ==\r\n"
    "END:VCARD\r\n";

TEST(ContactCard, NumbersFillThePropertiesOfTheirKindInOrder) {
    DroppedValues dropped;
    const ContactCard card(kForeignCard, {}, &dropped);
    EXPECT_EQ(card.Property("FullName"), "Jane Smith");
    EXPECT_EQ(card.Property("MobileTelephoneNumber"), "+15550100001");
    EXPECT_EQ(card.Property("OtherTelephoneNumber"), "+15550100002");  // the second mobile number
    EXPECT_EQ(card.Property("Email1Address"), "jane@example.org");
    // The third mobile number and the number without a kind find no free property: named, with
    // what else the phone cannot keep.
    EXPECT_EQ(card.Properties().size(), 4);
    auto named = [&](const QString& field, const QString& value) {
        for (const DroppedValue& d : dropped)
            if (d.contact == "Jane Smith" && d.field == field && d.value.startsWith(value)) return d.reason;
        return QString();
    };
    EXPECT_EQ(named("TEL", "+15550100003"), kReasonNoProperty);
    EXPECT_EQ(named("TEL", "+15550100009"), kReasonNoProperty);
    EXPECT_EQ(named("NOTE", "a long note"), kReasonNotKept);
}

TEST(ContactCard, WritingBackReplacesOnlyTheManagedLines) {
    ContactCard card(kForeignCard, {});
    card.SetProperty("MobileTelephoneNumber", "+79990000001");
    card.SetProperty("OtherTelephoneNumber", "");
    card.SetProperty("Email1Address", "");
    card.SetProperty("HomeTelephoneNumber", "84950000000");
    const QByteArray text = card.Text();
    EXPECT_FALSE(text.contains("010-0001"));
    EXPECT_FALSE(text.contains("+15550100002"));
    EXPECT_FALSE(text.contains("jane@example.org"));
    for (const QByteArray& kept :
         {QByteArray("PRODID:-//Other//EN\r\n"), QByteArray("UID:u1\r\n"), QByteArray("N:Smith;Jane;;;\r\n"),
          QByteArray("FN:Jane Smith\r\n"), QByteArray("item1.X-ABLabel:second\r\n"),
          QByteArray("TEL;TYPE=CELL:+15550100003\r\n"), QByteArray("TEL:+15550100009\r\n"),
          QByteArray("seventy-five\r\n  octets of a line\r\n"),
          QByteArray("PHOTO;ENCODING=b;TYPE=JPEG:/9j/4AAQSkZJRgABAQ==\r\n"),
          QByteArray("TEL;TYPE=CELL:+79990000001\r\n"), QByteArray("TEL;TYPE=HOME:84950000000\r\n")})
        EXPECT_TRUE(text.contains(kept)) << kept.constData() << "\n" << text.constData();
    EXPECT_TRUE(text.endsWith("END:VCARD\r\n"));

    // Read again, the card gives what was set.
    const ContactCard again(text, {});
    EXPECT_EQ(again.Property("MobileTelephoneNumber"), "+79990000001");
    EXPECT_EQ(again.Property("HomeTelephoneNumber"), "84950000000");
    EXPECT_EQ(again.Property("OtherTelephoneNumber"), "+15550100003");  // the kept third one moves up
}

TEST(ContactCard, ANewCardHasAUidAndTheWritersLines) {
    ContactCard card({}, "abc-1");
    card.SetProperty("FullName", QString::fromUtf8("Пётр; \"Петя\", Иванов"));
    card.SetProperty("WebPage", "http://example.org/a,b");
    const QByteArray text = card.Text();
    EXPECT_TRUE(text.startsWith("BEGIN:VCARD\r\nVERSION:3.0\r\nUID:abc-1\r\n")) << text.constData();
    const ContactCard again(text, {});
    EXPECT_EQ(again.Property("FullName"), QString::fromUtf8("Пётр; \"Петя\", Иванов"));
    EXPECT_EQ(again.Property("WebPage"), "http://example.org/a,b");
}

TEST(TaskEntry, TimesOfOtherProgramsAsLocalReminderTimes) {
    struct Case {
        const char* name;
        QByteArray component;
        QDateTime reminder;
        bool alarm;
        int kind;
    };
    const QDateTime utcNoon = QDateTime(QDate(2026, 5, 1), QTime(12, 0), QTimeZone::utc()).toLocalTime();
    const Case cases[] = {
        {"todo due in UTC", "BEGIN:VTODO\r\nSUMMARY:a\r\nDUE:20260501T120000Z\r\nEND:VTODO\r\n", utcNoon,
         false, 1},
        {"event with zone and a relative alarm",
         "BEGIN:VEVENT\r\nSUMMARY:b\r\nDTSTART;TZID=Europe/Riga:20260501T090000\r\nBEGIN:VALARM\r\n"
         "TRIGGER:-PT15M\r\nACTION:DISPLAY\r\nEND:VALARM\r\nEND:VEVENT\r\n",
         QDateTime(QDate(2026, 5, 1), QTime(8, 45)), true, 1},
        {"alarm at an absolute time",
         "BEGIN:VTODO\r\nSUMMARY:c\r\nDUE:20260501T090000\r\nBEGIN:VALARM\r\nTRIGGER;VALUE=DATE-TIME:"
         "20260501T120000Z\r\n"
         "END:VALARM\r\nEND:VTODO\r\n",
         utcNoon, true, 1},
        {"yearly all-day event",
         "BEGIN:VEVENT\r\nSUMMARY:d\r\nDTSTART;VALUE=DATE:19800517\r\nRRULE:FREQ=YEARLY\r\nEND:VEVENT\r\n",
         QDateTime(QDate(1980, 5, 17), QTime(0, 0)), false, 2},
        {"alarm counted from the end of an event",
         "BEGIN:VEVENT\r\nSUMMARY:e\r\nDTSTART:20260501T090000\r\nDTEND:20260501T110000\r\nBEGIN:VALARM\r\n"
         "TRIGGER;RELATED=END:-PT30M\r\nEND:VALARM\r\nEND:VEVENT\r\n",
         QDateTime(QDate(2026, 5, 1), QTime(10, 30)), true, 1},
        {"to-do alarm counted from its start",
         "BEGIN:VTODO\r\nSUMMARY:f\r\nDTSTART:20260501T090000\r\nDUE:20260501T170000\r\nBEGIN:VALARM\r\n"
         "TRIGGER:PT1H\r\nEND:VALARM\r\nEND:VTODO\r\n",
         QDateTime(QDate(2026, 5, 1), QTime(10, 0)), true, 1},
        {"undated to-do", "BEGIN:VTODO\r\nSUMMARY:g\r\nEND:VTODO\r\n", QDateTime(), false, 1},
    };
    for (const Case& c : cases) {
        const TaskEntry entry("BEGIN:VCALENDAR\r\nVERSION:2.0\r\n" + c.component + "END:VCALENDAR\r\n", {});
        EXPECT_TRUE(entry.Readable()) << c.name;
        EXPECT_EQ(entry.ReminderTime(), c.reminder) << c.name;
        EXPECT_EQ(entry.ReminderSet(), c.alarm) << c.name;
        EXPECT_EQ(entry.ScheduleKind(), c.kind) << c.name;
    }
    EXPECT_FALSE(
        TaskEntry("BEGIN:VCALENDAR\r\nBEGIN:VJOURNAL\r\nEND:VJOURNAL\r\nEND:VCALENDAR\r\n", {}).Readable());
}

TEST(TaskEntry, WritingBackKeepsWhatWasNotChanged) {
    const QByteArray foreign =
        "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Other//"
        "EN\r\nBEGIN:VTIMEZONE\r\nTZID:X\r\nEND:VTIMEZONE\r\n"
        "BEGIN:VTODO\r\nUID:t1\r\nDTSTAMP:20260101T000000Z\r\nSUMMARY:Pay\\, now\r\nDUE:20260501T090000\r\n"
        "PRIORITY:1\r\nCATEGORIES:home\r\nBEGIN:VALARM\r\nTRIGGER;RELATED=END:PT0S\r\nACTION:AUDIO\r\nEND:"
        "VALARM\r\n"
        "END:VTODO\r\nEND:VCALENDAR\r\n";
    const QDateTime stamp(QDate(2026, 6, 1), QTime(10, 0), QTimeZone::utc());
    TaskEntry same(foreign, {});
    EXPECT_EQ(same.Subject(), "Pay, now");
    same.SetSubject("Pay, now");
    const QByteArray unchanged = same.Text(stamp);
    EXPECT_EQ(unchanged, QByteArray(foreign)
                             .replace("DTSTAMP:20260101T000000Z\r\n", "")
                             .replace("END:VTODO", "DTSTAMP:20260601T100000Z\r\nEND:VTODO"));

    TaskEntry moved(foreign, {});
    moved.SetReminderTime(QDateTime(QDate(2026, 5, 2), QTime(7, 30)));
    moved.SetReminderSet(false);
    const QByteArray text = moved.Text(stamp);
    for (const char* kept :
         {"PRIORITY:1\r\n", "CATEGORIES:home\r\n", "SUMMARY:Pay\\, now\r\n", "TZID:X\r\n", "UID:t1\r\n"})
        EXPECT_TRUE(text.contains(kept)) << kept;
    EXPECT_TRUE(text.contains("DUE:20260502T073000\r\n"));
    EXPECT_FALSE(text.contains("VALARM"));
    EXPECT_FALSE(text.contains("20260501T090000"));
}

// New items are events: a note at its time with its alarm, a birthday all day and yearly. Read
// back, each gives the properties it was written with.
TEST(TaskEntry, NewNotesAndBirthdaysAreEventsThatReadBackEqual) {
    struct Case {
        const char* name;
        int kind;
        QDateTime reminder;
        bool alarm;
        QByteArray lines;
    };
    const Case cases[] = {
        {"note with alarm", 1, QDateTime(QDate(2026, 3, 14), QTime(8, 45)), true,
         "DTSTART:20260314T084500\r\n"},
        {"note without alarm", 1, QDateTime(QDate(2026, 3, 14), QTime(23, 59)), false,
         "DTSTART:20260314T235900\r\n"},
        {"birthday with alarm", 2, QDateTime(QDate(1980, 5, 17), QTime(9, 0)), true,
         "DTSTART;VALUE=DATE:19800517\r\nRRULE:FREQ=YEARLY\r\n"},
        {"leap-day birthday", 2, QDateTime(QDate(1996, 2, 29), QTime(0, 0)), false,
         "DTSTART;VALUE=DATE:19960229\r\nRRULE:FREQ=YEARLY;BYMONTH=2;BYMONTHDAY=-1\r\n"},
    };
    const QDateTime stamp(QDate(2026, 6, 1), QTime(10, 0), QTimeZone::utc());
    for (const Case& c : cases) {
        TaskEntry entry({}, "uid-1");
        entry.SetSubject(QString::fromUtf8("Звонок; \"срочно\", всё"));
        entry.SetReminderSet(c.alarm);
        entry.SetReminderTime(c.reminder);
        entry.SetCreationTime(QDateTime(QDate(2026, 1, 2), QTime(0, 0)));
        entry.SetScheduleKind(c.kind);
        const QByteArray text = entry.Text(stamp);
        EXPECT_TRUE(text.contains("BEGIN:VEVENT\r\nUID:uid-1\r\n")) << c.name << "\n" << text.constData();
        EXPECT_TRUE(text.contains(c.lines)) << c.name << "\n" << text.constData();
        EXPECT_FALSE(text.contains("VTODO")) << c.name;
        const TaskEntry read(text, {});
        EXPECT_EQ(read.Subject(), entry.Subject()) << c.name;
        EXPECT_EQ(read.ReminderSet(), c.alarm) << c.name;
        EXPECT_EQ(read.ReminderTime(), c.reminder) << c.name;
        EXPECT_EQ(read.CreationTime(), entry.CreationTime()) << c.name;
        EXPECT_EQ(read.ScheduleKind(), c.kind) << c.name;
    }
}

// What the earlier version stored for a note (a to-do due when its alarm rings) reads as that
// note, and a change written back keeps it a to-do with the lines it had.
TEST(TaskEntry, AnEarlierToDoNoteStaysReadableAndKeepsItsComponent) {
    const QByteArray older =
        "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//HandsetDesk//HandsetDesk//EN\r\nBEGIN:VTODO\r\n"
        "UID:old-1\r\nDTSTAMP:20251201T000000Z\r\nCREATED:20251130T120000Z\r\nSUMMARY:Old note\r\n"
        "DUE:20251224T190000\r\nBEGIN:VALARM\r\nACTION:DISPLAY\r\nDESCRIPTION:Old note\r\n"
        "TRIGGER;RELATED=END:PT0S\r\nEND:VALARM\r\nEND:VTODO\r\nEND:VCALENDAR\r\n";
    TaskEntry entry(older, {});
    ASSERT_TRUE(entry.Readable());
    EXPECT_EQ(entry.Subject(), "Old note");
    EXPECT_TRUE(entry.ReminderSet());
    EXPECT_EQ(entry.ReminderTime(), QDateTime(QDate(2025, 12, 24), QTime(19, 0)));
    EXPECT_EQ(entry.CreationTime().date(), QDate(2025, 11, 30));
    EXPECT_EQ(entry.ScheduleKind(), 1);

    entry.SetReminderTime(QDateTime(QDate(2025, 12, 25), QTime(7, 15)));
    entry.SetCreationTime(QDateTime());  // an item without a creation date leaves the stored one
    const QByteArray text = entry.Text(QDateTime(QDate(2026, 6, 1), QTime(10, 0), QTimeZone::utc()));
    EXPECT_TRUE(text.contains("UID:old-1\r\n"));
    EXPECT_TRUE(text.contains("CREATED:20251130T120000Z\r\n"));
    EXPECT_TRUE(text.contains("DUE:20251225T071500\r\n")) << text.constData();
    EXPECT_FALSE(text.contains("VEVENT"));
    const TaskEntry read(text, {});
    EXPECT_EQ(read.ReminderTime(), QDateTime(QDate(2025, 12, 25), QTime(7, 15)));
    EXPECT_TRUE(read.ReminderSet());
}

// What the organizer cannot keep of a stored item is named: the reader's list (a description,
// a repetition other than yearly) and the exceptions of a recurring item, which only its first
// component stands for.
TEST(TaskEntry, WhatTheOrganizerCannotKeepIsNamed) {
    const QByteArray text =
        "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:r1\r\nSUMMARY:Standup\r\nDTSTART:"
        "20260504T090000\r\n"
        "RRULE:FREQ=WEEKLY\r\nDESCRIPTION:room 4\r\nEND:VEVENT\r\nBEGIN:VEVENT\r\nUID:r1\r\n"
        "RECURRENCE-ID:20260511T090000\r\nSUMMARY:Standup moved\r\nDTSTART:20260511T100000\r\nEND:VEVENT\r\n"
        "END:VCALENDAR\r\n";
    DroppedValues dropped;
    const TaskEntry entry(text, {}, &dropped);
    EXPECT_EQ(entry.Subject(), "Standup");
    EXPECT_EQ(entry.ReminderTime(), QDateTime(QDate(2026, 5, 4), QTime(9, 0)));
    QStringList fields;
    for (const DroppedValue& d : dropped) fields << d.field + "=" + d.value;
    EXPECT_TRUE(fields.contains("RRULE=FREQ=WEEKLY")) << fields.join(" | ").toStdString();
    EXPECT_TRUE(fields.contains("DESCRIPTION=room 4")) << fields.join(" | ").toStdString();
    EXPECT_TRUE(fields.contains("VEVENT=2026-05-11 Standup moved")) << fields.join(" | ").toStdString();
}

TEST(DavSettings, APasswordInTheAddressIsNeverKept) {
    DavSettings settings;
    settings.url = "https://anna:Secret1@dav.example.org:8443/remote.php/dav/";
    base::IniFile ini;
    settings.Write(ini);
    EXPECT_EQ(ini.ToText().find("Secret1"), std::string::npos) << ini.ToText();
    DavSettings read;
    read.Read(ini);
    EXPECT_EQ(read.url, "https://dav.example.org:8443/remote.php/dav/");
    const DavAccount account = settings.Account();
    EXPECT_EQ(account.user, "anna");
    EXPECT_TRUE(account.url.password().isEmpty());
}

}  // namespace
}  // namespace hd::exchange::dav
