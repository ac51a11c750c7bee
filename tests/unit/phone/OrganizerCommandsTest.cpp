/*
 * Exercises the organizer and call-log code in two ways: parsers and command builders are fed
 * literal handset answers, and session calls run against a scripted link that replays queued
 * replies and records every write and sleep. The session's model row and generation choose the
 * command family, so each link test sets them first through UseModel. Return codes pinned here are
 * 0 for success, 7 for an answer that cannot be read, 8 for rejected arguments, 4 on a closed
 * link, and handset errors offset by 19. The exact command text sent is checked as well.
 */
#include "phone/OrganizerCommands.h"
#include "support/LinkFixture.h"

namespace hd::test {
namespace {

using phone::CallLogEntry;
using phone::OrganizerItem;

// Model rows: 1 older organizer, 8-bit texts, call-log variant 1; 4 newer organizer, UTF-8,
// call-log variant 2; 9 call-log variant 3; 22 variant 4; 15 variant 5.
constexpr int kRowOld8Bit = 1;
constexpr int kRowNewer = 4;

// --- Organizer answers -----------------------------------------------------------------------

TEST(ScheduleList, ItemsFollowOneAnotherWithIndexPlusOneAndTheAlarmTimeAsTime) {
    std::vector<OrganizerItem> list;
    // Two items share one +SCHL line of ten fields each; the second text holds a comma inside its
    // quotes, and indices 0 and 4 read back as 1 and 5.
    const std::string answer =
        "AT+SCHL=0\r\r\n+SCHL: 0,3,13,12,2026,7,30,09,1,\"Dentist\",4,0,01,01,2027,0,05,18,0,\"New, year\"\r\n\r\nOK\r\n";
    ASSERT_EQ(phone::ParseScheduleList(answer, list), 0);
    ASSERT_EQ(list.size(), 2u);
    const OrganizerItem& a = list[0];
    EXPECT_EQ(a.index, 1);
    EXPECT_EQ(a.itemValue, 3);
    EXPECT_EQ(a.day, 13);
    EXPECT_EQ(a.month, 12);
    EXPECT_EQ(a.year, 2026);
    EXPECT_EQ(a.extraValue, 7);
    EXPECT_EQ(a.alarmMinute, 30);
    EXPECT_EQ(a.alarmHour, 9);
    // The list carries only an alarm time, so minute and hour are copied from alarmMinute and
    // alarmHour, and secondDay and secondYear from the date.
    EXPECT_EQ(a.minute, 30);
    EXPECT_EQ(a.hour, 9);
    EXPECT_EQ(a.alarm, 1);
    EXPECT_EQ(a.kind, phone::kKindNote);
    EXPECT_EQ(a.secondDay, 13);
    EXPECT_EQ(a.secondYear, 2026);
    EXPECT_EQ(a.text, "Dentist");
    EXPECT_EQ(list[1].index, 5);
    EXPECT_EQ(list[1].alarm, 0);
    EXPECT_EQ(list[1].text, "New, year");
}

TEST(ScheduleList, EmptyShortAndBrokenAnswers) {
    // One list is reused across calls to show what each call leaves in it.
    std::vector<OrganizerItem> list;
    // Shorter than 35 characters: no items, whatever follows the prefix.
    EXPECT_EQ(phone::ParseScheduleList("AT+SCHL=0\r\r\n+SCHL: 0,1\r\nOK\r", list), 0);
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(phone::ParseScheduleList("AT+SCHL=0\r\r\nOK\r\n and some more text to be long", list), 0);
    EXPECT_TRUE(list.empty());
    // The second item breaks off: the first stays.
    EXPECT_EQ(phone::ParseScheduleList("\r\n+SCHL: 0,1,13,12,2026,0,30,09,1,\"A\",1,1,14,12\r\nOK\r", list), 7);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].text, "A");
    // The list still held one item from the call above, so the empty result shows it is cleared
    // before reading; an unclosed quote fails the first item itself.
    EXPECT_EQ(phone::ParseScheduleList("\r\n+SCHL: 0,1,13,12,2026,0,30,09,1,\"unterminated\r\nOK\r", list), 7);
    EXPECT_TRUE(list.empty());
}

TEST(TaskAndAnniversary, FieldsIndexAsReadAndTextToTheLastQuote) {
    OrganizerItem task;
    ASSERT_EQ(phone::ParseTask("AT+SCXR=4\r\r\n+SCXR: 4,0,05,03,2026,2,15,10,1,1,01,03,2026,0,45,11,\"Call \"Bob\"\"\r\n"
                               "\r\nOK\r\n",
                               task),
              0);
    // Unlike the +SCHL list, the index is kept as read, with no plus one.
    EXPECT_EQ(task.index, 4);
    EXPECT_EQ(task.day, 5);
    EXPECT_EQ(task.month, 3);
    EXPECT_EQ(task.extraValue, 2);
    EXPECT_EQ(task.alarmMinute, 15);
    EXPECT_EQ(task.alarmHour, 10);
    EXPECT_EQ(task.alarm, 1);
    EXPECT_EQ(task.secondDay, 1);
    EXPECT_EQ(task.secondMonth, 3);
    EXPECT_EQ(task.minute, 45);
    EXPECT_EQ(task.hour, 11);
    EXPECT_EQ(task.kind, phone::kKindNote);
    // The text runs from the first quote to the last quote on the line, so inner quotes stay in
    // it.
    EXPECT_EQ(task.text, "Call \"Bob\"");

    OrganizerItem birthday;
    ASSERT_EQ(phone::ParseAnniversary("\r\n+ANXR: 0,0,17,06,1980,0,1,02,01,2026,0,00,08,\"Oleg \"the \"great\"\r\nOK\r\n",
                                      birthday),
              0);
    EXPECT_EQ(birthday.index, 0);
    EXPECT_EQ(birthday.year, 1980);
    EXPECT_EQ(birthday.alarm, 1);
    EXPECT_EQ(birthday.secondDay, 2);
    EXPECT_EQ(birthday.secondYear, 2026);
    EXPECT_EQ(birthday.alarmHour, 8);
    // hour follows alarmHour, since the anniversary line carries only the alarm time.
    EXPECT_EQ(birthday.hour, 8);
    EXPECT_EQ(birthday.kind, phone::kKindBirthday);
    EXPECT_EQ(birthday.text, "Oleg \"the \"great");

    // Only one quote on the line: no text.
    EXPECT_EQ(phone::ParseAnniversary("+ANXR: 0,0,17,06,1980,0,1,02,01,2026,0,00,08,\"Oleg\r\n\"\r\nOK\r", birthday), 7);
    EXPECT_EQ(phone::ParseTask("+SCXR: 4,0,05,03\r\nOK\r", task), 7);
    EXPECT_EQ(phone::ParseTask("\r\nOK\r", task), 7);
}

TEST(ScheduleCounts, CountLineWrittenIndexAndMissingLine) {
    int used = -1;
    int total = -1;
    ASSERT_EQ(phone::ParseScheduleCount("AT+SCXR?\r\r\n+SCXR: 3,100\r\n\r\nOK\r\n", "+SCXR:", used, total), 0);
    EXPECT_EQ(used, 3);
    EXPECT_EQ(total, 100);
    // No +ANXR line at all gives kNoCountLine, told apart from 7 for a line with too few numbers.
    EXPECT_EQ(phone::ParseScheduleCount("AT+ANXR?\r\r\nOK\r\n", "+ANXR:", used, total), phone::kNoCountLine);
    EXPECT_EQ(phone::ParseScheduleCount("+ANXR: 3\r\nOK\r\n", "+ANXR:", used, total), 7);
    int index = -1;
    // The written index is the number after the prefix, kept as read.
    ASSERT_EQ(phone::ParseWrittenIndex("\r\n+SCXW: 12\r\nOK\r", "+SCXW:", index), 0);
    EXPECT_EQ(index, 12);
    EXPECT_EQ(phone::ParseWrittenIndex("\r\nOK\r", "+SCXW:", index), 7);
}

TEST(ScheduleWrites, CommandsAreFormattedExactly) {
    OrganizerItem item;
    item.itemValue = 2;
    item.day = 3;
    item.month = 4;
    item.year = 2026;
    item.extraValue = 5;
    item.minute = 6;
    item.hour = 7;
    item.alarm = 1;
    item.alarmMinute = 8;
    item.alarmHour = 9;
    item.secondDay = 10;
    item.secondMonth = 11;
    item.secondYear = 2025;
    // The text is copied in as is, so a %s in it is not used as a format; day, month, extraValue
    // and the alarm time are zero-padded to two digits.
    EXPECT_EQ(phone::ScheduleAddCommand(item, "T%s"), "AT+SCHW=2,03,04,2026,05,08,09,1,\"T%s\"\r");
    // The task command starts with 0 instead of itemValue, leaves extraValue unpadded and writes
    // minute and hour twice, so alarmMinute 8 and alarmHour 9 are not sent.
    EXPECT_EQ(phone::TaskSetCommand(item, "T"), "AT+SCXW=0,03,04,2026,5,06,07,1,1,10,11,2025,0,06,07,\"T\"\r");
    // The anniversary command, unlike the task command, sends alarmMinute and alarmHour as its
    // time.
    EXPECT_EQ(phone::AnniversarySetCommand(item, "T"), "AT+ANXW=0,03,04,2026,5,1,10,11,2025,0,08,09,\"T\"\r");
}

TEST(ScheduleWrites, WireTextKeepsTheCommandWhole) {
    // With false the double quote becomes an apostrophe and CR and LF each become a space, so an
    // AT command in the text stays inside the quoted field; with true the quote is kept and the
    // tab becomes one space.
    EXPECT_EQ(phone::OrganizerWireText("a\"b\r\nAT+SCHD=0", false), "a'b  AT+SCHD=0");
    EXPECT_EQ(phone::OrganizerWireText("a\"b\tc", true), "a\"b c");
}

// --- Call-log answers ------------------------------------------------------------------------

struct CallListCase {
    const char* label;
    int variant;
    // label only names the case; variant selects how later entries are separated.
    const char* answer;
};
void PrintTo(const CallListCase& c, std::ostream* os) { *os << c.label; }

class CallLogLists : public ::testing::TestWithParam<CallListCase> {};

// Entry indices read plus one (0, 4, 7 become 1, 5, 8), and position counts entries in list order
// from 1.
TEST_P(CallLogLists, EachVariantFindsEveryEntry) {
    std::vector<CallLogEntry> list;
    ASSERT_EQ(phone::ParseCallLogList(GetParam().answer, GetParam().variant, list), 0);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].index, 1);
    EXPECT_EQ(list[0].callType, 2);
    EXPECT_EQ(list[0].service, 1);
    EXPECT_EQ(list[0].date, "12/13/26 09:15");
    EXPECT_EQ(list[0].number, "+79161234501");
    EXPECT_EQ(list[1].index, 5);
    EXPECT_EQ(list[1].service, 2);
    EXPECT_EQ(list[1].number, "Мама, дом");
    EXPECT_EQ(list[2].index, 8);
    EXPECT_EQ(list[2].number, "84951002030");
    EXPECT_EQ(list[2].position, 3);
}

// The three answers carry the same entries and differ only in how entries after the first are
// separated.
INSTANTIATE_TEST_SUITE_P(
    Separators, CallLogLists,
    ::testing::Values(
        CallListCase{"variant 1: commas", 1,
                     "AT+LOGL=2\r\r\n+LOGL: 0,2,1,\"12/13/26 09:15\",\"+79161234501\",4,2,2,\"12/12/26 10:00\","
                     "\"Мама, дом\",7,2,1,\"12/11/26 11:00\",\"84951002030\"\r\n\r\nOK\r\n"},
        CallListCase{"variant 4: a line each", 4,
                     "AT+LOGL=2\r\r\n+LOGL: 0,2,1,\"12/13/26 09:15\",\"+79161234501\"\r\n+LOGL: 4,2,2,\"12/12/26 "
                     "10:00\",\"Мама, дом\"\r\n+LOGL: 7,2,1,\"12/11/26 11:00\",\"84951002030\"\r\n\r\nOK\r\n"},
        CallListCase{"variant 5: line ends without prefix", 5,
                     "AT+LOGL=2\r\r\n+LOGL: 0,2,1,\"12/13/26 09:15\",\"+79161234501\"\r\n4,2,2,\"12/12/26 10:00\","
                     "\"Мама, дом\",7,2,1,\"12/11/26 11:00\",\"84951002030\"\r\n\r\nOK\r\n"}));

TEST(CallLogLists, EmptyBrokenAndBoundedEntries) {
    std::vector<CallLogEntry> list;
    EXPECT_EQ(phone::ParseCallLogList("AT+LOGL=3\r\r\nOK\r\n", 1, list), 0);
    EXPECT_TRUE(list.empty());
    // The second entry stops after its date, so 7 comes back with the first entry kept.
    EXPECT_EQ(phone::ParseCallLogList("+LOGL: 0,2,1,\"d\",\"1\",1,2,1,\"d\"\r\nOK\r", 1, list), 7);
    EXPECT_EQ(list.size(), 1u);
    const std::string longNumber(200, '5');
    ASSERT_EQ(phone::ParseCallLogList("+LOGL: 0,2,1,\"d\",\"" + longNumber + "\"\r\nOK\r", 1, list), 0);
    // A 200-character number is cut to kCallLogTextLimit.
    EXPECT_EQ(list[0].number.size(), phone::kCallLogTextLimit);
}

TEST(CallLogEntries, CountPerTypeAndFieldNumberingOfVariantsTwoAndThree) {
    int count = -1;
    const std::string counts = "AT+LOXR?\r\r\n+LOXR: 12,20,3,20,0,20\r\n\r\nOK\r\n";
    // Counts come as count and capacity pairs per call type, so type t reads field 2t-1: 12, 3 and
    // 0 here.
    ASSERT_EQ(phone::ParseCallLogCount(counts, 1, count), 0);
    EXPECT_EQ(count, 12);
    ASSERT_EQ(phone::ParseCallLogCount(counts, 2, count), 0);
    EXPECT_EQ(count, 3);
    ASSERT_EQ(phone::ParseCallLogCount(counts, 3, count), 0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(phone::ParseCallLogCount("\r\nOK\r\n", 1, count), phone::kNoCountLine);
    // Type 3 needs a fifth field that this line lacks.
    EXPECT_EQ(phone::ParseCallLogCount("+LOXR: 1,20\r\nOK\r\n", 3, count), 7);

    CallLogEntry entry;
    ASSERT_EQ(phone::ParseCallLogEntry("+LOXR: 3,13,12,2026,41,05,09,\"+7916\",0\r\nOK\r", 2, entry), 0);
    // Variant 2 orders index, day, month, year, one field not used in the result, minute and hour,
    // and formats the date as DD.MM HH:MM.
    EXPECT_EQ(entry.date, "13.12 09:05");
    EXPECT_EQ(entry.number, "+7916");
    // Variant 3 puts the year before day and month and yields the same date.
    ASSERT_EQ(phone::ParseCallLogEntry("+LOXR: 3,2026,13,12,41,05,09,\"Мама\"\r\nOK\r", 3, entry), 0);
    EXPECT_EQ(entry.date, "13.12 09:05");
    EXPECT_EQ(entry.number, "Мама");
    // Other variants have no day.
    ASSERT_EQ(phone::ParseCallLogEntry("+LOXR: 3,13,12,2026,41,05,09,\"1\"\r\nOK\r", 4, entry), 0);
    // The month comes from the third field and the day prints as 00.
    EXPECT_EQ(entry.date, "00.12 09:05");
    // Field 8 must exist.
    EXPECT_EQ(phone::ParseCallLogEntry("+LOXR: 3,13,12,2026,41,05,09\r\nOK\r", 2, entry), 7);
    // The number must be a quoted field; an unquoted 8 fails like a missing one.
    EXPECT_EQ(phone::ParseCallLogEntry("+LOXR: 3,13,12,2026,41,05,09,8\r\nOK\r", 2, entry), 7);
    EXPECT_EQ(phone::ParseCallLogEntry("+LOXR:", 2, entry), 7);
}

TEST(CallLogEntries, DeleteNamesTheListAndTheZeroBasedPosition) {
    // The third entry of the received calls, and the twelfth missed call: with a single
    // type x 10 number it would have been the second received call.
    EXPECT_EQ(phone::CallLogDeleteCommand1(2, 3), "AT+LOXD=2,2\r");
    // The second argument is a 1-based position sent minus one: 3 becomes 2, 12 becomes 11.
    EXPECT_EQ(phone::CallLogDeleteCommand1(1, 12), "AT+LOXD=1,11\r");
}

// --- Commands on the scripted link ------------------------------------------------------------

class OrganizerCommands : public LinkFixture {
protected:
    // Sets the session's model row and generation directly, which picks the command family for the
    // calls that follow.
    void UseModel(int row, int generation) {
        session.handsetModel = row;
        session.handsetGeneration = generation;
    }
    base::ScriptedPrompter prompter;
    base::BuiltInTexts texts;
    // Declared after prompter and texts, so both exist when session is built from them; link comes
    // from LinkFixture.
    phone::Session session{link, prompter, texts};
};

TEST_F(OrganizerCommands, ClosedLinkAndBadArgumentsNeverReachTheHandset) {
    UseModel(kRowNewer, 2);
    // Write count before the calls, to show that none of them sends anything.
    const std::size_t before = port->writes.size();
    EXPECT_EQ(phone::ScheduleDeleteItem(session, 5, 1), 8);
    EXPECT_EQ(phone::ScheduleDeleteItem(session, 0, 1), 8);
    EXPECT_EQ(phone::CallHistoryDeleteItem(session, 0), 8);
    EXPECT_EQ(phone::CallHistoryDeleteItem1(session, 2, 0), 8);
    EXPECT_EQ(phone::CallHistoryDeleteItem1(session, 4, 1), 8);
    std::vector<CallLogEntry> entries;
    EXPECT_EQ(phone::CallHistoryGetItems1(session, 0, entries), 8);
    // All six calls reject their arguments before writing: kind 5, index 0, position 0, call type
    // 4 and call type 0.
    EXPECT_EQ(port->writes.size(), before);
    // Once the link is closed, calls with valid arguments give 4.
    link.CloseLink();
    std::vector<OrganizerItem> items;
    EXPECT_EQ(phone::ScheduleGetItems(session, items), 4);
    EXPECT_EQ(phone::ScheduleDeleteItem(session, 1, 1), 4);
}

TEST_F(OrganizerCommands, DeletesByOrganizerVariantAndKind) {
    UseModel(kRowNewer, 2);
    // Kinds 1 to 4 each have their own delete command on the newer organizer, and the index is
    // sent as given.
    const char* expected[] = {"AT+SCXD=7\r", "AT+ANXD=7\r", "AT+TOXD=7\r", "AT+RCXD=7\r"};
    for (int kind = 1; kind <= 4; ++kind) {
        // Each queued reply begins with the echoed command, as the handset answers.
        port->QueueReply(std::string(expected[kind - 1]) + "\r\nOK\r\n");
        EXPECT_EQ(phone::ScheduleDeleteItem(session, kind, 7), 0);
        EXPECT_EQ(port->writes.back(), expected[kind - 1]);
    }
    UseModel(kRowOld8Bit, 1);
    // On the older organizer kinds 2 and 1 both go through AT+SCHD.
    port->QueueReply("AT+SCHD=6\r\r\nOK\r\n");
    EXPECT_EQ(phone::ScheduleDeleteItem(session, 2, 6), 0);
    EXPECT_EQ(port->writes.back(), "AT+SCHD=6\r");
    port->QueueReply("AT+SCHD=6\r\r\nERROR\r\n");
    // An ERROR answer gives a non-zero result.
    EXPECT_NE(phone::ScheduleDeleteItem(session, 1, 6), 0);
}

TEST_F(OrganizerCommands, OlderListTranslatesTextsBothWays) {
    UseModel(kRowOld8Bit, 1);
    // Index 2 reads back as 3, and the 8-bit text arrives as the expected UTF-8 text.
    port->QueueReply("AT+SCHL=0\r\r\n+SCHL: 2,1,13,12,2026,0,30,09,1,\"\xC8\xE2\xE0\xED\"\r\n\r\nOK\r\n");
    std::vector<OrganizerItem> list;
    ASSERT_EQ(phone::ScheduleGetItems(session, list), 0);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].index, 3);
    EXPECT_EQ(list[0].text, "Иван");

    OrganizerItem item = list[0];
    item.text = "Иван \"Гр\"";
    // The write sends the text in the same 8-bit form with double quotes turned to apostrophes;
    // the +SCHW answer 4 becomes index 5, and item.text becomes what was sent.
    port->QueueReply("AT+SCHW=1,13,12,2026,00,30,09,1,\"\xC8\xE2\xE0\xED '\xC3\xF0'\"\r\r\n+SCHW: 4\r\n\r\nOK\r\n");
    ASSERT_EQ(phone::ScheduleAddItem(session, item), 0);
    EXPECT_EQ(port->writes.back(), "AT+SCHW=1,13,12,2026,00,30,09,1,\"\xC8\xE2\xE0\xED '\xC3\xF0'\"\r");
    EXPECT_EQ(item.index, 5);
    EXPECT_EQ(item.text, "Иван 'Гр'");
}

TEST_F(OrganizerCommands, NewerOrganizerReadsBothKindsAndPassesEmptySlots) {
    UseModel(kRowNewer, 2);
    // Two tasks in slots 0 and 2 (slot 1 was deleted: the handset refuses it, and asking again
    // would only get the same answer); the anniversaries have no count line.
    port->QueueReply("AT+SCXR?\r\r\n+SCXR: 2,5\r\n\r\nOK\r\n");
    port->QueueReply("AT+SCXR=0\r\r\n+SCXR: 0,0,01,02,2026,0,00,10,0,1,01,01,2026,0,00,10,\"a\"\r\n\r\nOK\r\n");
    // Slot 1 answers ERROR and is not asked again; only slots holding an item count toward the 2
    // used, so slot 2 is still read.
    port->QueueReply("AT+SCXR=1\r\r\nERROR\r\n");
    port->QueueReply("AT+SCXR=2\r\r\n+SCXR: 2,0,01,02,2026,0,00,10,0,1,01,01,2026,0,00,10,\"b\"\r\n\r\nOK\r\n");
    // No +ANXR count line means no anniversaries, not a failure.
    port->QueueReply("AT+ANXR?\r\r\nOK\r\n");
    std::vector<OrganizerItem> list;
    ASSERT_EQ(phone::ScheduleGetItems1(session, list), 0);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].index, 0);
    EXPECT_EQ(list[1].index, 2);
    EXPECT_EQ(list[1].text, "b");
    EXPECT_EQ(port->writes.back(), "AT+ANXR?\r");
    // No slot was retried, so no sleeps were recorded.
    EXPECT_TRUE(sleeps.empty());

    // A count command that fails ends everything with no list.
    port->QueueReply("AT+SCXR?\r\r\n+SCXR: 0,5\r\n\r\nOK\r\n");
    // Used 0 reads no task slots, and the failed anniversary count gives 7 and leaves the list
    // empty.
    port->QueueReply("AT+ANXR?\r\r\nERROR\r\n");
    EXPECT_EQ(phone::ScheduleGetItems1(session, list), 7);
    EXPECT_TRUE(list.empty());
}

// A handset that falls silent after the count must not cost every one of its slots three
// attempts: the read stops at the first silent slot and says it is incomplete.
TEST_F(OrganizerCommands, SilentHandsetEndsTheSlotScan) {
    UseModel(kRowNewer, 2);
    // Three are used but only slot 0 has a queued reply, so slot 1 gets no answer.
    port->QueueReply("AT+SCXR?\r\r\n+SCXR: 3,100\r\n\r\nOK\r\n");
    port->QueueReply("AT+SCXR=0\r\r\n+SCXR: 0,0,01,02,2026,0,00,10,0,1,01,01,2026,0,00,10,\"a\"\r\n\r\nOK\r\n");
    std::vector<OrganizerItem> list;
    bool complete = true;
    const std::size_t before = port->writes.size();
    ASSERT_EQ(phone::ScheduleGetItems1(session, list, &complete), 0);
    EXPECT_FALSE(complete);
    EXPECT_EQ(list.size(), 1u);
    // The count, the first slot, then three attempts at the silent second one; no anniversaries.
    EXPECT_EQ(port->writes.size() - before, 5u);
    EXPECT_EQ(port->writes.back(), "AT+SCXR=1\r");
}

// One note in the last of 100 slots: every empty slot costs one exchange, the scan stops at the
// used count, and slots that never answer whole count as used and make the list incomplete.
TEST_F(OrganizerCommands, SlotScanStopsAtTheUsedCountAndTellsBrokenSlots) {
    UseModel(kRowNewer, 2);
    port->QueueReply("AT+SCXR?\r\r\n+SCXR: 1,200\r\n\r\nOK\r\n");
    // Each empty slot answers a bare OK and is taken as empty in one exchange, without retry.
    for (int slot = 0; slot < 99; ++slot) port->QueueReply("AT+SCXR=" + std::to_string(slot) + "\r\r\nOK\r\n");
    port->QueueReply("AT+SCXR=99\r\r\n+SCXR: 99,0,01,02,2026,0,00,10,0,1,01,01,2026,0,00,10,\"z\"\r\n\r\nOK\r\n");
    port->QueueReply("AT+ANXR?\r\r\n+ANXR: 0,50\r\n\r\nOK\r\n");
    std::vector<OrganizerItem> list;
    bool complete = false;
    const std::size_t before = port->writes.size();
    ASSERT_EQ(phone::ScheduleGetItems1(session, list, &complete), 0);
    EXPECT_TRUE(complete);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].index, 99);
    // One count, 100 slots and one anniversary count make 102 writes; the scan ends at slot 99
    // once one item is found, and 0 used anniversaries means no reads.
    EXPECT_EQ(port->writes.size() - before, 102u);
    EXPECT_TRUE(sleeps.empty());

    // Slot 0 never comes back whole: three attempts, then it counts as one of the two used slots.
    port->QueueReply("AT+SCXR?\r\r\n+SCXR: 2,10\r\n\r\nOK\r\n");
    // Three truncated replies for slot 0, one for each attempt.
    for (int attempt = 0; attempt < 3; ++attempt) port->QueueReply("AT+SCXR=0\r\r\n+SCXR: 0,0,01");
    port->QueueReply("AT+SCXR=1\r\r\n+SCXR: 1,0,01,02,2026,0,00,10,0,1,01,01,2026,0,00,10,\"b\"\r\n\r\nOK\r\n");
    port->QueueReply("AT+ANXR?\r\r\n+ANXR: 0,50\r\n\r\nOK\r\n");
    ASSERT_EQ(phone::ScheduleGetItems1(session, list, &complete), 0);
    EXPECT_FALSE(complete);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].text, "b");
    // Two sleeps of 100 separate the three attempts.
    EXPECT_EQ(sleeps, (std::vector<int>{100, 100}));
    EXPECT_EQ(port->writes.back(), "AT+ANXR?\r");  // slot 2 onwards is never asked
}

TEST_F(OrganizerCommands, SlotScanStopsWhenAsked) {
    UseModel(kRowNewer, 2);
    port->QueueReply("AT+SCXR?\r\r\n+SCXR: 3,10\r\n\r\nOK\r\n");
    port->QueueReply("AT+SCXR=0\r\r\n+SCXR: 0,0,01,02,2026,0,00,10,0,1,01,01,2026,0,00,10,\"a\"\r\n\r\nOK\r\n");
    std::vector<OrganizerItem> list;
    bool complete = true;
    std::vector<std::pair<int, int>> calls;
    const std::size_t before = port->writes.size();
    ASSERT_EQ(phone::ScheduleGetItems1(session, list, &complete,
                                       [&](int done, int used) {
                                           calls.emplace_back(done, used);
                                           return done == 1;
                                       }),
              0);
    EXPECT_FALSE(complete);
    EXPECT_EQ(list.size(), 1u);
    EXPECT_EQ(calls, (std::vector<std::pair<int, int>>{{0, 3}, {1, 3}}));
    // Only the count and slot 0 were sent; no anniversary count follows a stopped scan.
    EXPECT_EQ(port->writes.size() - before, 2u);
}

// The older organizer sends its whole list in one answer: 80 notes of 255 characters are far
// more than 20000 bytes and must still read whole.
TEST_F(OrganizerCommands, OlderListReadsWholeHoweverLong) {
    UseModel(kRowOld8Bit, 1);
    std::string answer = "AT+SCHL=0\r\r\n+SCHL: ";
    for (int k = 0; k < 80; ++k) {
        if (k > 0) answer += ",";
        // Each text is 254 'a' characters and a digit from k, so item 79 ends in 9 and proves that
        // the tail arrived.
        answer += std::to_string(k) + ",0,01,02,2026,00,30,09,1,\"" + std::string(254, 'a') + char('0' + k % 10) + "\"";
    }
    answer += "\r\n\r\nOK\r\n";
    // Guards that the answer really passes the size named above.
    ASSERT_GT(answer.size(), 20001u);
    port->QueueReply(answer);
    std::vector<OrganizerItem> list;
    ASSERT_EQ(phone::ScheduleGetItems(session, list), 0);
    ASSERT_EQ(list.size(), 80u);
    EXPECT_EQ(list[79].index, 80);
    EXPECT_EQ(list[79].text.size(), 255u);
    EXPECT_EQ(list[79].text.back(), '9');
}

// "Memory full" is told as the handset's own error, not as an answer that could not be read.
TEST_F(OrganizerCommands, FullOrganizerRefusesAWriteWithMemoryFull) {
    UseModel(kRowOld8Bit, 1);
    OrganizerItem item;
    item.day = 1;
    item.month = 2;
    item.year = 2026;
    item.text = "x";
    // The echo is built with ScheduleAddCommand so that it matches the sent command exactly.
    port->QueueReply(phone::ScheduleAddCommand(item, "x") + "\r\n+CME ERROR: 20\r\n");
    // CME ERROR 20 comes back as 20 + 19, keeping handset errors apart from 7.
    EXPECT_EQ(phone::ScheduleAddItem(session, item), 20 + 19);
}

TEST_F(OrganizerCommands, WrittenTaskIsKeptAsTheHandsetReportsIt) {
    UseModel(kRowNewer, 2);
    OrganizerItem item;
    item.day = 1;
    item.month = 2;
    item.year = 2026;
    item.hour = 14;
    item.minute = 5;
    item.alarmHour = 8;
    item.alarm = 1;
    item.text = "Встреча\r\nAT+SCXD=0";
    // Minute and hour fill both time fields, so alarmHour 8 is not sent; the unset second date
    // goes out as 00,00,0000 and CR LF as two spaces.
    const std::string command = "AT+SCXW=0,01,02,2026,0,05,14,1,1,00,00,0000,0,05,14,\"Встреча  AT+SCXD=0\"\r";
    port->QueueReply(command + "\r\n+SCXW: 3\r\n\r\nOK\r\n");
    ASSERT_EQ(phone::ScheduleSetTask(session, item), 0);
    EXPECT_EQ(port->writes.back(), command);
    // The newer +SCXW answer is kept as the index without plus one; alarmHour takes the hour and
    // text takes what was sent.
    EXPECT_EQ(item.index, 3);
    EXPECT_EQ(item.alarmHour, 14);
    EXPECT_EQ(item.text, "Встреча  AT+SCXD=0");
    port->QueueReply("AT+ANXW=0\r\r\nOK\r\n");
    // A reply with no +ANXW line gives 7.
    EXPECT_EQ(phone::ScheduleSetAnniversary(session, item), 7);
}

TEST_F(OrganizerCommands, GenerationTwoLogReadsEntriesOfOneListAndDeletesThemByPosition) {
    UseModel(kRowNewer, 2);
    // Type 2 holds 2 entries, so positions 1 and 2 are read one exchange each.
    port->QueueReply("AT+LOXR?\r\r\n+LOXR: 0,20,2,20,1,20\r\n\r\nOK\r\n");
    port->QueueReply("AT+LOXR=2,1\r\r\n+LOXR: 1,13,12,2026,0,05,09,\"+79161234501\",0\r\n\r\nOK\r\n");
    port->QueueReply("AT+LOXR=2,2\r\r\n+LOXR: 2,13,12\r\n\r\nOK\r\n");
    std::vector<CallLogEntry> list;
    std::vector<int> skipped;
    ASSERT_EQ(phone::CallHistoryGetItems1(session, 2, list, &skipped), 0);
    ASSERT_EQ(list.size(), 1u);  // the broken second entry is left out, and named
    // The skipped list names the position of the broken entry.
    EXPECT_EQ(skipped, (std::vector<int>{2}));
    EXPECT_EQ(list[0].callType, 2);
    EXPECT_EQ(list[0].position, 1);
    EXPECT_EQ(list[0].index, 1);
    EXPECT_EQ(list[0].service, 1);
    EXPECT_EQ(list[0].date, "13.12 09:05");
    // writes[0] is the count query.
    EXPECT_EQ(port->writes[1], "AT+LOXR=2,1\r");

    port->QueueReply("AT+LOXD=2,2\r\r\nOK\r\n");
    // Position 3 is sent as 2.
    EXPECT_EQ(phone::CallHistoryDeleteItem1(session, 2, 3), 0);
    EXPECT_EQ(port->writes.back(), "AT+LOXD=2,2\r");
    port->QueueReply("AT+LOXD=1,11\r\r\nOK\r\n");
    EXPECT_EQ(phone::CallHistoryDeleteItem1(session, 1, 12), 0);
    EXPECT_EQ(port->writes.back(), "AT+LOXD=1,11\r");
}

// A garbled answer is asked again: taken as a broken entry, the call would vanish from a list
// that reports itself complete.
TEST_F(OrganizerCommands, GarbledLogEntryIsAskedAgain) {
    UseModel(kRowNewer, 2);
    port->QueueReply("AT+LOXR?\r\r\n+LOXR: 1,20,0,20,0,20\r\n\r\nOK\r\n");
    // The first answer is unreadable bytes; the call asks for the same entry again and reads the
    // second reply.
    port->QueueReply("AT+LOXR=1,1\r\xC3\xA9\x81\x92");
    port->QueueReply("AT+LOXR=1,1\r\r\n+LOXR: 1,13,12,2026,0,05,09,\"+79161234501\",0\r\n\r\nOK\r\n");
    std::vector<CallLogEntry> list;
    ASSERT_EQ(phone::CallHistoryGetItems1(session, 1, list), 0);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].number, "+79161234501");
}

TEST_F(OrganizerCommands, GenerationOneLogReadsAListAndDeletesIndexMinusOne) {
    UseModel(kRowOld8Bit, 1);
    // Index 4 reads back as 5, and the 8-bit number text arrives as the expected UTF-8 text.
    port->QueueReply("AT+LOGL=1\r\r\n+LOGL: 4,1,1,\"12/13 09:15\",\"\xCC\xE0\xEC\xE0\"\r\n\r\nOK\r\n");
    std::vector<CallLogEntry> list;
    ASSERT_EQ(phone::CallHistoryGetItems(session, 1, list), 0);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].index, 5);
    EXPECT_EQ(list[0].number, "Мама");
    port->QueueReply("AT+LOGD=4\r\r\nOK\r\n");
    // The delete sends the stored index minus one: 5 becomes 4.
    EXPECT_EQ(phone::CallHistoryDeleteItem(session, 5), 0);
    EXPECT_EQ(port->writes.back(), "AT+LOGD=4\r");
    port->QueueReply("AT+LOGL=3\r\r\nERROR\r\n");
    // An ERROR answer to the list gives 7.
    EXPECT_EQ(phone::CallHistoryGetItems(session, 3, list), 7);
}

}  // namespace
}  // namespace hd::test
