// The character preview: layer paths and order, facing rows, frame sizes, failures and the cache.
#include "gfx/raster.h"
#include "ui/character_preview.h"
#include "ui_test_support.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace vd {
namespace {
using namespace vd::test;

const std::string CH = "client/assets/images/Characters/";

// Each facing word maps to a sprite-sheet row: back 0, left 1, front 2, right 3. Any other word,
// including "up", the empty string and "Left" with a capital, falls back to the front row 2, so
// the match is case sensitive.
TEST(PreviewRows, FacingWordsPickTheirRow) {
    const std::pair<const char*, int> cases[] = {{"back", 0}, {"left", 1}, {"front", 2}, {"right", 3},
                                                 {"up", 2},   {"", 2},     {"Left", 2}};
    for (auto [word, row] : cases) EXPECT_EQ(CharacterPreview::direction_row(word), row) << word;
}

TEST(PreviewLayers, DefaultsOrderAndOptionalLayers) {
    // With empty appearance and gear the expected stack is the male body, then the default shoes,
    // pants and T-shirt, then the head. The order runs from the first layer drawn to the last.
    EXPECT_EQ(CharacterPreview::layer_paths(Json::object(), Json::object()),
              (std::vector<std::string>{CH + "Body/Male/Idle.png", CH + "Clothing/Male/Feet/Shoes 01 - Shoes/Idle.png",
                                        CH + "Clothing/Male/Legs/Pants 03 - Pants/Idle.png",
                                        CH + "Clothing/Male/Torso/Shirt 04 - T-shirt/Idle.png", CH + "Head/Male/Idle.png"}));
    // Hair colour does not appear in any path. The gear feet name replaces the default shoes. An
    // empty armor name stays an empty torso segment rather than falling back to the default shirt.
    const Json appearance{{"gender", "Female"}, {"hair", "Short 02 - Bob"}, {"hair_color", "Red"}};
    const Json gear{{"weapon", "Sword"}, {"feet", "Boots"}, {"helm", "Cap"}, {"accessory", "Ring"}, {"armor", ""}};
    // The optional layers follow the head in a fixed order: helm, accessory, hair, weapon. The
    // weapon is drawn last, over everything else.
    EXPECT_EQ(CharacterPreview::layer_paths(appearance, gear),
              (std::vector<std::string>{CH + "Body/Female/Idle.png", CH + "Clothing/Female/Feet/Boots/Idle.png",
                                        CH + "Clothing/Female/Legs/Pants 03 - Pants/Idle.png",
                                        CH + "Clothing/Female/Torso//Idle.png", CH + "Head/Female/Idle.png",
                                        CH + "Equipment/Helm/Cap/Idle.png", CH + "Equipment/Accessory/Ring/Idle.png",
                                        CH + "Hair/Short 02 - Bob/Idle.png", CH + "Equipment/Weapon/Sword/Idle.png"}));
    // An empty hair name draws no hair; a hair of the wrong type counts as absent.
    EXPECT_EQ(CharacterPreview::layer_paths(Json{{"hair", ""}}, Json::object()).size(), 5u);
    // A numeric hair and a null helm are both ignored, which leaves only the five base layers.
    EXPECT_EQ(CharacterPreview::layer_paths(Json{{"hair", 3}}, Json{{"helm", nullptr}}).size(), 5u);
}

class PreviewDrawing : public UiTest {
protected:
    // The bounding box of the pixels that differ from black.
    static SDL_Rect painted_box(const SDL_Surface* s) {
        // The box starts inverted so that the first painted pixel sets all four edges. If nothing
        // is painted, the result has width -s->w and height -s->h.
        int x0 = s->w, y0 = s->h, x1 = -1, y1 = -1;
        for (int y = 0; y < s->h; ++y)
            for (int x = 0; x < s->w; ++x) {
                const SDL_Color c = get_pixel(s, x, y);
                if (c.r || c.g || c.b) {
                    x0 = std::min(x0, x);
                    y0 = std::min(y0, y);
                    x1 = std::max(x1, x);
                    y1 = std::max(y1, y);
                }
            }
        // x1 and y1 are inclusive, so one is added. Painted columns 252..347 give a width of 96.
        return {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
    }
    // The target is filled with opaque black so that every pixel the preview draws differs from
    // the background and shows up in painted_box.
    static SurfacePtr black(int w, int h) {
        SurfacePtr s = create_surface(w, h);
        fill_rect(s.get(), SDL_Rect{0, 0, w, h}, SDL_Color{0, 0, 0, 255});
        return s;
    }
};

TEST_F(PreviewDrawing, A192By256SheetGives64PixelFramesScaledAndCentred) {
    // The expected frame is 64 x 64 times the scale: 64 × 1.5 = 96 and 64 × 4 = 256. It is centred
    // on the given point, so at scale 1.5 the top-left is (300 - 48, 200 - 48).
    for (auto [scale, size] : {std::pair{1.5, 96}, std::pair{4.0, 256}}) {
        CharacterPreview preview(640, 480, scale);
        SurfacePtr target = black(640, 480);
        preview.draw_preview(target.get(), Json{{"gender", "Female"}}, std::nullopt, SDL_Point{300, 200});
        const SDL_Rect box = painted_box(target.get());
        EXPECT_EQ(box.w, size) << scale;
        EXPECT_EQ(box.h, size) << scale;
        EXPECT_EQ(box.x, 300 - size / 2) << scale;
        EXPECT_EQ(box.y, 200 - size / 2) << scale;
    }
}

TEST_F(PreviewDrawing, DefaultCentreIsHalfTheWidthAndHeightOverOnePointThree) {
    // The default centre is (640 / 2, 1080 / 1.3). 1080 / 1.3 = 830.8 is truncated to 830.
    CharacterPreview preview(640, 1080, 1.0);
    EXPECT_EQ(preview.default_centre().x, 320);
    EXPECT_EQ(preview.default_centre().y, 830);
    CharacterPreview small(640, 480, 1.0);
    SurfacePtr target = black(640, 480);
    // No centre is passed here, so the preview uses its default_centre.
    small.draw_preview(target.get(), Json{{"gender", "Female"}});
    const SDL_Rect box = painted_box(target.get());
    EXPECT_EQ(box.x + box.w / 2, 320);
    EXPECT_EQ(box.y + box.h / 2, 369);  // 480 / 1.3 = 369.2
}

TEST_F(PreviewDrawing, FacingPicksTheRowAndTheFirstColumn) {
    CharacterPreview preview(640, 480, 1.0);
    // The fixture frames encode their row in blue, 40 per row, and paint green 200 only in the
    // first column. Sampling the centre therefore checks both the row and the column.
    const std::pair<const char*, Uint8> cases[] = {{"back", 0}, {"left", 40}, {"front", 80}, {"right", 120}, {"up", 80}};
    for (auto [direction, blue] : cases) {
        SurfacePtr target = black(200, 200);
        preview.draw_preview(target.get(), Json{{"gender", "Female"}, {"direction", direction}}, std::nullopt,
                             SDL_Point{100, 100});
        const SDL_Color c = get_pixel(target.get(), 100, 100);
        EXPECT_EQ(c.g, 200) << direction;  // the first column's colour, not the grey of the others
        EXPECT_EQ(c.b, blue) << direction;
    }
    EXPECT_EQ(preview.cached_frames(), 4u);  // one per row; "up" reused the front row
}

TEST_F(PreviewDrawing, EmptyGearDrawsTheDefaultClothingAndMissingSheetsAreReportedEachTime) {
    CharacterPreview preview(640, 480, 1.0);
    SurfacePtr target = black(200, 200);
    const Json appearance{{"gender", "Male"}, {"hair", "Nonexistent Style"}};
    // The helm comes from the gear while every clothing layer keeps its default. The hair name has
    // no sheet in the fixture.
    preview.draw_preview(target.get(), appearance, Json{{"helm", "Iron Helm"}}, SDL_Point{100, 100});
    // Body, the three default clothing layers, head, helm: all from the fixture; the missing hair
    // sheet is reported and left out.
    EXPECT_EQ(preview.cached_frames(), 6u);
    // The failure line names the absolute path, formed by joining base() and the relative sheet
    // path with a slash.
    const std::string missing = base().string() + "/" + CH + "Hair/Nonexistent Style/Idle.png";
    EXPECT_EQ(lines_.count_prefix("[CharacterPreview] Failed to load: " + missing + " - "), 1u);
    EXPECT_EQ(lines_.lines().size(), 1u);
    // The 64-pixel frame centred at y 100 starts at row 68. The helm paints frame row 5 and the
    // default shoes paint frame row 60.
    EXPECT_EQ(get_pixel(target.get(), 100, 100 - 32 + 5).r, 150);  // the helm's band
    EXPECT_EQ(get_pixel(target.get(), 100, 100 - 32 + 60).r, 30);   // default shoes
    // A failed load is not cached. The second draw tries the hair sheet again and prints a second
    // line, while the cache stays at six frames.
    preview.draw_preview(target.get(), appearance, Json{{"helm", "Iron Helm"}}, SDL_Point{100, 100});
    EXPECT_EQ(lines_.count_prefix("[CharacterPreview] Failed to load: " + missing), 2u);
    EXPECT_EQ(preview.cached_frames(), 6u);
}

TEST_F(PreviewDrawing, CachedFramesStayAfterTheSheetIsGone) {
    CharacterPreview preview(640, 480, 1.0);
    SurfacePtr first = black(200, 200);
    preview.draw_preview(first.get(), Json::object(), Json::object(), SDL_Point{100, 100});
    // The whole sheet folder is deleted. The second draw must then come entirely from frames
    // cached by the first.
    std::filesystem::remove_all(base() / "client/assets/images/Characters");
    SurfacePtr second = black(200, 200);
    preview.draw_preview(second.get(), Json::object(), Json::object(), SDL_Point{100, 100});
    EXPECT_TRUE(lines_.lines().empty());
    // Every seventh row from 60 to 137 down the centre column must match between the two draws.
    for (int y = 60; y < 140; y += 7) EXPECT_EQ(get_pixel(first.get(), 100, y).r, get_pixel(second.get(), 100, y).r);
    // A new scale is a new frame: the sheet is needed again, and is missing now.
    CharacterPreview other(640, 480, 2.0);
    // A new preview at a new scale has its own cache, so each of the five default layers fails to
    // load once.
    other.draw_preview(second.get(), Json::object(), Json::object(), SDL_Point{100, 100});
    EXPECT_EQ(lines_.count_prefix("[CharacterPreview] Failed to load: "), 5u);
}

// Appearance and gear names come from the server: one that climbs out of the client folder is
// refused with one printed line, even where a sheet lies at the end of the climb.
TEST_F(PreviewDrawing, NamesFromTheServerNeverLeadOutOfTheClientFolder) {
    std::filesystem::create_directories(base() / "secret");
    // A real sheet is placed outside the client folder. A climb that escaped would then find a
    // file instead of merely failing to load.
    std::filesystem::copy_file(base() / (CH + "Head/Male/Idle.png"), base() / "secret/Idle.png");
    struct Case {
        const char* what;
        Json appearance;
        Json gear;
        size_t refused;  // paths, each refused once
    };
    // The gender name enters the path of every default layer, so one bad gender is refused five
    // times. The last case leaves the folder and comes back, and it is still refused.
    const Case cases[] = {
        {"gear", Json::object(), Json{{"feet", "../../../../../../../secret"}}, 1},
        {"hair", Json{{"hair", "../../../../../secret"}}, Json::object(), 1},
        {"gender", Json{{"gender", "../../../../../../secret"}}, Json::object(), 5},  // in all five default layers
        {"a climb that comes back inside", Json::object(), Json{{"helm", "../../Helm/../../Equipment/Helm/Iron Helm"}}, 1},
    };
    for (const Case& c : cases) {
        CharacterPreview preview(640, 480, 1.0);
        const size_t before = lines_.count_prefix("[CharacterPreview] Refused sheet path outside the client folder: ");
        // Three frames are drawn per case, yet the expected count is one per path. A refused path
        // is reported once per preview, not once per frame.
        for (int frame = 0; frame < 3; ++frame) {
            SurfacePtr target = black(200, 200);
            preview.draw_preview(target.get(), c.appearance, c.gear, SDL_Point{100, 100});
        }
        EXPECT_EQ(lines_.count_prefix("[CharacterPreview] Refused sheet path outside the client folder: ") - before,
                  c.refused)
            << c.what;
    }
    // No printed line, refusal or load failure, may contain the path of the secret folder.
    for (const std::string& line : lines_.lines())
        EXPECT_EQ(line.find(base().string() + "/secret"), std::string::npos) << line;
}

}  // namespace
}  // namespace vd
