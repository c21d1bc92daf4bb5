/*
 * Drives InventoryWindow end to end through a Harness that connects it, by a GameClient, to a
 * LoopbackServer on 127.0.0.1. The tests check how server replies fill the bag and the equipped
 * slots, which requests mouse gestures send back, and what draw paints on a 1920 by 1080 screen.
 * Requests are observed as the raw lines the server received, logging through LineLog, and drawing
 * by sampling pixel colours. The window lays itself out only when drawn while open. So most tests
 * load data and call open_and_draw, and only then turn slot and gear rectangles into screen points
 * for events.
 */
#include "ingame/inventory_window.h"
#include "ingame_fixture.h"
#include "loopback_server.h"

#include "network/game_client.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

namespace vd {
namespace {

using testing::LineLog;
using testing::LoopbackServer;
using testing::ResourceTree;

// Only type, button and position are set; clicks stays 0 unless a test sets it, which the
// double-click test relies on.
SDL_Event button(Uint32 type, Uint8 which, SDL_Point p) {
    SDL_Event e{};
    e.type = type;
    e.button.button = which;
    e.button.x = p.x;
    e.button.y = p.y;
    return e;
}
SDL_Event press(SDL_Point p, Uint8 which = SDL_BUTTON_LEFT) { return button(SDL_MOUSEBUTTONDOWN, which, p); }
SDL_Event release(SDL_Point p, Uint8 which = SDL_BUTTON_LEFT) { return button(SDL_MOUSEBUTTONUP, which, p); }

// Ring types get the ring icon and every other type the sword icon; icon = false leaves image_path
// out, so the item has no image. item_id is fixed at 900, while id may be a number or a string.
Json item(Json id, Json slot, const std::string& type, const std::string& name, bool icon = true, bool worn = false) {
    Json seed = {{"name", name}};
    if (icon) seed["image_path"] = type == "ring" ? "client/assets/items/ring.png" : "client/assets/items/sword.png";
    Json rec = Json::object();
    rec["id"] = id;
    rec["item_id"] = 900;
    rec["item_type"] = type;
    rec["slot_position"] = slot;
    rec["is_equipped"] = worn;
    rec["seed_data"] = seed;
    return rec;
}

// A window on a loopback connection, drawn once on a 1920 by 1080 screen with the test picture.
struct Harness {
    // Members are built in declaration order: server exists before client reads its port, and
    // client is connected before window is given it.
    ResourceTree tree;
    LineLog log;
    LoopbackServer server;
    GameClient client{"127.0.0.1", server.port()};
    // Counts calls of the weapon-refresh callback handed to the window; replies are checked
    // against how many refreshes each should cause.
    int weapon_refreshes = 0;
    std::unique_ptr<InventoryWindow> window;
    SurfacePtr screen = testing::flat(1920, 1080, SDL_Color{0, 0, 0, 255});
    // Player stats passed to draw; the title and gold test fills in Gold and TITLE.
    Json stats = Json::object();

    Harness() {
        // Connect before the window exists, so any request it sends reaches the server.
        client.connect();
        window = std::make_unique<InventoryWindow>(Font::default_font(24), client, [this] { ++weapon_refreshes; });
    }
    void open_and_draw(SDL_Point pointer = {0, 0}) {
        // Setting is_open directly skips toggle, which would also send a get_inventory request and
        // show up in sent().
        window->is_open = true;
        window->draw(screen.get(), stats, pointer);
    }
    void load(const Json& items, const Json& equipped = Json::object()) {
        window->handle_inventory_data(Json{{"items", items}, {"equipped", equipped}});
    }
    // Slot rects are relative to the background, so the centre is shifted by bg_rect; bg_rect is
    // set only by a draw, so this needs open_and_draw first.
    SDL_Point slot(int i) const {
        const SDL_Rect& r = window->slots[i];
        return {window->bg_rect->x + r.x + r.w / 2, window->bg_rect->y + r.y + r.h / 2};
    }
    // at() throws for a gear name the mask did not yield, such as Gloves.
    SDL_Point gear(const std::string& name) const {
        const SDL_Rect& r = window->gear_slots.at(name);
        return {window->bg_rect->x + r.x + r.w / 2, window->bg_rect->y + r.y + r.h / 2};
    }
    // A press and release with no motion between, so the window acts on the two positions alone.
    void gesture(SDL_Point from, SDL_Point to) {
        window->handle_event(press(from));
        window->handle_event(release(to));
    }
    // Every line sent so far, up to a marker line sent now (so "nothing sent" can be checked).
    std::vector<std::string> sent() {
        // Requests leave in order over one connection, so once the marker arrives every earlier
        // request has too; this is how an empty result can be told apart from one still on its
        // way.
        client.send_json(Json{{"action", "marker"}});
        std::string bytes = server.bytes_until("\"marker\"");
        std::vector<std::string> lines;
        std::size_t start = 0;
        // Each request ends with one newline, as the exact-bytes test below checks, so splitting
        // on newlines yields whole requests.
        for (std::size_t nl; (nl = bytes.find('\n', start)) != std::string::npos; start = nl + 1) {
            std::string line = bytes.substr(start, nl - start);
            if (line.find("\"marker\"") == std::string::npos) lines.push_back(line);
        }
        return lines;
    }
};

// The request the window sends for a fresh inventory, exactly as serialised: compact, with an
// empty data object.
const std::string GET = R"({"action":"get_inventory","data":{}})";
std::string req(const char* action, const std::string& id) {
    // id is pasted in as raw JSON, so numeric ids go in bare and string ids must be passed already
    // quoted, as in req("equip_item", R"("r1")").
    return std::string(R"({"action":")") + action + R"(","data":{"inventory_item_id":)" + id + "}}";
}
using Lines = std::vector<std::string>;

TEST(InventoryWindow, LaysOutTheTestPictureAndFindsTheGearRegions) {
    Harness h;
    h.open_and_draw();
    // These match the first InventoryLayout case, so the window's picture is scaled by 0.768 here.
    const SDL_Rect bg = *h.window->bg_rect;
    EXPECT_EQ((std::array{bg.x, bg.y, bg.w, bg.h}), (std::array{192, 156, 1536, 768}));
    EXPECT_EQ(h.window->slots[0].x, 43);
    EXPECT_EQ(h.window->slots[59].y, 638);
    // painted_regions lists where each gear colour is painted on the full-size mask; the window
    // finds them on the scaled mask, where blended edges may shift them by a pixel or two.
    for (const auto& painted : testing::painted_regions()) {
        SCOPED_TRACE(painted.gear);
        ASSERT_TRUE(h.window->gear_slots.count(painted.gear));
        const SDL_Rect& r = h.window->gear_slots.at(painted.gear);
        // The painted rectangle scaled by 0.768, give or take the blended edge.
        EXPECT_NEAR(r.x, painted.rect.x * 0.768, 2);
        EXPECT_NEAR(r.y, painted.rect.y * 0.768, 2);
        EXPECT_NEAR(r.w, painted.rect.w * 0.768, 3);
        EXPECT_NEAR(r.h, painted.rect.h * 0.768, 3);
    }
    // No Gloves region is found, which is why gloves are refused when dropped on the gear below.
    EXPECT_FALSE(h.window->gear_slots.count("Gloves"));
}

TEST(InventoryWindow, ToggleAsksForTheInventoryOnlyWhenOpening) {
    Harness h;
    h.window->toggle();
    EXPECT_TRUE(h.window->is_open);
    h.window->toggle();
    EXPECT_FALSE(h.window->is_open);
    // Only the toggle that opens sends anything, so the two toggles yield exactly one request.
    EXPECT_EQ(h.sent(), Lines{GET});
}

TEST(InventoryWindow, InventoryData) {
    Harness h;
    // The bag is keyed by slot position. The two slot-3 records collide and the later replaces the
    // earlier. The null slot and slot 60, past the last slot 59, are dropped. The logged 3 counts
    // accepted records, both slot-3 ones included, not the two occupied slots.
    h.load(Json::array({item(1, 3, "weapon", "First"), item(2, 3, "weapon", "Second"), item(3, nullptr, "legs", "Nowhere"),
                        item(4, 60, "legs", "Beyond"), item("5", 7, "ring", "Ring")}),
           Json{{"weapon_slot", 2}, {"ring1_slot", 0}, {"ring2_slot", ""}, {"helmet_slot", "5"}, {"bogus", 1}});
    ASSERT_TRUE(h.window->items.count(3));
    EXPECT_EQ(h.window->items.at(3).name, "Second");  // the later record in one slot wins
    EXPECT_FALSE(h.window->items.count(-1));
    EXPECT_TRUE(h.log.contains("[Inventory] Loaded 3 items"));
    // Equipped ids keep their JSON type; 0 and the empty string mean an empty slot and become
    // null; unknown keys such as bogus are dropped, leaving exactly the 9 known keys.
    EXPECT_EQ(h.window->equipped_slots["weapon_slot"], Json(2));
    EXPECT_EQ(h.window->equipped_slots["helmet_slot"], Json("5"));
    EXPECT_TRUE(h.window->equipped_slots["ring1_slot"].is_null());
    EXPECT_TRUE(h.window->equipped_slots["ring2_slot"].is_null());
    EXPECT_EQ(h.window->equipped_slots.size(), 9u);
    EXPECT_FALSE(h.window->equipped_slots.contains("bogus"));

    // Without "items" the bag empties; without "equipped" every slot empties.
    h.window->handle_inventory_data(Json::object());
    EXPECT_TRUE(h.window->items.empty());
    for (const auto& [key, value] : h.window->equipped_slots.items()) EXPECT_TRUE(value.is_null()) << key;
    EXPECT_EQ(h.weapon_refreshes, 0);  // only handle_response refreshes the weapon
}

// Effect of each reply: inventory_data applies the data and refreshes the weapon without asking
// again; each item_* reply asks for the inventory again; equip and unequip also refresh the
// weapon; an unknown action does nothing.
TEST(InventoryWindow, RepliesAskAgainAndRefreshTheWeapon) {
    struct Case {
        const char* action;
        const char* line;
        int gets;
        int refreshes;
    } cases[] = {
        {"inventory_data", "[Inventory] Loaded 0 items", 0, 1},
        {"item_moved", "[Inventory] Item moved successfully", 1, 0},
        {"item_equipped", "[Inventory] Item equipped successfully", 1, 1},
        {"item_unequipped", "[Inventory] Item unequipped successfully", 1, 1},
        {"item_dropped", "[Inventory] Item dropped successfully", 1, 0},
        {"item_added", "[Inventory] Item added successfully", 1, 0},
        {"something_else", nullptr, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action);
        Harness h;  // replies apply while the window is closed
        h.window->handle_response(c.action, Json::object());
        // Lines(n, GET) is n copies of the get request, and the empty list when n is 0.
        EXPECT_EQ(h.sent(), Lines(static_cast<std::size_t>(c.gets), GET));
        EXPECT_EQ(h.weapon_refreshes, c.refreshes);
        if (c.line) {
            EXPECT_TRUE(h.log.contains(c.line));
        }
    }
}

TEST(InventoryWindow, EquippedWeaponForThePlayer) {
    Harness h;
    // With no data loaded nothing is worn, so there is no weapon to hand on.
    EXPECT_FALSE(h.window->equipped_weapon_data());
    Json sword = item(17, 4, "sword", "Blade");
    sword["seed_data"]["stats"] = {{"ATT", 7}, {"attack_range", 140}};
    h.load(Json::array({item(3, 1, "legs", "Pants"), sword}), Json{{"weapon_slot", 17}});
    auto weapon = h.window->equipped_weapon_data();
    ASSERT_TRUE(weapon);
    // The weapon keeps item_id and seed_data's name and stats, and gains subtype from the record's
    // item_type; id, slot and the other record fields are left out.
    EXPECT_EQ(weapon->dump(),
              R"({"item_id":900,"seed_data":{"name":"Blade","subtype":"sword","stats":{"ATT":7,"attack_range":140}}})");
    // Ids are compared exactly: "17" is not 17; a worn weapon missing from the bag hands on nothing.
    h.load(Json::array({sword}), Json{{"weapon_slot", "17"}});
    EXPECT_FALSE(h.window->equipped_weapon_data());
    h.load(Json::array(), Json{{"weapon_slot", 17}});
    EXPECT_FALSE(h.window->equipped_weapon_data());
}

TEST(InventoryWindow, WornItemsFeedTheStatusBonuses) {
    Harness h;
    Json sword = item(17, 4, "weapon", "Blade");
    sword["seed_data"]["stats"] = {{"STR", 2}, {"damage", 6}};
    Json ring = item("r", 5, "ring", "Band");
    ring["seed_data"]["stats"] = {{"STR", 1.5}};
    h.load(Json::array({sword, ring, item(3, 6, "legs", "Pants")}),
           Json{{"weapon_slot", 17}, {"ring2_slot", "r"}, {"legs_slot", 99}});
    // Only worn slots whose id is found in the bag appear, so legs_slot, naming 99, is left out.
    // Each entry is keyed by its equipped slot and carries the item's name and its stats as
    // bonuses.
    EXPECT_EQ(h.window->worn_equipment().dump(),
              R"({"weapon_slot":{"name":"Blade","bonuses":{"STR":2,"damage":6}},)"
              R"("ring2_slot":{"name":"Band","bonuses":{"STR":1.5}}})");
}

TEST(InventoryWindow, EventsBeforeTheFirstDrawOrWhileClosedAreIgnored) {
    Harness h;
    h.load(Json::array({item(1, 0, "weapon", "Sword")}));
    h.window->is_open = true;
    const SDL_Point far{300, 300};  // slot 0's area once laid out
    // Not drawn yet, so bg_rect is unset and both presses must be ignored even though is_open is
    // true.
    h.window->handle_event(press(far, SDL_BUTTON_RIGHT));
    h.window->handle_event(press(far));
    EXPECT_FALSE(h.window->dragging_slot);
    h.open_and_draw();
    h.window->is_open = false;
    // Laid out now but closed, so a right-click that would equip or unequip must send nothing.
    h.window->handle_event(press(h.slot(0), SDL_BUTTON_RIGHT));
    EXPECT_TRUE(h.sent().empty());
}

// A release over another slot moves the item there, even onto an occupied slot. A release anywhere
// else, in the gap or outside the window, drops it. Pressing an empty slot starts no drag, and in
// every case the release clears the drag state.
TEST(InventoryWindow, DragsBetweenSlotsAndOutOfTheBag) {
    struct Case {
        const char* what;
        int from;
        std::function<SDL_Point(Harness&)> to;
        Lines expected;
        const char* line;
    } cases[] = {
        {"press and release on one slot", 3, [](Harness& h) { return h.slot(3); }, {}, nullptr},
        {"slot 3 to empty slot 14", 3, [](Harness& h) { return h.slot(14); },
         {R"({"action":"move_item","data":{"inventory_item_id":31,"new_slot_position":14}})"},
         "[Inventory] Moving item Sword from slot 3 to 14"},
        {"slot 3 onto the item in slot 5", 3, [](Harness& h) { return h.slot(5); },
         {R"({"action":"move_item","data":{"inventory_item_id":31,"new_slot_position":5}})"}, nullptr},
        {"the gap between two slots", 3,
         [](Harness& h) {
             const SDL_Rect& r = h.window->slots[3];
             // Two pixels past slot 3's right edge: inside the background, in the gap before the
             // next slot.
             return SDL_Point{h.window->bg_rect->x + r.x + r.w + 2, h.window->bg_rect->y + r.y + 20};
         },
         {req("drop_item", "31")}, "[Inventory] Dropping item Sword"},
        {"outside the window", 3, [](Harness&) { return SDL_Point{5, 5}; }, {req("drop_item", "31")}, nullptr},
        {"empty slot: no drag", 9, [](Harness&) { return SDL_Point{5, 5}; }, {}, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Harness h;
        h.load(Json::array({item(31, 3, "weapon", "Sword"), item(32, 5, "ring", "Ring")}));
        h.open_and_draw();
        // The target is computed only after open_and_draw, because the points depend on bg_rect.
        h.gesture(h.slot(c.from), c.to(h));
        EXPECT_EQ(h.sent(), c.expected);
        EXPECT_FALSE(h.window->dragging_slot);
        EXPECT_FALSE(h.window->dragging_item);
        if (c.line) {
            EXPECT_TRUE(h.log.contains(c.line));
        }
    }
}

// Gear regions accept items by item_type: weapon on Weapon, ring on Ring Right, ring2 on Ring
// Left, legs on Legs. Every other pairing tried is refused; it is logged but sends nothing.
TEST(InventoryWindow, DropsOnGearRegions) {
    struct Case {
        const char* what;
        Json record;
        const char* gear;
        Lines expected;
        const char* line;
    } cases[] = {
        {"weapon on Weapon", item(41, 2, "weapon", "Sword"), "Weapon", {req("equip_item", "41")},
         "[Inventory] Equipping Sword to Weapon"},
        {"weapon on Helmet", item(41, 2, "weapon", "Sword"), "Helmet", {}, "[Inventory] Cannot equip weapon to Helmet"},
        {"ring on Ring Right", item("r1", 2, "ring", "Band"), "Ring Right", {req("equip_item", R"("r1")")},
         "[Inventory] Equipping item r1"},
        {"ring2 on Ring Left", item("r2", 2, "ring2", "Band"), "Ring Left", {req("equip_item", R"("r2")")}, nullptr},
        {"ring on Weapon", item("r1", 2, "ring", "Band"), "Weapon", {}, "[Inventory] Cannot equip ring to Weapon"},
        {"anything on Shield", item(41, 2, "weapon", "Sword"), "Shield", {}, "[Inventory] Cannot equip weapon to Shield"},
        {"legs on Legs", item(42, 2, "legs", "Pants"), "Legs", {req("equip_item", "42")}, nullptr},
        {"gloves fit no region", item(43, 2, "gloves", "Mitts"), "Armor", {}, "[Inventory] Cannot equip gloves to Armor"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Harness h;
        h.load(Json::array({c.record}));
        h.open_and_draw();
        // Every record sits in slot 2, so each gesture starts there and ends on the named region's
        // centre.
        h.gesture(h.slot(2), h.gear(c.gear));
        EXPECT_EQ(h.sent(), c.expected);
        if (c.line) {
            EXPECT_TRUE(h.log.contains(c.line));
        }
        EXPECT_FALSE(h.window->dragging_slot);
    }
}

// Item names and types come from the server: printed, their control characters and escapes become '?'.
TEST(InventoryWindow, ItemTextsFromTheServerArePrintedHarmless) {
    // Holds control bytes and a delete byte; in the log each of them must come out as '?'.
    const std::string bad = "X\x1b[2J\ny\x7f";
    struct Case {
        const char* what;
        std::string type;
        std::string name;
        std::function<SDL_Point(Harness&)> to;
        const char* line;
    } cases[] = {
        {"moved", "weapon", bad, [](Harness& h) { return h.slot(14); }, "[Inventory] Moving item X?[2J?y? from slot 3 to 14"},
        {"dropped", "weapon", bad, [](Harness&) { return SDL_Point{5, 5}; }, "[Inventory] Dropping item X?[2J?y?"},
        {"equipped", "weapon", bad, [](Harness& h) { return h.gear("Weapon"); }, "[Inventory] Equipping X?[2J?y? to Weapon"},
        {"refused", bad, "Sword", [](Harness& h) { return h.gear("Helmet"); }, "[Inventory] Cannot equip X?[2J?y? to Helmet"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Harness h;
        h.load(Json::array({item(31, 3, c.type, c.name)}));
        h.open_and_draw();
        h.gesture(h.slot(3), c.to(h));
        EXPECT_TRUE(h.log.contains(c.line));
        // Every captured line is scanned for a byte below 0x20 or equal to 0x7f, so no raw control
        // byte may reach the log through any message, not only the one expected.
        for (const std::string& line : h.log.lines())
            EXPECT_TRUE(std::none_of(line.begin(), line.end(), [](char ch) { return static_cast<unsigned char>(ch) < 0x20 || ch == 0x7f; }))
                << line;
    }
}

TEST(InventoryWindow, ClicksOnGearAndRightClicks) {
    Harness h;
    // Item 51 is worn, both by its is_equipped flag and by weapon_slot; item 52 is not worn.
    h.load(Json::array({item(51, 0, "weapon", "Sword", true, true), item(52, 1, "helmet", "Cap")}),
           Json{{"weapon_slot", 51}});
    h.open_and_draw();
    h.window->handle_event(press(h.gear("Weapon")));   // worn: unequip it
    h.window->handle_event(release(h.gear("Weapon")));
    h.window->handle_event(press(h.gear("Helmet")));   // empty: nothing
    h.window->handle_event(press(h.gear("Shield")));   // no slot: nothing
    h.window->handle_event(press(h.gear("Weapon"), SDL_BUTTON_RIGHT));  // gear ignores the right button
    h.window->handle_event(press(h.slot(0), SDL_BUTTON_RIGHT));  // worn item
    h.window->handle_event(press(h.slot(1), SDL_BUTTON_RIGHT));  // any other item, whatever its type
    h.window->handle_event(press(h.slot(2), SDL_BUTTON_RIGHT));  // empty slot
    h.window->handle_event(press(h.slot(1), SDL_BUTTON_MIDDLE));
    // Three requests, in event order: the left press on the worn Weapon region, the right-click on
    // that item's bag slot, and the right-click on the unworn helmet; every other press sends
    // nothing.
    EXPECT_EQ(h.sent(), (Lines{req("unequip_item", "51"), req("unequip_item", "51"), req("equip_item", "52")}));
    EXPECT_TRUE(h.log.contains("[Inventory] Unequipping Weapon"));
    EXPECT_TRUE(h.log.contains("[Inventory] Unequipping item 51"));
    EXPECT_TRUE(h.log.contains("[Inventory] Equipping item 52"));
    EXPECT_FALSE(h.window->dragging_slot);
}

// The release looks up the dragged slot in the bag as it is when the release happens, not as it
// was at the press. After the reload slot 3 is empty, and later slot 8 is gone, so neither the
// drop nor the equip is sent.
TEST(InventoryWindow, ReleaseActsOnTheBagAsItIsThen) {
    Harness h;
    h.load(Json::array({item(61, 3, "weapon", "Sword")}));
    h.open_and_draw();
    h.window->handle_event(press(h.slot(3)));
    ASSERT_EQ(h.window->dragging_slot, 3);
    // A newer inventory arrives during the drag: slot 3 is now empty.
    h.load(Json::array({item(61, 8, "weapon", "Sword")}));
    EXPECT_EQ(h.window->dragging_slot, 3);  // the drag state is untouched
    // Slot 3 is empty now, so this release outside the window drops nothing.
    h.window->handle_event(release(SDL_Point{5, 5}));
    h.window->handle_event(press(h.slot(8)));
    h.load(Json::array());
    h.window->handle_event(release(h.gear("Weapon")));
    EXPECT_TRUE(h.sent().empty());
}

// Checks raw bytes rather than sent(), so a missing or doubled newline would show. The move must
// be followed by exactly one get request, the one the item_moved reply asks for.
TEST(InventoryWindow, ItemMovedIsFollowedByExactlyOneFetch) {
    Harness h;
    h.load(Json::array({item(71, 3, "weapon", "Sword")}));
    h.open_and_draw();
    h.gesture(h.slot(3), h.slot(14));
    h.window->handle_response("item_moved", Json::object());
    // Each request leaves as one line with exactly one line end.
    const std::string bytes = [&] {
        h.client.send_json(Json{{"action", "marker"}});
        return h.server.bytes_until("\"marker\"");
    }();
    EXPECT_EQ(bytes, R"({"action":"move_item","data":{"inventory_item_id":71,"new_slot_position":14}})"
                     "\n" + GET + "\n" + R"({"action":"marker"})" + "\n");
}

// ---- drawing ----

bool has_colour(const SDL_Surface* s, SDL_Rect area, SDL_Color c, int tolerance = 0) {
    // Compares only red, green and blue, each within tolerance, at every pixel of area; alpha is
    // ignored.
    for (int y = area.y; y < area.y + area.h; ++y) {
        for (int x = area.x; x < area.x + area.w; ++x) {
            SDL_Color p = get_pixel(s, x, y);
            if (std::abs(p.r - c.r) <= tolerance && std::abs(p.g - c.g) <= tolerance && std::abs(p.b - c.b) <= tolerance)
                return true;
        }
    }
    return false;
}

// Shifts a background-relative rect to screen coordinates; it reads bg_rect, so it is only usable
// after a draw.
SDL_Rect on_screen(const Harness& h, SDL_Rect r) {
    r.x += h.window->bg_rect->x;
    r.y += h.window->bg_rect->y;
    return r;
}

// A colour of the sword icon, used to tell the real icon apart from the grey placeholder.
constexpr SDL_Color SWORD_RED{220, 40, 40, 255};

TEST(InventoryWindow, DrawsGearIconsLabelsAndBagMarks) {
    Harness h;
    Json stack = item(81, 0, "potion", "Potion");
    stack["quantity"] = 7;
    Json bare = item(83, 2, "helmet", "Hood", false, true);  // worn, without an icon
    h.load(Json::array({stack, item(82, 1, "weapon", "Sword", true, true), bare}),
           Json{{"weapon_slot", 82}, {"helmet_slot", 83}});
    // With the pointer at (5, 5), over nothing, no details box covers the areas sampled below.
    h.open_and_draw(SDL_Point{5, 5});
    const SDL_Surface* s = h.screen.get();
    const SDL_Rect weapon = on_screen(h, h.window->gear_slots.at("Weapon"));
    const SDL_Rect helmet = on_screen(h, h.window->gear_slots.at("Helmet"));
    const SDL_Rect legs = on_screen(h, h.window->gear_slots.at("Legs"));
    const SDL_Rect shield = on_screen(h, h.window->gear_slots.at("Shield"));
    EXPECT_TRUE(has_colour(s, weapon, SWORD_RED));                           // the worn sword's icon
    EXPECT_FALSE(has_colour(s, helmet, SDL_Color{100, 100, 100, 255}, 40));  // worn without icon: no label
    EXPECT_FALSE(has_colour(s, helmet, SWORD_RED));
    // The Legs region is empty, so its grey label is drawn.
    EXPECT_TRUE(has_colour(s, legs, SDL_Color{100, 100, 100, 255}, 3));      // "Leg"
    EXPECT_FALSE(has_colour(s, shield, SDL_Color{100, 100, 100, 255}, 40));  // background alone

    const SDL_Rect slot0 = on_screen(h, h.window->slots[0]);
    // The bottom-right 20 by 20 pixels of slot 0, where the white quantity 7 is drawn.
    const SDL_Rect corner{slot0.x + slot0.w - 20, slot0.y + slot0.h - 20, 20, 20};
    EXPECT_TRUE(has_colour(s, corner, SDL_Color{255, 255, 255, 255}, 10));  // the 7
    const SDL_Rect slot1 = on_screen(h, h.window->slots[1]);
    EXPECT_FALSE(has_colour(s, SDL_Rect{slot1.x + slot1.w - 20, slot1.y + slot1.h - 20, 20, 20},
                            SDL_Color{255, 255, 255, 255}, 10));  // quantity 1: no number
    // A green E at slot 1's top-left marks the worn sword; slot 2's Hood, worn but without an
    // icon, shows none.
    EXPECT_TRUE(has_colour(s, SDL_Rect{slot1.x + 5, slot1.y + 5, 15, 20}, SDL_Color{0, 255, 0, 255}, 30));  // "E"
    const SDL_Rect slot2 = on_screen(h, h.window->slots[2]);
    EXPECT_FALSE(has_colour(s, SDL_Rect{slot2.x + 5, slot2.y + 5, 15, 20}, SDL_Color{0, 255, 0, 255}, 30));
}

TEST(InventoryWindow, WeaponRegionShowsItsLabelWhenEmpty) {
    Harness h;
    // No data is loaded at all, so the Weapon region is empty and must show its grey label.
    h.open_and_draw(SDL_Point{5, 5});
    const SDL_Rect weapon = on_screen(h, h.window->gear_slots.at("Weapon"));
    EXPECT_TRUE(has_colour(h.screen.get(), weapon, SDL_Color{100, 100, 100, 255}, 3));
}

TEST(InventoryWindow, TitleAndGoldFromTheStats) {
    Harness h;
    h.stats = Json{{"Gold", 250}, {"TITLE", "Wanderer"}};
    h.open_and_draw(SDL_Point{5, 5});
    // A fixed area of the background where the title and gold are written in gold, (212, 175, 55).
    const SDL_Rect text{h.window->bg_rect->x + 1228, h.window->bg_rect->y + 460, 300, 80};
    EXPECT_TRUE(has_colour(h.screen.get(), text, SDL_Color{212, 175, 55, 255}, 3));
    Harness none;
    none.open_and_draw(SDL_Point{5, 5});
    // Without Gold or TITLE in the stats, nothing near that gold is drawn there, even with
    // tolerance 30.
    EXPECT_FALSE(has_colour(none.screen.get(), text, SDL_Color{212, 175, 55, 255}, 30));
}

TEST(InventoryWindow, DragImageFollowsThePointerEvenWithoutAnIcon) {
    for (bool icon : {true, false}) {
        SCOPED_TRACE(icon);
        Harness h;
        h.load(Json::array({item(91, 0, "weapon", "Sword", icon)}));
        h.open_and_draw();
        const SDL_Point grab = h.slot(0);
        h.window->handle_event(press(grab));
        ASSERT_TRUE(h.window->dragging_item);
        // The drag image is the slot size times 4/5 in integer arithmetic, with or without an
        // icon: 109 * 4 / 5 = 87 and 107 * 4 / 5 = 85.
        EXPECT_EQ(h.window->dragging_item->w, 109 * 4 / 5);
        EXPECT_EQ(h.window->dragging_item->h, 107 * 4 / 5);
        // The offset is slot 0's left edge on screen, 192 + 43 = 235, minus the grab x, so the
        // image keeps its place relative to the pointer as it moves.
        EXPECT_EQ(h.window->drag_offset.x, 192 + 43 - grab.x);
        SurfacePtr fresh = testing::flat(1920, 1080, SDL_Color{0, 0, 0, 255});
        h.screen = std::move(fresh);
        h.window->draw(h.screen.get(), h.stats, SDL_Point{100, 100});
        // Without an icon the placeholder grey is what gets dragged.
        const SDL_Color expect = icon ? SWORD_RED : SDL_Color{100, 100, 100, 255};
        // The image is drawn at the pointer plus the offset; an 80 by 80 area lies inside the 87
        // by 85 image.
        const SDL_Rect where{100 + h.window->drag_offset.x, 100 + h.window->drag_offset.y, 80, 80};
        EXPECT_TRUE(has_colour(h.screen.get(), where, expect, 3));
        // While dragged the item stays in its slot in the model but is not drawn there.
        EXPECT_TRUE(h.window->items.count(0));
        EXPECT_FALSE(has_colour(h.screen.get(), on_screen(h, h.window->slots[0]), SWORD_RED));
    }
}

TEST(InventoryWindow, DetailsBoxPlacementAndColours) {
    testing::media_up();
    const Font font22 = Font::default_font(22);
    InventoryItem plain(item(1, 0, "weapon", "Sword", false));
    InventoryItem odd(Json::parse(R"({"seed_data": {"name": "Relic", "grade": "Mythic", "requirements": {"lvl": 2}}})"));
    InventoryItem epic(Json::parse(R"({"seed_data": {"name": "Star", "grade": "Epic"}})"));

    // The box sits 20 pixels right of and below the pointer. Its height is line_height + 2 per
    // line plus 16, here for two lines. Its width is the widest line plus 29.
    auto box = InventoryWindow::layout_details(plain, SDL_Point{400, 300}, 1920, 1080, font22);
    EXPECT_EQ(box.rect.x, 420);
    EXPECT_EQ(box.rect.y, 320);
    EXPECT_EQ(box.rect.h, (box.line_height + 2) * 2 + 16);
    const int widest = font22.size("Grade: Common").first;
    EXPECT_EQ(box.rect.w, widest + 29);

    // Near the right edge the box flips to the left of the pointer; near the bottom, above it.
    box = InventoryWindow::layout_details(plain, SDL_Point{1900, 1070}, 1920, 1080, font22);
    EXPECT_EQ(box.rect.x + box.rect.w, 1880);
    EXPECT_EQ(box.rect.y + box.rect.h, 1050);

    box = InventoryWindow::layout_details(odd, SDL_Point{0, 0}, 1920, 1080, font22);
    ASSERT_EQ(box.lines, (Lines{"Relic", "Grade: Mythic", "Requirements:", "  LVL: 2"}));
    const auto rgb = [](SDL_Color c) { return std::array{c.r, c.g, c.b}; };
    // The name's colour follows the grade: white for a grade it does not know, such as Mythic, and
    // (200, 100, 255) for Epic. Here the grade line is white and the requirements block is (255,
    // 200, 100).
    EXPECT_EQ(rgb(box.colors[0]), (std::array<Uint8, 3>{255, 255, 255}));  // unknown grade: white
    EXPECT_EQ(rgb(box.colors[1]), (std::array<Uint8, 3>{255, 255, 255}));
    EXPECT_EQ(rgb(box.colors[2]), (std::array<Uint8, 3>{255, 200, 100}));
    EXPECT_EQ(rgb(box.colors[3]), (std::array<Uint8, 3>{255, 200, 100}));
    EXPECT_EQ(rgb(InventoryWindow::layout_details(epic, {0, 0}, 1920, 1080, font22).colors[0]), (std::array<Uint8, 3>{200, 100, 255}));

    // With an icon the box is 40 pixels wider.
    Harness h;
    h.load(Json::array({item(1, 0, "weapon", "Sword", true)}));
    // plain has no image_path and so no image, while this item's icon loaded; the 40 extra pixels
    // make room for the icon.
    box = InventoryWindow::layout_details(h.window->items.at(0), SDL_Point{400, 300}, 1920, 1080, font22);
    EXPECT_EQ(box.rect.w, widest + 40 + 29);
}

TEST(InventoryWindow, CentringTakesTheFloorOfEachHalf) {
    struct Case {
        SDL_Rect area;
        int w, h;
        SDL_Point at;
    };
    const Case cases[] = {
        {{0, 0, 10, 10}, 5, 5, {3, 3}},        // 5 - 2, where (10 - 5) / 2 would give 2
        {{100, 50, 11, 10}, 4, 3, {103, 54}},  // 5 - 2, 5 - 1
        {{0, 0, 109, 107}, 87, 85, {11, 11}},
        {{20, 20, 8, 8}, 12, 13, {18, 18}},    // larger than the area: 4 - 6, 4 - 6
    };
    for (const Case& c : cases) {
        // x = area.x + area.w / 2 - w / 2, each half floored separately. For a 109 by 107 slot and
        // the 87 by 85 drag image that gives 54 - 43 = 11 and 53 - 42 = 11.
        const SDL_Point at = InventoryWindow::centred_in(c.area, c.w, c.h);
        EXPECT_EQ(at.x, c.at.x) << c.area.w << " " << c.w;
        EXPECT_EQ(at.y, c.at.y) << c.area.h << " " << c.h;
    }
}

// An item from the server may carry any number of stats and any length of text: the box shows a
// bounded number of bounded lines, and says how many more there are.
TEST(InventoryWindow, DetailsBoxIsBoundedWhateverTheItemCarries) {
    testing::media_up();
    const Font font22 = Font::default_font(22);
    struct Case {
        const char* what;
        int stats;
        std::size_t name_length;
        char letter;                       // the name is this letter, repeated
        std::size_t lines;                 // shown
        std::optional<std::string> last;  // the last line shown, when it says what is left out
    };
    // An item with n stats has n + 2 lines: its name, its grade and one per stat. The box shows 30
    // lines at most, the last saying how many are left out when there are more.
    const Case cases[] = {
        {"a few stats", 3, 10, 'N', 5, std::nullopt},
        {"exactly as many lines as shown", 28, 10, 'N', 30, std::nullopt},
        {"one line more", 29, 10, 'N', 30, "\u2026and 2 more"},
        {"thousands of stats", 5000, 10, 'N', 30, "\u2026and 4973 more"},  // 5002 lines, 29 shown
        {"a name of a million characters", 1, 1000000, 'N', 3, std::nullopt},
        {"a name of the widest letters", 1, 1000, 'W', 3, std::nullopt},  // wider than the box may be
    };
    // 29 stats make 31 lines, so 29 are shown and a 30th says 2 more. 5000 stats make 5002 lines,
    // and 5002 - 29 = 4973.
    for (const Case& c : cases) {
        Json stats = Json::object();
        for (int i = 0; i < c.stats; ++i) stats["S" + std::to_string(i)] = i + 1;
        // The long name still gives 3 lines (name, grade, one stat), its line cut to 80 characters
        // plus the ellipsis.
        const InventoryItem it(Json{{"seed_data", {{"name", std::string(c.name_length, c.letter)}, {"stats", stats}}}});
        const auto box = InventoryWindow::layout_details(it, SDL_Point{0, 0}, 1920, 1080, font22);
        EXPECT_EQ(box.lines.size(), c.lines) << c.what;
        EXPECT_EQ(box.colors.size(), box.lines.size()) << c.what;
        if (c.last) {
            EXPECT_EQ(box.lines.back(), *c.last) << c.what;
        }
        // Lines of 80 characters at most and "…" (3 bytes); a box 900 pixels wide at most with its
        // padding, and 30 lines high.
        for (const std::string& line : box.lines) EXPECT_LE(line.size(), 83u) << c.what;
        // 929 is the 900-pixel cap plus the 29 pixels of padding seen in the placement test.
        EXPECT_LE(box.rect.w, 929) << c.what;
        EXPECT_LE(box.rect.h, (box.line_height + 2) * 30 + 16) << c.what;
    }
}

TEST(InventoryWindow, DetailsBoxIsDrawnForTheItemUnderThePointer) {
    Harness h;
    h.load(Json::array({item(1, 0, "weapon", "Sword", true)}));
    h.window->is_open = true;
    // This first draw lays the window out, so h.slot can work; a pointer at (0, 0) is over no
    // item.
    h.window->draw(h.screen.get(), h.stats, SDL_Point{0, 0});  // lay out first
    const SDL_Point over = h.slot(0);
    h.screen = testing::flat(1920, 1080, SDL_Color{0, 0, 0, 255});
    h.window->draw(h.screen.get(), h.stats, over);
    // The border of the box (200, 200, 200) runs along its top edge, 20 pixels below the pointer.
    const SDL_Rect top_edge{over.x + 30, over.y + 20, 40, 2};
    EXPECT_TRUE(has_colour(h.screen.get(), top_edge, SDL_Color{200, 200, 200, 255}, 2));
    // Over an empty slot there is no box.
    const SDL_Point empty = h.slot(30);
    h.screen = testing::flat(1920, 1080, SDL_Color{0, 0, 0, 255});
    h.window->draw(h.screen.get(), h.stats, empty);
    EXPECT_FALSE(has_colour(h.screen.get(), SDL_Rect{empty.x + 30, empty.y + 20, 40, 2}, SDL_Color{200, 200, 200, 255}, 2));
}

TEST(InventoryWindow, ClosedWindowDrawsNothing) {
    Harness h;
    // Never opened, so draw neither lays out, leaving bg_rect unset, nor paints the background.
    h.window->draw(h.screen.get(), h.stats, SDL_Point{0, 0});
    EXPECT_FALSE(h.window->bg_rect);
    EXPECT_FALSE(has_colour(h.screen.get(), SDL_Rect{900, 500, 50, 50}, testing::BACKGROUND_COLOR));
}

TEST(InventoryWindow, ADoubleClickOnAPotionAsksToUseItAndOnAnythingElseDoesNothingNew) {
    Harness h;
    h.load(Json::array({item(5, 0, "potion", "Health Potion"), item(6, 1, "weapon", "Iron Sword")}));
    h.open_and_draw();
    std::vector<Json> used;
    // The handler receives the used item; here it keeps only the id, so the result can be
    // compared.
    h.window->set_use_handler([&](const InventoryItem& it) { used.push_back(it.id); });
    struct Case {
        int slot;
        Uint8 clicks;
        std::vector<Json> expected;
    };
    // Slot 0 clicked once, slot 0 double-clicked, the weapon double-clicked, empty slot 7
    // double-clicked: only the potion's double click reaches the handler, once, with id 5.
    const Case cases[] = {{0, 1, {}}, {0, 2, {5}}, {1, 2, {}}, {7, 2, {}}};
    for (const Case& c : cases) {
        used.clear();
        SDL_Event down = press(h.slot(c.slot));
        // press leaves clicks at 0, so each case sets the click count SDL would report.
        down.button.clicks = c.clicks;
        h.window->handle_event(down);
        h.window->handle_event(release(h.slot(c.slot)));
        EXPECT_EQ(used, c.expected) << "slot " << c.slot << ", " << int(c.clicks) << " clicks";
        // A double click starts with a press on an item, yet must not leave a drag running after
        // its release.
        EXPECT_FALSE(h.window->dragging_slot) << "slot " << c.slot;
    }
    // Nothing went to the server from the window itself: the use is the handler's to send.
    EXPECT_EQ(h.sent(), Lines{});
}

}  // namespace
}  // namespace vd
