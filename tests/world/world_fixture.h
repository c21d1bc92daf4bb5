#pragma once
// A throw-away resource base with a small generated map, a loopback server with a connected
// client, and a player: everything a game loop needs, built the way start-up builds it.
#include <SDL.h>

#include <memory>
#include <string>
#include <vector>

#include "common/json_util.h"
#include "gfx/surface.h"
#include "loopback_server.h"

namespace vd {

class GameClient;
class GameLoop;
class Player;
class Window;

namespace test {

// Brings SDL up on its dummy drivers once for the whole test program.
void ensure_media();

// Collects printed lines while alive.
class PrintedLines {
public:
    PrintedLines();
    ~PrintedLines();
    PrintedLines(const PrintedLines&) = delete;
    PrintedLines& operator=(const PrintedLines&) = delete;
    std::vector<std::string> lines;
    int count(const std::string& line) const;
    bool contains(const std::string& line) const { return count(line) > 0; }
    void clear() { lines.clear(); }
};

// Colours of the generated tileset's four tiles (tile 3 is blue on its left half only).
inline constexpr SDL_Color TILE_RED{200, 30, 30, 255};
inline constexpr SDL_Color TILE_GREEN{30, 200, 30, 255};
inline constexpr SDL_Color TILE_BLUE{30, 30, 200, 255};
inline constexpr SDL_Color TILE_YELLOW{220, 220, 20, 255};

// The generated map "world_test.tmx": 80 by 40 tiles of 32 pixels.
//  - layer "sky" (no collision): tile 4 (yellow) at column 2, row 1
//  - layer "ground" (collision true): row 32 filled with tile 1 (red); tile 3 flipped
//    horizontally at column 5, row 31
//  - layer "ghost" (hidden, collision true): tile 2 (green) on row 20
//  - objects: "portal" 64x64 at (100, 200); "Portal" point at (500, 300) with radius 0.5;
//    "PORTAL" 10x20 at (1000, 40) with radius 0.1; "portals", "portal2", an unnamed one
class MapTree {
public:
    // `backdrop_w` x `backdrop_h`: the size of the backdrop file; 0 writes none.
    explicit MapTree(int backdrop_w = 1280, int backdrop_h = 720);
    ~MapTree();
    MapTree(const MapTree&) = delete;
    MapTree& operator=(const MapTree&) = delete;

    const std::string& base() const { return base_; }
    std::string maps_dir() const;
    void write_file(const std::string& relative, const std::string& text) const;

private:
    std::string base_;
    std::string old_base_;
};

// The tileset picture of MapTree: four 32x32 tiles in a row.
SurfacePtr make_tileset_image();

// A player built from a character record like start-up does: at (1200, 895), spawned, on the ground.
std::shared_ptr<Player> make_player(const Json& char_id = 42);

// A key held down as SDL's keyboard state sees it, for as long as this lives.
class HeldKey {
public:
    explicit HeldKey(SDL_Scancode place) : place_(place) { state()[place_] = 1; }
    ~HeldKey() { state()[place_] = 0; }
    HeldKey(const HeldKey&) = delete;
    HeldKey& operator=(const HeldKey&) = delete;

private:
    static Uint8* state() { return const_cast<Uint8*>(SDL_GetKeyboardState(nullptr)); }
    SDL_Scancode place_;
};

}  // namespace test
}  // namespace vd
