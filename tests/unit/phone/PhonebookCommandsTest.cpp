#include "phone/PhonebookCommands.h"
#include "support/LinkFixture.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <unistd.h>

namespace hd::test {
namespace {

using phone::PhonebookEntry;

// --- Answer parsers -------------------------------------------------------------------------

struct EntryCase {
    const char* label;
    const char* answer;
    int variant;
    int result;
    int index;
    const char* number;
    int type;
    const char* name;
    int kind;
    bool hasKind;
};
void PrintTo(const EntryCase& c, std::ostream* os) { *os << c.label; }

class ClassicAnswers : public ::testing::TestWithParam<EntryCase> {};

TEST_P(ClassicAnswers, Parse) {
    const auto& c = GetParam();
    phone::RawEntry raw;
    int step = 0;
    ASSERT_EQ(phone::ParseEntry(c.answer, c.variant, raw, step), c.result);
    if (c.result != 0) return;
    EXPECT_EQ(raw.entry.index, c.index);
    EXPECT_EQ(raw.entry.number, c.number);
    EXPECT_EQ(raw.entry.numberType, c.type);
    EXPECT_EQ(raw.entry.name, c.name);
    EXPECT_EQ(raw.entry.kind, c.kind);
    EXPECT_EQ(raw.hasKind, c.hasKind);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ClassicAnswers,
    ::testing::Values(
        EntryCase{"with kind", "AT+CPBR=3\r\r\n+CPBR: 3,\"+7916\",145,\"Ivan\",2\r\n\r\nOK\r", 1, 0, 3, "+7916", 145,
                  "Ivan", 2, true},
        EntryCase{"without kind", "\r\n+CPBR: 7,\"8495\",129,\"Petr\"\r\n\r\nOK\r", 1, 0, 7, "8495", 129, "Petr", 0,
                  false},
        EntryCase{"blanks around the name", "+CPBR: 1,\"1\",129,\"  Anna  \",0\r\nOK\r", 1, 0, 1, "1", 129, "  Anna",
                  0, true},
        EntryCase{"leading blanks of the first text", "+CPBR: 1,\"  Anna\",129,\"55\",0\r\nOK\r", 2, 0, 1, "55", 129,
                  "Anna", 0, true},
        EntryCase{"name first, cut at 255", "+CPBR: 2,\"Ol\xffga\",129,\"55\"\r\nOK\r", 2, 0, 2, "55", 129, "Ol", 0,
                  false},
        EntryCase{"quote in the name", "+CPBR: 4,\"1\",129,\"A\"B\"\r\nOK\r", 1, 0, 4, "1", 129, "A\"B", 0, false},
        EntryCase{"empty cell", "AT+CPBR=3\r\r\nOK\r", 1, phone::kCellEmpty, 0, "", 0, "", 0, false},
        EntryCase{"no texts", "+CPBR: 3\r\nOK\r", 1, 7, 0, "", 0, "", 0, false},
        EntryCase{"unterminated first text", "+CPBR: 3,\"123\r\nOK\r", 1, 7, 0, "", 0, "", 0, false}));

TEST(ClassicAnswers, TextsAreBoundedTo99Bytes) {
    const std::string longNumber(300, '1');
    phone::RawEntry raw;
    int step = 0;
    ASSERT_EQ(phone::ParseEntry("+CPBR: 1,\"" + longNumber + "\",129,\"N\"\r\nOK\r", 1, raw, step), 0);
    EXPECT_EQ(raw.entry.number.size(), 99u);
}

TEST(MultiNumberAnswers, LayoutOneKeepsSevenSlotsWithTheNameOfSlotZero) {
    std::vector<PhonebookEntry> list;
    std::string answer =
        "\r\n+CPBR: 5,\"+7916\",145,\"Ivan  \",\"8495\",129,\"\",255,\"\",255,\"\",255,\"a@b.ru\",\"www\"\r\n\r\nOK\r";
    // Zero bytes pad the name: they count as blanks.
    const auto pad = answer.find("Ivan  ") + 4;
    answer[pad] = answer[pad + 1] = '\0';
    ASSERT_EQ(phone::ParseEntry1(answer, 1, 40, 30, list), 0);
    ASSERT_EQ(list.size(), 7u);
    const int kinds[] = {0, 2, 1, 4, 5, 3, 6};
    for (std::size_t i = 0; i < list.size(); ++i) {
        EXPECT_EQ(list[i].kind, kinds[i]);
        EXPECT_EQ(list[i].index, 5);
        EXPECT_EQ(list[i].name, "Ivan");
    }
    EXPECT_EQ(list[0].number, "+7916");
    EXPECT_EQ(list[0].numberType, 145);
    EXPECT_EQ(list[1].number, "8495");
    EXPECT_EQ(list[5].number, "a@b.ru");
    // The web address closes the line; it used to be dropped, and every rewrite then erased it.
    EXPECT_EQ(list[6].number, "www");
    EXPECT_EQ(list[6].numberType, 255);
}

TEST(MultiNumberAnswers, LayoutOneBlankWebAddressIsEmpty) {
    // An empty web address goes to this layout as a single blank; it comes back as nothing.
    std::vector<PhonebookEntry> list;
    ASSERT_EQ(phone::ParseEntry1("+CPBR: 2,\"1\",129,\"N\",\"\",255,\"\",255,\"\",255,\"\",255,\"\",\" \"\r\nOK\r", 1,
                                 40, 30, list),
              0);
    ASSERT_EQ(list.size(), 7u);
    EXPECT_EQ(list[6].number, "");
    // A line cut before the web address is malformed, not a cell without one.
    EXPECT_EQ(phone::ParseEntry1("+CPBR: 2,\"1\",129,\"N\",\"\",255,\"\",255,\"\",255,\"\",255,\"\",\r\nOK\r", 1, 40,
                                 30, list),
              7);    // A double quote inside the web address (the handset's own editor took it) would end it
    // early: the cell is malformed, not one with a shorter or no address.
    EXPECT_EQ(phone::ParseEntry1("+CPBR: 2,\"1\",129,\"N\",\"\",255,\"\",255,\"\",255,\"\",255,\"\",\"\"\"\"\r\nOK\r", 1,
                                 40, 30, list),
              7);
    ASSERT_EQ(phone::ParseEntry1("+CPBR: 2,\"N\",129,\"1\",255,\"\",255,\"\",255,\"\",255,\"\",\"\",\"a\"\r\nOK\r", 2, 40,
                                 30, list),
              0);
    EXPECT_EQ(list.back().number, "a");
    EXPECT_EQ(phone::ParseEntry1("+CPBR: 2,\"N\",129,\"1\",255,\"\",255,\"\",255,\"\",255,\"\",\"\",\"a\"b\"\r\nOK\r", 2, 40,
                                 30, list),
              7);
}

TEST(MultiNumberAnswers, LayoutTwoKeepsAllSevenSlots) {
    std::vector<PhonebookEntry> list;
    const std::string answer =
        "+CPBR: 9,\"Olga\",145,\"+7903123\",129,\"111\",255,\"\",255,\"\",255,\"\",\"o@x.ru\",\"site.ru\"\r\nOK\r";
    ASSERT_EQ(phone::ParseEntry1(answer, 2, 4, 30, list), 0);
    ASSERT_EQ(list.size(), 7u);
    EXPECT_EQ(list[0].number, "+790");  // cut at the maximum number length
    EXPECT_EQ(list[1].number, "111");
    EXPECT_EQ(list[1].numberType, 129);
    EXPECT_EQ(list[5].number, "o@x.ru");
    EXPECT_EQ(list[5].numberType, 255);
    EXPECT_EQ(list[6].number, "site.ru");
    EXPECT_EQ(list[6].name, "Olga");
}

TEST(MultiNumberAnswers, MalformedAndEmpty) {
    std::vector<PhonebookEntry> list;
    EXPECT_EQ(phone::ParseEntry1("+CPBR: 9,\"Olga\",145\r\nOK\r", 2, 40, 30, list), 7);
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(phone::ParseEntry1("\r\nOK\r", 1, 40, 30, list), phone::kCellEmpty);
}

TEST(MemoryAnswers, InfoAndState) {
    phone::PhonebookMemoryInfo info;
    ASSERT_EQ(phone::ParseMediaInfo("+CPBR: (1-250),0,0\r\nOK\r", info), 0);
    EXPECT_EQ(info.firstIndex, 1);
    EXPECT_EQ(info.lastIndex, 250);
    EXPECT_EQ(info.maxNumberLength, 40);
    EXPECT_EQ(info.maxTextLength, 20);
    ASSERT_EQ(phone::ParseMediaInfo("+CPBR: 500,32,18\r\nOK\r", info), 0);
    EXPECT_EQ(info.firstIndex, 1);
    EXPECT_EQ(info.lastIndex, 500);
    EXPECT_EQ(info.maxNumberLength, 32);
    EXPECT_EQ(info.maxTextLength, 18);
    EXPECT_EQ(phone::ParseMediaInfo("+CPBR: (1-250)\r\nOK\r", info), 7);

    phone::PhonebookMemoryState state;
    ASSERT_EQ(phone::ParseMemoryState("+CPBS: \"SM\",12,250\r\nOK\r", state), 0);
    EXPECT_EQ(state.memory, "SM");
    EXPECT_EQ(state.used, 12);
    EXPECT_EQ(state.total, 250);
    EXPECT_EQ(phone::ParseMemoryState("+CPBS: \"SM\"\r\nOK\r", state), 7);
}

// --- Commands on the scripted link ------------------------------------------------------------

class PhonebookCommands : public LinkFixture {
protected:
    void UseModel(int row, int generation) {
        session.handsetModel = row;
        session.handsetGeneration = generation;
    }
    void Select() {
        port->QueueReply("AT+CPBS=\"ME\"\r\r\nOK\r\n");
        ASSERT_EQ(phone::SelectMedia(session, phone::kMemoryPhone), 0);
    }
    base::ScriptedPrompter prompter;
    base::BuiltInTexts texts;
    phone::Session session{link, prompter, texts};
};

TEST_F(PhonebookCommands, NeedASelectedMemory) {
    std::vector<PhonebookEntry> list;
    EXPECT_EQ(phone::GetEntryInfo(session, 1, list), 6);
    EXPECT_EQ(phone::DeleteEntry(session, 1), 6);
    port->QueueReply("AT+CPBS=\"SM\"\r\r\n+CME ERROR: 10\r\n");
    EXPECT_EQ(phone::SelectMedia(session, phone::kMemorySim), 29);
    EXPECT_FALSE(link.memorySelected);
    EXPECT_EQ(phone::SelectMedia(session, 2), 8);
}

// A write goes only to the memory it names: after the SIM's selection failed the phone memory
// is still selected on the handset, and a SIM write must not land there.
TEST_F(PhonebookCommands, WritesNeedTheirOwnMemorySelected) {
    UseModel(1, 1);
    Select();
    port->QueueReply("AT+CPBS=\"SM\"\r\r\nERROR\r\n");
    EXPECT_NE(phone::SelectMedia(session, phone::kMemorySim), 0);
    std::vector<PhonebookEntry> list(1);
    list[0] = {1, "+7916", 145, "Ivan", 0};
    const auto sent = port->writes.size();
    EXPECT_EQ(phone::SetEntryInfo(session, phone::kMemorySim, 1, list), 6);
    EXPECT_EQ(phone::SetEntryInfo1(session, phone::kMemorySim, 1, list), 6);
    // Not even the memory that was selected before: the failed attempt may have switched it.
    EXPECT_EQ(phone::SetEntryInfo(session, phone::kMemoryPhone, 1, list), 6);
    EXPECT_EQ(port->writes.size(), sent);
}

TEST_F(PhonebookCommands, GetEntryInfoSkipsEmptyCellsAndEndsWithInvalidIndex) {
    UseModel(1, 1);
    Select();
    port->QueueReply("AT+CPBR=1\r\r\nOK\r\n");
    port->QueueReply("AT+CPBR=2\r\r\n+CPBR: 2,\"+7916\",145,\"\xC8\xE2\xE0\xED\"\r\n\r\nOK\r\n");
    std::vector<PhonebookEntry> list;
    ASSERT_EQ(phone::GetEntryInfo(session, 1, list), 0);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].index, 2);
    EXPECT_EQ(list[0].name, "Иван");  // the 8-bit handset's name through the code page
    EXPECT_FALSE(session.numberTypesSupported[phone::kMemoryPhone]);

    port->QueueReply("AT+CPBR=3\r\r\n+CME ERROR: 21\r\n");
    EXPECT_EQ(phone::GetEntryInfo(session, 3, list), 40);
    EXPECT_TRUE(list.empty());
}

struct WriteCase {
    const char* label;
    int row;
    bool numberTypes;
    const char* name;
    int kind;
    const char* command;
};
void PrintTo(const WriteCase& c, std::ostream* os) { *os << c.label; }

class ClassicWrites : public PhonebookCommands, public ::testing::WithParamInterface<WriteCase> {};

TEST_P(ClassicWrites, SendTheFormOfTheModelAndFlag) {
    const auto& c = GetParam();
    UseModel(c.row, 1);
    Select();
    session.numberTypesSupported[phone::kMemoryPhone] = c.numberTypes;
    session.phonebookInfo[1].maxTextLength = 10;
    std::vector<PhonebookEntry> list(1);
    list[0].number = "+7916";
    list[0].numberType = 145;
    list[0].name = c.name;
    list[0].kind = static_cast<std::int8_t>(c.kind);
    port->QueueReply(std::string(c.command) + "\r\nOK\r\n");
    EXPECT_EQ(phone::SetEntryInfo(session, phone::kMemoryPhone, 4, list), 0);
    EXPECT_EQ(port->writes.back(), c.command);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ClassicWrites,
    ::testing::Values(
        WriteCase{"kinds", 1, true, "Ivan", 2, "AT+CPBW=4,\"+7916\",145,\"Ivan\",2\r"},
        WriteCase{"fixed one", 1, false, "Ivan", 0, "AT+CPBW=4,1,\"+7916\",145,\"Ivan\"\r"},
        WriteCase{"name first", 9, true, "Ivan", 0, "AT+CPBW=4,\"Ivan\",145,\"+7916\",0\r"},
        WriteCase{"8-bit name", 1, true, "Иван", 0, "AT+CPBW=4,\"+7916\",145,\"\xC8\xE2\xE0\xED\",0\r"},
        // A UTF-8 handset that asks for the fitting rule: at most 10 bytes.
        WriteCase{"fitted", 21, true, "Александр Ив", 0, "AT+CPBW=4,\"+7916\",145,\"Алекс\",0\r"}));

// A quote or a line end in a text would come back changed (the command cannot carry them): the
// write is refused before anything is sent, so the tables never hold what the phone does not.
TEST_F(PhonebookCommands, QuotesAndLineEndsAreRefusedBeforeWriting) {
    UseModel(4, 2);
    Select();
    const auto sent = port->writes.size();
    std::vector<PhonebookEntry> list(1);
    list[0] = {4, "+7916", 145, "A\"B", 0};
    EXPECT_EQ(phone::SetEntryInfo(session, phone::kMemoryPhone, 4, list), phone::kUnreadableText);
    list[0].name = "A\rAT+CPBW=1";
    EXPECT_EQ(phone::SetEntryInfo1(session, phone::kMemoryPhone, 4, list), phone::kUnreadableText);
    list[0].name = "Ivan";
    list.push_back({4, "say \"hi\"@x.ru", 255, "Ivan", 3});
    EXPECT_EQ(phone::SetEntryInfo1(session, phone::kMemoryPhone, 4, list), phone::kUnreadableText);
    EXPECT_EQ(port->writes.size(), sent);
    EXPECT_EQ(phone::UnreadableCharacter(session, phone::kMemoryPhone, "ООО \"Ромашка\"", true), "\"");
    // The command text itself still never carries them.
    EXPECT_EQ(phone::QuotedText("A\"B\r\n"), "A'B");
}

TEST_F(PhonebookCommands, SetEntryInfo1FillsSlotsByKind) {
    UseModel(4, 2);
    Select();
    std::vector<PhonebookEntry> list(3);
    list[0] = {7, "+7916", 145, "Ivan", 0};
    list[1] = {7, "8495", 129, "Ivan", 2};
    list[2] = {7, "i@x.ru", 255, "Ivan", 3};
    const std::string command =
        "AT+CPBW=7,\"+7916\",145,\"Ivan\",\"8495\",129,\"\",255,\"\",255,\"\",255,\"i@x.ru\",\" \"\r";
    port->QueueReply(command + "\r\nOK\r\n");
    EXPECT_EQ(phone::SetEntryInfo1(session, phone::kMemoryPhone, 7, list), 0);
    EXPECT_EQ(port->writes.back(), command);
    EXPECT_EQ(port->readTimeoutMs, 1000);  // restored after the long wait

    UseModel(9, 2);
    const std::string nameFirst =
        "AT+CPBW=7,\"Ivan\",145,\"+7916\",129,\"8495\",255,\"\",255,\"\",255,\"\",\"i@x.ru\",\"\"\r";
    port->QueueReply(nameFirst + "\r\n+CME ERROR: 20\r\n");
    EXPECT_EQ(phone::SetEntryInfo1(session, phone::kMemoryPhone, 7, list), 39);
    EXPECT_EQ(port->writes.back(), nameFirst);
}

struct UnreadableCase {
    const char* label;
    int row;
    int generation;
    int memory;
    bool isName;
    const char* text;
    const char* character;
};
void PrintTo(const UnreadableCase& c, std::ostream* os) { *os << c.label; }

class UnreadableTexts : public PhonebookCommands, public ::testing::WithParamInterface<UnreadableCase> {};

// A text that would not read back as written is refused before anything goes to the handset.
TEST_P(UnreadableTexts, AreFoundAndNeverWritten) {
    const auto& c = GetParam();
    UseModel(c.row, c.generation);
    EXPECT_EQ(phone::UnreadableCharacter(session, c.memory, c.text, c.isName), c.character);
    if (*c.character == 0 || !c.isName) return;
    port->QueueReply(c.memory == phone::kMemorySim ? "AT+CPBS=\"SM\"\r\r\nOK\r\n" : "AT+CPBS=\"ME\"\r\r\nOK\r\n");
    ASSERT_EQ(phone::SelectMedia(session, c.memory), 0);
    const auto writes = port->writes.size();
    std::vector<PhonebookEntry> list{{4, "+7916", 145, c.text, 0}};
    const bool multi = c.generation == 2 && c.memory == phone::kMemoryPhone;
    EXPECT_EQ(multi ? phone::SetEntryInfo1(session, c.memory, 4, list) : phone::SetEntryInfo(session, c.memory, 4, list),
              phone::kUnreadableText);
    EXPECT_EQ(port->writes.size(), writes);
}

INSTANTIATE_TEST_SUITE_P(
    Table, UnreadableTexts,
    ::testing::Values(
        UnreadableCase{"8-bit: Latin letter outside the code page", 1, 1, 1, true, "Müller", "ü"},
        UnreadableCase{"8-bit: ideograph", 1, 1, 0, true, "Ли 日本", "日"},
        UnreadableCase{"8-bit: e-mail text", 1, 1, 1, false, "jürgen@x.de", "ü"},
        UnreadableCase{"8-bit: Cyrillic and a comma", 1, 1, 1, true, "Иванов, Пётр", ""},
        UnreadableCase{"name-first cell: comma", 9, 2, 1, true, "Smith, John", ","},
        UnreadableCase{"name-first cell: number texts may hold commas", 9, 2, 1, false, "a,b@x.ru", ""},
        UnreadableCase{"name-first SIM cell: comma", 9, 2, 0, true, "Smith, John", ""},
        UnreadableCase{"number-first cell: comma", 4, 2, 1, true, "Smith, John", ""},
        UnreadableCase{"UTF-8: anything", 4, 2, 1, true, "日本 Müller", ""},
        // A quote or a line end in a name would end the text or the command: nothing is sent.
        UnreadableCase{"double quote in a name", 4, 2, 1, true, "A\"B\rAT+CPBW=1", "\""},
        UnreadableCase{"line break in a SIM name", 9, 2, 0, true, "Line\nbreak", "\n"},
        UnreadableCase{"carriage return in an e-mail text", 1, 1, 1, false, "a@b.ru\r", "\r"}));

TEST_F(PhonebookCommands, IsEntryEmptyAndDelete) {
    UseModel(4, 2);
    Select();
    port->QueueReply("AT+CPBR=300\r\r\n+CME ERROR: 21\r\n");
    EXPECT_EQ(phone::IsEntryEmpty(session, 300), 0);
    port->QueueReply("AT+CPBR=3\r\r\n+CPBR: 3,\"1\",129,\"A\"\r\n\r\nOK\r\n");
    EXPECT_EQ(phone::IsEntryEmpty(session, 3), -1);
    port->QueueReply("AT+CPBR=3\r\r\nOK\r\n");
    EXPECT_EQ(phone::IsEntryEmpty(session, 3), 0);

    // Generation 2 reads first: an empty or invalid cell needs no delete.
    port->QueueReply("AT+CPBR=8\r\r\nOK\r\n");
    EXPECT_EQ(phone::DeleteEntry(session, 8), 0);
    port->QueueReply("AT+CPBR=999\r\r\n+CME ERROR: 21\r\n");
    EXPECT_EQ(phone::DeleteEntry(session, 999), 0);
    const auto writes = port->writes.size();
    port->QueueReply("AT+CPBR=3\r\r\n+CPBR: 3,\"1\",129,\"A\"\r\n\r\nOK\r\n");
    port->QueueReply("AT+CPBW=3\r\r\nOK\r\n");
    EXPECT_EQ(phone::DeleteEntry(session, 3), 0);
    EXPECT_EQ(port->writes.size(), writes + 2);
    EXPECT_EQ(port->writes.back(), "AT+CPBW=3\r");
    // Other handset errors keep their shift.
    port->QueueReply("AT+CPBR=4\r\r\n+CME ERROR: 16\r\n");
    EXPECT_EQ(phone::DeleteEntry(session, 4), 35);
}

// --- Failure records of the exchange log ----------------------------------------------------

// A line that breaks down in the middle of an answer: the reads after `failAfterWrites` writes
// throw, as a driver failing inside the exchange would.
class BreakingTransport final : public link::Transport {
public:
    bool SetTimeouts(int, int) override { return true; }
    void PurgeInput() override {}
    void PurgeOutput() override {}
    bool Write(const std::uint8_t* bytes, std::size_t count, std::size_t& written, int& error) override {
        return inner.Write(bytes, count, written, error);
    }
    bool Read(std::uint8_t* buffer, std::size_t count, std::size_t& got) override {
        if (static_cast<int>(inner.writes.size()) > failAfterWrites) throw std::runtime_error("line broke");
        return inner.Read(buffer, count, got);
    }
    std::size_t Queued() override { return inner.Queued(); }
    link::ScriptedTransport inner;
    int failAfterWrites = 1;
};

struct LogCase {
    const char* label;
    bool comDebug;
};
void PrintTo(const LogCase& c, std::ostream* os) { *os << c.label; }

class FailureRecords : public ::testing::TestWithParam<LogCase> {
protected:
    void SetUp() override {
        std::filesystem::remove(path);
        link.SetSleep([](int) {});
        link.SetSerialOpener([this](const std::string&, int, int, int) {
            auto transport = std::make_unique<BreakingTransport>();
            port = transport.get();
            return transport;
        });
        link.State().comDelay = 0;
        ASSERT_EQ(link.OpenLink("COM1", 115200), 0);
        port->inner.QueueReply("AT+CPBS=\"ME\"\r\r\nOK\r\n");
        ASSERT_EQ(phone::SelectMedia(session, phone::kMemoryPhone), 0);
        // Only what the failure writes is looked at; switching the traffic log on afterwards
        // keeps the exchanges out of it.
        link.State().comDebug = GetParam().comDebug;
        log.LogClose();
        std::filesystem::remove(path);
    }
    void TearDown() override {
        link.CloseLink();
        std::filesystem::remove(path);
    }
    // The log's records between the session header and footer, without the exchange records.
    std::string Records() {
        log.LogClose();
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        std::string all = text.str();
        if (all.empty()) return all;
        const std::string headerEnd = "-------------------------------------------------\r\n";
        all = all.substr(all.find(headerEnd) + headerEnd.size());
        all = all.substr(0, all.find("-------------- DEBUG SESSION STOP"));
        // The traffic itself (on with COMDebug) is not what is tested here.
        auto strip = [&](const std::string& start, const std::string& stop) {
            for (auto at = all.find(start); at != std::string::npos; at = all.find(start)) {
                const auto end = all.find(stop, at);
                all.erase(at, end + stop.size() - at);
            }
        };
        strip("ExchangeCOM\r\n", "<DATA STOP\r\n");
        strip("ANSW START>\r\n", "<ANSW STOP\r\n");
        return all;
    }

    // One file per test case: ctest runs the cases side by side.
    std::string path = (std::filesystem::temp_directory_path() /
                        ("hd_pb_failure_records_" + std::to_string(::getpid()) + ".dat"))
                           .string();
    link::ExchangeLog log{path, "1.0.0.0"};
    link::Link link{log};
    BreakingTransport* port = nullptr;
    base::ScriptedPrompter prompter;
    base::BuiltInTexts texts;
    phone::Session session{link, prompter, texts};
};

// GetEntryInfo: the command-failure record (written here even with logging off), then the
// command in progress, the answer received to it (none: the line broke inside the exchange)
// and the last parse step reached (1: the empty cell before).
TEST_P(FailureRecords, GetEntryInfoWritesTheCommandAndParsePosition) {
    port->failAfterWrites = 2;
    port->inner.QueueReply("AT+CPBR=1\r\r\nOK\r\n");
    std::vector<PhonebookEntry> list(1);
    EXPECT_EQ(phone::GetEntryInfo(session, 1, list), 10);
    EXPECT_TRUE(list.empty());
    ASSERT_EQ(prompter.exceptions.size(), 1u);
    EXPECT_EQ(prompter.exceptions[0], "line broke");
    EXPECT_EQ(Records(), "GetEntryInfo:\r\nline broke\r\nCMD\r\nAT+CPBR=2\rEND\r\nANSW\r\nEND\r\nLinePos=1\r\n");
}

TEST_P(FailureRecords, SetEntryInfoWritesTheCommandAndParsePosition) {
    std::vector<PhonebookEntry> list{{4, "+7916", 145, "Ivan", 0}};
    EXPECT_EQ(phone::SetEntryInfo(session, phone::kMemoryPhone, 4, list), 10);
    EXPECT_EQ(Records(), "SetEntryInfo:\r\nline broke\r\nCMD\r\nAT+CPBW=4,\"+7916\",145,\"Ivan\",0\rEND\r\n"
                         "ANSW\r\nEND\r\nLinePos=0\r\n");
}

// Other commands write the command-failure record only while logging is on.
TEST_P(FailureRecords, OtherCommandsLogOnlyWithLoggingOn) {
    EXPECT_EQ(phone::DeleteEntry(session, 3), 10);
    EXPECT_EQ(Records(), GetParam().comDebug ? "DeleteEntry:\r\nline broke\r\n" : "");
}

INSTANTIATE_TEST_SUITE_P(Logging, FailureRecords,
                         ::testing::Values(LogCase{"on", true}, LogCase{"off", false}));

}  // namespace
}  // namespace hd::test
