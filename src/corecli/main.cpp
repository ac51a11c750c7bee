// handsetdesk-core-cli: identify and phonebook read over the core alone (no Qt), for builds where
// the full command line is not available. Prints JSON on stdout, errors as JSON on stderr.
#include "base/Prompter.h"
#include "base/ResultText.h"
#include "base/TextSource.h"
#include "link/ExchangeLog.h"
#include "link/Link.h"
#include "phone/IdentifyCommands.h"
#include "phone/ModelTable.h"
#include "phone/PhonebookCommands.h"
#include "phone/Session.h"

#include <cstdio>
#include <cstring>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

namespace {

using hd::base::ResultCode;
namespace rc = hd::base::rc;

// A JSON string literal; control characters escaped, the rest passed through as UTF-8.
std::string Quoted(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20) {
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, "\\u%04x", u);
            out += buffer;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// Nobody to ask: questions are answered No (the safe way out), notices go to stderr.
class StderrPrompter final : public hd::base::Prompter {
public:
    // The message is printed to stderr first; an Ok-only box answers Ok, OK/Cancel answers Cancel,
    // and every other button set answers No.
    hd::base::Answer Show(const hd::base::Message& message) override {
        std::cerr << message.caption << ": " << message.text << "\n";
        switch (message.buttons) {
            case hd::base::Buttons::Ok: return hd::base::Answer::Ok;
            case hd::base::Buttons::OkCancel: return hd::base::Answer::Cancel;
            default: return hd::base::Answer::No;
        }
    }
    void ShowException(const std::string& what) override { std::cerr << what << "\n"; }
};

// The error goes to stderr as JSON and the code is returned to become the exit status.
int PrintError(ResultCode code, const hd::base::TextSource& texts) {
    std::cerr << "{\"error\": " << code << ", \"message\": " << Quoted(hd::base::ResultText(code, {}, texts))
              << "}\n";
    return code;
}

// Up to three attempts, stopping at the first kOk; the last attempt's result is returned, and
// since the loop always runs, kUnexpected is never what comes back.
ResultCode Retry(const std::function<ResultCode()>& step) {
    ResultCode result = rc::kUnexpected;
    for (int attempt = 0; attempt < 3; ++attempt) {
        result = step();
        if (result == rc::kOk) break;
    }
    return result;
}

// Every occupied cell of one memory, one entry per number, as the handset lists them.
ResultCode ReadMemory(hd::phone::Session& session, int memory, std::string& json, bool& first) {
    // Selecting the memory, reading its limits and reading its fill state are each retried; any
    // failure ends the memory before a cell is read.
    ResultCode result = Retry([&] { return hd::phone::SelectMedia(session, memory); });
    hd::phone::PhonebookMemoryState state;
    // The limits are written into session.phonebookInfo for this memory, so they stay on the
    // session after the read.
    auto& info = session.phonebookInfo[memory];
    if (result == rc::kOk) result = Retry([&] { return hd::phone::GetMediaInfo(session, info); });
    if (result == rc::kOk) result = Retry([&] { return hd::phone::GetSelectedMediaState(session, state); });
    if (result != rc::kOk) return result;
    // Second-generation handsets read phone-memory cells with GetEntryInfo1, which takes the
    // memory's number and text length limits, since such a cell can hold several numbers.
    const bool multiNumberCells = session.handsetGeneration == 2 && memory == hd::phone::kMemoryPhone;
    // Reading starts at the memory's first index, or at 1 when that is not positive.
    int next = info.firstIndex > 0 ? info.firstIndex : 1;
    std::vector<hd::phone::PhonebookEntry> list;
    // found counts cells replied, not numbers, and the loop ends when it reaches the used count or
    // next passes lastIndex: with used=2, two replies end the read however many numbers they
    // carry.
    for (int found = 0; found < state.used && next <= info.lastIndex;) {
        list.clear();
        result = Retry([&] {
            // Cleared inside each attempt so a failed attempt's entries do not carry into the
            // retry.
            list.clear();
            return multiNumberCells
                       ? hd::phone::GetEntryInfo1(session, next, list, info.maxNumberLength, info.maxTextLength)
                       : hd::phone::GetEntryInfo(session, next, list);
        });
        if (result != rc::kOk) return result;
        // An empty reply ends the memory early, still with kOk.
        if (list.empty()) break;
        ++found;
        // Reading continues after the index the reply names, not the one asked for: asking for 5
        // and getting cell 9 continues at 10.
        next = list.front().index + 1;
        for (const auto& entry : list) {
            if (entry.number.empty() || entry.kind == -1) continue;  // empty slots of a cell
            // first is shared across both memories, so commas are placed correctly when ME and SM
            // are read into one array.
            json += first ? "\n " : ",\n ";
            first = false;
            json += "{\"memory\": " + Quoted(memory == hd::phone::kMemoryPhone ? "ME" : "SM") +
                    ", \"index\": " + std::to_string(entry.index) + ", \"name\": " + Quoted(entry.name) +
                    ", \"number\": " + Quoted(entry.number) + ", \"kind\": " + std::to_string(entry.kind) + "}";
        }
    }
    return rc::kOk;
}

int Usage() {
    std::cerr << "usage: handsetdesk-core-cli --port PORT [--speed BAUD] [--log FILE] identify\n"
                 "       handsetdesk-core-cli --port PORT [--speed BAUD] [--log FILE] phonebook read [--memory ME|SM|all]\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string port;
    int speed = 115200;
    std::string memoryName = "all";
    std::string logPath;
    std::vector<std::string> words;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // A value option given as the last word has no value and is kept as a plain word, which
        // then fails the command check below.
        if ((arg == "--port" || arg == "--speed" || arg == "--memory" || arg == "--log") && i + 1 < argc) {
            const std::string value = argv[++i];
            if (arg == "--port") port = value;
            if (arg == "--memory") memoryName = value;
            if (arg == "--log") logPath = value;
            if (arg == "--speed") {
                try {
                    // stoi reads a leading number, so "115200x" is taken as 115200, while "fast"
                    // leads to the usage text.
                    speed = std::stoi(value);
                } catch (const std::exception&) {
                    return Usage();
                }
            }
        } else if (arg == "--version") {
            std::cout << HD_VERSION_STRING << "\n";
            return 0;
        } else {
            words.push_back(arg);
        }
    }
    // The words must match a command exactly; --memory is accepted with identify but has no effect
    // there.
    const bool identify = words == std::vector<std::string>{"identify"};
    const bool read = words == std::vector<std::string>{"phonebook", "read"};
    if (port.empty() || (!identify && !read) || (memoryName != "ME" && memoryName != "SM" && memoryName != "all"))
        return Usage();

    hd::base::BuiltInTexts texts;
    StderrPrompter prompter;
    // Without --log the exchange log gets a default file name, but comDebug stays off.
    hd::link::ExchangeLog log(logPath.empty() ? "qtx_debug.dat" : logPath, HD_VERSION_STRING);
    hd::link::Link link(log);
    link.State().comDebug = !logPath.empty();
    hd::phone::Session session(link, prompter, texts);
    // Both commands need the link open and the handset identified first; either failure is printed
    // as a JSON error.
    if (const ResultCode opened = link.OpenLink(port, speed); opened != rc::kOk) return PrintError(opened, texts);
    if (const ResultCode identified = hd::phone::IdentifyHandset(session); identified != rc::kOk)
        return PrintError(identified, texts);

    if (identify) {
        const auto& info = session.phoneInfo;
        // handsetModel is the model table row, and ModelRow gives that row's code.
        const int row = session.handsetModel;
        std::cout << "{\"manufacturer\": " << Quoted(hd::phone::PhoneInfo::Text(info.manufacturer))
                  << ", \"model\": " << Quoted(hd::phone::PhoneInfo::Text(info.model))
                  << ", \"firmware\": " << Quoted(hd::phone::PhoneInfo::Text(info.firmware))
                  << ", \"imei\": " << Quoted(hd::phone::PhoneInfo::Text(info.imei))
                  << ", \"modelRow\": " << row << ", \"modelCode\": " << Quoted(hd::phone::ModelRow(row).code)
                  << ", \"generation\": " << session.handsetGeneration << "}\n";
        link.CloseLink();
        return 0;
    }
    std::string json = "[";
    bool first = true;
    // Phone memory is read before SIM, each skipped unless --memory names it or is "all".
    for (const int memory : {hd::phone::kMemoryPhone, hd::phone::kMemorySim}) {
        if (memoryName != "all" && memoryName != (memory == hd::phone::kMemoryPhone ? "ME" : "SM")) continue;
        // On a failure the entries gathered so far are dropped and only the error is printed.
        if (const ResultCode result = ReadMemory(session, memory, json, first); result != rc::kOk) {
            link.CloseLink();
            return PrintError(result, texts);
        }
    }
    // The array is closed here, so an empty phonebook prints "[" and "]" on two lines.
    std::cout << json << "\n]\n";
    link.CloseLink();
    return 0;
}
