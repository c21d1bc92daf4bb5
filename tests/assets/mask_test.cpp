// Colour masks: exact flat colours, pictures that line up with them, the six slot regions and the gear regions.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "asset_tree.h"
#include "gfx/raster.h"
#include "ingame/gear_mask.h"
#include "ui/rect_layout.h"
#include "ui/login.h"
#include "ui/region_layout.h"

using vd::test::load_asset;
using vd::test::pixel_at;

namespace {

struct Key {
    std::string field;
    int r, g, b;
};

struct Screen {
    std::string picture;
    std::string mask;
    std::vector<Key> keys;
    std::vector<std::string> text_fields;
};

const std::vector<Screen> RECTANGLE_SCREENS = {
    {"images/ui/login_window.png", "images/ui/login_window_mask.png",
     {{"username", 0, 0, 255}, {"password", 0, 255, 255}, {"signup_btn", 0, 255, 0}, {"login_btn", 255, 0, 0}},
     {"username", "password"}},
    {"images/ui/signup_window.png", "images/ui/signup_window_mask.png",
     {{"first_name", 0, 0, 255},
      {"last_name", 0, 255, 255},
      {"username", 0, 255, 0},
      {"email", 255, 0, 255},
      {"password", 255, 255, 0},
      {"confirm_password", 255, 128, 0},
      {"sign_up_btn", 0, 255, 128},
      {"cancel_btn", 255, 0, 0}},
     {"first_name", "last_name", "username", "email", "password", "confirm_password"}},
};

const Screen SELECTION = {"images/ui/character_selection.png", "images/ui/character_selection_mask.png",
                          {{"start_btn", 0, 128, 0}, {"slot", 176, 224, 230}, {"return_btn", 255, 0, 0},
                           {"delete_btn", 0, 0, 255}},
                          {}};

const std::vector<Key> GEAR = {{"Ring Left", 0, 128, 255}, {"Ring Right", 255, 128, 255}, {"Legs", 0, 128, 128},
                               {"Shield", 0, 0, 255},      {"Weapon", 0, 255, 0},         {"Armor", 255, 0, 0},
                               {"Helmet", 255, 255, 0},    {"Necklace", 255, 128, 0}};

bool is(const vd::test::Px& p, const Key& k) { return p.r == k.r && p.g == k.g && p.b == k.b; }

// Bounding box of each key colour on the mask, and whether every pixel is either black or a key colour.
std::map<std::string, SDL_Rect> key_boxes(const SDL_Surface* mask, const std::vector<Key>& keys, int* strays) {
    std::map<std::string, std::vector<int>> ext;
    *strays = 0;
    for (int y = 0; y < mask->h; ++y) {
        for (int x = 0; x < mask->w; ++x) {
            const auto p = pixel_at(mask, x, y);
            if (p.r == 0 && p.g == 0 && p.b == 0) {
                continue;
            }
            const auto k = std::find_if(keys.begin(), keys.end(), [&](const Key& key) { return is(p, key); });
            if (k == keys.end()) {
                ++*strays;
                continue;
            }
            auto& e = ext[k->field];
            if (e.empty()) {
                e = {x, y, x, y};
            }
            e[0] = std::min(e[0], x);
            e[1] = std::min(e[1], y);
            e[2] = std::max(e[2], x);
            e[3] = std::max(e[3], y);
        }
    }
    std::map<std::string, SDL_Rect> out;
    for (const auto& [name, e] : ext) {
        out[name] = SDL_Rect{e[0], e[1], e[2] - e[0] + 1, e[3] - e[1] + 1};
    }
    return out;
}

}  // namespace

TEST(Masks, RectangleMasksHoldOnlyTheirFlatColoursAsSolidFields) {
    for (const Screen& s : RECTANGLE_SCREENS) {
        const auto mask = load_asset(s.mask);
        const auto picture = load_asset(s.picture);
        ASSERT_TRUE(mask && picture) << s.mask;
        EXPECT_EQ(mask->w, picture->w) << s.mask;
        EXPECT_EQ(mask->h, picture->h) << s.mask;
        int strays = 0;
        const auto boxes = key_boxes(mask.get(), s.keys, &strays);
        EXPECT_EQ(strays, 0) << s.mask << ": pixels of colours outside the table";
        for (const Key& k : s.keys) {
            ASSERT_TRUE(boxes.count(k.field)) << s.mask << " lacks " << k.field;
            const SDL_Rect& r = boxes.at(k.field);
            EXPECT_GE(r.w, 40) << k.field;
            EXPECT_GE(r.h, 20) << k.field;
            // Solid: every pixel of the box has the field's colour, so the field is one clean rectangle.
            int holes = 0;
            for (int y = r.y; y < r.y + r.h; ++y) {
                for (int x = r.x; x < r.x + r.w; ++x) {
                    holes += is(pixel_at(mask.get(), x, y), k) ? 0 : 1;
                }
            }
            EXPECT_EQ(holes, 0) << s.mask << " " << k.field;
            // The picture draws the field there: opaque, and dark behind white text for the text fields.
            const auto centre = pixel_at(picture.get(), r.x + r.w / 2, r.y + r.h / 2);
            EXPECT_EQ(centre.a, 255) << s.picture << " " << k.field;
            if (std::find(s.text_fields.begin(), s.text_fields.end(), k.field) != s.text_fields.end()) {
                EXPECT_LT(centre.r + centre.g + centre.b, 3 * 60) << s.picture << " " << k.field;
            }
        }
        // No two fields overlap.
        for (const auto& [a, ra] : boxes) {
            for (const auto& [b, rb] : boxes) {
                SDL_Rect o;
                if (a < b) {
                    EXPECT_FALSE(SDL_IntersectRect(&ra, &rb, &o)) << a << " and " << b;
                }
            }
        }
    }
}

TEST(Masks, SelectionMaskHasSixSlotsInReadingOrderAndItsButtons) {
    const auto mask = load_asset(SELECTION.mask);
    const auto picture = load_asset(SELECTION.picture);
    ASSERT_TRUE(mask && picture);
    EXPECT_EQ(mask->w, picture->w);
    EXPECT_EQ(mask->h, picture->h);
    int strays = 0;
    const auto boxes = key_boxes(mask.get(), SELECTION.keys, &strays);
    EXPECT_EQ(strays, 0);
    for (const std::string button : {"start_btn", "return_btn", "delete_btn"}) {
        EXPECT_TRUE(boxes.count(button)) << button;
    }
    // The screen's own layout at several window sizes (nearest scaling keeps the flat colours).
    for (const auto& [w, h] : std::vector<std::pair<int, int>>{{1920, 1080}, {1280, 720}, {800, 600}, {2560, 1440}}) {
        vd::RegionLayout layout;
        layout.layout(picture.get(), mask.get(), w, h);
        const auto& slots = layout.slots();
        ASSERT_EQ(slots.size(), 6u) << w << "x" << h;
        for (std::size_t i = 1; i < slots.size(); ++i) {
            EXPECT_GT(slots[i].bounding_box().y, slots[i - 1].bounding_box().y) << "slots are listed top to bottom";
        }
        for (const auto& slot : slots) {
            // A label fits: each slot is a sizeable patch.
            EXPECT_GE(slot.bounding_box().w * 1920 / w, 200);
            EXPECT_GE(slot.bounding_box().h * 1080 / h, 50);
            // The stats panel (40 % of the width at x = (W - width) // 3.8) stays clear of the slots.
            const int panel_w = w * 40 / 100;
            EXPECT_GT(slot.bounding_box().x, static_cast<int>((w - panel_w) / 3.8) + panel_w) << w << "x" << h;
        }
        for (const std::string button : {"start_btn", "delete_btn", "return_btn"}) {
            const auto* region = layout.region(button);
            ASSERT_NE(region, nullptr);
            EXPECT_FALSE(region->empty()) << button << " at " << w << "x" << h;
        }
        EXPECT_EQ(layout.focus_order().size(), 9u);
    }
}

// The rectangle-form screens as the client lays them out: every field found, inside the window.
TEST(Masks, LoginAndAccountFormsLayOutEveryField) {
    const std::vector<double> ks = {0.6, 1.0};
    for (std::size_t i = 0; i < RECTANGLE_SCREENS.size(); ++i) {
        const Screen& s = RECTANGLE_SCREENS[i];
        const auto mask = load_asset(s.mask);
        const auto picture = load_asset(s.picture);
        ASSERT_TRUE(mask && picture);
        std::vector<vd::MaskField> table;
        for (const Key& k : s.keys) {
            table.push_back({k.field, vd::MaskRgb{static_cast<Uint8>(k.r), static_cast<Uint8>(k.g), static_cast<Uint8>(k.b)}});
        }
        for (const auto& [w, h] : std::vector<std::pair<int, int>>{{1920, 1080}, {800, 600}}) {
            vd::RectLayout layout(table, i == 0 ? 0 : 1);
            layout.layout(picture.get(), mask.get(), w, h, ks[i]);
            for (const Key& k : s.keys) {
                const SDL_Rect* r = layout.rect(k.field);
                ASSERT_NE(r, nullptr) << s.mask << " " << k.field << " at " << w << "x" << h;
                EXPECT_GT(r->w, 10);
                EXPECT_GT(r->h, 5);
                EXPECT_GE(r->x, 0);
                EXPECT_LE(r->x + r->w, w);
            }
        }
    }
}

TEST(Masks, InventoryGearRegionsAreFoundOnTheSmoothlyScaledMask) {
    const auto mask = load_asset("images/UI/inventory_mask.png");
    const auto picture = load_asset("images/UI/inventory.png");
    ASSERT_TRUE(mask && picture);
    EXPECT_EQ(mask->w, picture->w);
    EXPECT_EQ(mask->h, picture->h);
    int strays = 0;
    const auto boxes = key_boxes(mask.get(), GEAR, &strays);
    EXPECT_EQ(strays, 0) << "every pixel is either a key colour or far from all of them";
    std::vector<SDL_Color> keys;
    for (const Key& k : GEAR) {
        keys.push_back(SDL_Color{static_cast<Uint8>(k.r), static_cast<Uint8>(k.g), static_cast<Uint8>(k.b), 255});
    }
    // 1920 by 1080 shows a 2000 by 1000 picture at 1536 by 768; 1280 by 720 at 1024 by 512.
    for (const auto& [w, h] : std::vector<std::pair<int, int>>{{1536, 768}, {1024, 512}, {mask->w, mask->h}}) {
        const vd::SurfacePtr scaled = vd::smooth_scale(mask.get(), w, h);
        const auto regions = vd::GearMask::find_regions(scaled.get(), keys);
        ASSERT_EQ(regions.size(), GEAR.size());
        for (std::size_t i = 0; i < GEAR.size(); ++i) {
            ASSERT_TRUE(regions[i]) << GEAR[i].field << " at " << w << "x" << h;
            const SDL_Rect& painted = boxes.at(GEAR[i].field);
            const double sx = static_cast<double>(w) / mask->w;
            const double sy = static_cast<double>(h) / mask->h;
            // The region covers most of the painted box and does not stray outside it.
            EXPECT_GE(regions[i]->w, painted.w * sx * 0.85) << GEAR[i].field;
            EXPECT_GE(regions[i]->h, painted.h * sy * 0.85) << GEAR[i].field;
            EXPECT_GE(regions[i]->x, painted.x * sx - 2) << GEAR[i].field;
            EXPECT_LE(regions[i]->x + regions[i]->w, (painted.x + painted.w) * sx + 2) << GEAR[i].field;
        }
    }
}

// The bag: 10 by 6 slots of 143 by 140 at (56 + c * 148, 81 + r * 150) in the picture's pixels.
TEST(Masks, InventoryPictureHasTheBagGridAtItsFixedPositions) {
    const auto picture = load_asset("images/UI/inventory.png");
    const auto mask = load_asset("images/UI/inventory_mask.png");
    ASSERT_TRUE(picture && mask);
    ASSERT_EQ(picture->w, 2000);
    ASSERT_EQ(picture->h, 1000);
    auto luma = [&](int x, int y) {
        const auto p = pixel_at(picture.get(), x, y);
        return (p.r * 3 + p.g * 6 + p.b) / 10;
    };
    for (int r = 0; r < 6; ++r) {
        for (int c = 0; c < 10; ++c) {
            const int x = 56 + c * 148;
            const int y = 81 + r * 150;
            EXPECT_EQ(pixel_at(picture.get(), x + 71, y + 70).a, 255);
            EXPECT_LT(luma(x + 71, y + 70), 70) << "slot " << r * 10 + c << " is a dark well";
            // The slot's frame lies on the slot's edges: the edge is darker than the slot's frame just inside.
            EXPECT_LT(luma(x, y + 70), luma(x + 2, y + 70)) << "left edge of slot " << r * 10 + c;
            EXPECT_LT(luma(x + 142, y + 70), luma(x + 140, y + 70)) << "right edge of slot " << r * 10 + c;
            EXPECT_LT(luma(x + 71, y), luma(x + 71, y + 2)) << "top edge of slot " << r * 10 + c;
            // No gear region lies over the bag.
            for (int yy : {y, y + 139}) {
                for (int xx : {x, x + 142}) {
                    const auto m = pixel_at(mask.get(), xx, yy);
                    EXPECT_EQ(m.r + m.g + m.b, 0);
                }
            }
        }
    }
}

// The shield box holds nothing and shows its name instead: inside the box, about its middle, and
// clear of its frame, which stays exactly like the frame of the weapon box of the same size.
TEST(Masks, InventoryShieldCaptionSitsInTheMiddleOfItsBoxClearOfTheFrame) {
    const auto picture = load_asset("images/UI/inventory.png");
    const auto mask = load_asset("images/UI/inventory_mask.png");
    ASSERT_TRUE(picture && mask);
    int strays = 0;
    const auto boxes = key_boxes(mask.get(), GEAR, &strays);
    const SDL_Rect shield = boxes.at("Shield");
    const SDL_Rect weapon = boxes.at("Weapon");
    ASSERT_EQ(shield.w, weapon.w);
    ASSERT_EQ(shield.h, weapon.h);
    auto same = [&](int dx, int dy) {
        const auto a = pixel_at(picture.get(), shield.x + dx, shield.y + dy);
        const auto b = pixel_at(picture.get(), weapon.x + dx, weapon.y + dy);
        return a.r == b.r && a.g == b.g && a.b == b.b;
    };
    int frame_differences = 0;
    SDL_Rect caption{shield.w, shield.h, -1, -1};  // x0, y0, x1, y1 of the differing inner pixels
    for (int dy = -4; dy < shield.h + 4; ++dy) {
        for (int dx = -4; dx < shield.w + 4; ++dx) {
            const bool inside = dx >= 0 && dy >= 0 && dx < shield.w && dy < shield.h;
            if (same(dx, dy)) continue;
            if (!inside) {
                ++frame_differences;
                continue;
            }
            caption = {std::min(caption.x, dx), std::min(caption.y, dy), std::max(caption.w, dx),
                       std::max(caption.h, dy)};
        }
    }
    EXPECT_EQ(frame_differences, 0) << "something is drawn over the shield box's frame";
    ASSERT_GE(caption.w, 0) << "the shield box shows no caption";
    EXPECT_GE(caption.x, 4);
    EXPECT_LE(caption.w, shield.w - 5);
    EXPECT_NEAR((caption.x + caption.w) / 2.0, shield.w / 2.0, 6.0);
    EXPECT_NEAR((caption.y + caption.h) / 2.0, shield.h / 2.0, 6.0);
}

// The three hint lines under the equipment side keep 10 px inside the ends of the divider above them
// (1580 to 1950), well clear of the window's frame.
TEST(Masks, InventoryHintLinesStayWithinTheDividerAboveThem) {
    const auto picture = load_asset("images/UI/inventory.png");
    ASSERT_TRUE(picture);
    int left = picture->w, right = -1, lit = 0;
    for (int y = 775; y < 960; ++y) {
        for (int x = 1555; x < 1972; ++x) {
            const auto p = pixel_at(picture.get(), x, y);
            if ((p.r * 3 + p.g * 6 + p.b) / 10 < 100) continue;  // the dark panel, not text
            ++lit;
            left = std::min(left, x);
            right = std::max(right, x);
        }
    }
    ASSERT_GT(lit, 500) << "no hint text under the divider";
    EXPECT_GE(left, 1590);
    EXPECT_LE(right, 1940);
}

// The login screen draws its window over the title menu's picture. Laid out as the login screen lays
// it out on a 16:9 screen, the window hides the picture's gold title whole: no part of the lettering
// shows at its sides or above it.
TEST(Masks, LoginWindowHidesTheMenuTitleWhole) {
    const auto background = load_asset("images/ui/menu_bg.png");
    const auto picture = load_asset("images/ui/login_window.png");
    const auto mask = load_asset("images/ui/login_window_mask.png");
    ASSERT_TRUE(background && picture && mask);
    ASSERT_EQ(background->w, 1920);
    ASSERT_EQ(background->h, 1080);
    vd::RectLayout layout({{"username", {0, 0, 255}}}, 0);
    layout.layout(picture.get(), mask.get(), 1920, 1080, vd::Login::LAYOUT_K);
    ASSERT_NE(layout.picture(), nullptr);
    const SDL_Rect window{layout.picture_pos().x, layout.picture_pos().y, layout.picture()->w, layout.picture()->h};
    auto gold = [](const vd::test::Px& p) { return p.r > 150 && p.g > 100 && p.b < 90 && p.r - p.b > 90; };
    int title = 0, outside = 0;
    for (int y = 0; y < 480; ++y) {  // the title's band; the castle's lit windows lie lower
        for (int x = 0; x < background->w; ++x) {
            if (!gold(pixel_at(background.get(), x, y))) continue;
            ++title;
            if (!vd::RectLayout::contains(window, x, y)) ++outside;
        }
    }
    EXPECT_GT(title, 2000) << "the menu picture has no gold title";
    EXPECT_EQ(outside, 0) << "gold title pixels outside " << window.x << "," << window.y << " " << window.w << "x"
                          << window.h;
}
