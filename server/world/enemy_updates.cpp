/*
 * Each round, collect sorts the map's enemies into columns and serialises the changed ones, then
 * line_for joins, for each player, the records of the columns it covers. collect clears the
 * per-round caches, so line_for reads this round's data only after collect has run in the same
 * round.
 */
#include "server/world/enemy_updates.h"

#include <algorithm>
#include <cmath>

namespace vd {

namespace {
std::string record_text(const ServerEnemy& e) {
    // The replace handler keeps invalid UTF-8 from throwing during the dump.
    return e.update_record().dump(-1, ' ', false, Json::error_handler_t::replace);
}

void append_record(std::string& list, const std::string& record) {
    if (!list.empty()) list.push_back(',');
    list += record;
}
}  // namespace

long long EnemyUpdates::_column_of(double x) {
    // A negative x falls into column 0.
    return static_cast<long long>(std::floor(std::max(0.0, x) / InterestGrid::COLUMN));
}

EnemyUpdates::Columns EnemyUpdates::_area_columns(double x, double y) const {
    const InterestGrid::Rect v = grid_.view(x, y);
    // The left bound reaches one enemy size further, so an enemy starting left of the area but
    // overlapping it is counted.
    return {_column_of(v.left - InterestGrid::LEAVE_MARGIN - ServerEnemy::SIZE),
            _column_of(v.right + InterestGrid::LEAVE_MARGIN)};
}

void EnemyUpdates::arrive(long long char_id, double x, double y) { covered_[char_id] = _area_columns(x, y); }

void EnemyUpdates::collect(std::map<long long, ServerEnemy>& enemies) {
    enemies_by_column_.clear();
    changed_.clear();
    all_.clear();
    lines_.clear();
    for (auto& [id, enemy] : enemies) {
        const long long column = _column_of(enemy.x());
        enemies_by_column_[column].push_back(&enemy);
        if (!enemy.changed_since_sent()) continue;
        append_record(changed_[column], record_text(enemy));
        enemy.mark_sent();
    }
}

const std::string& EnemyUpdates::_all_in(long long column) {
    auto [it, fresh] = all_.try_emplace(column);
    if (fresh) {
        auto found = enemies_by_column_.find(column);
        if (found != enemies_by_column_.end())
            for (const ServerEnemy* e : found->second) append_record(it->second, record_text(*e));
    }
    return it->second;
}

SharedLine EnemyUpdates::line_for(long long char_id, double x, double y) {
    const Columns now = _area_columns(x, y);
    // A character not yet arrived is taken as already covering its current columns, so it gets
    // only changed records.
    auto it = covered_.try_emplace(char_id, now).first;
    const Columns before = it->second;
    it->second = now;
    // Players with the same old and new columns share one line; a pair with nothing to send stays
    // cached as null.
    auto [line_it, fresh] = lines_.try_emplace({before, now});
    if (!fresh) return line_it->second;
    std::string records;
    // Example: with columns 2 to 4 before and 3 to 5 now, columns 3 and 4 give their changed
    // records and column 5 gives every record.
    for (long long c = now.first; c <= now.second; ++c) {
        const bool seen_before = c >= before.first && c <= before.second;
        if (!seen_before) {
            const std::string& all = _all_in(c);
            if (!all.empty()) append_record(records, all);
            continue;
        }
        auto changed = changed_.find(c);
        if (changed != changed_.end()) append_record(records, changed->second);
    }
    if (!records.empty())
        line_it->second = std::make_shared<const std::string>("{\"action\":\"enemy_update\",\"data\":[" + records + "]}\n");
    return line_it->second;
}

}  // namespace vd
