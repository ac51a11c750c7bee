// Write-back over a scripted SIM. The free-cell search: gaps in the cells the tables know,
// confirmed on the handset, then the cells above the used count.
#include "phone/PhonebookCommands.h"
#include "phonebook/PhonebookEditing.h"
#include "support/LinkFixture.h"

#include <gtest/gtest.h>

namespace hd::test {
namespace {

class WriteBack : public LinkFixture {
protected:
    void SetUp() override {
        LinkFixture::SetUp();
        port->QueueReply("AT+CPBS=\"SM\"\r\r\nOK\r\n");
        ASSERT_EQ(phone::SelectMedia(session, phone::kMemorySim), 0);
    }
    void Cells(int memory, std::initializer_list<int> cells) {
        for (const int cell : cells) store.numbers.Append({1, "1", 0, cell, memory, 129});
    }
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
    base::ScriptedPrompter prompter;
    base::BuiltInTexts texts;
    phone::Session session{link, prompter, texts};
};

TEST_F(WriteBack, FreeCellTakesTheFirstGapOfItsMemoryWhenEmpty) {
    Cells(0, {1, 2, 5, 6});
    Cells(1, {3});  // another memory's cells do not count
    port->QueueReply(Empty(3));
    EXPECT_EQ(phonebook::FindFreeCell(store, session, 0, 5, 250), 3);
    EXPECT_EQ(Reads(), (std::vector<std::string>{"AT+CPBR=3\r"}));
}

TEST_F(WriteBack, FreeCellOccupiedGapFallsBackToTheCellsAboveTheUsedCount) {
    Cells(0, {1, 3});
    port->QueueReply(Taken(2));
    port->QueueReply(Taken(3));
    port->QueueReply(Empty(4));
    EXPECT_EQ(phonebook::FindFreeCell(store, session, 0, 2, 250), 4);
    EXPECT_EQ(Reads(), (std::vector<std::string>{"AT+CPBR=2\r", "AT+CPBR=3\r", "AT+CPBR=4\r"}));
}

TEST_F(WriteBack, FreeCellFullButOneSimGivesItsLastCell) {
    for (int cell = 1; cell <= 249; ++cell) Cells(0, {cell});
    port->QueueReply(Empty(250));
    EXPECT_EQ(phonebook::FindFreeCell(store, session, 0, 249, 250), 250);
    EXPECT_TRUE(prompter.shown.empty());
}

TEST_F(WriteBack, FreeCellNoCellOrAnErrorGivesMinusOne) {
    port->QueueReply(Taken(1));
    port->QueueReply(Taken(2));
    EXPECT_EQ(phonebook::FindFreeCell(store, session, 0, 0, 2), -1);
    EXPECT_TRUE(prompter.shown.empty());

    // An error is retried three times, 100 ms apart, then shown.
    for (int i = 0; i < 3; ++i) port->QueueReply("AT+CPBR=3\r\r\n+CME ERROR: 100\r\n");
    EXPECT_EQ(phonebook::FindFreeCell(store, session, 0, 2, 9), -1);
    EXPECT_EQ(sleeps, (std::vector<int>{100, 100}));
    EXPECT_EQ(prompter.shown.size(), 1u);
}

}  // namespace
}  // namespace hd::test

namespace hd::test {
namespace {

// Deleting contacts over a scripted generation-1 link: a number whose cell cannot be deleted
// stays with its contact, and the walk goes on with the next contact.
TEST_F(WriteBack, DeleteKeepsANumberThatCannotBeDeleted) {
    base::ScriptedPrompter yes(true);
    phone::Session session1(link, yes, texts);
    for (const int cell : {1, 2, 3}) store.numbers.Append({1, QString::number(cell), 0, cell, 0, 129});
    store.numbers.Append({2, "4", 0, 4, 0, 129});
    phonebook::Contact first;
    first.id = 1;
    first.name = "A";
    first.mobile = "3";
    store.contacts.Append(first);
    phonebook::Contact second = first;
    second.id = 2;
    second.name = "B";
    store.contacts.Append(second);

    port->QueueReply("AT+CPBS=\"SM\"\r\r\nOK\r\n");
    port->QueueReply("AT+CPBW=1\r\r\nOK\r\n");
    port->QueueReply("AT+CPBW=2\r\r\nOK\r\n");
    for (int i = 0; i < 3; ++i) port->QueueReply("AT+CPBW=3\r\r\n+CME ERROR: 100\r\n");
    port->QueueReply("AT+CPBW=4\r\r\nOK\r\n");
    base::NullProgress progress;
    EXPECT_EQ(phonebook::DeleteContacts(store, session1, {1, 2}, progress), 119);
    ASSERT_EQ(store.contacts.Count(), 1);
    EXPECT_EQ(store.contacts.At(0).id, 1);
    ASSERT_EQ(store.numbers.Count(), 1);
    EXPECT_EQ(store.numbers.At(0).index, 3);
    EXPECT_FALSE(store.numbers.FilterOn());
    ASSERT_EQ(yes.shown.size(), 2u);  // the question, then the failure
    EXPECT_EQ(yes.shown[1].icon, base::MessageIcon::Error);
}

}  // namespace
}  // namespace hd::test
