// Play against a server that announces no additions: what the client sends is the base client's.
// At 0 hit points the player keeps moving and attacking (nothing freezes it: the fall and its return
// belong to "death"), and a double-click on a potion is a press like any other.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "entities/client_enemy_manager.h"
#include "gfx/window.h"
#include "hud/play_loop_hud.h"
#include "ingame/inventory_window.h"
#include "network/game_client.h"
#include "player/player.h"
#include "world/game_loop.h"
#include "world/map_stay.h"
#include "world_fixture.h"
#include "support/synthetic_events.h"

namespace vd {
namespace {

using test::key_down;
using test::mouse_button;

using test::HeldKey;

Json bag_item(long long id, const char* item_id, const char* type, long long slot) {
    return Json{{"id", id}, {"item_id", item_id}, {"item_type", type}, {"slot_position", slot}, {"quantity", 2},
                {"seed_data", {{"name", item_id}, {"stats", {{"heal", 30}}}}}};
}

class BaseServerPlay : public ::testing::Test {
public:  // the cases' steps reach the stay through the fixture
    void SetUp() override {
        test::ensure_media();
        client.connect();
        client.set_char_id(Json(42));
        client.adopt_features(Json{{"action", "enter_game_ok"}, {"player_data", Json::object()}});  // no "features"
    }
    void TearDown() override {
        game.reset();
        client.close();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    // A stay started as loop() starts it, for a character whose stats say `hp`; waits for the start's lines.
    void start(double hp) {
        Json record = {{"id", 42}, {"name", "Tester"}, {"x", 1200}, {"y", 895}, {"spawned", true}, {"stats", {{"HP", hp}}}};
        player = std::make_shared<Player>(Player::from_dict(record));
        player->on_ground = true;
        const std::size_t before = server.settled_lines(client).size();
        game = std::make_unique<GameLoop>(client, player, "world_test.tmx");
        game->_setup_loop_variables(window.surface());
        game->_start_play();
        server.wait_for_lines(before + 3);
    }
    void apply(const Json& message) {
        game->handle_server_message(message);
        game->play_hud->sync();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            game->_handle_events(window);
            game->_update_all(0.016);
            game->_draw_all(window);
        }
    }
    // The actions of the lines the server received from line `from` on.
    std::vector<std::string> actions_since(std::size_t from) {
        std::vector<std::string> out;
        const std::vector<Json> messages = server.settled_messages(client);
        for (std::size_t i = from; i < messages.size(); ++i) out.push_back(messages[i].value("action", ""));
        return out;
    }
    SDL_Point slot(int i) const {
        const SDL_Rect& r = game->inventory_window->slots[static_cast<std::size_t>(i)];
        return {game->inventory_window->bg_rect->x + r.x + r.w / 2, game->inventory_window->bg_rect->y + r.y + r.h / 2};
    }

    test::MapTree tree;
    test::SingleClientServer server;
    GameClient client{"127.0.0.1", server.port()};
    Window window{800, 600, false, "test"};
    std::shared_ptr<Player> player;
    std::unique_ptr<GameLoop> game;
    std::size_t mark = 0;  // the server's line count where a case's own lines begin
};

TEST_F(BaseServerPlay, WhatTheClientSendsIsTheBaseClients) {
    struct Case {
        const char* what;
        double entry_hp;
        std::function<void(BaseServerPlay&)> before;  // the state the case starts from
        std::function<void(BaseServerPlay&)> act;
        std::vector<std::string> expected;  // actions sent, in order (repeats of the same one collapsed)
    };
    const auto fallen = [](BaseServerPlay& t) {
        t.apply({{"action", "player_damaged"}, {"data", {{"damage", 1000}, {"enemy_name", "Slime"}}}});
        ASSERT_EQ(t.player->current_hp, 0);
    };
    const auto nothing = [](BaseServerPlay&) {};
    const auto run_right = [](BaseServerPlay& t) {
        HeldKey right(SDL_SCANCODE_RIGHT);
        t.frames(10);
    };
    const auto attack_beside_enemy = [](BaseServerPlay& t) {
        t.game->stay().enemy_manager->add_enemy(
            Json{{"id", 5}, {"name", "Slime"}, {"x", 1260}, {"y", 900}, {"health", 30}, {"max_health", 30}});
        SDL_Event x = key_down(SDLK_x);
        SDL_PushEvent(&x);
        t.frames(1);
    };
    // The bag holds a health potion in slot 0 and a sword in slot 1; a double press on the potion,
    // then the release at `to` (nullptr: where it was pressed).
    const auto double_press_potion = [](std::function<SDL_Point(BaseServerPlay&)> to) {
        return [to](BaseServerPlay& t) {
            t.game->inventory_window->handle_inventory_data(
                Json{{"items", {bag_item(12, "health_potion", "potion", 0), bag_item(13, "iron_sword", "weapon", 1)}},
                     {"equipped", Json::object()}});
            SDL_Event open = key_down(SDLK_i);
            SDL_PushEvent(&open);
            t.frames(1);
            ASSERT_TRUE(t.game->inventory_window->is_open);
            const std::size_t from = t.server.settled_lines(t.client).size();
            const SDL_Point at = t.slot(0);
            SDL_Event first = mouse_button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, at, 1), first_up = mouse_button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, at, 1);
            SDL_Event second = mouse_button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, at, 2);
            SDL_Event second_up = mouse_button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, to ? to(t) : at, 2);
            for (SDL_Event* e : {&first, &first_up, &second}) SDL_PushEvent(e);
            t.frames(1);
            SDL_PushEvent(&second_up);
            t.frames(1);
            t.mark = from;
        };
    };
    const Case cases[] = {
        {"a hit of 1000, then Right held", 100, fallen, run_right, {"update_state"}},
        {"a hit of 1000, then X beside an enemy", 100, fallen, attack_beside_enemy, {"attack"}},
        {"HP 0 at entry, then Right held", 0, nothing, run_right, {"update_state"}},
        {"HP 0 at entry, then X beside an enemy", 0, nothing, attack_beside_enemy, {"attack"}},
        {"a potion pressed twice, dragged to an empty slot", 100, nothing,
         double_press_potion([](BaseServerPlay& t) { return t.slot(9); }), {"move_item"}},
        {"a potion pressed twice, dragged onto the sword", 100, nothing,
         double_press_potion([](BaseServerPlay& t) { return t.slot(1); }), {"move_item"}},
        {"a potion pressed twice, dragged out of the bag", 100, nothing,
         double_press_potion([](BaseServerPlay&) { return SDL_Point{3, 3}; }), {"drop_item"}},
        {"a potion pressed twice, let go where it was", 100, nothing, double_press_potion(nullptr), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        start(c.entry_hp);
        c.before(*this);
        frames(2);
        EXPECT_FALSE(game->play_hud->blocks_play());
        mark = server.settled_lines(client).size();
        c.act(*this);
        std::vector<std::string> sent = actions_since(mark);
        sent.erase(std::unique(sent.begin(), sent.end()), sent.end());
        EXPECT_EQ(sent, c.expected);
    }
}

}  // namespace
}  // namespace vd
