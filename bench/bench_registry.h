#pragma once
// The benchmark program's registry: each benchmark, run once, returns one or more figures; the
// program runs it several times and prints the median and the minimum of each figure.
#include <functional>
#include <string>
#include <vector>

namespace vd::bench {

struct Figure {
    std::string name;  // e.g. "receive_msgs_per_s"
    double value;
    std::string unit;  // "ms", "bytes", "msgs/s", ...
};

using BenchFunction = std::function<std::vector<Figure>()>;

struct Registrar {
    Registrar(const char* group, BenchFunction fn);
};

// Milliseconds since an arbitrary start, for timing inside a benchmark.
double now_ms();
// Resident memory of the process in bytes (from /proc/self/statm).
long long resident_bytes();

}  // namespace vd::bench

#define VD_BENCH_CONCAT2(a, b) a##b
#define VD_BENCH_CONCAT(a, b) VD_BENCH_CONCAT2(a, b)
// VD_BENCH(group) { ... return {{"name", value, "unit"}}; }
#define VD_BENCH(group)                                                                         \
    static std::vector<vd::bench::Figure> VD_BENCH_CONCAT(bench_fn_, group)();                 \
    static const vd::bench::Registrar VD_BENCH_CONCAT(bench_reg_, group)(#group,               \
                                                                          VD_BENCH_CONCAT(bench_fn_, group)); \
    static std::vector<vd::bench::Figure> VD_BENCH_CONCAT(bench_fn_, group)()
