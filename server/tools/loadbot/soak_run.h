#pragma once
// valdrenn-loadbot soak: bots logging in and out, walking, fighting and moving their inventories
// against the server executable run as a separate process; the server's memory must stay flat and
// nothing may print an error line.
#include "soak_tally.h"

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace vd::bench {

struct SoakOptions {
    int bots = 8;
    double seconds = 40;     // of play, after every bot has entered the world
    std::string server_exe;  // valdrenn-server
    std::string maps_dir;    // empty: the server's default
};

class SoakRun {
public:
    // Growth of the server's resident memory allowed over the second half of the run: allocator
    // noise (quiet readings of a flat run differ by a few KiB: 256 KiB is well above that), plus what
    // SQLite's page cache may still take as the database grows with loot and saves. That cache holds
    // at most 2000 KiB (SQLite's default cache_size of -2000) and never more than the database's
    // pages, so the second term is the smaller of the two (the whole cache when the size is unknown). A run whose database stays small thus allows well
    // under 1 MiB: a leak of 1.5 KB per position report (75 reports a second) fails a 20 s run.
    static constexpr long NOISE_KIB = 256;
    static constexpr long PAGE_CACHE_KIB = 2000;

    explicit SoakRun(SoakOptions options) : options_(std::move(options)) {}
    // Runs the soak, prints its "[soak]" lines; 0 when it passed.
    int run();

    // Whether a printed line reports a failure: "[!]", "[Error]", "[Server Error]", "[Warning]",
    // or a failure in words ("failed", "Cannot", "not loaded").
    static bool is_error_line(std::string_view line);
    // The allowed growth over the second half with a database of `database_kib` at its end.
    static long growth_bound_kib(long database_kib);

private:
    static void _sink(std::string_view line, void* self);
    void _line(std::string_view line);

    SoakOptions options_;
    SoakTally tally_;
    std::mutex lines_mutex_;
    std::vector<std::string> bot_errors_;
    long long bot_error_count_ = 0;
};

}  // namespace vd::bench
