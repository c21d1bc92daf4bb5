#pragma once
// Travel between maps through portals (the "travel" addition): the prompt over a portal in reach,
// the "use_portal" request, and the change of map the server answers with "map_changed": the world
// fades out, the new map's stay takes the old one's place between two frames, the player stands at
// the arrival, the map's state is asked for as at a first entry, and the world fades in under the
// map's title. The session (stats, vitals, gold, inventory, chat, windows, bindings) stays as it is.
// Without the addition none of this happens: portals are painted discs.
#include <SDL.h>

#include <optional>
#include <string>

#include "common/json_util.h"
#include "travel/map_change.h"
#include "world/map_titles.h"
#include "travel/portal_prompt.h"
#include "travel/travel_fade.h"

namespace vd {

class GameLoop;
class MapStay;
class MessageRoutes;

class MapTravel {
public:
    // A request unanswered after this long is given up (the player may ask again; positions go out).
    static constexpr double ANSWER_WAIT = 3.0;
    static constexpr std::size_t MAX_REASON_BYTES = 120;  // a refusal's reason shown over the world

    explicit MapTravel(GameLoop& game, TravelFade::Timing timing = {});

    void register_routes(MessageRoutes& routes, MessageRoutes& failures);
    // The "enter portal" action: asks the server to travel when a portal is in reach.
    void request();
    // A failure report of the server: for "portal_refused" the request is over and its reason shows
    // over the world.
    void handle_failure(const std::string& action, const Json& message);
    // Applies a "map_changed" message: a bad one is ignored with one printed line.
    void handle_map_changed(const Json& message);

    void update(double dt);
    // The prompt (when a portal is in reach), the fade and the title, for the camera at (cam_x, cam_y).
    void draw(SDL_Surface* world, int cam_x, int cam_y);

    // True from a "map_changed" until the new stay has taken over: later messages wait for it and the
    // player stands still.
    bool changing() const { return change_.has_value(); }
    // True while a request waits for its answer or a change is under way: no position reports.
    bool holds_reports() const { return awaiting_ > 0.0 || changing(); }
    // The portal the player's box touches and that leads somewhere, while travel is spoken.
    const PortalLink* portal_in_reach() const;
    const TravelFade& fade() const { return fade_; }

private:
    bool spoken() const;
    // The fade-out is over: the new map's stay is built and handed to the game loop.
    void load_new_map();
    // The new stay has taken over (between two frames).
    void arrived(MapStay& stay);

    GameLoop& game_;
    TravelFade fade_;
    PortalPrompt prompt_;
    MapTitles titles_;
    std::optional<MapChange> change_;
    std::optional<long long> in_reach_;  // the map the portal in reach leads to, last frame
    double awaiting_ = 0.0;  // seconds left to wait for the answer to "use_portal"
};

}  // namespace vd
