/*
 * Keeps, for each player on the map, its position, its column and two sets: whom it sees and who
 * sees it, always updated in pairs. place moves the player between columns, then drops the links
 * that fail the wider leave margin and adds those that pass the narrower enter margin, looking
 * only at nearby columns, and reports each change. remove undoes every link of a leaving player.
 */
#include "server/world/interest_grid.h"

#include <algorithm>
#include <cmath>

namespace vd {

namespace {

InterestGrid::Rect grown(InterestGrid::Rect r, double margin) {
    return {r.left - margin, r.top - margin, r.right + margin, r.bottom + margin};
}

const std::unordered_set<long long>& no_one() {
    // A static empty set, so the reference returned for an unknown id stays valid.
    static const std::unordered_set<long long> empty;
    return empty;
}

}  // namespace

InterestGrid::InterestGrid(double map_width, double map_height)
    : map_width_(std::max(0.0, map_width)), map_height_(std::max(0.0, map_height)) {
    // Columns start at x = -BOX: a map 3000 px wide gives floor(3128 / 1024) + 1 = 4 columns.
    columns_.resize(static_cast<std::size_t>(_column_of(map_width_)) + 1);
}

InterestGrid::Rect InterestGrid::view(double x, double y) const {
    // As the camera: the box's left edge at the view's centre, the feet FEET_FROM_TOP below its top,
    // both kept inside the map (with room below it), the left and top edge at whole pixels.
    const double left = std::max(0.0, std::min(std::trunc(x - VIEW_WIDTH / 2), map_width_ - VIEW_WIDTH));
    const double top = std::max(0.0, std::min(std::trunc(y + BOX - FEET_FROM_TOP), map_height_ - VIEW_HEIGHT + BELOW_MAP));
    // Example on a 4000 by 2000 map at (2000, 500): left = 2000 - 960 = 1040, top = trunc(500 +
    // 128 - 990) = -362, raised to 0, giving the box 1040, 0, 3040, 1080.
    return {left, top, left + VIEW_WIDTH, top + VIEW_HEIGHT};
}

// x = -500 is clamped to -128 and falls in column 0; x = 900 gives (900 + 128) / 1024, which is
// column 1.
long long InterestGrid::_column_of(double x) const {
    // Players beyond either side of the map share its first or last column.
    return static_cast<long long>(std::floor((std::clamp(x, -BOX, map_width_) + BOX) / COLUMN));
}

void InterestGrid::_move_column(long long id, Entry& e, long long column, bool placed_before) {
    if (placed_before) {
        // In an unchanged column there is nothing to do; otherwise the id must be in its old
        // column, as it is for any player placed before.
        if (column == e.column) return;
        auto& old = columns_[static_cast<std::size_t>(e.column)];
        old.erase(std::find(old.begin(), old.end(), id));
    }
    e.column = column;
    columns_[static_cast<std::size_t>(column)].push_back(id);
}

void InterestGrid::_drop_out_of_sight(long long id, Entry& e, Change& change) {
    // Leaving uses LEAVE_MARGIN, wider than ENTER_MARGIN, so a link survives small moves to and
    // fro at the edge.
    const Rect mine = grown(view(e.x, e.y), LEAVE_MARGIN);
    for (auto it = e.sees.begin(); it != e.sees.end();) {
        Entry& other = players_.at(*it);
        if (mine.holds_box(other.x, other.y)) {
            ++it;
            continue;
        }
        other.seen_by.erase(id);
        change.hidden.push_back(*it);
        it = e.sees.erase(it);
    }
    for (auto it = e.seen_by.begin(); it != e.seen_by.end();) {
        Entry& watcher = players_.at(*it);
        // The other direction is measured from the watcher's own view, since near the map's edges
        // two views are not mirror images.
        if (grown(view(watcher.x, watcher.y), LEAVE_MARGIN).holds_box(e.x, e.y)) {
            ++it;
            continue;
        }
        watcher.sees.erase(id);
        change.hidden_from.push_back(*it);
        it = e.seen_by.erase(it);
    }
}

void InterestGrid::_add_in_sight(long long id, Entry& e, Change& change) {
    const Rect mine = grown(view(e.x, e.y), ENTER_MARGIN);
    // Anyone this player can see stands in the columns its view covers; anyone who can see it stands
    // within a view's width, a margin and a box of it (a view never lies further from its player).
    const double reach = VIEW_WIDTH + ENTER_MARGIN + BOX;
    // _column_of clamps both ends, so the loop never indexes outside columns_.
    const long long first = _column_of(std::min(mine.left - BOX, e.x - reach));
    const long long last = _column_of(std::max(mine.right, e.x + reach));
    for (long long c = first; c <= last; ++c) {
        for (long long other_id : columns_[static_cast<std::size_t>(c)]) {
            if (other_id == id) continue;
            Entry& other = players_.at(other_id);
            // Both directions are checked for each nearby player; a link already present is left
            // alone and is not reported again.
            if (!e.sees.count(other_id) && mine.holds_box(other.x, other.y)) {
                e.sees.insert(other_id);
                other.seen_by.insert(id);
                change.shown.push_back(other_id);
            }
            if (!other.sees.count(id) && grown(view(other.x, other.y), ENTER_MARGIN).holds_box(e.x, e.y)) {
                other.sees.insert(id);
                e.seen_by.insert(other_id);
                change.shown_to.push_back(other_id);
            }
        }
    }
}

InterestGrid::Change InterestGrid::place(long long id, double x, double y) {
    auto [it, arrived] = players_.try_emplace(id);
    Entry& e = it->second;
    e.x = x;
    e.y = y;
    _move_column(id, e, _column_of(x), !arrived);
    Change change;
    _drop_out_of_sight(id, e, change);
    _add_in_sight(id, e, change);
    return change;
}

std::vector<long long> InterestGrid::remove(long long id) {
    auto it = players_.find(id);
    if (it == players_.end()) return {};
    Entry& e = it->second;
    for (long long seen : e.sees) players_.at(seen).seen_by.erase(id);
    // Copied before the entry is erased, since e.seen_by goes with it.
    std::vector<long long> watchers(e.seen_by.begin(), e.seen_by.end());
    for (long long w : watchers) players_.at(w).sees.erase(id);
    auto& column = columns_[static_cast<std::size_t>(e.column)];
    column.erase(std::find(column.begin(), column.end(), id));
    players_.erase(it);
    return watchers;
}

const std::unordered_set<long long>& InterestGrid::sees(long long id) const {
    auto it = players_.find(id);
    return it == players_.end() ? no_one() : it->second.sees;
}

const std::unordered_set<long long>& InterestGrid::seen_by(long long id) const {
    auto it = players_.find(id);
    return it == players_.end() ? no_one() : it->second.seen_by;
}

}  // namespace vd
