// The stores on both engines: every case runs on a fresh SQLite file and on a fresh database of the
// PostgreSQL server scripts/cluster started (VALDRENN_PG_SERVER).
#include "cluster_env.h"
#include "server/db/account_store.h"
#include "server/db/character_store.h"
#include "server/db/inventory_store.h"
#include "server/db/lease_store.h"
#include "server/db/login_failure_store.h"
#include "server/db/save_writer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <random>

namespace vd::test {
namespace {

// Each case gets a fresh database of the engine named by its parameter in SetUp and removes it in
// TearDown, so no two cases share rows.
class StoreTest : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override { where_ = fresh_database(GetParam()); }
    void TearDown() override { drop_database(GetParam(), where_); }

    // Opens the case's database at the given schema version; the default is the newest, and an
    // older number builds that older schema so a migration can be tested.
    std::unique_ptr<Database> open(int version = Database::SCHEMA_VERSION) {
        return std::make_unique<Database>(where_, version);
    }
    // Creates an account whose username and address derive from name and returns its id; the name
    // must be new in this database, since the result is dereferenced unchecked.
    long long account(Database& db, const std::string& name) {
        return *AccountStore(db).create(NewAccount{"F", "L", name, name + "@example.org", "hash"});
    }
    // Creates a level 1 character with 100 HP and no gold for the account and returns its id; the
    // name must be free.
    long long character(Database& db, long long account_id, const std::string& name) {
        CharacterRow row;
        row.account_id = account_id;
        row.name = name;
        row.stats = Json{{"Level", 1}, {"HP", 100}, {"gold", 0}};
        return *CharacterStore(db).create(row);
    }

    std::string where_;
};

TEST_P(StoreTest, AFreshDatabaseHasTheNewestSchema) {
    auto db = open();
    EXPECT_EQ(db->schema_version(), Database::SCHEMA_VERSION);
    EXPECT_EQ(db->engine(), GetParam());
    // The first connection is closed before reopening, so the second open has to find the schema
    // already in place.
    db.reset();
    EXPECT_EQ(open()->schema_version(), Database::SCHEMA_VERSION);  // opening again changes nothing
}

TEST_P(StoreTest, MigrationFromTheFirstSchemaMovesLevelAndGoldIntoColumns) {
    {
        auto db = open(1);
        ASSERT_EQ(db->schema_version(), 1);
        // Rows are written with raw SQL because the store classes follow the newest schema; this
        // account is the first row, so the characters below use account_id 1.
        db->prepare("INSERT INTO accounts (first_name, last_name, username, email, password_hash, created_at) "
                    "VALUES ('F', 'L', 'old', 'old@example.org', 'h', 0)")
            .run();
        struct Case {
            const char* name;
            const char* stats;
        };
        // Each stats text covers one case of the move into columns: plain numbers, text that is
        // not JSON, values of the wrong type, and a very large level.
        for (const Case& c : {Case{"Leveled", R"({"Level": 7, "gold": 1234})"}, Case{"Broken", "not json"},
                              Case{"Texty", R"({"Level": "high", "gold": -5})"}, Case{"Huge", R"({"Level": 1e9})"}}) {
            db->prepare("INSERT INTO characters (account_id, name, gender, clothing_style, gear, stats, map_id, x, y, "
                        "created_at) VALUES (1, ?1, 'Male', 'C', '{}', ?2, 100001, 0, 0, 0)")
                .bind(1, c.name)
                .bind(2, c.stats)
                .run();
        }
    }
    // Opening at the newest version runs the migration over these rows.
    auto db = open();
    EXPECT_EQ(db->schema_version(), Database::SCHEMA_VERSION);
    struct Expect {
        const char* name;
        long long level;
        long long gold;
    };
    // Readable level and gold are kept; unreadable JSON or a non-numeric level gives level 1 and
    // gold 0 (a gold of -5 also ends at 0), and a level of 1e9 ends at 1000.
    for (const Expect& e : {Expect{"Leveled", 7, 1234}, Expect{"Broken", 1, 0}, Expect{"Texty", 1, 0},
                            Expect{"Huge", 1000, 0}}) {
        auto st = db->prepare("SELECT level, gold FROM characters WHERE name = ?1");
        st.bind(1, e.name);
        ASSERT_TRUE(st.step()) << e.name;
        EXPECT_EQ(st.column_int(0), e.level) << e.name;
        EXPECT_EQ(st.column_int(1), e.gold) << e.name;
    }
}

TEST_P(StoreTest, NamesAndAddressesAreUniqueWithoutRegardToCase) {
    auto db = open();
    AccountStore accounts(*db);
    ASSERT_TRUE(accounts.create(NewAccount{"A", "B", "Alice", "alice@example.org", "h1"}));
    // Differs from Alice only in case, so it is refused; the next line does the same with the
    // address.
    EXPECT_FALSE(accounts.create(NewAccount{"A", "B", "ALICE", "other@example.org", "h2"}));
    EXPECT_FALSE(accounts.create(NewAccount{"A", "B", "Alicia", "ALICE@example.org", "h2"}));
    EXPECT_TRUE(accounts.username_taken("alice"));
    EXPECT_TRUE(accounts.email_taken("Alice@Example.org"));
    // Any spelling finds the account, and the name comes back as it was stored.
    auto found = accounts.find_by_username("aLiCe");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->username, "Alice");
    EXPECT_EQ(found->password_hash, "h1");

    CharacterStore characters(*db);
    const long long owner = found->id;
    character(*db, owner, "Hero");
    EXPECT_TRUE(characters.name_taken("HERO"));
    CharacterRow twin;
    twin.account_id = owner;
    twin.name = "hero";
    EXPECT_FALSE(characters.create(twin));
}

TEST_P(StoreTest, ACharacterKeepsWhatWasSavedAndTakesItsBagWhenDeleted) {
    auto db = open();
    const long long owner = account(*db, "owner");
    const long long id = character(*db, owner, "Keeper");
    CharacterStore characters(*db);
    // A fractional HP and a non-ASCII string check that the stats JSON comes back unchanged.
    Json stats{{"Level", 4}, {"HP", 55.5}, {"gold", 77}, {"note", "caf\u00e9"}};
    CharacterRow saved = *characters.find(id);
    saved.x = 1234.25;
    saved.y = -56.5;
    saved.direction = "left";
    saved.stats = stats;
    saved.xp = 321;
    characters.save(saved);

    auto row = characters.find(id);
    ASSERT_TRUE(row);
    EXPECT_DOUBLE_EQ(row->x, 1234.25);
    EXPECT_DOUBLE_EQ(row->y, -56.5);
    EXPECT_EQ(row->direction, "left");
    EXPECT_EQ(row->stats["Level"], 4);
    EXPECT_EQ(row->stats["gold"], 77);
    EXPECT_EQ(row->stats["note"], "caf\u00e9");
    EXPECT_EQ(row->xp, 321);
    EXPECT_EQ(characters.count_for_account(owner), 1);

    InventoryStore bag(*db);
    InventoryRow item;
    item.character_id = id;
    item.item_id = "iron_sword";
    item.slot_position = 0;
    item.max_durability = 100;
    const long long item_id = bag.insert(item);
    bag.equip(id, "weapon_slot", item_id);
    // Removing needs the owning account's id; a wrong one leaves the character in place.
    EXPECT_FALSE(characters.remove(id, owner + 1));  // another account's request
    EXPECT_TRUE(characters.remove(id, owner));
    EXPECT_FALSE(characters.find(id));
    // Deleting the character takes its bag rows and its equipment with it.
    EXPECT_TRUE(bag.items(id).empty());
    EXPECT_TRUE(bag.equipped(id).empty());
}

TEST_P(StoreTest, TheBagFindsSlotsStacksAndEquipment) {
    auto db = open();
    const long long id = character(*db, account(*db, "bagger"), "Bagger");
    InventoryStore bag(*db);
    auto put = [&](const std::string& kind, int slot, int quantity) {
        InventoryRow row;
        row.character_id = id;
        row.item_id = kind;
        row.slot_position = slot;
        row.quantity = quantity;
        return bag.insert(row);
    };
    const long long potion = put("health_potion", 0, 98);
    const long long sword = put("iron_sword", 1, 1);
    const long long second = put("health_potion", 3, 5);
    // Slots 0, 1 and 3 are used, so 2 is the first free one.
    EXPECT_EQ(bag.first_free_slot(id), 2);
    // The first stack of the kind with room for what comes.
    EXPECT_EQ(bag.find_stack(id, "health_potion", 1, 99)->id, potion);
    // The first stack holds 98 of 99, so 2 more go to the second (5 + 2 = 7); 95 fits in neither,
    // since 98 + 95 and 5 + 95 both pass 99.
    EXPECT_EQ(bag.find_stack(id, "health_potion", 2, 99)->id, second);
    EXPECT_FALSE(bag.find_stack(id, "health_potion", 95, 99));
    EXPECT_EQ(bag.at_slot(id, 1)->id, sword);
    EXPECT_FALSE(bag.at_slot(id, 2));
    EXPECT_FALSE(bag.find(id + 1, sword));  // another character's request
    // The swap of two slots goes through a free one, as Inventory::move_item does.
    {
        Database::Transaction tx(*db);
        // Parking the sword at -1 first means the two items never share a slot at any step; the
        // transaction commits the three moves together.
        bag.set_slot(sword, -1);
        bag.set_slot(potion, 1);
        bag.set_slot(sword, 0);
        tx.commit();
    }
    EXPECT_EQ(bag.at_slot(id, 0)->id, sword);
    bag.set_quantity(potion, 9);
    EXPECT_EQ(bag.find(id, potion)->quantity, 9);
    bag.equip(id, "weapon_slot", sword);
    EXPECT_EQ(bag.equipped_slot_of(id, sword), "weapon_slot");
    bag.equip(id, "weapon_slot", potion);  // replaces what was worn there
    EXPECT_EQ(bag.equipped(id).at("weapon_slot"), potion);
    EXPECT_FALSE(bag.equipped_slot_of(id, sword));
    // Removing an item also takes it off the equipment slot it was worn in.
    bag.remove(id, potion);
    EXPECT_TRUE(bag.equipped(id).empty());
    // Fills every empty slot below BAG_SLOTS, after which there is no free slot left.
    for (int slot = 0; slot < InventoryStore::BAG_SLOTS; ++slot)
        if (!bag.at_slot(id, slot)) put("pebble", slot, 1);
    EXPECT_FALSE(bag.first_free_slot(id));
}

TEST_P(StoreTest, IdsAreNeverGivenOutAgain) {
    auto db = open();
    const long long owner = account(*db, "ids");
    const long long first = character(*db, owner, "First");
    ASSERT_TRUE(CharacterStore(*db).remove(first, owner));
    // The first character's id is not reused: the next one is larger.
    EXPECT_GT(character(*db, owner, "Second"), first);
    InventoryStore bag(*db);
    InventoryRow row;
    // The only character left is Second, since First was removed.
    row.character_id = CharacterStore(*db).list_for_account(owner).at(0).id;
    row.item_id = "health_potion";
    const long long item = bag.insert(row);
    bag.remove(row.character_id, item);
    // Bag rows keep the same rule: a removed row's id is not given out again.
    EXPECT_GT(bag.insert(row), item);
}

// Ids reserved ahead (for items put into a bag in play before their row is written) are never
// given out by an insert afterwards, and a row inserted with one keeps it.
TEST_P(StoreTest, ReservedItemIdsAreNeverGivenOutByAnInsert) {
    auto db = open();
    const long long id = character(*db, account(*db, "reserve"), "Reserve");
    InventoryStore bag(*db);
    InventoryRow row;
    row.character_id = id;
    row.item_id = "health_potion";
    const long long before = bag.insert(row);
    std::vector<long long> reserved;
    {
        Database::Transaction tx(*db);
        // Three ids are reserved and committed; all are expected above the row inserted before.
        reserved = bag.reserve_ids(3);
        tx.commit();
    }
    ASSERT_EQ(reserved.size(), 3u);
    EXPECT_GT(reserved.front(), before);
    row.slot_position = 1;
    const long long after = bag.insert(row);
    // A plain insert afterwards gets an id different from every reserved one.
    for (long long r : reserved) EXPECT_NE(after, r);
    // An insert that carries a reserved id keeps it rather than taking a new one.
    row.id = reserved[1];
    row.slot_position = 2;
    EXPECT_EQ(bag.insert(row), reserved[1]);
    EXPECT_EQ(bag.find(id, reserved[1])->slot_position, 2);
    // Another connection (another server) reserves past them too.
    Database other(where_);
    const std::vector<long long> more = InventoryStore(other).reserve_ids(2);
    for (long long m : more) EXPECT_GT(m, std::max(after, reserved.back()));
}

TEST_P(StoreTest, ATransactionNotCommittedLeavesNothingAndAnInnerOneIsPartOfTheOuter) {
    auto db = open();
    const long long id = character(*db, account(*db, "undo"), "Undo");
    {
        // Left without commit, this transaction undoes the save at the end of its scope, so x
        // stays 0.
        Database::Transaction tx(*db);
        CharacterRow row = *CharacterStore(*db).find(id);
        row.x = 999;
        CharacterStore(*db).save(row);
    }
    EXPECT_DOUBLE_EQ(CharacterStore(*db).find(id)->x, 0);
    {
        Database::Transaction outer(*db);
        CharacterRow row = *CharacterStore(*db).find(id);
        row.x = 5;
        CharacterStore(*db).save(row);
        {
            Database::Transaction inner(*db);  // undone alone
            row.x = 6;
            CharacterStore(*db).save(row);
        }
        {
            Database::Transaction inner(*db);
            EXPECT_DOUBLE_EQ(CharacterStore(*db).find(id)->x, 5);  // the first inner one is undone
            row.x = 5;
            row.y = 7;
            // Saves x = 5 with y = 7 inside a committed inner transaction; the outer commit then
            // makes both last.
            CharacterStore(*db).save(row);
            inner.commit();
        }
        outer.commit();
    }
    auto row = CharacterStore(*db).find(id);
    EXPECT_DOUBLE_EQ(row->x, 5);
    EXPECT_DOUBLE_EQ(row->y, 7);
}

TEST_P(StoreTest, ALeaseBelongsToOneServerUntilGivenBackOrExpired) {
    auto db = open();
    const long long id = character(*db, account(*db, "leased"), "Leased");
    LeaseStore leases(*db);
    // A fixed clock far from 0 keeps the times plain: a renews at t + 1, so its lease runs out at
    // t + 1 + LEASE_SECONDS.
    const double t = 1'000'000;
    EXPECT_TRUE(leases.take(id, "a", t));
    EXPECT_TRUE(leases.take(id, "a", t + 1));    // its own again
    EXPECT_FALSE(leases.take(id, "b", t + 2));   // held by a live server
    EXPECT_EQ(leases.holder(id, t + 2), "a");
    auto by_name = leases.holder_by_name("LEASED", t + 2);
    ASSERT_TRUE(by_name);
    EXPECT_EQ(by_name->owner, "a");
    EXPECT_EQ(by_name->name, "Leased");
    leases.release(id, "b");                     // not b's to give
    EXPECT_FALSE(leases.take(id, "b", t + 3));
    // a stops renewing: the lease runs out LEASE_SECONDS after the last renewal.
    EXPECT_FALSE(leases.take(id, "b", t + 1 + LeaseStore::LEASE_SECONDS - 0.5));
    EXPECT_TRUE(leases.take(id, "b", t + 1 + LeaseStore::LEASE_SECONDS + 0.5));
    // b took the lease after it expired, so it holds it at t + 20; the renewal at t + 30 keeps it
    // at t + 35.
    EXPECT_EQ(leases.holder(id, t + 20), "b");
    leases.renew({id}, "b", t + 30);
    EXPECT_EQ(leases.holder(id, t + 35), "b");
    // Released by its holder, the lease is free at once for a.
    leases.release(id, "b");
    EXPECT_FALSE(leases.holder(id, t + 35));
    EXPECT_TRUE(leases.take(id, "a", t + 35));
}

TEST_P(StoreTest, FiveFailedLoginsWithinAMinuteLockTheNameOutForAMinute) {
    auto db = open();
    LoginFailureStore failures(*db);
    const double t = 2'000'000;
    // Four failures at t to t + 3 do not lock; the fifth at t + 4 does, and 61 seconds after that
    // last failure the name is open again.
    for (int i = 0; i < 4; ++i) failures.record_failure("Mallory", t + i);
    EXPECT_FALSE(failures.blocked("mallory", t + 4));
    failures.record_failure("MALLORY", t + 4);
    EXPECT_TRUE(failures.blocked("Mallory", t + 5));
    EXPECT_FALSE(failures.blocked("Mallory", t + 4 + 61));
    // Failures older than the window do not count.
    for (int i = 0; i < 4; ++i) failures.record_failure("Trudy", t + i);
    failures.record_failure("Trudy", t + 70);
    EXPECT_FALSE(failures.blocked("Trudy", t + 71));
    // Success clears the count: without it, the failure at t + 70 and the four at t + 72 to t + 75
    // would make five within a minute.
    failures.record_success("Trudy");
    for (int i = 0; i < 4; ++i) failures.record_failure("Trudy", t + 72 + i);
    EXPECT_FALSE(failures.blocked("Trudy", t + 77));
}

TEST_P(StoreTest, TheWriterSavesInOrderRetriesFailuresAndGivesTheLeaseBack) {
    auto db = open();
    const long long id = character(*db, account(*db, "writer"), "Writer");
    // The writer works on the same database under the owner name "me", the name the lease is taken
    // with below.
    SaveWriter writer(where_, "me");
    writer.hold(id);
    ASSERT_TRUE(LeaseStore(*db).take(id, "me", unix_now()));

    std::atomic<int> attempts{0};
    // A job that throws DbError twice is expected to be tried again until it succeeds on the third
    // attempt.
    writer.post("a job that fails twice", [&attempts](Database&) {
        if (++attempts <= 2) throw DbError("the database is away");
    });
    CharacterRow row = *CharacterStore(*db).find(id);
    for (int step = 1; step <= 5; ++step) {
        row.x = step * 10.0;
        row.stats["HP"] = 100 - step;
        // Five saves move x from 10 to 50 and HP from 99 to 95; the fifth passes the id as
        // leaving, which gives the lease back once written.
        writer.save_characters({row}, step == 5 ? std::optional<long long>(id) : std::nullopt);
    }
    // A trade queued after the saves: its bag row and gold are written after them, together.
    Bag bag;
    InventoryRow potion;
    // The potion's id is reserved first so the bag row carries it before it is written.
    potion.id = InventoryStore(*db).reserve_ids(1).at(0);
    potion.character_id = id;
    potion.item_id = "health_potion";
    bag.rows.push_back(potion);
    TradeWrite trade;
    trade.character_id = id;
    trade.gold = 7;
    trade.new_row = potion;
    writer.save_bag(id, bag, "a purchase", [trade](Database& d) { InventoryStore(d).apply_trade(trade); });
    // Until written, the newest queued state is what an entry sees.
    CharacterRow read = *CharacterStore(*db).find(id);
    const SaveWriter::Queued queued = writer.queued(id);
    // overlay puts the newest queued row over what was read, so x reads 50 whether or not the
    // saves have been written yet.
    queued.overlay(read);
    EXPECT_DOUBLE_EQ(read.x, 50.0);
    ASSERT_TRUE(queued.bag);
    EXPECT_EQ(queued.bag->rows.size(), 1u);

    // Nothing is expected to stay queued within 30 seconds; written counts 7: the job, five saves
    // and the bag.
    EXPECT_EQ(writer.drain(30.0), 0u);
    EXPECT_EQ(attempts.load(), 3);
    // At least the two thrown failures are counted.
    EXPECT_GE(writer.failures(), 2u);
    EXPECT_EQ(writer.written(), 7u);
    auto saved = CharacterStore(*db).find(id);
    EXPECT_DOUBLE_EQ(saved->x, 50.0);
    EXPECT_EQ(saved->stats["HP"], 95);
    EXPECT_EQ(saved->stats["gold"], 7);  // the trade's, not the earlier saves' 0
    EXPECT_EQ(InventoryStore(*db).items(id).size(), 1u);
    EXPECT_FALSE(writer.queued(id).row);
    EXPECT_FALSE(writer.queued(id).bag);
    EXPECT_FALSE(LeaseStore(*db).holder(id, unix_now()));  // the leave save gave it back
}

// Every case runs on both engines; the parameter also names each instance, such as the sqlite one.
INSTANTIATE_TEST_SUITE_P(BothEngines, StoreTest, ::testing::Values("sqlite", "postgresql"),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace vd::test
