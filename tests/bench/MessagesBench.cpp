// Message loading: 200 messages (100 in each memory, a third of them UCS2, some parts of long
// messages) from the simulator paced at 115200 Bd, against the time the bytes on the wire alone
// need.
#include "link/SerialTransport.h"
#include "messages/MessageLoading.h"
#include "phone/IdentifyCommands.h"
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
    // Takes ownership of the real port and passes each call through to it.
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
    // Points at the caller's counter; shared by reads and writes, so it holds both directions
    // together.
    std::size_t* total = nullptr;

private:
    std::unique_ptr<link::Transport> m_inner;
};

// Builds count messages for one memory; the memory number goes into the phone number, so memory 1,
// item 5 gets +79161001005.
nlohmann::json Items(int count, int memory) {
    nlohmann::json items = nlohmann::json::array();
    for (int i = 1; i <= count; ++i) {
        nlohmann::json item = {{"index", i},
                               {"status", i % 4 == 0 ? "STO SENT" : "REC READ"},
                               {"number", "+7916" + std::to_string(1000000 + 1000 * memory + i)},
                               {"date", "06/06/01,12:00:05+12"}};
        // Every third message is Cyrillic, the third of them that needs UCS2.
        if (i % 3 == 0) {
            item["text"] = "Сообщение номер " + std::to_string(i) + ": встречаемся в восемь у входа, не опаздывай.";
        } else {
            item["text"] = "Message " + std::to_string(i) + ": the quick brown fox jumps over the lazy dog, twice over.";
        }
        // Items 1, 11, …, 91 are marked as part 1 of 2, ten per memory.
        if (i % 10 == 1) {
            item["reference"] = i;
            item["parts"] = 2;
            item["part"] = 1;
        }
        items.push_back(item);
    }
    return items;
}

void BM_Load200MessagesAt115200(benchmark::State& state) {
    QTemporaryDir dir;
    const std::string data = dir.filePath("phone.json").toStdString();
    // Both memories are 150 slots, each with 100 messages.
    std::ofstream(data) << nlohmann::json{
        {"messages", {{"ME", {{"size", 150}, {"items", Items(100, 1)}}}, {"SM", {{"size", 150}, {"items", Items(100, 0)}}}}}}
                               .dump();
    test::SimProcess sim({"--model", "SGH-E700", "--data", data, "--baud", "115200"});
    link::ExchangeLog log("", "0");
    link::Link link(log);
    link.State().comDelay = 0;
    std::size_t bytes = 0;
    // The opener wraps every port the link opens, so identification bytes are counted too; the
    // load's share is taken by difference below.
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
    int rows = 0;
    for (auto _ : state) {
        messages::MessageStore store;
        store.connected = true;
        // The snapshot excludes identification and earlier rounds from this round's byte count.
        const std::size_t before = bytes;
        if (messages::LoadMessages(store, session, progress) != 0 || !store.loadComplete) {
            state.SkipWithError("load failed");
            break;
        }
        loadBytes = bytes - before;
        // The counter reports the rows of the last round's store.
        rows = store.sms.Count();
    }
    // Ten bits per byte (start, eight data, stop), each direction in turn.
    state.counters["messages"] = rows;
    state.counters["wire_bytes"] = static_cast<double>(loadBytes);
    // For example, 23040 bytes × 10 / 115200 = 2 s.
    state.counters["wire_seconds"] = static_cast<double>(loadBytes) * 10.0 / 115200.0;
    link.CloseLink();
}

}  // namespace

BENCHMARK(BM_Load200MessagesAt115200)->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
