// The parsers of the directory file commands and the camera list.
#include "phone/FileCommands.h"

#include "base/Prompter.h"
#include "base/TextSource.h"
#include "support/LinkFixture.h"
#include "text/Checksum.h"

#include <gtest/gtest.h>

namespace hd::phone {
namespace {

TEST(FileCommandsParse, DirectoryPageFoldersFilesKindsDatesAndMissingCommas) {
    FsPage page;
    ASSERT_EQ(ParseDirectoryPage("\r\n+FSDI: \"Sounds\",0,0,0,102400,\"302;306\"\r\n"
                                 "+FSDI: \"Empty\",0,0,0,0,\"\"\r\n"
                                 "+FSDL: 4,\"tune, one.mid\",0,0,0,0,1234,\"2005/06/01 12:00\"\r\n"
                                 "+FSDL: 5,\"Привет.mmf\",0,0,0,0,77,\"\"\r\n#OK#\r\n",
                                 page),
              0);
    ASSERT_EQ(page.folders.size(), 2u);
    EXPECT_EQ(page.folders[0].name, "Sounds");
    EXPECT_EQ(page.folders[0].maxSize, 102400);
    EXPECT_EQ(page.folders[0].kinds, (std::vector<int>{302, 306}));
    EXPECT_TRUE(page.folders[1].kinds.empty());
    ASSERT_EQ(page.files.size(), 2u);
    EXPECT_EQ(page.files[0].slot, 4);
    EXPECT_EQ(page.files[0].name, "tune, one.mid");  // a comma inside the quotes is part of the name
    EXPECT_EQ(page.files[0].size, 1234);
    EXPECT_EQ(page.files[0].date, "2005/06/01 12:00");
    EXPECT_EQ(page.files[1].name, "Привет.mmf");

    // A line short of its commas, or without its name, is refused.
    for (const char* bad : {"+FSDI: \"Sounds\",0,0\r\n", "+FSDL: 1,\"a\",0,0,0\r\n", "+FSDL: 1,a,0,0,0,0,5\r\n"}) {
        FsPage refused;
        EXPECT_EQ(ParseDirectoryPage(bad, refused), base::rc::kBadAnswer) << bad;
    }
    // Twelve kinds are all reported; the folder record decides what it keeps.
    FsPage many;
    ASSERT_EQ(ParseDirectoryPage("+FSDI: \"M\",0,0,0,1,\"1;2;3;4;5;6;7;8;9;10;11;12\"\r\n", many), 0);
    EXPECT_EQ(many.folders[0].kinds.size(), 12u);
}

TEST(FileCommandsParse, ScannersFindTheirEndings) {
    EXPECT_EQ(ScanDirectory("+FSDL: 1,\"a\""), DirectoryScan::Pending);
    EXPECT_EQ(ScanDirectory("\r\n#OK#\r"), DirectoryScan::PageEnd);
    EXPECT_EQ(ScanDirectory("\r\nOK\r"), DirectoryScan::Done);
    EXPECT_EQ(ScanDirectory("\r\n+CME ERROR: 4\r"), DirectoryScan::Error);
    EXPECT_EQ(ScanDirectory("+FSDL: 1,\"ERROR.mid\",0,0,0,0,1,\"\"\r\n"), DirectoryScan::Pending);
    EXPECT_EQ(ScanDirectory("+FSDL: 2,\"+CME ERROR: 20.mid\",0,0,0,0,4,\"\"\r\n"), DirectoryScan::Pending);
    EXPECT_EQ(ScanDirectory("+CME ERROR: 4\r"), DirectoryScan::Error);

    EXPECT_EQ(ScanUploadRequest("\r\n##>"), UploadRequest::Pending);
    EXPECT_EQ(ScanUploadRequest("\r\n##>\r\n"), UploadRequest::Request);
    EXPECT_EQ(ScanUploadRequest("\r\nOK\r\n"), UploadRequest::Ok);
    EXPECT_EQ(ScanUploadRequest("\r\nERROR\r\n"), UploadRequest::Error);
}

TEST(FileCommandsParse, DownloadHeaderAndChunksAreBounded) {
    FsDownloadHeader header;
    ASSERT_TRUE(ParseDownloadHeader("\r\n+FSFR: -1,\"a,b.mid\",306,0,\" \",1500,0,0,0,0,4294967295\r\n\r\n#OK#\r\n", header));
    EXPECT_EQ(header.kind, 306);
    EXPECT_EQ(header.size, 1500);
    EXPECT_EQ(header.crc, 0xffffffffu);
    EXPECT_FALSE(ParseDownloadHeader("+FSFR: -1,\"a\",306,0,\" \",1500,0,0,0,0\r\n", header));
    EXPECT_FALSE(ParseDownloadHeader("+FSFR: -1,\"a\",306,0,\" \",-5,0,0,0,0,1\r\n", header));

    // The bytes start right after the second comma following "+FSFR:": blanks after the first
    // comma are skipped, none after the second (a blank there is the file's first byte).
    std::string_view bytes;
    const std::string chunk = std::string("\r\n+FSFR: 6, 0,ab\r\n\0z\r\n\r\n#OK#\r\n", 28);
    ASSERT_TRUE(ParseDownloadChunk(chunk, 100, bytes));
    EXPECT_EQ(bytes, std::string_view("ab\r\n\0z", 6));
    ASSERT_TRUE(ParseDownloadChunk("\r\n+FSFR: 3,0, ab\r\n", 100, bytes));
    EXPECT_EQ(bytes, " ab");
    ASSERT_TRUE(ParseDownloadChunk("\r\n+FSFR: 3,  12,,bc\r\n", 100, bytes));
    EXPECT_EQ(bytes, ",bc");
    EXPECT_FALSE(ParseDownloadChunk(chunk, 5, bytes));                        // more than is left of the file
    EXPECT_FALSE(ParseDownloadChunk("\r\n+FSFR: 600, 0,abc", 1000, bytes));  // more than the answer holds
    EXPECT_FALSE(ParseDownloadChunk("\r\n+FSFR: -3, 0,abc", 1000, bytes));
    EXPECT_FALSE(ParseDownloadChunk("\r\n+FSFR: 3,abc", 1000, bytes));       // no second comma
    EXPECT_FALSE(ParseDownloadChunk("\r\nOK\r\n", 1000, bytes));
}

TEST(FileCommandsParse, FsInfoAndCameraList) {
    int block = 0, second = 0;
    ASSERT_TRUE(ParseFsInfo("AT+FSIF\r\r\n+FSIF: 1,2,512,256\r\n\r\nOK\r\n", block, second));
    EXPECT_EQ(block, 512);
    EXPECT_EQ(second, 256);
    EXPECT_FALSE(ParseFsInfo("+FSIF: 1,2,512\r\n", block, second));

    EXPECT_TRUE(ParseCameraCount("\r\n+UPLL: 2,100\r\n"));
    EXPECT_FALSE(ParseCameraCount("\r\n+UPLL: 2\r\n"));
    const auto photos = ParseCameraList("\r\n+UPLL: 1,2005/07/01 10:20,\"Photo001.jpg\",2048\r\n"
                                        "+UPLL: 7,2005/07/02,\"P2.jpg\",4096\r\n+UPLL: broken\r\n"
                                        "+UPLL: 9,x,\"after.jpg\",1\r\n\r\nOK\r\n");
    ASSERT_EQ(photos.size(), 2u);  // the scan ends at the first line that does not parse
    EXPECT_EQ(photos[0].slot, 1);
    EXPECT_EQ(photos[0].date, "2005/07/01 10:20");
    EXPECT_EQ(photos[0].name, "Photo001.jpg");
    EXPECT_EQ(photos[0].size, 2048);
    EXPECT_EQ(photos[1].slot, 7);
}

// A handset answers every chunk as "+FSFR: <n>, <field>,<bytes>": blanks after the first comma,
// none after the second. The bytes must come through whole and pass the announced CRC.
class FileDownloadTest : public test::LinkFixture {
protected:
    base::ScriptedPrompter prompter;
    base::BuiltInTexts texts;
    Session session{link, prompter, texts};
};

TEST_F(FileDownloadTest, ChunksAsTheHandsetSendsThem) {
    const std::string file = std::string("MThd, 0,\r\n#OK#\0", 16) + " tail";
    const auto crc = media::Crc32({reinterpret_cast<const std::uint8_t*>(file.data()), file.size()});
    port->QueueReply("AT+FSFR=-1,\"a.mid\"\r\r\n+FSFR: -1,\"a.mid\",306,0,\" \"," + std::to_string(file.size()) +
                     ",0,0,0,0," + std::to_string(crc) + "\r\n\r\n#OK#\r\n");
    port->QueueReply("\r\n+FSFR: 12, 0," + file.substr(0, 12) + "\r\n\r\n#OK#\r\n");
    port->QueueReply("\r\n+FSFR: " + std::to_string(file.size() - 12) + ",  1," + file.substr(12) + "\r\n\r\n#OK#\r\n");
    port->QueueReply("\r\nOK\r\n");
    int kind = 0;
    std::vector<std::uint8_t> data;
    ASSERT_EQ(FsDownload(session, "a.mid", kind, data, {}), 0);
    EXPECT_EQ(kind, 306);
    EXPECT_EQ(std::string(data.begin(), data.end()), file);
}

// A listing that never ends is not followed forever.
TEST_F(FileDownloadTest, EndlessListingIsRefused) {
    const std::string command = "AT+FSDL=\"/a\"\r";
    port->QueueReply(command + "\r\n+FSDL: 1,\"x.mid\",0,0,0,0,5,\"\"\r\n#OK#\r\n");
    for (std::size_t i = 0; i < 3 * kFsMaxPages + 10; ++i) port->QueueReply("\r\n#OK#\r\n");
    FsPage page;
    EXPECT_NE(FsReadDirectory(session, "/a", false, page), 0);
    EXPECT_TRUE(page.files.empty());
    EXPECT_LE(port->writes.size(), 3 * (kFsMaxPages + 1));  // each of the three attempts stops
}

}  // namespace
}  // namespace hd::phone
