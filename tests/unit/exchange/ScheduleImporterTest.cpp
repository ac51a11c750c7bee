#include <gtest/gtest.h>

#include <string>

#include "exchange/ScheduleImporter.h"
#include "phone/ModelTable.h"
#include "support/ClientSession.h"

namespace hd::exchange {
namespace {

QString U(const char* s) {
    return QString::fromUtf8(s);
}

// The organizer commands as a handset would take them: a call log, new indexes counting up, and
// refusals on request.
class RecordingCommands final : public ScheduleCommands {
  public:
    explicit RecordingCommands(int variant) : m_variant(variant) {}
    int OrganizerVariant() const override { return m_variant; }
    base::ResultCode DeleteItem(int kind, int index) override {
        calls.push_back("delete " + std::to_string(kind) + " " + std::to_string(index));
        return refuseDelete ? 23 : 0;
    }
    base::ResultCode AddItem(const ScheduleItem& item, int& newIndex) override {
        return Write("add", item, newIndex);
    }
    base::ResultCode SetTask(const ScheduleItem& item, int& newIndex) override {
        return Write("task", item, newIndex);
    }
    base::ResultCode SetAnniversary(const ScheduleItem& item, int& newIndex) override {
        return Write("anniversary", item, newIndex);
    }

    std::vector<std::string> calls;
    bool refuseWrite = false;
    bool refuseDelete = false;

  private:
    base::ResultCode Write(const char* what, const ScheduleItem& item, int& newIndex) {
        calls.push_back(std::string(what) + " " + item.body.toStdString());
        if (refuseWrite) return 23;
        newIndex = ++m_next;
        return 0;
    }
    int m_variant;
    int m_next = 100;
};

class VectorRows final : public ScheduleRows {
  public:
    int Count() const override { return static_cast<int>(rows.size()); }
    ScheduleItem At(int row) const override { return rows[static_cast<std::size_t>(row)]; }
    void Update(int row, const ScheduleItem& item) override { rows[static_cast<std::size_t>(row)] = item; }
    void Append(const ScheduleItem& item) override { rows.push_back(item); }
    std::vector<ScheduleItem> rows;
};

ScheduleItem Item(int index, const char* body, int type = kScheduleNote) {
    return {index, QDate(2026, 3, 1), QTime(10, 0), true, U(body), type, QDate(2026, 1, 1), QTime(9, 0)};
}

class ScheduleImport : public ::testing::Test {
  protected:
    void SetUp() override {
        client.link.SetSleep([](int) {});
        table.rows = {Item(5, "Встреча"), Item(7, "ДР", kScheduleBirthday)};
    }
    test::ClientSession client;
    base::NullProgress progress;
    VectorRows table;
    ScheduleImportReport report;
};

TEST_F(ScheduleImport, ReplacesByTextOrAddsPerVariant) {
    RecordingCommands one(1);
    ASSERT_EQ(ImportSchedule(table, one, client.session, {Item(0, " Встреча "), Item(0, "Новая")}, 1,
                             progress, report),
              0);
    EXPECT_EQ(one.calls, (std::vector<std::string>{"add Встреча", "delete 1 4", "add Новая"}));
    ASSERT_EQ(table.rows.size(), 3u);
    EXPECT_EQ(table.rows[0].index, 101);
    EXPECT_EQ(table.rows[2].body, U("Новая"));
    EXPECT_EQ(report.replaced, 1);
    EXPECT_EQ(report.added, 1);

    RecordingCommands two(2);
    ASSERT_EQ(
        ImportSchedule(table, two, client.session, {Item(0, "ДР", kScheduleBirthday)}, 1, progress, report),
        0);
    EXPECT_EQ(two.calls, (std::vector<std::string>{"anniversary ДР", "delete 2 7"}));
    RecordingCommands asNew(2);
    ASSERT_EQ(ImportSchedule(table, asNew, client.session, {Item(0, "Новая")}, 3, progress, report), 0);
    EXPECT_EQ(asNew.calls, (std::vector<std::string>{"task Новая"}));
    EXPECT_EQ(table.rows.size(), 4u);
    EXPECT_TRUE(client.prompter.shown.empty());
}

TEST_F(ScheduleImport, RefusalsLoseNothing) {
    RecordingCommands refusing(2);
    refusing.refuseWrite = true;
    ASSERT_EQ(ImportSchedule(table, refusing, client.session, {Item(0, "Встреча")}, 1, progress, report), 0);
    EXPECT_EQ(refusing.calls.size(), 3u);  // three attempts, no delete
    EXPECT_EQ(table.rows[0].index, 5);
    EXPECT_EQ(client.prompter.shown.size(), 1u);
    EXPECT_EQ(report.failed, 1);

    RecordingCommands keeping(2);
    keeping.refuseDelete = true;
    ASSERT_EQ(ImportSchedule(table, keeping, client.session, {Item(0, "Встреча")}, 1, progress, report), 0);
    ASSERT_EQ(table.rows.size(), 3u);  // old and new both on the phone, both shown
    EXPECT_EQ(table.rows[0].index, 5);
    EXPECT_EQ(table.rows[2].index, 101);
}

// Two notes of one text on different days, re-imported from the phone's own export: each
// replaces itself, and neither replaces the other or what this import just wrote.
TEST_F(ScheduleImport, SameTextOnOtherDaysIsAnotherItem) {
    ScheduleItem first = Item(3, "Позвонить");
    first.date = QDate(2026, 12, 20);
    ScheduleItem second = Item(4, "Позвонить");
    second.date = QDate(2026, 12, 27);
    table.rows = {first, second};
    RecordingCommands commands(2);
    ASSERT_EQ(ImportSchedule(table, commands, client.session, {first, second}, 1, progress, report), 0);
    EXPECT_EQ(commands.calls,
              (std::vector<std::string>{"task Позвонить", "delete 1 3", "task Позвонить", "delete 1 4"}));
    ASSERT_EQ(table.rows.size(), 2u);
    EXPECT_EQ(table.rows[0].date, QDate(2026, 12, 20));
    EXPECT_EQ(table.rows[1].date, QDate(2026, 12, 27));
    EXPECT_EQ(report.replaced, 2);

    // The same item twice in a file: the first replaces the phone's, the second is added.
    ScheduleImportReport twice;
    ASSERT_EQ(ImportSchedule(table, commands, client.session, {first, first}, 1, progress, twice), 0);
    EXPECT_EQ(twice.replaced, 1);
    EXPECT_EQ(twice.added, 1);
    EXPECT_EQ(table.rows.size(), 3u);
    // Another time of day is another item as well.
    ScheduleItem later = first;
    later.time = QTime(18, 30);
    ScheduleImportReport other;
    ASSERT_EQ(ImportSchedule(table, commands, client.session, {later}, 1, progress, other), 0);
    EXPECT_EQ(other.added, 1);
}

class AbortAfter final : public base::Progress {
  public:
    explicit AbortAfter(int items) : m_left(items) {}
    void SetLabels(const std::string&, const std::string&) override {}
    void SetBar(int, int done) override { m_done = done; }
    bool AbortRequested() override { return m_done >= m_left; }

  private:
    int m_left;
    int m_done = 0;
};

TEST_F(ScheduleImport, AbortIsReportedWithWhatWasWritten) {
    RecordingCommands commands(2);
    AbortAfter abort(1);
    ASSERT_EQ(
        ImportSchedule(table, commands, client.session, {Item(0, "Раз"), Item(0, "Два")}, 3, abort, report),
        0);
    EXPECT_TRUE(report.aborted);
    EXPECT_EQ(report.added, 1);
    EXPECT_EQ(commands.calls, (std::vector<std::string>{"task Раз"}));
}

// A kind the organizer has no place for is not written as another kind: a birthday on the older
// list (notes only) and an unknown kind anywhere are refused, counted and named; the notes around
// them go on.
TEST_F(ScheduleImport, KindsTheOrganizerCannotKeepAreRefusedAndNamed) {
    struct Case {
        int variant;
        int kind;
        bool refused;
    };
    for (const Case c : {Case{1, kScheduleBirthday, true}, Case{2, kScheduleBirthday, false},
                         Case{2, 3, true}, Case{1, 4, true}}) {
        SCOPED_TRACE(testing::Message() << c.variant << "/" << c.kind);
        VectorRows rows;
        ScheduleImportReport result;
        RecordingCommands commands(c.variant);
        ASSERT_EQ(ImportSchedule(rows, commands, client.session,
                                 {Item(0, "Мама", c.kind), Item(0, "Заметка")}, 1, progress, result),
                  0);
        EXPECT_EQ(result.failed, c.refused ? 1 : 0);
        EXPECT_EQ(result.added, c.refused ? 1 : 2);
        EXPECT_EQ(commands.calls.size(), c.refused ? 1u : 2u);
        for (const ScheduleItem& row : rows.rows) EXPECT_TRUE(row.type == kScheduleNote || !c.refused);
        DroppedValues kinds;
        for (const DroppedValue& d : result.dropped)
            if (d.field == U("kind")) kinds.push_back(d);
        ASSERT_EQ(kinds.size(), c.refused ? 1u : 0u);
        if (c.refused) {
            EXPECT_EQ(kinds[0].contact, U("Мама"));
            EXPECT_EQ(kinds[0].reason, QString::fromUtf8(kReasonKindNotKept));
        }
    }
}

// On an 8-bit handset a character outside the code page arrives as '?': the row holds the text as
// the phone keeps it, and the change is named. A line break becomes a space the same way. Texts
// the phone keeps as they are pass without a word.
TEST_F(ScheduleImport, TextsThePhoneChangesAreWrittenAsKeptAndNamed) {
    ASSERT_EQ(client.session.Model().textEncoding, phone::kEncoding8Bit);
    RecordingCommands commands(1);
    ASSERT_EQ(ImportSchedule(table, commands, client.session,
                             {Item(0, "Торт 🎂 купить"), Item(0, "первое\nвторое"), Item(0, "Как есть")}, 3,
                             progress, report),
              0);
    EXPECT_EQ(commands.calls.size(), 3u);
    ASSERT_EQ(table.rows.size(), 5u);
    EXPECT_EQ(table.rows[2].body, U("Торт ? купить"));
    EXPECT_EQ(table.rows[3].body, U("первое второе"));
    ASSERT_EQ(report.dropped.size(), 2u);
    EXPECT_EQ(report.dropped[0].contact, U("Торт 🎂 купить"));
    EXPECT_EQ(report.dropped[0].value, U("Торт ? купить"));
    EXPECT_EQ(report.dropped[0].reason, QString::fromUtf8(kReasonCodePage));
    EXPECT_EQ(report.dropped[1].reason, QString::fromUtf8(kReasonLineBreak));

    // Imported again in mode 1, each matches the item as it is stored and replaces it.
    RecordingCommands again(1);
    ScheduleImportReport second;
    ASSERT_EQ(ImportSchedule(table, again, client.session, {Item(0, "Торт 🎂 купить")}, 1, progress, second),
              0);
    EXPECT_EQ(second.replaced, 1);
    EXPECT_EQ(second.added, 0);
}

}  // namespace
}  // namespace hd::exchange
