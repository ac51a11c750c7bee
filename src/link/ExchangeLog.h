#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

namespace hd::link {

// The append-only exchange log ("qtx_debug.dat"): every session is appended between a header
// and a footer; bytes are written as they are. Failures to open or write are ignored: the phone
// operation goes on.
class ExchangeLog {
public:
    // `path` is the log file; `version` is the program's four-part version ("1.0.0.0").
    ExchangeLog(std::string path, std::string version);
    ~ExchangeLog();
    ExchangeLog(const ExchangeLog&) = delete;
    ExchangeLog& operator=(const ExchangeLog&) = delete;

    void SetPath(std::string path);
    const std::string& Path() const { return m_path; }

    void LogOpen();
    void LogWrite(const void* bytes, std::size_t count);
    void LogWrite(std::string_view text) { LogWrite(text.data(), text.size()); }
    void LogClose();
    bool IsOpen() const { return m_file != nullptr; }

private:
    std::string m_path;
    std::string m_version;
    std::FILE* m_file = nullptr;
};

}  // namespace hd::link
