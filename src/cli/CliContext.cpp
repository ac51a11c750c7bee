/*
 * Holds the CLI's shared state and helpers: loading settings, connecting to the handset, a
 * prompter that answers on the console, and the JSON output and error conventions the subcommands
 * follow. OnRun wraps each subcommand so that settings load first and the callback's return value
 * becomes the exit code. A command that needs the phone calls Connect, which builds the prompter,
 * log, link and session in that order and then identifies the handset. Results go to stdout as one
 * JSON line. Errors go to stderr as a JSON object whose code is also the exit code.
 */
#include "cli/CliContext.h"

#include "app/AppSettings.h"
#include "base/IniFile.h"
#include "base/ResultText.h"
#include "phone/IdentifyCommands.h"
#include "phone/PhonebookTypes.h"

#include <CLI/App.hpp>

#include <filesystem>
#include <iostream>

namespace hd::cli {

// Every box is echoed to stderr, and the answer comes from the --yes choice rather than from a
// user.
base::Answer CliPrompter::Show(const base::Message& message) {
    std::cerr << message.caption << ": " << message.text << "\n";
    bool yes = m_sayYes;
    // With --yes, an error box that offers a choice is agreed to kFailureYesLimit times per
    // distinct text; after that it is refused. The counter is post-incremented, so counts 0 to
    // limit-1 pass, and a failure that keeps repeating cannot loop forever.
    if (yes && message.icon == base::MessageIcon::Error && message.buttons != base::Buttons::Ok)
        yes = m_failureYes[message.text]++ < kFailureYesLimit;
    return base::Agreeing(message.buttons, yes);
}

void CliPrompter::ShowException(const std::string& what) { std::cerr << "exception: " << what << "\n"; }

base::ResultCode CliContext::LoadSettings() {
    if (!iniPath.empty()) {
        base::IniFile ini(iniPath);
        // An ini path that cannot be loaded is an error, not a fallback to the defaults.
        if (!ini.Load()) return base::rc::kFileOpen;
        settings.portName = ini.ReadString("init", "PortName", settings.portName);
        settings.portSpeed = static_cast<int>(ini.ReadInteger("init", "PortSpeed", settings.portSpeed));
        // Only the low byte of ConnectionType is kept.
        settings.connectionType = static_cast<std::uint8_t>(ini.ReadInteger("init", "ConnectionType", 0) & 0xff);
        settings.commonReadTimeout = static_cast<int>(ini.ReadInteger("init", "CommonReadTimeout", 1000));
        settings.commonWriteTimeout = static_cast<int>(ini.ReadInteger("init", "CommonWriteTimeout", 1000));
        settings.comDebug = ini.ReadBool("init", "COMDebug", false);
        settings.comDelay = static_cast<int>(ini.ReadInteger("init", "COMDelay", 20));
        settings.smsTimeout = static_cast<int>(ini.ReadInteger("init", "SMSTimeout", 30));
        // An unrecognised ReadMode value falls back to Auto instead of failing.
        if (!link::ParseReadMode(ini.ReadString("init", "ReadMode", "auto"), settings.readMode))
            settings.readMode = link::ReadMode::Auto;
        langFileName = app::FileNamePart(ini.ReadString("init", "LangFileName", langFileName));
        // No IrDA sockets on this platform.
        settings.Normalize(false);
    } else {
        // Without an ini file, a fixed port and speed setting are used, and Normalize is not run
        // on them.
        settings.portName = "/dev/ttyUSB0";
        settings.portSpeed = 6;
    }
    // Command-line options override both the file and the defaults.
    if (port) settings.portName = *port;
    if (readMode) settings.readMode = *readMode;
    // Giving --log switches the exchange log on, whatever the file says.
    if (!logPath.empty()) settings.comDebug = true;
    // A missing language file leaves the built-in texts; there is nobody to ask for another one.
    const std::string path = languagesDir.empty() ? langFileName : languagesDir + "/" + langFileName;
    texts.LoadLanguage(path, {});
    return base::rc::kOk;
}

base::ResultCode CliContext::Connect() {
    // The objects are built in dependency order: the log before the link that writes to it, and
    // the prompter and link before the Session that is given them.
    prompter = std::make_unique<CliPrompter>(yes);
    // Without --log the exchange log sits beside the settings file it was switched on in, as the
    // program keeps it beside its own settings.
    std::string path = logPath;
    if (path.empty()) {
        const auto folder = std::filesystem::path(iniPath).parent_path();
        // With no ini path, parent_path is empty, so the log goes to qtx_debug.dat in the current
        // directory.
        path = (folder.empty() ? std::filesystem::path("qtx_debug.dat") : folder / "qtx_debug.dat").string();
    }
    log = std::make_unique<link::ExchangeLog>(path, HD_VERSION_STRING);
    link = std::make_unique<link::Link>(*log);
    // The settings reach the link's state before OpenLink uses them.
    settings.ApplyTo(link->State());
    session = std::make_unique<phone::Session>(*link, *prompter, texts);
    // --speed is passed to OpenLink unchanged as the baud rate. Without it, the rate comes from
    // settings.Speed().
    const int baud = speed ? *speed : settings.Speed();
    const base::ResultCode opened = link->OpenLink(settings.portName, baud);
    if (opened != base::rc::kOk) return opened;
    // An open port is not enough: the handset must also answer identification for Connect to
    // succeed.
    return phone::IdentifyHandset(*session);
}

void PrintJson(const nlohmann::json& value) {
    // dump(-1) keeps the JSON on one line. The replace handler puts U+FFFD in place of invalid
    // UTF-8 from the phone instead of throwing.
    std::cout << value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << std::endl;
}

int PrintError(base::ResultCode code, const base::TextSource& texts, const base::ResultData& data) {
    const nlohmann::json error = {{"error", code}, {"message", base::ResultText(code, data, texts)}};
    std::cerr << error.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << std::endl;
    // The result code doubles as the process exit code.
    return code;
}

int UsageError(const std::string& message) {
    std::cerr << "handsetdesk-cli: " << message << "\n";
    // Usage errors exit with 2 and print plain text, not JSON.
    return 2;
}

int FinishList(const nlohmann::json& items, bool complete, base::ResultCode failure, const base::TextSource& texts) {
    // A partial list is still printed, wrapped with complete false. A failure of kOk becomes
    // kUnexpected, so an incomplete list never exits with 0.
    if (complete && failure == base::rc::kOk) {
        PrintJson(items);
        return 0;
    }
    PrintJson({{"complete", false}, {"items", items}});
    return PrintError(failure == base::rc::kOk ? base::rc::kUnexpected : failure, texts);
}

void OnRun(CLI::App* sub, CliContext& context, std::function<int()> run) {
    sub->callback([&context, run = std::move(run)] {
        const base::ResultCode loaded = context.LoadSettings();
        // A settings failure reports the ini path as its data and skips the command.
        context.exitCode = loaded != base::rc::kOk ? PrintError(loaded, context.texts, {context.iniPath, 0, 0}) : run();
    });
}

CLI::App* Area(CLI::App& app, const std::string& name, const std::string& description) {
    // An area that already exists is returned, so several Add functions can hang subcommands on
    // one area. A new area requires exactly one subcommand.
    for (CLI::App* sub : app.get_subcommands([](CLI::App*) { return true; }))
        if (sub->get_name() == name) return sub;
    return app.add_subcommand(name, description)->require_subcommand(1);
}

// Any value other than the phone memory is named SM.
const char* MemoryName(int memory) { return memory == phone::kMemoryPhone ? "ME" : "SM"; }

int MemoryCode(const std::string& name) {
    if (name == "ME") return phone::kMemoryPhone;
    if (name == "SM") return phone::kMemorySim;
    // Any name other than ME or SM gives -1.
    return -1;
}

void AddIdentifyCommand(CLI::App& app, CliContext& context) {
    auto* sub = app.add_subcommand("identify", "Identify the connected handset");
    OnRun(sub, context, [&context] {
        const base::ResultCode result = context.Connect();
        if (result != base::rc::kOk) return PrintError(result, context.texts);
        const auto& info = context.session->phoneInfo;
        const int row = context.session->handsetModel;
        PrintJson({{"manufacturer", phone::PhoneInfo::Text(info.manufacturer)},
                   {"model", phone::PhoneInfo::Text(info.model)},
                   {"firmware", phone::PhoneInfo::Text(info.firmware)},
                   {"imei", phone::PhoneInfo::Text(info.imei)},
                   {"imsi", phone::PhoneInfo::Text(info.imsi)},
                   {"modelRow", row},
                   {"modelCode", phone::ModelRow(row).code},
                   {"generation", context.session->handsetGeneration}});
        context.link->CloseLink();
        return 0;
    });
}

}  // namespace hd::cli
