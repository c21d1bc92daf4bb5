/*
 * Checks the character status window against a FakePlayer that holds only stats and equipment
 * JSON. The window reads those fields when lines() runs. It turns each stat into a total and a
 * "(base + item bonus)" breakdown, and draws the breakdowns right-aligned inside a bordered panel.
 */
#include "ingame/character_status_window.h"
#include "ingame_fixture.h"

#include "gfx/raster.h"

#include <gtest/gtest.h>

namespace vd {
namespace {

struct FakePlayer {
    Json stats = Json::object();
    Json equipment = Json::object();
};

// Returns the first line with that label. When none matches, it records a non-fatal failure and
// returns an empty static Line, so the caller's checks still run.
const CharacterStatusWindow::Line& line_of(const std::vector<CharacterStatusWindow::Line>& lines, const std::string& label) {
    for (const auto& l : lines) {
        if (l.label == label) return l;
    }
    static CharacterStatusWindow::Line none;
    ADD_FAILURE() << "no line " << label;
    return none;
}

TEST(CharacterStatusWindow, SixteenLinesInOrder) {
    testing::media_up();
    FakePlayer player;
    CharacterStatusWindow window(player);
    const auto lines = window.lines();
    // Sixteen lines: three vitals, a blank, an attributes header with five attributes, a blank,
    // then a combat header with four combat lines.
    ASSERT_EQ(lines.size(), 16u);
    std::vector<std::string> labels;
    for (const auto& l : lines) labels.push_back(l.label);
    EXPECT_EQ(labels, (std::vector<std::string>{"Level:", "HP:", "MP:", "", "\u2014 Attributes \u2014", "Strength:",
                                                "Dexterity:", "Intelligence:", "Endurance:", "Vitality:", "",
                                                "\u2014 Combat \u2014", "Attack:", "Attack Speed:", "Defense:", "Speed:"}));
    EXPECT_EQ(lines[3].kind, CharacterStatusWindow::Line::BLANK);
    EXPECT_EQ(lines[4].kind, CharacterStatusWindow::Line::HEADER);
}

TEST(CharacterStatusWindow, NumbersAsTheStatsHoldThem) {
    testing::media_up();
    FakePlayer player;
    // Numbers keep the JSON's form: integer 3 shows as "3" and 1.0 keeps its ".0". The missing MP
    // and the string STR both count as 0.
    player.stats = Json::parse(R"({"Level": 3, "HP": 40, "ATT_SPD": 1.5, "SPD": 1.0, "STR": "strong"})");
    CharacterStatusWindow window(player);
    struct Case {
        const char* label;
        const char* total;
        const char* breakdown;
    } cases[] = {
        {"Level:", "3", "(3 + 0)"},       {"HP:", "40", "(40 + 0)"},
        {"MP:", "0", "(0 + 0)"},          // absent
        {"Attack Speed:", "1.5", "(1.5 + 0)"},
        {"Speed:", "1.0", "(1.0 + 0)"},   {"Strength:", "0", "(0 + 0)"},  // not a number
    };
    const auto lines = window.lines();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(line_of(lines, c.label).total, c.total);
        EXPECT_EQ(line_of(lines, c.label).breakdown, c.breakdown);
    }
}

TEST(CharacterStatusWindow, FollowsTheStatsAndAddsItemBonuses) {
    testing::media_up();
    FakePlayer player;
    player.stats = Json::parse(R"({"HP": 50, "ATT": 10})");
    CharacterStatusWindow window(player);
    // Damage taken while the window is open shows at the next draw.
    player.stats["HP"] = 38;
    // The attack bonus is 5 from the weapon plus 2.5 from the first ring, 7.5 in all, so the total
    // is 10 + 7.5 = 17.5. The null slot and the slot without bonuses add nothing.
    player.equipment = Json::parse(R"({"weapon_slot": {"bonuses": {"ATT": 5}}, "ring1_slot": {"bonuses": {"ATT": 2.5, "DEF": 1}},
        "ring2_slot": null, "legs_slot": {"name": "no bonuses"}})");
    const auto lines = window.lines();
    EXPECT_EQ(line_of(lines, "HP:").total, "38");
    EXPECT_EQ(line_of(lines, "Attack:").total, "17.5");
    EXPECT_EQ(line_of(lines, "Attack:").breakdown, "(10 + 7.5)");
    EXPECT_EQ(line_of(lines, "Defense:").breakdown, "(0 + 1)");
    // A stat that no item raises gives a bonus of Json 0.
    EXPECT_EQ(window._get_item_bonus("SPD"), Json(0));
}

// The rightmost column in a row band whose pixels are the breakdown's green.
int rightmost_green(const SDL_Surface* s, int top, int bottom) {
    int best = -1;
    for (int y = top; y < bottom; ++y) {
        for (int x = 0; x < s->w; ++x) {
            SDL_Color p = get_pixel(s, x, y);
            // Counts a pixel as green when green is above 150, red is above 100, and both red and
            // blue are more than 30 below green.
            if (p.g > 150 && p.r > 100 && p.r < p.g - 30 && p.b < p.g - 30) best = std::max(best, x);
        }
    }
    return best;
}

TEST(CharacterStatusWindow, BreakdownsEndTwelvePixelsInsideThePanel) {
    testing::media_up();
    FakePlayer player;
    // A six-digit HP and a fractional attack speed make wide breakdowns, which must still end at
    // the same right margin.
    player.stats = Json::parse(R"({"Level": 1, "HP": 123456, "ATT_SPD": 1.25, "STR": 7})");
    CharacterStatusWindow window(player);
    SurfacePtr screen = testing::flat(500, 520, SDL_Color{0, 0, 0, 255});
    window.draw(screen.get());
    // The panel starts at x 50 and is 340 wide with 12 px of padding: 50 + 340 - 12 = 378.
    const int right_edge = 50 + 340 - 12;  // first column past the text
    // Rows 0, 1, 5 and 13 are Level, HP, Strength and Attack Speed. Each row is 26 px tall below
    // the 12 px top padding, so row 5 spans y 192 to 218.
    for (int row : {0, 1, 5, 13}) {
        SCOPED_TRACE(row);
        const int top = 50 + 12 + 26 * row;
        const int last = rightmost_green(screen.get(), top, top + 26);
        // The last green column must fall in 374 to 377, so every breakdown ends within four
        // columns of the margin.
        EXPECT_LE(last, right_edge - 1);
        EXPECT_GE(last, right_edge - 4);
    }
    // The panel's border sits on its edge.
    SDL_Color border = get_pixel(screen.get(), 50, 200);
    EXPECT_EQ((std::array{border.r, border.g, border.b}), (std::array<Uint8, 3>{120, 150, 255}));
}

}  // namespace
}  // namespace vd
