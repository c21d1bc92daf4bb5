#pragma once
// Helpers of the player tests: a throw-away asset tree with generated sheets, captured printed
// lines, and a game loop stand-in with a tile map and enemies.
#include "common/json_util.h"
#include "player/map_collision.h"
#include "player/player_game.h"

#include <SDL.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vd {

// Frames of a generated sheet are filled with a colour that names the sheet, the row and the column,
// so that a drawn pixel tells which frame it came from.
SDL_Color frame_colour(int sheet_tag, int row, int col);

// A temporary resource base holding client/assets/...; restores the old base when dropped and
// empties the sprite cache on both ends.
class SheetTree {
public:
    SheetTree();
    ~SheetTree();
    SheetTree(const SheetTree&) = delete;
    SheetTree& operator=(const SheetTree&) = delete;

    const std::string& base() const { return base_; }
    // Writes a cols x rows sheet of frame_w x frame_h frames at a path relative to the base. Each
    // frame is filled (in the band of rows [band_top, band_top + band_height) of the frame, or all
    // of it when band_height is 0) with frame_colour(tag, row, col).
    void write_sheet(const std::string& relative, int cols, int rows, int tag, int frame_w = 64, int frame_h = 64,
                     int band_top = 0, int band_height = 0);
    // Every sheet of a look at the sizes the asset pack uses, and the sword's sheets.
    void write_look(const std::string& gender = "Male", const std::string& hair_style = "Medium 01 - Page");
    void write_sword();

private:
    std::string base_;
    std::string old_base_;
};

// Collects printed lines while alive.
class LineCapture {
public:
    LineCapture();
    ~LineCapture();
    LineCapture(const LineCapture&) = delete;
    LineCapture& operator=(const LineCapture&) = delete;
    std::vector<std::string> lines;
    int count(const std::string& line) const;
};

// A map from text rows: '#' is a solid tile, anything else empty; one collision layer.
MapCollision map_from_rows(const std::vector<std::string>& rows, int tile_size = 32);

class FakeGame : public PlayerGame {
public:
    const MapCollision* collision_map() const override { return has_map ? &map : nullptr; }
    std::optional<EnemyList> enemy_boxes() const override { return enemies; }
    GameClient* connection() const override { return client; }
    double last_frame_ms() const override { return frame_ms; }

    bool has_map = true;
    MapCollision map;
    std::optional<EnemyList> enemies;
    GameClient* client = nullptr;
    double frame_ms = 16.0;
};

}  // namespace vd

namespace vd {

// A TCP listener on 127.0.0.1 at a free port that reads the lines one client sends.
class LoopbackListener {
public:
    LoopbackListener();
    ~LoopbackListener();
    LoopbackListener(const LoopbackListener&) = delete;
    LoopbackListener& operator=(const LoopbackListener&) = delete;
    int port() const { return port_; }
    // The next line sent, or nothing within the time-out.
    std::optional<std::string> read_line(int timeout_ms = 2000);

private:
    int listen_fd_ = -1;
    int peer_fd_ = -1;
    int port_ = 0;
    std::string buffer_;
};

}  // namespace vd
