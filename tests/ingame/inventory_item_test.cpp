/*
 * Checks how InventoryItem reads one item record from the server: which defaults fill absent or
 * wrongly typed fields, which text lines detail_lines builds for the details box and in what
 * order, and which icon paths may be loaded from disk. Each item is built straight from parsed
 * Json, with no window or connection. The icon test relies on the fixture's ResourceTree, so that
 * relative paths resolve against a prepared folder, and on its LineLog to capture the messages the
 * loader prints.
 */
#include "ingame/inventory_item.h"
#include "ingame_fixture.h"

#include "gfx/raster.h"

#include <gtest/gtest.h>

namespace vd {
namespace {

using Lines = std::vector<std::string>;

// An empty object yields every default; slot_position and image both test false here, so code
// holding an item must check them before use.
TEST(InventoryItem, ReadsTheRecordWithDefaults) {
    InventoryItem bare(Json::object());
    EXPECT_TRUE(bare.id.is_null());
    EXPECT_FALSE(bare.slot_position);
    EXPECT_EQ(bare.quantity, 1);
    EXPECT_FALSE(bare.is_equipped);
    EXPECT_EQ(bare.name, "Unknown Item");
    EXPECT_EQ(bare.grade, "Common");
    EXPECT_EQ(bare.value, Json(0));
    EXPECT_FALSE(bare.image);

    // Fields of the wrong type count as absent; ids stay as they are.
    InventoryItem odd(Json::parse(R"({"id": "17", "slot_position": "3", "quantity": "many", "is_equipped": 1,
        "item_type": 5, "seed_data": {"name": 4, "stats": [1], "value": "lots"}})"));
    // The string id is kept as a string, not turned into the number 17; the window later compares
    // ids exactly, so "17" and 17 never match.
    EXPECT_EQ(odd.id, Json("17"));
    // A slot_position given as a string leaves the item with no slot at all, and the window's bag
    // drops items without a slot.
    EXPECT_FALSE(odd.slot_position);
    EXPECT_EQ(odd.quantity, 1);
    EXPECT_FALSE(odd.is_equipped);
    EXPECT_FALSE(odd.item_type);
    EXPECT_EQ(odd.name, "Unknown Item");
    // An array under stats falls back to an empty object, so detail_lines can always walk stats as
    // name and value pairs.
    EXPECT_TRUE(odd.stats.is_object());
    EXPECT_EQ(odd.value, Json(0));
}

// Order traced from the cases: name, description, grade, each stat except durability in record
// order, then requirements and value; with no stats the durability line follows the grade. Any
// empty or whitespace-only line is left out rather than printed blank.
TEST(InventoryItem, DetailLines) {
    struct Case {
        const char* what;
        const char* record;
        Lines expected;
    } cases[] = {
        {"no description: grade right under the name",
         R"({"seed_data": {"name": "Stick", "grade": "Common"}})", {"Stick", "Grade: Common"}},
        {"durability stat skipped, other stats in record order, reals and integers as held",
         R"({"seed_data": {"name": "Axe", "description": "Heavy.", "grade": "Rare",
             "stats": {"durability": 80, "ATT": 12, "ATT_SPD": 1.5, "crit": 1.0, "element": "fire"}}})",
         {"Axe", "Heavy.", "Grade: Rare", "ATT: 12", "ATT_SPD: 1.5", "crit: 1.0", "element: fire"}},
        {"durability 50 of 200", R"({"current_durability": 50, "max_durability": 200, "seed_data": {"name": "A"}})",
         {"A", "Grade: Common", "Durability: 25%"}},
        {"durability 1 of 3", R"({"current_durability": 1, "max_durability": 3, "seed_data": {"name": "A"}})",
         {"A", "Grade: Common", "Durability: 33%"}},
        {"durability 0.57 of 1 is cut, not rounded down past 57",
         R"({"current_durability": 0.57, "max_durability": 1, "seed_data": {"name": "A"}})",
         {"A", "Grade: Common", "Durability: 57%"}},
        {"max durability 0 shows no durability", R"({"current_durability": 5, "max_durability": 0, "seed_data": {"name": "A"}})",
         {"A", "Grade: Common"}},
        {"max durability without current does not fail",
         R"({"max_durability": 40, "seed_data": {"name": "A"}})", {"A", "Grade: Common", "Durability: unknown"}},
        {"value 0 shows no value line", R"({"seed_data": {"name": "A", "value": 0}})", {"A", "Grade: Common"}},
        {"value above 0", R"({"seed_data": {"name": "A", "value": 12.5}})", {"A", "Grade: Common", "Value: 12.5 gold"}},
        {"empty name: description comes first",
         R"({"seed_data": {"name": "", "description": "Mystery", "grade": "Odd"}})", {"Mystery", "Grade: Odd"}},
        {"requirements in capitals after two blanks",
         R"({"seed_data": {"name": "Bow", "requirements": {"level": 5, "dex": 7}, "value": 3}})",
         {"Bow", "Grade: Common", "Requirements:", "  LEVEL: 5", "  DEX: 7", "Value: 3 gold"}},
        {"blank lines are dropped", R"({"seed_data": {"name": "A", "description": "   "}})", {"A", "Grade: Common"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Durability is current * 100 / max, truncated: 50 of 200 gives 25, 1 of 3 gives 33.3 and
        // shows 33, and 0.57 of 1 must still show 57 even though 0.57 is not exact in binary
        // floating point.
        EXPECT_EQ(InventoryItem(Json::parse(c.record)).detail_lines(), c.expected);
    }
}

// Icon paths come from server data, so only relative paths that stay inside client/ with no ..
// part are loaded. An absolute path is refused even when it points into the tree. A refused path
// logs both the refusal and the load failure.
TEST(InventoryItem, IconPathsAreConfinedToTheClientFolder) {
    testing::ResourceTree tree;
    testing::LineLog log;
    struct Case {
        std::string path;
        bool loads;       // the real icon (32 by 32), otherwise the placeholder
        bool refused;     // refused before any file is opened
    } cases[] = {
        {"client/assets/items/sword.png", true, false},
        {"client/assets/items/missing.png", false, false},
        {"/etc/passwd", false, true},
        {(tree.root() / "client/assets/items/sword.png").string(), false, true},  // absolute, even inside
        {"client/assets/../assets/items/sword.png", false, true},
        {"client/../secret.png", false, true},
        {"items/sword.png", false, true},  // relative to the base, so outside client/
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // Clearing the log keeps one case's refusal check from seeing lines printed by an earlier
        // case.
        log.clear();
        // The record has an id and an image_path but no slot, which is enough for the constructor
        // to try the icon load.
        Json record = {{"id", 1}, {"seed_data", {{"image_path", c.path}}}};
        InventoryItem item(record);
        // image is set in every case: a failed or refused load yields a placeholder, never a null
        // image.
        ASSERT_TRUE(item.image);
        if (c.loads) {
            EXPECT_EQ(item.image->w, 32);
            EXPECT_TRUE(log.lines().empty());
        } else {
            EXPECT_EQ(item.image->w, 64);
            EXPECT_EQ(item.image->h, 64);
            // (10, 50) samples the placeholder's grey body; this opaque 100, 100, 100 is the grey
            // the window tests later look for to recognise a placeholder icon.
            SDL_Color p = get_pixel(item.image.get(), 10, 50);
            EXPECT_EQ((std::array{p.r, p.g, p.b, p.a}), (std::array<Uint8, 4>{100, 100, 100, 255}));
            EXPECT_TRUE(log.contains("[!] Failed to load item image: " + c.path));
            EXPECT_EQ(log.contains("[!] Refused item image path outside the client folder: " + c.path), c.refused);
        }
    }
}

}  // namespace
}  // namespace vd
