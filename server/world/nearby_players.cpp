/*
 * Groups each tick's players into COLUMN-wide strips of x, so an enemy's candidates come only from
 * the strips its reach spans, plus its provoker. reset() must run before around() in each tick.
 * around() merges the chosen indices, sorts them and removes duplicates, so the enemy sees players
 * in the order given to reset().
 */
#include "server/world/nearby_players.h"

#include "server/world/map_geometry.h"

#include <algorithm>
#include <cmath>

namespace vd {

// floor rather than truncation keeps negative x in its own column: x = -1 gives column -1, not 0.
long long NearbyPlayers::_column_of(double x) { return static_cast<long long>(std::floor(x / COLUMN)); }

void NearbyPlayers::reset(std::vector<PlayerView> players) {
    players_ = std::move(players);
    columns_.clear();
    for (std::size_t i = 0; i < players_.size(); ++i) columns_[_column_of(players_[i].x)].push_back(i);
}

const std::vector<PlayerView>& NearbyPlayers::around(const ServerEnemy& enemy) {
    // A player is within reach when the centres are at most the aggro range apart; wider is harmless.
    const double reach = std::max(0.0, enemy.kind().aggro_range) + MapGeometry::PLAYER_SIZE;
    const long long first = _column_of(enemy.x() - reach);
    const long long last = _column_of(enemy.x() + ServerEnemy::SIZE + reach);
    picked_.clear();
    // When the span has at least as many columns as are stored, walking the map beats probing each
    // number; e.g. 3 stored columns with first 0 and last 5 take the else branch.
    if (last - first < static_cast<long long>(columns_.size())) {
        for (long long c = first; c <= last; ++c)
            if (auto it = columns_.find(c); it != columns_.end()) picked_.insert(picked_.end(), it->second.begin(), it->second.end());
    } else {
        for (const auto& [column, indices] : columns_) picked_.insert(picked_.end(), indices.begin(), indices.end());
    }
    if (auto provoker = enemy.provoker()) {
        for (std::size_t i = 0; i < players_.size(); ++i)
            if (players_[i].char_id == *provoker) picked_.push_back(i);
    }
    // Sorting restores reset() order, and unique drops a provoker that was also picked by column.
    std::sort(picked_.begin(), picked_.end());
    picked_.erase(std::unique(picked_.begin(), picked_.end()), picked_.end());
    scratch_.clear();
    for (std::size_t i : picked_) scratch_.push_back(players_[i]);
    return scratch_;
}

}  // namespace vd
