/*
 * Checks MapRenderer in two ways: the static cut_tile, which copies a rectangle out of a sheet
 * surface and applies the TMX flip bits of a gid, and a renderer built from the fixture's test
 * map. The cut_tile checks use a 4x4 sheet with four distinct pixels, so every corner of a cut
 * tile can be identified after a flip. The renderer checks cover which tiles get prepared, their
 * format and blend mode, drawing at a camera offset, and the TmxError raised when the tileset
 * image is gone.
 */
#include <gtest/gtest.h>

#include "common/tmx_map.h"
#include "core/resource_path.h"
#include "gfx/raster.h"
#include "world/map_renderer.h"
#include "world_fixture.h"

namespace vd {
namespace {

// Four distinct opaque colours, so each corner of a cut 2x2 tile can be told apart after any flip.
constexpr SDL_Color A{255, 0, 0, 255};
constexpr SDL_Color B{0, 255, 0, 255};
constexpr SDL_Color C{0, 0, 255, 255};
constexpr SDL_Color D{255, 255, 0, 255};

// A 2x2 tile at (1, 1) of a 4x4 sheet:  A B
//                                        C D
SurfacePtr two_by_two_sheet() {
    // The tests depend on pixels that are never filled reading alpha 0, both here and on the draw
    // targets below.
    SurfacePtr sheet = create_surface(4, 4);
    fill_rect(sheet.get(), {1, 1, 1, 1}, A);
    fill_rect(sheet.get(), {2, 1, 1, 1}, B);
    fill_rect(sheet.get(), {1, 2, 1, 1}, C);
    fill_rect(sheet.get(), {2, 2, 1, 1}, D);
    return sheet;
}

// SDL_Color has no operator==, so all four channels are compared.
bool same(SDL_Color x, SDL_Color y) { return x.r == y.r && x.g == y.g && x.b == y.b && x.a == y.a; }

struct FlipCase {
    const char* name;
    std::uint32_t flags;
    SDL_Color top_left, top_right, bottom_left, bottom_right;
};

TEST(MapRenderer, CutTilesCarryTheirFlips) {
    test::ensure_media();
    SurfacePtr sheet = two_by_two_sheet();
    // Each row gives the expected colours at the four corners after the flags are applied. A
    // diagonal flip transposes the tile, so C moves to the top right. Adding a horizontal flip
    // then mirrors that result, which gives C A over D B, a clockwise quarter turn.
    const FlipCase cases[] = {
        {"none", 0, A, B, C, D},
        {"horizontal", TMX_FLIPPED_HORIZONTALLY, B, A, D, C},
        {"vertical", TMX_FLIPPED_VERTICALLY, C, D, A, B},
        {"both", TMX_FLIPPED_HORIZONTALLY | TMX_FLIPPED_VERTICALLY, D, C, B, A},
        {"diagonal", TMX_FLIPPED_DIAGONALLY, A, C, B, D},
        {"quarter turn clockwise", TMX_FLIPPED_DIAGONALLY | TMX_FLIPPED_HORIZONTALLY, C, A, D, B},
        {"quarter turn anticlockwise", TMX_FLIPPED_DIAGONALLY | TMX_FLIPPED_VERTICALLY, B, D, A, C},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The gid is raw id 1 with the flip bits ORed in. The rect {1, 1, 2, 2} picks out the
        // coloured 2x2 block of the sheet.
        SurfacePtr tile = MapRenderer::cut_tile(sheet.get(), TmxRect{1, 1, 2, 2}, TmxGid::from_raw(1u | c.flags));
        ASSERT_TRUE(tile);
        EXPECT_TRUE(same(get_pixel(tile.get(), 0, 0), c.top_left));
        EXPECT_TRUE(same(get_pixel(tile.get(), 1, 0), c.top_right));
        EXPECT_TRUE(same(get_pixel(tile.get(), 0, 1), c.bottom_left));
        EXPECT_TRUE(same(get_pixel(tile.get(), 1, 1), c.bottom_right));
    }
}

TEST(MapRenderer, DiagonalFlipSwapsTheSidesAndPixelsPastTheSheetStayClear) {
    test::ensure_media();
    SurfacePtr sheet = two_by_two_sheet();
    // The cut is 4 wide and 2 tall, and the diagonal flip swaps its sides, giving 2 wide and 4
    // tall.
    SurfacePtr tall = MapRenderer::cut_tile(sheet.get(), TmxRect{0, 0, 4, 2}, TmxGid::from_raw(1u | TMX_FLIPPED_DIAGONALLY));
    ASSERT_TRUE(tall);
    EXPECT_EQ(tall->w, 2);
    EXPECT_EQ(tall->h, 4);
    // The rect starts at (2, 2) and is 4x4, so it runs two pixels past the sheet's right and
    // bottom edges. Only its top-left pixel, D, comes from the sheet, while (3, 3) has no source
    // and must stay transparent.
    SurfacePtr edge = MapRenderer::cut_tile(sheet.get(), TmxRect{2, 2, 4, 4}, TmxGid::from_raw(1));
    ASSERT_TRUE(edge);
    EXPECT_TRUE(same(get_pixel(edge.get(), 0, 0), D));
    EXPECT_EQ(get_pixel(edge.get(), 3, 3).a, 0);
}

TEST(MapRenderer, PreparesEachUsedTileOnceAndDrawsVisibleLayersAtTheCameraOffset) {
    test::MapTree tree;
    const TmxMap map = TmxMap::load(get_asset_path("maps/world_test.tmx"));
    MapRenderer renderer(map);
    // sky's tile 4, ground's tile 1 and the flipped tile 3; the hidden layer's tile 2 is never used.
    EXPECT_EQ(renderer.prepared_tile_count(), 3u);
    // tile_image is keyed by gid. Gid 2 appears only on the hidden layer, so it never gets
    // prepared.
    EXPECT_NE(renderer.tile_image(1), nullptr);
    EXPECT_EQ(renderer.tile_image(2), nullptr);
    EXPECT_NE(renderer.tile_image(3u | TMX_FLIPPED_HORIZONTALLY), renderer.tile_image(3));
    // Prepared in the display format; opaque tiles are drawn as plain copies.
    EXPECT_EQ(renderer.tile_image(1)->format->format, SDL_PIXELFORMAT_ARGB8888);
    SDL_BlendMode mode;
    SDL_GetSurfaceBlendMode(const_cast<SDL_Surface*>(renderer.tile_image(1)), &mode);
    EXPECT_EQ(mode, SDL_BLENDMODE_NONE);

    SurfacePtr target = create_surface(1920, 1080);
    // The camera offset is (100, 524), so world row 32 at y 1024 lands at target y 500. Rows 500
    // to 531 being red and rows 499 and 532 clear shows one 32-pixel ground row.
    renderer.draw(target.get(), 100, 1024 - 500);  // ground row 32 at y 500
    EXPECT_TRUE(same(get_pixel(target.get(), 0, 500), test::TILE_RED));
    EXPECT_TRUE(same(get_pixel(target.get(), 1919, 531), test::TILE_RED));
    EXPECT_EQ(get_pixel(target.get(), 0, 499).a, 0);
    EXPECT_EQ(get_pixel(target.get(), 0, 532).a, 0);
    // The flipped tile at column 5 (x 160 - 100 = 60), row 31 (y 468): blue on its right half.
    EXPECT_TRUE(same(get_pixel(target.get(), 60 + 20, 470), test::TILE_BLUE));
    EXPECT_EQ(get_pixel(target.get(), 60 + 5, 470).a, 0);

    // Far outside the map nothing is drawn and nothing fails.
    SurfacePtr empty = create_surface(200, 200);
    // Both offsets put the map entirely out of view, so no tile should be drawn and the call must
    // not fail.
    renderer.draw(empty.get(), -5000, -5000);
    renderer.draw(empty.get(), 90000, 90000);
    EXPECT_EQ(get_pixel(empty.get(), 100, 100).a, 0);
}

TEST(MapRenderer, MissingTilesetImageNamesTheFile) {
    test::MapTree tree;
    // The image is removed after the tree is written but before the map is loaded. The failure
    // must therefore surface in the MapRenderer constructor, as a TmxError that names the file.
    std::remove((tree.maps_dir() + "/tiles.png").c_str());
    const TmxMap map = TmxMap::load(get_asset_path("maps/world_test.tmx"));
    try {
        MapRenderer renderer(map);
        ADD_FAILURE() << "no error";
    } catch (const TmxError& e) {
        EXPECT_NE(std::string(e.what()).find("tiles.png"), std::string::npos) << e.what();
    }
}

}  // namespace
}  // namespace vd
