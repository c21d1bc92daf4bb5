// A connection lost during play: the banner over the world, the reconnect, the re-login and the
// re-entry of the character on their own, and the way back to the title menu when that takes long.
// The scripted server speaks the base protocol only, so what it receives is what a base server sees.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/clock.h"
#include "entities/client_enemy_manager.h"
#include "gfx/raster.h"
#include "gfx/window.h"
#include "hud/connection_banner.h"
#include "network/game_client.h"
#include "network/play_rejoin.h"
#include "player/player.h"
#include "world/game_loop.h"
#include "world/map_stay.h"
#include "world_fixture.h"

namespace vd {
namespace {

using test::LoopbackServer;
using test::PrintedLines;

std::string action_of_line(const std::string& line) {
    try {
        return Json::parse(line).value("action", "");
    } catch (const std::exception&) {
        return "?";
    }
}

// A game server of the base protocol: it logs in, enters the character at (640, 480) with one
// enemy, and hangs up on the connections the test tells it to (the first line of each).
class BaseServer {
public:
    BaseServer()
        : server_([this](LoopbackServer& s, int conn, const std::string& line) {
              const std::string action = action_of_line(line);
              if (conn > 0 && conn < hang_up_before_.load()) {
                  s.close_connection(conn);  // not back yet
                  return;
              }
              if (action == "login")
                  s.send_line(conn, R"({"action":"character_list","user":{"id":3},"characters":[{"id":42,"name":"Tester"}]})");
              if (action == "select_character")
                  s.send_line(conn, R"({"action":"enter_game_ok","player_data":{"id":42,"x":640,"y":480,"map_id":)" +
                                        std::to_string(enter_map_.load()) +
                                        R"(},"enemies":[{"id":7,"name":"Slime","x":900,"y":895,"health":30,"max_health":30}]})");
          }) {}
    int port() const { return server_.port(); }
    LoopbackServer& raw() { return server_; }
    // Connections below `conn` (but the first) are hung up on at their first line.
    void come_back_at(int conn) { hang_up_before_ = conn; }
    // The map the character enters on (100001 unless the test says otherwise).
    void enter_on(long long map_id) { enter_map_ = map_id; }
    std::vector<std::string> actions(int conn) const {
        std::vector<std::string> out;
        for (const std::string& line : server_.lines(conn)) out.push_back(action_of_line(line));
        return out;
    }

private:
    std::atomic<int> hang_up_before_{0};
    std::atomic<long long> enter_map_{100001};
    LoopbackServer server_;
};

class PlayReconnectTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::ensure_media();
        client.connect();
        ASSERT_TRUE(client.login("tester1", "sesame99"));
        client.set_char_id(Json(42));
        client.adopt_features(Json{{"action", "enter_game_ok"}, {"player_data", Json::object()}});
        player = test::make_player(42);
        game = std::make_unique<GameLoop>(client, player, "world_test.tmx");
        game->_setup_loop_variables(window.surface());
        game->_start_play();
        ASSERT_TRUE(server.raw().wait_for_lines(0, 4));  // login, get_inventory, request_map_state, update_state
    }
    void TearDown() override {
        game.reset();
        client.close();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    // Runs frames until `done` holds (at most `seconds`); whether it did.
    template <typename Done>
    bool frames_until(Done done, double seconds = 20.0) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > until) return false;
            if (game->_run_frame(window) != GameLoop::FrameOutcome::keep_going) return done();
        }
        return true;
    }

    test::MapTree tree;
    BaseServer server;
    GameClient client{"127.0.0.1", server.port()};
    Window window{800, 600, false, "test"};
    std::shared_ptr<Player> player;
    std::unique_ptr<GameLoop> game;
};

TEST_F(PlayReconnectTest, AHangUpShowsTheBannerAndTheCharacterComesBackOnItsOwn) {
    PrintedLines printed;
    server.come_back_at(2);  // the first reconnect is hung up on at its login; the second one is answered
    server.raw().close_connection(0);
    ASSERT_TRUE(frames_until([&] { return game->connection_banner->shown(); })) << "the loss was never shown";
    EXPECT_TRUE(printed.contains("[!] Connection lost during play; reconnecting..."));

    // Held keys do nothing meanwhile: play sends nothing while the connection is being made again.
    ASSERT_TRUE(frames_until([&] { return !game->connection_banner->shown(); })) << "the character never came back";
    EXPECT_GE(game->rejoin->attempts(), 2);
    EXPECT_TRUE(printed.contains("[+] Back in the world after reconnecting"));
    EXPECT_EQ(player->x, 640);  // where the server put it (it may have begun to fall since)
    ASSERT_EQ(game->stay().enemy_manager->size(), 1u);
    ASSERT_TRUE(server.raw().wait_for_lines(2, 5));
    // What the server saw: the refused attempt got no further than the login; the one that was
    // answered logged in, entered the character and started play again, in that order.
    EXPECT_EQ(server.actions(1), (std::vector<std::string>{"login"}));
    const std::vector<std::string> seen = server.actions(2);
    ASSERT_GE(seen.size(), 5u);
    EXPECT_EQ(std::vector<std::string>(seen.begin(), seen.begin() + 5),
              (std::vector<std::string>{"login", "select_character", "get_inventory", "request_map_state", "update_state"}));
    EXPECT_EQ(server.raw().lines(2)[1], R"({"action":"select_character","data":{"char_id":42}})");
    EXPECT_EQ(Json::parse(server.raw().lines(2)[4])["data"]["position"], Json::array({640, 480}));
    EXPECT_TRUE(client.logged_in());
    EXPECT_EQ(server.raw().connection_count(), 3);
}

// Entered again on another map than the one shown (a character saved away from Sydney Vale enters
// there first): the stay changes as by travel, and play starts again only on the new map, so the
// server never gets a position of the old map under the new one's id or the other way round.
TEST_F(PlayReconnectTest, AReEntryOnAnotherMapChangesTheStayBeforePlayStartsAgain) {
    tree.write_file("client/assets/maps/emberfold.tmx", [&] {
        std::ifstream in(tree.maps_dir() + "/world_test.tmx");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }());
    std::filesystem::create_directories(tree.maps_dir() + "/emberfold");
    std::filesystem::copy_file(tree.maps_dir() + "/world_test/world_test.png", tree.maps_dir() + "/emberfold/emberfold.png");
    ASSERT_EQ(game->stay().current_map_id, 100001);
    PrintedLines printed;
    server.enter_on(100002);
    server.raw().close_connection(0);
    ASSERT_TRUE(frames_until([&] { return printed.contains("[Travel] Arrived on map 100002 at (640, 480)"); }))
        << "the stay never changed";
    EXPECT_TRUE(printed.contains("[+] Back in the world after reconnecting, on map 100002"));
    EXPECT_EQ(game->stay().current_map_id, 100002);
    EXPECT_EQ(game->stay().enemy_manager->size(), 1u);
    ASSERT_TRUE(server.raw().wait_for_lines(1, 5));
    const std::vector<std::string> lines = server.raw().lines(1);
    std::vector<std::string> actions;
    for (const std::string& line : lines) actions.push_back(action_of_line(line));
    ASSERT_GE(actions.size(), 5u);
    EXPECT_EQ(std::vector<std::string>(actions.begin(), actions.begin() + 5),
              (std::vector<std::string>{"login", "select_character", "get_inventory", "request_map_state", "update_state"}));
    for (const std::string& line : lines) {
        if (action_of_line(line) != "update_state") continue;
        EXPECT_EQ(Json::parse(line)["data"]["map_id"], 100002) << line;
    }
}

TEST_F(PlayReconnectTest, AServerThatStaysAwayLetsThePlayerLeaveAfterThirtySeconds) {
    server.come_back_at(1000);  // never back
    server.raw().close_connection(0);
    ASSERT_TRUE(frames_until([&] { return game->connection_banner->shown(); }));
    EXPECT_FALSE(game->connection_banner->offers_return());
    SDL_Event enter{};
    enter.type = SDL_KEYDOWN;
    enter.key.keysym.sym = SDLK_RETURN;
    SDL_PushEvent(&enter);
    EXPECT_EQ(game->_run_frame(window), GameLoop::FrameOutcome::keep_going) << "not offered yet";
    // Thirty seconds on (the banner's clock set back rather than the test waiting).
    game->connection_banner->hide();
    game->connection_banner->show(now_seconds() - ConnectionBanner::OFFER_AFTER);
    game->_run_frame(window);
    EXPECT_TRUE(game->connection_banner->offers_return());
    SDL_PushEvent(&enter);
    EXPECT_EQ(game->_run_frame(window), GameLoop::FrameOutcome::countdown_finished) << "Enter leaves for the title menu";
}

// The banner as drawn over the world: the band and its text, and the button once it is offered.
TEST(ConnectionBanner, DrawsTheBandThenOffersTheWayBack) {
    test::ensure_media();
    ConnectionBanner banner;
    SurfacePtr world = create_surface(1920, 1080);
    const auto bright_in = [&](const SDL_Rect& r) {
        int n = 0;
        for (int y = r.y; y < r.y + r.h; y += 2)
            for (int x = r.x; x < r.x + r.w; x += 2) n += get_pixel(world.get(), x, y).r > 200;
        return n;
    };
    const SDL_Rect band = ConnectionBanner::band(1920, 1080);
    const SDL_Rect button = ConnectionBanner::return_button(1920, 1080);
    fill_rect(world.get(), SDL_Rect{0, 0, 1920, 1080}, SDL_Color{30, 30, 30, 255});
    banner.draw(world.get());
    EXPECT_EQ(bright_in(band), 0) << "hidden: nothing drawn";

    banner.show(100.0);
    banner.update(100.0 + ConnectionBanner::OFFER_AFTER - 0.1);
    banner.draw(world.get());
    EXPECT_GT(bright_in(band), 200) << "the text on the band";
    EXPECT_EQ(bright_in(button), 0);
    EXPECT_FALSE(banner.offers_return());

    banner.update(100.0 + ConnectionBanner::OFFER_AFTER);
    EXPECT_TRUE(banner.offers_return());
    fill_rect(world.get(), SDL_Rect{0, 0, 1920, 1080}, SDL_Color{30, 30, 30, 255});
    banner.draw(world.get());
    EXPECT_GT(bright_in(button), 100) << "the button's label";
    SDL_Event click{};
    click.type = SDL_MOUSEBUTTONDOWN;
    click.button.button = SDL_BUTTON_LEFT;
    EXPECT_TRUE(banner.chooses_return(click, SDL_Point{button.x + 10, button.y + 10}));
    EXPECT_FALSE(banner.chooses_return(click, SDL_Point{button.x - 10, button.y - 10}));
}

}  // namespace
}  // namespace vd
