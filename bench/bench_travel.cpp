// A change of map, from the "map_changed" reply handed to the session to the first frame of the new
// map drawn (the screen's fade left out: it lasts its fixed 0.2 s on screen by design): from Sydney
// Vale to Emberfold with the town's assets loaded then ("cold"), and on later trips back and forth
// with both maps' assets kept by the session ("cached").
#include "bench_registry.h"
#include "reference_scene.h"

#include "common/print_line.h"
#include "gfx/media.h"
#include "gfx/window.h"
#include "travel/map_travel.h"
#include "travel/travel_fade.h"

namespace {

namespace scene = vd::reference_scene;

void quiet(std::string_view, void*) {}

vd::Json map_changed(long long map_id, double x, double y) {
    return vd::Json{{"action", "map_changed"},
                    {"player_data", {{"id", 1}, {"name", "Bench"}, {"map_id", map_id}, {"x", x}, {"y", y}}},
                    {"enemies", vd::Json::array()}};
}

// The reply applied, the fade run out at once, and the frame drawn.
double change_ms(scene::Scene& s, vd::Window& window, const vd::Json& reply) {
    const double start = vd::bench::now_ms();
    s.loop().travel().handle_map_changed(reply);
    s.loop()._update_all(vd::TravelFade::Timing{}.fade_out);
    s.loop()._draw_all(window);
    return vd::bench::now_ms() - start;
}

}  // namespace

VD_BENCH(travel) {
    static vd::MediaLayer media;
    vd::set_line_sink(&quiet, nullptr);
    std::vector<vd::bench::Figure> figures;
    {
        scene::Tree tree;
        if (!tree.has_game_map()) {
            vd::set_line_sink(nullptr, nullptr);
            return figures;  // the generated maps are not installed
        }
        vd::Window window(1920, 1080, false, "valdrenn-bench");
        scene::Scene s(window, "sydney_a.tmx", 0, 0, 0, 0, 0);
        s.loop()._draw_all(window);
        figures.push_back({"map_change_cold_ms", change_ms(s, window, map_changed(100002, 2180, 895)), "ms"});
        double cached = 0;
        constexpr int TRIPS = 6;
        for (int trip = 0; trip < TRIPS; ++trip) {
            const bool to_town = trip % 2 == 1;
            cached += change_ms(s, window, to_town ? map_changed(100002, 2180, 895) : map_changed(100001, 300, 831));
        }
        figures.push_back({"map_change_cached_ms", cached / TRIPS, "ms"});
    }
    vd::set_line_sink(nullptr, nullptr);
    return figures;
}
