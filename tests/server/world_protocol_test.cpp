// The world over loopback with the client's GameClient: combat, loot, inventory and other players.
// The map is the flat stand-in (ground from row 32, as under the generated map's player spawn) and
// the enemies are still targets placed next to the start position (1200, 895).
#include "server/core/server_paths.h"
#include "server_fixture.h"

#include <cmath>
#include <fstream>
#include <set>

namespace vd::test {
namespace {

// Each test either starts the server at once on the defaults written here or first changes
// `spawns` or a catalogue and then calls start_server itself. SetUp writes the catalogues but
// never starts the server, so a test can still edit the files under options.data_dir beforehand.
class WorldProtocol : public ServerFixture {
protected:
    // The base fixture's SetUp runs first, so `options` exists before use_flat_world and
    // write_catalogues fill in the map and the data files.
    void SetUp() override {
        ServerFixture::SetUp();
        use_flat_world();
        write_catalogues();
    }

    // The real item catalogue with a richer starting bag, and targets that never move.
    void write_catalogues() {
        // The copy under source_data_dir is only read; the edited catalogue is written to
        // options.data_dir, so the edits never touch the source data.
        std::ifstream in(vd::source_data_dir() + "/items.json");
        Json items = Json::parse(in);
        // Seven entries, and only the iron sword is worn from the start. Other tests count on
        // these seven: the inventory test checks that there are 7 items, and the full-bag test
        // works out its overflow from them.
        items["starting_items"] = Json::array({
            {{"item_id", "iron_sword"}, {"equip", true}}, {{"item_id", "leather_cap"}},
            {{"item_id", "health_potion"}, {"quantity", 3}}, {{"item_id", "short_bow"}},
            {{"item_id", "copper_ring"}}, {{"item_id", "silver_ring"}}, {{"item_id", "knight_sword"}},
        });
        // With its requirements emptied, the bow can be equipped by a new level 1 character. The
        // reach test needs this, while the knight sword keeps its level requirement for the
        // refusal list.
        for (Json& item : items["items"])
            if (item["item_id"] == "short_bow") item["requirements"] = Json::object();  // wearable at level 1
        std::ofstream(options.data_dir + "/items.json") << items.dump(1);

        // Every kind starts from this builder. With speed 0 an enemy never leaves its spawn x, so
        // the tests can find enemies again by position. The aggro range and damage are passed in,
        // and the loot list is taken over as given.
        auto still = [](double health, double damage, double aggro, Json loot) {
            return Json{{"name", "Dummy"}, {"health", health}, {"damage", damage}, {"speed", 0},
                        {"aggro_range", aggro}, {"attack_cooldown", 0.2}, {"sprite_scale", 1.5},
                        {"actions", {{"idle", {{"sprite_path", "assets/images/enemies/slime/idle.png"}, {"frame_count", 4}}}}},
                        {"loot", std::move(loot)}};
        };
        // Twenty-five entries, each with chance 1.0, so every kill of a "hoard" enemy drops
        // exactly 25 daggers into the bag.
        Json daggers = Json::array();
        for (int i = 0; i < 25; ++i) daggers.push_back({{"item_id", "rusty_dagger"}, {"chance", 1.0}});
        // Two kinds have 1000 health and survive many hits: "near" and "far". "weak" has 5 health,
        // dies in one hit and drops exactly 2 slime gel because min equals max. "hoard" has 1
        // health and drops the 25 daggers. "walker" is the only kind that moves.
        Json enemies = {{"kinds", {{"near", still(1000, 0, 0, Json::array())},
                                   {"weak", still(5, 0, 0, Json::array({{{"item_id", "slime_gel"}, {"chance", 1.0}, {"min", 2}, {"max", 2}}}))},
                                   {"far", still(1000, 0, 0, Json::array())},
                                   {"hoard", still(1, 0, 0, daggers)},
                                   {"walker", [&] {
                                        // The walker is a copy of a still target with only its
                                        // speed changed. That makes it the one enemy whose state
                                        // changes on its own, which the enemy-update test relies
                                        // on.
                                        Json k = still(1000, 0, 0, Json::array());
                                        k["speed"] = 100;
                                        return k;
                                    }()}}},
                        {"maps", {{"100001", {{"file", "sydney_a.tmx"}, {"spawns", spawns}}}}}};
        // The "maps" entry reads `spawns` at the moment this runs. So a test that assigns new
        // spawns has to call write_catalogues again for them to reach the file.
        std::ofstream(options.data_dir + "/enemies.json") << enemies.dump(1);
    }

    // Both defaults stand to the right of the start x of 1200. The near one at 1300 falls inside
    // the sword's 100-pixel attack box, which the debug hitbox test shows spanning x 1253 to 1353.
    // The far one at 1420 does not, but a 220-pixel bow box reaching to 1473 does.
    Json spawns = Json::array({{{"kind", "near"}, {"x", 1300}}, {{"kind", "far"}, {"x", 1420}}});

    // Rewrites one of the written catalogues.
    template <class Edit>
    void edit_catalogue(const std::string& file, Edit edit) {
        // Only the file name changes from call to call; the path always points into the test's own
        // data directory.
        const std::string path = options.data_dir + "/" + file;
        Json doc;
        {
            // The reader lives in its own block, so the file is closed before the ofstream below
            // truncates and rewrites the same path.
            std::ifstream in(path);
            doc = Json::parse(in);
        }
        // The edit works on the parsed document in place, and the whole document is then written
        // back with the same indentation as write_catalogues uses.
        edit(doc);
        std::ofstream(path) << doc.dump(1);
    }

    // The id of the enemy of that kind among the records.
    static Json enemy_at(const Json& enemies, double x) {
        // The search goes by x alone, within one pixel, and never looks at the kind. When no enemy
        // stands there the result is null, which callers check with is_null before use.
        for (const Json& e : enemies)
            if (std::abs(e["x"].get<double>() - x) < 1) return e["id"];
        return nullptr;
    }
    // The claimed position defaults to the start position of (1200, 895). The reply can also be an
    // error report rather than attack_ok, since the tests read its "message". When ask gives back
    // nothing, an empty object is returned, so value() lookups fall back to their defaults.
    static Json attack(GameClient& c, const Json& target, const std::string& direction, double x = 1200, double y = 895) {
        auto reply = ask(c, Json{{"action", "attack"}, {"data", {{"target_id", target}, {"position", {x, y}}, {"direction", direction}}}},
                         "attack_ok");
        return reply ? *reply : Json::object();
    }
    // Only the "data" part of inventory_data is returned. It holds both "items" and "equipped", so
    // whole inventories can be compared for equality.
    static Json inventory(GameClient& c) {
        auto reply = ask(c, Json{{"action", "get_inventory"}, {"data", Json::object()}}, "inventory_data");
        return reply ? (*reply)["data"] : Json::object();
    }
    // Returns the first item with that item_id. An empty object means there is none, which the
    // tests check with empty().
    static Json item_named(const Json& inv, const std::string& item_id) {
        for (const Json& item : inv["items"])
            if (item["item_id"] == item_id) return item;
        return Json::object();
    }
    // Wraps `data` in the usual action envelope. As with attack, an error report comes back in
    // place of the expected reply, and no reply at all becomes an empty object.
    static Json request(GameClient& c, const std::string& action, Json data, const std::string& reply) {
        auto r = ask(c, Json{{"action", action}, {"data", std::move(data)}}, reply);
        return r ? *r : Json::object();
    }
};

TEST_F(WorldProtocol, AnAttackInReachIsGrantedAndOneOutOfReachIsNot) {
    // With the default spawns this gives one enemy at 1300 and one at 1420.
    start_server();
    Json entered;
    auto c = enter_world("fighter1", "Fighter", &entered);
    const Json enemies = entered["enemies"];
    // The two default spawns give exactly two enemies, and no others are placed on the map.
    ASSERT_EQ(enemies.size(), 2u);
    for (const Json& e : enemies) {
        // These are the keys a client reads from an enemy record when it enters the world.
        for (const char* key : {"id", "name", "x", "y", "state", "direction", "health", "max_health", "actions", "is_boss", "sprite_scale"})
            EXPECT_TRUE(e.contains(key)) << key;
        // Enemies stand level with a player on the same ground: their 32-pixel box is inside his box's height.
        EXPECT_GT(e["y"].get<double>() + 32, 895);
        // Taken with the check above, the enemy's 32-pixel box overlaps the player's vertical span
        // from 895 to 1023, the 128-pixel height also seen in the debug hitbox.
        EXPECT_LT(e["y"].get<double>(), 895 + 128);
    }
    // The default near target at 1300 is the one reachable with the sword from x 1200.
    const Json near = enemy_at(enemies, 1300);
    ASSERT_FALSE(near.is_null());

    // Facing right from 1200, the attack box covers the enemy at 1300.
    const Json hit = attack(*c, near, "right");
    ASSERT_EQ(hit.value("action", ""), "attack_ok") << hit.dump();
    EXPECT_EQ(hit["data"]["enemy_id"], near);
    EXPECT_GE(hit["data"]["damage"].get<double>(), 1);

    // Facing left, the box lies on the player's left side, away from the enemy at 1300, so the
    // very same target is refused.
    const Json behind = attack(*c, near, "left");
    EXPECT_EQ(behind.value("status", ""), "error");
    EXPECT_EQ(behind.value("message", ""), "Target out of reach");

    // Ids are compared exactly: the same number as text names no enemy.
    const Json as_text = attack(*c, std::to_string(near.get<long long>()), "right");
    // The id sent as a string is compared against numeric ids and matches none of them.
    EXPECT_EQ(as_text.value("message", ""), "Target not found");
    // No enemy has this id.
    EXPECT_EQ(attack(*c, 999999, "right").value("message", ""), "Target not found");

    // A position far from the one the server holds is not taken for the hitbox.
    const Json teleported = attack(*c, near, "right", 1300 - 60, 895);
    // The claim here is 1240, 60 pixels from the server's 1200. Either position reaches the near
    // enemy, so the hit is granted.
    EXPECT_EQ(teleported.value("action", ""), "attack_ok");
    // Had the claimed 1380 been used, the far enemy at 1420 would be in reach. The server measures
    // from its own 1200 instead, so the attack is refused.
    const Json far_claim = attack(*c, enemy_at(enemies, 1420), "right", 1380, 895);
    EXPECT_EQ(far_claim.value("message", ""), "Target out of reach");
}

// The reach follows whatever weapon is worn at the moment of each attack, through equipping and
// unequipping.
TEST_F(WorldProtocol, EquippingAWeaponChangesTheReachTheServerAccepts) {
    start_server();
    Json entered;
    auto c = enter_world("archer01", "Archer", &entered);
    const Json far = enemy_at(entered["enemies"], 1420);
    ASSERT_FALSE(far.is_null());
    // The far enemy at 1420 lies beyond the sword's box, which ends at 1353.
    EXPECT_EQ(attack(*c, far, "right").value("message", ""), "Target out of reach");  // sword: 100 px

    const Json bow = item_named(inventory(*c), "short_bow");
    ASSERT_FALSE(bow.empty());
    // A bow reaching 220 pixels ahead extends the box to 1473, which covers the far enemy.
    EXPECT_EQ(bow["seed_data"]["stats"]["attack_range"], 220);
    EXPECT_EQ(request(*c, "equip_item", {{"inventory_item_id", bow["id"]}}, "item_equipped").value("action", ""), "item_equipped");
    // This is the same target and the same position as the refused attack above; only the worn
    // weapon differs.
    EXPECT_EQ(attack(*c, far, "right").value("action", ""), "attack_ok");

    // After unequipping, no weapon is worn at all, and the iron sword is not put back on.
    ASSERT_EQ(request(*c, "unequip_item", {{"inventory_item_id", bow["id"]}}, "item_unequipped").value("action", ""), "item_unequipped");
    // Bare hands reach 100 px, like the client's default.
    EXPECT_EQ(attack(*c, far, "right").value("message", ""), "Target out of reach");
    // Bare hands still reach the near enemy at 1300.
    EXPECT_EQ(attack(*c, enemy_at(entered["enemies"], 1300), "right").value("action", ""), "attack_ok");
}

TEST_F(WorldProtocol, KillingAnEnemyGivesEnemyDeathAndLootInTheBag) {
    // A single weak target replaces the defaults, so the one hit below both kills it and drops its
    // loot.
    spawns = Json::array({{{"kind", "weak"}, {"x", 1300}}});
    // The catalogue has to be rewritten, because SetUp wrote it with the default spawns.
    write_catalogues();
    // A short respawn delay lets the replacement appear within the wait given to take further
    // down.
    options.respawn_delay = 0.5;
    start_server();
    Json entered;
    auto c = enter_world("slayer01", "Slayer", &entered);
    // The log starts collecting here, so it holds the death and drop messages caused by the attack
    // below.
    auto log = MessageLog::watch(*c);
    const Json near = enemy_at(entered["enemies"], 1300);
    ASSERT_FALSE(near.is_null());
    const Json gel_before = item_named(inventory(*c), "slime_gel");
    // The starting bag holds no slime gel, so any gel found later came from the kill.
    EXPECT_TRUE(gel_before.empty());

    // 5 health against at least 1 damage: the check here relies on one hit being enough to kill.
    ASSERT_EQ(attack(*c, near, "right").value("action", ""), "attack_ok");  // 5 health: one hit kills
    auto death = log->take("enemy_death");
    ASSERT_TRUE(death);
    EXPECT_EQ((*death)["data"]["id"], near);
    auto drop = log->take("item_dropped_from_enemy");
    ASSERT_TRUE(drop);
    EXPECT_EQ((*drop)["data"]["enemy_name"], "Dummy");
    EXPECT_EQ((*drop)["data"]["item"]["seed_data"]["name"], "Slime Gel");

    // The inventory is asked for again so the gel is read from the server's bag and not from the
    // drop message.
    const Json gel = item_named(inventory(*c), "slime_gel");
    ASSERT_FALSE(gel.empty());
    // Two gels, matching the loot entry's min and max of 2.
    EXPECT_EQ(gel["quantity"], 2);
    EXPECT_EQ(gel["is_equipped"], false);

    // The dead enemy can no longer be attacked; its place brings a new one with a new id.
    EXPECT_EQ(attack(*c, near, "right").value("message", ""), "Target not found");
    // This take is given a longer wait than the default because the enemy only returns after the
    // respawn delay.
    auto respawn = log->take("enemy_spawn", 3.0);
    ASSERT_TRUE(respawn);
    // The replacement gets a fresh id, so the old id stays unknown, as the failed attack above
    // shows.
    EXPECT_NE((*respawn)["data"]["id"], near);
    // Spawn messages carry the enemy's actions, unlike the batched enemy updates checked in a
    // later test.
    EXPECT_TRUE((*respawn)["data"]["actions"].is_object());
}

TEST_F(WorldProtocol, AFullBagReportsInventoryFull) {
    // One hoard enemy with 1 health: each hit kills it and drops 25 daggers.
    spawns = Json::array({{{"kind", "hoard"}, {"x", 1300}}});
    write_catalogues();
    start_server();
    Json entered;
    auto c = enter_world("hoarder1", "Hoarder", &entered);
    auto log = MessageLog::watch(*c);
    // With a single spawn, the only enemy on the map is the target.
    Json target = entered["enemies"][0]["id"];
    // 7 items to start with and 25 daggers a kill: the third kill overflows the 60 slots.
    for (int kill = 0; kill < 3; ++kill) {
        // The id changes after each respawn, so the loop attacks whatever id the last spawn
        // message gave.
        ASSERT_EQ(attack(*c, target, "right").value("action", ""), "attack_ok");
        ASSERT_TRUE(log->take("enemy_death"));
        // The third kill is not followed by waiting for a respawn, since the checks after the loop
        // only need its drops.
        if (kill < 2) {
            auto spawn = log->take("enemy_spawn");
            ASSERT_TRUE(spawn);
            target = (*spawn)["data"]["id"];
            // 7 starting items plus 25 daggers after the first kill makes 32, and plus 25 more
            // after the second makes 57. Both fit within the 60 slots.
            EXPECT_EQ(log->count("inventory_full"), 0u);
        }
    }
    // On the third kill only 3 of its 25 daggers fit (57 + 3 = 60) before the bag is full.
    auto full = log->take("inventory_full");
    ASSERT_TRUE(full);
    // 25 + 25 + 3 = 53 daggers are reported as dropped into the bag. The 22 that did not fit are
    // not counted.
    EXPECT_EQ(log->count("item_dropped_from_enemy"), 53u);
    EXPECT_EQ((*full)["data"]["message"], "Inventory is full!");
    const Json inv = inventory(*c);
    // Sixty items fill the 60 slots of the bag exactly.
    EXPECT_EQ(inv["items"].size(), 60u);
    std::set<long long> slots;
    for (const Json& item : inv["items"]) slots.insert(item["slot_position"].get<long long>());
    // Sixty distinct positions with the highest at 59 means no two items share a slot.
    EXPECT_EQ(slots.size(), 60u);
    EXPECT_EQ(*slots.rbegin(), 59);
}

TEST_F(WorldProtocol, EveryInventoryRequestItsConfirmationAndItsRefusals) {
    start_server();
    auto c = enter_world("packer01", "Packer");
    Json inv = inventory(*c);
    // These are the seven starting entries written by write_catalogues.
    ASSERT_EQ(inv["items"].size(), 7u);
    // All nine equipment slots appear as keys even while empty; empty ones read as null, as the
    // later is_null checks show.
    for (const char* slot : {"weapon_slot", "helmet_slot", "chest_slot", "legs_slot", "boots_slot", "gloves_slot",
                             "ring1_slot", "ring2_slot", "amulet_slot"})
        EXPECT_TRUE(inv["equipped"].contains(slot)) << slot;
    const Json sword = item_named(inv, "iron_sword");
    // The sword is worn because its starting entry carries "equip": true.
    EXPECT_EQ(inv["equipped"]["weapon_slot"], sword["id"]);
    EXPECT_EQ(sword["is_equipped"], true);
    for (const char* key : {"id", "item_id", "item_type", "slot_position", "quantity", "is_equipped", "current_durability",
                            "max_durability", "seed_data"})
        EXPECT_TRUE(sword.contains(key)) << key;
    for (const char* key : {"name", "description", "grade", "stats", "requirements", "value", "image_path"})
        EXPECT_TRUE(sword["seed_data"].contains(key)) << key;
    EXPECT_EQ(sword["seed_data"]["image_path"], "client/assets/images/items/iron_sword.png");

    // Move to a free slot, then onto a taken one: a swap.
    const Json cap = item_named(inv, "leather_cap");
    // Slot 42 is empty, since the starting items fill only the first few slots.
    Json moved = request(*c, "move_item", {{"inventory_item_id", cap["id"]}, {"new_slot_position", 42}}, "item_moved");
    EXPECT_EQ(moved.value("action", ""), "item_moved");
    EXPECT_EQ(item_named(inventory(*c), "leather_cap")["slot_position"], 42);
    // Moving the sword onto the cap's slot swaps the two: the cap takes the sword's old slot, read
    // from the inventory fetched before any move.
    moved = request(*c, "move_item", {{"inventory_item_id", sword["id"]}, {"new_slot_position", 42}}, "item_moved");
    EXPECT_EQ(moved.value("action", ""), "item_moved");
    inv = inventory(*c);
    EXPECT_EQ(item_named(inv, "iron_sword")["slot_position"], 42);
    EXPECT_EQ(item_named(inv, "leather_cap")["slot_position"], sword["slot_position"]);
    // Moving changes only the slot position; what is worn stays in the "equipped" map.
    EXPECT_EQ(inv["equipped"]["weapon_slot"], sword["id"]);  // worn items stay worn when moved

    // Equip picks the slot by type; rings fill ring1 then ring2.
    EXPECT_EQ(request(*c, "equip_item", {{"inventory_item_id", cap["id"]}}, "item_equipped").value("action", ""), "item_equipped");
    // `inv` still comes from before the equips, but ids and item ids do not change, so it can
    // still supply the ring ids.
    const Json copper = item_named(inv, "copper_ring");
    const Json silver = item_named(inv, "silver_ring");
    EXPECT_EQ(request(*c, "equip_item", {{"inventory_item_id", copper["id"]}}, "item_equipped").value("action", ""), "item_equipped");
    EXPECT_EQ(request(*c, "equip_item", {{"inventory_item_id", silver["id"]}}, "item_equipped").value("action", ""), "item_equipped");
    // Both rings are worn, copper in ring1 because it was equipped first, and silver in ring2.
    inv = inventory(*c);
    EXPECT_EQ(inv["equipped"]["helmet_slot"], cap["id"]);
    EXPECT_EQ(inv["equipped"]["ring1_slot"], copper["id"]);
    EXPECT_EQ(inv["equipped"]["ring2_slot"], silver["id"]);
    EXPECT_EQ(item_named(inv, "leather_cap")["is_equipped"], true);

    // Another weapon replaces the worn one, which stays in the bag.
    const Json bow = item_named(inv, "short_bow");
    // Equipping the bow takes the sword out of the weapon slot.
    EXPECT_EQ(request(*c, "equip_item", {{"inventory_item_id", bow["id"]}}, "item_equipped").value("action", ""), "item_equipped");
    inv = inventory(*c);
    EXPECT_EQ(inv["equipped"]["weapon_slot"], bow["id"]);
    // The sword stays in the bag, only no longer worn.
    EXPECT_EQ(item_named(inv, "iron_sword")["is_equipped"], false);

    EXPECT_EQ(request(*c, "unequip_item", {{"inventory_item_id", cap["id"]}}, "item_unequipped").value("action", ""), "item_unequipped");
    EXPECT_TRUE(inventory(*c)["equipped"]["helmet_slot"].is_null());

    // The potion stack of 3 is read from the inventory fetched after the bow was equipped.
    const Json potion = item_named(inv, "health_potion");
    EXPECT_EQ(potion["quantity"], 3);
    // Dropping removes the whole stack of 3, not a single potion.
    EXPECT_EQ(request(*c, "drop_item", {{"inventory_item_id", potion["id"]}}, "item_dropped").value("action", ""), "item_dropped");
    EXPECT_TRUE(item_named(inventory(*c), "health_potion").empty());
    // Dropping a worn item takes it out of its slot too.
    EXPECT_EQ(request(*c, "drop_item", {{"inventory_item_id", silver["id"]}}, "item_dropped").value("action", ""), "item_dropped");
    // The silver ring is dropped while worn, so ring2 is emptied as well.
    EXPECT_TRUE(inventory(*c)["equipped"]["ring2_slot"].is_null());

    // Refusals: each an error report, each leaving the inventory as it was.
    const Json before = inventory(*c);
    // The knight sword has requirements that a new character does not meet.
    const Json knight = item_named(before, "knight_sword");
    // Each case gives an action, its data, and the exact error message expected back.
    struct Refusal {
        const char* action;
        Json data;
        const char* message;
    };
    // Slots run from 0 to 59, so 60 and -1 are outside. The potion was dropped, so it is unknown.
    // Copper is still worn, and the cap was taken off above. An id sent as the string "1" is
    // treated as missing, the same as leaving the key out.
    const std::vector<Refusal> refusals = {
        {"move_item", {{"inventory_item_id", cap["id"]}, {"new_slot_position", 60}}, "Invalid slot position"},
        {"move_item", {{"inventory_item_id", cap["id"]}, {"new_slot_position", -1}}, "Invalid slot position"},
        {"move_item", {{"inventory_item_id", cap["id"]}}, "Missing new_slot_position"},
        {"move_item", {{"inventory_item_id", 987654}, {"new_slot_position", 5}}, "Item not found"},
        {"equip_item", {{"inventory_item_id", potion["id"]}}, "Item not found"},
        {"equip_item", {{"inventory_item_id", item_named(before, "copper_ring")["id"]}}, "Item is already equipped"},
        {"equip_item", {{"inventory_item_id", knight["id"]}}, "Requirement not met: Level 4"},
        {"unequip_item", {{"inventory_item_id", cap["id"]}}, "Item is not equipped"},
        {"drop_item", {{"inventory_item_id", "1"}}, "Missing inventory_item_id"},
        {"equip_item", Json::object(), "Missing inventory_item_id"},
    };
    // "none" names no real reply, so each call waits for the error report instead.
    for (const Refusal& r : refusals) {
        const Json reply = request(*c, r.action, r.data, "none");
        EXPECT_EQ(reply.value("status", ""), "error") << r.action << " " << r.data.dump();
        EXPECT_EQ(reply.value("message", ""), r.message) << r.action << " " << r.data.dump();
    }
    // Comparing the whole data part shows that none of the refusals changed anything, including
    // slot positions and the equipped map.
    EXPECT_EQ(inventory(*c), before);

    // Potions are not worn.
    auto other = enter_world("packer02", "Packertwo");
    // The second character has its own potion, since the first one dropped its stack.
    const Json their_potion = item_named(inventory(*other), "health_potion");
    EXPECT_EQ(request(*other, "equip_item", {{"inventory_item_id", their_potion["id"]}}, "none").value("message", ""),
              "This item cannot be equipped");
    // Nobody can touch another character's items.
    EXPECT_EQ(request(*c, "drop_item", {{"inventory_item_id", their_potion["id"]}}, "none").value("message", ""), "Item not found");
    // The other character's potion is still in their bag after the first character tried to drop
    // it.
    EXPECT_FALSE(item_named(inventory(*other), "health_potion").empty());
}

TEST_F(WorldProtocol, TwoPlayersSeeEachOtherSpawnMoveAndLeave) {
    start_server();
    Json a_entered;
    // Both enter at the same start position, so each lies inside the other's area of interest.
    auto a = enter_world("walker01", "Walkerone", &a_entered);
    const Json a_id = a_entered["player_data"]["id"];
    Json b_entered;
    auto b = enter_world("walker02", "Walkertwo", &b_entered);
    const Json b_id = b_entered["player_data"]["id"];

    // The spawn goes to the player who was already in the world when the second one entered.
    auto spawn = expect(*a, "player_spawn");
    ASSERT_TRUE(spawn);
    EXPECT_EQ((*spawn)["player"]["id"], b_id);
    EXPECT_EQ((*spawn)["player"]["name"], "Walkertwo");
    EXPECT_EQ((*spawn)["player"]["appearance"]["gender"], "Female");

    // The snapshot lists the asking player as well, so both ids are expected.
    auto snapshot = ask(*b, Json{{"action", "request_map_state"}}, "map_snapshot");
    ASSERT_TRUE(snapshot);
    std::set<long long> ids;
    for (const Json& p : (*snapshot)["players"]) {
        ids.insert(p["id"].get<long long>());
        EXPECT_TRUE(p["x"].is_number() && p["y"].is_number());
    }
    EXPECT_EQ(ids, (std::set<long long>{a_id.get<long long>(), b_id.get<long long>()}));

    // A small move of 30.5 pixels is passed on to the other player unchanged.
    b->send_json(Json{{"action", "update_state"}, {"data", {{"position", {1230.5, 895}}, {"direction", "left"}, {"map_id", 100001}}}});
    auto update = expect(*a, "player_update");
    ASSERT_TRUE(update);
    EXPECT_EQ((*update)["player"]["id"], b_id);
    EXPECT_DOUBLE_EQ((*update)["player"]["x"].get<double>(), 1230.5);
    EXPECT_DOUBLE_EQ((*update)["player"]["y"].get<double>(), 895);
    // A client that missed the spawn builds the player from the update alone.
    EXPECT_EQ((*update)["player"]["name"], "Walkertwo");

    // A report faster than the character can run is clamped; one that is not numbers is refused.
    std::this_thread::sleep_for(std::chrono::milliseconds(40));  // reports closer than 20 ms are dropped
    // 3500 is 2300 pixels from the last report, too far to run since it. The position passed on is
    // cut short, somewhere between the old x and 1700.
    b->send_json(Json{{"action", "update_state"}, {"data", {{"position", {3500, 895}}, {"direction", "right"}, {"map_id", 100001}}}});
    auto clamped = expect(*a, "player_update");
    ASSERT_TRUE(clamped);
    EXPECT_LT((*clamped)["player"]["x"].get<double>(), 1700);
    EXPECT_GT((*clamped)["player"]["x"].get<double>(), 1230.5);
    // These are refused: a position given as text, a position with one coordinate, an unknown
    // direction, and a map id other than the one played on.
    for (const Json& bad : {Json{{"position", {"1", 2}}}, Json{{"position", {1}}}, Json{{"direction", "up"}},
                            Json{{"position", {1200, 895}}, {"map_id", 5}}}) {
        // Each bad report draws an error reply, so "none" is used only to wait for that reply.
        auto refused = ask(*b, Json{{"action", "update_state"}, {"data", bad}}, "none");
        ASSERT_TRUE(refused) << bad.dump();
        EXPECT_EQ(refused->value("status", ""), "error") << bad.dump();
    }

    // Closing the connection makes the character leave, and the other player is told.
    b->close();
    auto gone = expect(*a, "player_despawn");
    ASSERT_TRUE(gone);
    EXPECT_EQ((*gone)["char_id"], b_id);
    // After the despawn, the snapshot holds only the player who is still there.
    auto after = ask(*a, Json{{"action", "request_map_state"}}, "map_snapshot");
    ASSERT_TRUE(after);
    ASSERT_EQ((*after)["players"].size(), 1u);
    EXPECT_EQ((*after)["players"][0]["id"], a_id);
}

// Players see each other only inside their areas of interest (the view plus a margin). The flat map
// is 3840 pixels wide: a player at x 3700 is out of the area of one at the start (x 1200), and the
// other way round. A player put back after falling out of the map arrives wherever it reports next:
// the jump used here to carry a player away and back in one step, as any teleport does.
TEST_F(WorldProtocol, PlayersSeeOnlyTheirAreaAndAJumpMakesThemVanishAndAppear) {
    // All three players enter at the start x of 1200. Only jumps move one of them out of the
    // others' areas and back in.
    start_server();
    Json a_entered, b_entered, c_entered;
    auto a = enter_world("area0001", "Areaone", &a_entered);
    auto a_log = MessageLog::watch(*a);
    auto b = enter_world("area0002", "Areatwo", &b_entered);
    auto b_log = MessageLog::watch(*b);
    const Json a_id = a_entered["player_data"]["id"];
    const Json b_id = b_entered["player_data"]["id"];
    // The pause keeps each report more than 20 ms after the previous one, so none is dropped.
    auto report = [](GameClient& c, double x, double y) {
        std::this_thread::sleep_for(std::chrono::milliseconds(40));  // reports closer than 20 ms are dropped
        c.send_json(Json{{"action", "update_state"}, {"data", {{"position", {x, y}}, {"direction", "right"}, {"map_id", 100001}}}});
    };
    // After waiting, the player first reports below the map at y 1500 and then at the destination.
    // The server puts it back there without clamping the distance, as it would for any teleport.
    auto jump = [&](GameClient& c, double from_x, double to_x) {
        std::this_thread::sleep_for(std::chrono::milliseconds(600));  // time enough to fall below the map
        report(c, from_x, 1500);
        report(c, to_x, 895);
    };
    // The players in a snapshot, which also tells that everything sent before it has been handled.
    auto snapshot_ids = [](GameClient& c) {
        // Waiting for the snapshot reply also shows that the server has handled everything this
        // client sent before it.
        std::set<long long> ids;
        auto snap = ask(c, Json{{"action", "request_map_state"}}, "map_snapshot");
        if (snap)
            for (const Json& p : (*snap)["players"]) ids.insert(p["id"].get<long long>());
        return ids;
    };
    // Gives null instead of throwing when no message arrived or the key is absent, so a missing
    // message fails the comparison.
    auto id_of = [](const std::optional<Json>& m, const char* key) {
        return m && m->contains(key) ? (*m)[key] : Json();
    };
    auto player_id_of = [](const std::optional<Json>& m) { return m ? (*m)["player"]["id"] : Json(); };

    // A and B both stand at the start, so A saw B arrive.
    EXPECT_EQ(player_id_of(a_log->take("player_spawn")), b_id);

    // B goes far away: each is told that the other has left.
    jump(*b, 1200, 3700);
    // A hears that B left its area, and B hears that A left its own.
    EXPECT_EQ(id_of(a_log->take("player_despawn"), "char_id"), b_id);
    EXPECT_EQ(id_of(b_log->take("player_despawn"), "char_id"), a_id);

    // Far apart, neither hears of the other's moves.
    EXPECT_EQ(snapshot_ids(*b), (std::set<long long>{b_id.get<long long>()}));
    // Each snapshot holds only the asking player.
    EXPECT_EQ(snapshot_ids(*a), (std::set<long long>{a_id.get<long long>()}));
    // These counts are taken before the moves, to show that none of the moves reach the other
    // player.
    const std::size_t a_updates = a_log->count("player_update");
    const std::size_t b_updates = b_log->count("player_update");
    report(*b, 3650, 895);
    report(*b, 3700, 895);
    report(*a, 1230, 895);
    // The snapshots act as barriers. B's reports are handled before B's reply, A's report before
    // A's reply, and the last snapshot from B arrives after anything sent to B while A's report
    // was handled.
    snapshot_ids(*b);
    snapshot_ids(*a);
    snapshot_ids(*b);
    EXPECT_EQ(a_log->count("player_update"), a_updates);
    EXPECT_EQ(b_log->count("player_update"), b_updates);

    // C enters beside A: A sees it arrive, B does not, and C's snapshot holds A but not B.
    auto c = enter_world("area0003", "Areathree", &c_entered);
    // C's log starts after enter_world, so it sees only messages sent from here on.
    auto c_log = MessageLog::watch(*c);
    const Json c_id = c_entered["player_data"]["id"];
    // C enters at the start, inside A's area and far from B at 3700.
    EXPECT_EQ(player_id_of(a_log->take("player_spawn")), c_id);
    EXPECT_EQ(snapshot_ids(*c), (std::set<long long>{a_id.get<long long>(), c_id.get<long long>()}));
    // This snapshot acts as a barrier, so any spawn message for B would have arrived by now.
    snapshot_ids(*b);
    EXPECT_EQ(b_log->count("player_spawn"), 0u);

    // B comes back: A and C get its whole record, and B gets theirs.
    jump(*b, 3700, 1300);
    // Both players near the start receive B's full record, not just an update, with the x it
    // jumped to.
    for (auto* log : {&a_log, &c_log}) {
        auto spawn = (*log)->take("player_spawn");
        ASSERT_TRUE(spawn);
        EXPECT_EQ((*spawn)["player"]["id"], b_id);
        EXPECT_EQ((*spawn)["player"]["name"], "Areatwo");
        EXPECT_DOUBLE_EQ((*spawn)["player"]["x"].get<double>(), 1300);
        EXPECT_TRUE((*spawn)["player"]["appearance"].is_object());
    }
    std::set<long long> met;
    // B receives two spawns, one each for A and C, in no fixed order, so they are collected into a
    // set.
    for (int i = 0; i < 2; ++i) met.insert(player_id_of(b_log->take("player_spawn")).get<long long>());
    EXPECT_EQ(met, (std::set<long long>{a_id.get<long long>(), c_id.get<long long>()}));
    report(*b, 1320, 895);
    // Updates from before the jump may still be waiting in A's log, so the loop skips them until
    // the one at 1320 arrives.
    std::optional<Json> update;  // the updates of the first jump came before
    do {
        update = a_log->take("player_update");
    } while (update && (*update)["player"]["x"] != 1320);
    ASSERT_TRUE(update);
    EXPECT_EQ((*update)["player"]["id"], b_id);

    // Both remaining players are told that B left.
    b->close();
    EXPECT_EQ(id_of(a_log->take("player_despawn"), "char_id"), b_id);
    EXPECT_EQ(id_of(c_log->take("player_despawn"), "char_id"), b_id);
}

TEST_F(WorldProtocol, EnemiesThatTouchAPlayerHitItAndTheHitPointsAreStored) {
    // The target stands 50 pixels from the start x, inside the 200-pixel aggro range set below.
    Json biter = Json::array({{{"kind", "near"}, {"x", 1250}}});
    spawns = biter;
    write_catalogues();
    // "near" noticing players: aggro range over the distance to the player's centre.
    {
        // "near" is edited here directly on the written file, after write_catalogues and before
        // start_server.
        std::ifstream in(options.data_dir + "/enemies.json");
        Json enemies = Json::parse(in);
        enemies["kinds"]["near"]["aggro_range"] = 200;
        enemies["kinds"]["near"]["damage"] = 12;
        std::ofstream(options.data_dir + "/enemies.json") << enemies.dump(1);
    }
    start_server();
    Json entered;
    auto c = enter_world("victim01", "Victim", &entered);
    // The hit points on entering are the baseline for the damage and for the value saved later.
    const double hp = entered["player_data"]["stats"]["HP"].get<double>();
    auto damaged = expect(*c, "player_damaged");
    ASSERT_TRUE(damaged);
    EXPECT_EQ((*damaged)["data"]["enemy_name"], "Dummy");
    const double taken = (*damaged)["data"]["damage"].get<double>();
    // 12 - 4 / 2 is 10: the damage of 12, less half of DEF 4. The division here is integer
    // division in C++.
    EXPECT_EQ(taken, 12 - 4 / 2);  // damage less half the character's DEF
    auto update = expect(*c, "character_update");
    ASSERT_TRUE(update);
    // Further bites may already have landed, so the check only requires HP to be at most the entry
    // value minus one bite.
    EXPECT_LE((*update)["character"]["stats"]["HP"].get<double>(), hp - taken);
    c->close();
    // The lowered hit points were saved when the character left.
    auto again = connect();
    // Logging in again lists the characters with their stored stats, which shows what was saved.
    auto list = again->login("victim01", "secret1");
    ASSERT_TRUE(list);
    EXPECT_LT((*list)["characters"][0]["stats"]["HP"].get<double>(), hp);
}

TEST_F(WorldProtocol, WornArmourLowersTheDamageEnemiesDo) {
    spawns = Json::array({{{"kind", "near"}, {"x", 1250}}});
    write_catalogues();
    // The same 200-pixel aggro and 12 damage as in the previous test, with a 1-second cooldown
    // that spaces the bites out.
    edit_catalogue("enemies.json", [](Json& enemies) {
        Json& near = enemies["kinds"]["near"];
        near["aggro_range"] = 200;
        near["damage"] = 12;
        near["attack_cooldown"] = 1.0;  // 100 hit points last the whole test
    });
    // The pants are added to the starting bag, not equipped.
    edit_catalogue("items.json", [](Json& items) { items["starting_items"].push_back({{"item_id", "leather_pants"}}); });
    start_server();
    auto c = enter_world("armour01", "Armoured");
    auto first = expect(*c, "player_damaged");
    ASSERT_TRUE(first);
    // With no armour worn, the first bite does 10, as in the previous test.
    EXPECT_EQ((*first)["data"]["damage"], 12 - 4 / 2);  // the character's own DEF 4 only: the sword adds none

    const Json inv = inventory(*c);
    const Json cap = item_named(inv, "leather_cap");    // DEF 2
    const Json pants = item_named(inv, "leather_pants");  // DEF 2
    ASSERT_FALSE(cap.empty());
    ASSERT_FALSE(pants.empty());
    struct Step {
        const char* action;
        Json item;
        const char* reply;
        double damage;  // of the next bite: 12 less half of DEF 4 plus what is worn
    };
    // Each step gives the next bite's damage: cap on makes DEF 6 and 12 - 3 = 9; pants added make
    // DEF 8 and 8; cap off makes DEF 6 and 9; pants dropped makes DEF 4 and 10.
    const std::vector<Step> steps = {
        {"equip_item", cap["id"], "item_equipped", 12 - 6 / 2},
        {"equip_item", pants["id"], "item_equipped", 12 - 8 / 2},
        {"unequip_item", cap["id"], "item_unequipped", 12 - 6 / 2},
        {"drop_item", pants["id"], "item_dropped", 12 - 4 / 2},
    };
    // The reply to each change comes before the next bite, so the bite taken after it reflects the
    // new armour.
    for (const Step& step : steps) {
        ASSERT_EQ(request(*c, step.action, {{"inventory_item_id", step.item}}, step.reply).value("action", ""), step.reply);
        // Messages arrive in order: the next bite is one dealt after the change.
        auto bite = expect(*c, "player_damaged");
        ASSERT_TRUE(bite) << step.action;
        EXPECT_EQ((*bite)["data"]["damage"], step.damage) << step.action << " " << step.item;
    }
}

TEST_F(WorldProtocol, WornAttackAndStrengthBonusesRaiseTheDamageOfAHit) {
    write_catalogues();
    // A million health keeps the target alive through all sixteen hits.
    edit_catalogue("enemies.json", [](Json& enemies) { enemies["kinds"]["near"]["health"] = 1000000; });
    edit_catalogue("items.json", [](Json& items) {
        for (Json& item : items["items"]) {
            // The ring stats are replaced outright, so each ring gives only the one bonus set
            // here.
            if (item["item_id"] == "copper_ring") item["stats"] = {{"STR", 50}};
            if (item["item_id"] == "silver_ring") item["stats"] = {{"ATT", 40}};
        }
    });
    start_server();
    Json entered;
    auto c = enter_world("striker1", "Striker", &entered);
    const Json near = enemy_at(entered["enemies"], 1300);
    const Json inv = inventory(*c);
    const Json copper = item_named(inv, "copper_ring");
    const Json silver = item_named(inv, "silver_ring");
    // A hit does ATT + STR / 5 + the weapon's damage, times 0.85 to 1.15: own ATT 10 and STR 10, the
    // iron sword's 6. The ranges of the steps do not overlap.
    auto expect_hits = [&](double base, const std::string& what) {
        // Four hits per step sample the random factor several times against the same bounds.
        for (int i = 0; i < 4; ++i) {
            const Json hit = attack(*c, near, "right");
            ASSERT_EQ(hit.value("action", ""), "attack_ok") << what;
            const double damage = hit["data"]["damage"].get<double>();
            // The bounds are rounded like whole-number damage. For the first base, 18 becomes 15.3
            // to 20.7, which rounds to 15 through 21.
            EXPECT_GE(damage, std::round(base * 0.85)) << what;
            EXPECT_LE(damage, std::round(base * 1.15)) << what;
        }
    };
    // Own ATT 10, plus STR 10 / 5 = 2, plus the sword's 6 makes 18.
    expect_hits(10 + 10 / 5.0 + 6, "own stats");
    ASSERT_EQ(request(*c, "equip_item", {{"inventory_item_id", copper["id"]}}, "item_equipped").value("action", ""), "item_equipped");
    // STR 10 + 50 = 60 gives 60 / 5 = 12, so the base is 10 + 12 + 6 = 28.
    expect_hits(10 + 60 / 5.0 + 6, "ring of STR 50");
    ASSERT_EQ(request(*c, "equip_item", {{"inventory_item_id", silver["id"]}}, "item_equipped").value("action", ""), "item_equipped");
    // ATT 10 + 40 = 50, so the base is 50 + 12 + 6 = 68.
    expect_hits(50 + 60 / 5.0 + 6, "and ring of ATT 40");
    ASSERT_EQ(request(*c, "unequip_item", {{"inventory_item_id", copper["id"]}}, "item_unequipped").value("action", ""), "item_unequipped");
    // Without the copper ring STR falls back to 10, so the base is 50 + 2 + 6 = 58.
    expect_hits(50 + 10 / 5.0 + 6, "ring of ATT 40 only");
}

TEST_F(WorldProtocol, EnemyUpdatesCarryOnlyChangedEnemiesAtMostTenTimesASecond) {
    // Only the walker moves. The other two stand still and are never expected in an update.
    spawns = Json::array({{{"kind", "near"}, {"x", 1300}}, {{"kind", "walker"}, {"x", 2000}}, {{"kind", "far"}, {"x", 1420}}});
    write_catalogues();
    start_server();
    Json entered;
    auto c = enter_world("watcher1", "Watcher", &entered);
    auto log = MessageLog::watch(*c);
    const Json walker = enemy_at(entered["enemies"], 2000);
    ASSERT_FALSE(walker.is_null());
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::milliseconds(3000));
    // The real time slept bounds how many batches are allowed.
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const std::size_t batches = log->count("enemy_update");
    // The walker moves through most of the wait, so at least five batches are sent.
    EXPECT_GE(batches, 5u);  // it walks for most of these 3 seconds
    // No more than ten batches per second. For 3.0 seconds that is at most 31.
    EXPECT_LE(batches, static_cast<std::size_t>(elapsed * 10) + 1);
    for (std::size_t i = 0; i < batches; ++i) {
        // Each batch counted above is already in the log, so a short wait is enough to take it.
        auto batch = log->take("enemy_update", 0.1);
        ASSERT_TRUE(batch);
        ASSERT_TRUE((*batch)["data"].is_array());
        for (const Json& record : (*batch)["data"]) {
            // Every record in every batch belongs to the walker.
            EXPECT_EQ(record["id"], walker);  // the enemies standing still are never sent
            // Updates leave out the actions, which are sent only when an enemy spawns or when the
            // player enters.
            EXPECT_FALSE(record.contains("actions"));
        }
    }
}

TEST_F(WorldProtocol, DebugHitboxReportsCarryEveryKeyTheClientReads) {
    // Only with this option does the server send server_debug_hitbox after an attack.
    options.debug_hitbox = true;
    start_server();
    Json entered;
    auto c = enter_world("debugger", "Debugger", &entered);
    const Json near = enemy_at(entered["enemies"], 1300);
    // The attack is sent directly rather than through the attack helper, because the message
    // awaited is the debug report, not attack_ok.
    c->send_json(Json{{"action", "attack"}, {"data", {{"target_id", near}, {"position", {1200, 895}}, {"direction", "right"}}}});
    auto report = expect(*c, "server_debug_hitbox");
    ASSERT_TRUE(report);
    const Json& d = (*report)["data"];
    // Facing right from x 1200, the box starts at 1253 and is 100 wide and 128 high, matching the
    // sword's reach.
    EXPECT_EQ(d["attack_rect"], (Json{{"x", 1253}, {"y", 895}, {"w", 100}, {"h", 128}}));
    for (const char* k : {"x", "y", "w", "h"}) EXPECT_TRUE(d["enemy_rect"][k].is_number()) << k;
    // The server's own position and the claimed position are reported separately. Here both are
    // the start position.
    EXPECT_EQ(d["player_pos"]["x"], 1200.0);
    EXPECT_EQ(d["client_pos"]["y"], 895.0);
    EXPECT_EQ(d["player_dir"], "right");
    EXPECT_EQ(d["client_dir"], "right");
    EXPECT_GT(d["timestamp"].get<long long>(), 1700000000000LL);
}

}  // namespace
}  // namespace vd::test
