/*
 * Appends a plain log of the bytes exchanged with the phone to one file. The file opens lazily on
 * the first write, or through LogOpen, and each opening writes a header with the program version;
 * LogClose writes a footer, so each open-close pair frames one session. Every write is flushed at
 * once, so the log stays complete up to the last write even if the program stops.
 */
#include "link/ExchangeLog.h"

namespace hd::link {

namespace {
constexpr std::string_view kHeader = "\r\n-------------- DEBUG SESSION START --------------\r\n";
constexpr std::string_view kVersionPrefix = "QTX Version is ";
constexpr std::string_view kHeaderEnd = "\r\n-------------------------------------------------\r\n";
constexpr std::string_view kFooter = "-------------- DEBUG SESSION STOP --------------\r\n";
}  // namespace

ExchangeLog::ExchangeLog(std::string path, std::string version)
    : m_path(std::move(path)), m_version(std::move(version)) {}

ExchangeLog::~ExchangeLog() { LogClose(); }

// Closes the current file first, so the old log gets its footer; the next write opens the new
// path.
void ExchangeLog::SetPath(std::string path) {
    LogClose();
    m_path = std::move(path);
}

void ExchangeLog::LogOpen() {
    // Nothing happens when a file is already open or no path is set, so a second open never writes
    // a second header.
    if (m_file != nullptr || m_path.empty()) return;
    // Append mode: created when missing, never truncated, every write lands at the end.
    m_file = std::fopen(m_path.c_str(), "ab");
    if (m_file == nullptr) return;
    std::fwrite(kHeader.data(), 1, kHeader.size(), m_file);
    std::fwrite(kVersionPrefix.data(), 1, kVersionPrefix.size(), m_file);
    std::fwrite(m_version.data(), 1, m_version.size(), m_file);
    std::fwrite(kHeaderEnd.data(), 1, kHeaderEnd.size(), m_file);
    std::fflush(m_file);
}

void ExchangeLog::LogWrite(const void* bytes, std::size_t count) {
    // The first write opens the file, so the header comes before any data.
    if (m_file == nullptr) LogOpen();
    // Opening failed or there is nothing to write; an open with zero bytes still leaves the header
    // in the file.
    if (m_file == nullptr || count == 0) return;
    std::fwrite(bytes, 1, count, m_file);
    std::fflush(m_file);
}

void ExchangeLog::LogClose() {
    // Only an open file gets a footer, so calling this again, or from the destructor after an
    // explicit close, writes nothing.
    if (m_file == nullptr) return;
    std::fwrite(kFooter.data(), 1, kFooter.size(), m_file);
    std::fclose(m_file);
    m_file = nullptr;
}

}  // namespace hd::link
