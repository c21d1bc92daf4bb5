/*
 * Works out level progression on a character row. The level is read from stats["Level"] and
 * clamped to 1..MAX_LEVEL. add_xp then spends the stored experience one threshold at a time.
 */
#include "server/world/level_table.h"

#include <algorithm>
#include <string>

namespace vd {

namespace {
// Whole values stay integers in the stats ("12", not "12.0").
Json stat_value(double v) {
    if (v == static_cast<double>(static_cast<long long>(v))) return static_cast<long long>(v);
    return v;
}
}  // namespace

long long LevelTable::xp_to_next(long long level) { return 100 * std::clamp<long long>(level, 1, MAX_LEVEL); }

long long LevelTable::level_of(const CharacterRow& row) {
    return std::clamp<long long>(integer_or(row.stats, "Level", 1), 1, MAX_LEVEL);
}

int LevelTable::add_xp(CharacterRow& row, long long xp) {
    long long level = level_of(row);
    // Negative stored or added experience counts as zero.
    row.xp = std::max(0LL, row.xp) + std::max(0LL, xp);
    int gained = 0;
    // At level 1 with 250 experience, 100 is spent to reach level 2, leaving 150. Level 2 needs
    // 200, so the loop stops there.
    while (level < MAX_LEVEL && row.xp >= xp_to_next(level)) {
        row.xp -= xp_to_next(level);
        ++level;
        ++gained;
        for (const auto& [stat, gain] : STAT_GAINS) {
            const std::string key(stat);
            row.stats[key] = stat_value(number_or(row.stats, key.c_str(), 0) + gain);
        }
        // MAX_HP falls back to HP, then to 100, and is at least 1 before the gain. For example,
        // 100 becomes 115 and HP is set to 115.
        const double max_hp = std::max(1.0, number_or(row.stats, "MAX_HP", number_or(row.stats, "HP", 100))) + MAX_HP_GAIN;
        row.stats["MAX_HP"] = stat_value(max_hp);
        row.stats["HP"] = stat_value(max_hp);
    }
    if (level >= MAX_LEVEL) row.xp = std::min(row.xp, xp_to_next(MAX_LEVEL) - 1);
    row.stats["Level"] = level;
    return gained;
}

}  // namespace vd
