/*
 * Carries the additions' server messages into the player, the mana and the floating texts, and
 * shows the fall overlay. register_routes binds four messages and one failure, each tagged with
 * its addition; the handlers check their data, log and drop a malformed message, then change
 * state. sync runs after the frame's messages and raises or lifts the overlay from the hit points;
 * update ages the overlay and texts; draw paints the texts, the overlay, then the vitals display
 * on top. A request goes out only when the server announced "potions".
 */
#include "hud/play_loop_hud.h"

#include "common/print_line.h"
#include "entities/entity_id.h"
#include "ingame/inventory_item.h"
#include "ingame/inventory_window.h"
#include "network/game_client.h"
#include "network/message_routes.h"
#include "player/player.h"
#include "world/notice.h"

#include <algorithm>
#include <cmath>

namespace vd {

namespace {

// Whole values as integers in the stats, as the server writes them.
Json stat_value(double v) {
    // 12.0 becomes the integer 12, 12.5 stays a double; the 9e15 bound keeps the cast inside long
    // long, where doubles are still whole and exact.
    if (std::isfinite(v) && std::floor(v) == v && std::fabs(v) < 9e15) return static_cast<long long>(v);
    return v;
}

std::optional<long long> bounded_count(const Json& data, const char* key, long long limit) {
    const std::optional<long long> v = get_integer(data, key);
    // A negative value or one over the limit is dropped just like a missing one.
    if (!v || *v < 0 || *v > limit) return std::nullopt;
    return v;
}

std::optional<double> bounded_coordinate(const Json& data, const char* key) {
    const std::optional<double> v = get_number(data, key);
    // Infinite, NaN or past MAX_COORDINATE counts as absent.
    if (!v || !std::isfinite(*v) || std::fabs(*v) > PlayLoopHud::MAX_COORDINATE) return std::nullopt;
    return v;
}

bool is_health_potion(const InventoryItem& item) {
    // A potion with no positive "heal" stat is not a health potion.
    return item.item_type == "potion" && number_or(item.stats, "heal", 0) > 0;
}

void ignored(const std::string& action) { print_line("[!] Ignored malformed " + action + " from the server"); }

}  // namespace

PlayLoopHud::PlayLoopHud(Player& player, GameClient& client, InventoryWindow& inventory, Notice& notice)
    : player_(player), client_(client), inventory_(inventory), notice_(notice) {}

bool PlayLoopHud::_speaks(const char* feature) const { return client_.server_features().has(feature); }

void PlayLoopHud::register_routes(MessageRoutes& routes, MessageRoutes& failures) {
    routes.add("player_vitals", [this](const Json& m) { _vitals(object_or_empty(m, "data")); }, "vitals");
    routes.add("player_respawn", [this](const Json& m) { _respawn(object_or_empty(m, "data")); }, "death");
    routes.add("reward", [this](const Json& m) { _reward(object_or_empty(m, "data")); }, "rewards");
    routes.add("item_used", [this](const Json& m) { _item_used(object_or_empty(m, "data")); }, "potions");
    failures.add("item_use_refused", [this](const Json& m) { _use_refused(m); }, "potions");
}

void PlayLoopHud::_use_refused(const Json& message) {
    std::string reason = printable(string_or(message, "message", "The item cannot be used"));
    // The server's reason is cut to MAX_NOTICE_BYTES before it reaches the notice.
    if (reason.size() > MAX_NOTICE_BYTES) reason.resize(MAX_NOTICE_BYTES);
    notice_.show(reason);
}

void PlayLoopHud::_vitals(const Json& data) {
    const std::optional<PlayerVitals> vitals = PlayerVitals::from_data(data);
    if (!vitals) return ignored("player_vitals");
    player_.max_hp = vitals->max_hp;
    player_.current_hp = vitals->hp;
    // Stats that are not an object are replaced by an empty one so the key can be set.
    if (!player_.stats.is_object()) player_.stats = Json::object();
    player_.stats["HP"] = stat_value(vitals->hp);
    // Without mana in the message the last known mana stays.
    if (vitals->mp) mana_ = std::make_pair(*vitals->mp, *vitals->max_mp);
}

void PlayLoopHud::_respawn(const Json& data) {
    const std::optional<double> x = bounded_coordinate(data, "x");
    const std::optional<double> y = bounded_coordinate(data, "y");
    const std::optional<PlayerVitals> vitals = PlayerVitals::from_data(data);
    // All three must be valid; otherwise nothing about the player changes.
    if (!x || !y || !vitals) return ignored("player_respawn");
    // Position and target are both set to the return point, and the motion is stopped.
    player_.x = player_.target_x = *x;
    player_.y = player_.target_y = *y;
    player_.dx = 0;
    player_.dy = 0;
    // The same data carries the vitals; sync then lifts the overlay once hit points are above 0.
    _vitals(data);
    print_line("[Player] Returned at (" + std::to_string(std::lround(*x)) + ", " + std::to_string(std::lround(*y)) + ")");
    sync();
}

void PlayLoopHud::_reward(const Json& data) {
    const std::optional<long long> xp = bounded_count(data, "xp", MAX_REWARD);
    const std::optional<long long> gold = bounded_count(data, "gold", MAX_REWARD);
    if (!xp || !gold) return ignored("reward");
    // The enemy name is made printable and cut to 40 characters for the log.
    const std::string from = printable(string_or(data, "enemy_name", "Enemy")).substr(0, 40);
    print_line("[Reward] +" + std::to_string(*xp) + " XP, +" + std::to_string(*gold) + " gold from " + from);
    // Each text starts at its own height over the player (XP 40, gold 75, level up 140 pixels) so
    // they do not overlap.
    if (*xp > 0) _float("+" + std::to_string(*xp) + " XP", XP_COLOR, REWARD_FONT_SIZE, 40, FloatingText::LIFETIME);
    if (*gold > 0)
        _float("+" + std::to_string(*gold) + " gold", GOLD_COLOR, REWARD_FONT_SIZE, 75, FloatingText::LIFETIME);
    if (bool_or(data, "level_up", false)) {
        // A missing or out-of-range level still shows "Level up!", only without the number.
        const std::optional<long long> level = bounded_count(data, "level", 1'000'000);
        print_line("[Reward] Level up!" + (level ? " Now level " + std::to_string(*level) : std::string()));
        _float("Level up!", LEVEL_UP_COLOR, LEVEL_UP_FONT_SIZE, 140, LEVEL_UP_SECONDS);
    }
}

void PlayLoopHud::_item_used(const Json& data) {
    const std::optional<long long> healed = bounded_count(data, "healed", MAX_REWARD);
    // The bag is asked for again so it follows the server after the use.
    print_line("[Potion] Used an item" + (healed ? ", healed " + std::to_string(*healed) : std::string()));
    inventory_.request_inventory();
}

void PlayLoopHud::_float(const std::string& text, SDL_Color color, int size, double rise, double lifetime) {
    // Centred over the collision box, `rise` pixels above the player's top.
    const double centre = player_.x + player_.collision_width / 2.0;
    texts_.emplace_back(centre, player_.y - rise, text, color, size, lifetime);
}

void PlayLoopHud::sync() {
    // Only a server that speaks "death" brings the fall and its return; with any other the player
    // stays in the world at 0 hit points, moving and attacking, until the server restores them.
    if (!_speaks("death")) {
        // Without "death" any overlay left up goes away.
        if (overlay_.active()) overlay_.lift();
        return;
    }
    if (player_.current_hp <= 0 && !overlay_.active()) {
        overlay_.show();
        // Horizontal motion stops at the fall.
        player_.dx = 0;
    } else if (player_.current_hp > 0 && overlay_.active()) {
        overlay_.lift();
    }
}

void PlayLoopHud::update(double dt) {
    overlay_.update(dt);
    // Each text is advanced, and those that expired are removed.
    std::erase_if(texts_, [dt](FloatingText& text) { return !text.update(dt); });
}

void PlayLoopHud::draw(SDL_Surface* world, int camera_x, int camera_y) {
    for (FloatingText& text : texts_) text.draw(world, camera_x, camera_y);
    overlay_.draw(world);
    // The vitals display is drawn last, over the overlay.
    hud_.draw(world, values());
}

void PlayLoopHud::use_first_potion() {
    if (!_speaks("potions")) return;
    for (const auto& [slot, item] : inventory_.items) {
        // Equipped items are skipped; the first match found is used.
        if (!is_health_potion(item) || item.is_equipped) continue;
        use_item(item);
        return;
    }
    // Shown only when no usable health potion was found.
    notice_.show("No health potion in the bag");
}

bool PlayLoopHud::use_item(const InventoryItem& item) {
    if (!_speaks("potions")) return false;
    client_.send_json(Json{{"action", "use_item"}, {"data", {{"inventory_item_id", item.id}}}});
    return true;
}

VitalsHud::Values PlayLoopHud::values() const {
    VitalsHud::Values v;
    v.hp = player_.current_hp;
    v.max_hp = player_.max_hp;
    // Missing level counts as 1, and any value is kept within 0 to 9999.
    v.level = std::clamp<long long>(integer_or(player_.stats, "Level", 1), 0, 9999);
    v.mana = mana_;
    const std::optional<double> xp = get_number(player_.stats, "XP");
    const std::optional<double> next = get_number(player_.stats, "XP_NEXT");
    // Experience stays unset when either value is missing or XP_NEXT is not above 0.
    if (xp && next && *next > 0) v.experience = std::make_pair(*xp, *next);
    return v;
}

}  // namespace vd
