// A 100 KB file downloaded and uploaded through the directory file commands, the simulator
// pacing its line at 115200 baud, against the time the bytes need on the wire.
#include "base/Prompter.h"
#include "base/TextSource.h"
#include "phone/FileCommands.h"
#include "phone/IdentifyCommands.h"
#include "support/SimProcess.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <memory>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

constexpr int kBaud = 115200;
constexpr int kFileBytes = 100 * 1024;
// The block size used for each upload write.
constexpr int kBlockBytes = 1024;

struct Connected {
    // The process id in the folder name keeps concurrent runs from sharing phone data.
    fs::path dir = fs::temp_directory_path() / ("hd_fs_bench_" + std::to_string(::getpid()));
    std::unique_ptr<hd::test::SimProcess> sim;
    hd::link::ExchangeLog log{"", "0"};
    hd::link::Link link{log};
    hd::base::ScriptedPrompter prompter;
    hd::base::BuiltInTexts texts;
    hd::phone::Session session{link, prompter, texts};

    // Writes the phone data, starts the simulator, opens the link, identifies the handset and
    // enters /Sounds; the first step to fail makes it false.
    bool Open() {
        fs::create_directories(dir);
        // "big.mid" of 100 KB to fetch; the folder takes MIDI for the upload.
        nlohmann::json folder = {{"name", "Sounds"}, {"kinds", {306}}, {"maxSize", 1 << 20},
                                 {"files", {{{"name", "big.mid"}, {"size", kFileBytes}}}}};
        // The folder is nested under files.folders in the simulator's data.
        std::ofstream(dir / "phone.json") << nlohmann::json{{"files", {{"folders", {folder}}}}}.dump();
        sim = std::make_unique<hd::test::SimProcess>(std::vector<std::string>{
            "--model", "SGH-E700", "--data", (dir / "phone.json").string(), "--baud", std::to_string(kBaud)});
        return sim->Started() && link.OpenLink(sim->Path(), kBaud) == 0 && hd::phone::IdentifyHandset(session) == 0 &&
               hd::phone::FsChangeDir(session, "/Sounds") == 0;
    }
    // Runs even when Open failed, so the link is closed and the folder removed on every path.
    ~Connected() {
        link.CloseLink();
        fs::remove_all(dir);
    }
};

void Counters(benchmark::State& state) {
    state.counters["bytes"] = kFileBytes;
    // 102400 bytes at ten bits each over 115200 baud: about 8.9 s, the floor for either direction.
    state.counters["wire_s"] = kFileBytes * 10.0 / kBaud;
}

void BM_Download100KbAt115200Baud(benchmark::State& state) {
    Connected c;
    if (!c.Open()) {
        state.SkipWithError("simulator not reachable");
        return;
    }
    for (auto _ : state) {
        int kind = 0;
        std::vector<std::uint8_t> data;
        // The size is checked too, so a short download counts as a failure.
        if (hd::phone::FsDownload(c.session, "big.mid", kind, data, {}) != 0 || data.size() != kFileBytes) {
            state.SkipWithError("download failed");
            break;
        }
    }
    Counters(state);
}

void BM_Upload100KbAt115200Baud(benchmark::State& state) {
    Connected c;
    if (!c.Open()) {
        state.SkipWithError("simulator not reachable");
        return;
    }
    std::vector<std::uint8_t> data(kFileBytes);
    // Each byte is i * 31 modulo 256, giving varied content rather than a run of zeros.
    for (int i = 0; i < kFileBytes; ++i) data[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i * 31);
    int round = 0;
    for (auto _ : state) {
        // A new name each round (up0.mid, up1.mid), so an upload never meets a file from the round
        // before.
        const std::string name = "up" + std::to_string(round++) + ".mid";
        if (hd::phone::FsUpload(c.session, name, data, kBlockBytes, {}) != 0) {
            state.SkipWithError("upload failed");
            break;
        }
    }
    Counters(state);
}

BENCHMARK(BM_Download100KbAt115200Baud)->Unit(benchmark::kSecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_Upload100KbAt115200Baud)->Unit(benchmark::kSecond)->Iterations(2)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
