// Emulated cycles per second of the processor core on the workload program.
#include <benchmark/benchmark.h>

#include "bench/workload.h"

namespace {

void BM_CpuWorkload(benchmark::State& state) {
    if (!workload_Load(BENCH_CPU_PROGRAM)) {
        state.SkipWithError("cannot read the workload program");
        return;
    }
    uint64_t cycles = 0;
    for (auto _ : state) cycles += workload_Run(1'000'000);
    state.counters["emulated_cycles_per_second"] =
        benchmark::Counter(double(cycles), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CpuWorkload)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
