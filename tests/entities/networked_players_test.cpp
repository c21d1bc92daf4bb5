/*
 * Tests how NetworkedPlayers keeps other players' figures in step with server messages: snapshots,
 * updates, spawns, despawns and swings, with the local character's id (7 here) left out. Each test
 * starts the media layer and an empty EnemyTree, so figures have no sprite sheets. LineCapture
 * collects the log lines the code prints, so tests can check their text and count. Messages set
 * each figure's target, and update() then glides the drawn position toward that target.
 */
#include "entities/networked_players.h"
#include "entity_test_support.h"
#include "support/loopback_server.h"

#include <gtest/gtest.h>

namespace vd {
namespace {

using test::LineCapture;

// A minimal player record; the gender is fixed so a test can tell which record built a figure.
Json record(const Json& id, double x, double y, const std::string& name = "Ann") {
    return Json{{"id", id}, {"name", name}, {"x", x}, {"y", y}, {"gender", "Female"}};
}

class NetworkedPlayersTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::ensure_media();
        tree_ = std::make_unique<test::EnemyTree>();  // an empty asset tree: figures without sheets
    }
    std::unique_ptr<test::EnemyTree> tree_;
    // 7 is the local character's id, so records carrying it are not shown.
    NetworkedPlayers players{Json(7)};
};

TEST_F(NetworkedPlayersTest, SnapshotLeavesOutTheLocalCharacter) {
    LineCapture lines;
    players.handle_snapshot(Json::array({record(3, 100, 200, "Bo"), record(7, 5, 5, "Me"), Json::object(),
                                         record(9, 300, 400, "Cy")}));
    // Of the four records, 7 is the local character and the empty object has no id, which leaves 3
    // and 9.
    EXPECT_EQ(players.ids(), (Json{3, 9}));
    EXPECT_EQ(lines.count("[Network] Handling player snapshot with 4 players."), 1u);
    EXPECT_EQ(lines.count("[Network] Created sprite for new player Bo (ID: 3)"), 1u);
    EXPECT_EQ(lines.count("[Network] Created sprite for new player Cy (ID: 9)"), 1u);
    // The local record is still logged before it is dropped, so the three debug lines come from 3,
    // 7 and 9.
    EXPECT_EQ(lines.count_prefix("[DEBUG-NET] Received update network player, char_id 7: "), 1u);
    EXPECT_EQ(lines.count_prefix("[DEBUG-NET]"), 3u) << "the empty record is ignored before logging";
    const Player* bo = players.find(Json(3));
    ASSERT_NE(bo, nullptr);
    EXPECT_EQ(bo->name, "Bo");
    EXPECT_EQ(bo->x, 100);
    EXPECT_EQ(bo->target_y, 200);
    EXPECT_EQ(bo->gender, "Female");
    EXPECT_EQ(bo->current_state, "idle");
    EXPECT_EQ(bo->direction, "right");
}

TEST_F(NetworkedPlayersTest, SecondSnapshotRebuildsEveryFigure) {
    players.handle_snapshot(Json::array({record(3, 100, 100), record(4, 0, 0)}));
    players.handle_update(Json{{"id", 3}, {"x", 500}, {"y", 100}});
    players.update(0.016);
    // One step glides a quarter of the way: 100 + (500 - 100) / 4 = 200.
    ASSERT_EQ(players.find(Json(3))->x, 200);
    // A new snapshot replaces every figure, so 4 goes away and 3 loses its glide.
    players.handle_snapshot(Json::array({record(3, 900, 50, "New name")}));
    EXPECT_EQ(players.ids(), (Json{3}));
    const Player* p = players.find(Json(3));
    EXPECT_EQ(p->x, 900) << "created anew at its record's position, no glide";
    EXPECT_EQ(p->y, 50);
    EXPECT_EQ(p->name, "New name");
}

TEST_F(NetworkedPlayersTest, SpawnAndUpdateAreOneOperation) {
    LineCapture lines;
    players.handle_update(record(5, 10, 20, "Dee"));
    ASSERT_NE(players.find(Json(5)), nullptr) << "an update for a new id creates the player";
    EXPECT_EQ(players.find(Json(5))->x, 10);
    // A spawn for an id already shown only moves the target; the name and gender from the first
    // record stay.
    players.handle_spawn(Json{{"id", 5}, {"x", 60}, {"y", 80}, {"name", "Other"}, {"gender", "Male"}});
    const Player* p = players.find(Json(5));
    EXPECT_EQ(p->target_x, 60);
    EXPECT_EQ(p->target_y, 80);
    EXPECT_EQ(p->x, 10) << "only the target moves";
    EXPECT_EQ(p->name, "Dee");
    EXPECT_EQ(p->gender, "Female");
    EXPECT_EQ(players.other_players.size(), 1u);
    EXPECT_EQ(lines.count_prefix("[Network] Created sprite"), 1u);
    // A spawn for the local id 7 is ignored.
    players.handle_spawn(record(7, 1, 1));
    EXPECT_EQ(players.find(Json(7)), nullptr);
    // The text "5" and the number 5 are different ids, so this adds a second figure.
    players.handle_spawn(record("5", 1, 1, "Text id"));
    EXPECT_EQ(players.ids(), (Json{5, "5"})) << "ids compare exactly";
}

TEST_F(NetworkedPlayersTest, RecordsWithoutPositionOrUsableId) {
    LineCapture lines;
    players.handle_spawn(Json{{"id", 8}, {"name", "Nowhere"}});
    // A y given as text counts as no position.
    players.handle_spawn(Json{{"id", 8}, {"x", 5}, {"y", "10"}});
    EXPECT_EQ(players.find(Json(8)), nullptr) << "a new figure needs both coordinates";
    EXPECT_EQ(lines.count("[Warning] Player record without a position, not shown: 8"), 2u);
    players.handle_spawn(record(8, 40, 50));
    players.handle_update(Json{{"id", 8}, {"x", 70}});
    // Null or text coordinates are skipped, so the targets keep their last good values.
    players.handle_update(Json{{"id", 8}, {"y", nullptr}, {"x", "oops"}});
    EXPECT_EQ(players.find(Json(8))->target_x, 70);
    EXPECT_EQ(players.find(Json(8))->target_y, 50) << "a missing coordinate keeps its target";
    // None of these gives a usable id: not an object, no id, or an id that is a boolean or null;
    // none adds a figure.
    for (const Json& bad : {Json(nullptr), Json::object(), Json::array(), Json(3), Json{{"x", 1}, {"y", 2}},
                            Json{{"id", true}, {"x", 1}, {"y", 2}}, Json{{"id", nullptr}, {"x", 1}, {"y", 2}}})
        players.handle_update(bad);
    EXPECT_EQ(players.ids(), (Json{8}));
    // A snapshot that is not an array clears all figures and logs a count of 0.
    players.handle_snapshot(Json("not a list"));
    EXPECT_TRUE(players.other_players.empty());
    EXPECT_EQ(lines.count("[Network] Handling player snapshot with 0 players."), 1u);
}

// Only the local character's own record is left out: any other number or text is a player, 0 and ""
// included.
TEST_F(NetworkedPlayersTest, EveryIdButTheLocalCharactersIsShown) {
    struct Case {
        Json id;
        bool shown;
    };
    // 0, 0.0, "" and "0" each differ from the local id 7 and so must be shown.
    const Case cases[] = {{Json(0), true}, {Json(""), true}, {Json("0"), true}, {Json(-1), true},
                          {Json(0.0), true}, {Json(7), false}};
    for (const Case& c : cases) {
        // A fresh set for each case, so no earlier case's figure can answer find().
        NetworkedPlayers fresh{Json(7)};
        fresh.handle_spawn(record(c.id, 10, 20));
        EXPECT_EQ(fresh.find(c.id) != nullptr, c.shown) << c.id.dump();
        if (!c.shown) continue;
        fresh.handle_update(Json{{"id", c.id}, {"x", 30}, {"y", 40}});
        const Player* shown = fresh.find(c.id);
        ASSERT_NE(shown, nullptr) << c.id.dump();
        EXPECT_EQ(shown->target_x, 30) << c.id.dump();
        fresh.handle_despawn(c.id);
        EXPECT_TRUE(fresh.other_players.empty()) << c.id.dump();
    }
}

TEST_F(NetworkedPlayersTest, DespawnRemovesOnlyPresentIds) {
    players.handle_snapshot(Json::array({record(3, 0, 0), record(4, 0, 0)}));
    LineCapture lines;
    players.handle_despawn(Json(99));
    // The text id "3" does not match figure 3, so nothing is removed or logged.
    players.handle_despawn(Json("3"));
    EXPECT_TRUE(lines.lines().empty());
    players.handle_despawn(Json(3));
    EXPECT_EQ(players.ids(), (Json{4}));
    EXPECT_EQ(lines.lines(), (std::vector<std::string>{"[Network] Removed sprite for player (ID: 3)"}));
}

TEST_F(NetworkedPlayersTest, GlideCoversAQuarterPerFrameWhateverTheFrameTime) {
    players.handle_spawn(record(3, 0, 0));
    players.handle_update(Json{{"id", 3}, {"x", 100}, {"y", -100}});
    const double dts[] = {0.016, 0.5};
    // From 0 toward 100 the first step goes a quarter, to 25, whether dt is 0.016 or 0.5; the
    // second goes to 25 + 75 / 4 = 43.75.
    const double expected_x[] = {25, 43.75};
    for (int i = 0; i < 2; ++i) {
        players.update(dts[i]);
        EXPECT_DOUBLE_EQ(players.find(Json(3))->x, expected_x[i]);
        EXPECT_DOUBLE_EQ(players.find(Json(3))->y, -expected_x[i]);
    }
    // 100 from the target: 75 after one frame, about 56 after two; no snapping near the end.
    EXPECT_DOUBLE_EQ(100 - players.find(Json(3))->x, 56.25);
    // After 30 more steps the gap is 56.25 * 0.75^30, about 0.01: near 100 but never exactly on
    // it.
    for (int i = 0; i < 30; ++i) players.update(0.016);
    EXPECT_NE(players.find(Json(3))->x, 100);
    EXPECT_NEAR(players.find(Json(3))->x, 100, 0.02);
}

// A swing the server shows: the figure faces the side given and plays its attack, then stands ready for
// a while and goes back to idle, at once when it moves on. Malformed data is refused; an id not shown
// (a figure that has just left) is no fault.
TEST_F(NetworkedPlayersTest, ASwingPlaysTheAttackAndTheStanceEnds) {
    players.handle_spawn(record(3, 100, 100));
    Player* p = players.find(Json(3));
    // Follows one swing to its end; the 600-frame cap stops the loop if the attack never finishes.
    const auto swing_through = [&](const char* side) {
        ASSERT_TRUE(players.handle_swing(Json{{"id", 3}, {"direction", side}}));
        EXPECT_TRUE(p->attacking);
        EXPECT_EQ(p->current_state, "attack");
        EXPECT_EQ(p->direction, side);
        for (int frame = 0; frame < 600 && p->attacking; ++frame) players.update(1.0 / 60);
        EXPECT_FALSE(p->attacking);
        EXPECT_EQ(p->current_state, "attack_idle");
    };
    swing_through("left");
    // 60 frames at 1/60 s is one second in the stance; 40 more make about 1.67 s, and by then the
    // figure is idle.
    for (int i = 0; i < 60; ++i) players.update(1.0 / 60);
    EXPECT_EQ(p->current_state, "attack_idle") << "still ready after a second";
    for (int i = 0; i < 40; ++i) players.update(1.0 / 60);
    EXPECT_EQ(p->current_state, "idle") << "back to idle after a second and a half";

    swing_through("right");
    // A new target after the swing ends the stance on the next update.
    players.handle_update(Json{{"id", 3}, {"x", 400}, {"y", 100}});
    players.update(1.0 / 60);
    EXPECT_EQ(p->current_state, "idle") << "moving on ends the stance";

    // Each record lacks an id, lacks a direction, gives a direction other than left or right, or
    // has an object as id.
    const Json malformed[] = {Json{{"direction", "left"}}, Json{{"id", 3}}, Json{{"id", 3}, {"direction", "up"}},
                              Json{{"id", 3}, {"direction", 5}}, Json{{"id", Json::object()}, {"direction", "left"}}};
    for (const Json& data : malformed) {
        EXPECT_FALSE(players.handle_swing(data)) << data.dump();
        EXPECT_FALSE(p->attacking) << data.dump();
    }
    // An unknown id is valid data, so handle_swing returns true although no figure changes.
    EXPECT_TRUE(players.handle_swing(Json{{"id", 99}, {"direction", "left"}}));
}

TEST_F(NetworkedPlayersTest, DrawGoesThroughEveryFigureWithoutSheets) {
    // One figure lies far past the 400-pixel-wide surface; with two camera offsets, draw runs over
    // both figures without sheets and removes neither.
    players.handle_snapshot(Json::array({record(3, 10, 10), record(4, 2000, 10)}));
    auto surface = test::blank_surface();
    players.draw(surface.get(), 100, 50);
    players.update(0.016);
    players.draw(surface.get(), 0, 0);
    EXPECT_EQ(players.other_players.size(), 2u);
}

}  // namespace
}  // namespace vd
