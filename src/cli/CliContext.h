#pragma once

#include "app/LanguageTable.h"
#include "base/Prompter.h"
#include "base/TextSource.h"
#include "exchange/DroppedValue.h"
#include "link/ExchangeLog.h"
#include "link/Link.h"
#include "phone/Session.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace CLI {
class App;
}

namespace hd::organizer {
class ScheduleTable;
}

namespace hd::cli {

// Questions are answered by --yes (Yes/OK) or its absence (No/Cancel); what the program would
// show in a box goes to stderr. A failure question ("skip this record?", "try again?") is
// answered Yes only once for the same text: the command's own attempts have already been made,
// and on a dead line the same failure comes back for every item, so the second time it gives up.
class CliPrompter final : public base::Prompter {
public:
    explicit CliPrompter(bool sayYes) : m_sayYes(sayYes) {}
    base::Answer Show(const base::Message& message) override;
    void ShowException(const std::string& what) override;

    static constexpr int kFailureYesLimit = 1;

private:
    bool m_sayYes;
    std::map<std::string, int> m_failureYes;
};

// Global options and the lazily opened connection shared by every command.
class CliContext {
public:
    std::optional<std::string> port;
    std::optional<int> speed;
    std::optional<link::ReadMode> readMode;  // --read-mode, over "ReadMode" of --ini
    std::string iniPath;
    std::string logPath;
    bool yes = false;
    // Where the language files are ("Languages" beside the executable or the installed copy).
    std::string languagesDir;

    // Reads --ini (section "init"), applies the command line over it and loads the language file
    // it names ("LangFileName", English.lng by default; "russian.lng" keeps the built-in texts).
    base::ResultCode LoadSettings();
    // Opens the link and identifies the handset, as the program's connect does.
    base::ResultCode Connect();

    link::LinkSettings settings;
    std::string langFileName = "English.lng";
    app::LanguageTable texts;
    std::unique_ptr<CliPrompter> prompter;
    std::unique_ptr<link::ExchangeLog> log;
    std::unique_ptr<link::Link> link;
    std::unique_ptr<phone::Session> session;

    // The chosen command's exit status (OnRun).
    int exitCode = 0;
};

// Prints one JSON value on stdout (invalid UTF-8 replaced).
void PrintJson(const nlohmann::json& value);
// Values an import or export left out or changed, as the "dropped" list of its report.
nlohmann::json DroppedJson(const exchange::DroppedValues& values);
// Prints {"error": code, "message": text} on stderr and returns the code as the exit status.
int PrintError(base::ResultCode code, const base::TextSource& texts, const base::ResultData& data = {});
// For mistakes on the command line: a message on stderr, exit status 2, kept apart from result codes.
int UsageError(const std::string& message);

// How every command that reads or writes a list ends. Complete: the bare list on stdout, exit 0.
// Stopped short by `failure`: {"complete": false, "items": [what was read]} on stdout, the error
// object on stderr, and the failure's code as the exit status. A failure of 0 (an abort) counts
// as 10.
int FinishList(const nlohmann::json& items, bool complete, base::ResultCode failure, const base::TextSource& texts);

// Makes `sub` run `run` once the whole command line is parsed, after the settings and language
// are loaded; its result becomes the exit status.
void OnRun(CLI::App* sub, CliContext& context, std::function<int()> run);

// The subcommand `name` of `app`, added with `description` by the first area that asks: several
// files may add verbs to one area ("media list" and "media play").
CLI::App* Area(CLI::App& app, const std::string& name, const std::string& description);

// Memory names on the command line.
const char* MemoryName(int memory);
int MemoryCode(const std::string& name);

// A phonebook or message load that stopped part-way counts as failed: the code of what stopped
// it (1 when none was kept); otherwise `result` as it is.
template <typename Store>
base::ResultCode WholeOr(base::ResultCode result, const Store& store) {
    if (result == base::rc::kOk && !store.loadComplete)
        return store.loadFailure == base::rc::kOk ? base::rc::kUnexpected : store.loadFailure;
    return result;
}

// The whole schedule of the connected handset: 0 only for a complete read.
base::ResultCode LoadWholeSchedule(CliContext& context, organizer::ScheduleTable& table);

// One function per area adds that area's subcommands.
void AddIdentifyCommand(CLI::App& app, CliContext& context);
void AddRoutineCommands(CLI::App& app, CliContext& context);  // pdu, and tra below
void AddTraCommands(CLI::App& app, CliContext& context);
void AddPhonebookCommands(CLI::App& app, CliContext& context);  // phonebook, qtx
void AddPlaybackCommands(CLI::App& app, CliContext& context);   // media play
void AddPortCommands(CLI::App& app, CliContext& context);       // ports
void AddReportCommands(CLI::App& app, CliContext& context);     // report
// Reports lay text out, which needs the GUI side of Qt (on the offscreen platform).
bool NeedsGuiApplication(int argc, char** argv);
void AddOrganizerCommands(CLI::App& app, CliContext& context);  // organizer, calls
void AddMediaCommands(CLI::App& app, CliContext& context);         // media list, upload, delete, probe, pack
void AddAnimationCommands(CLI::App& app, CliContext& context);  // ani
void AddEmsCommands(CLI::App& app, CliContext& context);        // ems
void AddSmsCommands(CLI::App& app, CliContext& context);        // sms
void AddExchangeCommands(CLI::App& app, CliContext& context);   // export, import
void AddFsCommands(CLI::App& app, CliContext& context);         // fs ls, get, put, rm
void AddArchiveCommands(CLI::App& app, CliContext& context);    // archive
void AddDavCommands(CLI::App& app, CliContext& context);        // dav, export/import carddav and caldav

}  // namespace hd::cli
