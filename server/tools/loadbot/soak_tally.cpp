/*
 * Records problems and sums the inventory requests sent, for a tally shared by bot threads: counts
 * are atomic and kept texts sit under mutex_.
 */
#include "soak_tally.h"

namespace vd::bench {

void SoakTally::problem(const std::string& what) {
    problems_.fetch_add(1);
    std::lock_guard lock(mutex_);
    // Every problem is counted; only the first KEPT_PROBLEMS texts are kept.
    if (kept_.size() < KEPT_PROBLEMS) kept_.push_back(what);
}

std::vector<std::string> SoakTally::kept_problems() const {
    std::lock_guard lock(mutex_);
    return kept_;
}

long long SoakTally::inventory_moves() const {
    long long n = 0;
    for (const auto& sent : inventory_sent) n += sent.load();
    return n;
}

}  // namespace vd::bench
