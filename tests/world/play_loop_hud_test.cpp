// The play loop on the client: the health display, the fall and the return, rewards, potions, and
// additions that are malformed or come from a server that never announced them.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "chat/chat.h"
#include "entities/client_enemy_manager.h"
#include "gfx/raster.h"
#include "gfx/window.h"
#include "hud/death_overlay.h"
#include "hud/play_loop_hud.h"
#include "hud/player_vitals.h"
#include "hud/vitals_hud.h"
#include "ingame/inventory_window.h"
#include "network/game_client.h"
#include "player/player.h"
#include "world/game_loop.h"
#include "world/notice.h"
#include "world_fixture.h"
#include "support/synthetic_events.h"

namespace vd {
namespace {

using test::key_down;
using test::text_input;
using test::left_click;
using test::push;

using test::PrintedLines;

// The enter_game_ok reply that build hands to adopt_features; player_data stays an empty object,
// so only the features list varies between tests.
Json enter_reply(Json features) {
    return Json{{"action", "enter_game_ok"}, {"player_data", Json::object()}, {"features", std::move(features)}};
}

// A key pressed and let go before the next frame: the frame counts it as held once.
void tap(SDL_Keycode key) {
    push(key_down(key));
    push(test::key_up(key));
}

// Pixels of `rect` on `surface` that `match` picks.
template <typename Match>
int pixels_where(const SDL_Surface* surface, const SDL_Rect& rect, Match match) {
    // Counts over the half-open rectangle: rows rect.y up to rect.y + rect.h, exclusive. An empty
    // rectangle counts 0. The {760, 600, 400, 3} strip below checks 1200 pixels.
    int n = 0;
    for (int y = rect.y; y < rect.y + rect.h; ++y)
        for (int x = rect.x; x < rect.x + rect.w; ++x) n += match(get_pixel(surface, x, y)) ? 1 : 0;
    return n;
}

// Each test gets its own map tree, server, client and player. The loop itself is not made here:
// every test calls build with the features its case needs.
class PlayLoopHudTest : public ::testing::Test {
protected:
    // The client connects and takes character id 42 before any loop exists, so build can adopt
    // features on a live connection.
    void SetUp() override {
        test::ensure_media();
        client.connect();
        client.set_char_id(Json(42));
        player = test::make_player(42);
        // Full health at 100 of 100 is the baseline the first test reads as "100 / 100".
        player->stats = Json{{"HP", 100}, {"MAX_HP", 100}, {"Level", 1}, {"gold", 0}};
        // Runs after the stats are assigned so it sees them.
        player->calculate_max_hp();
    }
    void TearDown() override {
        // The loop is destroyed before the client it was built on is closed.
        game.reset();
        client.close();
    }
    // The loop against a server that announced `features` (an empty list: a server of the base protocol).
    GameLoop& build(const Json& features) {
        // Features are adopted before the loop is constructed. Calling build again replaces the
        // previous loop, which the per-case loops below rely on.
        client.adopt_features(enter_reply(features));
        game = std::make_unique<GameLoop>(client, player, "world_test.tmx");
        return *game;
    }
    // One frame of events, update and drawing at a steady 16 ms.
    void frame(Window& window) {
        // Events, then update, then drawing, as in a real frame. Sixty of these advance 0.96 s.
        game->_handle_events(window);
        game->_update_all(0.016);
        game->_draw_all(window);
    }
    // The lines of `action` the server received after its first `from` lines.
    std::vector<std::string> sent_of(const std::string& action, std::size_t from) {
        std::vector<std::string> out;
        // All lines received so far. The `from` index lets a caller ignore what was sent before
        // its own step.
        const std::vector<std::string> lines = server.settled_lines(client);
        for (std::size_t i = from; i < lines.size(); ++i)
            if (Json::parse(lines[i]).value("action", "") == action) out.push_back(lines[i]);
        return out;
    }
    void apply(const Json& message) {
        // sync follows at once, so values() and the overlay reflect the message without running a
        // frame.
        game->handle_server_message(message);
        game->play_hud->sync();
    }
    std::vector<std::string> sent_actions() {
        std::vector<std::string> out;
        // Missing actions become "". Only counts and the last entry are compared.
        for (const Json& m : server.settled_messages(client)) out.push_back(m.value("action", ""));
        return out;
    }
    static Json bag_with_potion() {
        // Every item has quantity 3, and its seed_data name repeats its item_id.
        const auto item = [](long long id, const char* item_id, const char* type, Json stats, long long slot) {
            return Json{{"id", id}, {"item_id", item_id}, {"item_type", type}, {"slot_position", slot}, {"quantity", 3},
                        {"seed_data", {{"name", item_id}, {"stats", std::move(stats)}}}};
        };
        // The health potion (id 12, slot 4) sits after a mana potion in slot 1. The key must pass
        // over the mana potion, so the expected request names 12, not 9.
        return Json{{"items", {item(7, "iron_sword", "weapon", {{"damage", 6}}, 0),
                               item(9, "mana_potion", "potion", {{"mana", 30}}, 1),
                               item(12, "health_potion", "potion", {{"heal", 30}}, 4)}},
                    {"equipped", Json::object()}};
    }

    // Declared first, so it is built before the loop that loads "world_test.tmx" and is destroyed
    // after it.
    test::MapTree tree;
    test::SingleClientServer server;
    // Members are initialized in declaration order, so server exists and has its port before the
    // client is built from it.
    GameClient client{"127.0.0.1", server.port()};
    std::shared_ptr<Player> player;
    std::unique_ptr<GameLoop> game;
};

TEST_F(PlayLoopHudTest, TheNumbersFollowDamageVitalsAndProgress) {
    build({"vitals", "rewards"});
    EXPECT_EQ(VitalsHud::hp_text(game->play_hud->values()), "100 / 100");

    // A hit shows at once; the server's vitals then correct it.
    apply({{"action", "player_damaged"}, {"data", {{"damage", 12.5}, {"enemy_name", "Slime"}}}});
    // 100 − 12.5 = 87.5 is shown as 88, so the text rounds; max_hp is unchanged by a hit.
    EXPECT_EQ(VitalsHud::hp_text(game->play_hud->values()), "88 / 100");
    // The server's numbers replace the local estimate, including a new maximum of 120.
    apply({{"action", "player_vitals"}, {"data", {{"hp", 90}, {"max_hp", 120}, {"mp", 20}, {"max_mp", 50}}}});
    VitalsHud::Values v = game->play_hud->values();
    EXPECT_EQ(VitalsHud::hp_text(v), "90 / 120");
    ASSERT_TRUE(v.mana);
    EXPECT_EQ(*v.mana, std::make_pair(20.0, 50.0));
    // Vitals carry no experience, so the bar stays absent until a character update brings XP.
    EXPECT_FALSE(v.experience);
    EXPECT_EQ(player->stats["HP"], 90);  // the status window reads the same

    // Level, XP and XP_NEXT here become level 3 and the pair (40, 300); gold is carried but not
    // checked.
    apply({{"action", "character_update"},
           {"character", {{"stats", {{"HP", 90}, {"Level", 3}, {"XP", 40}, {"XP_NEXT", 300}, {"gold", 12}}}}}});
    v = game->play_hud->values();
    EXPECT_EQ(v.level, 3);
    ASSERT_TRUE(v.experience);
    EXPECT_EQ(*v.experience, std::make_pair(40.0, 300.0));
}

TEST_F(PlayLoopHudTest, TheBarsFillTheirShareOfTheFrame) {
    struct Case {
        double value, maximum;
        int width, expected;
    };
    // Traced: 50/100 of 336 gives 168. 0.2/100 of 336 is 0.672, which becomes 1. 150/100 is
    // clamped to the full 336. A maximum of 0 yields 0 rather than dividing by zero.
    for (const Case& c : {Case{50, 100, 336, 168}, Case{0, 100, 336, 0}, Case{0.2, 100, 336, 1},
                          Case{150, 100, 336, 336}, Case{10, 0, 336, 0}})
        EXPECT_EQ(VitalsHud::filled_width(c.width, c.value, c.maximum), c.expected) << c.value << "/" << c.maximum;

    // On the world surface: bottom-left, clear of the status window's corner; the hit point bar is
    // filled up to its share and no further.
    VitalsHud hud;
    SurfacePtr world = create_surface(1920, 1080);
    fill_rect(world.get(), SDL_Rect{0, 0, 1920, 1080}, SDL_Color{0, 0, 0, 255});
    VitalsHud::Values values;
    values.hp = 25;
    values.max_hp = 100;
    // A quarter of the hit point bar is filled.
    hud.draw(world.get(), values);
    const SDL_Rect at = VitalsHud::placement(1920, 1080);
    EXPECT_LT(at.x, 40);
    EXPECT_EQ(at.y + at.h, 1080 - VitalsHud::MARGIN);
    // Three pixels into the bar, clear of its top edge.
    const int bar_y = at.y + VitalsHud::HP_BAR.y + 3;
    // Ten pixels in from the left lies inside the filled quarter; ten pixels before the right end
    // lies in the trough.
    const SDL_Color filled = get_pixel(world.get(), at.x + VitalsHud::HP_BAR.x + 10, bar_y);
    const SDL_Color empty = get_pixel(world.get(), at.x + VitalsHud::HP_BAR.x + VitalsHud::HP_BAR.w - 10, bar_y);
    EXPECT_GT(filled.r, filled.g + 60) << "the filled part is red";
    EXPECT_LT(empty.r, 120) << "beyond the share the trough shows";
    EXPECT_EQ(get_pixel(world.get(), 10, 10).r, 0);  // nothing drawn in the top-left corner
}

TEST_F(PlayLoopHudTest, TheOverlayComesAtZeroHitPointsAndGoesOnTheReturn) {
    Window window(800, 600, false, "test");
    build({"vitals", "death"});
    game->_setup_loop_variables(window.surface());
    // An enemy in reach, so pressing X would otherwise produce an attack.
    game->stay().enemy_manager->add_enemy(Json{{"id", 5}, {"name", "Slime"}, {"x", 1260}, {"y", 900}, {"health", 30}, {"max_health", 30}});
    // 100 − 60 leaves 40, so no overlay yet; the second hit takes the player to zero or below and
    // raises it.
    apply({{"action", "player_damaged"}, {"data", {{"damage", 60}}}});
    EXPECT_FALSE(game->play_hud->overlay().active());
    apply({{"action", "player_damaged"}, {"data", {{"damage", 60}}}});
    EXPECT_TRUE(game->play_hud->overlay().active());
    EXPECT_TRUE(game->play_hud->blocks_play());

    // Attack keys are off: X finds the slime in reach but sends nothing.
    server.settled_lines(client);
    const std::size_t before = sent_actions().size();
    push(key_down(SDLK_x));
    game->_handle_events(window);
    EXPECT_EQ(sent_actions().size(), before);

    // The respawn lifts the overlay and sets position and hit points from the message.
    apply({{"action", "player_respawn"}, {"data", {{"x", 1190}, {"y", 895}, {"map_id", 100001}, {"hp", 100}, {"max_hp", 100}}}});
    EXPECT_FALSE(game->play_hud->overlay().active());
    EXPECT_EQ(player->x, 1190);
    EXPECT_EQ(player->y, 895);
    EXPECT_EQ(player->current_hp, 100);
    push(key_down(SDLK_x));
    game->_handle_events(window);
    const std::vector<std::string> after = sent_actions();
    // Exactly one action more than before the fall: the X pressed while fallen left nothing
    // queued.
    ASSERT_EQ(after.size(), before + 1);  // the key works again
    EXPECT_EQ(after.back(), "attack");
}

TEST_F(PlayLoopHudTest, WithoutAReturnTheOverlayOffersTheWayBackAfterTenSeconds) {
    Window window(800, 600, false, "test");
    build({"death"});  // a server that speaks "death" but never sends the return
    game->_setup_loop_variables(window.surface());
    apply({{"action", "player_damaged"}, {"data", {{"damage", 500}}}});
    ASSERT_TRUE(game->play_hud->overlay().active());

    // Nine seconds in, one short of the ten at which the way back is offered.
    game->_update_all(9.0);
    push(key_down(SDLK_RETURN));
    game->_handle_events(window);
    EXPECT_FALSE(game->exiting_to_menu) << "not offered yet";

    // Together with the nine above, this reaches ten seconds.
    game->_update_all(1.0);
    EXPECT_TRUE(game->play_hud->overlay().offers_return());
    push(key_down(SDLK_RETURN));
    game->_handle_events(window);
    EXPECT_TRUE(game->exiting_to_menu) << "the leave countdown of the game menu runs";
    // A stat update does not lift it: only the hit points the server reports do.
    apply({{"action", "character_update"}, {"character", {{"stats", {{"HP", 100}}}}}});
    EXPECT_TRUE(game->play_hud->overlay().active());
}

TEST_F(PlayLoopHudTest, MalformedAdditionsChangeNothingAndSayWhy) {
    build({"vitals", "death", "rewards", "potions"});
    // The baseline every malformed message must leave untouched: 70 / 100 hit points and mana 5 of
    // 10.
    apply({{"action", "player_vitals"}, {"data", {{"hp", 70}, {"max_hp", 100}, {"mp", 5}, {"max_mp", 10}}}});
    const std::vector<Json> bad = {
        {{"action", "player_vitals"}},
        {{"action", "player_vitals"}, {"data", "hp"}},
        {{"action", "player_vitals"}, {"data", {{"hp", "70"}, {"max_hp", 100}}}},
        {{"action", "player_vitals"}, {"data", {{"hp", -1}, {"max_hp", 100}}}},
        {{"action", "player_vitals"}, {"data", {{"hp", 10}, {"max_hp", 0}}}},
        {{"action", "player_vitals"}, {"data", {{"hp", 10}, {"max_hp", 1e300}}}},
        {{"action", "player_respawn"}, {"data", {{"y", 5}, {"hp", 100}, {"max_hp", 100}}}},
        {{"action", "player_respawn"}, {"data", {{"x", 1e12}, {"y", 5}, {"hp", 100}, {"max_hp", 100}}}},
        {{"action", "player_respawn"}, {"data", {{"x", 5}, {"y", 5}, {"hp", true}, {"max_hp", 100}}}},
        {{"action", "reward"}, {"data", {{"xp", -5}, {"gold", 1}}}},
        {{"action", "reward"}, {"data", {{"xp", 5}, {"gold", 1e20}}}},
        {{"action", "reward"}, {"data", {{"xp", "5"}, {"gold", 1}}}},
    };
    // Cases in order: vitals with no data, non-object data, text hp, negative hp, zero maximum,
    // and an oversized maximum; a respawn missing x, with an oversized x, and with a boolean hp;
    // rewards with negative xp, oversized gold, and text xp.
    for (const Json& message : bad) {
        // A fresh capture per message, so each check sees only that message's printout.
        PrintedLines lines;
        apply(message);
        const VitalsHud::Values v = game->play_hud->values();
        EXPECT_EQ(VitalsHud::hp_text(v), "70 / 100") << message.dump();
        ASSERT_TRUE(v.mana);
        EXPECT_EQ(v.mana->first, 5) << message.dump();
        // 1200 is where the player stands before any respawn; a rejected respawn leaves it there.
        EXPECT_EQ(player->x, 1200) << message.dump();
        // A rejected reward must not float any text.
        EXPECT_TRUE(game->play_hud->floating_texts().empty()) << message.dump();
        EXPECT_TRUE(lines.contains("[!] Ignored malformed " + message["action"].get<std::string>() + " from the server"))
            << message.dump();
    }
}

TEST_F(PlayLoopHudTest, RewardsFloatUpAndALevelUpSaysSo) {
    build({"rewards"});
    // One reward yields up to three texts, in the order xp, gold, level up.
    apply({{"action", "reward"}, {"data", {{"xp", 150}, {"gold", 5}, {"enemy_name", "Slime"}, {"level", 2}, {"level_up", true}}}});
    std::vector<std::string> texts;
    for (const FloatingText& t : game->play_hud->floating_texts()) texts.push_back(t.text());
    EXPECT_EQ(texts, (std::vector<std::string>{"+150 XP", "+5 gold", "Level up!"}));
    // They rise from above the player's box and fade out.
    const FloatingText& xp = game->play_hud->floating_texts()[0];
    // Centered horizontally on the player's collision box.
    EXPECT_DOUBLE_EQ(xp.x(), player->x + player->collision_width / 2.0);
    EXPECT_LT(xp.y(), player->y);
    // 200 steps of 0.016 is 3.2 s, by which time every text has faded and been removed.
    for (int i = 0; i < 200; ++i) game->play_hud->update(0.016);
    EXPECT_TRUE(game->play_hud->floating_texts().empty());

    // A gold value of 0 produces no gold text, so only the XP line appears.
    apply({{"action", "reward"}, {"data", {{"xp", 12}, {"gold", 0}}}});
    ASSERT_EQ(game->play_hud->floating_texts().size(), 1u);
    EXPECT_EQ(game->play_hud->floating_texts()[0].text(), "+12 XP");
}

TEST_F(PlayLoopHudTest, ThePotionKeyAsksForTheFirstHealthPotionOnlyOfAServerThatOffersPotions) {
    struct Case {
        Json features;
        bool sends;
    };
    // The same key against a potions server and against a server announcing only vitals.
    for (const Case& c : {Case{Json::array({"potions"}), true}, Case{Json::array({"vitals"}), false}}) {
        Window window(800, 600, false, "test");
        build(c.features);
        game->_setup_loop_variables(window.surface());
        // The bag is filled directly, with no inventory reply from the server.
        game->inventory_window->handle_inventory_data(bag_with_potion());
        server.settled_lines(client);
        const std::size_t before = server.settled_messages(client).size();
        push(key_down(SDLK_h));
        game->_handle_events(window);
        const std::vector<Json> sent = server.settled_messages(client);
        if (!c.sends) {
            EXPECT_EQ(sent.size(), before);
            continue;
        }
        ASSERT_EQ(sent.size(), before + 1);
        // The whole serialized line is compared, so field order and the id of 12 both matter.
        EXPECT_EQ(sent.back().dump(), R"({"action":"use_item","data":{"inventory_item_id":12}})");
    }
}

TEST_F(PlayLoopHudTest, AUsedItemRefreshesTheBagAndARefusalShowsTheReason) {
    build({"vitals", "potions"});
    server.settled_lines(client);
    const std::size_t before = server.settled_messages(client).size();
    // A used item makes the client ask for the bag again; exactly one message, get_inventory,
    // follows.
    apply({{"action", "item_used"}, {"data", {{"inventory_item_id", 12}, {"item_id", "health_potion"}, {"healed", 30}, {"quantity", 2}}}});
    const std::vector<Json> sent = server.settled_messages(client);
    ASSERT_EQ(sent.size(), before + 1);
    EXPECT_EQ(sent.back()["action"], "get_inventory");

    PrintedLines lines;
    // The refusal is both printed with the "[Server Error]" prefix and shown as the on-screen
    // notice.
    apply({{"action", "item_use_refused"}, {"status", "error"}, {"message", "Your health is already full"}});
    EXPECT_TRUE(lines.contains("[Server Error] Your health is already full"));
    EXPECT_TRUE(game->notice.visible());
    EXPECT_EQ(game->notice.text, "Your health is already full");
}

// While the player lies fallen the run keys do nothing and the chat key opens no line; once back,
// both work again.
TEST_F(PlayLoopHudTest, AFallenPlayerNeitherRunsNorOpensTheChatLine) {
    Window window(800, 600, false, "test");
    build({"vitals", "death", "chat"});
    game->_setup_loop_variables(window.surface());
    game->_start_play();
    for (int i = 0; i < 60; ++i) frame(window);  // standing on the ground
    apply({{"action", "player_damaged"}, {"data", {{"damage", 500}}}});
    ASSERT_TRUE(game->play_hud->overlay().active());

    // The position after settling; any movement while fallen would change it.
    const double x = player->x;
    // Both right keys and the left key, each tapped and then given two frames to act.
    for (SDL_Keycode k : {SDLK_RIGHT, SDLK_d, SDLK_LEFT}) {
        tap(k);
        frame(window);
        frame(window);
    }
    EXPECT_EQ(player->x, x) << "the fallen player ran";

    // Chat lines counted from here. The later check expects only "back", proving nothing was sent
    // while fallen.
    const std::size_t from = server.settled_lines(client).size();
    // Enter, text and Enter are all queued into one frame: open the line, type, send.
    push(key_down(SDLK_RETURN));
    push(text_input("help"));
    push(key_down(SDLK_RETURN));
    frame(window);
    EXPECT_FALSE(game->chat->typing());
    EXPECT_TRUE(sent_of("chat", from).empty()) << "the fallen player chatted";

    apply({{"action", "player_respawn"}, {"data", {{"x", 1190}, {"y", 895}, {"map_id", 100001}, {"hp", 100}, {"max_hp", 100}}}});
    ASSERT_FALSE(game->play_hud->overlay().active());
    tap(SDLK_RIGHT);
    frame(window);
    // Tapped after the respawn placed the player at 1190.
    EXPECT_GT(player->x, 1190) << "back on their feet the run key works";
    push(key_down(SDLK_RETURN));
    push(text_input("back"));
    push(key_down(SDLK_RETURN));
    frame(window);
    EXPECT_EQ(sent_of("chat", from), std::vector<std::string>{R"({"action":"chat","data":{"text":"back"}})"});
}

// The overlay dims the world under "You have fallen" in red; after ten seconds without a return
// it draws the gold-framed button, and a click on it (in window pixels) starts the leave countdown.
TEST_F(PlayLoopHudTest, TheOverlayIsDrawnAndAClickOnItsButtonLeavesForTheTitleMenu) {
    Window window(800, 600, false, "test");
    build({"vitals", "death"});
    game->_setup_loop_variables(window.surface());
    // Color tests for the red title and the gold button frame.
    const auto title_red = [](SDL_Color c) { return c.r > 180 && c.g < 80 && c.b < 80; };
    const auto gold = [](SDL_Color c) { return c.r > 190 && c.g > 150 && c.g < 200 && c.b < 90; };
    // On the 1920 by 1080 world: the title above the middle, the button's top edge at y 600 from
    // x 740 to 1180 (its rounded corners left out).
    const SDL_Rect title_band{560, 380, 800, 140};
    // The strip 760 to 1160 stays inside 740 to 1180, which avoids the rounded corners. Its three
    // rows hold 1200 pixels, of which more than 300 must be gold.
    const SDL_Rect button_top{760, 600, 400, 3};
    game->_draw_all(window);
    // Before the fall, no title-red pixels appear in the title band.
    EXPECT_EQ(pixels_where(game->virtual_surface.get(), title_band, title_red), 0);

    apply({{"action", "player_damaged"}, {"data", {{"damage", 500}}}});
    game->_draw_all(window);
    EXPECT_GT(pixels_where(game->virtual_surface.get(), title_band, title_red), 200) << "no title drawn";
    EXPECT_EQ(pixels_where(game->virtual_surface.get(), button_top, gold), 0) << "the button came early";

    // A single update of the whole fallback time is enough to make the button appear.
    game->_update_all(DeathOverlay::FALLBACK_SECONDS);
    game->_draw_all(window);
    EXPECT_GT(pixels_where(game->virtual_surface.get(), button_top, gold), 300) << "no button drawn";

    // The 800 by 600 window shows the world at 5/12 from y 75: the button's middle (960, 636) is at
    // (400, 340), its corner (740, 600) at (308, 325); a click above it does nothing.
    push(left_click(400, 318));
    // Window y 318 maps to world y (318 − 75) × 12/5 = 583.2, above the button's top at 600.
    game->_handle_events(window);
    EXPECT_FALSE(game->exiting_to_menu);
    // Maps to world (400 × 12/5, (340 − 75) × 12/5) = (960, 636), inside the button.
    push(left_click(400, 340));
    game->_handle_events(window);
    EXPECT_TRUE(game->exiting_to_menu);
    EXPECT_TRUE(game->countdown_popup);
}

// The potion key drinks the first health potion of the bag that is not worn; with none it says so.
TEST_F(PlayLoopHudTest, ThePotionKeySkipsAWornPotionAndSaysWhenTheBagHasNone) {
    // The "worn" flag is is_equipped on the item itself; the bag's equipped map stays empty.
    const auto potion = [](long long id, const char* item_id, Json stats, long long slot, bool worn) {
        return Json{{"id", id},
                    {"item_id", item_id},
                    {"item_type", "potion"},
                    {"slot_position", slot},
                    {"quantity", 1},
                    {"is_equipped", worn},
                    {"seed_data", {{"name", item_id}, {"stats", std::move(stats)}}}};
    };
    struct Case {
        const char* name;
        Json items;
        std::vector<std::string> uses;
        const char* notice;  // "" for none
    };
    // First case: a worn health potion comes first, so the request names 14. Second case: the only
    // health potion is worn, so nothing is sent. Third case: an empty bag, so nothing is sent. The
    // last two cases show the notice.
    const Case cases[] = {
        {"a worn potion first", Json::array({potion(12, "health_potion", {{"heal", 30}}, 1, true),
                                              potion(14, "health_potion", {{"heal", 30}}, 4, false)}),
         {R"({"action":"use_item","data":{"inventory_item_id":14}})"}, ""},
        {"only a worn one and mana", Json::array({potion(12, "health_potion", {{"heal", 30}}, 1, true),
                                                  potion(9, "mana_potion", {{"mana", 30}}, 2, false)}),
         {}, "No health potion in the bag"},
        {"an empty bag", Json::array(), {}, "No health potion in the bag"},
    };
    for (const Case& c : cases) {
        // Names the failing case, since every case repeats the same checks.
        SCOPED_TRACE(c.name);
        Window window(800, 600, false, "test");
        // A new loop per case, so a notice from an earlier case cannot carry over.
        build({"potions"});
        game->_setup_loop_variables(window.surface());
        game->inventory_window->handle_inventory_data(Json{{"items", c.items}, {"equipped", Json::object()}});
        const std::size_t from = server.settled_lines(client).size();
        push(key_down(SDLK_h));
        frame(window);
        EXPECT_EQ(sent_of("use_item", from), c.uses);
        // A notice is expected exactly when the case gives non-empty text.
        EXPECT_EQ(game->notice.visible(), *c.notice != '\0');
        if (*c.notice) {
            EXPECT_EQ(game->notice.text, c.notice);
        }
    }
}

}  // namespace
}  // namespace vd
