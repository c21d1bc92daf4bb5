/*
 * Builds the attack and character-action messages as JSON objects and hands each one to
 * GameClient::send_json; neither function reads a reply.
 */
#include "network/world_messages.h"

#include "common/print_line.h"
#include "network/game_client.h"

namespace vd {

void send_attack(GameClient& client, const Json& target_id,
                 const std::optional<std::pair<long long, long long>>& player_pos,
                 const std::optional<std::string>& player_direction) {
    // Keys are added in the order target_id, position, direction, and they go out in that order.
    Json data = Json::object();
    data["target_id"] = target_id;
    // The position goes out as a two-element array [x, y].
    if (player_pos) data["position"] = Json::array({player_pos->first, player_pos->second});
    if (player_direction) data["direction"] = *player_direction;
    Json message = Json::object();
    message["action"] = "attack";
    message["data"] = std::move(data);
    client.send_json(message);
}

void send_character_action(GameClient& client, const std::string& action_type,
                           const std::optional<Json>& extra_data) {
    const Json char_id = client.char_id();
    if (char_id.is_null()) {
        print_line("[!] Missing client.char_id, cannot send action");
        return;
    }
    Json data = Json::object();
    data["char_id"] = char_id;
    // An extra_data that is not an object is dropped without a printed line, and only char_id is
    // sent.
    if (extra_data && extra_data->is_object()) {
        // ordered_json keeps the first position of a replaced key: char_id stays first.
        for (const auto& [key, value] : extra_data->items()) data[key] = value;
    }
    Json message = Json::object();
    message["action"] = action_type;
    message["data"] = std::move(data);
    client.send_json(message);
}

}  // namespace vd
