#pragma once
// What a player needs of the running game loop. The game loop implements this and hands itself to
// Player::set_game; remote figures never get one.
#include "player/enemy_box.h"

#include <optional>

namespace vd {

class GameClient;
struct MapCollision;

class PlayerGame {
public:
    virtual ~PlayerGame() = default;

    // The loaded map's collision view, or null when there is no map.
    virtual const MapCollision* collision_map() const = 0;
    // The enemy manager's enemies in its order, or nothing when there is no enemy manager.
    virtual std::optional<EnemyList> enemy_boxes() const = 0;
    // The server connection, or null.
    virtual GameClient* connection() const = 0;
    // Duration of the last frame as the frame clock measured it, in milliseconds.
    virtual double last_frame_ms() const = 0;
};

}  // namespace vd
