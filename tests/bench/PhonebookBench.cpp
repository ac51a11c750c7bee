// Phonebook loading: 1000 phone-memory contacts from the simulator paced at 115200 Bd, against
// the time the bytes on the wire alone need; and a phonebook file of 100,000 records into the
// tables.
#include "link/SerialTransport.h"
#include "phone/IdentifyCommands.h"
#include "phonebook/PhonebookFile.h"
#include "support/ClientSession.h"
#include "phonebook/PhonebookLoading.h"
#include "support/SimProcess.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <fstream>

namespace {

using namespace hd;

// Counts the bytes that cross the port in both directions.
class CountingTransport final : public link::Transport {
public:
    explicit CountingTransport(std::unique_ptr<link::Transport> inner) : m_inner(std::move(inner)) {}
    bool SetTimeouts(int readMs, int writeMs) override { return m_inner->SetTimeouts(readMs, writeMs); }
    void PurgeInput() override { m_inner->PurgeInput(); }
    void PurgeOutput() override { m_inner->PurgeOutput(); }
    bool Write(const std::uint8_t* bytes, std::size_t count, std::size_t& written, int& error) override {
        const bool ok = m_inner->Write(bytes, count, written, error);
        (*total) += written;
        return ok;
    }
    bool Read(std::uint8_t* buffer, std::size_t count, std::size_t& got) override {
        const bool ok = m_inner->Read(buffer, count, got);
        (*total) += got;
        return ok;
    }
    std::size_t Queued() override { return m_inner->Queued(); }
    std::size_t* total = nullptr;

private:
    std::unique_ptr<link::Transport> m_inner;
};

void BM_LoadPhoneMemory1000At115200(benchmark::State& state) {
    QTemporaryDir dir;
    nlohmann::json cells = nlohmann::json::array();
    for (int i = 1; i <= 1000; ++i) {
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
    link.State().comDelay = 0;
    std::size_t bytes = 0;
    link.SetSerialOpener([&](const std::string& port, int speed, int readMs, int writeMs) {
        auto inner = link::OpenSerialPort(port, speed, readMs, writeMs);
        if (!inner) return std::unique_ptr<link::Transport>();
        auto counting = std::make_unique<CountingTransport>(std::move(inner));
        counting->total = &bytes;
        return std::unique_ptr<link::Transport>(std::move(counting));
    });
    base::ScriptedPrompter prompter;
    base::BuiltInTexts texts;
    phone::Session session(link, prompter, texts);
    if (!sim.Started() || link.OpenLink(sim.Path(), 115200) != 0 || phone::IdentifyHandset(session) != 0) {
        state.SkipWithError("simulator not reachable");
        return;
    }
    base::NullProgress progress;
    std::size_t loadBytes = 0;
    int contacts = 0;
    for (auto _ : state) {
        phonebook::PhonebookStore store;
        store.connected = true;
        store.startupLoad = true;  // phone memory only
        store.loadSim = false;
        const std::size_t before = bytes;
        if (phonebook::LoadPhonebookFromPhone(store, session, progress) != 0) {
            state.SkipWithError("load failed");
            break;
        }
        loadBytes = bytes - before;
        contacts = store.contacts.Count();
    }
    // Ten bits per byte (start, eight data, stop), each direction in turn.
    state.counters["contacts"] = contacts;
    state.counters["wire_bytes"] = static_cast<double>(loadBytes);
    state.counters["wire_seconds"] = static_cast<double>(loadBytes) * 10.0 / 115200.0;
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

BENCHMARK(BM_LoadPhoneMemory1000At115200)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_LoadQtx100000Records)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
