#pragma once
// The players of a map by column, so that each enemy looks only at those within its aggro range
// (and at the one that provoked it, wherever it is) instead of at every player on the map.
#include "server/world/server_enemy.h"

#include <unordered_map>
#include <vector>

namespace vd {

class NearbyPlayers {
public:
    static constexpr double COLUMN = 1024;

    // The players of this tick, in the order an enemy would see them all.
    void reset(std::vector<PlayerView> players);
    // The players the enemy could pick, in that same order (valid until the next call).
    const std::vector<PlayerView>& around(const ServerEnemy& enemy);

private:
    static long long _column_of(double x);

    std::vector<PlayerView> players_;
    std::unordered_map<long long, std::vector<std::size_t>> columns_;  // column -> indices into players_
    std::vector<std::size_t> picked_;
    std::vector<PlayerView> scratch_;
};

}  // namespace vd
