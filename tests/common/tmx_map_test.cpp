/*
 * Loads map fixtures through TmxMap::load and checks what the reader produces. Every data encoding
 * must give the same cell grid, and flip flags are split from tile ids and applied to source
 * pixels. Typed properties, tilesets resolved against their own file, layers, objects and the list
 * of tiles to prepare are checked too. The world tests share one map loaded once for the suite.
 * Each broken fixture must throw a TmxError naming the right file and problem, and the data
 * decoder's base64 and CSV edge cases are checked directly.
 */
#include "common/tmx_data_decoder.h"
#include "common/tmx_map.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace vd {
namespace {

namespace fs = std::filesystem;

// VALDRENN_FIXTURES is a macro naming the fixture root; every map used here sits in its tmx
// folder.
std::string fixture(const std::string& name) { return std::string(VALDRENN_FIXTURES) + "/tmx/" + name; }

// Expected paths are normalized so that a source written with '..', like the terrain image,
// compares equal to the loader's path.
std::string normal(const std::string& path) { return fs::path(path).lexically_normal().string(); }

// The grid every encoding fixture holds: plain ids, then each flip flag, then a few empty cells.
const std::vector<std::uint32_t> ENCODED_CELLS = {1, 2, 0, 3,
                                                  0x80000001u, 0x40000002u, 0x20000003u, 0xE0000004u,
                                                  5, 0, 0, 6};

// Runs once for each fixture name given to INSTANTIATE_TEST_SUITE_P below.
class TmxEncodings : public ::testing::TestWithParam<const char*> {};

TEST_P(TmxEncodings, EveryEncodingGivesTheSameCells) {
    TmxMap map = TmxMap::load(fixture(GetParam()));
    EXPECT_EQ(map.width, 4);
    EXPECT_EQ(map.height, 3);
    EXPECT_EQ(map.tilewidth, 16);
    EXPECT_EQ(map.tileheight, 16);
    EXPECT_EQ(map.pixel_width(), 64);
    EXPECT_EQ(map.pixel_height(), 48);
    ASSERT_EQ(map.layers.size(), 1u);
    const TmxLayer& layer = map.layers[0];
    EXPECT_TRUE(layer.is_tile_layer());
    EXPECT_EQ(layer.cells, ENCODED_CELLS);
    // gid_at(x, y) drops the flip flags: cell (3, 1) holds 0xE0000004u but reads 4, and (0, 1)
    // holds 0x80000001u but reads 1.
    EXPECT_EQ(layer.gid_at(0, 1), 1u);
    EXPECT_EQ(layer.gid_at(3, 1), 4u);
    EXPECT_EQ(layer.gid_at(3, 2), 6u);
    EXPECT_EQ(layer.gid_at(4, 0), 0u) << "outside the grid is empty";
    // A negative coordinate is outside the grid too and reads 0.
    EXPECT_EQ(layer.gid_at(0, -1), 0u);
}

// Each fixture must yield ENCODED_CELLS, whichever encoding and compression it uses.
INSTANTIATE_TEST_SUITE_P(Files, TmxEncodings,
                         ::testing::Values("enc_csv.tmx", "enc_xml.tmx", "enc_base64.tmx", "enc_zlib.tmx",
                                           "enc_gzip.tmx", "enc_zstd.tmx"));

// from_raw takes the three flip bits off into flags and keeps the rest as the id; 0x1000000Au
// shows that the hexagonal bit is also cleared from the id.
TEST(TmxGid, FlipFlagsAreSplitOff) {
    struct Case {
        std::uint32_t raw;
        TmxGid expected;
    };
    const Case cases[] = {
        {0, {0, false, false, false}},
        {7, {7, false, false, false}},
        {0x80000001u, {1, true, false, false}},
        {0x40000002u, {2, false, true, false}},
        {0x20000003u, {3, false, false, true}},
        {0xE0000004u, {4, true, true, true}},
        {0x1000000Au, {10, false, false, false}},  // hexagonal rotation: ignored on orthogonal maps
    };
    for (const auto& c : cases) {
        TmxGid g = TmxGid::from_raw(c.raw);
        EXPECT_EQ(g, c.expected) << std::hex << c.raw;
        // raw() rebuilds the stored value in full except for the hexagonal bit, which from_raw
        // drops.
        EXPECT_EQ(g.raw(), c.raw & ~TMX_ROTATED_HEXAGONAL_120);
    }
}

// drawn_size swaps width and height when the diagonal flag is set, and source_pixel maps a drawn
// pixel back into the 3 by 2 source.
TEST(TmxGid, SourcePixelFollowsTheEditorsFlipOrder) {
    // A 3 x 2 source tile; each case lists, for the drawn tile, which source pixel lands on its corners.
    struct Case {
        std::uint32_t flags;
        int drawn_w, drawn_h;
        std::pair<int, int> top_left, top_right, bottom_left;
    };
    // With both straight flips, drawn (0, 0) reads source (2, 1), the opposite corner; every
    // diagonal case is drawn 2 wide and 3 high.
    const Case cases[] = {
        {0, 3, 2, {0, 0}, {2, 0}, {0, 1}},
        {TMX_FLIPPED_HORIZONTALLY, 3, 2, {2, 0}, {0, 0}, {2, 1}},
        {TMX_FLIPPED_VERTICALLY, 3, 2, {0, 1}, {2, 1}, {0, 0}},
        {TMX_FLIPPED_HORIZONTALLY | TMX_FLIPPED_VERTICALLY, 3, 2, {2, 1}, {0, 1}, {2, 0}},
        {TMX_FLIPPED_DIAGONALLY, 2, 3, {0, 0}, {0, 1}, {2, 0}},
        // Quarter turn clockwise: the source's top-left ends at the top-right.
        {TMX_FLIPPED_DIAGONALLY | TMX_FLIPPED_HORIZONTALLY, 2, 3, {0, 1}, {0, 0}, {2, 1}},
        // Quarter turn anticlockwise: the source's top-left ends at the bottom-left.
        {TMX_FLIPPED_DIAGONALLY | TMX_FLIPPED_VERTICALLY, 2, 3, {2, 0}, {2, 1}, {0, 0}},
    };
    for (const auto& c : cases) {
        // 1 | flags gives tile id 1 with only this case's flags set.
        TmxGid g = TmxGid::from_raw(1 | c.flags);
        auto [dw, dh] = g.drawn_size(3, 2);
        EXPECT_EQ(dw, c.drawn_w) << std::hex << c.flags;
        EXPECT_EQ(dh, c.drawn_h) << std::hex << c.flags;
        EXPECT_EQ(g.source_pixel(0, 0, 3, 2), c.top_left) << std::hex << c.flags;
        // dw - 1 and dh - 1 are the last drawn column and row, which differ from 2 and 1 once the
        // tile is turned.
        EXPECT_EQ(g.source_pixel(dw - 1, 0, 3, 2), c.top_right) << std::hex << c.flags;
        EXPECT_EQ(g.source_pixel(0, dh - 1, 3, 2), c.bottom_left) << std::hex << c.flags;
    }
}

// map_ is set in SetUpTestSuite and deleted in TearDownTestSuite, so map() holds only between
// them; each world test only reads it.
class TmxWorld : public ::testing::Test {
protected:
    static void SetUpTestSuite() { map_ = new TmxMap(TmxMap::load(fixture("world.tmx"))); }
    static void TearDownTestSuite() {
        delete map_;
        map_ = nullptr;
    }
    static const TmxMap& map() { return *map_; }

private:
    static TmxMap* map_;
};
TmxMap* TmxWorld::map_ = nullptr;

TEST_F(TmxWorld, MapAttributesAndTypedProperties) {
    const TmxMap& m = map();
    EXPECT_EQ(m.width, 5);
    EXPECT_EQ(m.height, 4);
    EXPECT_EQ(m.tilewidth, 32);
    EXPECT_EQ(m.tileheight, 32);
    EXPECT_EQ(m.background_color, "#203040");
    const TmxProperties& p = m.properties;
    EXPECT_EQ(p.get_string("title"), "Test field");
    EXPECT_EQ(p.find("title")->type, "string") << "an untyped property is a string";
    EXPECT_EQ(p.get_number("gravity"), 0.57);
    EXPECT_EQ(p.get_integer("level"), -3);
    EXPECT_EQ(p.get_number("level"), -3.0) << "an int reads as a number too";
    EXPECT_EQ(p.get_bool("outdoor"), true);
    EXPECT_EQ(p.get_bool("night"), false) << "a declared boolean 'false' must read false";
    EXPECT_EQ(p.get_string("tint"), "#ff102030");
    EXPECT_EQ(p.get_string("music"), "music/field.mp3");
    EXPECT_EQ(p.get_string("note"), "first line\nsecond line") << "multi-line values live in the element text";
    // Reads of the wrong type count as absent.
    EXPECT_FALSE(p.get_bool("title").has_value());
    // A float does not read as an integer, although an int reads as a number.
    EXPECT_FALSE(p.get_integer("gravity").has_value());
    EXPECT_FALSE(p.get_string("outdoor").has_value());
    EXPECT_FALSE(p.get_number("missing").has_value());
    // number_or falls back when the property has another type, not only when it is missing.
    EXPECT_EQ(p.number_or("title", 0.2), 0.2);
    EXPECT_TRUE(p.bool_or("outdoor", false));
    // The count is exactly the eight properties read above: title, gravity, level, outdoor, night,
    // tint, music and note.
    EXPECT_EQ(p.size(), 8u);
}

TEST_F(TmxWorld, TilesetsAreSortedAndResolvedAgainstTheirOwnFile) {
    const TmxMap& m = map();
    // Tilesets come out ordered by firstgid: 1, 21 and 100.
    ASSERT_EQ(m.tilesets.size(), 3u);
    const TmxTileset& props = m.tilesets[0];
    const TmxTileset& terrain = m.tilesets[1];
    const TmxTileset& statues = m.tilesets[2];
    EXPECT_EQ(props.firstgid, 1u);
    EXPECT_EQ(props.name, "props");
    // props has no file of its own, so its image is resolved against the map's folder.
    EXPECT_TRUE(props.source_file.empty());
    EXPECT_EQ(props.spacing, 2);
    EXPECT_EQ(props.margin, 1);
    EXPECT_EQ(props.columns, 5);
    EXPECT_EQ(props.tilecount, 20);
    EXPECT_EQ(props.image.path, normal(fixture("images/props.png")));
    EXPECT_EQ(props.image.transparent_color, "ff00ff");
    EXPECT_EQ(props.tile_properties.at(7).get_bool("solid"), true);

    // terrain begins where props' 20 tiles end: 1 + 20 = 21.
    EXPECT_EQ(terrain.firstgid, 21u);
    EXPECT_EQ(terrain.name, "terrain");
    EXPECT_EQ(terrain.source_file, normal(fixture("tilesets/terrain.tsx")));
    EXPECT_EQ(terrain.image.source, "../images/terrain.png");
    EXPECT_EQ(terrain.image.path, normal(fixture("images/terrain.png"))) << "relative to the .tsx, not the .tmx";
    EXPECT_EQ(terrain.tilecount, 8);
    EXPECT_EQ(terrain.columns, 4);
    EXPECT_EQ(terrain.properties.get_string("biome"), "forest");

    EXPECT_EQ(statues.firstgid, 100u);
    // statues has no sheet image; each of its two tiles carries its own image.
    EXPECT_TRUE(statues.image.empty());
    EXPECT_EQ(statues.tile_images.size(), 2u);
}

TEST_F(TmxWorld, TileSourceGivesImageAndRectangleForEveryKindOfTileset) {
    const TmxMap& m = map();
    struct Case {
        std::uint32_t raw;
        const char* image;
        TmxRect rect;
        int local_id;
        bool flipped_h;
    };
    // Rectangles add margin and spacing: gid 8 is local 7 in 5 columns, so column 2 and row 1 give
    // x = 1 + 2 * (32 + 2) = 69 and y = 1 + 1 * 34 = 35.
    const Case cases[] = {
        {1, "images/props.png", {1, 1, 32, 32}, 0, false},             // margin only
        {8, "images/props.png", {69, 35, 32, 32}, 7, false},           // margin + spacing, second row
        {20, "images/props.png", {137, 103, 32, 32}, 19, false},       // last tile of the sheet
        {21, "images/terrain.png", {0, 0, 32, 32}, 0, false},          // first tile of the external set
        {0x80000000u | 26, "images/terrain.png", {32, 32, 32, 32}, 5, true},
        {100, "images/statue_a.png", {0, 0, 64, 96}, 0, false},        // collection of images
        {103, "images/statue_b.png", {0, 0, 48, 80}, 3, false},
    };
    for (const auto& c : cases) {
        auto src = m.tile_source(c.raw);
        ASSERT_TRUE(src.has_value()) << c.raw;
        EXPECT_EQ(src->image_path, normal(fixture(c.image))) << c.raw;
        EXPECT_EQ(src->rect, c.rect) << c.raw;
        EXPECT_EQ(src->local_id, c.local_id) << c.raw;
        EXPECT_EQ(src->gid.flipped_horizontally, c.flipped_h) << c.raw;
        // tileset_for must agree with tile_source about which tileset owns the id.
        EXPECT_EQ(src->tileset, m.tileset_for(c.raw)) << c.raw;
    }
    // Empty cells and ids that no tileset holds have no image.
    for (std::uint32_t raw : {0u, 0x80000000u, 29u, 50u, 101u, 102u, 104u, 5000u})
        EXPECT_FALSE(m.tile_source(raw).has_value()) << raw;
}

TEST_F(TmxWorld, LayersInFileOrderWithVisibility) {
    const TmxMap& m = map();
    ASSERT_EQ(m.layers.size(), 7u);
    const char* names[] = {"background", "ground", "hidden walls", "false collision", "objects", "grouped", "sky"};
    const bool visible[] = {true, true, false, true, true, false, true};
    for (std::size_t i = 0; i < m.layers.size(); ++i) {
        EXPECT_EQ(m.layers[i].name, names[i]);
        EXPECT_EQ(m.layers[i].visible, visible[i]) << names[i];
    }
    // Object and image layers sit in the same list as tile layers, in file order.
    EXPECT_EQ(m.layers[4].kind, TmxLayerKind::object);
    EXPECT_EQ(m.layers[6].kind, TmxLayerKind::image);
    EXPECT_EQ(m.layers[6].image.path, normal(fixture("images/sky.png")));
    EXPECT_DOUBLE_EQ(m.layers[3].opacity, 0.5);
    EXPECT_EQ(m.layers[0].properties.get_number("parallax"), 0.5);

    std::vector<std::string> visible_tiles;
    // visible_tile_layers skips hidden layers and layers of other kinds; the half-opaque 'false
    // collision' layer still counts.
    for (const TmxLayer* l : m.visible_tile_layers()) visible_tiles.push_back(l->name);
    EXPECT_EQ(visible_tiles, (std::vector<std::string>{"background", "ground", "false collision"}));

    // The hidden collision layer still carries its cells and property; it is up to the game to skip it.
    const TmxLayer* hidden = m.find_layer("hidden walls");
    ASSERT_NE(hidden, nullptr);
    EXPECT_EQ(hidden->properties.get_bool("collision"), true);
    EXPECT_EQ(hidden->gid_at(0, 0), 24u);
    EXPECT_EQ(m.find_layer("false collision")->properties.get_bool("collision"), false);
    // tile_at keeps the flip flags that gid_at drops.
    EXPECT_EQ(m.find_layer("ground")->tile_at(4, 2), TmxGid::from_raw(0x80000015u));
    EXPECT_EQ(m.find_layer("nowhere"), nullptr);
}

TEST_F(TmxWorld, ObjectsWithTileObjectsMovedToTheirTopLeft) {
    // all_objects returns the objects in file order, the hidden one included.
    auto objects = map().all_objects();
    ASSERT_EQ(objects.size(), 7u);
    const TmxObject& portal = *objects[0];
    EXPECT_EQ(portal.name, "Portal");
    EXPECT_EQ(portal.type, "warp");
    EXPECT_DOUBLE_EQ(portal.x, 100);
    EXPECT_DOUBLE_EQ(portal.y, 200);
    EXPECT_DOUBLE_EQ(portal.width, 64);
    EXPECT_DOUBLE_EQ(portal.height, 64);
    EXPECT_EQ(portal.properties.get_number("radius"), 0.35);
    EXPECT_EQ(portal.properties.get_integer("target"), 100002);
    EXPECT_FALSE(portal.is_tile_object());

    const TmxObject& point = *objects[1];
    EXPECT_EQ(point.shape, TmxObjectShape::point);
    EXPECT_DOUBLE_EQ(point.x, 40.5);
    EXPECT_DOUBLE_EQ(point.y, 60.25);
    EXPECT_DOUBLE_EQ(point.width, 0);
    EXPECT_DOUBLE_EQ(point.height, 0);
    EXPECT_FALSE(point.properties.has("radius"));

    EXPECT_TRUE(objects[2]->name.empty());
    EXPECT_EQ(objects[2]->shape, TmxObjectShape::ellipse);

    // A tile object without its own size takes its tile's size and is moved up by it.
    const TmxObject& statue = *objects[3];
    EXPECT_TRUE(statue.is_tile_object());
    EXPECT_EQ(statue.shape, TmxObjectShape::tile);
    EXPECT_EQ(statue.type, "decor") << "newer files write class instead of type";
    EXPECT_EQ(statue.gid.id, 100u);
    EXPECT_DOUBLE_EQ(statue.x, 128);
    EXPECT_DOUBLE_EQ(statue.width, 64);
    EXPECT_DOUBLE_EQ(statue.height, 96);
    EXPECT_DOUBLE_EQ(statue.y, 160 - 96);

    // The crate has its own height of 48, so it moves up by that and not by its tile's size: 96 -
    // 48 = 48.
    const TmxObject& crate = *objects[4];
    EXPECT_EQ(crate.gid.id, 8u);
    EXPECT_TRUE(crate.gid.flipped_horizontally);
    EXPECT_DOUBLE_EQ(crate.y, 96 - 48);
    EXPECT_DOUBLE_EQ(crate.height, 48);

    const TmxObject& fence = *objects[5];
    EXPECT_EQ(fence.shape, TmxObjectShape::polyline);
    EXPECT_DOUBLE_EQ(fence.rotation, 15);
    ASSERT_EQ(fence.points.size(), 3u);
    // The polyline's points keep their own coordinates, here a negative y of -8.5.
    EXPECT_DOUBLE_EQ(fence.points[1].second, -8.5);

    EXPECT_FALSE(objects[6]->visible);
}

TEST_F(TmxWorld, UsedTilesListsWhatTheRendererMustPrepare) {
    // Visible layers and visible tile objects only; flipped variants count separately.
    const std::vector<std::uint32_t> expected = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 21, 22, 100,
                                                 0x80000008u, 0x80000015u};
    // The list comes out in ascending raw order, so the flagged variants follow the plain ids.
    EXPECT_EQ(map().used_tiles(), expected);
}

// One broken fixture and what its TmxError must report.
struct BrokenCase {
    const char* file;       // fixture; the error must name it
    const char* named;      // the file the message must name, when another than `file`
    const char* problem;    // a part of the problem text
};

// Lets the test framework print a case by its fixture name in failure output.
void PrintTo(const BrokenCase& c, std::ostream* os) { *os << c.file; }

class TmxBrokenFiles : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(TmxBrokenFiles, ThrowNamingTheFileAndTheProblem) {
    const BrokenCase& c = GetParam();
    const std::string path = fixture(c.file);
    // An error in a referenced tileset names that file, normalized, and not the map that refers to
    // it.
    const std::string named = c.named ? normal(fixture(c.named)) : path;
    try {
        TmxMap::load(path);
        FAIL() << c.file << " loaded without an error";
    } catch (const TmxError& e) {
        EXPECT_EQ(e.file(), named);
        EXPECT_NE(e.problem().find(c.problem), std::string::npos) << e.what();
        // what() must be the file, a colon and a space, then the problem.
        EXPECT_EQ(std::string(e.what()), named + ": " + e.problem());
    }
}

// The last case points load at a folder instead of a file.
INSTANTIATE_TEST_SUITE_P(
    Cases, TmxBrokenFiles,
    ::testing::Values(BrokenCase{"missing.tmx", nullptr, "file not found"},
                      BrokenCase{"broken_xml.tmx", nullptr, "bad XML at line 7"},
                      BrokenCase{"broken_not_a_map.tmx", nullptr, "not a TMX map"},
                      BrokenCase{"broken_orientation.tmx", nullptr, "unsupported orientation 'isometric'"},
                      BrokenCase{"broken_no_size.tmx", nullptr, "without width, height"},
                      BrokenCase{"broken_base64.tmx", nullptr, "layer 'ground': invalid base64 data"},
                      BrokenCase{"broken_csv.tmx", nullptr, "bad CSV value 'x' at position 3"},
                      BrokenCase{"broken_size_csv.tmx", nullptr, "layer data has 11 tiles, expected 12"},
                      BrokenCase{"broken_size_base64.tmx", nullptr, "has 44 bytes, expected 48"},
                      BrokenCase{"broken_size_zlib.tmx", nullptr, "expected 48"},
                      BrokenCase{"broken_size_zstd.tmx", nullptr, "has 8 bytes, expected 48"},
                      BrokenCase{"broken_truncated_zlib.tmx", nullptr, "zlib data"},
                      BrokenCase{"broken_corrupt_gzip.tmx", nullptr, "corrupt gzip data"},
                      BrokenCase{"broken_compression.tmx", nullptr, "unknown compression 'lzma'"},
                      BrokenCase{"broken_encoding.tmx", nullptr, "unknown encoding 'base32'"},
                      BrokenCase{"broken_property.tmx", nullptr, "property 'count' of type int has the value 'many'"},
                      BrokenCase{"broken_missing_tsx.tmx", "tilesets/nowhere.tsx", "file not found"},
                      BrokenCase{"broken_tsx_xml.tmx", "tilesets/broken.tsx", "bad XML at line 4"},
                      BrokenCase{"tilesets", nullptr, "is a folder"}));

// Whitespace anywhere is skipped and missing padding is accepted. A lone leftover character, data
// after '=', too much or too little padding, characters outside the alphabet and control bytes all
// throw.
TEST(TmxDataDecoder, Base64EdgeCases) {
    EXPECT_EQ(TmxDataDecoder::decode_base64(""), "");
    EXPECT_EQ(TmxDataDecoder::decode_base64("QQ=="), "A");
    EXPECT_EQ(TmxDataDecoder::decode_base64("QUI="), "AB");
    EXPECT_EQ(TmxDataDecoder::decode_base64(" QU\nJD \t"), "ABC");
    EXPECT_EQ(TmxDataDecoder::decode_base64("QQ"), "A") << "missing padding is tolerated";
    for (const char* bad : {"Q", "QQ=A", "QQ===", "QQ=", "Q-==", "QUJD\x01"})
        EXPECT_THROW(TmxDataDecoder::decode_base64(bad), std::runtime_error) << bad;
}

TEST(TmxDataDecoder, CsvToleratesTrailingCommaAndRejectsOverflow) {
    // Spaces and newlines round values and one trailing comma are allowed; an empty value between
    // commas, a minus sign and anything past 2^32 - 1 throw.
    EXPECT_EQ(TmxDataDecoder::decode_csv(" 1, 2,\n3,\n"), (std::vector<std::uint32_t>{1, 2, 3}));
    EXPECT_EQ(TmxDataDecoder::decode_csv("4294967295"), (std::vector<std::uint32_t>{0xFFFFFFFFu}));
    EXPECT_THROW(TmxDataDecoder::decode_csv("4294967296"), std::runtime_error);
    EXPECT_THROW(TmxDataDecoder::decode_csv("1,,2"), std::runtime_error);
    EXPECT_THROW(TmxDataDecoder::decode_csv("-1"), std::runtime_error);
    // Two tiles match the expected count here, yet csv data with a compression given still throws.
    EXPECT_THROW(TmxDataDecoder::decode("1,2", "csv", "zlib", 2), std::runtime_error);
}

}  // namespace
}  // namespace vd
