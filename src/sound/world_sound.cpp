/*
 * Turns server messages and the player's own state changes into sound effects. hear dispatches
 * each message by its action through a static table of member handlers, passing the message's data
 * and a Scene that bundles the enemies, the view and the other players for that one call. Handlers
 * that place a sound look up the entity and ask SoundPlacement for pan and gain, staying silent
 * when it is out of range. after_input compares this frame's flags with those kept in attacking_
 * and fallen_, so only changes sound.
 */
#include "sound/world_sound.h"

#include "audio/audio_manager.h"
#include "entities/client_enemy_manager.h"
#include "entities/enemy.h"
#include "entities/networked_players.h"
#include "sound/effect_names.h"
#include "sound/sound_placement.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

namespace vd {

namespace {

std::string lower(std::string text) {
    // Casting through unsigned char keeps std::tolower defined for bytes above 127; lower case
    // lets death_of match a name like "Slime King" against "slime".
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

}  // namespace

WorldSound::WorldSound(AudioManager& audio, Json own_id) : audio_(audio), own_id_(std::move(own_id)) {}

const std::map<std::string, WorldSound::Handler, std::less<>>& WorldSound::handlers() {
    // Built once, on the first call; an action missing from this table makes hear play nothing.
    static const std::map<std::string, Handler, std::less<>> table = {
        {"attack_ok", &WorldSound::_attack_ok},
        {"player_damaged", &WorldSound::_player_damaged},
        {"enemy_death", &WorldSound::_enemy_death},
        {"item_dropped_from_enemy", &WorldSound::_loot},
        {"reward", &WorldSound::_reward},
        {"item_used", &WorldSound::_potion},
        {"chat_message", &WorldSound::_chat},
        {"player_swing", &WorldSound::_other_swing},
    };
    return table;
}

void WorldSound::hear(const Json& message, const ClientEnemyManager& enemies, SDL_Rect view,
                      const NetworkedPlayers* players) {
    if (!message.is_object()) return;
    // A refused request: the player asked for something the server would not do.
    if (string_or(message, "status", "") == "error") {
        _play(sfx::UI_ERROR);
        // The error status wins over any action, so no handler runs for a refused message.
        return;
    }
    // A missing action reads as the empty string, which matches no entry.
    const auto handler = handlers().find(string_or(message, "action", ""));
    if (handler == handlers().end()) return;
    (this->*(handler->second))(object_or_empty(message, "data"), Scene{enemies, view, players});
}

void WorldSound::after_input(bool attacking, bool fallen) {
    // Rising edge only: holding attack over many frames gives one swing, and another swing needs a
    // frame with attacking false first.
    if (attacking && !attacking_) _play(sfx::SWING);
    // Any change of fallen sounds: false to true plays the fall, true to false the return.
    if (fallen != fallen_) _play(fallen ? sfx::FALL : sfx::RETURN);
    attacking_ = attacking;
    fallen_ = fallen;
}

void WorldSound::travelled() { _play(sfx::PORTAL); }

std::string_view WorldSound::death_of(const Enemy& enemy) {
    if (enemy.is_boss) return sfx::DEATH_BOSS;
    // A missing name becomes empty and matches no kind, so the common death sound plays.
    const std::string name = lower(enemy.name.value_or(""));
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 4> KINDS = {{
        {"slime", sfx::DEATH_SLIME},
        {"goblin", sfx::DEATH_GOBLIN},
        {"skeleton", sfx::DEATH_SKELETON},
        {"wolf", sfx::DEATH_WOLF},
    }};
    // The first match in KINDS order wins: "Goblin Wolf Rider" lowercased contains both "goblin"
    // and "wolf" and gets the goblin sound.
    for (const auto& [kind, sound] : KINDS)
        if (name.find(kind) != std::string::npos) return sound;
    return sfx::ENEMY_DEATH;
}

void WorldSound::_attack_ok(const Json& data, const Scene& scene) { _at_enemy(sfx::HIT_ENEMY, find_field(data, "enemy_id"), scene); }

void WorldSound::_player_damaged(const Json& data, const Scene&) {
    const Json* damage = find_field(data, "damage");
    // Only a numeric damage field sounds; a message without one stays silent.
    if (damage && damage->is_number()) _play(sfx::PLAYER_HURT);
}

void WorldSound::_enemy_death(const Json& data, const Scene& scene) {
    const Json* id = find_field(data, "id");
    // An enemy the manager no longer knows gives no sound.
    const Enemy* enemy = id ? scene.enemies.find(*id) : nullptr;
    if (enemy) _at_enemy(death_of(*enemy), id, scene);
}

void WorldSound::_loot(const Json&, const Scene&) { _play(sfx::LOOT); }

void WorldSound::_reward(const Json& data, const Scene&) {
    const Json* level_up = find_field(data, "level_up");
    const Json* gold = find_field(data, "gold");
    // A level-up outranks gold, so a reward with both plays only the level-up; gold must be a
    // number above zero.
    if (level_up && level_up->is_boolean() && level_up->get<bool>())
        _play(sfx::LEVEL_UP);
    else if (gold && gold->is_number() && gold->get<double>() > 0)
        _play(sfx::GOLD);
}

void WorldSound::_potion(const Json&, const Scene&) { _play(sfx::POTION); }

void WorldSound::_chat(const Json& data, const Scene&) {
    // The speaker gets a copy of its own whisper: only one that arrives from someone else sounds.
    const Json* from = find_field(data, "from_id");
    if (string_or(data, "kind", "") == "whisper" && !(from && *from == own_id_)) _play(sfx::WHISPER);
}

void WorldSound::_other_swing(const Json& data, const Scene& scene) {
    const Json* id = find_field(data, "id");
    // Skips the player's own swing, which after_input already sounds, and any call made without
    // the players list.
    if (!id || !scene.players || *id == own_id_) return;
    const Player* figure = scene.players->find(*id);
    if (!figure) return;
    // Placed at the centre of the figure's collision box; more than one view width from the view's
    // middle, nothing plays.
    const std::optional<SoundPlacement> where = SoundPlacement::in_view(
        figure->x + figure->collision_width / 2.0, figure->y + figure->collision_height / 2.0, scene.view);
    if (where) audio_.play_sound(std::string(sfx::SWING), &*where);
}

void WorldSound::_at_enemy(std::string_view sound, const Json* id, const Scene& scene) {
    const Enemy* enemy = id ? scene.enemies.find(*id) : nullptr;
    if (!enemy) return;
    // The same placement as for other players' swings: the enemy's box centre, and silence when it
    // is out of range.
    const std::optional<SoundPlacement> where =
        SoundPlacement::in_view(enemy->x + enemy->collision_width / 2.0, enemy->y + enemy->collision_height / 2.0, scene.view);
    if (where) audio_.play_sound(std::string(sound), &*where);
}

void WorldSound::_play(std::string_view sound) { audio_.play_sound(std::string(sound)); }

}  // namespace vd
