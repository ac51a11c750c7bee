/*
 * Checks how the exchange log handles its file: each log object appends one session to what the
 * file already holds, made of a header with the version text, the logged bytes and a footer. A
 * path that cannot be opened leaves the log closed and drops writes.
 */
#include "link/ExchangeLog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace hd::test {
namespace {

std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Two runs give two identical sessions. The embedded NUL is kept, the empty write adds nothing,
// and the second close adds no second footer.
TEST(ExchangeLogFile, SessionsAreAppendedNeverTruncated) {
    const auto path = std::filesystem::temp_directory_path() / "hd_log_sessions.dat";
    std::filesystem::remove(path);
    for (int run = 0; run < 2; ++run) {
        link::ExchangeLog log(path.string(), "1.2.3.4");
        log.LogWrite(std::string("x\0y", 3));
        log.LogWrite("", 0);
        log.LogClose();
        log.LogClose();
    }
    const std::string header =
        "\r\n-------------- DEBUG SESSION START --------------\r\nQTX Version is 1.2.3.4"
        "\r\n-------------------------------------------------\r\n";
    const std::string footer = "-------------- DEBUG SESSION STOP --------------\r\n";
    EXPECT_EQ(header.size(), 53u + 15u + 7u + 53u);
    EXPECT_EQ(footer.size(), 50u);
    const std::string session = header + std::string("x\0y", 3) + footer;
    EXPECT_EQ(ReadAll(path), session + session);
    std::filesystem::remove(path);
}

TEST(ExchangeLogFile, UnwritablePathIsIgnored) {
    link::ExchangeLog log("/nonexistent-folder/qtx_debug.dat", "1.0.0.0");
    log.LogWrite("text");
    EXPECT_FALSE(log.IsOpen());
}

}  // namespace
}  // namespace hd::test
