// The game loop's side of a connection lost during play: the world waits under the banner while
// the connection's worker gets the character back in; the player may leave for the title menu once
// that has gone on for a while.
#include "chat/chat.h"
#include "common/print_line.h"
#include "core/clock.h"
#include "core/map_names.h"
#include "entities/client_enemy_manager.h"
#include "entities/damage_number.h"
#include "entities/networked_players.h"
#include "gfx/window.h"
#include "hud/connection_banner.h"
#include "ingame/inventory_window.h"
#include "network/game_client.h"
#include "network/play_rejoin.h"
#include "player/player.h"
#include "travel/map_travel.h"
#include "world/game_loop.h"
#include "world/letterbox.h"
#include "world/map_stay.h"

#include <cmath>

namespace vd {

namespace {

// A position the server gave for the re-entered character, when it is a usable one.
std::optional<double> coordinate(const Json& data, const char* key) {
    const std::optional<double> v = get_number(data, key);
    if (!v || !std::isfinite(*v) || std::fabs(*v) > 1.0e7) return std::nullopt;
    return v;
}

}  // namespace

std::optional<GameLoop::FrameOutcome> GameLoop::_while_connection_lost(Window& window) {
    if (std::optional<Json> entry = rejoin->take_entry()) {
        _rejoin(*entry);
        return std::nullopt;
    }
    if (!rejoin->running()) {
        if (!rejoin->lost()) return std::nullopt;
        // Play stops here: nothing is sent until the character is back, so the server sees the
        // login and the re-entry first.
        rejoin->start(char_id);
        connection_banner->show(now_seconds());
        player->dx = 0;
    }
    connection_banner->update(now_seconds());
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_QUIT || (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE))
            return FrameOutcome::quit;
        SDL_Point pointer{-1, -1};
        if (event.type == SDL_MOUSEBUTTONDOWN) {
            const auto [vx, vy] = Letterbox::for_window(window.width(), window.height())
                                      .window_to_virtual(event.button.x, event.button.y);
            pointer = SDL_Point{vx, vy};
        }
        if (connection_banner->chooses_return(event, pointer)) {
            print_line("[GameLoop] Leaving for the title menu while the connection is lost");
            return FrameOutcome::countdown_finished;
        }
    }
    _draw_all(window);
    return FrameOutcome::keep_going;
}

void GameLoop::_rejoin(const Json& entry) {
    connection_banner->hide();
    client->adopt_features(entry);
    chat->set_enabled(client->server_features().has("chat"));
    // The server's word on where the character is and what is around it replaces the old one.
    const Json data = object_or_empty(entry, "player_data");
    // On another map than this stay's (a server enters a character saved away from Sydney Vale there
    // first): the stay changes as by travel, which starts play again once the new map is in.
    if (const std::optional<long long> map_id = get_integer(data, "map_id");
        map_id && *map_id != stay_->current_map_id && get_map_id_from_filename(get_map_filename(*map_id)) == *map_id) {
        stay_->networked_players->other_players.clear();
        print_line("[+] Back in the world after reconnecting, on map " + std::to_string(*map_id));
        inventory_window->request_inventory();
        travel_->handle_map_changed(entry);
        return;
    }
    const std::optional<double> x = coordinate(data, "x");
    const std::optional<double> y = coordinate(data, "y");
    if (x && y) {
        player->x = player->target_x = *x;
        player->y = player->target_y = *y;
    }
    player->dx = 0;
    player->dy = 0;
    stay_->enemy_manager->enemies.clear();
    for (const Json& enemy : array_or_empty(entry, "enemies")) stay_->enemy_manager->add_enemy(enemy);
    stay_->networked_players->other_players.clear();
    stay_->damage_numbers.clear();
    _last_sent_pos = {player->x, player->y};
    print_line("[+] Back in the world after reconnecting");
    inventory_window->request_inventory();
    _start_play();
}

}  // namespace vd
