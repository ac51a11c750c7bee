// Reading one memory over a scripted link (an 8-bit model, so Latin names): a failed record
// asks OK (skip) or Cancel (stop).
#include "phonebook/PhonebookLoading.h"
#include "support/LinkFixture.h"

#include <gtest/gtest.h>

namespace hd::test {
namespace {

// The parameter is the prompter's answer: true answers OK, false Cancel.
class LoadMemoryErrors : public LinkFixture, public ::testing::WithParamInterface<bool> {};

TEST_P(LoadMemoryErrors, OkSkipsTheRecordCancelStops) {
    const bool sayOk = GetParam();
    base::ScriptedPrompter prompter(sayOk);
    base::BuiltInTexts texts;
    phone::Session session(link, prompter, texts);
    phonebook::PhonebookStore store;
    base::NullProgress progress;
    // Replies in order: select ME, a memory query reporting 3 used, cell 1, three failures for
    // cell 2, then cell 3, which is read only after OK.
    port->QueueReply("AT+CPBS=\"ME\"\r\r\nOK\r\n");
    port->QueueReply("AT+CPBS?\r\r\n+CPBS: \"ME\",3,100\r\n\r\nOK\r\n");
    port->QueueReply("AT+CPBR=1\r\r\n+CPBR: 1,\"111\",129,\"Anna\"\r\n\r\nOK\r\n");
    for (int i = 0; i < 3; ++i) port->QueueReply("AT+CPBR=2\r\r\n+CME ERROR: 100\r\n");
    port->QueueReply("AT+CPBR=3\r\r\n+CPBR: 3,\"333\",129,\"Boris\"\r\n\r\nOK\r\n");

    phone::PhonebookMemoryState state;
    state.used = 3;
    EXPECT_EQ(phonebook::LoadPhonebookMemory(store, session, phone::kMemoryPhone, state, progress), 0);
    ASSERT_EQ(prompter.shown.size(), 1u);
    EXPECT_EQ(prompter.shown[0].buttons, base::Buttons::OkCancel);
    EXPECT_EQ(sleeps, (std::vector<int>{100, 100}));  // three attempts, 100 ms apart
    // Cancel stops at the failed cell, keeping only Anna; OK skips it and reads Boris from cell 3.
    ASSERT_EQ(store.contacts.Count(), sayOk ? 2 : 1);
    EXPECT_EQ(store.contacts.At(0).name, "Anna");
    if (sayOk) {
        EXPECT_EQ(store.contacts.At(1).index, 3);
    }
}

INSTANTIATE_TEST_SUITE_P(Answers, LoadMemoryErrors, ::testing::Bool());

}  // namespace
}  // namespace hd::test
