// Where a portal leads: the server's choice from its record of the character, and the generated
// maps' portals, which come in pairs whose arrivals stand on the ground beside the partner.
#include "common/portal_link.h"
#include "common/tmx_map.h"
#include "core/map_names.h"
#include "server/world/map_geometry.h"
#include "server/world/portal_travel.h"
#include "support/tmx_text.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <unistd.h>

namespace vd {
namespace {

// A portal object: its centre is (cx, cy), its drawn radius 60 pixels; `target` empty for a painted one.
std::string portal_object(int id, int cx, int cy, const std::string& target) {
    std::string text = "  <object id=\"" + std::to_string(id) + "\" name=\"Portal\" x=\"" + std::to_string(cx) +
                       "\" y=\"" + std::to_string(cy) + "\">\n   <properties>\n"
                       "    <property name=\"radius\" type=\"float\" value=\"0.2\"/>\n";
    if (!target.empty())
        text += "    <property name=\"target_map\" type=\"int\" value=\"" + target +
                "\"/>\n    <property name=\"target_x\" value=\"640\"/>\n    <property name=\"target_y\" type=\"int\" value=\"895\"/>\n";
    return text + "   </properties>\n   <point/>\n  </object>\n";
}

TEST(PortalTravel, TheServerChoosesFromItsOwnRecordOfTheCharacter) {
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("vd_portals_" + std::to_string(::getpid()) + ".tmx");
    // A painted portal at x 400, one to map 100002 at x 1000, one to a map the world lacks at x 1600.
    std::ofstream(path) << test::one_layer_map([](int row, int) { return row == 32; },
                                               portal_object(1, 400, 960, "") + portal_object(2, 1000, 960, "100002") +
                                                   portal_object(3, 1600, 960, "100009"));
    const MapGeometry g = MapGeometry::load(path.string());
    std::filesystem::remove(path);
    ASSERT_EQ(g.portals().size(), 3u);
    const PortalTravel::MapKnown known = [](long long id) { return id == 100001 || id == 100002; };
    constexpr double NOW = 100.0;

    struct Case {
        const char* what;
        double x;
        double hp;
        double travelled_at;
        std::optional<long long> to;  // nothing: refused with `reason`
        const char* reason;
    };
    const Case cases[] = {
        {"box over the portal", 1000 - 64, 50, -1e9, 100002, ""},
        {"box edge just inside the disc", 1000 + 59 - 1, 50, -1e9, 100002, ""},
        {"box edge just outside the disc", 1000 + 60, 50, -1e9, std::nullopt, "No portal in reach"},
        {"a painted portal leads nowhere", 400 - 64, 50, -1e9, std::nullopt, "No portal in reach"},
        {"a portal to a map the world lacks", 1600 - 64, 50, -1e9, std::nullopt, "No portal in reach"},
        {"fallen", 1000 - 64, 0, -1e9, std::nullopt, "You cannot travel while fallen"},
        {"within a second of the last travel", 1000 - 64, 50, NOW - 0.9, std::nullopt, "Too soon after the last travel"},
        {"a second after the last travel", 1000 - 64, 50, NOW - 1.0, 100002, ""},
    };
    for (const Case& c : cases) {
        OnlinePlayer p;
        p.row.map_id = 100001;
        p.row.x = c.x;
        p.row.y = 895;
        p.row.stats = Json{{"HP", c.hp}, {"MAX_HP", 100}};
        p.travelled_at = c.travelled_at;
        const auto choice = PortalTravel::choose(p, g, known, NOW);
        if (c.to) {
            const auto* to = std::get_if<PortalTravel::Destination>(&choice);
            ASSERT_TRUE(to) << c.what << ": " << std::get<std::string>(choice);
            EXPECT_EQ(to->map_id, *c.to) << c.what;
            EXPECT_EQ(to->x, 640) << c.what;
            EXPECT_EQ(to->y, 895) << c.what;
        } else {
            const auto* reason = std::get_if<std::string>(&choice);
            ASSERT_TRUE(reason) << c.what;
            EXPECT_EQ(*reason, c.reason) << c.what;
        }
    }
}

// The generated world: every portal leads to a map of the table, its arrival stands on the ground
// there (the ground rule), touches no portal and lies beside a partner portal that leads back.
TEST(PortalTravel, TheGeneratedMapsPortalsComeInPairs) {
    const std::filesystem::path maps = std::filesystem::path(VALDRENN_BUILD_DIR) / "client/assets/maps";
    if (!std::filesystem::exists(maps / "sydney_a.tmx")) GTEST_SKIP() << "the asset pack is not built";
    constexpr double BOX = MapGeometry::PLAYER_SIZE;
    constexpr double BESIDE = 400;  // how far an arrival may lie from its partner's centre
    std::map<long long, MapGeometry> world;
    for (const auto& [id, file] : MAP_ID_TO_FILENAME) world.emplace(id, MapGeometry::load((maps / file).string()));
    ASSERT_GE(world.size(), 3u);
    int links = 0;
    for (const auto& [id, g] : world) {
        for (const PortalLink& portal : g.portals()) {
            ASSERT_TRUE(portal.target_map) << "a portal of map " << id << " at x " << portal.x << " leads nowhere";
            const auto there = world.find(*portal.target_map);
            ASSERT_NE(there, world.end()) << "map " << id << " leads to unknown map " << *portal.target_map;
            const MapGeometry& target = there->second;
            const double x = portal.target_x;
            const double y = portal.target_y;
            const std::string where = std::to_string(id) + " -> " + std::to_string(*portal.target_map) + " (" +
                                      std::to_string(x) + ", " + std::to_string(y) + ")";
            EXPECT_EQ(target.player_landing_y(x, y), y) << where << ": the arrival does not stand on the ground";
            EXPECT_FALSE(target.player_collides(x, y)) << where << ": the arrival is inside solid tiles";
            const PortalLink* partner = nullptr;
            for (const PortalLink& other : target.portals()) {
                EXPECT_FALSE(other.touches_box(x, y, BOX, BOX)) << where << ": the arrival is inside a portal";
                const double dx = other.x - (x + BOX / 2);
                const double dy = other.y - (y + BOX / 2);
                if (other.target_map == id && dx * dx + dy * dy < BESIDE * BESIDE) partner = &other;
            }
            ASSERT_TRUE(partner) << where << ": no portal back beside the arrival";
            // And the partner's own arrival lies beside this portal.
            const double px = partner->target_x + BOX / 2 - portal.x;
            const double py = partner->target_y + BOX / 2 - portal.y;
            EXPECT_LT(px * px + py * py, BESIDE * BESIDE) << where << ": the way back does not come out here";
            ++links;
        }
    }
    EXPECT_GE(links, 6);
}

}  // namespace
}  // namespace vd
