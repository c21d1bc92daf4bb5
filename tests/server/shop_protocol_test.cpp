// Talking and trading over loopback: the "shop" addition's purchases and sales with their exact
// gold, every refusal, a trade whose second write fails, and the base protocol for a client that did
// not opt in. The map is a flat ground (row 32, y 1024) with a spawn at (1200, 895) and three people:
// Mira (merchant, in reach of the spawn), Tobin (guide, in reach) and Far (merchant, out of reach).
#include "core/map_names.h"
#include "server/core/server_paths.h"
#include "server/db/character_store.h"
#include "server/db/database.h"
#include "server/world/npc_directory.h"
#include "server_fixture.h"
#include "support/loopback_server.h"
#include "support/tmx_text.h"

#include <filesystem>
#include <fstream>

namespace vd::test {
namespace {

constexpr long long MIRA = 11;
constexpr long long TOBIN = 12;
constexpr long long FAR = 13;

std::string npc_object(int id, long long npc_id, const std::string& name, const std::string& kind, int x) {
    return "  <object id=\"" + std::to_string(id) + "\" name=\"" + name + "\" x=\"" + std::to_string(x) +
           "\" y=\"896\" width=\"96\" height=\"128\">\n   <properties>\n    <property name=\"kind\" value=\"" + kind +
           "\"/>\n    <property name=\"name\" value=\"" + name + "\"/>\n    <property name=\"npc_id\" type=\"int\" value=\"" +
           std::to_string(npc_id) + "\"/>\n   </properties>\n  </object>\n";
}

class ShopScenario : public ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        options.maps_dir = (dir / "maps").string();
        options.data_dir = (dir / "data").string();
        options.respawn_delay = 0.0;
        std::filesystem::create_directories(options.maps_dir);
        std::filesystem::create_directories(options.data_dir);
    }

    // The real items with a starting bag of a worn sword, three potions and a cap; the map above; the
    // enemies given (none by default).
    void write_world(const Json& kinds = Json::object(), const Json& spawns = Json::array()) {
        std::ifstream in(vd::source_data_dir() + "/items.json");
        Json items = Json::parse(in);
        items["starting_items"] = Json::array({{{"item_id", "iron_sword"}, {"equip", true}},
                                               {{"item_id", "health_potion"}, {"quantity", 3}},
                                               {{"item_id", "leather_cap"}}});
        std::ofstream(options.data_dir + "/items.json") << items.dump(1);
        std::ofstream(options.data_dir + "/enemies.json")
            << Json{{"kinds", kinds}, {"maps", {{"100001", {{"file", "town.tmx"}, {"spawns", spawns}}}}}}.dump(1);
        const Json npcs = {{"npcs",
                            {{"11", {{"lines", {"Welcome!", "Potions and axes."}},
                                     {"stock", {{{"item_id", "health_potion"}, {"price", 10}},
                                                {{"item_id", "hand_axe"}, {"price", 30}},
                                                {{"item_id", "no_such_item"}, {"price", 1}}}}}},
                             {"12", {{"lines", {"Mind the slimes."}}}},
                             {"13", {{"stock", {{{"item_id", "health_potion"}}}}}}}}};
        std::ofstream(options.data_dir + "/npcs.json") << npcs.dump(1);
        std::ofstream(std::filesystem::path(options.maps_dir) / "town.tmx")
            << one_layer_map([](int r, int) { return r == 32; },
                             "  <object id=\"1\" name=\"player_spawn\" x=\"1200\" y=\"895\"/>\n") ;
        // The people stand in a layer of their own.
        std::string map_text;
        {
            std::ifstream map_in(std::filesystem::path(options.maps_dir) / "town.tmx");
            map_text.assign(std::istreambuf_iterator<char>(map_in), {});
        }
        const std::string layer = " <objectgroup id=\"9\" name=\"npcs\">\n" + npc_object(2, MIRA, "Mira", "merchant", 1000) +
                                  npc_object(3, TOBIN, "Tobin", "guide", 1360) + npc_object(4, FAR, "Far", "merchant", 1700) +
                                  " </objectgroup>\n";
        map_text.insert(map_text.rfind("</map>"), layer);
        std::ofstream(std::filesystem::path(options.maps_dir) / "town.tmx") << map_text;
    }

    struct Played {
        std::unique_ptr<GameClient> c;
        std::shared_ptr<MessageLog> log;
        long long char_id = 0;
    };

    // A new account and character, in the world and opted in to `features`.
    Played enter(const std::string& user, const std::string& name, const Json& features, long long gold = -1) {
        Played p;
        {
            auto c = new_account(user);
            p.char_id = create_character(*c, name)["id"].get<long long>();
            c->close();
        }
        if (gold >= 0) set_gold(p.char_id, gold);
        p.c = connect();
        EXPECT_TRUE(p.c->login(user, "secret1"));
        p.log = MessageLog::watch(*p.c);
        p.c->send_json(Json{{"action", "select_character"}, {"data", {{"char_id", p.char_id}}}});
        EXPECT_TRUE(p.log->take("enter_game_ok", 10.0));
        p.c->set_char_id(p.char_id);
        if (!features.empty()) p.c->send_json(Json{{"action", "client_features"}, {"features", features}});
        return p;
    }

    void set_gold(long long char_id, long long gold) {
        Database db(options.db_path);
        db.prepare("UPDATE characters SET gold = ?1 WHERE id = ?2").bind(1, gold).bind(2, char_id).run();
    }
    long long stored_gold(long long char_id) {
        Database db(options.db_path);
        auto st = db.prepare("SELECT gold FROM characters WHERE id = ?1");
        st.bind(1, char_id);
        return st.step() ? st.column_int(0) : -1;
    }

    // A statement of the test's own on the server's database (faults injected and healed).
    void sql(const char* text) {
        Database db(options.db_path);
        db.prepare(text).run();
    }
    // From now on every write of a character's gold fails, until heal_gold().
    void break_gold() {
        sql("CREATE TRIGGER gold_fails BEFORE UPDATE OF gold ON characters BEGIN SELECT RAISE(ABORT, 'gold write failed'); END");
    }
    void heal_gold() { sql("DROP TRIGGER gold_fails"); }

    static Json inventory(Played& p) {
        p.c->send_json(Json{{"action", "get_inventory"}, {"data", Json::object()}});
        auto reply = p.log->take("inventory_data");
        return reply ? (*reply)["data"]["items"] : Json::array();
    }
    static Json item_of(Played& p, const std::string& item_id) {
        for (const Json& item : inventory(p))
            if (item["item_id"] == item_id) return item;
        return Json::object();
    }
    // The first answer to a request: the trade's reply or the refusal.
    static Json trade(Played& p, const std::string& action, const Json& data) {
        p.c->send_json(Json{{"action", action}, {"data", data}});
        const std::string reply = action == "shop_buy" ? "shop_bought" : action == "shop_sell" ? "shop_sold" : "npc_dialogue";
        for (int i = 0; i < 50; ++i) {
            if (auto ok = p.log->take(reply, 0.1)) return *ok;
            if (auto refused = p.log->take("shop_refused", 0.1)) return *refused;
            if (auto error = p.log->take("error", 0.0)) return *error;
        }
        return Json::object();
    }
};

const Json SHOP = Json::array({"shop"});

TEST_F(ShopScenario, PurchasesAndSalesChangeGoldAndBagExactlyAndRefuseWhatTheRulesForbid) {
    write_world();
    start_server();
    Played p = enter("buyer01", "Buyer", SHOP, 100);
    Played other = enter("other01", "Other", SHOP);
    const Json others_cap = item_of(other, "leather_cap")["id"];
    const Json cap = item_of(p, "leather_cap")["id"];
    const Json sword = item_of(p, "iron_sword")["id"];
    const Json potions = item_of(p, "health_potion")["id"];
    ASSERT_FALSE(cap.is_null());

    struct Step {
        const char* what;
        const char* action;
        Json data;
        const char* refusal;   // empty: accepted
        long long gold_after;
    };
    auto buy = [](long long npc, const Json& item, const Json& quantity) {
        Json d = {{"npc_id", npc}, {"item_id", item}};
        if (!quantity.is_null()) d["quantity"] = quantity;
        return d;
    };
    auto sell = [](const Json& item, const Json& quantity) {
        Json d = {{"npc_id", MIRA}, {"inventory_item_id", item}};
        if (!quantity.is_null()) d["quantity"] = quantity;
        return d;
    };
    const char* const QTY99 = "Quantity must be a whole number from 1 to 99";
    const Step steps[] = {
        {"one potion onto the stack", "shop_buy", buy(MIRA, "health_potion", 1), "", 90},
        {"five at once", "shop_buy", buy(MIRA, "health_potion", 5), "", 40},
        {"no quantity: one", "shop_buy", buy(MIRA, "health_potion", nullptr), "", 30},
        {"quantity 0", "shop_buy", buy(MIRA, "health_potion", 0), QTY99, 30},
        {"quantity past the stack", "shop_buy", buy(MIRA, "health_potion", 100), QTY99, 30},
        {"half a potion", "shop_buy", buy(MIRA, "health_potion", 1.5), QTY99, 30},
        {"quantity as text", "shop_buy", buy(MIRA, "health_potion", "2"), QTY99, 30},
        {"two axes at once", "shop_buy", buy(MIRA, "hand_axe", 2), "You can trade only one of these at a time", 30},
        {"an axe: all the gold", "shop_buy", buy(MIRA, "hand_axe", 1), "", 0},
        {"no gold left", "shop_buy", buy(MIRA, "health_potion", 1), "Not enough gold", 0},
        {"not in the stock", "shop_buy", buy(MIRA, "mana_potion", 1), "Mira does not sell that", 0},
        {"an unknown item is not stock", "shop_buy", buy(MIRA, "no_such_item", 1), "Mira does not sell that", 0},
        {"a cap pays a quarter of 8", "shop_sell", sell(cap, 1), "", 2},
        {"the cap is gone", "shop_sell", sell(cap, 1), "You do not have that item", 2},
        {"another player's cap", "shop_sell", sell(others_cap, 1), "You do not have that item", 2},
        {"the worn sword", "shop_sell", sell(sword, 1), "Unequip it first", 2},
        {"nine potions: a quarter of 5 is at least 1", "shop_sell", sell(potions, 9), "", 11},
        {"more potions than are left", "shop_sell", sell(potions, 2), "You have only 1 of these", 11},
        {"the last potion", "shop_sell", sell(potions, 1), "", 12},
        {"a guide does not trade", "shop_buy", buy(TOBIN, "health_potion", 1), "Tobin does not trade", 12},
        {"a merchant out of reach", "shop_buy", buy(FAR, "health_potion", 1), "You are too far away", 12},
        {"nobody by that id", "shop_buy", buy(999, "health_potion", 1), "There is nobody like that here", 12},
        {"no npc_id", "shop_sell", Json{{"inventory_item_id", potions}}, "Missing npc_id", 12},
    };
    for (const Step& s : steps) {
        const Json reply = trade(p, s.action, s.data);
        if (*s.refusal) {
            EXPECT_EQ(reply.value("action", ""), "shop_refused") << s.what;
            EXPECT_EQ(reply.value("status", ""), "error") << s.what;
            EXPECT_EQ(reply.value("message", ""), s.refusal) << s.what;
        } else {
            ASSERT_EQ(reply.value("action", ""), std::string(s.action) == "shop_buy" ? "shop_bought" : "shop_sold")
                << s.what << ": " << reply.dump();
            EXPECT_EQ(reply["data"]["gold"], s.gold_after) << s.what;
            auto update = p.log->take("character_update");
            ASSERT_TRUE(update) << s.what;
            EXPECT_EQ((*update)["character"]["stats"]["gold"], s.gold_after) << s.what;
        }
        // The trade's write is queued: the database follows the gold in play.
        EXPECT_TRUE(wait_until([&] { return stored_gold(p.char_id) == s.gold_after; }))
            << s.what << ": " << stored_gold(p.char_id);
    }
    // 3 + 1 + 5 + 1 bought, 10 sold: none left. One axe, no cap.
    const Json bag = inventory(p);
    int axes = 0;
    for (const Json& item : bag) {
        EXPECT_NE(item["item_id"], "health_potion");
        EXPECT_NE(item["item_id"], "leather_cap");
        axes += item["item_id"] == "hand_axe" ? 1 : 0;
    }
    EXPECT_EQ(axes, 1);
    // The other player's cap is still there.
    EXPECT_EQ(item_of(other, "leather_cap")["id"], others_cap);
}

TEST_F(ShopScenario, TalkGivesLinesAndOnlyAMerchantsStock) {
    write_world();
    start_server();
    Played p = enter("talker1", "Talker", SHOP);
    const Json mira = trade(p, "npc_talk", {{"npc_id", MIRA}});
    ASSERT_EQ(mira.value("action", ""), "npc_dialogue") << mira.dump();
    EXPECT_EQ(mira["data"]["name"], "Mira");
    EXPECT_EQ(mira["data"]["lines"], Json::array({"Welcome!", "Potions and axes."}));
    // The unknown item of the data file is left out of the stock.
    ASSERT_EQ(mira["data"]["shop"].size(), 2u);
    EXPECT_EQ(mira["data"]["shop"][0]["item_id"], "health_potion");
    EXPECT_EQ(mira["data"]["shop"][0]["price"], 10);
    EXPECT_EQ(mira["data"]["shop"][0]["name"], "Health Potion");
    EXPECT_EQ(mira["data"]["shop"][0]["stack_limit"], 99);
    EXPECT_EQ(mira["data"]["shop"][1]["stack_limit"], 1);
    const Json tobin = trade(p, "npc_talk", {{"npc_id", TOBIN}});
    EXPECT_EQ(tobin["data"]["lines"], Json::array({"Mind the slimes."}));
    EXPECT_FALSE(tobin["data"].contains("shop"));
    EXPECT_EQ(trade(p, "npc_talk", {{"npc_id", FAR}}).value("message", ""), "You are too far away");
}

TEST_F(ShopScenario, AConnectionThatDidNotOptInGetsTheBaseProtocol) {
    write_world();
    start_server();
    Played p = enter("plain01", "Plain", Json::array({"vitals", "chat"}), 100);
    for (const char* action : {"npc_talk", "shop_buy", "shop_sell"}) {
        const Json reply = trade(p, action, {{"npc_id", MIRA}, {"item_id", "health_potion"}});
        EXPECT_EQ(reply.value("action", ""), "error") << action;
        EXPECT_EQ(reply.value("message", ""), std::string("Unknown action: ") + action);
    }
    EXPECT_EQ(stored_gold(p.char_id), 100);
}

TEST_F(ShopScenario, TheBagFullAndTheGoldLimitAreRefused) {
    write_world();
    start_server();
    // Axes until the bag is full: 60 slots, 3 taken by the starting items.
    Played rich = enter("rich001", "Rich", SHOP, 10000);
    for (int i = 0; i < 57; ++i)
        ASSERT_EQ(trade(rich, "shop_buy", {{"npc_id", MIRA}, {"item_id", "hand_axe"}}).value("action", ""), "shop_bought") << i;
    EXPECT_EQ(trade(rich, "shop_buy", {{"npc_id", MIRA}, {"item_id", "hand_axe"}}).value("message", ""), "Your bag is full");
    // Onto the stack it still fits.
    EXPECT_EQ(trade(rich, "shop_buy", {{"npc_id", MIRA}, {"item_id", "health_potion"}}).value("action", ""), "shop_bought");
    EXPECT_TRUE(wait_until([&] { return stored_gold(rich.char_id) == 10000 - 57 * 30 - 10; })) << stored_gold(rich.char_id);

    Played wealthy = enter("wealth1", "Wealthy", SHOP, 1'000'000'000 - 1);
    const Json cap = item_of(wealthy, "leather_cap")["id"];
    EXPECT_EQ(trade(wealthy, "shop_sell", {{"npc_id", MIRA}, {"inventory_item_id", cap}}).value("message", ""),
              "You cannot carry more gold");
    EXPECT_EQ(item_of(wealthy, "leather_cap")["id"], cap);
}

TEST_F(ShopScenario, AFallenPlayerCannotTrade) {
    // A brute beside the spawn that fells whoever stands there; it never moves.
    const Json brute = {{"name", "Brute"}, {"health", 100000}, {"damage", 500}, {"speed", 0}, {"aggro_range", 300},
                        {"attack_cooldown", 0.3}, {"sprite_scale", 1.5},
                        {"actions", {{"idle", {{"sprite_path", "assets/images/enemies/slime/idle.png"}, {"frame_count", 4}}}}},
                        {"loot", Json::array()}};
    write_world({{"brute", brute}}, Json::array({{{"kind", "brute"}, {"x", 1250}}}));
    start_server();
    Played p = enter("fallen1", "Fallen", Json::array({"vitals", "death", "shop"}), 100);
    bool fallen = false;
    for (int i = 0; i < 100 && !fallen; ++i) {
        auto vitals = p.log->take("player_vitals", 0.2);
        fallen = vitals && (*vitals)["data"].value("hp", 1.0) <= 0;
    }
    ASSERT_TRUE(fallen);
    EXPECT_EQ(trade(p, "shop_buy", {{"npc_id", MIRA}, {"item_id", "health_potion"}}).value("message", ""),
              "You have fallen");
    EXPECT_EQ(stored_gold(p.char_id), 100);
}

// A trade is answered at once from the state in play; its write (bag row and gold in one
// transaction) is retried while the database refuses it, so the database holds the old gold and the
// old bag together, never one without the other. An entry meanwhile starts from the queued state,
// and once the database takes the writes every trade is in it.
TEST_F(ShopScenario, ATradeWhoseWriteFailsIsWrittenWholeLaterAndAnEntryMeanwhileSeesIt) {
    write_world();
    start_server();
    Played p = enter("broken1", "Broken", SHOP, 100);
    const Json cap = item_of(p, "leather_cap")["id"];
    const int potions = item_of(p, "health_potion")["quantity"].get<int>();
    break_gold();  // the gold write, the second of each trade, fails from now on
    LineCapture lines;
    struct Case {
        const char* what;
        const char* action;
        Json data;
        long long gold;  // in play, after the trade
    };
    const Case cases[] = {
        {"a purchase onto the stack", "shop_buy", {{"npc_id", MIRA}, {"item_id", "health_potion"}, {"quantity", 2}}, 80},
        {"a purchase onto a new slot", "shop_buy", {{"npc_id", MIRA}, {"item_id", "hand_axe"}}, 50},
        {"a sale of the whole stack", "shop_sell", {{"npc_id", MIRA}, {"inventory_item_id", cap}}, 52},
    };
    for (const Case& c : cases) {
        const Json reply = trade(p, c.action, c.data);
        EXPECT_EQ(reply["data"]["gold"], c.gold) << c.what << " " << reply.dump();
    }
    ASSERT_TRUE(wait_until([&] { return lines.count_prefix("[Server] Save failed, trying again") > 0; }));
    const auto stored_items = [&] {
        Database db(options.db_path);
        std::map<std::string, long long> kinds;
        auto st = db.prepare("SELECT item_id, quantity FROM inventory_items WHERE character_id = ?1");
        st.bind(1, p.char_id);
        while (st.step()) kinds[st.column_text(0)] += st.column_int(1);
        return kinds;
    };
    // Nothing of any trade is written: the gold and the bag are the old ones together.
    EXPECT_EQ(stored_gold(p.char_id), 100);
    EXPECT_EQ(stored_items()["health_potion"], potions);
    EXPECT_EQ(stored_items().count("hand_axe"), 0u);
    EXPECT_EQ(stored_items()["leather_cap"], 1);

    // Out and in again before anything is written: the state in play comes back, bag included.
    p.c->close();
    ASSERT_TRUE(wait_until([&] { return lines.count_prefix("[Server] Broken left the world") == 1; }));
    Played back;
    back.char_id = p.char_id;
    back.c = connect();
    ASSERT_TRUE(back.c->login("broken1", "secret1"));
    back.log = MessageLog::watch(*back.c);
    back.c->send_json(Json{{"action", "select_character"}, {"data", {{"char_id", p.char_id}}}});
    auto entered = back.log->take("enter_game_ok", 10.0);
    ASSERT_TRUE(entered);
    EXPECT_EQ((*entered)["player_data"]["stats"]["gold"], 52);
    EXPECT_EQ(item_of(back, "health_potion")["quantity"], potions + 2);
    EXPECT_FALSE(item_of(back, "hand_axe").empty());
    EXPECT_TRUE(item_of(back, "leather_cap").empty());

    heal_gold();
    EXPECT_TRUE(wait_until([&] { return stored_gold(p.char_id) == 52; })) << stored_gold(p.char_id);
    EXPECT_EQ(stored_items()["health_potion"], potions + 2);
    EXPECT_EQ(stored_items()["hand_axe"], 1);
    EXPECT_EQ(stored_items().count("leather_cap"), 0u);
}

// While the database is far behind (here: refusing every gold write), the requests that would
// queue more writes are refused once the backlog is reached, and taken again once it caught up.
TEST_F(ShopScenario, TradesWaitForTheDatabaseOnceTheBacklogIsFull) {
    write_world();
    options.write_backlog = 3;
    options.save_interval = 3600;
    start_server();
    Played p = enter("backlog1", "Backlog", SHOP, 100);
    break_gold();  // the writer is held back: every trade waits behind the first
    const Json buy = {{"npc_id", MIRA}, {"item_id", "health_potion"}};
    for (long long gold : {90, 80, 70}) EXPECT_EQ(trade(p, "shop_buy", buy)["data"]["gold"], gold);
    const Json refused = trade(p, "shop_buy", buy);
    EXPECT_EQ(refused.value("action", ""), "error");
    EXPECT_EQ(refused.value("message", ""), "The server is busy; try again");
    const Json cap = item_of(p, "leather_cap")["id"];
    p.c->send_json(Json{{"action", "move_item"}, {"data", {{"inventory_item_id", cap}, {"new_slot_position", 30}}}});
    auto move = p.log->take("error");
    ASSERT_TRUE(move);
    EXPECT_EQ(move->value("message", ""), "The server is busy; try again");
    EXPECT_EQ(trade(p, "npc_talk", {{"npc_id", MIRA}}).value("action", ""), "npc_dialogue");  // writes nothing
    heal_gold();
    ASSERT_TRUE(wait_until([&] { return stored_gold(p.char_id) == 70; })) << stored_gold(p.char_id);
    EXPECT_EQ(trade(p, "shop_buy", buy)["data"]["gold"], 60);
}

// A save of the character queued before a trade and written after it never puts the old gold back:
// the writes of one character reach the database in the order of the events. The periodic save of
// a move fails until the fault is healed (its x is 1210); the purchase comes meanwhile.
TEST_F(ShopScenario, ASaveQueuedBeforeATradeNeverWritesTheOldGoldBack) {
    write_world();
    options.save_interval = 1;
    start_server();
    Played p = enter("racer1", "Racer", SHOP, 100);
    const int potions = item_of(p, "health_potion")["quantity"].get<int>();
    sql("CREATE TRIGGER stale_save_fails BEFORE UPDATE OF x ON characters WHEN NEW.x = 1210.0 "
        "BEGIN SELECT RAISE(ABORT, 'injected fault'); END");
    LineCapture lines;
    p.c->send_json(Json{{"action", "update_state"}, {"data", {{"position", {1210.0, 895}}, {"direction", "left"}}}});
    ASSERT_TRUE(wait_until([&] { return lines.count_prefix("[Server] Save failed, trying again") > 0; }));
    const Json bought = trade(p, "shop_buy", {{"npc_id", MIRA}, {"item_id", "health_potion"}});
    ASSERT_EQ(bought.value("action", ""), "shop_bought") << bought.dump();
    EXPECT_EQ(bought["data"]["gold"], 90);
    sql("DROP TRIGGER stale_save_fails");
    const auto stored_x = [&] {
        Database db(options.db_path);
        auto st = db.prepare("SELECT x FROM characters WHERE id = ?1");
        st.bind(1, p.char_id);
        return st.step() ? st.column_double(0) : -1.0;
    };
    // The older save is written now; the purchase's gold and potion must still come after it.
    ASSERT_TRUE(wait_until([&] { return stored_x() == 1210.0; }));
    EXPECT_TRUE(wait_until([&] { return stored_gold(p.char_id) == 90; })) << "gold " << stored_gold(p.char_id);
    Database db(options.db_path);
    auto st = db.prepare("SELECT quantity FROM inventory_items WHERE character_id = ?1 AND item_id = 'health_potion'");
    st.bind(1, p.char_id);
    ASSERT_TRUE(st.step());
    EXPECT_EQ(st.column_int(0), potions + 1);
}


// The generated world as the server reads it: the data file's people all stand in the town, every
// merchant's stock is known to the catalogue, and nobody is left out (the client reads the same layer).
TEST(ShopWorld, TheServerFindsEveryoneOfItsDataInTheTown) {
    const std::filesystem::path build(VALDRENN_BUILD_DIR);
    if (!std::filesystem::exists(build / "client/assets/maps/emberfold.tmx")) GTEST_SKIP() << "the asset pack is not built";
    const ItemCatalogue items = ItemCatalogue::load((build / "server/data/items.json").string());
    std::map<long long, std::string> files;
    for (const auto& [id, file] : MAP_ID_TO_FILENAME) files[id] = (build / "client/assets/maps" / file).string();
    LineCapture lines;
    const NpcDirectory directory = NpcDirectory::load((build / "server/data/npcs.json").string(), files, items);
    for (const std::string& line : lines.lines()) EXPECT_EQ(line.find("left out"), std::string::npos) << line;
    std::ifstream data_file(build / "server/data/npcs.json");
    const Json data = Json::parse(data_file);
    ASSERT_FALSE(data["npcs"].empty());
    EXPECT_EQ(directory.size(), data["npcs"].size());
    for (const auto& [id, said] : data["npcs"].items()) {
        const ServerNpc* npc = directory.find(std::stoll(id));
        ASSERT_TRUE(npc) << "npc " << id << " stands on no map";
        EXPECT_EQ(npc->map_id, 100002) << npc->place.name;
        EXPECT_EQ(npc->stock.size(), said.contains("stock") ? said["stock"].size() : 0u) << npc->place.name;
    }
}

}  // namespace
}  // namespace vd::test
