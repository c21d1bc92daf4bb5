#pragma once
// Levels: the experience each one needs, and what reaching the next one adds to a character.
#include "server/db/character_store.h"

#include <array>
#include <string_view>
#include <utility>

namespace vd {

class LevelTable {
public:
    static constexpr long long MAX_LEVEL = 50;
    static constexpr double MAX_HP_GAIN = 15.0;
    // Base stats raised by each new level, and by how much.
    static constexpr std::array<std::pair<std::string_view, double>, 5> STAT_GAINS = {
        {{"ATT", 2.0}, {"STR", 2.0}, {"DEF", 1.0}, {"VIT", 1.0}, {"END", 1.0}}};

    // Experience gathered within `level` to reach the next one: 100 per level (100, 200, 300...).
    static long long xp_to_next(long long level);
    // Adds experience; each threshold passed raises the level, the stats and the maximum hit
    // points and heals fully. Returns the number of levels gained. At the top level the
    // experience stops one short of the next threshold.
    static int add_xp(CharacterRow& row, long long xp);
    // The character's level as its stats hold it (at least 1).
    static long long level_of(const CharacterRow& row);
};

}  // namespace vd
