// The game loop's side of the people in the world: names over heads, talking and trading.
#include "common/json_util.h"
#include "common/whole_number.h"
#include "core/config.h"
#include "entities/networked_players.h"
#include "hud/name_plates.h"
#include "hud/play_loop_hud.h"
#include "ingame/inventory_window.h"
#include "input/play_controls.h"
#include "network/game_client.h"
#include "npc/npc_interaction.h"
#include "player/player.h"
#include "world/game_loop.h"

#include <algorithm>

namespace vd {

namespace {

// Where a figure's plate sits: centred over its box, a little above the top.
void plate_over(NamePlates& plates, SDL_Surface* world, const Player& figure, SDL_Color colour, int cam_x, int cam_y) {
    plates.draw(world, figure.name, colour, pixel_int(figure.x) + figure.collision_width / 2, pixel_int(figure.y) - 4,
                cam_x, cam_y);
}

}  // namespace

void GameLoop::_start_people() {
    name_plates = std::make_unique<NamePlates>(
        FallbackFont(Font::system(config().FONT_NAME, NamePlates::FONT_SIZE), NamePlates::FONT_SIZE));
    npc_talk = std::make_unique<NpcInteraction>(
        [connection = client](const Json& line) { connection->send_json(line); },
        client->server_features().has(NpcInteraction::FEATURE),
        NpcInteraction::Fonts{FallbackFont(Font::system(config().FONT_NAME, 30), 30),
                              FallbackFont(Font::system(config().FONT_NAME, 22), 22)});
    npc_talk->on_bag_changed([this] { inventory_window->request_inventory(); });
    npc_talk->attach(stay_->npc_group);
    // A new map brings its own people; a conversation does not travel.
    add_map_change_listener([this](MapStay& stay) {
        npc_talk->close();
        npc_talk->attach(stay.npc_group);
    });
}

void GameLoop::_update_people() {
    npc_talk->set_player_box({player->x, player->y, static_cast<double>(player->collision_width),
                              static_cast<double>(player->collision_height)});
    npc_talk->note_reach(stay_->npc_group);
    if (play_hud->blocks_play()) npc_talk->close();
}

void GameLoop::_draw_name_plates(SDL_Surface* world, int cam_x, int cam_y) {
    for (const auto& [id, other] : stay_->networked_players->other_players)
        plate_over(*name_plates, world, other, NamePlates::PLAYER, cam_x, cam_y);
    if (player->spawned && config().SHOW_OWN_NAME != 0) plate_over(*name_plates, world, *player, NamePlates::OWN, cam_x, cam_y);
    // The prompt names the first key bound to talking.
    std::string key = controls->bindings.keys_text(InputAction::talk);
    key = key.substr(0, key.find(','));
    if (key.empty()) key = "E";
    npc_talk->draw_world(world, stay_->npc_group, *name_plates, cam_x, cam_y, play_hud->blocks_play() ? "" : key);
}

std::optional<SDL_Point> GameLoop::_bubble_anchor(const Json& id) const {
    std::optional<SDL_Point> head = stay_->head_of(id);
    // Bubbles sit above the name plates.
    if (head && (id != char_id || config().SHOW_OWN_NAME != 0)) head->y -= name_plates->lift();
    return head;
}

long long GameLoop::_gold() const {
    return std::clamp<long long>(integer_or(player->stats, "gold", 0), 0, NpcInteraction::MAX_GOLD);
}

}  // namespace vd
