// The people of a map on the client: name plates, the talk key and clicks, the dialogue's pages, and
// the shop's purchases, sales and refusals against a scripted server, with keys, mouse and pad.
#include <gtest/gtest.h>

#include <SDL_image.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "chat/chat.h"
#include "gfx/raster.h"
#include "gfx/window.h"
#include "hud/name_plates.h"
#include "ingame/inventory_window.h"
#include "network/game_client.h"
#include "npc/dialogue_window.h"
#include "npc/npc_interaction.h"
#include "npc/shop_window.h"
#include "player/player.h"
#include "support/virtual_pad.h"
#include "world/game_loop.h"
#include "world_fixture.h"
#include "support/synthetic_events.h"

namespace vd {
namespace {

using test::key_down;
using test::mouse_button;
using test::push;

using test::PrintedLines;
using test::VirtualPad;

// Uses integer halves, so a 5x5 rect at the origin gives (2, 2).
SDL_Point centre(const SDL_Rect& r) { return SDL_Point{r.x + r.w / 2, r.y + r.h / 2}; }

// The npc id 11 and the name Mira match the merchant placed on the map in NpcTalkTest. Two lines
// give pages 0 and 1. For a merchant, an empty shop is emplaced so the last page offers Trade.
NpcDialogue two_pages(bool merchant) {
    NpcDialogue d;
    d.npc_id = 11;
    d.name = "Mira";
    d.lines = {"Welcome!", "Potions and axes."};
    if (merchant) d.shop.emplace();
    return d;
}

// The potion stacks to 99 and the axe to 1. The shop steps rely on this: Shift+Enter buys five
// potions but only one axe.
Json dialogue_reply() {
    const Json potion = {{"item_id", "health_potion"}, {"price", 10}, {"name", "Health Potion"}, {"stack_limit", 99},
                         {"seed_data", {{"name", "Health Potion"}, {"value", 5}}}};
    const Json axe = {{"item_id", "hand_axe"}, {"price", 30}, {"name", "Hand Axe"}, {"stack_limit", 1},
                      {"seed_data", {{"name", "Hand Axe"}, {"value", 15}}}};
    return Json{{"action", "npc_dialogue"},
                {"data", {{"npc_id", 11}, {"name", "Mira"}, {"lines", {"Welcome!", "Potions and axes."}},
                          {"shop", {potion, axe}}}}};
}

// ---------------------------------------------------------------------------------------------
// Name plates

TEST(NamePlates, ANameIsRenderedOnceAndDrawnAboveTheHead) {
    test::ensure_media();
    NamePlates plates(FallbackFont(Font::default_font(NamePlates::FONT_SIZE), NamePlates::FONT_SIZE));
    SurfacePtr world = create_surface(400, 300);
    fill_rect(world.get(), SDL_Rect{0, 0, 400, 300}, SDL_Color{0, 0, 0, 255});
    // Thirty draws with the same name and kind must render the plate once. A new kind, or a new
    // name, costs one more render each, and an empty name costs none.
    for (int frame = 0; frame < 30; ++frame) plates.draw(world.get(), "Mira", NamePlates::NPC, 200, 150, 0, 0);
    EXPECT_EQ(plates.renders(), 1u);
    plates.draw(world.get(), "Mira", NamePlates::PLAYER, 200, 150, 0, 0);  // another colour: another plate
    plates.draw(world.get(), "Bob", NamePlates::PLAYER, 100, 150, 0, 0);
    EXPECT_EQ(plates.renders(), 3u);
    plates.draw(world.get(), "", NamePlates::PLAYER, 100, 150, 0, 0);
    EXPECT_EQ(plates.renders(), 3u);

    // Painted above the head only, within the lift that bubbles keep clear of.
    int top = 300, bottom = -1;
    for (int y = 0; y < 300; ++y)
        for (int x = 150; x < 250; ++x)
            if (get_pixel(world.get(), x, y).r != 0 || get_pixel(world.get(), x, y).g != 0) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    ASSERT_GE(bottom, 0);
    // The plate must end above the head at y 150 and start no higher than the lift that plates
    // reserve.
    EXPECT_LT(bottom, 150);
    EXPECT_GE(top, 150 - plates.lift());
    // Readable on a 1280 by 720 window: the world is shown at two thirds, letters stay 12 px or taller.
    EXPECT_GE((bottom - top) * 2 / 3, 12);
}

// ---------------------------------------------------------------------------------------------
// Dialogue pages

TEST(DialogueWindow, PagesTurnWithEnterSpaceOrAClickAndTheLastOffersTradeToMerchantsOnly) {
    struct Case {
        const char* what;
        bool merchant;
        std::vector<SDL_Event> events;  // the clicks land on the box or on a button (see below)
        std::size_t page;
        DialogueWindow::Choice last;
    };
    // This window exists only to measure the layout. Every case window uses the same 1280x720
    // layout, so these points hit the same box and buttons.
    DialogueWindow probe(two_pages(true), nullptr);
    probe.layout(1280, 720);
    const SDL_Point box = centre(probe.box());
    const SDL_Point trade = centre(probe.trade_button());
    const SDL_Point farewell = centre(probe.farewell_button());
    using C = DialogueWindow::Choice;
    // On the last page a merchant's dialogue has Trade focused first, so Enter trades, and Right
    // moves the focus to Farewell. A guide's last page closes on Enter, and the spot where Trade
    // would be does nothing.
    const Case cases[] = {
        {"Enter turns the page", true, {key_down(SDLK_RETURN)}, 1, C::none},
        {"Space too", true, {key_down(SDLK_SPACE)}, 1, C::none},
        {"a click in the box too", true, {mouse_button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, box)}, 1, C::none},
        {"a click outside does not", true, {mouse_button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, {5, 5})}, 0, C::none},
        {"Enter on the last page trades", true, {key_down(SDLK_RETURN), key_down(SDLK_RETURN)}, 1, C::trade},
        {"Right, then Enter says farewell", true, {key_down(SDLK_RETURN), key_down(SDLK_RIGHT), key_down(SDLK_RETURN)}, 1,
         C::closed},
        {"the Trade button", true,
         {key_down(SDLK_RETURN), mouse_button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, trade)}, 1, C::trade},
        {"the Farewell button", true,
         {key_down(SDLK_RETURN), mouse_button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, farewell)}, 1, C::closed},
        {"Escape on the first page", true, {key_down(SDLK_ESCAPE)}, 0, C::closed},
        {"a guide's last page closes", false, {key_down(SDLK_RETURN), key_down(SDLK_RETURN)}, 1, C::closed},
        {"a guide has no Trade button", false,
         {key_down(SDLK_RETURN), mouse_button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, trade)}, 1, C::none},
    };
    for (const Case& c : cases) {
        DialogueWindow window(two_pages(c.merchant), nullptr);
        window.layout(1280, 720);
        C last = C::none;
        // Only the choice returned by the final event is kept. A page turn returns none, so a case
        // expecting trade or closed depends on its last event.
        for (const SDL_Event& e : c.events) last = window.handle_event(e);
        EXPECT_EQ(window.page(), c.page) << c.what;
        EXPECT_EQ(last, c.last) << c.what;
    }
}

TEST(NpcDialogue, MalformedDataIsRefusedAndOversizedDataBounded) {
    test::ensure_media();
    // An icon lookup that returns an empty surface lets parse run without any item images.
    const auto no_icons = [](const std::string&) { return SharedSurface(); };
    struct Case {
        const char* what;
        Json data;
        bool accepted;
    };
    // A numeric npc_id and a printable name are both required. Missing lines are allowed and are
    // shown as an ellipsis.
    const Case cases[] = {
        {"no npc_id", {{"name", "Mira"}}, false},
        {"npc_id as text", {{"npc_id", "11"}, {"name", "Mira"}}, false},
        {"no name", {{"npc_id", 11}}, false},
        {"a name of control characters", {{"npc_id", 11}, {"name", "\x01\x02"}}, false},
        {"no lines: an ellipsis", {{"npc_id", 11}, {"name", "Mira"}}, true},
    };
    for (const Case& c : cases) {
        std::string problem;
        EXPECT_EQ(NpcDialogue::parse(c.data, problem, no_icons).has_value(), c.accepted) << c.what;
    }
    // The oversized input has a 500-character name, 100 lines of 1000 characters and 101 offers.
    // The parser should cut each of these to its limit instead of refusing the data.
    Json big = {{"npc_id", 11}, {"name", std::string(500, 'M')}, {"lines", Json::array()}, {"shop", Json::array()}};
    for (int i = 0; i < 100; ++i) big["lines"].push_back(std::string(1000, 'a'));
    for (int i = 0; i < 100; ++i) big["shop"].push_back({{"item_id", "potion"}, {"price", i}});
    big["shop"].push_back({{"item_id", "free"}, {"price", -1}});
    std::string problem;
    const auto parsed = NpcDialogue::parse(big, problem, no_icons);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->name.size(), 24u);
    EXPECT_EQ(parsed->lines.size(), NpcDialogue::MAX_LINES);
    EXPECT_EQ(parsed->lines[0].size(), NpcDialogue::MAX_LINE_CHARACTERS);
    EXPECT_EQ(parsed->shop->size(), NpcDialogue::MAX_OFFERS);
}

// ---------------------------------------------------------------------------------------------
// The stay: talk, dialogue and shop against a scripted server

class NpcTalkTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::ensure_media();
        // The test map with Mira (a merchant, in reach of the player at (1200, 895)) and Far (out of reach).
        std::ifstream in(tree.maps_dir() + "/world_test.tmx");
        std::stringstream text;
        text << in.rdbuf();
        std::string map = text.str();
        const auto person = [](int id, int npc_id, const std::string& name, int x) {
            return "  <object id=\"" + std::to_string(id) + "\" x=\"" + std::to_string(x) +
                   "\" y=\"896\" width=\"96\" height=\"128\">\n   <properties>\n"
                   "    <property name=\"kind\" value=\"merchant\"/>\n    <property name=\"name\" value=\"" + name +
                   "\"/>\n    <property name=\"npc_id\" type=\"int\" value=\"" + std::to_string(npc_id) +
                   "\"/>\n   </properties>\n  </object>\n";
        };
        // The npcs group is inserted before the closing map tag. Mira (npc_id 11) stands at x 1000
        // and Far (npc_id 13) at x 1700, both with 96x128 rectangles whose top is at y 896.
        map.insert(map.rfind("</map>"), " <objectgroup id=\"90\" name=\"npcs\">\n" + person(901, 11, "Mira", 1000) +
                                            person(902, 13, "Far", 1700) + " </objectgroup>\n");
        tree.write_file("client/assets/maps/people_test.tmx", map);
        client.connect();
        client.set_char_id(Json(42));
    }
    void TearDown() override {
        game.reset();
        client.close();
        // Events pushed but not consumed would otherwise reach the next test's first frame.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    GameLoop& start(const Json& features) {
        // The features arrive in the shape of an enter_game_ok message, which decides whether the
        // shop and npc actions are handled.
        client.adopt_features(Json{{"action", "enter_game_ok"}, {"player_data", Json::object()}, {"features", features}});
        player = test::make_player(42);
        player->stats = Json{{"HP", 50}, {"gold", 25}};
        // Starting play sends at least three lines. Counting from the settled total means the wait
        // covers exactly those, and the first frame then runs with them sent.
        const std::size_t before = server.settled_lines(client).size();
        game = std::make_unique<GameLoop>(client, player, "people_test.tmx");
        game->_setup_loop_variables(window.surface());
        game->_start_play();
        server.wait_for_lines(before + 3);
        frame();
        return *game;
    }
    void frame() {
        // The order is server messages, then events, then update, then draw. Click positions and
        // shop rows are computed from the camera and layout of the last drawn frame.
        game->_apply_server_messages();
        game->_handle_events(window);
        game->_update_all(0.016);
        game->_draw_all(window);
    }
    // Frames until the condition holds (at most a few seconds); whether it did.
    template <class Condition>
    bool frames_until(Condition done) {
        // On time-out this returns false instead of failing, leaving callers to decide between
        // ASSERT and EXPECT.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            frame();
        }
        return true;
    }
    // The messages of one action the client sent since line `from`.
    std::vector<Json> sent_since(std::size_t from, const std::string& action) {
        std::vector<Json> out;
        const auto lines = server.settled_lines(client);
        for (std::size_t i = from; i < lines.size(); ++i) {
            const Json m = Json::parse(lines[i]);
            if (m.value("action", "") == action) out.push_back(m);
        }
        return out;
    }
    std::size_t mark() { return server.settled_lines(client).size(); }
    // Talks to Mira with the key and opens her shop.
    ShopWindow& open_shop() {
        const std::size_t from = mark();
        // E asks Mira. Once the reply is in, the first Return turns to page 1 and the second, on
        // the last page of a merchant, picks Trade and opens the shop.
        push(key_down(SDLK_e));
        frame();
        EXPECT_EQ(sent_since(from, "npc_talk").size(), 1u);
        server.send_line(dialogue_reply().dump());
        EXPECT_TRUE(frames_until([&] { return game->npc_talk->dialogue() != nullptr; }));
        push(key_down(SDLK_RETURN));
        push(key_down(SDLK_RETURN));
        frame();
        EXPECT_NE(game->npc_talk->shop(), nullptr);
        return *game->npc_talk->shop();
    }

    test::MapTree tree;
    test::SingleClientServer server;
    GameClient client{"127.0.0.1", server.port()};
    Window window{1280, 720, false, "test"};
    std::shared_ptr<Player> player;
    std::unique_ptr<GameLoop> game;
};

TEST_F(NpcTalkTest, ThePeopleOfTheMapStandInItsLayerAndOnlyTheOneInReachIsAskedByKeyOrClick) {
    start(Json::array({"shop"}));
    // Both people from the inserted layer are loaded, but only Mira is within reach of the player.
    ASSERT_EQ(game->stay().npc_group.size(), 2u);
    const MapNpc* near = game->npc_talk->in_reach(game->stay().npc_group);
    ASSERT_NE(near, nullptr);
    EXPECT_EQ(near->placement().name, "Mira");

    std::size_t from = mark();
    push(key_down(SDLK_e));
    frame();
    const auto talks = sent_since(from, "npc_talk");
    ASSERT_EQ(talks.size(), 1u);
    // The talk request carries only the npc id.
    EXPECT_EQ(talks[0]["data"], (Json{{"npc_id", 11}}));

    // A click on Far, out of reach, asks nothing; a click on Mira asks her. The camera of the last frame
    // turns the world into window coordinates (1280 by 720 shows the world at two thirds).
    const auto at_world = [&](double wx, double wy) {
        // The conversion subtracts the camera and scales by two thirds. For example, a camera x of
        // 500 puts world x 1040 at window x (1040 - 500) * 2 / 3 = 360.
        const auto [cx, cy] = game->stay().camera_offset();
        return SDL_Point{static_cast<int>((wx - cx) * 2 / 3), static_cast<int>((wy - cy) * 2 / 3)};
    };
    from = mark();
    // World x 1750 lies inside Far's rectangle (1700 to 1796) and x 1040 inside Mira's (1000 to
    // 1096), with y 960 inside both.
    push(mouse_button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, at_world(1750, 960)));
    frame();
    EXPECT_TRUE(sent_since(from, "npc_talk").empty());
    push(mouse_button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, at_world(1040, 960)));
    frame();
    // from was taken before the click on Far, so a count of one also proves that the first click
    // sent nothing.
    EXPECT_EQ(sent_since(from, "npc_talk").size(), 1u);

    // Walked away (put out of reach), the key asks nobody.
    player->x = 2400;
    frame();
    EXPECT_EQ(game->npc_talk->in_reach(game->stay().npc_group), nullptr);
    from = mark();
    push(key_down(SDLK_e));
    frame();
    EXPECT_TRUE(sent_since(from, "npc_talk").empty());
}

TEST_F(NpcTalkTest, AServerWithoutTheShopIsNeverAskedAndItsDialoguesAreNotShown) {
    // Without the shop feature, the people still stand on the map, but the talk key sends nothing
    // and an npc_dialogue is handled as an unknown action.
    start(Json::array({"vitals"}));
    ASSERT_EQ(game->stay().npc_group.size(), 2u);  // the people still stand there
    PrintedLines printed;
    const std::size_t from = mark();
    push(key_down(SDLK_e));
    frame();
    EXPECT_TRUE(sent_since(from, "npc_talk").empty());
    server.send_line(dialogue_reply().dump());
    EXPECT_TRUE(frames_until([&] { return printed.contains("[DEBUG] Unknown server action received: npc_dialogue"); }));
    EXPECT_FALSE(game->npc_talk->is_open());
}

TEST_F(NpcTalkTest, ADialogueNobodyAskedForIsIgnored) {
    start(Json::array({"shop"}));
    PrintedLines printed;
    server.send_line(dialogue_reply().dump());
    // With no talk pending, a dialogue is dropped with a printed line and no window opens.
    EXPECT_TRUE(frames_until([&] { return printed.contains("[!] Ignored npc_dialogue nobody asked for"); }));
    EXPECT_FALSE(game->npc_talk->is_open());
}

TEST_F(NpcTalkTest, TheShopBuysAndSellsByKeysAndMouseAndShowsGoldAndRefusals) {
    start(Json::array({"shop"}));
    // The bag: a cap on slot 0 (worth 8), nothing else.
    server.send_line(Json{{"action", "inventory_data"},
                          {"data", {{"items", {{{"id", 77}, {"item_id", "leather_cap"}, {"item_type", "helmet"},
                                                {"slot_position", 0}, {"quantity", 1},
                                                {"seed_data", {{"name", "Leather Cap"}, {"value", 8}}}}}},
                                    {"equipped", Json::object()}}}}
                         .dump());
    ASSERT_TRUE(frames_until([&] { return game->inventory_window->items.count(0) == 1; }));
    ShopWindow& shop = open_shop();

    struct Step {
        const char* what;
        std::vector<SDL_Event> events;
        const char* action;  // what the client sends
        Json data;
    };
    // The shop's selection carries over from step to step, so order matters. After Down the axe is
    // chosen, so Shift buys only one. The left click on the bag cell in the drag step leaves the
    // cap chosen, so the final Enter sells it.
    const Step steps[] = {
        {"Enter buys one of the chosen", {key_down(SDLK_RETURN)}, "shop_buy",
         {{"npc_id", 11}, {"item_id", "health_potion"}, {"quantity", 1}}},
        {"Shift+Enter buys five", {key_down(SDLK_RETURN, KMOD_LSHIFT)}, "shop_buy",
         {{"npc_id", 11}, {"item_id", "health_potion"}, {"quantity", 5}}},
        {"Shift on what comes one at a time buys one", {key_down(SDLK_DOWN), key_down(SDLK_RETURN, KMOD_LSHIFT)},
         "shop_buy", {{"npc_id", 11}, {"item_id", "hand_axe"}, {"quantity", 1}}},
        {"a click on a row buys it", {mouse_button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, centre(shop.stock_row(0)))},
         "shop_buy", {{"npc_id", 11}, {"item_id", "health_potion"}, {"quantity", 1}}},
        {"a right click on the bag sells", {mouse_button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, centre(shop.bag_cell(0)))},
         "shop_sell", {{"npc_id", 11}, {"inventory_item_id", 77}, {"quantity", 1}}},
        {"dragging onto the stock sells",
         {mouse_button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, centre(shop.bag_cell(0))),
          mouse_button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, centre(shop.stock_row(1)))},
         "shop_sell", {{"npc_id", 11}, {"inventory_item_id", 77}, {"quantity", 1}}},
        {"Enter on the chosen bag item sells it", {key_down(SDLK_RETURN)}, "shop_sell",
         {{"npc_id", 11}, {"inventory_item_id", 77}, {"quantity", 1}}},
    };
    for (const Step& s : steps) {
        const std::size_t from = mark();
        for (const SDL_Event& e : s.events) push(e);
        frame();
        const auto sent = sent_since(from, s.action);
        // Each step must send exactly one message of its action, counted from a mark taken just
        // before its events.
        ASSERT_EQ(sent.size(), 1u) << s.what;
        EXPECT_EQ(sent[0]["data"], s.data) << s.what;
    }

    // The server's answer: the gold at once, the bag asked for again, a coin for whoever listens.
    std::vector<NpcInteraction::TradeEvent> trades;
    // The callback collects the trade events the shop answers produce. Their count is how the
    // later steps know an answer was handled.
    game->npc_talk->on_trade([&](const NpcInteraction::TradeEvent& t) { trades.push_back(t); });
    std::size_t from = mark();
    // The gold in the answer replaces the player's gold, the shop shows the item's name, and the
    // bag is requested again.
    server.send_line(Json{{"action", "shop_bought"},
                          {"data", {{"item", {{"id", 5}, {"seed_data", {{"name", "Health Potion"}}}}}, {"gold", 15}}}}
                         .dump());
    ASSERT_TRUE(frames_until([&] { return trades.size() == 1; }));
    EXPECT_EQ(player->stats["gold"], 15);
    EXPECT_EQ(trades[0].kind, NpcInteraction::TradeEvent::Kind::bought);
    EXPECT_EQ(shop.message(), "Bought Health Potion");
    EXPECT_FALSE(shop.message_is_refusal());
    EXPECT_EQ(sent_since(from, "get_inventory").size(), 1u);

    // A refusal shows the server's own message, flagged so it can be told apart from a success.
    server.send_line(R"({"action":"shop_refused","status":"error","message":"Not enough gold"})");
    ASSERT_TRUE(frames_until([&] { return shop.message_is_refusal(); }));
    EXPECT_EQ(shop.message(), "Not enough gold");
    // A malformed answer changes no gold.
    server.send_line(R"({"action":"shop_sold","data":{"gold":-5}})");
    server.send_line(R"({"action":"shop_sold","data":{"inventory_item_id":77,"quantity_left":0,"gold":17}})");
    ASSERT_TRUE(frames_until([&] { return trades.size() == 2; }));
    EXPECT_EQ(player->stats["gold"], 17);

    // Escape closes the shop and play goes on.
    push(key_down(SDLK_ESCAPE));
    frame();
    EXPECT_FALSE(game->npc_talk->is_open());
    EXPECT_FALSE(game->show_menu);
}

TEST_F(NpcTalkTest, ThePadTalksTurnsPagesBuysAndCloses) {
    VirtualPad pad;
    // The pad test needs SDL's virtual joystick, so the test is skipped where there is none.
    if (!pad.attached()) GTEST_SKIP() << "no virtual joystick in this SDL";
    start(Json::array({"shop"}));
    // This frame lets the loop take in the newly attached pad before any button is tapped.
    frame();  // the pad is taken in
    std::size_t from = mark();
    // The left shoulder talks. Then A turns the page, and A on the merchant's last page opens the
    // shop.
    pad.tap(SDL_CONTROLLER_BUTTON_LEFTSHOULDER);
    frame();
    ASSERT_EQ(sent_since(from, "npc_talk").size(), 1u);
    server.send_line(dialogue_reply().dump());
    ASSERT_TRUE(frames_until([&] { return game->npc_talk->dialogue() != nullptr; }));
    pad.tap(SDL_CONTROLLER_BUTTON_A);
    frame();
    EXPECT_EQ(game->npc_talk->dialogue()->page(), 1u);
    pad.tap(SDL_CONTROLLER_BUTTON_A);
    frame();
    ASSERT_NE(game->npc_talk->shop(), nullptr);

    struct Step {
        SDL_GameControllerButton button;
        int quantity;  // 0: nothing is bought
    };
    // A buys one potion and X buys five. Down on the pad only moves the selection, so nothing is
    // sent and the axe, offer 1, ends up chosen.
    for (const Step& s : {Step{SDL_CONTROLLER_BUTTON_A, 1}, Step{SDL_CONTROLLER_BUTTON_X, 5},
                          Step{SDL_CONTROLLER_BUTTON_DPAD_DOWN, 0}}) {
        from = mark();
        pad.tap(s.button);
        frame();
        const auto buys = sent_since(from, "shop_buy");
        if (s.quantity == 0) {
            EXPECT_TRUE(buys.empty());
            continue;
        }
        ASSERT_EQ(buys.size(), 1u) << s.button;
        EXPECT_EQ(buys[0]["data"]["quantity"], s.quantity);
    }
    EXPECT_EQ(game->npc_talk->shop()->selected_offer(), 1);
    // B closes the shop and the interaction with it.
    pad.tap(SDL_CONTROLLER_BUTTON_B);
    frame();
    EXPECT_FALSE(game->npc_talk->is_open());
}

}  // namespace
}  // namespace vd
