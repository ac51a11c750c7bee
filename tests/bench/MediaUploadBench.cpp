// A 60 KB melody uploaded in 1024-byte blocks to the simulator pacing its line at 115200 baud,
// against the time the bytes on the wire and the 80 ms pauses after each block need at least.
#include "base/Prompter.h"
#include "base/TextSource.h"
#include "phone/IdentifyCommands.h"
#include "phone/MediaCommands.h"
#include "support/SimProcess.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

constexpr int kBaud = 115200;
constexpr int kFileBytes = 60 * 1024;
constexpr int kBlockBytes = 1024;
constexpr double kPauseSeconds = 0.080;

void BM_Upload60KbAt115200Baud(benchmark::State& state) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("hd_media_bench_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::ofstream(dir / "phone.json")
        << nlohmann::json{{"media", {{"melody", {{"slots", 100}, {"maxSize", 1 << 20}, {"storeBytes", 1 << 24}}}}}}.dump();
    // The file starts with the MIDI header tag; the rest is filler bytes.
    std::string bytes = "MThd";
    for (int i = 4; i < kFileBytes; ++i) bytes.push_back(static_cast<char>(i * 31));
    std::ofstream(dir / "tune.mid", std::ios::binary) << bytes;

    // A different model from the other benchmarks, with only a melody store in its data.
    hd::test::SimProcess sim({"--model", "SGH-P510", "--data", (dir / "phone.json").string(), "--baud", std::to_string(kBaud)});
    hd::link::ExchangeLog log("", "0");
    hd::link::Link link(log);
    hd::base::ScriptedPrompter prompter;
    hd::base::BuiltInTexts texts;
    hd::phone::Session session(link, prompter, texts);
    if (!sim.Started() || link.OpenLink(sim.Path(), kBaud) != 0 || hd::phone::IdentifyHandset(session) != 0) {
        state.SkipWithError("simulator not reachable");
        return;
    }
    const std::string path = (dir / "tune.mid").string();
    for (auto _ : state) {
        int slot = 0;
        // The 1 << 20 limit has the same value as the melody maxSize in the phone data.
        if (hd::phone::MelodyUpload(session, hd::phone::kMediaMelody, 0, "tune", path, slot, kBlockBytes, {}, 1 << 20,
                                    nullptr) != 0) {
            state.SkipWithError("upload failed");
            break;
        }
    }
    // 61440 bytes in 1024-byte blocks: (61440 + 1023) / 1024 = 60 blocks, so 4.8 s of pauses; the
    // wire needs 61440 × 10 / 115200 ≈ 5.33 s, about 10.1 s together.
    const int blocks = (kFileBytes + kBlockBytes - 1) / kBlockBytes;
    const double wire = kFileBytes * 10.0 / kBaud;
    state.counters["wire_s"] = wire;
    state.counters["pauses_s"] = blocks * kPauseSeconds;
    state.counters["wire_and_pauses_s"] = wire + blocks * kPauseSeconds;
    link.CloseLink();
    // The phone data and melody file are removed after the link is closed.
    fs::remove_all(dir);
}

BENCHMARK(BM_Upload60KbAt115200Baud)->Unit(benchmark::kSecond)->Iterations(2)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
