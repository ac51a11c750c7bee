// The free-cell search: gaps in the cells the tables know, confirmed on the handset, then the
// cells above the used count.
#include "phone/PhonebookCommands.h"
#include "phonebook/PhonebookEditing.h"
#include "support/LinkFixture.h"

#include <gtest/gtest.h>

namespace hd::test {
namespace {

// SetUp selects the SIM memory, so the first recorded write is AT+CPBS; Reads() drops it and
// leaves only the cell reads FindFreeCell makes.
class FindFreeCell : public LinkFixture {
protected:
    void SetUp() override {
        LinkFixture::SetUp();
        port->QueueReply("AT+CPBS=\"SM\"\r\r\nOK\r\n");
        ASSERT_EQ(phone::SelectMedia(session, phone::kMemorySim), 0);
    }
    // Adds one number row per cell to the given memory; only memory and cell matter to the search.
    void Cells(int memory, std::initializer_list<int> cells) {
        for (const int cell : cells) store.numbers.Append({1, "1", 0, cell, memory, 129});
    }
    // The handset's answer to reading a cell: a bare OK for a free cell, a +CPBR line for an
    // occupied one.
    static std::string Empty(int cell) { return "AT+CPBR=" + std::to_string(cell) + "\r\r\nOK\r\n"; }
    static std::string Taken(int cell) {
        return "AT+CPBR=" + std::to_string(cell) + "\r\r\n+CPBR: " + std::to_string(cell) +
               ",\"1\",129,\"A\"\r\n\r\nOK\r\n";
    }
    std::vector<std::string> Reads() const {
        std::vector<std::string> reads(port->writes.begin() + 1, port->writes.end());
        return reads;
    }

    phonebook::PhonebookStore store;
    link::ScriptedPrompter prompter;
    link::BuiltInTexts texts;
    phone::Session session{link, prompter, texts};
};

// After session come memory, used count and last cell. Memory 0 knows cells 1, 2, 5 and 6, so 3 is
// the first gap; the handset reports it free and it is returned after a single read.
TEST_F(FindFreeCell, TakesTheFirstGapOfItsMemoryWhenEmpty) {
    Cells(0, {1, 2, 5, 6});
    Cells(1, {3});  // another memory's cells do not count
    port->QueueReply(Empty(3));
    EXPECT_EQ(phonebook::FindFreeCell(store, session, 0, 5, 250), 3);
    EXPECT_EQ(Reads(), (std::vector<std::string>{"AT+CPBR=3\r"}));
}

// Gap 2 is occupied, so the search moves to the cells above the used count 2: cell 3 is read even
// though the tables list it, and cell 4 is free.
TEST_F(FindFreeCell, OccupiedGapFallsBackToTheCellsAboveTheUsedCount) {
    Cells(0, {1, 3});
    port->QueueReply(Taken(2));
    port->QueueReply(Taken(3));
    port->QueueReply(Empty(4));
    EXPECT_EQ(phonebook::FindFreeCell(store, session, 0, 2, 250), 4);
    EXPECT_EQ(Reads(), (std::vector<std::string>{"AT+CPBR=2\r", "AT+CPBR=3\r", "AT+CPBR=4\r"}));
}

// With cells 1 to 249 known and 249 used, only cell 250 is read, and no message is shown.
TEST_F(FindFreeCell, FullButOneSimGivesItsLastCell) {
    for (int cell = 1; cell <= 249; ++cell) Cells(0, {cell});
    port->QueueReply(Empty(250));
    EXPECT_EQ(phonebook::FindFreeCell(store, session, 0, 249, 250), 250);
    EXPECT_TRUE(prompter.shown.empty());
}

// Used count 0 and last cell 2: cells 1 and 2 are read, both are taken, and the result is -1
// without a message.
TEST_F(FindFreeCell, NoCellOrAnErrorGivesMinusOne) {
    port->QueueReply(Taken(1));
    port->QueueReply(Taken(2));
    EXPECT_EQ(phonebook::FindFreeCell(store, session, 0, 0, 2), -1);
    EXPECT_TRUE(prompter.shown.empty());

    // An error is retried three times, 100 ms apart, then shown.
    for (int i = 0; i < 3; ++i) port->QueueReply("AT+CPBR=3\r\r\n+CME ERROR: 100\r\n");
    // With no known cells and used count 2, cell 3 is the first read, which is why all three
    // queued errors name it; two waits separate the three attempts.
    EXPECT_EQ(phonebook::FindFreeCell(store, session, 0, 2, 9), -1);
    EXPECT_EQ(sleeps, (std::vector<int>{100, 100}));
    EXPECT_EQ(prompter.shown.size(), 1u);
}

}  // namespace
}  // namespace hd::test
