// Runs the workload once for a given number of cycles, for callgrind:
// scripts/bench-cpu counts the host instructions spent inside workload_Run.
#include <cstdio>
#include <cstdlib>

#include "bench/workload.h"

int main(int argc, char** argv) {
    unsigned long long cycles = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 20'000'000ULL;
    if (!workload_Load(BENCH_CPU_PROGRAM)) {
        std::fprintf(stderr, "cpu_workload: cannot read %s\n", BENCH_CPU_PROGRAM);
        return 2;
    }
    unsigned long long ran = workload_Run(cycles);
    int passes = workload_memory[WORKLOAD_PASSES] << 8 | workload_memory[WORKLOAD_PASSES + 1];
    std::printf("emulated cycles: %llu\nrounds: %d\n", ran, passes);
    return 0;
}
