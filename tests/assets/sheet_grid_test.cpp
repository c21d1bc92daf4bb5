// Character and weapon sheets have the grids the animation loaders cut them into, and their layers line up.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "asset_tree.h"

using vd::test::load_asset;
using vd::test::opaque_bounds;

namespace {

struct State {
    std::string sheet;
    std::string hair_sheet;
    int cols;  // frames per row as the loader cuts the body sheet
    bool squares;  // cut in 64-pixel squares (else by a fixed count)
    int hair_cols;  // hair sheets are always 64-pixel squares except the jump
};

const std::vector<State> STATES = {
    {"Walk.png", "Walk.png", 0, true, 0},
    {"Idle.png", "Idle.png", 3, true, 3},
    {"Jump.png", "Jump.png", 6, false, 6},
    {"Combat 1h - Halfslash.png", "Combat 1h - halfslash.png", 6, false, 6},
    {"Combat 1h - Idle.png", "Combat 1h - idle.png", 2, false, 2},
};

const std::string ROOT = "images/characters/";

std::vector<std::string> layer_paths(const std::string& g, const std::string& sheet) {
    return {ROOT + "Body/" + g + "/" + sheet, ROOT + "Head/" + g + "/" + sheet,
            ROOT + "Clothing/" + g + "/Torso/Shirt 04 - T-shirt/" + sheet,
            ROOT + "Clothing/" + g + "/Legs/Pants 03 - Pants/" + sheet,
            ROOT + "Clothing/" + g + "/Feet/Shoes 01 - Shoes/" + sheet};
}

bool frames_equal(const SDL_Surface* s, SDL_Rect a, SDL_Rect b) {
    for (int y = 0; y < a.h; ++y) {
        for (int x = 0; x < a.w; ++x) {
            const auto p = vd::test::pixel_at(s, a.x + x, a.y + y);
            const auto q = vd::test::pixel_at(s, b.x + x, b.y + y);
            if (p.r != q.r || p.g != q.g || p.b != q.b || p.a != q.a) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace

TEST(SheetGrids, EveryLayerOfAStateHasTheBodysGrid) {
    for (const std::string g : {"Male", "Female"}) {
        for (const State& st : STATES) {
            const auto body = load_asset(ROOT + "Body/" + g + "/" + st.sheet);
            ASSERT_TRUE(body) << g << " " << st.sheet;
            EXPECT_EQ(body->h, 4 * 64) << "four rows of 64: back, left, front, right";
            if (st.squares) {
                EXPECT_EQ(body->w % 64, 0) << st.sheet;
            } else {
                EXPECT_EQ(body->w % st.cols, 0) << st.sheet;
                EXPECT_EQ(body->w / st.cols, 64) << "frames as wide as the walk's";
            }
            if (st.cols > 0 && st.squares) {
                EXPECT_EQ(body->w, st.cols * 64) << st.sheet;
            }
            for (const std::string& path : layer_paths(g, st.sheet)) {
                const auto layer = load_asset(path);
                ASSERT_TRUE(layer) << path;
                EXPECT_EQ(layer->w, body->w) << path;
                EXPECT_EQ(layer->h, body->h) << path;
            }
        }
    }
}

TEST(SheetGrids, HairSheetsAreCutLikeTheBody) {
    const auto body_walk = load_asset(ROOT + "Body/Male/Walk.png");
    ASSERT_TRUE(body_walk);
    for (const std::string style : {"Medium 01 - Page", "Long 01 - Straight", "Short 01 - Crop"}) {
        for (const State& st : STATES) {
            const auto hair = load_asset(ROOT + "Hair/" + style + "/" + st.hair_sheet);
            ASSERT_TRUE(hair) << style << " " << st.hair_sheet;
            EXPECT_EQ(hair->h, 256) << st.hair_sheet;
            const int expected_cols = st.hair_cols > 0 ? st.hair_cols : body_walk->w / 64;
            EXPECT_EQ(hair->w, expected_cols * 64) << style << " " << st.hair_sheet;
        }
    }
}

TEST(SheetGrids, PreviewIdleSheetsAreThreeByFour) {
    for (const std::string path :
         {"Body/Male/Idle.png", "Head/Female/Idle.png", "Hair/Medium 01 - Page/Idle.png",
          "Clothing/Male/Torso/Tunic 01 - Tunic/Idle.png", "Equipment/Helm/Helm 01 - Iron/Idle.png",
          "Equipment/Weapon/Sword 01 - Iron/Idle.png"}) {
        const auto s = load_asset("images/Characters/" + path);
        ASSERT_TRUE(s) << path;
        EXPECT_EQ(s->w, 192) << path;
        EXPECT_EQ(s->h, 256) << path;
    }
}

// The player's composite image: 100 + base width + max(100, W - base/2) by max(base height, H), with the
// base 64 * 2.8 truncated and W, H the largest sword frame (stance frames scaled 3.3, slash frames 2.5).
TEST(SheetGrids, SwordFramesMakeTheComposite401By211) {
    const auto walk = load_asset(ROOT + "Body/Male/Walk.png");
    const auto idle = load_asset(ROOT + "Props/Sword 01/Combat 1h - Idle.png");
    const auto slash = load_asset(ROOT + "Props/Sword 01/Combat 1h - Halfslash.png");
    ASSERT_TRUE(walk && idle && slash);
    const int base = static_cast<int>(64 * 2.8);
    const int w = std::max(static_cast<int>((idle->w / 2) * 3.3), static_cast<int>((slash->w / 6) * 2.5));
    const int h = std::max(static_cast<int>((idle->h / 4) * 3.3), static_cast<int>((slash->h / 4) * 2.5));
    const int right_padding = std::max(100, w - base / 2);
    EXPECT_EQ(100 + base + right_padding, 401);
    EXPECT_EQ(std::max(base, h), 211);
}

TEST(SheetGrids, EveryFrameOfTheSideRowsShowsTheCharacter) {
    for (const std::string g : {"Male", "Female"}) {
        for (const State& st : STATES) {
            const auto body = load_asset(ROOT + "Body/" + g + "/" + st.sheet);
            ASSERT_TRUE(body);
            const int cols = st.cols > 0 ? st.cols : body->w / 64;
            const int fw = body->w / cols;
            for (int row : {1, 3}) {
                for (int c = 0; c < cols; ++c) {
                    EXPECT_TRUE(opaque_bounds(body.get(), SDL_Rect{c * fw, row * 64, fw, 64}))
                        << g << " " << st.sheet << " row " << row << " frame " << c;
                }
            }
        }
    }
}

// The walk cycle moves: no two neighbouring frames are the same picture, and the feet travel.
TEST(SheetGrids, WalkFramesChangeFromFrameToFrame) {
    const auto legs = load_asset(ROOT + "Clothing/Male/Legs/Pants 03 - Pants/Walk.png");
    ASSERT_TRUE(legs);
    const int cols = legs->w / 64;
    ASSERT_GE(cols, 6);
    int widest = 0;
    int narrowest = 64;
    for (int c = 0; c < cols; ++c) {
        const SDL_Rect a{c * 64, 3 * 64, 64, 64};
        const SDL_Rect b{((c + 1) % cols) * 64, 3 * 64, 64, 64};
        EXPECT_FALSE(frames_equal(legs.get(), a, b)) << "frames " << c << " and " << (c + 1) % cols;
        const auto box = opaque_bounds(legs.get(), a);
        ASSERT_TRUE(box);
        widest = std::max(widest, box->w);
        narrowest = std::min(narrowest, box->w);
    }
    EXPECT_GE(widest - narrowest, 6) << "the stride opens and closes";
}

// Layers line up frame by frame: the shoes end where the body's feet end, and the hair sits on the head.
TEST(SheetGrids, LayersLineUpInEveryFrame) {
    for (const std::string g : {"Male", "Female"}) {
        for (const State& st : STATES) {
            const auto body = load_asset(ROOT + "Body/" + g + "/" + st.sheet);
            const auto feet = load_asset(ROOT + "Clothing/" + g + "/Feet/Shoes 01 - Shoes/" + st.sheet);
            const auto head = load_asset(ROOT + "Head/" + g + "/" + st.sheet);
            const auto hair = load_asset(ROOT + "Hair/Medium 01 - Page/" + st.hair_sheet);
            ASSERT_TRUE(body && feet && head && hair);
            const int cols = st.cols > 0 ? st.cols : body->w / 64;
            const int fw = body->w / cols;
            const int hair_fw = hair->w / cols;
            for (int row = 0; row < 4; ++row) {
                for (int c = 0; c < cols; ++c) {
                    const SDL_Rect frame{c * fw, row * 64, fw, 64};
                    const auto b = opaque_bounds(body.get(), frame);
                    const auto f = opaque_bounds(feet.get(), frame);
                    const auto h = opaque_bounds(head.get(), frame);
                    const auto hr = opaque_bounds(hair.get(), SDL_Rect{c * hair_fw, row * 64, hair_fw, 64});
                    ASSERT_TRUE(b && f && h && hr) << g << " " << st.sheet << " " << row << "/" << c;
                    EXPECT_LE(std::abs((f->y + f->h) - (b->y + b->h)), 2) << g << " " << st.sheet << " " << row << "/" << c;
                    SDL_Rect hair_in_frame = *hr;
                    hair_in_frame.x += frame.x - c * hair_fw;
                    SDL_Rect overlap;
                    EXPECT_TRUE(SDL_IntersectRect(&hair_in_frame, &*h, &overlap))
                        << g << " " << st.sheet << " " << row << "/" << c;
                    EXPECT_LE(h->y, b->y + 2) << "the head is above the body";
                }
            }
        }
    }
}

// Standing, the shoes end on row 61 of the 64-row frame: the player's drawing counts on the empty
// rows under them to put the drawn feet on the ground.
TEST(SheetGrids, StandingShoesEndOnRow61) {
    for (const std::string g : {"Male", "Female"}) {
        for (const std::string shoes : {"Shoes 01 - Shoes", "Boots 01 - Boots"}) {
            const auto feet = load_asset(ROOT + "Clothing/" + g + "/Feet/" + shoes + "/Idle.png");
            ASSERT_TRUE(feet) << g << " " << shoes;
            for (int row = 0; row < 4; ++row) {
                for (int c = 0; c < feet->w / 64; ++c) {
                    const auto f = opaque_bounds(feet.get(), SDL_Rect{c * 64, row * 64, 64, 64});
                    ASSERT_TRUE(f) << g << " " << shoes << " " << row << "/" << c;
                    EXPECT_EQ(f->y + f->h - row * 64, 62) << g << " " << shoes << " " << row << "/" << c;
                }
            }
        }
    }
}

// A half-slash swings: the blade starts behind the character and ends in front of it.
TEST(SheetGrids, TheSlashSwingsFromBehindToTheFront) {
    const auto slash = load_asset(ROOT + "Props/Sword 01/Combat 1h - Halfslash.png");
    ASSERT_TRUE(slash);
    const int fw = slash->w / 6;
    const int fh = slash->h / 4;
    std::vector<double> centres;
    for (int c = 0; c < 6; ++c) {
        const auto box = opaque_bounds(slash.get(), SDL_Rect{c * fw, 3 * fh, fw, fh});
        ASSERT_TRUE(box) << "frame " << c;
        centres.push_back(box->x - c * fw + box->w / 2.0);
    }
    // Facing right, the slash frame is centred on the character: its middle column is the character's centre.
    EXPECT_LT(centres.front(), fw / 2.0);
    EXPECT_GT(centres[3], fw / 2.0);
    EXPECT_GT(centres[3] - centres.front(), fw / 4.0);
    // The left row mirrors it.
    const auto first_left = opaque_bounds(slash.get(), SDL_Rect{0, fh, fw, fh});
    ASSERT_TRUE(first_left);
    EXPECT_GT(first_left->x + first_left->w / 2.0, fw / 2.0);
}
