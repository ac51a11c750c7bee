#include "base/TextSource.h"
#include "organizer/CallHistory.h"
#include "organizer/Schedule.h"
#include "phone/PhonebookCommands.h"
#include "support/LinkFixture.h"
#include "translation/TransTable.h"

namespace hd::test {
namespace {

using organizer::ScheduleRow;

TEST(RealTime, AlarmTimeOnlyWhileTheAlarmIsOn) {
    ScheduleRow row;
    row.schedTime = QTime(14, 0);
    row.alarmTime = QTime(7, 5);
    EXPECT_EQ(organizer::RealTime(row), "");
    row.alarm = true;
    EXPECT_EQ(organizer::RealTime(row), "07:05");
}

TEST(CallDates, SortKeysOrderByTime) {
    const QDate today(2026, 12, 13);
    const std::vector<std::pair<QString, QString>> cases = {
        {"13.12 09:15", "202612130915"},     // newer handsets: no year, this year's
        {"13.12.26 09:15", "202612130915"},  // older ones: two digits
        {"01.02.2027 23:59", "202702012359"},
        {"12/13 09:15", "~12/13 09:15"},  // another form stays as it is, after the others
    };
    for (const auto& [date, key] : cases)
        EXPECT_EQ(organizer::CallDateSortKey(date, today), key) << date.toStdString();
    EXPECT_LT(organizer::CallDateSortKey("31.12.25 10:00", today),
              organizer::CallDateSortKey("01.01.26 09:00", today));
}

// Newer handsets send no year: a call dated after today can only be last year's. Around New Year
// the calls of late December read in early January belong to the year before.
TEST(CallDates, TheYearOfADateWithoutOneIsTheLatestNotAfterToday) {
    struct Case {
        QDate today;
        const char* date;
        const char* shown;
    };
    for (const Case& c : {Case{QDate(2027, 1, 2), "31.12 23:50", "31.12.2026 23:50"},
                          Case{QDate(2027, 1, 2), "02.01 08:00", "02.01.2027 08:00"},
                          Case{QDate(2027, 1, 2), "03.01 08:00", "03.01.2026 08:00"},
                          Case{QDate(2026, 12, 31), "31.12 23:59", "31.12.2026 23:59"},
                          Case{QDate(2027, 3, 1), "29.02 10:00", "29.02.2024 10:00"},
                          Case{QDate(2027, 1, 2), "05.06.2025 10:00", "05.06.2025 10:00"},
                          Case{QDate(2027, 1, 2), "31.02 10:00", "31.02 10:00"},
                          Case{QDate(2027, 1, 2), "Неизвестно", "Неизвестно"}}) {
        EXPECT_EQ(organizer::CallDateShown(QString::fromUtf8(c.date), c.today), QString::fromUtf8(c.shown))
            << c.date << " on " << c.today.toString(Qt::ISODate).toStdString();
    }
    // The order follows: last December before this January.
    const QDate newYear(2027, 1, 2);
    EXPECT_LT(organizer::CallDateSortKey("31.12 23:50", newYear),
              organizer::CallDateSortKey("01.01 00:10", newYear));
}

// The CSV of the window: a header, the year found for each date, and every text guarded so a
// spreadsheet never runs a number or a name as a formula.
TEST(CallDates, CsvCarriesTheYearAndGuardsEveryText) {
    organizer::CallHistoryTable table;
    organizer::CallRow call;
    call.realCallType = 1;
    call.position = 2;
    call.num = "+79161234501";
    call.name = "=HYPERLINK(\"x\")";
    call.callDate = "31.12 23:50";
    call.callService = "Звонок";
    table.Append(call);
    call.realCallType = 3;
    call.position = 1;
    call.num = "112";
    call.name = "Служба, спасения";
    call.callDate = "Неизвестно";
    table.Append(call);
    base::BuiltInTexts texts;
    const QString csv = organizer::CallsCsv(table, {1, 0}, texts, QDate(2027, 1, 2));
    const QStringList lines = csv.split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0], "list,listName,position,number,name,date,service");
    EXPECT_EQ(lines[1], QString::fromUtf8("3,Набран,1,112,\"Служба, спасения\",Неизвестно,Звонок"));
    EXPECT_EQ(lines[2],
              QString::fromUtf8(
                  "1,Пропущен,2,\"'+79161234501\",\"'=HYPERLINK(\"\"x\"\")\",2026-12-31 23:50,Звонок"));
    EXPECT_EQ(lines[3], "");
}

TEST(ScheduleRows, InvalidDatesAndTimesBecomeZeroWithTheErrorShown) {
    phone::OrganizerItem item;
    item.day = 31;
    item.month = 2;
    item.year = 2026;
    item.hour = 25;
    item.alarmHour = 6;
    item.alarmMinute = 30;
    item.secondDay = 40;
    item.secondMonth = 1;
    item.secondYear = 2026;
    item.text = std::string(300, 'x');
    base::ScriptedPrompter prompter;
    const ScheduleRow row = organizer::RowFromItem(item, &prompter);
    EXPECT_EQ(row.schedDate, QDate(1899, 12, 30));
    EXPECT_EQ(row.schedTime, QTime(0, 0));
    EXPECT_EQ(row.alarmTime, QTime(6, 30));
    EXPECT_EQ(row.crDate, QDateTime(QDate(1899, 12, 30), QTime(0, 0)));
    EXPECT_EQ(row.body.size(), organizer::kBodyLimit);
    // The date and the time, not the creation date.
    EXPECT_EQ(prompter.exceptions.size(), 2u);
}

class OrganizerOnScriptedLink : public LinkFixture {
protected:
    base::ScriptedPrompter prompter{true};
    base::BuiltInTexts texts;
    phone::Session session{link, prompter, texts};
};

TEST_F(OrganizerOnScriptedLink, EditWritesFirstAndDeletesTheOldItemOnceEvenAfterAFailedAttempt) {
    session.handsetModel = 8;  // older organizer, UTF-8 texts
    organizer::ScheduleTable table;
    ScheduleRow old;
    old.index = 4;
    old.schedDate = QDate(2026, 12, 1);
    old.body = "old";
    table.Append(old);
    organizer::ScheduleDraft draft;
    draft.mode = organizer::EditorMode::Edit;
    draft.index = 4;
    draft.rowId = table.IdAt(0);
    draft.date = QDate(2026, 12, 2);
    draft.alarmTime = QTime(9, 0);
    draft.text = "new";
    port->QueueReply("AT+SCHW=0,02,12,2026,00,00,09,0,\"new\"\r\r\n+SCHW: 7\r\n\r\nOK\r\n");
    port->QueueReply("AT+SCHD=3\r\r\nERROR\r\n");
    port->QueueReply("AT+SCHD=3\r\r\nOK\r\n");
    ASSERT_EQ(organizer::SaveScheduleItem(table, session, draft, QDate(2026, 12, 13)), 0);
    EXPECT_EQ(port->writes, (std::vector<std::string>{"AT+SCHW=0,02,12,2026,00,00,09,0,\"new\"\r", "AT+SCHD=3\r",
                                                       "AT+SCHD=3\r"}));
    ASSERT_EQ(table.Count(), 1);
    EXPECT_EQ(table.At(0).index, 8);
    EXPECT_EQ(table.At(0).body, "new");
    EXPECT_EQ(table.At(0).schedTime, QTime(9, 0));  // the older list's one time
    EXPECT_TRUE(prompter.shown.empty());
}

TEST_F(OrganizerOnScriptedLink, FailedWriteLeavesHandsetAndTableAsTheyWere) {
    session.handsetModel = 4;  // newer organizer
    organizer::ScheduleTable table;
    ScheduleRow old;
    old.index = 2;
    old.type = 2;
    old.body = "old";
    table.Append(old);
    organizer::ScheduleDraft draft;
    draft.mode = organizer::EditorMode::Edit;
    draft.kind = 2;
    draft.index = 2;
    draft.rowId = table.IdAt(0);
    draft.date = QDate(2026, 12, 2);
    draft.text = "new";
    for (int i = 0; i < 3; ++i) port->QueueReply("AT+ANXW\r\r\nERROR\r\n");
    EXPECT_NE(organizer::SaveScheduleItem(table, session, draft, QDate(2026, 12, 13)), 0);
    EXPECT_EQ(port->writes.size(), 3u);
    for (const auto& w : port->writes) EXPECT_EQ(w.rfind("AT+ANXW=", 0), 0u);
    EXPECT_EQ(table.At(0).body, "old");
    EXPECT_EQ(prompter.shown.size(), 1u);
    draft.text.clear();
    EXPECT_FALSE(organizer::CanSave(draft));
}

// A text the handset would change (a line break anywhere, a double quote in the older list) is
// refused with a message before anything is written.
TEST_F(OrganizerOnScriptedLink, TextTheHandsetWouldChangeIsRefusedBeforeWriting) {
    struct Case {
        int model;
        int kind;
        const char* text;
        bool refused;
    };
    for (const Case c :
         {Case{1, 1, "first\nsecond", true}, Case{1, 1, "say \"hi\"", true}, Case{4, 1, "tab\there", true},
          Case{4, 2, "say \"hi\"", false}, Case{1, 1, "Торт 🎂", true}, Case{4, 1, "Торт 🎂", false}}) {
        session.handsetModel = c.model;
        session.handsetGeneration = c.model == 4 ? 2 : 1;
        port->writes.clear();
        prompter.shown.clear();
        organizer::ScheduleTable table;
        organizer::ScheduleDraft draft;
        draft.mode = organizer::EditorMode::Create;
        draft.kind = c.kind;
        draft.date = QDate(2026, 12, 2);
        draft.text = QString::fromUtf8(c.text);
        const auto result = organizer::SaveScheduleItem(table, session, draft, QDate(2026, 12, 13));
        EXPECT_EQ(result == phone::kUnreadableText, c.refused) << c.text;
        EXPECT_EQ(port->writes.empty(), c.refused) << c.text;
        EXPECT_EQ(table.Count(), 0) << c.text;
        // A character the 8-bit handset lacks is named, not sent as '?'.
        if (c.refused && std::string(c.text).find("🎂") != std::string::npos) {
            ASSERT_EQ(prompter.shown.size(), 1u);
            EXPECT_NE(prompter.shown[0].text.find("\"🎂\""), std::string::npos) << prompter.shown[0].text;
        }
    }
}

// Each entry is read back before its delete; the walk stops at the first failure, and the list
// is read again afterwards, the other lists left as they were.
TEST_F(OrganizerOnScriptedLink, DeleteAllStopsAtTheFirstFailureAndKeepsOtherLists) {
    session.handsetModel = 4;  // call-log variant 2
    session.handsetGeneration = 2;
    organizer::CallHistoryTable table;
    const auto entry = [](int position) {
        return "+LOXR: " + std::to_string(position) + ",13,12,2026,00,1" + std::to_string(position) +
               ",09,\"+7900000000" + std::to_string(position) + "\",0\r\n\r\nOK\r\n";
    };
    for (int list = 1; list <= 2; ++list) {
        for (int position = 1; position <= 3; ++position) {
            organizer::CallRow row;
            row.index = row.position = position;
            row.realCallType = list;
            row.num = QString("+7900000000%1").arg(position);
            row.callDate = QString("13.12 09:1%1").arg(position);
            table.Append(row);
        }
    }
    table.SetCallListFilter(true, 1);
    port->QueueReply("AT+LOXR=1,3\r\r\n" + entry(3));
    port->QueueReply("AT+LOXD=1,2\r\r\nOK\r\n");
    port->QueueReply("AT+LOXR=1,2\r\r\n" + entry(2));
    for (int i = 0; i < 3; ++i) port->QueueReply("AT+LOXD=1,1\r\r\nERROR\r\n");
    port->QueueReply("AT+LOXR?\r\r\n+LOXR: 2,20,3,20,0,20\r\n\r\nOK\r\n");
    port->QueueReply("AT+LOXR=1,1\r\r\n" + entry(1));
    port->QueueReply("AT+LOXR=1,2\r\r\n" + entry(2));
    base::NullProgress progress;
    EXPECT_NE(organizer::DeleteAllCalls(table, session, progress), 0);
    EXPECT_EQ(port->writes.size(), 9u);
    EXPECT_EQ(table.Count(), 5);
    EXPECT_EQ(table.VisibleCount(), 2);
    // The question, then the failure.
    ASSERT_EQ(prompter.shown.size(), 2u);
    EXPECT_EQ(prompter.shown[0].text, "ВНИМАНИЕ!!! История звонков будет очищена. Хотите продолжить?");
    EXPECT_EQ(organizer::CallServiceText(4, texts), "");
    EXPECT_EQ(organizer::CallServiceText(2, texts), "SMS");
}

TEST_F(OrganizerOnScriptedLink, TranslatedTextIsStoredAsItWillReadBack) {
    session.handsetModel = 1;  // older organizer, 8-bit texts
    // This handset has no "Ё": the PC's byte 0xA8 goes out as its "Е" (0xC5), one way only.
    translation::TransTable table{{{0xC5, 0xA8, translation::kToPhoneOnly}}, 2};
    session.transTable = &table;
    organizer::ScheduleTable schedule;
    organizer::ScheduleDraft draft;
    draft.date = QDate(2026, 12, 31);
    draft.alarmTime = QTime(20, 0);
    draft.alarm = true;
    draft.text = "Ёлка";
    const std::string command = "AT+SCHW=0,31,12,2026,00,00,20,1,\"\xC5\xEB\xEA\xE0\"\r";
    port->QueueReply(command + "\r\n+SCHW: 0\r\n\r\nOK\r\n");
    int row = -1;
    ASSERT_EQ(organizer::SaveScheduleItem(schedule, session, draft, QDate(2026, 12, 13), &row), 0);
    EXPECT_EQ(port->writes.back(), command);
    EXPECT_EQ(schedule.At(row).body, "Елка");
    EXPECT_EQ(schedule.At(row).index, 1);
}

}  // namespace
}  // namespace hd::test
