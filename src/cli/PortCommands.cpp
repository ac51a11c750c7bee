/*
 * Adds "ports": lists the system's serial ports plus each --also path, and with --probe asks each
 * port for a handset and adds its "model", or null when none answers. The probe speed is the
 * --speed given on the command line, else the saved setting. The list is always finished as
 * complete with kOk.
 */
#include <CLI/CLI.hpp>
#include <memory>

#include "cli/CliContext.h"
#include "link/SerialPortList.h"
#include "phone/PortProbe.h"

namespace hd::cli {
namespace {

struct PortOptions {
    bool probe = false;
    std::vector<std::string> also;
};

}  // namespace

void AddPortCommands(CLI::App& app, CliContext& context) {
    auto o = std::make_shared<PortOptions>();
    auto* ports =
        app.add_subcommand("ports", "List the system's serial ports; with --probe, who answers on each");
    ports->add_flag("--probe", o->probe, "Ask each port for a Samsung handset (ATZ and identification)");
    ports->add_option("--also", o->also,
                      "A further port to list (a pseudo-terminal, for instance); repeatable");
    OnRun(ports, context, [&context, o] {
        auto entries = link::ListSerialPorts();
        // An extra path serves as both port and description.
        for (const std::string& path : o->also) entries.push_back({path, path});
        const int speed = context.speed ? *context.speed : context.settings.Speed();
        nlohmann::json list = nlohmann::json::array();
        for (const auto& entry : entries) {
            nlohmann::json item = {{"port", entry.port}, {"description", entry.description}};
            if (o->probe) {
                const auto model = phone::ProbeSamsungPort(entry.port, speed, context.settings);
                // A failed probe gives an explicit null, so every probed item has a "model" key.
                item["model"] = model ? nlohmann::json(*model) : nlohmann::json(nullptr);
            }
            list.push_back(std::move(item));
        }
        return FinishList(list, true, base::rc::kOk, context.texts);
    });
}

}  // namespace hd::cli
