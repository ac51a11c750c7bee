/*
 * Tests translation tables that map between phone character codes and PC code-page bytes. Each
 * entry pairs a phone code, a PC code and direction bits. Text is translated in place one byte at
 * a time; the text wrappers also pass through the system code page. The .tra loader and writer are
 * checked byte for byte, along with their result codes: 0 on success, 12 when a file cannot be
 * opened, 13 for a bad format and 15 for a failed write. ReloadTransTable empties the table, loads
 * only when enabled, and reports a failure through a prompter. The file tests use the TraFiles
 * fixture and its own folder.
 */
#include "translation/TransTable.h"

#include "base/Prompter.h"
#include "base/ResultText.h"
#include "support/FakeTexts.h"
#include "support/TestFolder.h"
#include "text/CodePage.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace hd::test {
namespace {

namespace fs = std::filesystem;
using translation::TransTable;
using translation::TransTableEntry;

// Only the entries are set; every other table field keeps its default.
TransTable Table(std::initializer_list<TransTableEntry> entries) {
    TransTable table;
    table.entries = entries;
    return table;
}

// Translation works in place, so these helpers take the text by value and return the changed copy.
std::string ToPhone(const TransTable& table, std::string text) {
    translation::TranslateToPhone(table, text);
    return text;
}

std::string FromPhone(const TransTable& table, std::string text) {
    translation::TranslateFromPhone(table, text);
    return text;
}

TEST(Translate, EmptyTableLeavesTextUnchanged) {
    // The text includes NUL and high bytes so that an empty table is shown to change no byte of
    // any kind.
    const std::string text("\x00\x41\xC0\xFF", 4);
    EXPECT_EQ(ToPhone({}, text), text);
    EXPECT_EQ(FromPhone({}, text), text);
    EXPECT_EQ(translation::TranslateToPhone({}, nullptr, 5), 0);
}

struct DirectionCase {
    std::uint16_t direction;
    bool toPhone;
    bool fromPhone;
};

TEST(Translate, DirectionBitsDecideTheWay) {
    // Bit 0 enables both directions, bit 1 only PC-to-phone, bit 2 only phone-to-PC; 8 enables
    // neither. 0x0100 and 0x0102 act like 0 and 2.
    const DirectionCase cases[] = {
        {0, false, false},     {1, true, true},       {2, true, false},  {4, false, true},
        {3, true, true},       {5, true, true},       {6, true, true},   {8, false, false},
        {0x0100, false, false}, {0x0102, true, false},  // only the low 8 bits are examined
    };
    for (const auto& c : cases) {
        // Phone 'P' stands for PC 'W'.
        const auto table = Table({{'P', 'W', c.direction}});
        EXPECT_EQ(ToPhone(table, "xWx"), c.toPhone ? "xPx" : "xWx") << c.direction;
        EXPECT_EQ(FromPhone(table, "xPx"), c.fromPhone ? "xWx" : "xPx") << c.direction;
    }
}

TEST(Translate, FirstPairWinsAndPairsDoNotChain) {
    // Both 'a' entries match, but the first gives '1'; 'b' maps to '1' too. Going back, '1' finds
    // the 'a' entry before the 'b' one.
    const auto first = Table({{'1', 'a', 1}, {'2', 'a', 1}, {'1', 'b', 1}});
    EXPECT_EQ(ToPhone(first, "ab"), "11");
    EXPECT_EQ(FromPhone(first, "12"), "aa");
    // x -> y and y -> z in the same direction: x becomes y, y becomes z, nothing goes twice.
    const auto chain = Table({{'y', 'x', 2}, {'z', 'y', 2}});
    // Each input byte is looked up once, so a translated byte is never translated again.
    EXPECT_EQ(ToPhone(chain, "xy"), "yz");
    // A pair that does not apply in this direction does not hide a later one.
    const auto skip = Table({{'1', 'a', 4}, {'2', 'a', 2}});
    EXPECT_EQ(ToPhone(skip, "a"), "2");
}

TEST(Translate, LowBytesOnlyAndZeroBytesTranslated) {
    // Only the low byte of each code is used: 0x1C5 acts as C5 and 0x2A8 as A8. The second entry
    // maps the NUL byte to '.', so NUL is translated rather than ending the text.
    const auto table = Table({{0x1C5, 0x2A8, 1}, {0x2E, 0x00, 1}});
    EXPECT_EQ(ToPhone(table, std::string("\xA8\x00", 2)), "\xC5.");
    EXPECT_EQ(FromPhone(table, "\xC5."), std::string("\xA8\x00", 2));
    std::string text("\xA8\xA8\xA8", 3);
    // The pointer overload translates exactly the given number of bytes, leaving the third A8 as
    // it was.
    translation::TranslateToPhone(table, text.data(), 2);  // only the length given
    EXPECT_EQ(text, "\xC5\xC5\xA8");
}

TEST(Translate, TextBoundaryGoesThroughTheCodePage) {
    // The handset has no "Ё" and shows it as "Е" (0xC5 in 1251); its own 0x01 reads back as "№".
    const auto table = Table({{0xC5, 0xA8, 2}, {0x01, 0xB9, 4}});
    bool lossless = false;
    // "Ёлка" becomes A8 EB EA E0 in 1251, and the table turns A8 into C5. Going back, C5 stays C5
    // because its entry is to-phone only, and it reads as Е; 0x01 becomes B9, which reads as №.
    EXPECT_EQ(translation::TextToPhone(table, "Ёлка", &lossless), "\xC5\xEB\xEA\xE0");
    EXPECT_TRUE(lossless);
    EXPECT_EQ(translation::TextFromPhone(table, "\xC5\xEB\xEA\xE0\x01"), "Елка№");
    // The emoji has no byte in 1251, so it becomes '?' and lossless is cleared.
    EXPECT_EQ(translation::TextToPhone(table, "a\xF0\x9F\x98\x80", &lossless), "a?");
    EXPECT_FALSE(lossless);
}

// A folder of its own per test, removed afterwards.
class TraFiles : public testing::Test {
protected:

    std::string Write(const std::string& name, const std::string& bytes) {
        const auto path = (m_dir / name).string();
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    // Builds the 12-byte header: the "VORN" magic, the version byte, one reserved byte, the
    // little-endian 16-bit entry count, then four more bytes the loader does not check.
    static std::string Header(char version, std::uint16_t count) {
        std::string header = "VORN";
        header += version;
        header += '\x7E';  // reserved bytes are ignored by the reader
        header += static_cast<char>(count & 0xFF);
        header += static_cast<char>(count >> 8);
        header += "\x01\x02\x03\x04";
        return header;
    }

    test::TestFolder m_dir{"hd_tra_"};
};

TEST_F(TraFiles, Version1EntriesWorkBothWays) {
    // Version 1 entries are four bytes, a little-endian phone code then PC code (C5 01 gives
    // 0x1C5). Their direction is set to 1, and bytes after the counted entries are ignored.
    const auto path = Write("v1.tra", Header(1, 2) + std::string("\xC5\x01\xA8\x00" "\x01\x00\xB9\x00" "junk", 12));
    TransTable table;
    ASSERT_EQ(translation::LoadTransTable(path, table), 0);
    ASSERT_EQ(table.entries.size(), 2u);
    EXPECT_EQ(table.version, 1);
    EXPECT_EQ(table.entries[0].PhoneCharCode, 0x1C5);
    EXPECT_EQ(table.entries[0].WinChar, 0xA8);
    EXPECT_EQ(table.entries[0].Direction, 1);
    EXPECT_EQ(table.entries[1].Direction, 1);
    EXPECT_EQ(ToPhone(table, "\xA8\xB9"), "\xC5\x01");
    EXPECT_EQ(FromPhone(table, "\xC5\x01"), "\xA8\xB9");
}

TEST_F(TraFiles, AnyOtherVersionHasSixByteEntries) {
    // Every version byte except 1, zero included, means six-byte entries: phone code, PC code,
    // then direction, each little-endian 16-bit.
    for (const char version : {'\x00', '\x02', '\x03', '\xFF'}) {
        const auto path = Write("v.tra", Header(version, 1) + std::string("\x41\x00\x42\x00\x04\x00", 6));
        TransTable table;
        ASSERT_EQ(translation::LoadTransTable(path, table), 0) << int(version);
        ASSERT_EQ(table.entries.size(), 1u);
        EXPECT_EQ(table.entries[0].PhoneCharCode, 'A');
        EXPECT_EQ(table.entries[0].WinChar, 'B');
        EXPECT_EQ(table.entries[0].Direction, 4);
    }
}

struct BadFileCase {
    const char* name;
    std::string bytes;
    int code;
};

TEST_F(TraFiles, FailuresLeaveTheTableAsItWas) {
    // Each case gives 13: a header under 12 bytes, an empty file, a wrong magic, or fewer entry
    // bytes than count times entry size (2×6 or 3×4 needs 12 but only 11 follow).
    const BadFileCase cases[] = {
        {"short header", "VORN\x02\x00\x01", 13},
        {"empty file", "", 13},
        {"wrong magic", Header(2, 0).replace(0, 4, "VORM"), 13},
        {"too few entry bytes", Header(2, 2) + std::string(11, '\x01'), 13},
        {"too few version 1 entry bytes", Header(1, 3) + std::string(11, '\x01'), 13},
    };
    // A failed load keeps the table's earlier entries; the second entry's PC code shows they were
    // not partly overwritten.
    const TransTable before = Table({{'P', 'W', 1}, {'Q', 'X', 2}});
    for (const auto& c : cases) {
        TransTable table = before;
        EXPECT_EQ(translation::LoadTransTable(Write("bad.tra", c.bytes), table), c.code) << c.name;
        ASSERT_EQ(table.entries.size(), 2u) << c.name;
        EXPECT_EQ(table.entries[1].WinChar, 'X') << c.name;
    }
    TransTable table = before;
    // Both a missing file and a directory path give 12.
    EXPECT_EQ(translation::LoadTransTable((m_dir / "missing.tra").string(), table), 12);
    EXPECT_EQ(translation::LoadTransTable(m_dir.string(), table), 12);
    EXPECT_EQ(table.entries.size(), 2u);
}

TEST_F(TraFiles, ZeroEntriesIsAnEmptyTable) {
    TransTable table = Table({{'P', 'W', 1}});
    // A count of zero succeeds and replaces the existing entries with none.
    ASSERT_EQ(translation::LoadTransTable(Write("empty.tra", Header(2, 0)), table), 0);
    EXPECT_TRUE(table.entries.empty());
}

TEST_F(TraFiles, WriterPutsVersion2AndReaderReadsItBack) {
    // The writer always emits version 2 with zeroed reserved bytes and six-byte entries, keeping
    // the full 16-bit codes (0x1C5 as C5 01).
    TransTable table = Table({{0x1C5, 0xA8, 2}, {0x01, 0xB9, 0}});
    const auto path = (m_dir / "out.tra").string();
    ASSERT_EQ(translation::SaveTransTable(path, table), 0);
    EXPECT_EQ(Read(path), std::string("VORN\x02\x00\x02\x00\x00\x00\x00\x00"
                                      "\xC5\x01\xA8\x00\x02\x00"
                                      "\x01\x00\xB9\x00\x00\x00",
                                      24));
    TransTable back;
    ASSERT_EQ(translation::LoadTransTable(path, back), 0);
    ASSERT_EQ(back.entries.size(), 2u);
    EXPECT_EQ(back.entries[0].PhoneCharCode, 0x1C5);
    EXPECT_EQ(back.entries[1].Direction, 0);
    // After a successful save, no file named path plus ".tmp" exists.
    EXPECT_FALSE(fs::exists(path + ".tmp"));

    // A path in a missing folder gives 12.
    EXPECT_EQ(translation::SaveTransTable((m_dir / "no" / "such.tra").string(), table), 12);
}

TEST_F(TraFiles, FailedWriteLeavesNoPartialFileAndKeepsTheOldOne) {
    const auto path = Write("old.tra", "old contents");
    TransTable big;
    // 5000 six-byte entries make about 30000 bytes, far above the child's 1024-byte file size
    // limit.
    big.entries.assign(5000, TransTableEntry{'P', 'W', 1});
    // A child process with a 1 KiB file size limit makes the write fail part-way.
    const pid_t child = ::fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        // Ignoring SIGXFSZ makes an oversize write fail with an error instead of killing the
        // child, so the exit status carries SaveTransTable's result.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{1024, 1024};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        ::_exit(translation::SaveTransTable(path, big));
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    // A failed write returns 15, the old file keeps its contents, and it must be the only file
    // left in the folder.
    EXPECT_EQ(WEXITSTATUS(status), 15);
    EXPECT_EQ(Read(path), "old contents");
    EXPECT_EQ(std::distance(fs::directory_iterator(m_dir), fs::directory_iterator()), 1) << "a partial file was left";
}

TEST_F(TraFiles, ReloadEmptiesThenLoadsWhenEnabled) {
    const auto good = Write("good.tra", Header(2, 1) + std::string("\x41\x00\x42\x00\x01\x00", 6));
    TransTable table = Table({{'P', 'W', 1}});
    base::ScriptedPrompter prompter;
    base::BuiltInTexts texts;

    // When disabled, the table is emptied and nothing is loaded, so 'W' no longer translates.
    EXPECT_EQ(translation::ReloadTransTable(table, false, good, prompter, texts), 0);
    EXPECT_TRUE(table.entries.empty());
    EXPECT_EQ(ToPhone(table, "W"), "W");

    // A successful reload shows no message.
    EXPECT_EQ(translation::ReloadTransTable(table, true, good, prompter, texts), 0);
    ASSERT_EQ(table.entries.size(), 1u);
    EXPECT_TRUE(prompter.shown.empty());
}

struct ReloadFailureCase {
    const char* name;
    bool languageLoaded;
    bool exists;
};

TEST_F(TraFiles, ReloadFailureIsReportedOnceAndLeavesNoTable) {
    // The header announces four entries, but only two bytes follow, so loading gives 13.
    const auto shortFile = Write("short.tra", Header(2, 4) + "\x41\x00");
    const auto missing = (m_dir / "missing.tra").string();
    FakeTexts language;
    // Replacement texts under the numbers 253, 254 and 258 stand in for a loaded language, so the
    // check covers both text sources.
    language.texts = {{253, "Cannot open '%s'"}, {254, "Bad format of '%s'"}, {258, "Error"}};
    base::BuiltInTexts builtIn;
    for (const ReloadFailureCase& c : {ReloadFailureCase{"built-in, short", false, true},
                                       ReloadFailureCase{"language, short", true, true},
                                       ReloadFailureCase{"built-in, missing", false, false},
                                       ReloadFailureCase{"language, missing", true, false}}) {
        const base::TextSource& texts = c.languageLoaded ? static_cast<const base::TextSource&>(language) : builtIn;
        const std::string& file = c.exists ? shortFile : missing;
        const int expected = c.exists ? 13 : 12;
        TransTable table = Table({{'P', 'W', 1}});
        base::ScriptedPrompter prompter;
        // Unlike LoadTransTable, a failed reload leaves the table empty rather than as it was; it
        // returns the load code and shows exactly one message.
        EXPECT_EQ(translation::ReloadTransTable(table, true, file, prompter, texts), expected) << c.name;
        EXPECT_TRUE(table.entries.empty()) << c.name;
        ASSERT_EQ(prompter.shown.size(), 1u) << c.name;

        // The same box as every other result code shows.
        base::ScriptedPrompter reference;
        // The reference comes from ShowResult with the same code, an Ok button and the file path.
        // The reload's message must match its caption and text, use the error icon and mention the
        // path.
        base::ShowResult(expected, base::Buttons::Ok, {file, 0, 0}, reference, texts);
        const base::Message& shown = prompter.shown[0];
        EXPECT_EQ(shown.caption, reference.shown[0].caption) << c.name;
        EXPECT_EQ(shown.text, reference.shown[0].text) << c.name;
        EXPECT_EQ(shown.icon, base::MessageIcon::Error) << c.name;
        EXPECT_EQ(shown.buttons, base::Buttons::Ok) << c.name;
        EXPECT_NE(shown.text.find(file), std::string::npos) << c.name;
    }
}

}  // namespace
}  // namespace hd::test
