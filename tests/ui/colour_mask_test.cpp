// The two forms of the mask scan on small fixture masks.
#include "gfx/colour_mask.h"
#include "gfx/image.h"
#include "gfx/raster.h"
#include "ui/rect_layout.h"
#include "ui/region_layout.h"
#include "ui_test_support.h"

#include <gtest/gtest.h>

#include <set>

namespace vd {
namespace {

// The image is loaded from the fixture mask folder. On failure the test is marked failed with the
// loader's error text, and the empty pointer is still returned.
SurfacePtr load_mask(const std::string& name) {
    std::string error;
    SurfacePtr s = load_image(std::string(VALDRENN_FIXTURES) + "/ui/masks/" + name, &error);
    EXPECT_TRUE(s) << error;
    return s;
}

// Each field is named by its mask colour. The same colour means different fields on the two
// screens, for example blue is username on login and first_name on sign-up.
const std::vector<MaskField> LOGIN_TABLE{
    {"username", {0, 0, 255}}, {"password", {0, 255, 255}}, {"signup_btn", {0, 255, 0}}, {"login_btn", {255, 0, 0}}};
const std::vector<MaskField> SIGNUP_TABLE{
    {"first_name", {0, 0, 255}}, {"last_name", {0, 255, 255}}, {"username", {0, 255, 0}}, {"email", {255, 0, 255}}};

// SDL_Rect has no equality operator, so the four members are compared here.
bool same_rect(const SDL_Rect& a, const SDL_Rect& b) { return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h; }

std::string show(const SDL_Rect& r) {
    return "{" + std::to_string(r.x) + "," + std::to_string(r.y) + "," + std::to_string(r.w) + "," + std::to_string(r.h) + "}";
}

TEST(RectangleForm, BoundsAreOneShortAndGrowOnlyWhereAsked) {
    SurfacePtr surface = load_mask("rect_rules.png");
    ColourMask mask(surface.get());
    struct Case {
        const char* what;
        const std::vector<MaskField>* table;
        int grow;
        SDL_Point origin;
        const char* field;
        SDL_Rect expected;
    };
    // The rectangle spans all pixels of the field's colour, with width and height one less than
    // the painted extent. For the two patches, columns 100..229 and rows 20..79 give {100, 20,
    // 129, 59}. A grow of 1 moves the left and top edges back by one and adds two to each size,
    // giving {99, 99, 101, 21} from 100..199 x 100..119. A single pixel gives a zero-size
    // rectangle, and the origin is added to x and y.
    const Case cases[] = {
        // Two patches of one colour (100..149 x 20..39 and 200..229 x 60..79) make one rectangle.
        {"two patches", &LOGIN_TABLE, 0, {0, 0}, "username", {100, 20, 129, 59}},
        // Columns 100..199: 99 wide on the login screen ...
        {"login width", &LOGIN_TABLE, 0, {0, 0}, "password", {100, 100, 99, 19}},
        // ... and 101 wide from column 99 on the account creation screen.
        {"signup width", &SIGNUP_TABLE, 1, {0, 0}, "last_name", {99, 99, 101, 21}},
        {"one pixel", &LOGIN_TABLE, 0, {0, 0}, "signup_btn", {10, 150, 0, 0}},
        {"moved to the screen", &LOGIN_TABLE, 0, {7, 9}, "password", {107, 109, 99, 19}},
    };
    for (const Case& c : cases) {
        const auto rects = RectLayout::compute_rects(mask, *c.table, c.grow, c.origin);
        ASSERT_TRUE(rects.count(c.field)) << c.what;
        EXPECT_TRUE(same_rect(rects.at(c.field), c.expected)) << c.what << ": " << show(rects.at(c.field));
    }
    // Red is not painted: no login button. The blended edge (0, 250, 250) belongs to nothing, so
    // it does not widen the password rectangle (checked above).
    EXPECT_EQ(RectLayout::compute_rects(mask, LOGIN_TABLE, 0, {0, 0}).count("login_btn"), 0u);
}

// contains keeps x in [x, x + w) and y in [y, y + h), so a zero-size rectangle contains no point,
// not even its own corner.
TEST(RectangleForm, HitTestIncludesLeftTopAndExcludesRightBottom) {
    const SDL_Rect r{100, 100, 99, 19};
    EXPECT_TRUE(RectLayout::contains(r, 100, 100));
    EXPECT_TRUE(RectLayout::contains(r, 198, 118));
    EXPECT_FALSE(RectLayout::contains(r, 199, 110));  // the painted last column lies outside
    EXPECT_FALSE(RectLayout::contains(r, 150, 119));
    EXPECT_FALSE(RectLayout::contains(r, 99, 110));
    EXPECT_FALSE(RectLayout::contains(SDL_Rect{10, 150, 0, 0}, 10, 150));
}

TEST(RectangleForm, LayoutCentresThePictureAndScalesTheMaskByHeight) {
    SurfacePtr mask = load_mask("rect_rules.png");  // 320 x 200
    SurfacePtr picture = copy_surface(mask.get());
    RectLayout layout(LOGIN_TABLE, 0);
    // The mask is scaled to 0.8 of the screen height: 0.8 × 500 / 200 = 2, giving 640 x 400.
    layout.layout(picture.get(), mask.get(), 1000, 500, 0.8);  // f = 400 / 200 = 2
    ASSERT_TRUE(layout.picture());
    EXPECT_EQ(layout.picture()->w, 640);
    EXPECT_EQ(layout.picture()->h, 400);
    // The picture is centred on the 1000 x 500 screen: (1000 - 640) / 2 = 180 and (500 - 400) / 2
    // = 50.
    EXPECT_EQ(layout.picture_pos().x, 500 - 320);
    EXPECT_EQ(layout.picture_pos().y, 250 - 200);
    // Columns 100..199 become 200..399 at twice the size.
    const SDL_Rect* pw = layout.rect("password");
    ASSERT_TRUE(pw);
    // Password rows 100..119 become 200..239, so the height is one short of 40, which is 39. The
    // rectangle is shifted by the picture position (180, 50).
    EXPECT_TRUE(same_rect(*pw, SDL_Rect{180 + 200, 50 + 200, 199, 39})) << show(*pw);
    EXPECT_EQ(layout.hits(180 + 250, 50 + 210), std::vector<std::string>{"password"});
    EXPECT_TRUE(layout.hits(0, 0).empty());
}

TEST(ColourMaskScale, NearestPixelKeepsOnlyTheFlatColours) {
    SurfacePtr surface = load_mask("rect_rules.png");
    ColourMask original(surface.get());
    std::set<std::uint32_t> colours;
    for (int y = 0; y < original.height(); ++y)
        for (int x = 0; x < original.width(); ++x) {
            const MaskRgb c = original.at(x, y);
            // Each colour is packed into one 24-bit key, red in the high byte, so the colours can
            // be kept in a set.
            colours.insert((c.r << 16) | (c.g << 8) | c.b);
        }
    for (auto [w, h] : {std::pair{777, 311}, std::pair{123, 91}}) {
        // Nearest-pixel scaling to sizes that do not divide evenly must not create any blended
        // colour that the original lacks.
        ColourMask scaled(surface.get(), w, h);
        ASSERT_EQ(scaled.width(), w);
        ASSERT_EQ(scaled.height(), h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const MaskRgb c = scaled.at(x, y);
                ASSERT_TRUE(colours.count((c.r << 16) | (c.g << 8) | c.b)) << x << "," << y;
            }
    }
}

TEST(RegionForm, CornerTouchingPatchesAreTwoSlotsAndButtonsKeepEveryPiece) {
    SurfacePtr surface = load_mask("slots_corner.png");
    ColourMask mask(surface.get());
    // The arguments are the button colours, the slot colour and at most six slots. The two slots
    // touch only at a corner yet stay two regions, so slot pixels join only through shared edges.
    auto found = mask.regions({{0, 128, 0}, {255, 0, 0}}, {176, 224, 230}, 6);
    ASSERT_EQ(found.slots.size(), 2u);
    EXPECT_EQ(found.slots[0].pixel_count(), 25u);
    EXPECT_TRUE(found.slots[0].contains(9, 9));
    EXPECT_FALSE(found.slots[0].contains(10, 10));
    EXPECT_TRUE(found.slots[1].contains(10, 10));
    // The start button is painted in two pieces: one mask with both, and not the gap between.
    ASSERT_EQ(found.buttons.size(), 2u);
    // Each button collects every pixel of its colour wherever it lies: two pieces of 25 and 10
    // pixels form one region.
    EXPECT_EQ(found.buttons[0].pixel_count(), 25u + 10u);
    EXPECT_TRUE(found.buttons[0].contains(20, 5));
    EXPECT_TRUE(found.buttons[0].contains(27, 9));
    EXPECT_FALSE(found.buttons[0].contains(25, 7));
    // A button colour that is absent still gets an entry at its index, an empty region that
    // contains no point.
    EXPECT_TRUE(found.buttons[1].empty());  // red is not painted
    EXPECT_FALSE(found.buttons[1].contains(0, 0));
}

std::vector<SDL_Point> slot_corners(const ColourMask::Regions& found) {
    std::vector<SDL_Point> out;
    // The output is the top-left corner of each slot's bounding box, in the order regions returned
    // them.
    for (const auto& s : found.slots) out.push_back({s.bounding_box().x, s.bounding_box().y});
    return out;
}

TEST(RegionForm, SevenPatchesKeepTheSixTopmostOrderedByTopThenScan) {
    SurfacePtr surface = load_mask("slots_seven.png");
    ColourMask mask(surface.get());
    const auto corners = slot_corners(mask.regions({}, {176, 224, 230}, 6));
    // The patch with the topmost row, 4, comes first, then the three with top row 5 from left to
    // right. The seventh patch, the lowest, is dropped.
    const std::vector<std::pair<int, int>> expected{{80, 4}, {2, 5}, {20, 5}, {40, 5}, {60, 20}, {2, 30}};
    ASSERT_EQ(corners.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(corners[i].x, expected[i].first) << "slot " << i;
        EXPECT_EQ(corners[i].y, expected[i].second) << "slot " << i;
    }
}

TEST(RegionForm, EqualTopRowsKeepTheColumnScanOrder) {
    SurfacePtr surface = load_mask("slots_shapes.png");
    ColourMask mask(surface.get());
    const auto found = mask.regions({}, {176, 224, 230}, 6);
    ASSERT_EQ(found.slots.size(), 4u);
    EXPECT_EQ(found.slots[0].bounding_box().y, 2);
    // P reaches column 2 further down, so a column scan meets it before Q (columns 10..14).
    EXPECT_TRUE(found.slots[1].contains(2, 19));
    EXPECT_TRUE(found.slots[1].contains(25, 10));
    EXPECT_TRUE(found.slots[2].contains(10, 10));
    EXPECT_TRUE(found.slots[3].contains(28, 10));
    EXPECT_EQ(found.slots[1].pixel_count(), 18u + 24u + 54u);  // top bar, stem below it, bottom bar
}

TEST(RegionForm, WithoutSlotColourTheFocusHasOnlyTheThreeButtons) {
    SurfacePtr surface = load_mask("no_slots.png");
    RegionLayout layout;
    // RegionLayout scans with its own colours. Here the mask has no slot colour, so only the three
    // named buttons are found.
    layout.scan(ColourMask(surface.get()));
    EXPECT_TRUE(layout.slots().empty());
    EXPECT_EQ(layout.focus_order(), (std::vector<std::string>{"start_btn", "delete_btn", "return_btn"}));
    EXPECT_EQ(layout.hit(5, 3), std::optional<std::string>("start_btn"));
    EXPECT_EQ(layout.hit(15, 3), std::optional<std::string>("delete_btn"));
    EXPECT_EQ(layout.hit(25, 3), std::optional<std::string>("return_btn"));
    EXPECT_EQ(layout.hit(35, 3), std::nullopt);
    EXPECT_EQ(layout.region("slot0"), nullptr);
}

TEST(RegionForm, SlotsAreHitBeforeButtonsAndNamedByIndex) {
    SurfacePtr surface = load_mask("slots_seven.png");
    RegionLayout layout;
    layout.scan(ColourMask(surface.get()));
    EXPECT_EQ(layout.focus_order().size(), 6u + 3u);
    // Slots are named slot0, slot1 and so on in scan order. hit tries the slots before the
    // buttons.
    EXPECT_EQ(layout.hit(82, 6), std::optional<std::string>("slot0"));
    EXPECT_EQ(layout.hit(5, 33), std::optional<std::string>("slot5"));
    EXPECT_EQ(layout.hit(33, 48), std::nullopt);  // the seventh patch is not a slot
    EXPECT_EQ(layout.hit(50, 40), std::optional<std::string>("return_btn"));
    EXPECT_EQ(layout.hit(70, 41), std::optional<std::string>("delete_btn"));
    // slot_index parses the digits after "slot" and returns nullopt when none follow.
    EXPECT_EQ(RegionLayout::slot_index("slot12"), std::optional<std::size_t>(12));
    EXPECT_EQ(RegionLayout::slot_index("slotx"), std::nullopt);
    EXPECT_EQ(RegionLayout::slot_index("start_btn"), std::nullopt);
}

TEST(RegionForm, HighlightBlendsOnlyTheRegionsPixels) {
    SurfacePtr surface = load_mask("slots_corner.png");
    ColourMask mask(surface.get());
    const auto found = mask.regions({}, {176, 224, 230}, 6);
    SurfacePtr target = create_surface(40, 30);
    fill_rect(target.get(), SDL_Rect{0, 0, 40, 30}, SDL_Color{0, 0, 0, 255});
    // Alpha 100 over black gives 255 × 100 / 255 = 100 and 215 × 100 / 255 ≈ 84. The tolerance of
    // 1 allows for rounding.
    found.slots[0].blend_onto(target.get(), SDL_Color{255, 215, 0, 100});
    const SDL_Color in = get_pixel(target.get(), 7, 7);
    EXPECT_NEAR(in.r, 255 * 100 / 255, 1);
    EXPECT_NEAR(in.g, 215 * 100 / 255, 1);
    EXPECT_EQ(in.b, 0);
    const SDL_Color out = get_pixel(target.get(), 12, 12);  // the other slot
    EXPECT_EQ(out.r, 0);
    EXPECT_EQ(out.g, 0);
}

TEST(RegionForm, AWholeScreenPatchIsOneSlotWithoutRecursion) {
    SurfacePtr surface = create_surface(1920, 1080);
    fill_rect(surface.get(), SDL_Rect{0, 0, 1920, 1080}, SDL_Color{176, 224, 230, 255});
    ColourMask mask(surface.get());
    // The patch covers 1920 × 1080 = 2,073,600 pixels. It must come back as one slot without the
    // scan nesting a call per pixel, and the absent button stays empty.
    const auto found = mask.regions({{0, 128, 0}}, {176, 224, 230}, 6);
    ASSERT_EQ(found.slots.size(), 1u);
    EXPECT_EQ(found.slots[0].pixel_count(), 1920u * 1080u);
    EXPECT_TRUE(found.buttons[0].empty());
}

}  // namespace
}  // namespace vd
