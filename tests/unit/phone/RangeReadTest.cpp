// Range reads of phonebook cells: which answers may be used at all, and that a used one gives
// each cell exactly as its single-cell read gives it.
#include "phone/PhonebookCommands.h"
#include "support/LinkFixture.h"

namespace hd::test {
namespace {

using phone::RangeAnswer;

// One row of the split table: the whole range answer, the outcome expected, and, for a whole
// answer only, the cell indexes expected in order.
struct SplitCase {
    const char* label;
    std::string answer;
    RangeAnswer outcome;
    std::vector<int> cells;  // the indexes of the cell answers
};
void PrintTo(const SplitCase& c, std::ostream* os) {
    *os << c.label;
}

class SplitRange : public ::testing::TestWithParam<SplitCase> {};

// Every answer splits over the range 1 to 20. Any outcome other than Whole must leave no pieces at
// all. Each piece of a whole answer must read like a single-cell answer: it begins with
// "\r\n+CPBR: " and its index, and it ends with the seven bytes "\r\n\r\nOK\r".
TEST_P(SplitRange, UsesOnlyWholeAnswers) {
    const auto& c = GetParam();
    std::vector<std::string> cellAnswers;
    EXPECT_EQ(phone::SplitRangeAnswer(c.answer, 1, 20, cellAnswers), c.outcome);
    if (c.outcome != RangeAnswer::Whole) {
        EXPECT_TRUE(cellAnswers.empty());
        return;
    }
    ASSERT_EQ(cellAnswers.size(), c.cells.size());
    for (std::size_t i = 0; i < cellAnswers.size(); ++i) {
        // rfind at position 0 only tests for a prefix: it returns 0 exactly when the piece starts
        // with the expected header.
        EXPECT_EQ(cellAnswers[i].rfind("\r\n+CPBR: " + std::to_string(c.cells[i]) + ",", 0), 0u)
            << cellAnswers[i];
        EXPECT_EQ(cellAnswers[i].substr(cellAnswers[i].size() - 7), "\r\n\r\nOK\r");
    }
}

// The name in kB is the text ERROR. The "two cells" row still expects Whole, so an ERROR inside a
// quoted name must never count as a refusal.
const std::string kEcho = "AT+CPBR=1,20\r";
const std::string kA = "\r\n+CPBR: 2,\"111\",129,\"A\",0\r\n";
const std::string kB = "\r\n+CPBR: 7,\"222\",129,\"ERROR\",0\r\n";

INSTANTIATE_TEST_SUITE_P(
    Table, SplitRange,
    ::testing::Values(
        SplitCase{"two cells", kEcho + kA + kB + "\r\nOK\r", RangeAnswer::Whole, {2, 7}},
        SplitCase{"no cell in the range", kEcho + "\r\nOK\r", RangeAnswer::Whole, {}},
        SplitCase{"echo off", kA + "\r\nOK\r", RangeAnswer::Whole, {2}},
        SplitCase{"plain ERROR", kEcho + "\r\nERROR", RangeAnswer::Refused, {}},
        SplitCase{"CME error", kEcho + "\r\n+CME ERROR: 21\r", RangeAnswer::Refused, {}},
        SplitCase{"nothing at all", "", RangeAnswer::Cut, {}},
        SplitCase{"the echo alone", kEcho, RangeAnswer::Cut, {}},
        SplitCase{"broken off in a line", kEcho + kA + "\r\n+CPBR: 7,\"22", RangeAnswer::Cut, {}},
        SplitCase{"broken off after a line", kEcho + kA + kB, RangeAnswer::Cut, {}},
        SplitCase{"indexes not rising", kEcho + kB + kA + "\r\nOK\r", RangeAnswer::Malformed, {}},
        SplitCase{"a cell twice", kEcho + kA + kA + "\r\nOK\r", RangeAnswer::Malformed, {}},
        SplitCase{"a cell outside the range",
                  kEcho + "\r\n+CPBR: 21,\"1\",129,\"x\",0\r\n\r\nOK\r",
                  RangeAnswer::Malformed,
                  {}},
        SplitCase{
            "no index", kEcho + "\r\n+CPBR: ,\"1\",129,\"x\",0\r\n\r\nOK\r", RangeAnswer::Malformed, {}},
        SplitCase{"another command's echo", "AT+CPBR=1,2\r" + kA + "\r\nOK\r", RangeAnswer::Malformed, {}}),
    [](const auto& info) {
        // Test parameter names may hold only letters, digits and underscores, so every other byte
        // of the label becomes '_'; "echo off" becomes "echo_off".
        std::string name = info.param.label;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    });

class RangeRead : public LinkFixture {
  protected:
    // The phone memory is selected first, since phonebook commands refuse to run without a
    // selected memory.
    void SetUp() override {
        LinkFixture::SetUp();
        port->QueueReply("AT+CPBS=\"ME\"\r\r\nOK\r\n");
        ASSERT_EQ(phone::SelectMedia(session, phone::kMemoryPhone), 0);
    }
    // The cells of `lines` read one by one and in one range: both must give the same entries.
    void ExpectSameAsCells(const std::vector<std::string>& lines, int maxNumber = 40, int maxText = 30) {
        std::vector<std::vector<phone::PhonebookEntry>> single;
        bool typesAfterCells = false;
        for (const std::string& line : lines) {
            // "+CPBR: " is seven bytes, so atoi reads the index that follows it: "+CPBR: 5,..."
            // gives 5.
            const int index = std::atoi(line.c_str() + 7);
            const std::string command = "AT+CPBR=" + std::to_string(index) + "\r";
            port->QueueReply(command + "\r\n" + line + "\r\n\r\nOK\r\n");
            std::vector<phone::PhonebookEntry> list;
            // Generation 2 handsets are read with the multi-number parser and the same length
            // limits the range read gets; other handsets use the classic read.
            const int result = session.handsetGeneration == 2
                                   ? phone::GetEntryInfo1(session, index, list, maxNumber, maxText)
                                   : phone::GetEntryInfo(session, index, list);
            ASSERT_EQ(result, 0) << line;
            single.push_back(list);
            // Only the flag left by the last single read is kept for the final comparison.
            typesAfterCells = session.numberTypesSupported[phone::kMemoryPhone];
        }
        // The flag is inverted before the range read, so the last check holds only if the range
        // read sets the flag itself, to the value the single reads left.
        session.numberTypesSupported[phone::kMemoryPhone] = !typesAfterCells;
        // The range 1 to 90 covers every index used by the tests below, and the cells go in the
        // order given, so the cell answers line up with `single`.
        std::string answer = "AT+CPBR=1,90\r";
        for (const std::string& line : lines) answer += "\r\n" + line + "\r\n";
        port->QueueReply(answer + "\r\nOK\r\n");
        phone::RangeCells cells;
        RangeAnswer outcome = RangeAnswer::Cut;
        std::size_t bytes = 0;
        // The call returns 0 and must also report Whole. Otherwise the cells cannot be compared
        // with the single reads.
        ASSERT_EQ(phone::GetEntryRange(session, 1, 90, cells, outcome, maxNumber, maxText, bytes), 0);
        ASSERT_EQ(outcome, RangeAnswer::Whole);
        ASSERT_EQ(cells.size(), single.size());
        for (std::size_t i = 0; i < cells.size(); ++i) {
            ASSERT_EQ(cells[i].size(), single[i].size());
            for (std::size_t j = 0; j < cells[i].size(); ++j) {
                const auto& a = cells[i][j];
                const auto& b = single[i][j];
                EXPECT_EQ(std::tie(a.index, a.number, a.numberType, a.name, a.kind),
                          std::tie(b.index, b.number, b.numberType, b.name, b.kind))
                    << "cell " << i << " slot " << j;
            }
        }
        EXPECT_EQ(session.numberTypesSupported[phone::kMemoryPhone], typesAfterCells);
    }

    base::ScriptedPrompter prompter;
    base::BuiltInTexts texts;
    phone::Session session{link, prompter, texts};
};

TEST_F(RangeRead, ClassicCellsOfAnEightBitHandset) {
    session.handsetModel = 1;  // SGH-C100: code-page names, number first
    // The cases are trailing blanks in a code-page name, a comma and quotes inside a name, and a
    // cell without a kind.
    ExpectSameAsCells({"+CPBR: 2,\"+7916\",145,\"\xC8\xE2\xE0\xED  \",0",
                       "+CPBR: 5,\"x@y.ru\",129,\"A, \"B\"\",3",
                       "+CPBR: 9,\"8495\",129,\"\xCF\xE5\xF2\xF0\""});
}

TEST_F(RangeRead, MultiNumberCellsOfBothLayouts) {
    session.handsetGeneration = 2;
    session.handsetModel = 4;  // SGH-E700: number first
    // The second number is longer than the limit of 20, so the range read must cut it exactly as
    // the single read does.
    ExpectSameAsCells(
        {"+CPBR: 1,\"+7916\",145,\"Иван\",\"8495\",129,\"\",255,\"\",255,\"\",255,\"i@x.ru\",\"\"",
         "+CPBR: 4,\"+7000000000000000000000000000000000000000000000001\",145,\"Ольга\",\"\",255,\"\",255,"
         "\"\",255,\"\",255,\"\",\"\""},
        20, 30);
    session.handsetModel = 9;  // name first
    ExpectSameAsCells(
        {"+CPBR: 3,\"Пётр\",145,\"+7916\",129,\"8495\",255,\"\",255,\"\",255,\"\",\"p@x.ru\",\"www.x.ru\""});
}

// A range that is not whole gives no cells, whatever it held before the fault.
TEST_F(RangeRead, GivesNothingFromABadAnswer) {
    session.handsetModel = 1;
    phone::RangeCells cells;
    // The outcome starts as Whole, so each check shows that the call overwrote it.
    RangeAnswer outcome = RangeAnswer::Whole;
    std::size_t bytes = 0;
    // The first cell is complete, but the answer breaks off inside cell 3; the complete cell must
    // still not be returned.
    port->QueueReply("AT+CPBR=1,20\r\r\n+CPBR: 2,\"1\",129,\"A\",0\r\n\r\n+CPBR: 3,\"2\"");
    // GetEntryRange returns 0 even for an unusable answer; the verdict is carried only in
    // `outcome`.
    ASSERT_EQ(phone::GetEntryRange(session, 1, 20, cells, outcome, 40, 30, bytes), 0);
    EXPECT_EQ(outcome, RangeAnswer::Cut);
    EXPECT_TRUE(cells.empty());
    // A cell cut short after the number type is complete on the line but malformed.
    port->QueueReply("AT+CPBR=1,20\r\r\n+CPBR: 2,\"1\",129\r\n\r\nOK\r\n");
    ASSERT_EQ(phone::GetEntryRange(session, 1, 20, cells, outcome, 40, 30, bytes), 0);
    EXPECT_EQ(outcome, RangeAnswer::Malformed);
    EXPECT_TRUE(cells.empty());
    port->QueueReply("AT+CPBR=1,20\r\r\nERROR\r\n");
    ASSERT_EQ(phone::GetEntryRange(session, 1, 20, cells, outcome, 40, 30, bytes), 0);
    EXPECT_EQ(outcome, RangeAnswer::Refused);
}

}  // namespace
}  // namespace hd::test
