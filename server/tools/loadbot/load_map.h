#pragma once
// The map of a load run, generated for it: flat ground as wide as the run needs, and every
// PLATFORM_EVERY pixels a raised platform with enemies patrolling it (out of the players' reach, so
// that the run's players never die, but moving, so that the map sends enemy updates as a played map
// does). Spread, the players stand SPACING pixels apart along the ground, each seeing a few others,
// however many they are; in one place, all of them stand at the spawn and see everyone.
#include <string>
#include <utility>

namespace vd::bench {

class LoadMap {
public:
    static constexpr int TILE = 32;
    static constexpr int ROWS = 45;
    static constexpr int GROUND_ROW = 32;       // the players' feet rest on its top edge
    static constexpr int PLATFORM_ROW = 20;
    static constexpr int PLATFORM_TILES = 12;
    static constexpr double PLATFORM_EVERY = 1280;
    static constexpr int ENEMIES_PER_PLATFORM = 3;
    static constexpr double SPACING = 320;      // between two players' places when spread
    static constexpr double FIRST_PLACE = 2000;
    static constexpr double SPAWN_X = 1200;
    static constexpr double STAND_Y = GROUND_ROW * TILE - 129;  // a player's box one pixel above the ground
    static constexpr const char* FILE_NAME = "load_run.tmx";

    LoadMap(int players, bool spread);

    int width_tiles() const { return width_tiles_; }
    double pixel_width() const { return double(width_tiles_) * TILE; }
    // Where player `index` stands: its place on the ground.
    std::pair<double, double> place(int index) const;
    int enemies() const;

    // Writes the map (FILE_NAME) into `maps_dir`, and into `data_dir` the catalogues of `source_data_dir`
    // with the first map's file replaced by it and its spawn rules dropped (the map marks its own).
    void write(const std::string& maps_dir, const std::string& data_dir, const std::string& source_data_dir) const;

    std::string tmx_text() const;

private:
    int platforms() const;

    int players_;
    bool spread_;
    int width_tiles_;
};

}  // namespace vd::bench
