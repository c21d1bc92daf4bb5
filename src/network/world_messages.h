#pragma once
// Messages the player's actions send during play: attacks and character actions such as loot.
#include <optional>
#include <string>

#include "common/json_util.h"

namespace vd {

class GameClient;

// {"action": "attack", "data": {"target_id", "position", "direction"}}; position and direction
// are left out when not given. The target id goes out exactly as the server sent it.
void send_attack(GameClient& client, const Json& target_id,
                 const std::optional<std::pair<long long, long long>>& player_pos,
                 const std::optional<std::string>& player_direction);

// {"action": action_type, "data": {"char_id": <the connection's char_id>, ...extra_data}}.
// Keys of extra_data follow char_id and replace an earlier key of the same name. Nothing is sent
// (and a line is printed) while the connection holds no character id.
void send_character_action(GameClient& client, const std::string& action_type,
                           const std::optional<Json>& extra_data = std::nullopt);

}  // namespace vd
