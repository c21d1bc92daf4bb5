// Who sees whom: the area of interest around each player's view, its hysteresis at the edge, jumps
// of any length, and players far apart.
#include "server/world/interest_grid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace vd {
namespace {

constexpr long long A = 1;
constexpr long long B = 2;
constexpr double WIDE = 20000;   // pixels
constexpr double LOW = 1440;     // a map of 45 rows of 32 pixels
constexpr double GROUND = 895;   // where a player stands on it

std::vector<long long> only_if(bool yes, long long id) { return yes ? std::vector<long long>{id} : std::vector<long long>{}; }

std::vector<long long> sorted(std::vector<long long> v) {
    std::sort(v.begin(), v.end());
    return v;
}

TEST(InterestGrid, APlayerWalkingAcrossTheEdgeAppearsAndVanishesOnceEachWay) {
    // A stands at x 5000: its view spans 4040..5960, so B (whose box starts at its x) comes into A's
    // area between 3656 and 6216 and leaves it beyond 3400 or 6472. B's own view is centred on B's x,
    // so B sees A from a slightly different distance: it takes A in between 3784 and 6344 and lets go
    // beyond 3528 or 6600.
    struct Step {
        double b_x;
        bool a_sees_b;
        bool b_sees_a;
    };
    const Step steps[] = {
        {7000, false, false},
        {6400, false, false},  // inside where A would keep B, but A never had it
        {6300, false, true},
        {6200, true, true},    // B comes into A's area
        {6450, true, true},    // between the edges: kept
        {6550, false, true},   // beyond where A lets go
        {6300, false, true},   // back between the edges: not shown again
        {6650, false, false},
        {3700, true, false},   // one jump to the other side
        {3450, true, false},
        {3350, false, false},
        {5000, true, true},
    };
    InterestGrid grid(WIDE, LOW);
    grid.place(A, 5000, GROUND);
    bool a_saw = false;
    bool b_saw = false;
    for (const Step& s : steps) {
        const std::string where = "B at x " + std::to_string(s.b_x);
        const InterestGrid::Change c = grid.place(B, s.b_x, GROUND);
        EXPECT_EQ(grid.sees(A).count(B) == 1, s.a_sees_b) << where;
        EXPECT_EQ(grid.seen_by(B).count(A) == 1, s.a_sees_b) << where;
        EXPECT_EQ(grid.sees(B).count(A) == 1, s.b_sees_a) << where;
        EXPECT_EQ(grid.seen_by(A).count(B) == 1, s.b_sees_a) << where;
        // Each change is reported once, when it happens.
        EXPECT_EQ(c.shown_to, only_if(!a_saw && s.a_sees_b, A)) << where;
        EXPECT_EQ(c.hidden_from, only_if(a_saw && !s.a_sees_b, A)) << where;
        EXPECT_EQ(c.shown, only_if(!b_saw && s.b_sees_a, A)) << where;
        EXPECT_EQ(c.hidden, only_if(b_saw && !s.b_sees_a, A)) << where;
        a_saw = s.a_sees_b;
        b_saw = s.b_sees_a;
    }
}

TEST(InterestGrid, TheAreaFollowsTheViewTheCameraShows) {
    // Whether A, arriving second, sees B: the camera keeps its view inside the map (so near an edge
    // A sees further to one side), and shows much more above the feet than below them.
    struct Case {
        const char* what;
        double map_w, map_h;
        double a_x, a_y;
        double b_x, b_y;
        bool seen;
    };
    const Case cases[] = {
        {"centred view, 1150 px to the right", WIDE, LOW, 5000, GROUND, 6150, GROUND, true},
        {"centred view, 1300 px to the right", WIDE, LOW, 5000, GROUND, 6300, GROUND, false},
        {"centred view, 1250 px to the left", WIDE, LOW, 5000, GROUND, 3750, GROUND, true},
        {"at the left edge the view starts at 0", WIDE, LOW, 100, GROUND, 2100, GROUND, true},
        {"at the left edge, beyond the view", WIDE, LOW, 100, GROUND, 2200, GROUND, false},
        {"at the right edge the view ends at the map's end", WIDE, LOW, 19900, GROUND, 17900, GROUND, true},
        {"a narrow map shows all of its width", 1500, LOW, 0, GROUND, 1400, GROUND, true},
        {"high above on a tall map", WIDE, 4000, 5000, 2000, 5000, 900, true},
        {"too high above on a tall map", WIDE, 4000, 5000, 2000, 5000, 700, false},
        {"far below on a tall map", WIDE, 4000, 5000, 2000, 5000, 2300, true},
        {"too far below on a tall map", WIDE, 4000, 5000, 2000, 5000, 2500, false},
        {"a player left of the map", WIDE, LOW, 300, GROUND, -128, GROUND, true},
        {"a player far beyond the map's end", WIDE, LOW, 19000, GROUND, 60000, GROUND, false},
    };
    for (const Case& c : cases) {
        InterestGrid grid(c.map_w, c.map_h);
        grid.place(B, c.b_x, c.b_y);
        const InterestGrid::Change change = grid.place(A, c.a_x, c.a_y);
        EXPECT_EQ(grid.sees(A).count(B) == 1, c.seen) << c.what;
        EXPECT_EQ(change.shown, only_if(c.seen, B)) << c.what;
    }
}

TEST(InterestGrid, PlayersFarApartNeverSeeEachOther) {
    InterestGrid grid(WIDE, LOW);
    grid.place(A, 1000, GROUND);
    for (double x : {15000.0, 14000.0, 16000.0, 19900.0, 9000.0}) {
        const InterestGrid::Change c = grid.place(B, x, GROUND);
        EXPECT_TRUE(c.shown.empty() && c.shown_to.empty() && c.hidden.empty() && c.hidden_from.empty()) << x;
        EXPECT_TRUE(grid.sees(A).empty() && grid.seen_by(A).empty()) << x;
    }
}

TEST(InterestGrid, AJumpLeavesTheOldNeighboursAndMeetsTheNewOnes) {
    // Three players around x 2000 and two around x 15000; the sixth stands with the first group,
    // then jumps to the second (as a return to the spawn point does) and back.
    InterestGrid grid(WIDE, LOW);
    const std::vector<long long> west = {10, 11, 12};
    const std::vector<long long> east = {20, 21};
    for (std::size_t i = 0; i < west.size(); ++i) grid.place(west[i], 1900.0 + 100.0 * double(i), GROUND);
    for (std::size_t i = 0; i < east.size(); ++i) grid.place(east[i], 15000.0 + 100.0 * double(i), GROUND);
    constexpr long long JUMPER = 30;
    InterestGrid::Change c = grid.place(JUMPER, 2000, GROUND);
    EXPECT_EQ(sorted(c.shown), west);
    EXPECT_EQ(sorted(c.shown_to), west);

    c = grid.place(JUMPER, 15050, GROUND);
    EXPECT_EQ(sorted(c.hidden), west);
    EXPECT_EQ(sorted(c.hidden_from), west);
    EXPECT_EQ(sorted(c.shown), east);
    EXPECT_EQ(sorted(c.shown_to), east);
    for (long long w : west) EXPECT_FALSE(grid.sees(w).count(JUMPER) || grid.seen_by(w).count(JUMPER)) << w;

    c = grid.place(JUMPER, 2000, GROUND);
    EXPECT_EQ(sorted(c.hidden), east);
    EXPECT_EQ(sorted(c.shown), west);
}

TEST(InterestGrid, EveryoneInOnePlaceSeesEveryoneAndALeaverIsForgotten) {
    InterestGrid grid(WIDE, LOW);
    constexpr long long COUNT = 40;
    for (long long id = 1; id <= COUNT; ++id) grid.place(id, 5000.0 + double(id), GROUND);
    for (long long id = 1; id <= COUNT; ++id) {
        EXPECT_EQ(grid.sees(id).size(), std::size_t(COUNT - 1)) << id;
        EXPECT_EQ(grid.seen_by(id).size(), std::size_t(COUNT - 1)) << id;
    }
    const std::vector<long long> watchers = grid.remove(7);
    EXPECT_EQ(watchers.size(), std::size_t(COUNT - 1));
    EXPECT_EQ(std::count(watchers.begin(), watchers.end(), 7), 0);
    EXPECT_FALSE(grid.contains(7));
    for (long long id = 1; id <= COUNT; ++id) {
        if (id == 7) continue;
        EXPECT_FALSE(grid.sees(id).count(7) || grid.seen_by(id).count(7)) << id;
    }
    EXPECT_TRUE(grid.remove(7).empty());
    // It comes back, and is seen again by all.
    EXPECT_EQ(grid.place(7, 5000, GROUND).shown_to.size(), std::size_t(COUNT - 1));
}

}  // namespace
}  // namespace vd
