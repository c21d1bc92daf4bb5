// The game loop's side of the people in the world: names over heads and the talk prompt.
#include "common/json_util.h"
#include "common/whole_number.h"
#include "core/config.h"
#include "entities/networked_players.h"
#include "hud/name_plates.h"
#include "input/play_controls.h"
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

void GameLoop::_draw_name_plates(SDL_Surface* world, int cam_x, int cam_y) {
    for (const auto& [id, other] : networked_players->other_players)
        plate_over(*name_plates, world, other, NamePlates::PLAYER, cam_x, cam_y);
    if (player->spawned && config().SHOW_OWN_NAME != 0) plate_over(*name_plates, world, *player, NamePlates::OWN, cam_x, cam_y);
    // The prompt names the first key bound to talking.
    std::string key = controls->bindings.keys_text(InputAction::talk);
    key = key.substr(0, key.find(','));
    npc_talk->draw_world(world, npc_group, *name_plates, cam_x, cam_y, key.empty() ? "E" : key);
}

long long GameLoop::_gold() const { return std::clamp<long long>(integer_or(player->stats, "gold", 0), 0, NpcInteraction::MAX_GOLD); }

}  // namespace vd
