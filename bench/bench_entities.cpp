// One frame of the remote entities: 200 enemies, 50 other players and 20 damage numbers updated and
// drawn onto the 1920 x 1080 virtual surface, with an "enemy_update" for every enemy applied every
// sixth frame (the server's rate at 60 frames per second).
#include "bench_registry.h"

#include "common/print_line.h"
#include "core/resource_path.h"
#include "entities/client_enemy_manager.h"
#include "entities/damage_number.h"
#include "entities/enemy_sheet_cache.h"
#include "entities/networked_players.h"
#include "gfx/media.h"
#include "gfx/raster.h"

#include <SDL_image.h>

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// These counts are baked into the returned figure names ("200_enemies", "50_players",
// "20_numbers"), so changing one leaves those names wrong.
constexpr int ENEMIES = 200;
constexpr int PLAYERS = 50;
constexpr int NUMBERS = 20;
// Updates fall on every sixth frame, so 240 frames give 40 update rounds; each per-frame figure
// divides its sum by this count.
constexpr int FRAMES = 240;

// Draws a cols by rows grid of w by h cells, each with a rectangle inset 4 pixels on every side
// (56 by 56 for 64-pixel cells); red is tag, green r * 50 and blue c * 25, which stay within a
// Uint8 for up to 6 rows and 11 columns.
void write_sheet(const fs::path& path, int cols, int rows, int w, int h, Uint8 tag) {
    vd::SurfacePtr sheet = vd::create_surface(cols * w, rows * h);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            vd::fill_rect(sheet.get(), SDL_Rect{c * w + 4, r * h + 4, w - 8, h - 8},
                          SDL_Color{tag, static_cast<Uint8>(r * 50), static_cast<Uint8>(c * 25), 255});
    fs::create_directories(path.parent_path());
    IMG_SavePNG(sheet.get(), path.c_str());
}

// A throw-away asset tree: enemy strips like the asset pack's and one player look.
std::string make_tree() {
    // The tree sits under the temporary directory keyed by process id, and a later run in the same
    // process finds the client directory and reuses it instead of writing the sheets again.
    const fs::path base = fs::temp_directory_path() / ("valdrenn_bench_entities_" + std::to_string(getpid()));
    if (fs::exists(base / "client")) return base.string();
    const fs::path enemies = base / "client/assets/images/enemies";
    // The four kinds and the 4 and 6 columns match enemy_record, which picks kinds[i % 4] and
    // gives idle 4 frames and walk 6.
    for (const char* kind : {"slime", "goblin", "wolf", "ogre"}) {
        write_sheet(enemies / kind / "idle.png", 4, 1, 64, 64, 60);
        write_sheet(enemies / kind / "walk.png", 6, 1, 64, 64, 120);
    }
    const fs::path chars = base / "client/assets/images/characters";
    const std::pair<const char*, int> sheets[] = {
        {"Walk.png", 9}, {"Idle.png", 2}, {"Jump.png", 6}, {"Combat 1h - Halfslash.png", 6}, {"Combat 1h - Idle.png", 2}};
    // The hair sheets spell the two combat files in lower case, so they have their own list, read
    // with the same index s as sheets.
    const char* hair_files[] = {"Walk.png", "Idle.png", "Jump.png", "Combat 1h - halfslash.png", "Combat 1h - idle.png"};
    for (int s = 0; s < 5; ++s) {
        const auto [file, cols] = sheets[s];
        write_sheet(chars / "Body/Male" / file, cols, 4, 64, 64, 10);
        write_sheet(chars / "Clothing/Male/Legs/Pants 03 - Pants" / file, cols, 4, 64, 64, 20);
        write_sheet(chars / "Clothing/Male/Feet/Shoes 01 - Shoes" / file, cols, 4, 64, 64, 30);
        write_sheet(chars / "Clothing/Male/Torso/Shirt 04 - T-shirt" / file, cols, 4, 64, 64, 40);
        write_sheet(chars / "Head/Male" / file, cols, 4, 64, 64, 50);
        write_sheet(chars / "Hair/Medium 01 - Page" / hair_files[s], cols, 4, 64, 64, 60);
    }
    return base.string();
}

// Builds enemy i deterministically: i = 20 gives id 1020, a slime at x 1940 % 1900 = 40, y 200 +
// 1060 % 800 = 460, patrol, facing right, health 70; i % 4 == 3 gives an ogre boss at scale 2.0.
vd::Json enemy_record(int i) {
    static const char* kinds[] = {"slime", "goblin", "wolf", "ogre"};
    const std::string kind = kinds[i % 4];
    const std::string dir = "assets/images/enemies/" + kind + "/";
    return vd::Json{{"id", 1000 + i},
                    {"name", kind},
                    {"x", (i * 97) % 1900},
                    {"y", 200 + (i * 53) % 800},
                    {"state", i % 3 ? "patrol" : "idle"},
                    {"direction", i % 2 ? "left" : "right"},
                    {"health", 50 + i % 50},
                    {"max_health", 100},
                    {"actions",
                     {{"idle", {{"sprite_path", dir + "idle.png"}, {"frame_count", 4}, {"frame_duration", 160}}},
                      {"walk", {{"sprite_path", dir + "walk.png"}, {"frame_count", 6}, {"frame_duration", 110}}}}},
                    {"is_boss", kind == "ogre"},
                    {"sprite_scale", kind == "ogre" ? 2.0 : 1.5}};
}

void quiet(std::string_view, void*) {}

}  // namespace

VD_BENCH(entities) {
    static vd::MediaLayer media;
    // The previous resource base is put back at the end so later benchmarks resolve paths as
    // before.
    const std::string old_base = vd::resource_base();
    vd::set_resource_base(make_tree());
    vd::set_line_sink(&quiet, nullptr);  // the spawn lines are not what is measured
    // Emptying the sheet cache makes every run's spawn time include loading the enemy sheets, not
    // just the first run's.
    vd::EnemySheetCache::instance().clear();
    // Growth is measured from here to after the last frame, so it covers spawning, caches and the
    // frame loop.
    const long long memory_before = vd::bench::resident_bytes();

    const double spawn_start = vd::bench::now_ms();
    vd::ClientEnemyManager enemies;
    for (int i = 0; i < ENEMIES; ++i) enemies.add_enemy(enemy_record(i));
    // Snapshot ids run from 2 to 51, none equal to the 1 given to the constructor.
    vd::NetworkedPlayers players(vd::Json(1));
    vd::Json snapshot = vd::Json::array();
    for (int i = 0; i < PLAYERS; ++i)
        snapshot.push_back({{"id", 2 + i}, {"name", "P" + std::to_string(i)}, {"x", (i * 131) % 1800},
                            {"y", 300 + (i * 71) % 600}, {"gender", "Male"}});
    players.handle_snapshot(snapshot);
    const double spawn_ms = vd::bench::now_ms() - spawn_start;

    std::vector<vd::DamageNumber> numbers;
    vd::SurfacePtr surface = vd::create_surface(1920, 1080);
    double update_ms = 0, draw_ms = 0, worst_ms = 0, enemies_ms = 0, players_ms = 0, numbers_ms = 0;
    for (int frame = 0; frame < FRAMES; ++frame) {
        const double start = vd::bench::now_ms();
        // Frames 0, 6, ..., 234 carry updates; x moves 3 pixels per frame (enemy 0 is at 18 at
        // frame 6), and the state formula shifts every 60 frames.
        if (frame % 6 == 0) {
            for (int i = 0; i < ENEMIES; ++i)
                enemies.update_enemy({{"id", 1000 + i},
                                      {"x", (i * 97 + frame * 3) % 1900},
                                      {"y", 200 + (i * 53) % 800},
                                      {"state", (frame / 60 + i) % 3 ? "chase" : "patrol"},
                                      {"health", 50 + (i + frame) % 50}});
            for (int i = 0; i < PLAYERS; ++i)
                players.handle_update({{"id", 2 + i}, {"x", (i * 131 + frame * 2) % 1800}, {"y", 300 + (i * 71) % 600}});
        }
        // Tops the list back up to 20 before each update, with x at 100 + 90 k (100 to 1810) and
        // the flag true for even k.
        while (static_cast<int>(numbers.size()) < NUMBERS)
            numbers.emplace_back(100.0 + 90 * static_cast<double>(numbers.size()), 500.0, 42.0, numbers.size() % 2 == 0);
        enemies.update(1.0 / 60);
        players.update(1.0 / 60);
        // A number whose update returns false is dropped here and replaced at the top of the next
        // frame.
        std::erase_if(numbers, [](vd::DamageNumber& n) { return !n.update(1.0 / 60); });
        const double middle = vd::bench::now_ms();
        // Clearing the surface counts towards draw_ms but towards none of the three per-kind draw
        // figures.
        vd::fill_rect(surface.get(), SDL_Rect{0, 0, 1920, 1080}, SDL_Color{0, 0, 0, 0});
        const double t0 = vd::bench::now_ms();
        enemies.draw(surface.get(), 0, 0);
        const double t1 = vd::bench::now_ms();
        players.draw(surface.get(), 0, 0);
        const double t2 = vd::bench::now_ms();
        for (auto& n : numbers) n.draw(surface.get(), 0, 0);
        const double end = vd::bench::now_ms();
        enemies_ms += t1 - t0;
        players_ms += t2 - t1;
        numbers_ms += end - t2;
        update_ms += middle - start;
        draw_ms += end - middle;
        // worst_ms keeps one whole frame, update and draw, and is reported without dividing by
        // FRAMES.
        worst_ms = std::max(worst_ms, end - start);
    }
    const long long memory_after = vd::bench::resident_bytes();
    vd::set_line_sink(nullptr, nullptr);
    vd::set_resource_base(old_base);
    return {{"entities_frame_update_ms", update_ms / FRAMES, "ms"},
            {"entities_frame_draw_ms", draw_ms / FRAMES, "ms"},
            {"entities_draw_200_enemies_ms", enemies_ms / FRAMES, "ms"},
            {"entities_draw_50_players_ms", players_ms / FRAMES, "ms"},
            {"entities_draw_20_numbers_ms", numbers_ms / FRAMES, "ms"},
            {"entities_frame_total_ms", (update_ms + draw_ms) / FRAMES, "ms"},
            {"entities_frame_worst_ms", worst_ms, "ms"},
            {"entities_spawn_200_enemies_50_players_ms", spawn_ms, "ms"},
            {"entities_resident_growth_bytes", static_cast<double>(memory_after - memory_before), "bytes"}};
}
