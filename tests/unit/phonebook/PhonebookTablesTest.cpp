// Table rules of the phonebook: how read cells become contacts, the filters, the small table
// operations and the name lookup by number.
#include "base/ResultText.h"
#include "phonebook/PhonebookEditing.h"
#include "phonebook/PhonebookLoading.h"
#include "phonebook/PhonebookStore.h"

#include <gtest/gtest.h>

namespace hd::test {
namespace {

using phonebook::PhonebookStore;

// Builds a read cell; kind defaults to 0 and type to 129.
phone::PhonebookEntry Entry(int index, const std::string& number, const std::string& name, int kind = 0,
                            int type = 129) {
    phone::PhonebookEntry entry;
    entry.index = index;
    entry.number = number;
    entry.name = name;
    entry.kind = static_cast<std::int8_t>(kind);
    entry.numberType = static_cast<std::uint16_t>(type);
    return entry;
}

// Cell indices of every number row of one contact, in row order.
std::vector<int> Indices(const PhonebookStore& store, int id) {
    std::vector<int> out;
    for (const int row : store.numbers.RowsOf(id)) out.push_back(store.numbers.At(row).index);
    return out;
}

TEST(PhonebookLoadMerge, SameNameInOneMemoryIsOneContact) {
    PhonebookStore store;
    // Each call is its own read batch, so merging works across calls.
    phonebook::AddReadEntries(store, phone::kMemorySim, {Entry(3, "111", "Иван", 0, 145)});
    phonebook::AddReadEntries(store, phone::kMemorySim, {Entry(5, "222", "Иван")});
    phonebook::AddReadEntries(store, phone::kMemoryPhone, {Entry(1, "333", "Иван")});
    // "иван" differs from "Иван" only in case and still becomes a third contact, so name matching
    // is case-sensitive; the "Иван" in the phone memory is the second.
    phonebook::AddReadEntries(store, phone::kMemorySim, {Entry(6, "444", "иван")});

    ASSERT_EQ(store.contacts.Count(), 3);
    const auto& sim = store.contacts.At(0);
    EXPECT_EQ(sim.mediaType, phone::kMemorySim);
    // The contact keeps the first cell read, 3, as its index, and both cells stay as number rows.
    EXPECT_EQ(sim.index, 3);
    EXPECT_EQ(sim.mobile, "222");  // the last number of a kind shows
    EXPECT_EQ(sim.numFormat, 129);  // from the last cell read
    EXPECT_EQ(Indices(store, sim.id), (std::vector<int>{3, 5}));
    EXPECT_EQ(store.contacts.At(1).mediaType, phone::kMemoryPhone);
    EXPECT_EQ(store.contacts.At(2).name, "иван");
    EXPECT_NE(store.contacts.At(1).id, sim.id);
    // The three contacts got ids 1 to 3, so the next id is 4.
    EXPECT_EQ(store.nextContactId, 4);
}

TEST(PhonebookLoadMerge, MultiNumberCellFillsItsColumns) {
    PhonebookStore store;
    // Five entries of one cell: the one with an empty number and the one with kind -1 leave no
    // number row, so three rows remain, all for cell 7.
    phonebook::AddReadEntries(store, phone::kMemoryPhone,
                              {Entry(7, "+79161234567", "Пётр", 0, 145), Entry(7, "84951234567", "Пётр", 2),
                               Entry(7, "", "Пётр", 1), Entry(7, "x", "Пётр", -1),
                               Entry(7, "petr@example.ru", "Пётр", 3)});
    ASSERT_EQ(store.contacts.Count(), 1);
    const auto& contact = store.contacts.At(0);
    EXPECT_EQ(contact.mobile, "+79161234567");
    EXPECT_EQ(contact.home, "84951234567");
    EXPECT_EQ(contact.email, "petr@example.ru");
    EXPECT_TRUE(contact.work.isEmpty());
    // 145 is the type of the mobile entry, although every later entry here carries 129.
    EXPECT_EQ(contact.numFormat, 145);
    EXPECT_EQ(Indices(store, contact.id), (std::vector<int>{7, 7, 7}));
}

struct PositionCase {
    int memory;
    int index;
    int expected;
};

class InsertPositions : public ::testing::TestWithParam<PositionCase> {};

// Phone block (cells 2, 5) then SIM block (cells 1, 4).
TEST_P(InsertPositions, KeepsBlocksAndCellOrder) {
    // Rows 0 to 3 are phone cells 2 and 5, then SIM cells 1 and 4; the ids only need to differ.
    PhonebookStore store;
    int id = 1;
    for (const auto& [memory, index] : std::vector<std::pair<int, int>>{{1, 2}, {1, 5}, {0, 1}, {0, 4}}) {
        phonebook::Contact contact;
        contact.id = id++;
        contact.mediaType = memory;
        contact.index = index;
        store.contacts.Append(contact);
    }
    EXPECT_EQ(store.contacts.InsertPosition(GetParam().memory, GetParam().index), GetParam().expected);
}

// A phone cell 1 goes before cell 2 (0), cell 3 between the phone rows (1), cell 9 at the end of
// the phone block (2); a SIM cell 0 starts the SIM block (2), cell 2 sits between SIM cells 1 and
// 4 (3), and cell 9 is appended (4).
INSTANTIATE_TEST_SUITE_P(Cases, InsertPositions,
                         ::testing::Values(PositionCase{1, 1, 0}, PositionCase{1, 3, 1}, PositionCase{1, 9, 2},
                                           PositionCase{0, 0, 2}, PositionCase{0, 2, 3}, PositionCase{0, 9, 4}));

class PhonebookTableOps : public ::testing::Test {
protected:
    // Анна's two phone cells merge into row 0, Борис is row 1 and Вера in the SIM is row 2, with
    // four number rows in all.
    void SetUp() override {
        phonebook::AddReadEntries(store, 1, {Entry(1, "101", "Анна")});
        phonebook::AddReadEntries(store, 1, {Entry(2, "102", "Анна")});
        phonebook::AddReadEntries(store, 1, {Entry(3, "+79161112233", "Борис")});
        phonebook::AddReadEntries(store, 0, {Entry(1, "201", "Вера")});
        // Cleared so that each test sees only what its own operation sets.
        store.phonebookModified = false;
    }
    PhonebookStore store;
};

TEST_F(PhonebookTableOps, ContactFilterKeepsTheCurrentContact) {
    store.contacts.SetCurrent(1);  // Борис, phone
    // Showing only the phone contacts keeps Борис current, because he is among them.
    store.contacts.SetPhonebookFilter(true, 1);
    EXPECT_EQ(store.contacts.Current(), 1);
    EXPECT_EQ(store.contacts.VisibleRows(), (std::vector<int>{0, 1}));
    store.contacts.SetPhonebookFilter(true, 0);
    EXPECT_EQ(store.contacts.Current(), 2);  // Борис is hidden: the first SIM contact
    store.contacts.SetPhonebookFilter(false, 0);
    EXPECT_EQ(store.contacts.VisibleRows().size(), 3u);
    EXPECT_EQ(store.contacts.Current(), 2);
}

// RemoveNumber takes a memory and a cell; the number filter is on for Анна before the removals.
TEST_F(PhonebookTableOps, RemoveNumberTakesTheContactWithItsLastNumber) {
    const int anna = store.contacts.At(0).id;
    store.numbers.SetNumbersFilter(true, anna);
    // Removing cell 1 leaves Анна her cell 2, so she stays at row 0.
    phonebook::RemoveNumber(store, 1, 1);
    EXPECT_EQ(store.contacts.FindById(anna), 0);
    EXPECT_TRUE(store.phonebookModified);
    phonebook::RemoveNumber(store, 0, 2);  // no such cell: nothing happens
    EXPECT_EQ(store.numbers.Count(), 3);
    // Her last cell goes and the contact goes with it, leaving 2 of the 4 number rows.
    phonebook::RemoveNumber(store, 1, 2);
    EXPECT_EQ(store.contacts.FindById(anna), -1);
    EXPECT_EQ(store.numbers.Count(), 2);
    EXPECT_TRUE(store.numbers.FilterOn());  // filters are put back
    EXPECT_EQ(store.numbers.FilterId(), anna);
}

// After Close the table holds no rows, and RemoveContact and SetContactIndex change nothing, not
// even reopening it.
TEST_F(PhonebookTableOps, ClosedTablesAreLeftAlone) {
    store.contacts.Close();
    phonebook::RemoveContact(store, 1);
    phonebook::SetContactIndex(store, 1, 9);
    EXPECT_EQ(store.contacts.Count(), 0);
    EXPECT_FALSE(store.contacts.IsOpen());
}

struct LookupCase {
    const char* what;
    const char* with;
    const char* number;
    const char* name;  // nullptr: not found
};

class LookupNames : public PhonebookTableOps, public ::testing::WithParamInterface<LookupCase> {};

TEST_P(LookupNames, ExactThenPrefixReplaced) {
    // Галина is stored in the national form, so an international number can reach her only through
    // the prefix replacement.
    phonebook::AddReadEntries(store, 0, {Entry(2, "89035556677", "Галина")});
    store.searchPrefixWhat = GetParam().what;
    store.searchPrefixWith = GetParam().with;
    // Seeded so that a failed lookup is seen to leave the name untouched.
    QString name = "unchanged";
    const bool found = phonebook::LookupNameByNumber(store, QString::fromUtf8(GetParam().number), name);
    EXPECT_EQ(found, GetParam().name != nullptr);
    EXPECT_EQ(name, GetParam().name != nullptr ? QString::fromUtf8(GetParam().name) : QString("unchanged"));
}

// An exact match is tried before a leading "+7" is replaced with "8": "+79161112233" finds Борис
// as stored, while "+79035556677" finds Галина only after the swap; "1011" shows the whole number
// must match, not just its start.
INSTANTIATE_TEST_SUITE_P(
    Cases, LookupNames,
    ::testing::Values(LookupCase{"+7", "8", "101", "Анна"}, LookupCase{"+7", "8", "102", "Анна"},
                      LookupCase{"+7", "8", "+79161112233", "Борис"},
                      LookupCase{"+7", "8", " +79035556677 ", "Галина"},  // trimmed, prefix replaced
                      LookupCase{"+7", "8", "89161112233", nullptr},      // the reverse is not tried
                      LookupCase{"", "8", "+79035556677", nullptr},       // no prefix: exact only
                      LookupCase{"+7", "8", "1011", nullptr}));

// Records each notification as a letter, uppercase for a begin and lowercase for its end, with the
// row number after begin and change events.
class RecordingObserver final : public phonebook::TableObserver {
public:
    void BeginReset() override { events += "R"; }
    void EndReset() override { events += "r"; }
    void BeginInsert(int row) override { events += "I" + std::to_string(row); }
    void EndInsert() override { events += "i"; }
    void BeginRemove(int row) override { events += "D" + std::to_string(row); }
    void EndRemove() override { events += "d"; }
    void RowChanged(int row) override { events += "C" + std::to_string(row); }
    std::string events;
};

TEST_F(PhonebookTableOps, ObserversSeeRowChangesOrOneResetWhenFrozen) {
    RecordingObserver observer;
    store.contacts.AddObserver(&observer);
    // Вера already holds SIM cell 1, so cell 2 merges into her row 2 (C2); Глеб is a new SIM
    // contact appended at row 3 (I3 i), and removing Анна deletes row 0 (D0 d).
    phonebook::AddReadEntries(store, 0, {Entry(2, "202", "Вера")});  // merged: a change
    phonebook::AddReadEntries(store, 0, {Entry(3, "203", "Глеб")});
    phonebook::RemoveContact(store, store.contacts.At(0).id);
    EXPECT_EQ(observer.events, "C2I3iD0d");
    observer.events.clear();
    // While the table is frozen, the add and the clear send no row events; the observer gets a
    // single reset pair in their place.
    store.contacts.Freeze();
    phonebook::AddReadEntries(store, 0, {Entry(4, "204", "Дина")});
    store.ClearTables();
    store.contacts.Unfreeze();
    EXPECT_EQ(observer.events, "Rr");
    // The store outlives this local observer, so the observer is detached before the test ends.
    store.contacts.RemoveObserver(&observer);
}

}  // namespace
}  // namespace hd::test

namespace hd::test {
namespace {

// No link is opened, so the session is not connected. The unsaved changes to a file-based
// phonebook bring the save offer first, answered No; the load is then refused with kNoPhone and an
// error message, and the tables and the file flag stay as they were.
TEST(PhonebookLoadGuards, NotConnectedOffersTheSaveThenRefusesLeavingTheTables) {
    PhonebookStore store;
    phonebook::AddReadEntries(store, 1, {Entry(1, "101", "Анна")});
    store.phonebookFromFile = true;
    store.phonebookModified = true;
    link::ExchangeLog log("", "1.0");
    link::Link link(log);
    base::ScriptedPrompter prompter;  // answers No
    base::BuiltInTexts texts;
    phone::Session session(link, prompter, texts);
    base::NullProgress progress;
    EXPECT_EQ(phonebook::LoadPhonebookFromPhone(store, session, progress), base::rc::kNoPhone);
    ASSERT_EQ(prompter.shown.size(), 2u);
    EXPECT_EQ(prompter.shown[0].text, "Сохранить внесенные изменения?");
    EXPECT_EQ(prompter.shown[1].text, base::TextNotConnected(texts));
    EXPECT_EQ(prompter.shown[1].icon, base::MessageIcon::Error);
    EXPECT_EQ(store.contacts.Count(), 1);
    EXPECT_TRUE(store.phonebookFromFile);
}

// Upper and lower case cover Cyrillic letters including ё. Capitalising starts each word and each
// part after a hyphen, lowers the rest, and keeps the double space and the period.
TEST(PhonebookLetterCase, ChangesAndReverts) {
    EXPECT_EQ(phonebook::UpperCaseName("Пётр ivanov"), "ПЁТР IVANOV");
    EXPECT_EQ(phonebook::LowerCaseName("ПЁТР Ivanov"), "пётр ivanov");
    EXPECT_EQ(phonebook::CapitaliseWords("пётр иВАНОВ-сидоров  jr."), "Пётр Иванов-Сидоров  Jr.");
}

}  // namespace
}  // namespace hd::test
