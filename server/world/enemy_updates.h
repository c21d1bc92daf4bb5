#pragma once
// The "enemy_update" lines of one map, each player's cut to its area: the enemies' records are
// grouped by column of the map and serialised once per column, and a player gets, in one line, the
// columns its area covers. A column that comes into a player's area brings the record of every enemy
// in it, changed or not, so that an enemy that moved out of the player's sight is not shown where it
// was when it comes back into it. A player that enters the map knows every enemy from its entry.
#include "server/net/session.h"
#include "server/world/interest_grid.h"
#include "server/world/server_enemy.h"

#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace vd {

class EnemyUpdates {
public:
    explicit EnemyUpdates(const InterestGrid& grid) : grid_(grid) {}

    // A player entered the map at (x, y), or left it.
    void arrive(long long char_id, double x, double y);
    void leave(long long char_id) { covered_.erase(char_id); }

    // Takes this round's records: those of the enemies that changed since they were last sent (which
    // are marked sent), and every enemy's current one for columns newly in a player's area.
    void collect(std::map<long long, ServerEnemy>& enemies);
    // The line for the player at (x, y) this round; null when it has nothing to receive.
    SharedLine line_for(long long char_id, double x, double y);

private:
    using Columns = std::pair<long long, long long>;  // first and last column, both included
    Columns _area_columns(double x, double y) const;
    static long long _column_of(double x);
    const std::string& _all_in(long long column);

    const InterestGrid& grid_;
    std::unordered_map<long long, Columns> covered_;  // by character: the columns of its last line
    std::map<long long, std::vector<const ServerEnemy*>> enemies_by_column_;
    std::unordered_map<long long, std::string> changed_;  // column -> its changed records, comma-separated
    std::unordered_map<long long, std::string> all_;      // column -> all its records, made when first asked
    std::map<std::pair<Columns, Columns>, SharedLine> lines_;  // this round's lines, by old and new columns
};

}  // namespace vd
