// The media slot commands and the block upload against scripted handset answers.
#include "base/Prompter.h"
#include "base/TextSource.h"
#include "phone/MediaCommands.h"
#include "phone/UploadReceiveBuffer.h"
#include "support/LinkFixture.h"
#include "text/Checksum.h"

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace hd::test {
namespace {

using phone::UploadAnswer;
using phone::UploadTail;

// --- Parsers --------------------------------------------------------------------------------

TEST(MediaAnswers, StoreInfoByGeneration) {
    // Each case runs one raw answer through the parser for the given generation. An all-zero
    // expectation marks an answer the parser must reject, here one missing its final OK, its
    // command echo or the matching prefix.
    struct Case {
        const char* answer;
        int generation;
        phone::MediaStoreInfo expected;
    };
    // A used count of -1 comes back as 0, and numbers the answer leaves out stay 0. For generation
    // 2 the used count is the answer's second number (5), and the other three fields stay 0.
    const Case cases[] = {
        {"AT+MELR?\r\r\n+MELR: 3,17,4000,60000\r\n\r\nOK\r\n", 1, {3, 17, 4000, 60000}},
        {"AT+MELR?\r\r\n+MELR: -1,20,0,0\r\n\r\nOK\r\n", 1, {0, 20, 0, 0}},
        {"AT+MELR?\r\r\n+MELR: 3\r\n\r\nOK\r\n", 1, {3, 0, 0, 0}},
        {"AT+MELR?\r\r\n+MELR: 3,17\r\n\r\nERROR\r\n", 1, {}},  // no OK
        {"\r\n+MELR: 3,17,1,1\r\n\r\nOK\r\n", 1, {}},           // no echo
        {"AT+MELR?\r\r\n+MEXW: 3,17\r\n\r\nOK\r\n", 1, {}},     // another prefix
        {"AT+MEXW?\r\r\n+MEXW: 0,5,65536,0,0,512\r\n\r\nOK\r\n", 2, {5, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        // The echo check and the prefix follow the generation, so a generation 2 case must be
        // scanned against "AT+MEXW?\r" and "+MEXW"; otherwise it would fail as an answer to
        // another command.
        const std::string_view command = c.generation == 2 ? "AT+MEXW?\r" : "AT+MELR?\r";
        const auto info = phone::ParseStoreInfo(c.answer, command, c.generation == 2 ? "+MEXW" : "+MELR", c.generation);
        EXPECT_EQ(info.used, c.expected.used);
        EXPECT_EQ(info.second, c.expected.second);
        EXPECT_EQ(info.third, c.expected.third);
        EXPECT_EQ(info.fourth, c.expected.fourth);
    }
}

TEST(MediaAnswers, ListItemNamesAndSizes) {
    struct Case {
        std::string answer;
        bool found;
        std::string name;
        int size;
    };
    // The name stops at the control byte, so this 51-byte name comes back as its first 45 letters,
    // while a 60-letter name is instead cut to 49 bytes.
    const std::string long50 = std::string(45, 'a') + "\x06" + "bcdef";  // 51 bytes
    // A quote left open makes the item not found, and so does an answer with no prefix line.
    const Case cases[] = {
        {"AT+MELR=2\r\r\n+MELR: 2,\"Ring\",2048\r\n\r\nOK\r\n", true, "Ring", 2048},
        {"AT+MELR=2\r\r\n+MELR: 2,\"No size\"\r\n\r\nOK\r\n", true, "No size", 0},
        {"AT+MELR=2\r\r\n+MELR: 2,\"" + long50 + "\",7\r\n\r\nOK\r\n", true, std::string(45, 'a'), 7},
        {"AT+MELR=2\r\r\n+MELR: 2,\"" + std::string(60, 'z') + "\",7\r\nOK\r\n", true, std::string(49, 'z'), 7},
        {"AT+MELR=2\r\r\n+MELR: 2,\"open\r\n\r\nOK\r\n", false, "", 0},
        {"AT+MELR=2\r\r\nOK\r\n", false, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        std::string name;
        // Size starts at -1, so the "No size" case shows that the parser writes 0 for a missing
        // size instead of leaving the variable as it was.
        int size = -1;
        ASSERT_EQ(phone::ParseListItem(c.answer, "+MELR", name, size), c.found);
        if (!c.found) continue;
        EXPECT_EQ(name, c.name);
        EXPECT_EQ(size, c.size);
    }
}

TEST(MediaAnswers, UploadAnswerScanner) {
    // An answer stays Pending until its deciding part arrives: the comma after the slot, the
    // awaited prompt character, or the whole CME line for NoMemory.
    EXPECT_EQ(phone::ScanUploadAnswer("\r\n+MELW: 3", ','), UploadAnswer::Pending);
    EXPECT_EQ(phone::ScanUploadAnswer("\r\n+MELW: 3,", ','), UploadAnswer::Comma);
    EXPECT_EQ(phone::ScanUploadAnswer("\r\n+MELW: 3,1\r\n>", '>'), UploadAnswer::Prompt);
    EXPECT_EQ(phone::ScanUploadAnswer("\r\n+CME ERROR: NOMEMORY", ','), UploadAnswer::Pending);
    EXPECT_EQ(phone::ScanUploadAnswer("\r\n+CME ERROR: NOMEMORY\r\n", ','), UploadAnswer::NoMemory);
    EXPECT_EQ(phone::ScanUploadAnswer("\r\nERROR\r\n", '>'), UploadAnswer::Error);
    // An ERROR line wins even when the awaited '>' arrives in the same chunk.
    EXPECT_EQ(phone::ScanUploadAnswer("3,\r\nERROR>", '>'), UploadAnswer::Error);
    // The slot is the number just before the comma, with or without the prefix; no digits give -1.
    EXPECT_EQ(phone::ParseUploadSlot("\r\n+MELW: 12,"), 12);
    EXPECT_EQ(phone::ParseUploadSlot("\r\n7,"), 7);
    EXPECT_EQ(phone::ParseUploadSlot("\r\n+MELW: ,"), -1);
    EXPECT_EQ(phone::ParseUploadSlot(""), -1);
    // ERROR is reported before its line ends, while a partial "O" stays Pending.
    EXPECT_EQ(phone::ScanUploadTail("\r\nOK\r\n"), UploadTail::Ok);
    EXPECT_EQ(phone::ScanUploadTail("\r\nO"), UploadTail::Pending);
    EXPECT_EQ(phone::ScanUploadTail("\r\nCRCERR\r\n"), UploadTail::CrcError);
    EXPECT_EQ(phone::ScanUploadTail("\r\nERROR"), UploadTail::Error);
}

TEST(MediaAnswers, ReceiveWindowKeepsTheLatestBytes) {
    phone::UploadReceiveBuffer buffer;
    // The second argument is 8 on every add; 1992 single-byte adds keep every byte.
    for (int i = 0; i < 1992; ++i) buffer.Add('x', 8);
    EXPECT_EQ(buffer.Text().size(), 1992u);
    // With 1992 bytes held, the next add first trims the text to its last 1000 bytes and then
    // appends, giving 1000 + 1 = 1001.
    buffer.Add('y', 8);  // 8 bytes from the end: keep the last 1000, then add
    EXPECT_EQ(buffer.Text().size(), 1001u);
    EXPECT_EQ(buffer.Text().back(), 'y');
}

// --- Commands over a scripted link ------------------------------------------------------------

class MediaCommandsTest : public LinkFixture {
protected:
    void UseModel(const char* code, int generation) {
        // Commands choose their command names by model row and generation, so each test sets both
        // before queuing replies.
        session.handsetModel = phone::FindModelRow(code, 1);
        session.handsetGeneration = generation;
    }
    std::string WriteFile(std::size_t size) {
        // The process id keeps test runs in separate processes from writing to the same temporary
        // file.
        m_file = std::filesystem::temp_directory_path() / ("hd_media_upload_" + std::to_string(::getpid()) + ".bin");
        std::string bytes;
        // Each byte is i*7 cut to a char, so neighbouring blocks differ, and a block sent out of
        // place or as zeros fails the comparisons.
        for (std::size_t i = 0; i < size; ++i) bytes.push_back(static_cast<char>(i * 7));
        std::ofstream(m_file, std::ios::binary) << bytes;
        // The bytes are kept so tests can compare written blocks and compute the CRC without
        // reading the file again.
        m_bytes = bytes;
        return m_file.string();
    }
    void TearDown() override {
        // Tests that never write a file leave the path empty, so there is nothing to remove.
        if (!m_file.empty()) std::filesystem::remove(m_file);
    }
    std::uint32_t Crc() const {
        // The upload header announces a CRC-32 of the whole file, computed here over the same
        // bytes the upload reads.
        return media::Crc32({reinterpret_cast<const std::uint8_t*>(m_bytes.data()), m_bytes.size()});
    }

    // The prompter and texts are declared before the session, so they are built before the session
    // is constructed from them and the fixture's link.
    base::ScriptedPrompter prompter;
    base::BuiltInTexts texts;
    phone::Session session{link, prompter, texts};
    std::filesystem::path m_file;
    std::string m_bytes;
};

TEST_F(MediaCommandsTest, EmptyStoreProbes25Slots) {
    UseModel("X40", 1);
    // The store query answers all zeros, yet the list still probes slots 1 to 25 with one command
    // each; only slot 4 holds an item.
    port->QueueReply("AT+MELR?\r\r\n+MELR: 0,0,0,0\r\n\r\nOK\r\n");
    for (int slot = 1; slot <= 25; ++slot) {
        const std::string echo = "AT+MELR=" + std::to_string(slot) + "\r";
        port->QueueReply(slot == 4 ? echo + "\r\n+MELR: 4,\"Tune\",300\r\n\r\nOK\r\n" : echo + "\r\nOK\r\n");
    }
    std::vector<phone::MediaItem> list;
    std::vector<std::pair<int, int>> calls;
    ASSERT_EQ(phone::MediaGetList(session, phone::kMediaMelody, list, nullptr,
                                  [&](int stage, int value) { calls.emplace_back(stage, value); }),
              0);
    // One store query plus 25 slot reads.
    ASSERT_EQ(port->writes.size(), 26u);
    EXPECT_EQ(port->writes.back(), "AT+MELR=25\r");
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].slot, 4);
    EXPECT_EQ(list[0].name, "Tune");
    EXPECT_EQ(list[0].size, 300);
    // The progress callback first gets stage 1 with the total of 25, then one stage 2 call per
    // probed slot.
    ASSERT_EQ(calls.size(), 26u);  // the total, then every slot tried
    EXPECT_EQ(calls.front(), std::make_pair(1, 25));
}

// The store's counts come from the handset: a garbled count does not set off a probe of
// millions of slots.
TEST_F(MediaCommandsTest, SlotProbeIsBounded) {
    // With both counts at two million, the announced total is held at 255 and probing stops after
    // 510 slot reads, so the 600 queued replies are more than it uses.
    UseModel("X40", 1);  // probes up to used + second
    port->QueueReply("AT+MELR?\r\r\n+MELR: 2000000,2000000,0,0\r\n\r\nOK\r\n");
    for (int slot = 1; slot <= 600; ++slot) port->QueueReply("AT+MELR=" + std::to_string(slot) + "\r\r\nOK\r\n");
    std::vector<phone::MediaItem> list;
    int announced = 0;
    ASSERT_EQ(phone::MediaGetList(session, phone::kMediaMelody, list, nullptr,
                                  [&](int stage, int value) { if (stage == 1) announced = value; }),
              0);
    EXPECT_EQ(announced, 255);
    // The store query plus 510 slot reads.
    EXPECT_EQ(port->writes.size(), 1u + 510u);
}

TEST_F(MediaCommandsTest, ListStopsWhenAllAnnouncedItemsWereFound) {
    UseModel("P51", 2);
    // The announced item count is the second number, 2, so the list stops once two items are found
    // and probes no further slots.
    port->QueueReply("AT+IMXW?\r\r\n+IMXW: 0,2,65536,0,0,1024\r\n\r\nOK\r\n");
    port->QueueReply("AT+IMXR=1\r\r\n+IMXR: 1,\"Кот\",10\r\n\r\nOK\r\n");
    port->QueueReply("AT+IMXR=2\r\r\n+IMXR: 2,\"Dog\",20\r\n\r\nOK\r\n");
    std::vector<phone::MediaItem> list;
    ASSERT_EQ(phone::MediaGetList(session, phone::kMediaPicture, list), 0);
    // The store query and two item reads, nothing more.
    EXPECT_EQ(port->writes.size(), 3u);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].name, "Кот");  // UTF-8 handset
    EXPECT_EQ(list[1].kind, phone::kMediaPicture);
}

TEST_F(MediaCommandsTest, BlockSizeAndMaxSize) {
    UseModel("X40", 1);
    int size = 0;
    // An OK answer with no +MELW line leaves the block size at the default of 1024.
    port->QueueReply("AT+MELW?\r\r\nOK\r\n");
    ASSERT_EQ(phone::MediaGetBlockSize(session, size), 0);
    EXPECT_EQ(size, 1024);
    // Otherwise the block size is the fifth number of the answer.
    port->QueueReply("AT+MELW?\r\r\n+MELW: 20,65536,0,0,512\r\n\r\nOK\r\n");
    ASSERT_EQ(phone::MediaGetBlockSize(session, size), 0);
    EXPECT_EQ(size, 512);
    port->QueueReply("AT+IMGW?\r\r\n+IMGW: 20,30000,0,0,512\r\n\r\nOK\r\n");
    // The maximum size is the second number of the picture store's answer.
    ASSERT_EQ(phone::MediaGetMaxSize(session, phone::kMediaPicture, size), 0);
    EXPECT_EQ(size, 30000);
    EXPECT_EQ(port->writes.back(), "AT+IMGW?\r");
    port->QueueReply("AT+IMGW?\r\r\nERROR\r\n");
    // A refused query still returns 0 but reports kNoMaxSize instead of a number.
    ASSERT_EQ(phone::MediaGetMaxSize(session, phone::kMediaPicture, size), 0);
    EXPECT_EQ(size, phone::kNoMaxSize);
    // A limit of 0 is the handset saying nothing fits, not an unknown limit.
    port->QueueReply("AT+IMGW?\r\r\n+IMGW: 20,0,0,0,512\r\n\r\nOK\r\n");
    ASSERT_EQ(phone::MediaGetMaxSize(session, phone::kMediaPicture, size), 0);
    EXPECT_EQ(size, 0);
}

TEST_F(MediaCommandsTest, UploadSendsBlocksOf1024And452WithPauses) {
    UseModel("X40", 1);
    // 2500 bytes in blocks of 1024 go out as 1024, 1024 and 452.
    const std::string path = WriteFile(2500);
    // The header carries slot 0, the name, the byte count and the CRC in decimal.
    const std::string header = "AT+MELW=0,\"Song\",4,2500," + std::to_string(Crc()) + "\r";
    // The answer's first number, 6, becomes the item's slot. The two empty replies let the first
    // two blocks pass without an answer, and the OK after the last block ends the upload.
    port->QueueReply(header + "\r\n+MELW: 6,2500\r\n>");
    port->QueueReply("");
    port->QueueReply("");
    port->QueueReply("\r\nOK\r\n");
    int outSlot = 0;
    std::vector<std::pair<int, int>> calls;
    ASSERT_EQ(phone::MelodyUpload(session, phone::kMediaMelody, 0, "Song", path, outSlot, 1024,
                                  [&](int stage, int value) { calls.emplace_back(stage, value); }, 100000, nullptr),
              0);
    EXPECT_EQ(outSlot, 6);
    ASSERT_EQ(port->writes.size(), 4u);
    EXPECT_EQ(port->writes[0], header);
    EXPECT_EQ(port->writes[1], m_bytes.substr(0, 1024));
    EXPECT_EQ(port->writes[2], m_bytes.substr(1024, 1024));
    EXPECT_EQ(port->writes[3], m_bytes.substr(2048));
    // One 80 ms pause per block.
    EXPECT_EQ(sleeps, (std::vector<int>{80, 80, 80}));
    // Stage 1 reports the block count, 3, and stage 2 follows once per block.
    EXPECT_EQ(calls, (std::vector<std::pair<int, int>>{{1, 3}, {2, 0}, {2, 0}, {2, 0}}));
    // The common read time-out is in force again once the upload returns.
    EXPECT_EQ(port->readTimeoutMs, link.State().commonReadTimeout);
}

TEST_F(MediaCommandsTest, TooLargeIsRefusedWithoutAnyExchange) {
    UseModel("X40", 1);
    const std::string path = WriteFile(1500);
    int outSlot = 0;
    // The size is checked against the limit before any command goes out: 1500 over a limit of 1000
    // gives 123 and a message naming both numbers.
    EXPECT_EQ(phone::MelodyUpload(session, phone::kMediaMelody, 0, "x", path, outSlot, 1024, {}, 1000, nullptr), 123);
    EXPECT_TRUE(port->writes.empty());
    ASSERT_EQ(prompter.shown.size(), 1u);
    EXPECT_NE(prompter.shown[0].text.find("1000"), std::string::npos);
    EXPECT_NE(prompter.shown[0].text.find("1500"), std::string::npos);
    // A path that cannot be opened fails with kFileOpen.
    EXPECT_EQ(phone::MelodyUpload(session, phone::kMediaMelody, 0, "x", "/nonexistent/x.mid", outSlot, 1024, {}, 1000,
                                  nullptr),
              base::rc::kFileOpen);
    // Nothing fits under a limit of 0, not even one byte.
    const std::string tiny = WriteFile(1);
    EXPECT_EQ(phone::MelodyUpload(session, phone::kMediaMelody, 0, "x", tiny, outSlot, 1024, {}, 0, nullptr), 123);
    EXPECT_TRUE(port->writes.empty());
    // The message for this refusal names the limit of 0.
    EXPECT_NE(prompter.shown.back().text.find("0"), std::string::npos);
}

TEST_F(MediaCommandsTest, EmptyFileAnnouncesCrcZeroAndSendsNoBlock) {
    UseModel("X40", 1);
    const std::string path = WriteFile(0);
    // With no data, the header announces a length and a CRC of 0, and the handset's prompt and OK
    // come in one answer.
    port->QueueReply("AT+MELW=0,\"e\",4,0,0\r\r\n+MELW: 1,0\r\n>\r\nOK\r\n");
    int outSlot = 0;
    EXPECT_EQ(phone::MelodyUpload(session, phone::kMediaMelody, 0, "e", path, outSlot, 1024, {}, 1000, nullptr), 0);
    // Only the header goes out; no empty block is written.
    ASSERT_EQ(port->writes.size(), 1u);
    EXPECT_EQ(port->writes[0], "AT+MELW=0,\"e\",4,0,0\r");
}

TEST_F(MediaCommandsTest, RefusalsBeforeThePromptSendNoData) {
    UseModel("X40", 1);
    const std::string path = WriteFile(10);
    const std::string header = "AT+MELW=0,\"n\",4,10," + std::to_string(Crc()) + "\r";
    int outSlot = 0;
    // A NOMEMORY answer to the header gives 17 and sends no data.
    port->QueueReply(header + "\r\n+CME ERROR: NOMEMORY\r\n");
    EXPECT_EQ(phone::MelodyUpload(session, phone::kMediaMelody, 0, "n", path, outSlot, 1024, {}, 1000, nullptr), 17);
    // An ERROR ahead of the prompt gives 7, even though a '>' follows it.
    port->QueueReply(header + "\r\n+MELW: 2,\r\nERROR\r\n>");
    EXPECT_EQ(phone::MelodyUpload(session, phone::kMediaMelody, 0, "n", path, outSlot, 1024, {}, 1000, nullptr), 7);
    // Each refusal wrote only its header.
    EXPECT_EQ(port->writes.size(), 2u);
    // A handset that falls silent after the header: a read failure, time-outs put back.
    port->QueueReply(header);
    EXPECT_EQ(phone::MelodyUpload(session, phone::kMediaMelody, 0, "n", path, outSlot, 1024, {}, 1000, nullptr), 3);
    EXPECT_EQ(port->readTimeoutMs, link.State().commonReadTimeout);
}

TEST_F(MediaCommandsTest, CrcErrorInTheTailIsReported) {
    UseModel("X40", 1);
    const std::string path = WriteFile(10);
    port->QueueReply("AT+MELW=0,\"n\",4,10," + std::to_string(Crc()) + "\r\r\n+MELW: 2,10\r\n>");
    // A CRCERR tail after the data maps to kBadCrc.
    port->QueueReply("\r\nCRCERR\r\n");
    int outSlot = 0;
    EXPECT_EQ(phone::MelodyUpload(session, phone::kMediaMelody, 0, "n", path, outSlot, 1024, {}, 1000, nullptr),
              base::rc::kBadCrc);
}

TEST_F(MediaCommandsTest, FailedBlockIsCompletedWithZerosSoTheHandsetLeavesTheTransfer) {
    UseModel("X40", 1);
    const std::string path = WriteFile(2500);
    port->QueueReply("AT+MELW=0,\"n\",4,2500," + std::to_string(Crc()) + "\r\r\n+MELW: 2,2500\r\n>");
    port->QueueReply("");  // block 1
    port->QueueReply("");  // block 2 is lost, then sent as zeros
    port->QueueReply("\r\nCRCERR\r\n");
    int outSlot = 0;
    // Block 2 fails its three attempts.
    int blockWrites = 0;
    // The hook runs at each pause. Block 1 still arrives intact, so the first 80 ms pause comes
    // after block 1 is written, and arming three failed writes there makes block 2 fail all three
    // of its attempts.
    link.SetSleep([&](int ms) {
        sleeps.push_back(ms);
        if (ms == 80 && ++blockWrites == 1) port->failWrites = 3;
    });
    // After the failure, block 2 and the last 452 bytes go out as zeros, so the handset gets its
    // full announced length. The write failure, not the CRCERR tail, decides the result.
    EXPECT_EQ(phone::MelodyUpload(session, phone::kMediaMelody, 0, "n", path, outSlot, 1024, {}, 5000, nullptr),
              base::rc::kWrite);
    ASSERT_EQ(port->writes.size(), 4u);
    EXPECT_EQ(port->writes[1], m_bytes.substr(0, 1024));
    EXPECT_EQ(port->writes[2], std::string(1024, '\0'));
    EXPECT_EQ(port->writes[3], std::string(452, '\0'));
    EXPECT_EQ(port->readTimeoutMs, link.State().commonReadTimeout);
}

// The upload itself deletes nothing: a replace deletes the old item only after the new one is
// confirmed (file-system tests).
TEST_F(MediaCommandsTest, Generation2UploadIntoASlotSendsOnlyTheHeader) {
    UseModel("P51", 2);
    const std::string path = WriteFile(5);
    // Generation 2 puts the given slot 3 first and the file size 5 ahead of the CRC.
    const std::string header = "AT+MEXW=3,\"Звон\",5,2," + std::to_string(Crc()) + "\r";
    port->QueueReply(header + "\r\n+MEXW: 3,\r\n>");
    port->QueueReply("\r\nOK\r\n");
    int outSlot = 0;
    ASSERT_EQ(phone::MelodyUpload(session, phone::kMediaMelody, 3, "Звон", path, outSlot, 1024, {}, 1000, nullptr), 0);
    EXPECT_EQ(port->writes[0], header);
    // The answer names slot 3, which becomes the output slot.
    EXPECT_EQ(outSlot, 3);
}

TEST_F(MediaCommandsTest, HandsetsThatAnswerWithoutASlotKeepTheGivenOne) {
    UseModel("S50", 2);
    // Checks that the S50 row has the picture value this case relies on.
    ASSERT_EQ(session.Model().picture, 18);
    const std::string path = WriteFile(3);
    const std::string header = "AT+MEXW=5,\"s\",3,2," + std::to_string(Crc()) + "\r";
    // The answer has no "+MEXW:" line, only the prompt, so the given slot 5 is kept.
    port->QueueReply(header + "\r\n>");
    port->QueueReply("\r\nOK\r\n");
    int outSlot = 0;
    ASSERT_EQ(phone::MelodyUpload(session, phone::kMediaMelody, 5, "s", path, outSlot, 1024, {}, 1000, nullptr), 0);
    EXPECT_EQ(outSlot, 5);
}

TEST_F(MediaCommandsTest, Deletes) {
    UseModel("P51", 2);
    port->QueueReply("AT+IMXD=2\r\r\nOK\r\n");
    // A generation 2 delete is a single command followed by a 1000 ms pause.
    EXPECT_EQ(phone::MediaDelete(session, phone::kMediaPicture, 2), 0);
    EXPECT_EQ(sleeps.back(), 1000);
    port->QueueReply("AT+IMXD=2\r\r\nERROR: 21\r\n");
    // A numbered ERROR passes the handset's number through as the result.
    EXPECT_EQ(phone::MediaDelete(session, phone::kMediaPicture, 2), 21);  // the handset's own number
    port->QueueReply("\r\nOK\r\n");
    // An answer without the command echo gives 7.
    EXPECT_EQ(phone::MediaDelete(session, phone::kMediaPicture, 2), 7);
    // A media kind outside the known ones gives 8.
    EXPECT_EQ(phone::MediaDelete(session, 3, 2), 8);

    UseModel("X40", 1);
    port->writes.clear();
    // Generation 1 frees the slot with an image upload header and a four-byte dummy; the handset's
    // CRCERR answer counts as success.
    port->QueueReply("AT+IMGW=4,\"Del\",5,1,1,1,16,100,0,0\r\r\n+IMGW: 4,0\r\n>");
    port->QueueReply("\r\nCRCERR\r\n");
    EXPECT_EQ(phone::MediaDelete(session, phone::kMediaPicture, 4), 0);
    EXPECT_EQ(port->writes, (std::vector<std::string>{"AT+IMGW=4,\"Del\",5,1,1,1,16,100,0,0\r", "VORN"}));
    EXPECT_EQ(port->readTimeoutMs, link.State().commonReadTimeout);
}

// The older handsets' delete is an upload meant to fail its CRC: only that failure frees the
// slot. A dead line, a refusal or silence after the dummy are failures of the delete.
TEST_F(MediaCommandsTest, Generation1DeleteReportsWhatWentWrong) {
    UseModel("X40", 1);
    const std::string header = "AT+MELW=2,\"Del\",4,4,0\r";
    // Each case scripts the handset's answers to the delete's header and dummy, and gives the
    // expected result.
    struct Case {
        const char* what;
        std::vector<std::string> replies;
        int expected;
    };
    const Case cases[] = {
        {"freed", {header + "\r\n+MELW: 2,4\r\n>", "\r\nCRCERR\r\n"}, 0},
        {"no answer at all", {}, base::rc::kRead},
        {"echo, then silence", {header}, base::rc::kRead},
        {"store refuses", {header + "\r\n+CME ERROR: NOMEMORY\r\n"}, base::rc::kPhoneMemoryFull},
        {"refused", {header + "\r\nERROR\r\n"}, base::rc::kBadAnswer},
        {"silent after the dummy", {header + "\r\n+MELW: 2,4\r\n>", ""}, base::rc::kRead},
        {"dummy ends in ERROR", {header + "\r\n+MELW: 2,4\r\n>", "\r\nERROR\r\n"}, base::rc::kBadAnswer},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Replies are queued in order; an empty list leaves the port silent.
        for (const auto& reply : c.replies) port->QueueReply(reply);
        EXPECT_EQ(phone::MediaDelete(session, phone::kMediaMelody, 2), c.expected);
        EXPECT_EQ(port->readTimeoutMs, link.State().commonReadTimeout);
        // Discards any reply a case left unread, so it cannot answer the next case's commands.
        port->PurgeInput();
    }
}

}  // namespace
}  // namespace hd::test
