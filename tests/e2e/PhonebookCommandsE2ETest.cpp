// The phonebook commands through the real serial code against the simulator, per cell layout.
#include "phone/IdentifyCommands.h"
#include "phone/PhonebookCommands.h"
#include "support/SimProcess.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>

namespace hd::test {
namespace {

// The model name is passed to the simulator, and the generation is the one IdentifyHandset must
// then report for that model.
struct LayoutCase {
    const char* model;
    int generation;
};
// Makes gtest print the model name for the parameter instead of a raw byte dump.
void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.model; }

class PhonebookOverPty : public ::testing::TestWithParam<LayoutCase> {
protected:
    // Writes one data file per model into the temp directory. It holds a SIM cell at index 2, and
    // a phone cell at index 1 carrying a dialling number plus a kind-3 e-mail.
    void SetUp() override {
        m_data = std::filesystem::temp_directory_path() /
                 ("hd_pb_e2e_" + std::string(GetParam().model) + ".json");
        nlohmann::json data = {
            {"phonebook",
             {{"SM", {{"size", 50}, {"textLength", 14}, {"cells", {{{"index", 2}, {"name", "Пётр"}, {"number", "+79031112233"}, {"type", 145}}}}}},
              {"ME",
               {{"size", 300},
                {"textLength", 30},
                {"cells",
                 {{{"index", 1},
                   {"name", "Анна Иванова"},
                   {"numbers", {{{"kind", 0}, {"number", "+79161234567"}, {"type", 145}}, {{"kind", 3}, {"number", "anna@mail.ru"}}}}}}}}}}}};
        std::ofstream(m_data) << data.dump();
        // The simulator must be running before the link can open the pty path it reports.
        m_sim = std::make_unique<SimProcess>(std::vector<std::string>{"--model", GetParam().model, "--data", m_data.string()});
        ASSERT_TRUE(m_sim->Started());
        link.State().comDelay = 0;  // the cell scans below walk hundreds of empty cells
        ASSERT_EQ(link.OpenLink(m_sim->Path(), 115200), 0);
        // Identification sets session.handsetGeneration, which Read and the write branches in the
        // tests rely on.
        ASSERT_EQ(phone::IdentifyHandset(session), 0);
        ASSERT_EQ(session.handsetGeneration, GetParam().generation);
    }
    // Closes the link before the data file is removed. The simulator process goes away when m_sim
    // is destroyed along with the fixture.
    void TearDown() override {
        link.CloseLink();
        std::filesystem::remove(m_data);
    }

    // Reads the first occupied cell at or after `start` the way the loader does for this memory.
    int Read(int memory, int start, std::vector<phone::PhonebookEntry>& list) {
        // Generation-2 phone memory is read with GetEntryInfo1, which takes the limits from
        // phonebookInfo[1]. Those must therefore be filled by GetMediaInfo beforehand.
        if (memory == phone::kMemoryPhone && session.handsetGeneration == 2) {
            return phone::GetEntryInfo1(session, start, list, session.phonebookInfo[1].maxNumberLength,
                                        session.phonebookInfo[1].maxTextLength);
        }
        return phone::GetEntryInfo(session, start, list);
    }

    // Members are built in declaration order. The session holds the link, prompter and texts, so
    // those must come before it.
    link::ExchangeLog log{"", "1.0.0.0"};
    link::Link link{log};
    base::ScriptedPrompter prompter;
    base::BuiltInTexts texts;
    phone::Session session{link, prompter, texts};

private:
    std::filesystem::path m_data;
    std::unique_ptr<SimProcess> m_sim;
};

// For each memory the order is select, read media info, then read state. The single seeded cell
// gives used = 1, and total must equal lastIndex, which is 50 for SM and 300 for ME from the data
// sizes.
TEST_P(PhonebookOverPty, MemoriesReportTheirSizeAndFilling) {
    for (int memory : {phone::kMemoryPhone, phone::kMemorySim}) {
        ASSERT_EQ(phone::SelectMedia(session, memory), 0);
        phone::PhonebookMemoryInfo info;
        ASSERT_EQ(phone::GetMediaInfo(session, info), 0);
        phone::PhonebookMemoryState state;
        ASSERT_EQ(phone::GetSelectedMediaState(session, state), 0);
        EXPECT_EQ(state.memory, memory == phone::kMemorySim ? "SM" : "ME");
        EXPECT_EQ(state.used, 1);
        EXPECT_EQ(info.lastIndex, memory == phone::kMemorySim ? 50 : 300);
        EXPECT_EQ(state.total, info.lastIndex);
    }
}

TEST_P(PhonebookOverPty, ReadWriteAndDeleteCellsWithCyrillicNames) {
    ASSERT_EQ(phone::SelectMedia(session, phone::kMemoryPhone), 0);
    // Fills session.phonebookInfo[1], which Read passes to GetEntryInfo1 on generation-2 handsets.
    ASSERT_EQ(phone::GetMediaInfo(session, session.phonebookInfo[1]), 0);
    std::vector<phone::PhonebookEntry> list;
    ASSERT_EQ(Read(phone::kMemoryPhone, 1, list), 0);
    ASSERT_FALSE(list.empty());
    EXPECT_EQ(list[0].name, "Анна Иванова");
    EXPECT_EQ(list[0].number, "+79161234567");
    EXPECT_EQ(list[0].numberType, 145);

    // Both entries target cell 7 under the same name. The second, "8123" with type 129, is the one
    // the generation-2 check expects back as kind 2.
    std::vector<phone::PhonebookEntry> contact = {{7, "+74951234567", 145, "Сергей", 0}, {7, "8123", 129, "Сергей", 2}};
    const int written = session.handsetGeneration == 2
                            ? phone::SetEntryInfo1(session, phone::kMemoryPhone, 7, contact)
                            : phone::SetEntryInfo(session, phone::kMemoryPhone, 7, contact);
    ASSERT_EQ(written, 0);
    // IsEntryEmpty gives -1 for an occupied cell and 0 for an empty one, as this check and the one
    // after the delete show.
    EXPECT_EQ(phone::IsEntryEmpty(session, 7), -1);
    // Starting at 2 skips Анна in cell 1, so the first occupied cell found is 7.
    ASSERT_EQ(Read(phone::kMemoryPhone, 2, list), 0);
    EXPECT_EQ(list[0].index, 7);
    EXPECT_EQ(list[0].name, "Сергей");
    EXPECT_EQ(list[0].number, "+74951234567");
    // Only the generation-2 read returns both numbers of the cell; generation 1 is checked on the
    // first number only.
    if (session.handsetGeneration == 2) {
        ASSERT_GE(list.size(), 2u);
        EXPECT_EQ(list[1].kind, 2);
        EXPECT_EQ(list[1].number, "8123");
    }
    ASSERT_EQ(phone::DeleteEntry(session, 7), 0);
    EXPECT_EQ(phone::IsEntryEmpty(session, 7), 0);
    // Past the last cell the handset answers "invalid index".
    EXPECT_EQ(Read(phone::kMemoryPhone, 2, list), 40);
}

TEST_P(PhonebookOverPty, SimCellsHoldOneNumber) {
    ASSERT_EQ(phone::SelectMedia(session, phone::kMemorySim), 0);
    std::vector<phone::PhonebookEntry> list;
    // A scan from cell 1 lands on cell 2, the only occupied SIM cell.
    ASSERT_EQ(phone::GetEntryInfo(session, 1, list), 0);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].index, 2);
    EXPECT_EQ(list[0].name, "Пётр");
    // This SIM answers without the kind field; the phone memory's flag is its own.
    EXPECT_FALSE(session.numberTypesSupported[phone::kMemorySim]);
    EXPECT_TRUE(session.numberTypesSupported[phone::kMemoryPhone]);
    std::vector<phone::PhonebookEntry> entry = {{3, "112", 129, "Очень длинное имя", 0}};
    // Longer than the SIM's 14-byte text limit in the handset's encoding.
    EXPECT_EQ(phone::SetEntryInfo(session, phone::kMemorySim, 3, entry), 43);
    entry[0].name = "Ок";
    ASSERT_EQ(phone::SetEntryInfo(session, phone::kMemorySim, 3, entry), 0);
    ASSERT_EQ(phone::GetEntryInfo(session, 3, list), 0);
    EXPECT_EQ(list[0].name, "Ок");
}

// Covers one generation-1 layout and two generation-2 layouts.
INSTANTIATE_TEST_SUITE_P(Layouts, PhonebookOverPty,
                         ::testing::Values(LayoutCase{"SGH-C100", 1}, LayoutCase{"SGH-E700", 2},
                                           LayoutCase{"SGH-A800", 2}));

}  // namespace
}  // namespace hd::test
