#pragma once
// Who sees whom on one map. A player sees another when the other's box lies in its area of interest:
// the 1920 by 1080 view its camera shows (kept inside the map as the camera keeps it) plus a margin.
// A player comes into view within ENTER_MARGIN of the view's edge and leaves only beyond LEAVE_MARGIN,
// so one walking to and fro on the edge does not appear and vanish with every step.
//
// The players are kept in columns of the map, so that a move looks only at the players that could
// see it or be seen by it, not at everyone on the map.
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace vd {

class InterestGrid {
public:
    static constexpr double VIEW_WIDTH = 1920;
    static constexpr double VIEW_HEIGHT = 1080;
    static constexpr double BOX = 128;             // a player's collision box, whose top-left is its position
    static constexpr double FEET_FROM_TOP = 990;   // the camera keeps the feet this far below the view's top
    static constexpr double BELOW_MAP = 450;       // and shows at most this much below the map's bottom
    static constexpr double ENTER_MARGIN = 256;
    static constexpr double LEAVE_MARGIN = 512;
    static constexpr double COLUMN = 1024;

    struct Rect {
        double left = 0, top = 0, right = 0, bottom = 0;
        bool holds_box(double x, double y) const { return x + BOX > left && x < right && y + BOX > top && y < bottom; }
    };

    // What one change of position (or an arrival) changed, by character id.
    struct Change {
        std::vector<long long> shown;        // the mover now sees these players
        std::vector<long long> hidden;       // and no longer sees these
        std::vector<long long> shown_to;     // these players now see the mover
        std::vector<long long> hidden_from;  // and these no longer do
    };

    InterestGrid(double map_width, double map_height);

    // The view of a player standing at (x, y), as its camera shows it when settled.
    Rect view(double x, double y) const;

    // A player arrives at (x, y), or one already here moves there (a step or a jump of any length).
    Change place(long long id, double x, double y);
    // A player leaves the map; returns the players that saw it.
    std::vector<long long> remove(long long id);

    bool contains(long long id) const { return players_.count(id) != 0; }
    // The players that `id` sees, and those that see it (empty for an unknown id).
    const std::unordered_set<long long>& sees(long long id) const;
    const std::unordered_set<long long>& seen_by(long long id) const;

private:
    struct Entry {
        double x = 0, y = 0;
        long long column = 0;
        std::unordered_set<long long> sees;
        std::unordered_set<long long> seen_by;
    };
    long long _column_of(double x) const;
    void _move_column(long long id, Entry& e, long long column, bool placed_before);
    void _drop_out_of_sight(long long id, Entry& e, Change& change);
    void _add_in_sight(long long id, Entry& e, Change& change);

    double map_width_;
    double map_height_;
    std::unordered_map<long long, Entry> players_;
    std::vector<std::vector<long long>> columns_;  // the ids standing in each column, from the map's left
};

}  // namespace vd
