// handsetsim: a simulated handset on a pseudo-terminal. Prints the terminal's path on the first
// line of stdout and answers until killed or its standard input closes.
#include "sim/FaultRules.h"
#include "sim/HandsetSim.h"
#include "sim/PtyServer.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

// Printed on standard error for an unknown option, a missing value or a rejected fault option,
// each of which ends the program with status 2.
void Usage() {
    std::cerr << "usage: handsetsim [--model TEXT] [--data FILE.json] [--link PATH] [--manufacturer TEXT]\n"
                 "                  [--firmware TEXT] [--imei TEXT] [--imsi TEXT] [--imsi-tagged] [--echo-off]\n"
                 "                  [--latency MS] [--baud N] [--silent] [--garbage N] [--drop-after N]\n"
                 "                  [--full ME|SM]... [--refuse-write K:N]...\n"
                 "                  [--ranges take|refuse|cut:BYTES] [--range-skip CELL]... [--counts FILE]\n"
                 "                  [--media-crc-error] [--media-full] [--media-drop-after BYTES]\n"
                 "                  [--sms-refuse N] [--sms-silent]\n"
                 "                  [--fs-crc-error] [--fs-drop-after BYTES]\n"
                 "                  [--silent-on CMD[@K]]... [--cut-on CMD[@K]]... [--garbage-on CMD[@K[-L]]]...\n"
                 "                  [--refuse CMD[@K[-L]]=ERROR|CME:n|CMS:n]...\n";
}

// "--full ME|SM": the memory takes no new cell ("+CME ERROR: 20" for a write into an empty
// cell). "--refuse-write K:N": from the K-th write that carries data on (counted from the
// start; deletes do not count), every such write is answered "+CME ERROR: N" and changes nothing.
bool AddPhonebookFault(nlohmann::json& faults, const std::string& option, const std::string& value) {
    // How range reads are answered: taken, refused, or cut after BYTES; a cell left out of them.
    if (option == "--ranges") {
        // "take" and "refuse" are stored as given.
        if (value == "take" || value == "refuse") {
            faults["ranges"] = value;
            return true;
        }
        char* end = nullptr;
        // Only a "cut:" prefix is parsed, so "cut:300" gives 300; any other text gives 0, and the
        // limit < 1 test then rejects it before "end" is read.
        const long limit = value.rfind("cut:", 0) == 0 ? std::strtol(value.c_str() + 4, &end, 10) : 0;
        if (limit < 1 || *end != 0) return false;
        faults["ranges"] = "cut";
        faults["rangeLimit"] = limit;
        return true;
    }
    if (option == "--range-skip") {
        char* end = nullptr;
        const long cell = std::strtol(value.c_str(), &end, 10);
        // The cell must be a whole positive number with nothing after it.
        if (end == value.c_str() || *end != 0 || cell < 1) return false;
        faults["rangeSkip"].push_back(cell);
        return true;
    }
    if (option == "--full") {
        if (value != "ME" && value != "SM") return false;
        // Stored under the memory's code, and later merged as that memory's "full" flag.
        faults[value] = true;
        return true;
    }
    // Any other option here is "--refuse-write K:N", where "3:100" refuses from write 3 on with
    // error 100.
    const auto colon = value.find(':');
    if (colon == std::string::npos) return false;
    char* end = nullptr;
    const long write = std::strtol(value.c_str(), &end, 10);
    // K must be all the text before the colon and at least 1.
    if (end != value.c_str() + colon || write < 1) return false;
    const long error = std::strtol(value.c_str() + colon + 1, &end, 10);
    // N must be non-empty, make up the rest of the text, and lie in 0..999.
    if (*end != 0 || end == value.c_str() + colon + 1 || error < 0 || error > 999) return false;
    faults["refuseWrites"].push_back({{"write", write}, {"error", error}});
    return true;
}

}  // namespace

// Runs in order: parse options, read the data file, merge the fault options into the data, build
// the simulator, open the pseudo-terminal, make the link, print its path, then serve until Run
// returns.
int main(int argc, char** argv) {
    hd::sim::SimProfile profile;
    hd::sim::Faults faults;
    std::string dataPath;
    std::string linkPath;
    std::string countsPath;  // bytes over the line, both ways, kept in this file
    bool echoOff = false;
    // Phonebook write faults, merged into the data's "phonebook" object once it is read.
    nlohmann::json phonebookFaults = nlohmann::json::object();
    hd::sim::MediaFaults mediaFaults;
    int smsRefuse = 0;
    bool smsSilent = false;
    hd::sim::FileFaults fileFaults;
    auto commandFaults = std::make_shared<hd::sim::FaultRules>();
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Fetches the next argument as this option's value; a missing value prints usage and exits
        // with status 2.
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
        else if (arg == "--counts") countsPath = value();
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
        else if (arg == "--media-crc-error") mediaFaults.crcError = true;
        else if (arg == "--media-full") mediaFaults.storeFull = true;
        else if (arg == "--media-drop-after") mediaFaults.dropAfterBytes = std::atol(value().c_str());
        else if (arg == "--sms-refuse") smsRefuse = std::atoi(value().c_str());
        else if (arg == "--sms-silent") smsSilent = true;
        else if (arg == "--fs-crc-error") fileFaults.crcError = true;
        else if (arg == "--fs-drop-after") fileFaults.dropAfterBytes = std::atol(value().c_str());
        else if (arg == "--silent-on" || arg == "--cut-on" || arg == "--garbage-on" || arg == "--refuse") {
            if (!commandFaults->Add(arg, value())) {
                Usage();
                return 2;
            }
        } else if (arg == "--full" || arg == "--refuse-write" || arg == "--ranges" || arg == "--range-skip") {
            if (!AddPhonebookFault(phonebookFaults, arg, value())) {
                Usage();
                return 2;
            }
        } else {
            Usage();
            return 2;
        }
    }

    // Without "--data" the simulator starts from an empty object.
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

    // A data file holding valid JSON that is not an object is replaced by an empty object.
    if (!data.is_object()) data = nlohmann::json::object();
    // "refuseWrites" entries are appended after any already in the file, range settings override
    // the file's, and any other key is a memory code whose "full" flag is set.
    for (const auto& [memory, memoryFaults] : phonebookFaults.items()) {
        if (memory == "refuseWrites") {
            for (const auto& refusal : memoryFaults) data["phonebook"]["refuseWrites"].push_back(refusal);
        } else if (memory == "ranges" || memory == "rangeLimit" || memory == "rangeSkip") {
            data["phonebook"][memory] = memoryFaults;
        } else {
            data["phonebook"][memory]["full"] = true;
        }
    }
    // Message send faults: refused with "+CMS ERROR: n", or no answer at all after the data.
    if (smsRefuse > 0 || smsSilent) {
        if (!data.contains("messages") || !data["messages"].is_object()) data["messages"] = nlohmann::json::object();
        if (smsRefuse > 0) data["messages"]["refuseSend"] = smsRefuse;
        if (smsSilent) data["messages"]["silentSend"] = true;
    }
    hd::sim::HandsetSim sim(profile, std::move(data));
    // Echo starts on unless "--echo-off" is given, and the same setting is kept as the state to
    // return to on reset.
    sim.echo = sim.echoAtReset = !echoOff;
    sim.mediaFaults = mediaFaults;
    sim.fileFaults = fileFaults;
    // The command-fault hook is installed only when at least one rule was given.
    if (!commandFaults->Empty()) {
        sim.commandFaults = [commandFaults](hd::sim::HandsetSim& s, const hd::sim::AtCommand& c,
                                            const std::function<hd::sim::Reply(const hd::sim::AtCommand&)>& execute) {
            return commandFaults->Answer(s, c, execute);
        };
    }
    hd::sim::PtyServer server(sim, faults);
    if (!countsPath.empty()) server.CountInto(countsPath);
    if (!server.Open()) {
        std::perror("handsetsim: pseudo-terminal");
        return 1;
    }
    // Any existing file at the link path is removed first, so the new symlink can take its place.
    if (!linkPath.empty()) {
        ::unlink(linkPath.c_str());
        if (::symlink(server.SlavePath().c_str(), linkPath.c_str()) != 0) {
            std::perror("handsetsim: link");
            return 1;
        }
    }
    // std::endl flushes, so a reader of the first line gets the path before Run starts serving.
    std::cout << server.SlavePath() << std::endl;
    // Serves the terminal, watching standard input so that its closing ends the run.
    server.Run(STDIN_FILENO);
    // Removes the link once serving ends.
    if (!linkPath.empty()) ::unlink(linkPath.c_str());
    return 0;
}
