// handsetdesk-cli: the program's core functions without a window; JSON on stdout, the result
// code as the exit status.
#include "cli/CliContext.h"
#include "cli/PhonebookCommands.h"
#include "cli/RoutineCommands.h"

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

namespace {

const hd::cli::CommandEntry kCommands[] = {
    {"identify", "identify", hd::cli::RunIdentify},
    {"pdu", "pdu submit --to NUMBER [--type 129|145] --smsc NUMBER [--dcs N] [--pid N] [--vp N] [--first-octet N] "
            "[--protocol-id-switch 0|1] --ud HEX [--udl N]",
     hd::cli::RunPdu},
    {"tra", "tra dump FILE | tra translate FILE --to-phone|--from-phone HEX", hd::cli::RunTra},
    {"phonebook",
     "phonebook read [--memory ME|SM|all] | phonebook add --memory ME|SM --name NAME --number NUMBER [--kind K] | "
     "phonebook delete --memory ME|SM --index N | phonebook backup FILE.qtx",
     hd::cli::RunPhonebook},
    {"qtx", "qtx dump FILE | qtx write FILE (JSON on stdin)", hd::cli::RunQtx},
};

void Usage() {
    std::cerr << "usage: handsetdesk-cli [--port P] [--speed BAUD] [--ini FILE] [--log FILE] [--yes] COMMAND ...\n"
                 "commands:\n";
    for (const auto& command : kCommands) std::cerr << "  " << command.usage << "\n";
}

}  // namespace

int main(int argc, char** argv) {
    hd::cli::CliContext context;
    int i = 1;
    for (; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("--", 0) != 0) break;
        auto value = [&]() -> const char* {
            if (i + 1 >= argc) return nullptr;
            return argv[++i];
        };
        const char* v = nullptr;
        if (arg == "--yes") {
            context.yes = true;
        } else if (arg == "--help") {
            Usage();
            return 0;
        } else if ((v = value()) == nullptr) {
            Usage();
            return 2;
        } else if (arg == "--port") {
            context.port = v;
        } else if (arg == "--speed") {
            char* end = nullptr;
            const long speed = std::strtol(v, &end, 10);
            if (*v == 0 || *end != 0 || speed <= 0) return hd::cli::UsageError("--speed wants a baud rate");
            context.speed = static_cast<int>(speed);
        } else if (arg == "--ini") {
            context.iniPath = v;
        } else if (arg == "--log") {
            context.logPath = v;
        } else {
            Usage();
            return 2;
        }
    }
    if (i >= argc) {
        Usage();
        return 2;
    }
    const std::string name = argv[i++];
    const std::vector<std::string> args(argv + i, argv + argc);
    for (const auto& command : kCommands) {
        if (name == command.name) {
            const auto loaded = context.LoadSettings();
            if (loaded != 0) return hd::cli::PrintError(loaded, context.texts, {context.iniPath, 0, 0});
            return command.run(context, args);
        }
    }
    Usage();
    return 2;
}
