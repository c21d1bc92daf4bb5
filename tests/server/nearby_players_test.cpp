// An enemy given only the players near it (and the one that provoked it) behaves exactly as one
// given every player of the map.
#include "server/world/nearby_players.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace vd {
namespace {

EnemyKind wolf() {
    EnemyKind k;  // fast, and noticing players from afar
    k.speed = 130;
    k.aggro_range = 420;
    return k;
}

TEST(NearbyPlayers, AnEnemyGetsThePlayersWithinItsReachAndItsProvoker) {
    const EnemyKind kind = wolf();
    ServerEnemy enemy(1, kind, 100001, 5000, 1024, 0, 20000);
    NearbyPlayers nearby;
    nearby.reset({{10, 4500, 896, true}, {11, 8000, 896, true}, {12, 5400, 896, true}, {13, 200, 896, true}});
    std::vector<long long> ids;
    for (const PlayerView& p : nearby.around(enemy)) ids.push_back(p.char_id);
    EXPECT_EQ(ids, (std::vector<long long>{10, 12}));

    enemy.take_damage(1, 13);  // hit from afar: it chases that player wherever it is
    ids.clear();
    for (const PlayerView& p : nearby.around(enemy)) ids.push_back(p.char_id);
    EXPECT_EQ(ids, (std::vector<long long>{10, 12, 13}));  // in the order of the whole list
}

TEST(NearbyPlayers, EnemiesBehaveAsTheyWouldSeeingEveryPlayer) {
    const EnemyKind kind = wolf();
    std::mt19937 placement(11);
    std::uniform_real_distribution<double> along(0, 12000);
    std::uniform_int_distribution<int> height(0, 2);
    for (int round = 0; round < 30; ++round) {
        std::vector<PlayerView> players;
        for (long long id = 1; id <= 40; ++id)
            players.push_back({id, along(placement), 896.0 - 200.0 * height(placement), id % 7 != 0});
        ServerEnemy all(1, kind, 100001, along(placement), 1024, 0, 12000);
        if (round % 3 == 0) all.take_damage(1, 1 + round % 40);
        ServerEnemy near = all;
        std::mt19937 rng_all(round);
        std::mt19937 rng_near(round);
        NearbyPlayers nearby;
        nearby.reset(players);
        for (int tick = 0; tick < 100; ++tick) {
            const auto hits_all = all.step(0.04, players, rng_all);
            const auto hits_near = near.step(0.04, nearby.around(near), rng_near);
            ASSERT_EQ(hits_all.size(), hits_near.size()) << round << " " << tick;
            for (std::size_t i = 0; i < hits_all.size(); ++i) EXPECT_EQ(hits_all[i].char_id, hits_near[i].char_id);
            ASSERT_DOUBLE_EQ(all.x(), near.x()) << round << " " << tick;
            ASSERT_EQ(all.state(), near.state()) << round << " " << tick;
        }
    }
}

}  // namespace
}  // namespace vd
