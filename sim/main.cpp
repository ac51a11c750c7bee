// handsetsim: a simulated handset on a pseudo-terminal. Prints the terminal's path on the first
// line of stdout and answers until killed or its standard input closes.
#include "sim/HandsetSim.h"
#include "sim/PtyServer.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <unistd.h>

namespace {

void Usage() {
    std::cerr << "usage: handsetsim [--model TEXT] [--data FILE.json] [--link PATH] [--manufacturer TEXT]\n"
                 "                  [--firmware TEXT] [--imei TEXT] [--imsi TEXT] [--imsi-tagged] [--echo-off]\n"
                 "                  [--latency MS] [--baud N] [--silent] [--garbage N] [--drop-after N]\n"
                 "                  [--sms-refuse N] [--sms-silent]\n";
}

}  // namespace

int main(int argc, char** argv) {
    hd::sim::SimProfile profile;
    hd::sim::Faults faults;
    std::string dataPath;
    std::string linkPath;
    bool echoOff = false;
    int smsRefuse = 0;
    bool smsSilent = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                Usage();
                std::exit(2);
            }
            return argv[++i];
        };
        if (arg == "--model") profile.model = value();
        else if (arg == "--data") dataPath = value();
        else if (arg == "--link") linkPath = value();
        else if (arg == "--manufacturer") profile.manufacturer = value();
        else if (arg == "--firmware") profile.firmware = value();
        else if (arg == "--imei") profile.imei = value();
        else if (arg == "--imsi") profile.imsi = value();
        else if (arg == "--imsi-tagged") profile.imsiTagged = true;
        else if (arg == "--echo-off") echoOff = true;
        else if (arg == "--latency") faults.latencyMs = std::atoi(value().c_str());
        else if (arg == "--baud") faults.baud = std::atoi(value().c_str());
        else if (arg == "--silent") faults.silent = true;
        else if (arg == "--garbage") faults.garbageBytes = std::atoi(value().c_str());
        else if (arg == "--drop-after") faults.dropAfter = std::atoi(value().c_str());
        else if (arg == "--sms-refuse") smsRefuse = std::atoi(value().c_str());
        else if (arg == "--sms-silent") smsSilent = true;
        else {
            Usage();
            return 2;
        }
    }

    nlohmann::json data = nlohmann::json::object();
    if (!dataPath.empty()) {
        std::ifstream in(dataPath);
        if (!in) {
            std::cerr << "handsetsim: cannot read " << dataPath << "\n";
            return 1;
        }
        try {
            in >> data;
        } catch (const std::exception& e) {
            std::cerr << "handsetsim: " << dataPath << ": " << e.what() << "\n";
            return 1;
        }
    }

    // Message send faults: refused with "+CMS ERROR: n", or no answer at all after the data.
    if (smsRefuse > 0 || smsSilent) {
        if (!data.contains("messages") || !data["messages"].is_object()) data["messages"] = nlohmann::json::object();
        if (smsRefuse > 0) data["messages"]["refuseSend"] = smsRefuse;
        if (smsSilent) data["messages"]["silentSend"] = true;
    }
    hd::sim::HandsetSim sim(profile, std::move(data));
    sim.echo = sim.echoAtReset = !echoOff;
    hd::sim::PtyServer server(sim, faults);
    if (!server.Open()) {
        std::perror("handsetsim: pseudo-terminal");
        return 1;
    }
    if (!linkPath.empty()) {
        ::unlink(linkPath.c_str());
        if (::symlink(server.SlavePath().c_str(), linkPath.c_str()) != 0) {
            std::perror("handsetsim: link");
            return 1;
        }
    }
    std::cout << server.SlavePath() << std::endl;
    server.Run(STDIN_FILENO);
    if (!linkPath.empty()) ::unlink(linkPath.c_str());
    return 0;
}
