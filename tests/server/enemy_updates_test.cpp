// Each player's "enemy_update" line holds the enemies around it: the changed ones of the columns it
// already covered, and every one of a column that has just come into its area.
#include "server/world/enemy_updates.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

namespace vd {
namespace {

constexpr double GROUND_FEET = 1024;

class EnemyUpdatesTest : public ::testing::Test {
protected:
    InterestGrid grid{20000, 1440};
    EnemyUpdates updates{grid};
    EnemyKind kind = [] {
        EnemyKind k;
        k.kind = "slime";
        k.name = "Slime";
        return k;
    }();
    std::map<long long, ServerEnemy> enemies;

    void add(long long id, double x) { enemies.try_emplace(id, id, kind, 100001, x, GROUND_FEET, 0, 20000); }
    void hurt(long long id) { enemies.at(id).take_damage(1, 7); }

    // The enemy ids in the player's line this round (none when it gets no line).
    std::set<long long> ids_in(long long char_id, double x) {
        std::set<long long> ids;
        const SharedLine line = updates.line_for(char_id, x, 895);
        if (!line) return ids;
        const Json message = Json::parse(*line);
        EXPECT_EQ(message["action"], "enemy_update");
        for (const Json& record : message["data"]) ids.insert(record["id"].get<long long>());
        return ids;
    }
};

TEST_F(EnemyUpdatesTest, APlayerHearsOfTheChangedEnemiesAroundItOnly) {
    add(1, 5100);   // in the view of a player at 5000
    add(2, 6700);   // beyond the view, within the margin's column
    add(3, 9000);   // far
    add(4, 5300);   // near, but standing still
    updates.arrive(10, 5000, 895);
    updates.collect(enemies);
    EXPECT_TRUE(ids_in(10, 5000).empty());  // nothing changed since the player entered

    hurt(1);
    hurt(2);
    hurt(3);
    updates.collect(enemies);
    EXPECT_EQ(ids_in(10, 5000), (std::set<long long>{1, 2}));
    // A second player far away hears of the far one only; both lines come from one round.
    updates.arrive(11, 9100, 895);
    EXPECT_EQ(ids_in(11, 9100), (std::set<long long>{3}));

    updates.collect(enemies);  // everything was marked sent
    EXPECT_TRUE(ids_in(10, 5000).empty());
}

TEST_F(EnemyUpdatesTest, AColumnComingIntoTheAreaBringsEveryEnemyInIt) {
    add(1, 5100);
    add(3, 9000);
    add(5, 9500);
    updates.arrive(10, 5000, 895);
    hurt(3);
    updates.collect(enemies);
    EXPECT_TRUE(ids_in(10, 5000).empty());  // 3 changed out of sight

    // A jump to 9200: the enemies there come with where they are now, changed or not.
    updates.collect(enemies);
    EXPECT_EQ(ids_in(10, 9200), (std::set<long long>{3, 5}));
    updates.collect(enemies);
    EXPECT_TRUE(ids_in(10, 9200).empty());  // and only once

    // After leaving, the player is new again and knows every enemy from its entry.
    updates.leave(10);
    updates.arrive(10, 5000, 895);
    hurt(1);
    updates.collect(enemies);
    EXPECT_EQ(ids_in(10, 5000), (std::set<long long>{1}));
}

}  // namespace
}  // namespace vd
