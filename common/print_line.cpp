/*
 * Writes lines to standard output, or to the sink installed by set_line_sink. One mutex guards
 * both, so lines never interleave and a sink swap never overlaps a write.
 */
#include "common/print_line.h"

#include <cstdio>
#include <mutex>

namespace vd {
namespace {
// A function-local static exists at its first use, whatever the order in which globals start.
std::mutex& print_mutex() {
    static std::mutex m;
    return m;
}
LineSink g_sink = nullptr;
void* g_sink_context = nullptr;
}  // namespace

void print_line(std::string_view line) {
    std::lock_guard lock(print_mutex());
    if (g_sink) {
        g_sink(line, g_sink_context);
        return;
    }
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void set_line_sink(LineSink sink, void* context) {
    std::lock_guard lock(print_mutex());
    g_sink = sink;
    g_sink_context = context;
}

}  // namespace vd
