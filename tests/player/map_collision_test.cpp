#include "common/tmx_map.h"
#include "player/map_collision.h"

#include <gtest/gtest.h>

namespace vd {
namespace {

TEST(MapCollision, OnlyVisibleLayersMarkedForCollisionBlock) {
    const TmxMap map = TmxMap::load(VALDRENN_FIXTURES "/player/collision.tmx");
    const MapCollision view = MapCollision::from_tmx(map);
    EXPECT_EQ(view.tile_width, 32);
    EXPECT_EQ(view.tile_height, 32);
    EXPECT_EQ(view.pixel_width(), 128);
    EXPECT_EQ(view.pixel_height(), 96);
    ASSERT_EQ(view.layers.size(), 2u);  // "ground" and "ledge"
    struct Case {
        double x, y;
        bool solid;
    };
    const Case cases[] = {
        {0, 64, true},      // ground, first cell
        {63.9, 95.9, true},  // ground, last pixel of the second cell
        {64, 64, false},    // right of the ground
        {10, 10, false},    // only the drawn decor, the hidden wall and a layer marked false
        {96, 32, true},     // the ledge (a flipped tile counts as a tile)
        {-0.5, 64, false},  // left of the map
        {0, 96, false},     // below the map
        {1e300, 0, false},
    };
    for (const auto& c : cases) EXPECT_EQ(view.solid_at(c.x, c.y), c.solid) << c.x << "," << c.y;
}

}  // namespace
}  // namespace vd
