/*
 * Checks how DebugOverlay::build_lines turns a player's position, direction and optional server
 * report into coloured text lines, and how DebugOverlay::draw paints a panel with them. Without a
 * report the lines end in two grey hints; a report adds differences, its age and the rectangles.
 * Out-of-range positions print pinned, and a malformed report makes build_lines throw after
 * keeping the lines already built, which draw turns into one printed error per call.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "gfx/raster.h"
#include "gfx/surface.h"
#include "player/player.h"
#include "world/debug_overlay.h"
#include "world_fixture.h"

namespace vd {
namespace {

// Keeps only each line's text, so a whole list compares in one assertion.
std::vector<std::string> texts(const std::vector<DebugOverlay::Line>& lines) {
    std::vector<std::string> out;
    for (const auto& line : lines) out.push_back(line.text);
    return out;
}

// Only x and y are set; direction and everything else keep Player's defaults.
Player facing_right_at(double x, double y) {
    Player player;
    player.x = x;
    player.y = y;
    return player;
}

TEST(DebugOverlay, WithoutReportShowsPositionDirectionClientRectanglesAndTwoGreyLines) {
    test::ensure_media();
    Player player = facing_right_at(1000.9, 800.2);
    std::vector<DebugOverlay::Line> lines;
    // The second argument is the current time in ms. Further on, the age is that time minus the
    // report's timestamp: 9000 - 10000 = -1000.
    DebugOverlay::build_lines(player, 0, lines);
    // The 401-pixel figure is centred on the 128-pixel collision box (136 to its left); its 179-pixel
    // frame starts 100 pixels in. Facing right, the 100-pixel reach starts 90 pixels inside the frame's
    // right edge: 1000.9 - 136 + 100 + 179 - 90 = 1053.9, cut to 1053. It is as high as the box, 128.
    const std::vector<std::string> expected = {
        "Player Pos: (1000, 800)", "Direction: right", "Client (Visual): (1053, 800, 100, 128)",
        "Client (Collision): (1053, 800, 100, 128)", "Server: No data received yet",
        "Attack an enemy to see server data"};
    EXPECT_EQ(texts(lines), expected);
    // step is each line's advance. The grey lines have red 128.
    EXPECT_EQ(lines[0].step, 25);
    EXPECT_EQ(lines[2].step, 20);
    EXPECT_EQ(lines[4].color.r, 128);
}

TEST(DebugOverlay, PositionsBeyondAnyIntegerArePinned) {
    test::ensure_media();
    const std::pair<double, const char*> cases[] = {
        {1e300, "9000000000000000000"}, {-1e300, "-9000000000000000000"},
        {std::numeric_limits<double>::infinity(), "9000000000000000000"}, {std::nan(""), "0"}};
    // Values beyond ±9e18 print as that bound, and NaN prints as 0.
    for (const auto& [value, text] : cases) {
        Player player = facing_right_at(value, value);
        std::vector<DebugOverlay::Line> lines;
        DebugOverlay::build_lines(player, 0, lines);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines[0].text, std::string("Player Pos: (") + text + ", " + text + ")") << value;
    }
}

TEST(DebugOverlay, FullReportComparesPositionsDirectionsAndRectangles) {
    test::ensure_media();
    Player player = facing_right_at(1000, 800);
    // The client's own box is (1053, 800, 100, 128); the server's lies 3 to the right and 2 higher.
    player.server_debug_data = Json{{"attack_rect", {{"x", 1056}, {"y", 798}, {"w", 100}, {"h", 128}}},
                                    {"enemy_rect", {{"x", 1100}, {"y", 850}, {"w", 32}, {"h", 32}}},
                                    {"player_pos", {{"x", 1010}, {"y", 800}}},
                                    {"client_pos", {{"x", 1000}, {"y", 805.5}}},
                                    {"player_dir", "left"},
                                    {"timestamp", 10000}};
    std::vector<DebugOverlay::Line> lines;
    DebugOverlay::build_lines(player, 9000, lines);  // a report from the client's future
    const std::vector<std::string> got = texts(lines);
    ASSERT_EQ(got.size(), 11u);
    // Server minus client: 1010 - 1000 = 10 and 800 - 805.5 = -5.5.
    EXPECT_EQ(got[4], "Pos Diff: (10, -5.5)");
    EXPECT_EQ(got[5], "Dir Mismatch! Client: unknown, Server: left");
    EXPECT_EQ(got[6], "Server data age: -1000ms");
    EXPECT_EQ(got[7], "Server: (1056, 798, 100, 128)");
    // dx = 1056 - 1053 and dy = 800 - 798.
    EXPECT_EQ(got[8], "Visual diff: dx=3, dy=2");
    EXPECT_EQ(got[9], "Collision diff: dx=3, dy=2");
    EXPECT_EQ(got[10], "Enemy: (1100, 850, 32, 32)");
    // The server's rectangle line is drawn with blue at 255.
    EXPECT_EQ(lines[7].color.b, 255);
}

TEST(DebugOverlay, BrokenRectangleStopsThePanelWithOneLinePerFrame) {
    test::ensure_media();
    Player player = facing_right_at(1000, 800);
    // The attack rectangle has no "w", so reading it throws partway through the lines.
    player.server_debug_data = Json{{"attack_rect", {{"x", 1}, {"y", 2}, {"h", 4}}}, {"timestamp", 5}};
    std::vector<DebugOverlay::Line> lines;
    EXPECT_THROW(DebugOverlay::build_lines(player, 5, lines), std::exception);
    ASSERT_EQ(lines.size(), 5u);  // drawn up to the failing line
    EXPECT_EQ(lines[4].text, "Server data age: 0ms");

    test::PrintedLines printed;
    SurfacePtr screen = create_surface(1280, 720);
    // draw catches the exception and prints a single error line instead of stopping.
    DebugOverlay::draw(screen.get(), player, 5);
    ASSERT_EQ(printed.lines.size(), 1u);
    EXPECT_EQ(printed.lines[0].rfind("[DEBUG] Error drawing debug overlay: ", 0), 0u);
    // The panel was drawn at (width - 410, 10), 400 by 200, black at alpha 180.
    EXPECT_NEAR(get_pixel(screen.get(), 1280 - 410 + 395, 205).a, 180, 2);
    // One pixel left of the panel is untouched.
    EXPECT_EQ(get_pixel(screen.get(), 1280 - 411, 205).a, 0);
    // Row 210 lies just below the panel, whose 200 rows start at 10.
    EXPECT_EQ(get_pixel(screen.get(), 1280 - 410 + 395, 210).a, 0);
    DebugOverlay::draw(screen.get(), player, 5);  // the next frame says it again
    EXPECT_EQ(printed.lines.size(), 2u);
}

}  // namespace
}  // namespace vd
