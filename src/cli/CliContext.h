#pragma once

#include "link/ExchangeLog.h"
#include "link/Link.h"
#include "base/Prompter.h"
#include "base/TextSource.h"
#include "phone/Session.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace hd::cli {

// Questions are answered by --yes (Yes/OK) or its absence (No/Cancel); what the program would
// show in a box goes to stderr.
class CliPrompter final : public base::Prompter {
public:
    explicit CliPrompter(bool sayYes) : m_sayYes(sayYes) {}
    base::Answer Show(const base::Message& message) override;
    void ShowException(const std::string& what) override;

private:
    bool m_sayYes;
};

// Global options and the lazily opened connection shared by every command.
class CliContext {
public:
    std::optional<std::string> port;
    std::optional<int> speed;
    std::string iniPath;
    std::string logPath;
    bool yes = false;

    // Reads --ini (section "init") and applies the command line over it.
    base::ResultCode LoadSettings();
    // Opens the link and identifies the handset, as the program's connect does.
    base::ResultCode Connect();

    link::LinkSettings settings;
    base::BuiltInTexts texts;
    std::unique_ptr<CliPrompter> prompter;
    std::unique_ptr<link::ExchangeLog> log;
    std::unique_ptr<link::Link> link;
    std::unique_ptr<phone::Session> session;
};

// Prints one JSON value on stdout (invalid UTF-8 replaced).
void PrintJson(const nlohmann::json& value);
// Prints {"error": code, "message": text} and returns the code as the exit status.
int PrintError(base::ResultCode code, const base::TextSource& texts, const base::ResultData& data = {});
// For mistakes on the command line: a message on stderr, exit status 2... kept apart from result codes.
int UsageError(const std::string& message);

using CommandFn = int (*)(CliContext& context, const std::vector<std::string>& args);
struct CommandEntry {
    const char* name;
    const char* usage;
    CommandFn run;
};

int RunIdentify(CliContext& context, const std::vector<std::string>& args);

}  // namespace hd::cli
