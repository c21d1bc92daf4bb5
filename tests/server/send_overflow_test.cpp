// A connection that goes over its output cap while the world is walking its players: it is marked,
// sent nothing more, and closed (leaving the world) from the event loop afterwards, never under the
// caller. Each trigger is a loop over the world that sends to the overflowing player. Run under the
// address sanitizer (scripts/sanitize), a close on the spot shows as a use of freed memory.
#include "server/core/cluster.h"
#include "server/core/server_context.h"
#include "server/db/save_writer.h"
#include "server/core/server_paths.h"
#include "server/handlers/message_router.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace vd::test {
namespace {

// Starts from no database at all: the files of an earlier run are removed.
bool clear_database_files(const std::string& path) {
    std::error_code ec;
    for (const char* end : {"", "-wal", "-shm"}) std::filesystem::remove(path + end, ec);
    return true;
}

// Enemies that stand at the start: "prey" dies at the first hit and drops gel, "walker" paces.
Json enemy_catalogue() {
    const auto kind = [](double health, double speed) {
        return Json{{"name", "Dummy"}, {"health", health}, {"damage", 0},      {"speed", speed},
                    {"aggro_range", 0}, {"attack_cooldown", 1}, {"xp", 10},   {"gold", {{"min", 1}, {"max", 1}}},
                    {"loot", Json::array({{{"item_id", "slime_gel"}, {"chance", 1.0}}})}};
    };
    return Json{{"kinds", {{"prey", kind(5, 0)}, {"walker", kind(1000, 80)}}},
                {"maps", {{"100001", {{"file", "absent.tmx"},
                                      {"spawns", Json::array({{{"kind", "prey"}, {"x", 1260}},
                                                              {{"kind", "walker"}, {"x", 1150}}})}}}}}};
}

struct Peer {
    SessionPtr session;
    long long char_id = 0;
    int far_end = -1;  // never read: what the server writes stays in the socket's buffer
};

// A world with its database, handlers and connections on socket pairs; nothing runs on its own:
// the test calls the handlers, ticks, and polls the event loop.
class Round {
public:
    Round() {
        ctx.clock = [this] { return now; };
        world.load_maps((std::filesystem::temp_directory_path() / "valdrenn_no_maps").string(), now);
        callbacks.on_line = [](const SessionPtr&, std::string&&) {};
        callbacks.on_overflow = [](const SessionPtr&) {};
        callbacks.on_closed = [this](const SessionPtr& session) { router.handle_closed(session); };
        db.prepare("INSERT INTO accounts (first_name, last_name, username, email, password_hash, created_at) "
                   "VALUES ('a', 'b', 'owner', 'o@example.org', 'h', 0)").run();
    }

    ~Round() {
        for (auto& p : peers) {
            if (p->session->is_open()) p->session->close();
            ::close(p->far_end);
        }
        settle();
    }
    Round(const Round&) = delete;
    Round& operator=(const Round&) = delete;

    // A connection that logged in and entered with a new character at (x, 895), opted in to everything.
    Peer& enter(const std::string& name, double x) {
        CharacterRow row;
        row.account_id = 1;
        row.name = name;
        row.stats = Json{{"Level", 1}, {"HP", 100}, {"MAX_HP", 100}, {"ATT", 10}, {"STR", 10}, {"SPD", 6}};
        row.x = x;
        row.y = 895;
        const long long id = *characters.create(row);
        inventory.give_starting_items(id);
        int fds[2];
        EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
        asio::ip::tcp::socket socket(io);
        socket.assign(asio::ip::tcp::v4(), fds[0]);
        Peer& p = *peers.emplace_back(std::make_unique<Peer>());
        p.session = std::make_shared<Session>(std::move(socket), peers.size(), callbacks);
        p.far_end = fds[1];
        p.char_id = id;
        p.session->account_id = 1;
        request(p, Json{{"action", "select_character"}, {"data", {{"char_id", id}}}});
        request(p, Json{{"action", "client_features"}, {"features", FeatureOptIn::offered_json()}});
        settle();  // everything so far is written
        return p;
    }

    // Runs what the event loop has to do now.
    void settle() {
        io.restart();
        io.poll();
    }

    void request(Peer& p, const Json& message) {
        now += 0.5;
        router.handle_line(p.session, message.dump());
    }

    ServerOptions options;
    asio::io_context io{1};
    asio::thread_pool workers{1};
    // A file: the writer thread has a connection of its own.
    std::string db_path = (std::filesystem::temp_directory_path() /
                           ("send_overflow_" + std::to_string(::getpid()) + ".db")).string();
    bool cleared = clear_database_files(db_path);
    Database db{db_path};
    SaveWriter writer{db_path, "overflow-test"};
    AccountStore accounts{db};
    CharacterStore characters{db};
    InventoryStore bag{db};
    ItemCatalogue items = ItemCatalogue::load(source_data_dir() + "/items.json");
    EnemyCatalogue enemies = EnemyCatalogue::from_json(enemy_catalogue());
    Inventory inventory{bag, items, writer};
    std::mt19937 rng{7};
    World world{options, enemies, inventory, writer, rng};
    Cluster cluster{db, db_path, "overflow-test", io};
    LoginThrottle throttle;
    PasswordHasher hasher{1, 8192};
    std::unordered_map<long long, SessionPtr> account_sessions;
    ServerContext ctx{options, io, workers, db, accounts, characters, inventory, world, writer, cluster, throttle, hasher, account_sessions};
    MessageRouter router{ctx, {}};
    SessionCallbacks callbacks;
    std::vector<std::unique_ptr<Peer>> peers;
    double now = 1000;
};

TEST(SendOverflow, NoSendChangesTheWorldUnderItsCaller) {
    struct Case {
        const char* trigger;
        // What the overflowing player (victim) and another one do; the victim is sent something.
        std::function<void(Round&, Peer& victim, Peer& other)> act;
    };
    const Case cases[] = {
        {"map chat", [](Round& t, Peer&, Peer& other) {
             t.request(other, Json{{"action", "chat"}, {"data", {{"text", "hello everyone"}}}});
         }},
        {"whisper", [](Round& t, Peer&, Peer& other) {
             t.request(other, Json{{"action", "chat"}, {"data", {{"text", "/w Victim psst"}}}});
         }},
        {"enemy update tick", [](Round& t, Peer& victim, Peer&) {
             for (int i = 0; i < 40 && !victim.session->overflowed(); ++i) {
                 t.now += 0.05;
                 t.world.tick(0.05, t.now);
             }
         }},
        {"a watched move", [](Round& t, Peer&, Peer& other) {
             t.request(other, Json{{"action", "update_state"}, {"data", {{"position", {1230, 895}}, {"direction", "left"}}}});
         }},
        {"an enemy death", [](Round& t, Peer& victim, Peer&) {
             long long prey = 0;
             for (const auto& [id, enemy] : t.world.map(100001)->enemies())
                 if (enemy.kind().kind == "prey") prey = id;
             t.request(victim, Json{{"action", "attack"},
                                    {"data", {{"target_id", prey}, {"position", {1200, 895}}, {"direction", "right"}}}});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.trigger);
        Round t;
        Peer& victim = t.enter("Victim", 1200);
        Peer& other = t.enter("Other", 1210);
        const long long victim_id = victim.char_id;
        const SessionPtr victim_session = victim.session;
        // From now on a single line is over the victim's cap.
        SessionLimits tiny;
        tiny.output_cap = 1;
        victim_session->set_limits(tiny);

        c.act(t, victim, other);
        EXPECT_TRUE(victim_session->overflowed());
        EXPECT_TRUE(t.world.player(victim_id)) << "left the world under the caller";
        EXPECT_EQ(victim_session->queued_bytes(), 0u);  // dropped, and nothing more is queued
        victim_session->send(make_line(Json{{"action", "late"}}));
        EXPECT_EQ(victim_session->queued_bytes(), 0u);

        t.settle();  // the event loop closes it
        EXPECT_FALSE(victim_session->is_open());
        EXPECT_FALSE(t.world.player(victim_id));
        EXPECT_TRUE(t.world.player(other.char_id));
        EXPECT_TRUE(other.session->is_open());
    }
}

}  // namespace
}  // namespace vd::test
