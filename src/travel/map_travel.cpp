/*
 * Drives a portal trip from the client's side. request sends "use_portal" and starts an answer
 * timer, which a "portal_refused" failure or a "map_changed" reply clears. A valid reply is stored
 * in change_ and starts the fade-out; when update sees the fade reach black, it builds the new
 * MapStay and hands it to the game loop. arrived, registered as the game loop's map-change
 * listener, places the player, starts play and fades in under the title. change_ stays set from
 * the reply to the arrival, so changing() spans the fade-out, the load and the arrival.
 */
#include "travel/map_travel.h"

#include <algorithm>
#include <exception>
#include <memory>

#include "common/peer_text.h"
#include "common/print_line.h"
#include "common/whole_number.h"
#include "network/game_client.h"
#include "network/message_routes.h"
#include "player/player.h"
#include "world/game_loop.h"
#include "world/map_stay.h"

namespace vd {

namespace {
constexpr const char* FEATURE = "travel";
}  // namespace

MapTravel::MapTravel(GameLoop& game, TravelFade::Timing timing) : game_(game), fade_(timing) {
    // The lambda captures this, so the game loop must not call the listener after this object is
    // gone.
    game_.add_map_change_listener([this](MapStay& stay) { arrived(stay); });
}

void MapTravel::register_routes(MessageRoutes& routes, MessageRoutes& failures) {
    routes.add("map_changed", [this](const Json& message) { handle_map_changed(message); }, FEATURE);
    failures.add("portal_refused", [this](const Json& message) { handle_failure("portal_refused", message); }, FEATURE);
}

// Travel counts as spoken only with a client whose server lists the "travel" feature; without it
// no portal is ever in reach.
bool MapTravel::spoken() const { return game_.client && game_.client->server_features().has(FEATURE); }

const PortalLink* MapTravel::portal_in_reach() const {
    // No portal is offered during a change, so neither the prompt nor a new request appears until
    // arrival.
    if (!spoken() || changing()) return nullptr;
    const Player& player = *game_.player;
    return PortalPrompt::in_reach(game_.stay().assets().portals, player.x, player.y, player.collision_width,
                                  player.collision_height);
}

void MapTravel::request() {
    // One request at a time: a second press within ANSWER_WAIT seconds sends nothing.
    if (awaiting_ > 0.0 || !portal_in_reach()) return;
    Json message = Json::object();
    message["action"] = "use_portal";
    game_.client->send_json(message);
    // Cleared by an answer, or counted down to zero by update after three seconds.
    awaiting_ = ANSWER_WAIT;
}

void MapTravel::handle_failure(const std::string& action, const Json& message) {
    // Any other failure action routed here is ignored.
    if (action != "portal_refused") return;
    awaiting_ = 0.0;
    std::string reason = printable(string_or(message, "message", "The portal is closed"));
    // A long reason is cut to MAX_REASON_BYTES, 120 bytes.
    if (reason.size() > MAX_REASON_BYTES) reason.resize(MAX_REASON_BYTES);
    game_.notice.show(reason);
}

void MapTravel::handle_map_changed(const Json& message) {
    // Any answer, good or bad, ends the wait for it.
    awaiting_ = 0.0;
    auto read = MapChange::read(message);
    if (const std::string* fault = std::get_if<std::string>(&read)) {
        print_line("[!] map_changed ignored: " + *fault);
        return;
    }
    // A second valid reply during a change replaces the stored one and restarts the fade-out.
    change_ = std::move(std::get<MapChange>(read));
    print_line("[Travel] To map " + std::to_string(change_->map_id) + " (" + change_->map_filename + ")");
    fade_.start_out();
}

void MapTravel::update(double dt) {
    // Clamped at zero so that holds_reports turns false as soon as the wait is over.
    awaiting_ = std::max(0.0, awaiting_ - dt);
    // Said once each time a portal comes in reach (the prompt shows from then on).
    const PortalLink* portal = portal_in_reach();
    const std::optional<long long> reach = portal ? portal->target_map : std::nullopt;
    // It prints only when the reachable target differs from last frame's: leaving a portal and
    // stepping back in prints again, while moving between two portals with the same target does
    // not.
    if (reach && reach != in_reach_) print_line("[Travel] Portal in reach: " + std::to_string(*reach));
    in_reach_ = reach;
    // Loading waits for full black, so the swap of maps happens under the cover.
    if (fade_.update(dt) && change_) load_new_map();
}

void MapTravel::load_new_map() {
    std::unique_ptr<MapStay> next;
    try {
        // The same player object goes into the new stay.
        next = std::make_unique<MapStay>(game_.map_assets().get(change_->map_filename), *game_.player);
    } catch (const std::exception& e) {
        print_line("[!] Cannot load map " + change_->map_filename + ": " + e.what());
        // A map that fails to load ends the change and fades back in on the current stay under its
        // own title, with the player where they were.
        change_.reset();
        fade_.start_in(game_.stay().title());
        return;
    }
    // Enemies are added before replace_stay, so the new map already has them when it takes over.
    next->add_enemies(change_->enemies);
    game_.replace_stay(std::move(next));
}

void MapTravel::arrived(MapStay& stay) {
    // A stay that takes over with no pending change is left alone.
    if (!change_) return;
    Player& player = *game_.player;
    player.x = change_->x;
    player.y = change_->y;
    // Velocity is zeroed and the player grounded, so no motion from the old map carries into the
    // arrival.
    player.dx = 0;
    player.dy = 0;
    player.on_ground = true;
    // The portals of a map reached through one are open already: no fade-in as at the start of play.
    stay.portal_manager->timer = PortalManager::FADE_IN_START + PortalManager::FADE_IN_DURATION;
    print_line("[Travel] Arrived on map " + std::to_string(change_->map_id) + " at (" + std::to_string(whole(player.x)) +
               ", " + std::to_string(whole(player.y)) + ")");
    // From here changing() is false, so portal prompts and position reports can resume.
    change_.reset();
    game_._start_play();
    fade_.start_in(stay.title());
}

void MapTravel::draw(SDL_Surface* world, int cam_x, int cam_y) {
    if (const PortalLink* portal = portal_in_reach())
        prompt_.draw(world, *portal, titles_.of(*portal->target_map), cam_x, cam_y);
    // The fade is drawn last, so its cover lies over the prompt too.
    fade_.draw(world);
}

}  // namespace vd
