// Phonebook loading: 500 phone-memory contacts from the simulator paced at 115200 Bd in both
// read modes, against the time the bytes on the wire alone need; and a phonebook file of 100,000
// records into the tables.
#include "link/SerialTransport.h"
#include "phone/IdentifyCommands.h"
#include "phonebook/PhonebookFile.h"
#include "support/ClientSession.h"
#include "support/CountingTransport.h"
#include "phonebook/PhonebookLoading.h"
#include "support/SimProcess.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <fstream>

namespace {

using namespace hd;

// 500 phone-memory contacts of two numbers each (1000 numbers) at 115200 Bd with the default
// command pause (COMDelay 20 ms), read in ReadMode auto (range 0) and cell (range 1). The counters
// give the bytes both ways, their time on the wire (ten bits a byte, the two directions in turn),
// the commands sent and the read's wall time as a multiple of its wire time.
void BM_LoadPhoneMemory500At115200(benchmark::State& state) {
    const auto mode = state.range(0) == 0 ? link::ReadMode::Auto : link::ReadMode::Cell;
    state.SetLabel(link::ReadModeName(mode));
    QTemporaryDir dir;
    nlohmann::json cells = nlohmann::json::array();
    for (int i = 1; i <= 500; ++i) {
        const std::string n = std::to_string(1000000 + i);
        cells.push_back({{"index", i},
                         {"name", "Абонент " + std::to_string(i)},
                         {"numbers",
                          {{{"kind", 0}, {"number", "+7916" + n}, {"type", 145}},
                           {{"kind", 2}, {"number", "8495" + n}, {"type", 129}}}}});
    }
    const std::string data = dir.filePath("phone.json").toStdString();
    std::ofstream(data) << nlohmann::json{{"phonebook", {{"ME", {{"size", 1000}, {"cells", cells}}}}}}.dump();
    test::SimProcess sim({"--model", "SGH-E700", "--data", data, "--baud", "115200"});
    link::ExchangeLog log("", "0");
    link::Link link(log);
    link.State().comDelay = 20;
    link.State().readMode = mode;
    test::WireCount wire;
    test::CountWire(link, wire);
    base::ScriptedPrompter prompter;
    base::BuiltInTexts texts;
    phone::Session session(link, prompter, texts);
    if (!sim.Started() || link.OpenLink(sim.Path(), 115200) != 0 || phone::IdentifyHandset(session) != 0) {
        state.SkipWithError("simulator not reachable");
        return;
    }
    base::NullProgress progress;
    test::WireCount load;
    int contacts = 0;
    int numbers = 0;
    double seconds = 0;
    for (auto _ : state) {
        phonebook::PhonebookStore store;
        store.connected = true;
        store.startupLoad = true;  // phone memory only
        store.loadSim = false;
        const test::WireCount before = wire;
        const auto start = std::chrono::steady_clock::now();
        if (phonebook::LoadPhonebookFromPhone(store, session, progress) != 0 || !store.loadComplete) {
            state.SkipWithError("load failed");
            break;
        }
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        load.sent = wire.sent - before.sent;
        load.received = wire.received - before.received;
        load.commands = wire.commands - before.commands;
        contacts = store.contacts.Count();
        numbers = store.numbers.Count();
    }
    state.counters["contacts"] = contacts;
    state.counters["numbers"] = numbers;
    state.counters["commands"] = static_cast<double>(load.commands);
    state.counters["wire_bytes"] = static_cast<double>(load.Bytes());
    state.counters["wire_seconds"] = load.Seconds(115200);
    state.counters["x_wire"] = load.Bytes() > 0 ? seconds / load.Seconds(115200) : 0;
    link.CloseLink();
}

void BM_LoadQtx100000Records(benchmark::State& state) {
    QTemporaryDir dir;
    phonebook::QtxFile file;
    file.model = 4;
    for (int i = 0; i < 100000; ++i) {
        const int contact = i / 2 + 1;
        file.records.push_back({contact % 1000 + 1, contact, QString("+7916%1").arg(1000000 + i),
                                145, QString("Абонент %1").arg(contact), i % 2 == 0 ? 0 : 2, contact % 2});
    }
    const QString path = dir.filePath("big.qtx");
    {
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly)) {
            state.SkipWithError("cannot write the file");
            return;
        }
        out.write(phonebook::SerializeQtx(file));
    }
    test::ClientSession client;
    auto& [log, link, prompter, texts, session] = client;
    base::NullProgress progress;
    int contacts = 0;
    for (auto _ : state) {
        phonebook::PhonebookStore store;
        if (phonebook::LoadPhonebookFile(store, session, path, progress) != 0) {
            state.SkipWithError("load failed");
            break;
        }
        contacts = store.contacts.Count();
    }
    state.counters["contacts"] = contacts;
}

BENCHMARK(BM_LoadPhoneMemory500At115200)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_LoadQtx100000Records)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
