#pragma once
// The reference scene: a 120 by 40 map of 32-pixel tiles in three layers chosen by a hash, a
// gradient backdrop, 50 enemies, 10 other players and the player, 20 damage numbers, the camera at
// (960, 200). Everything is generated into a throw-away resource tree and then loaded and drawn by
// the game's own code (TMX reader, GameLoop, enemies, players, damage numbers). Header only: the
// benchmark program and the frame tests both build it.
#include <SDL.h>
#include <SDL_image.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "hud/play_loop_hud.h"
#include "common/json_util.h"
#include "core/resource_path.h"
#include "entities/client_enemy_manager.h"
#include "entities/damage_number.h"
#include "entities/networked_players.h"
#include "gfx/raster.h"
#include "gfx/surface.h"
#include "gfx/window.h"
#include "network/game_client.h"
#include "player/player.h"
#include "world/game_loop.h"
#include "world/letterbox.h"

namespace vd::reference_scene {

namespace fs = std::filesystem;

inline constexpr int MAP_COLUMNS = 120;
inline constexpr int MAP_ROWS = 40;
inline constexpr int LAYERS = 3;
inline constexpr int TILE = 32;
inline constexpr int CAMERA_X = 960;
inline constexpr int CAMERA_Y = 200;
inline constexpr int ENEMIES = 50;
inline constexpr int OTHER_PLAYERS = 10;
inline constexpr int NUMBERS = 20;

inline std::uint32_t h32(std::uint32_t x) {
    x ^= x >> 16;
    x *= 0x7feb352du;
    x ^= x >> 15;
    x *= 0x846ca68bu;
    x ^= x >> 16;
    return x;
}

// The tile type (0..15) of a cell, or -1 for an empty cell.
inline int cell_type(int layer, int row, int col) {
    const std::uint32_t idx = static_cast<std::uint32_t>((layer * MAP_ROWS + row) * MAP_COLUMNS + col);
    if (h32(2 * idx) % 100 >= 60) return -1;
    return static_cast<int>(h32(2 * idx + 1) % 16);
}

inline void put(SDL_Surface* s, int x, int y, Uint8 r, Uint8 g, Uint8 b, Uint8 a) {
    auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + static_cast<std::ptrdiff_t>(y) * s->pitch);
    row[x] = SDL_MapRGBA(s->format, r, g, b, a);
}

// Sixteen 32x32 tiles side by side: even tiles opaque, odd ones a diamond with a half-alpha rim.
inline SurfacePtr tileset_image() {
    SurfacePtr sheet = create_surface(16 * TILE, TILE);
    for (int k = 0; k < 16; ++k)
        for (int y = 0; y < TILE; ++y)
            for (int x = 0; x < TILE; ++x) {
                Uint8 a = 255;
                if (k % 2 == 1) {
                    const int d = std::abs(2 * x - 31) + std::abs(2 * y - 31);
                    a = d <= 28 ? 255 : d <= 32 ? 128 : 0;
                }
                put(sheet.get(), k * TILE + x, y, static_cast<Uint8>(32 + 12 * k), static_cast<Uint8>(200 - 8 * k),
                    static_cast<Uint8>(64 + 10 * k), a);
            }
    return sheet;
}

inline SurfacePtr backdrop_image() {
    SurfacePtr s = create_surface(1920, 1080);
    for (int y = 0; y < 1080; ++y)
        for (int x = 0; x < 1920; ++x)
            put(s.get(), x, y, static_cast<Uint8>(x * 255 / 1919), static_cast<Uint8>(y * 255 / 1079), 128, 255);
    return s;
}

// One 64x64 enemy frame: a red disc with a green ramp and a half-alpha rim.
inline SurfacePtr enemy_strip(int frames) {
    SurfacePtr s = create_surface(64 * frames, 64);
    for (int f = 0; f < frames; ++f)
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                const int r2 = (2 * x - 63) * (2 * x - 63) + (2 * y - 63) * (2 * y - 63);
                const Uint8 a = r2 <= 56 * 56 ? 255 : r2 <= 62 * 62 ? 128 : 0;
                put(s.get(), f * 64 + x, y, 200, static_cast<Uint8>(40 + 2 * x), 40, a);
            }
    return s;
}

inline std::string tmx_text() {
    std::string text =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<map version=\"1.10\" orientation=\"orthogonal\" "
        "renderorder=\"right-down\" width=\"120\" height=\"40\" tilewidth=\"32\" tileheight=\"32\" infinite=\"0\">\n"
        " <tileset firstgid=\"1\" name=\"reference\" tilewidth=\"32\" tileheight=\"32\" tilecount=\"16\" columns=\"16\">\n"
        "  <image source=\"reference_tiles.png\" width=\"512\" height=\"32\"/>\n </tileset>\n";
    for (int l = 0; l < LAYERS; ++l) {
        text += " <layer id=\"" + std::to_string(l + 1) + "\" name=\"layer" + std::to_string(l) +
                "\" width=\"120\" height=\"40\">\n  <data encoding=\"csv\">\n";
        for (int r = 0; r < MAP_ROWS; ++r) {
            for (int c = 0; c < MAP_COLUMNS; ++c) {
                text += std::to_string(cell_type(l, r, c) + 1);
                if (r != MAP_ROWS - 1 || c != MAP_COLUMNS - 1) text += ",";
            }
            text += "\n";
        }
        text += "</data>\n </layer>\n";
    }
    text += "</map>\n";
    return text;
}

// The throw-away resource tree: the map, its tileset and backdrop, the enemy strip; the character
// sheets are linked from the tree that was in use (the installed asset pack) when it has them.
class Tree {
public:
    Tree() {
        old_base_ = resource_base();
        static int serial = 0;
        base_ = fs::temp_directory_path() /
                ("valdrenn_reference_scene_" + std::to_string(::getpid()) + "_" + std::to_string(serial++));
        fs::remove_all(base_);
        const fs::path maps = base_ / "client/assets/maps";
        fs::create_directories(maps / "reference");
        std::ofstream(maps / "reference.tmx") << tmx_text();
        IMG_SavePNG(tileset_image().get(), (maps / "reference_tiles.png").c_str());
        IMG_SavePNG(backdrop_image().get(), (maps / "reference/reference.png").c_str());
        const fs::path enemies = base_ / "client/assets/images/enemies/reference";
        fs::create_directories(enemies);
        IMG_SavePNG(enemy_strip(4).get(), (enemies / "idle.png").c_str());
        const fs::path characters = fs::path(old_base_) / "client/assets/images/characters";
        if (fs::exists(characters)) fs::create_directory_symlink(characters, base_ / "client/assets/images/characters");
        // The game map of the installed pack, for the larger scene.
        const fs::path game_maps = fs::path(old_base_) / "client/assets/maps";
        if (fs::exists(game_maps / "sydney_a.tmx")) {
            for (const auto& entry : fs::directory_iterator(game_maps))
                if (!fs::exists(maps / entry.path().filename()))
                    fs::create_symlink(entry.path(), maps / entry.path().filename());
        }
        set_resource_base(base_.string());
    }
    ~Tree() {
        set_resource_base(old_base_);
        std::error_code ignored;
        fs::remove_all(base_, ignored);
    }
    Tree(const Tree&) = delete;
    Tree& operator=(const Tree&) = delete;
    bool has_game_map() const { return fs::exists(base_ / "client/assets/maps/sydney_a.tmx"); }

private:
    fs::path base_;
    std::string old_base_;
};

inline Json enemy_record(int id, double x, double y, bool left) {
    const std::string path = "assets/images/enemies/reference/idle.png";
    return Json{{"id", id},
                {"name", "reference"},
                {"x", x},
                {"y", y},
                {"state", "idle"},
                {"direction", left ? "left" : "right"},
                {"health", 100 - (id % 8) * 12},
                {"max_health", 100},
                {"actions", {{"idle", {{"sprite_path", path}, {"frame_count", 4}, {"frame_duration", 160}}}}},
                {"is_boss", false},
                {"sprite_scale", 1.0}};
}

// A game loop on a map, with `enemies` enemies, `others` other players and `numbers` damage
// numbers placed in the view of the camera at (cam_x, cam_y). The connection is never opened.
class Scene {
public:
    Scene(Window& window, const std::string& map, int cam_x, int cam_y, int enemies, int others, int numbers)
        : client_("127.0.0.1", 1), cam_x_(cam_x), cam_y_(cam_y) {
        client_.set_char_id(Json(1));
        const Json record = {{"id", 1},
                             {"name", "Bench"},
                             {"x", 0},
                             {"y", 0},
                             {"appearance", {{"gender", "Male"}, {"hair", "Medium 01 - Page"}}},
                             {"stats", {{"HP", 50}}}};
        player_ = std::make_shared<Player>(Player::from_dict(record));
        player_->spawned = true;
        loop_ = std::make_unique<GameLoop>(client_, player_, map);
        loop_->_setup_loop_variables(window.surface());  // the world surface, as the loop starts
        for (int e = 0; e < enemies; ++e) {
            const double x = cam_x + 40 + (e % 10) * 185;
            const double y = cam_y + 560 + ((e / 10) % 5) * 100 - (e / 50) * 37;
            loop_->stay().enemy_manager->add_enemy(enemy_record(1000 + e, x + (e / 50) * 11, y, e % 2 == 1));
        }
        Json snapshot = Json::array();
        for (int p = 0; p < others; ++p)
            snapshot.push_back({{"id", 2 + p},
                                {"name", "P" + std::to_string(p)},
                                {"x", cam_x + (p % 12) * 150 + (p / 12) * 31},
                                {"y", cam_y + 300 + (p % 3) * 100 + (p / 12) * 17},
                                {"appearance", {{"gender", "Male"}, {"hair", "Medium 01 - Page"}}},
                                {"gender", "Male"}});
        loop_->stay().networked_players->handle_snapshot(snapshot);
        for (int d = 0; d < numbers; ++d)
            loop_->stay().damage_numbers.emplace_back(cam_x + 100 + 85 * d, cam_y + 150 + (d % 5) * 30, 100 + 37 * d, d % 2 == 0);
        place_player();
    }
    ~Scene() { loop_.reset(); }
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    GameLoop& loop() { return *loop_; }
    Player& player() { return *player_; }

    // Keeps the player where the camera shows (cam_x, cam_y): the view's centre, standing still.
    void place_player() {
        player_->x = cam_x_ + Camera::VIEW_WIDTH / 2;
        player_->y = cam_y_ - player_->collision_height + Camera::VIEW_HEIGHT / 2 + loop_->stay().camera->vertical_shift;
        player_->dy = 0;
        player_->dx = 0;
    }

    // One frame as the loop runs it, without the clock and the events: update, then drawing.
    void frame(Window& window, double dt) {
        loop_->_update_all(dt);
        place_player();
        loop_->_draw_all(window);
    }

private:
    GameClient client_;
    std::shared_ptr<Player> player_;
    std::unique_ptr<GameLoop> loop_;
    int cam_x_;
    int cam_y_;
};

// A figure drawn the former way: its pieces blended onto a cleared canvas of the composite's size,
// and the whole canvas blitted.
inline void draw_figure_straightforward(const Player& figure, SDL_Surface* world, int offset_x, int offset_y) {
    if (!figure.image) return;
    SurfacePtr canvas = create_surface(figure.image->w, figure.image->h);
    for (const CompositeCache::Piece& piece : figure.composite_pieces()) {
        SurfacePtr resized;
        const SDL_Surface* source = piece.surface.get();
        if (piece.width != source->w || piece.height != source->h) {
            resized = scale(source, piece.width, piece.height);
            source = resized.get();
        }
        blit(source, canvas.get(), piece.x, piece.y);
    }
    const auto [x, y] = figure.composite_position(offset_x, offset_y);
    blit(canvas.get(), world, x, y);
}

// The frame as it was drawn before the drawing was made fast, kept to compare against: the world
// surface cleared and the backdrop blended, the tiles drawn by `draw_tiles(world, cam_x, cam_y)`,
// then the figures, and the window filled black before the world is scaled into it.
template <typename DrawTiles>
void draw_straightforward(Scene& s, SDL_Surface* screen, DrawTiles&& draw_tiles) {
    GameLoop& loop = s.loop();
    // A world picture of its own: the game loop keeps none when it draws straight into the window.
    SurfacePtr own_world = create_surface(Letterbox::BASE_WIDTH, Letterbox::BASE_HEIGHT);
    SDL_Surface* world = own_world.get();
    loop.stay().camera->update(s.player());
    const int cam_x = loop.stay().camera->offset.first;
    const int cam_y = loop.stay().camera->offset.second;
    SDL_FillRect(world, nullptr, 0);
    SDL_BlendMode backdrop_mode = SDL_BLENDMODE_BLEND;
    SDL_GetSurfaceBlendMode(loop.stay().background_image.get(), &backdrop_mode);
    SDL_SetSurfaceBlendMode(loop.stay().background_image.get(), SDL_BLENDMODE_BLEND);
    blit(loop.stay().background_image.get(), world, 0, 0);
    SDL_SetSurfaceBlendMode(loop.stay().background_image.get(), backdrop_mode);
    draw_tiles(world, cam_x, cam_y);
    loop.stay().enemy_manager->draw(world, cam_x, cam_y);
    for (const auto& [id, figure] : loop.stay().networked_players->other_players)
        draw_figure_straightforward(figure, world, -cam_x, -cam_y);
    draw_figure_straightforward(s.player(), world, -cam_x, -cam_y);
    for (auto& number : loop.stay().damage_numbers) number.draw(world, cam_x, cam_y);
    loop.stay().portal_manager->draw(world, cam_x, cam_y);
    loop._draw_name_plates(world, cam_x, cam_y);  // the names over the heads: cached pictures, one blit each
    loop.play_hud->draw(world, cam_x, cam_y);  // the health panel, drawn over the world like the rest
    loop.notice.draw(world);
    SDL_FillRect(screen, nullptr, SDL_MapRGB(screen->format, 0, 0, 0));
    const Letterbox box = Letterbox::for_window(screen->w, screen->h);
    SDL_Rect target{box.x_offset, box.y_offset, box.scaled_width, box.scaled_height};
    SDL_SetSurfaceBlendMode(world, SDL_BLENDMODE_NONE);
    SDL_BlitScaled(world, nullptr, screen, &target);
    SDL_SetSurfaceBlendMode(world, SDL_BLENDMODE_BLEND);
}

}  // namespace vd::reference_scene
