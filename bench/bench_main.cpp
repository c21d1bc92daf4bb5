// valdrenn-bench [--json] [--runs N] [--filter TEXT]: runs every registered benchmark N times (5 by
// default) and prints, for each figure, the median and the minimum over the runs.
#include "bench_registry.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <unistd.h>

namespace vd::bench {
namespace {
struct Entry {
    std::string group;
    BenchFunction fn;
};
// A function-local static is built on first call, so Registrar objects in other files can register
// during static initialization whatever order the files' globals are built in.
std::vector<Entry>& registry() {
    static std::vector<Entry> entries;
    return entries;
}
}  // namespace

Registrar::Registrar(const char* group, BenchFunction fn) { registry().push_back({group, std::move(fn)}); }

double now_ms() {
    using namespace std::chrono;
    // Steady clock time in milliseconds; the epoch is arbitrary, so only differences between two
    // calls mean anything.
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

// Reads the second field of /proc/self/statm, the resident page count, and multiplies it by the
// page size; a missing file or a failed parse yields 0.
long long resident_bytes() {
    long long pages_total = 0, pages_resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%lld %lld", &pages_total, &pages_resident) != 2) pages_resident = 0;
        std::fclose(f);
    }
    return pages_resident * sysconf(_SC_PAGESIZE);
}

}  // namespace vd::bench

int main(int argc, char** argv) {
    using namespace vd::bench;
    bool json = false;
    int runs = 5;
    std::string filter;
    for (int i = 1; i < argc; ++i) {
        // --runs takes at least 1, so a non-number (atoi gives 0) runs once; an unknown flag or a
        // flag missing its value prints usage and exits with 2.
        if (!std::strcmp(argv[i], "--json")) json = true;
        else if (!std::strcmp(argv[i], "--runs") && i + 1 < argc) runs = std::max(1, std::atoi(argv[++i]));
        else if (!std::strcmp(argv[i], "--filter") && i + 1 < argc) filter = argv[++i];
        else {
            std::printf("usage: valdrenn-bench [--json] [--runs N] [--filter TEXT]\n");
            return 2;
        }
    }
    // The last argument 0 keeps any driver the caller already set.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    if (!json) std::printf("%-32s %14s %14s  %s\n", "figure", "median", "min", "unit");
    for (const auto& entry : registry()) {
        if (!filter.empty() && entry.group.find(filter) == std::string::npos) continue;
        std::vector<std::string> order;
        std::map<std::string, std::vector<double>> values;
        std::map<std::string, std::string> units;
        for (int r = 0; r < runs; ++r) {
            for (const auto& f : entry.fn()) {
                // The map sorts names, so order remembers the first-seen order for printing.
                if (!values.count(f.name)) order.push_back(f.name);
                values[f.name].push_back(f.value);
                units[f.name] = f.unit;
            }
        }
        for (const auto& name : order) {
            auto v = values[name];
            std::sort(v.begin(), v.end());
            // With an even count the median averages the middle two, e.g. 1, 2, 3, 5 gives 2.5;
            // after the sort v.front() is the minimum.
            double median = v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
            if (json)
                std::printf("{\"name\": \"%s\", \"median\": %.6g, \"min\": %.6g, \"unit\": \"%s\"}\n", name.c_str(),
                            median, v.front(), units[name].c_str());
            else
                std::printf("%-32s %14.4g %14.4g  %s\n", name.c_str(), median, v.front(), units[name].c_str());
            std::fflush(stdout);
        }
    }
    return 0;
}
