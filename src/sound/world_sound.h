#pragma once
// The sounds of play, each from the client's side of its event: the swing as the attack starts, the
// hit as the server grants it, a death, loot, gold, a potion, a new level, the fall and the return, a
// whisper that arrives, a request the server refuses. Sounds of the world beyond the player (a hit
// landing on an enemy, an enemy dying) are placed by where they happen on screen.
//
// Each message is heard once, before the world applies it (a dying enemy is still there to be
// placed); the swing, the fall and the return are heard as edges of the player's state, so a held key
// or a long fall sounds once.
#include "common/json_util.h"

#include <SDL.h>

#include <map>
#include <string>
#include <string_view>

namespace vd {

class AudioManager;
class ClientEnemyManager;
class Enemy;
class NetworkedPlayers;

class WorldSound {
public:
    WorldSound(AudioManager& audio, Json own_id);

    // A server message; `view` is the part of the world on screen (world pixels); `players`, the
    // other players on the map, places their swings.
    void hear(const Json& message, const ClientEnemyManager& enemies, SDL_Rect view,
              const NetworkedPlayers* players = nullptr);
    // After the frame's input: whether the player is attacking and whether it has fallen.
    void after_input(bool attacking, bool fallen);
    // The player went through a portal to another map.
    void travelled();

    // The death sound of an enemy: its kind's own, the boss's, or the common one.
    static std::string_view death_of(const Enemy& enemy);

private:
    struct Scene {
        const ClientEnemyManager& enemies;
        SDL_Rect view;
        const NetworkedPlayers* players;
    };
    using Handler = void (WorldSound::*)(const Json& data, const Scene& scene);
    static const std::map<std::string, Handler, std::less<>>& handlers();

    void _attack_ok(const Json& data, const Scene& scene);
    void _player_damaged(const Json& data, const Scene& scene);
    void _enemy_death(const Json& data, const Scene& scene);
    void _loot(const Json& data, const Scene& scene);
    void _reward(const Json& data, const Scene& scene);
    void _potion(const Json& data, const Scene& scene);
    void _chat(const Json& data, const Scene& scene);
    void _other_swing(const Json& data, const Scene& scene);
    // `sound` where the enemy `id` is, when it is known and near enough to be heard.
    void _at_enemy(std::string_view sound, const Json* id, const Scene& scene);
    void _play(std::string_view sound);

    AudioManager& audio_;
    Json own_id_;
    bool attacking_ = false;
    bool fallen_ = false;
};

}  // namespace vd
