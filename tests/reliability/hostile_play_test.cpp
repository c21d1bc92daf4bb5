// A hostile server during play: every world and inventory message with missing fields, wrong JSON
// types, huge arrays, invalid UTF-8 and over-long lines, unknown actions, and connections closed
// in the middle of a line. The real connection and game loop run on SDL's dummy driver; the game
// never crashes or stalls, prints its lines, and goes on playing after each reconnect.
#include "reliability/hostile_catalogue.h"
#include "reliability/play_tree.h"

#include "core/clock.h"
#include "gfx/window.h"
#include "network/game_client.h"
#include "player/player.h"
#include "support/loopback_server.h"
#include "world/game_loop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <random>
#include <thread>

namespace vd {
namespace {

using test::Fault;
using test::HostileCatalogue;
using test::HostileLine;

const std::string UNKNOWN = "[DEBUG] Unknown server action received: ";
const std::string HANDLER_ERROR = "[!] Error in on_message handler";
const std::string PARSE_ERROR = "[!] Failed to parse JSON: ";
const std::string DECODE_ERROR = "[!] Failed to process server message: ";
const std::string DROPPED_LINE = "[!] Dropped a line from the server longer than";

Json character_list() {
    return Json{{"action", "character_list"}, {"characters", Json::array({Json{{"id", 42}, {"name", "Tester"}}})},
                {"user", {{"id", 7}}}};
}

// Answers every "login" with the account's character list and every "select_character" with the
// entry, like the real server when the client comes back after a lost connection.
void answer_logins(test::LoopbackServer& server, int conn, const std::string& line) {
    if (line.find("\"action\":\"login\"") != std::string::npos) server.send_line(conn, character_list().dump());
    if (line.find("\"action\":\"select_character\"") != std::string::npos)
        server.send_line(conn, R"({"action":"enter_game_ok","player_data":{"id":42,"x":1200,"y":895,"map_id":100001},"enemies":[]})");
}

class HostilePlay : public ::testing::Test {
protected:
    void SetUp() override {
        test::ensure_media();
        window = std::make_unique<Window>(800, 450, false, "hostile");
        client.connect();
        ASSERT_TRUE(client.login("tester", "secret-pw").has_value());
        client.set_char_id(Json(42));
        player = test::make_player(42);
        game = std::make_unique<GameLoop>(client, player, test::PlayTree::MAP_FILE);
        game->_setup_loop_variables(window->surface());
        game->_start_play();
    }
    void TearDown() override {
        game.reset();
        client.close();
    }

    int conn() const { return server.connection_count() - 1; }

    // Sends a message of an unknown action and runs frames until the game has printed it: every
    // line sent before it has then been received, framed, parsed and applied. False after `seconds`:
    // a stall, not a slow machine (a thread-sanitizer build takes about 100 s over the batch of huge
    // enemy arrays that a release build takes 0.2 s over).
    bool settle(double seconds = 600.0) {
        const std::string tag = "sentinel_" + std::to_string(++sentinel_);
        server.send_line(conn(), Json{{"action", tag}}.dump());
        const double until = now_seconds() + seconds;
        while (now_seconds() < until) {
            game->_run_frame(*window);
            if (lines.count(UNKNOWN + tag) > 0) return true;
        }
        return false;
    }

    test::PlayTree tree;
    test::LineCapture lines;
    test::LoopbackServer server{&answer_logins};
    GameClient client{"127.0.0.1", server.port()};
    std::unique_ptr<Window> window;
    std::shared_ptr<Player> player;
    std::unique_ptr<GameLoop> game;
    int sentinel_ = 0;
};

struct Cell {
    size_t sent = 0, handler_errors = 0, parse_errors = 0, dropped = 0;  // parse errors include decoding
};

TEST_F(HostilePlay, EveryMessageBrokenEveryWayIsAbsorbedWithItsLine) {
    std::vector<HostileLine> all = HostileCatalogue::lines_for(HostileCatalogue::play_messages());
    for (HostileLine& l : HostileCatalogue::envelope_lines()) all.push_back(std::move(l));

    // One batch per (message, fault): sent back to back, then settled, so what the client printed
    // in between belongs to that batch.
    std::map<std::pair<std::string, Fault>, std::vector<const HostileLine*>> batches;
    for (const HostileLine& l : all) batches[{l.action, l.fault}].push_back(&l);

    std::map<std::pair<std::string, Fault>, Cell> matrix;
    for (const auto& [key, batch] : batches) {
        const size_t handler_before = lines.count_prefix(HANDLER_ERROR);
        const size_t parse_before = lines.count_prefix(PARSE_ERROR) + lines.count_prefix(DECODE_ERROR);
        const size_t dropped_before = lines.count_prefix(DROPPED_LINE);
        for (const HostileLine* l : batch) server.send_raw(conn(), l->bytes + "\n");
        ASSERT_TRUE(settle()) << "the game stalled on " << key.first << " / " << test::fault_name(key.second);
        Cell& cell = matrix[key];
        cell.sent = batch.size();
        cell.handler_errors = lines.count_prefix(HANDLER_ERROR) - handler_before;
        cell.parse_errors = lines.count_prefix(PARSE_ERROR) + lines.count_prefix(DECODE_ERROR) - parse_before;
        cell.dropped = lines.count_prefix(DROPPED_LINE) - dropped_before;
    }

    std::printf("%-26s %-18s %6s %8s %8s %8s\n", "message", "fault", "lines", "handler!", "parse!", "dropped");
    for (const auto& [key, cell] : matrix) {
        std::printf("%-26s %-18s %6zu %8zu %8zu %8zu\n", key.first.empty() ? "(envelope)" : key.first.c_str(),
                    test::fault_name(key.second), cell.sent, cell.handler_errors, cell.parse_errors, cell.dropped);
        const std::string where = key.first + " / " + test::fault_name(key.second);
        // A field of the wrong type counts as absent: no rule may fail on what the server sends.
        EXPECT_EQ(cell.handler_errors, 0u) << where;
        if (key.second == Fault::invalid_utf8 || key.second == Fault::deep_nesting) {
            EXPECT_EQ(cell.parse_errors, cell.sent) << where;
        }
        if (key.second == Fault::overlong_line) {
            EXPECT_EQ(cell.dropped, cell.sent) << where;
        }
        if (key.second == Fault::well_formed || key.second == Fault::missing_fields ||
            key.second == Fault::huge_arrays || key.second == Fault::terminal_text ||
            key.second == Fault::hostile_paths) {
            EXPECT_EQ(cell.parse_errors + cell.dropped, 0u) << where;
        }
    }
    EXPECT_TRUE(client.connected());
    // Whatever the server sent, every printed line is one line of harmless text.
    for (const std::string& line : lines.lines()) {
        const bool harmless = std::none_of(line.begin(), line.end(), [](char c) {
            return static_cast<unsigned char>(c) < 0x20 || c == 0x7f;
        }) && line.find("\xc2\x9b") == std::string::npos;
        EXPECT_TRUE(harmless) << line.substr(0, 200);
    }

    // Play goes on: a hit still lands on the player.
    player->current_hp = 50;
    server.send_line(conn(), R"({"action":"player_damaged","data":{"damage":12,"enemy_name":"Slime"}})");
    ASSERT_TRUE(settle());
    EXPECT_DOUBLE_EQ(player->current_hp, 38);
}

TEST_F(HostilePlay, ConnectionClosedAtRandomPointsIsMadeAgainAndPlayGoesOn) {
    std::vector<HostileLine> all = HostileCatalogue::lines_for(HostileCatalogue::play_messages(), 200);
    std::mt19937 random(20261216);
    constexpr int ROUNDS = 12;
    for (int round = 0; round < ROUNDS; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const int before = conn();
        // A few hostile lines, then half of one more, then the server hangs up.
        for (int i = 0; i < 5; ++i) server.send_raw(conn(), all[random() % all.size()].bytes + "\n");
        const std::string& cut = all[random() % all.size()].bytes;
        server.send_raw(conn(), cut.substr(0, random() % cut.size()));
        server.close_connection(before);
        // Frames go on while the client notices; a send of the frame (an inventory request caused
        // by a hostile reply, say) may already bring the connection back.
        // The loss reads as a close, as a reset, or as a failed write when the frame sent first.
        auto losses = [&] {
            return lines.count("[!] Server disconnected") + lines.count_prefix("[!] Receive error: ") +
                   lines.count_prefix("[!] Failed to send message: ");
        };
        const double until = now_seconds() + 10;
        while (losses() < static_cast<size_t>(round + 1) && now_seconds() < until) game->_run_frame(*window);
        ASSERT_EQ(losses(), static_cast<size_t>(round + 1));

        // The client reconnects on its own; on the new connection the login goes out again first,
        // then the re-entry of the character, then play starts again with its reports.
        player->x += 40;
        const double report_until = now_seconds() + 10;
        auto reported = [&] {
            for (const std::string& l : server.lines(before + 1))
                if (l.find("\"action\":\"update_state\"") != std::string::npos) return true;
            return false;
        };
        while (!reported() && now_seconds() < report_until) game->_run_frame(*window);
        ASSERT_TRUE(reported()) << "no position report reached the new connection";
        EXPECT_EQ(server.connection_count(), before + 2);
        const auto sent = server.lines(before + 1);
        EXPECT_NE(sent[0].find("\"action\":\"login\""), std::string::npos) << sent[0];
        // (A send of the frame that noticed the loss may have reconnected first and gone out before it.)
        const auto first = [&](const char* action) {
            return std::find_if(sent.begin(), sent.end(), [&](const std::string& l) {
                       return l.find(std::string("\"action\":\"") + action + "\"") != std::string::npos;
                   }) - sent.begin();
        };
        EXPECT_LT(first("select_character"), first("update_state"));
        EXPECT_TRUE(client.logged_in());

        // And the world still follows the server.
        player->current_hp = 50;
        server.send_line(conn(), R"({"action":"player_damaged","data":{"damage":1}})");
        ASSERT_TRUE(settle(20));
        EXPECT_DOUBLE_EQ(player->current_hp, 49);
    }
    EXPECT_EQ(lines.count("[+] Re-login successful"), static_cast<size_t>(ROUNDS));
    EXPECT_EQ(lines.count_prefix("[!] Cannot send"), 0u);
}

}  // namespace
}  // namespace vd
