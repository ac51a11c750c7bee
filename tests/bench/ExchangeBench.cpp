// Round trip of one exchange against the simulator on a pseudo-terminal, COMDelay 0, and how
// many reads the link makes per answer byte (LinkRead calls, and read calls to the system).
#include "phone/IdentifyCommands.h"
#include "support/SimProcess.h"

#include <benchmark/benchmark.h>

namespace {

void RunExchanges(benchmark::State& state, const std::string& command, std::vector<std::string> simOptions) {
    // The model option goes first, ahead of any options the benchmark passes.
    simOptions.insert(simOptions.begin(), {"--model", "SGH-E700"});
    hd::test::SimProcess sim(simOptions);
    hd::link::ExchangeLog log("", "0");
    hd::link::Link link(log);
    // With COMDelay 0 the round trip contains no command pause, only the exchange itself.
    link.State().comDelay = 0;
    if (!sim.Started() || link.OpenLink(sim.Path(), 115200) != 0) {
        state.SkipWithError("simulator not reachable");
        return;
    }
    char answer[512];
    std::size_t bytes = 0;
    // The baselines are taken after OpenLink, so reads made while opening the port are not
    // counted.
    const std::size_t readsBefore = link.linkReads;
    const std::size_t systemBefore = link.SystemReads();
    for (auto _ : state) {
        std::size_t length = 0;
        // The answer length is added without checking the exchange's result.
        link.ExchangeCOM(command, "OK", 1, "ERROR", false, answer, sizeof answer, length);
        bytes += length;
    }
    state.counters["answer_bytes"] = benchmark::Counter(static_cast<double>(bytes) / state.iterations());
    // Reads divided by answer bytes over all rounds: 3 LinkRead calls for 6 answer bytes gives
    // 0.5.
    state.counters["link_reads_per_byte"] =
        benchmark::Counter(static_cast<double>(link.linkReads - readsBefore) / static_cast<double>(bytes));
    state.counters["system_reads_per_byte"] =
        benchmark::Counter(static_cast<double>(link.SystemReads() - systemBefore) / static_cast<double>(bytes));
    link.CloseLink();
}

void BM_ExchangeAt(benchmark::State& state) { RunExchanges(state, "AT\r", {}); }
void BM_ExchangeCgmm(benchmark::State& state) { RunExchanges(state, "AT+CGMM\r", {}); }
// Same command, with the simulator pacing its line at 115200 baud, so the wire time shows in the
// round trip.
void BM_ExchangeCgmm115200Baud(benchmark::State& state) { RunExchanges(state, "AT+CGMM\r", {"--baud", "115200"}); }

BENCHMARK(BM_ExchangeAt)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ExchangeCgmm)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ExchangeCgmm115200Baud)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
