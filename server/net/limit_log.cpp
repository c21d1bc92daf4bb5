/*
 * Keeps one record per kind, made on the first note of that kind, of when a line of it last
 * printed and how many were held since.
 */
#include "server/net/limit_log.h"

#include "common/print_line.h"

namespace vd {

void LimitLog::note(std::string_view kind, const std::string& line) {
    auto it = kinds_.find(kind);
    if (it == kinds_.end()) it = kinds_.emplace(std::string(kind), Kind{}).first;
    Kind& k = it->second;
    const double now = clock_();
    // With an interval of 10, notes at 0, 3, 7 and 12 print at 0 and at 12, the second one with
    // "(and 2 more since the last such line)".
    if (k.printed && now - k.printed_at < interval_) {
        ++k.held;
        return;
    }
    print_line(k.held > 0 ? line + " (and " + std::to_string(k.held) + " more since the last such line)" : line);
    k.printed = true;
    k.printed_at = now;
    k.held = 0;
}

}  // namespace vd
