// Portals as both sides read them from a map: the disc's size and where it leads, with the values a
// map editor may leave behind bounded or ignored.
#include "common/portal_link.h"
#include "common/tmx_map.h"
#include "support/tmx_text.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <unistd.h>

namespace vd {
namespace {

// Each case writes one portal object into a temporary map, loads it and checks the centre, the
// bounded radius and whether a target is kept.
TEST(PortalLink, PropertiesAreReadWithBoundsAndBadTargetsLeaveAPaintedDisc) {
    struct Case {
        const char* what;
        const char* properties;
        double radius;
        std::optional<long long> target;
    };
    // A target is kept only with target_map, target_x and target_y all present and target_map a
    // nonzero whole number, though target_y may be untyped. A huge radius is held at MAX_RADIUS
    // and a negative one at 0.
    const Case cases[] = {
        {"a full link", R"(<property name="radius" type="float" value="0.25"/><property name="target_map" type="int" value="100002"/><property name="target_x" type="int" value="640"/><property name="target_y" value="895"/>)",
         0.25, 100002},
        {"no properties", "", PortalLink::DEFAULT_RADIUS, std::nullopt},
        {"a huge radius", R"(<property name="radius" type="float" value="1e300"/>)", PortalLink::MAX_RADIUS, std::nullopt},
        {"a negative radius", R"(<property name="radius" type="float" value="-2"/>)", 0.0, std::nullopt},
        {"a target without its place", R"(<property name="target_map" type="int" value="100002"/><property name="target_x" type="int" value="1"/>)",
         PortalLink::DEFAULT_RADIUS, std::nullopt},
        {"a target that is no whole number", R"(<property name="target_map" value="1000.5"/><property name="target_x" type="int" value="1"/><property name="target_y" type="int" value="1"/>)",
         PortalLink::DEFAULT_RADIUS, std::nullopt},
        {"a target of words", R"(<property name="target_map" value="town"/><property name="target_x" type="int" value="1"/><property name="target_y" type="int" value="1"/>)",
         PortalLink::DEFAULT_RADIUS, std::nullopt},
        {"a zero target", R"(<property name="target_map" type="int" value="0"/><property name="target_x" type="int" value="1"/><property name="target_y" type="int" value="1"/>)",
         PortalLink::DEFAULT_RADIUS, std::nullopt},
    };
    // The process id in the name keeps test processes that run at the same time from writing the
    // same file.
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("vd_portal_link_" + std::to_string(::getpid()) + ".tmx");
    for (const Case& c : cases) {
        // The name's odd casing is still read as a portal, as the size check below requires.
        const std::string object = std::string(R"(  <object id="1" name="pORTAL" x="100" y="200" width="64" height="32"><properties>)") +
                                   c.properties + "</properties></object>\n";
        // The lambda chooses which cells hold tiles, here those of row 32, and the object text is
        // placed in the map.
        std::ofstream(path) << test::one_layer_map([](int row, int) { return row == 32; }, object);
        const std::vector<PortalLink> portals = PortalLink::read(TmxMap::load(path.string()));
        ASSERT_EQ(portals.size(), 1u) << c.what;
        // The disc sits at the centre of the 64 by 32 box: 100 + 64 / 2 = 132 and 200 + 32 / 2 =
        // 216.
        EXPECT_DOUBLE_EQ(portals[0].x, 132) << c.what;
        EXPECT_DOUBLE_EQ(portals[0].y, 216) << c.what;
        EXPECT_DOUBLE_EQ(portals[0].radius, c.radius) << c.what;
        EXPECT_EQ(portals[0].target_map, c.target) << c.what;
        if (c.target) {
            EXPECT_EQ(portals[0].target_x, 640) << c.what;
            EXPECT_EQ(portals[0].target_y, 895) << c.what;
        }
    }
    // One file is overwritten by every case and removed after the loop.
    std::filesystem::remove(path);
}

TEST(PortalLink, ABoxTouchesTheDrawnDiscOnlyWhenTheyShareArea) {
    // touches_box counts only a shared area: a box that meets just the edge of the disc does not
    // touch it.
    PortalLink portal;
    portal.x = 500;
    portal.y = 500;
    portal.radius = 0.2;  // 60 pixels
    struct Case {
        double x, y;
        bool touches;
    };
    // The last box ends at y = 312 + 128 = 440, exactly 60 px above the centre, so it too meets
    // only the edge.
    const Case cases[] = {
        {440, 440, true},            // the box holds the centre
        {559, 480, true},            // its left edge 59 px right of the centre
        {560, 480, false},           // 60 px: the edge of the disc only
        {500 + 42, 500 + 42, true},  // its corner inside the disc (42 * 42 * 2 < 3600)
        {500 + 43, 500 + 43, false}, // its corner outside (43 * 43 * 2 > 3600)
        {300, 500 - 60 - 128, false},
    };
    // Each box is 128 by 128 with its top-left at (x, y); in the corner cases that top-left corner
    // is the box's nearest point to the centre.
    for (const Case& c : cases) EXPECT_EQ(portal.touches_box(c.x, c.y, 128, 128), c.touches) << c.x << ", " << c.y;
    // A zero radius touches nothing, even a box that holds the centre.
    portal.radius = 0;
    EXPECT_FALSE(portal.touches_box(440, 440, 128, 128));
}

}  // namespace
}  // namespace vd
