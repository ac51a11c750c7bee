// handsetdesk-cli: the program's core functions without a window; JSON on stdout, errors as JSON
// on stderr, the result code as the exit status (2 for mistakes on the command line).
#include "app/AppPaths.h"
#include "cli/CliContext.h"

#include <CLI/CLI.hpp>
#include <QCoreApplication>
#include <QGuiApplication>

#include <cstdlib>
#include <memory>

int main(int argc, char** argv) {
    // Only for the program's folder: the language files are looked up as the window looks them up.
    QCoreApplication::setApplicationName("handsetdesk");
    // A QGuiApplication on the offscreen platform is created only when NeedsGuiApplication says
    // the command line asks for it; setenv with 0 leaves an already set QT_QPA_PLATFORM alone.
    std::unique_ptr<QCoreApplication> qt;
    if (hd::cli::NeedsGuiApplication(argc, argv)) {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        qt = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        qt = std::make_unique<QCoreApplication>(argc, argv);
    }

    hd::cli::CliContext context;
    // applicationDirPath needs the application object, so this follows its creation.
    context.languagesDir = hd::app::AppPaths::LanguagesDir(QCoreApplication::applicationDirPath()).toStdString();

    CLI::App app{"HandsetDesk command line: the handset's contents as JSON", "handsetdesk-cli"};
    // Exactly one top-level command is required; fallthrough lets the global options also appear
    // after a subcommand's name.
    app.require_subcommand(1);
    app.fallthrough();
    app.add_option("--port", context.port, "Serial port (/dev/ttyUSB0, COM3, a pseudo-terminal)");
    app.add_option("--speed", context.speed, "Baud rate")->check(CLI::PositiveNumber);
    app.add_option("--ini", context.iniPath, "Settings file (section [init]): port, speed, time-outs, language");
    app.add_option("--log", context.logPath, "Write the exchange log to this file");
    app.add_flag("--yes", context.yes, "Answer the program's questions with Yes");
    app.add_option_function<std::string>(
           "--read-mode",
           [&context](const std::string& mode) {
               hd::link::ReadMode parsed = hd::link::ReadMode::Auto;
               // A failed parse leaves Auto, though the check below admits only auto and cell.
               hd::link::ParseReadMode(mode, parsed);
               context.readMode = parsed;
           },
           "auto: phonebook cells in ranges where the handset takes them; cell: one cell per command")
        ->check(CLI::IsMember({"auto", "cell"}));

    hd::cli::AddIdentifyCommand(app, context);
    hd::cli::AddRoutineCommands(app, context);
    hd::cli::AddPhonebookCommands(app, context);
    hd::cli::AddPlaybackCommands(app, context);
    hd::cli::AddPortCommands(app, context);
    hd::cli::AddReportCommands(app, context);
    hd::cli::AddOrganizerCommands(app, context);
    hd::cli::AddMediaCommands(app, context);
    hd::cli::AddAnimationCommands(app, context);
    hd::cli::AddEmsCommands(app, context);
    hd::cli::AddSmsCommands(app, context);
    hd::cli::AddExchangeCommands(app, context);
    hd::cli::AddFsCommands(app, context);
    hd::cli::AddArchiveCommands(app, context);
    hd::cli::AddDavCommands(app, context);

    // --help and similar exits use CLI11's own code; every parse error prints its message and
    // exits with 2; otherwise the exit status is whatever the subcommand left in context.exitCode.
    try {
        app.parse(argc, argv);
    } catch (const CLI::Success& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        app.exit(e);
        return 2;
    }
    return context.exitCode;
}
