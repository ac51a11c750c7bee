// The whole demo phone into an archive folder, the simulator pacing its line at 115200 baud,
// against the time the bytes that crossed the line need on the wire (10 bits a byte).
#include "archive/PhoneArchive.h"
#include "base/Prompter.h"
#include "base/TextSource.h"
#include "phone/IdentifyCommands.h"
#include "support/SimProcess.h"

#include <benchmark/benchmark.h>

#include <QDir>

#include <filesystem>
#include <memory>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

constexpr int kBaud = 115200;

void BM_ArchiveDemoPhoneAt115200Baud(benchmark::State& state) {
    const fs::path dir = fs::temp_directory_path() / ("hd_archive_bench_" + std::to_string(::getpid()));
    hd::test::SimProcess sim({"--model", "SGH-E700", "--data", HD_DEMO_DATA, "--baud", std::to_string(kBaud)});
    hd::link::ExchangeLog log{"", "0"};
    hd::link::Link link{log};
    hd::base::ScriptedPrompter prompter;
    hd::base::BuiltInTexts texts;
    hd::phone::Session session{link, prompter, texts};
    if (!sim.Started() || link.OpenLink(sim.Path(), kBaud) != 0 || hd::phone::IdentifyHandset(session) != 0) {
        state.SkipWithError("simulator not reachable");
        return;
    }
    double bytesRead = 0;
    double bytesWritten = 0;
    for (auto _ : state) {
        // Each round starts from an empty folder: nothing is kept from the round before.
        state.PauseTiming();
        fs::remove_all(dir);
        state.ResumeTiming();
        hd::base::NullProgress progress;
        hd::archive::PhoneArchive archive(session, texts, progress);
        hd::archive::ArchiveSummary summary;
        if (archive.Run(QString::fromStdString(dir.string()), summary) != 0 || !summary.complete) {
            state.SkipWithError("archive incomplete");
            break;
        }
        bytesRead = static_cast<double>(summary.bytesRead);
        bytesWritten = static_cast<double>(summary.bytesWritten);
    }
    link.CloseLink();
    fs::remove_all(dir);
    state.counters["bytes_read"] = bytesRead;
    state.counters["bytes_written"] = bytesWritten;
    state.counters["wire_read_s"] = bytesRead * 10.0 / kBaud;
    state.counters["wire_both_s"] = (bytesRead + bytesWritten) * 10.0 / kBaud;
}

BENCHMARK(BM_ArchiveDemoPhoneAt115200Baud)->Unit(benchmark::kSecond)->Iterations(2)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
