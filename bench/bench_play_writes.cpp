// The event loop while the writes of play go on: loot falling into bags, purchases and sales. A
// server runs in this process on a fresh database, with BOTS players beside a merchant and four
// prey that die at one blow and drop a gel; each bot buys a potion, sells it back, strikes a prey
// and sells a gel, as fast as the replies come. A watcher asks for the map state meanwhile: its
// round trip is how long a request waits for the event loop. Printed: the tick p99, the watcher's
// round trip p50 / p99, the writes of play (replies of trades and loot) a second, and how long the
// stop took (it writes what is still queued: how far the writer was behind).
//   build/valdrenn-bench --filter play_writes --runs 3
//   scripts/cluster --servers 0 -- build/valdrenn-bench --filter play_writes --runs 3   (PostgreSQL too)
#include "bench_registry.h"

#include "common/json_util.h"
#include "common/print_line.h"
#include "server/core/game_server.h"
#include "server/core/server_paths.h"
#include "server/db/database.h"
#include "server/net/asio_config.h"
#include "tests/support/tmx_text.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <set>
#include <thread>

namespace {

constexpr int BOTS = 12;
constexpr double SECONDS = 10.0;
constexpr long long MIRA = 11;

// One blocking connection speaking newline-terminated JSON.
class LineSocket {
public:
    explicit LineSocket(unsigned short port) : socket_(io_) {
        socket_.connect(asio::ip::tcp::endpoint(asio::ip::make_address("127.0.0.1"), port));
        socket_.set_option(asio::ip::tcp::no_delay(true));
    }
    void send(const vd::Json& message) {
        const std::string line = message.dump() + "\n";
        asio::write(socket_, asio::buffer(line));
    }
    vd::Json read() {
        std::size_t end;
        while ((end = buffer_.find('\n')) == std::string::npos) {
            char chunk[65536];
            const std::size_t n = socket_.read_some(asio::buffer(chunk));
            buffer_.append(chunk, n);
        }
        const std::string line = buffer_.substr(0, end);
        buffer_.erase(0, end + 1);
        return vd::Json::parse(line, nullptr, false);
    }
    // Reads until a message whose action is one of `actions`; every other message goes to `seen`.
    template <class Seen>
    vd::Json read_until(std::initializer_list<const char*> actions, Seen&& seen) {
        for (;;) {
            vd::Json m = read();
            const std::string action = vd::string_or(m, "action", "");
            for (const char* a : actions)
                if (action == a) return m;
            seen(m);
        }
    }

private:
    asio::io_context io_;
    asio::ip::tcp::socket socket_;
    std::string buffer_;
};

void ignore(const vd::Json&) {}

// Signs up, logs in, creates a character with plenty of gold and enters with every addition.
// `tag` and `n` make the names: a user "p<tag>x<n>" with a character "W<tag><n>".
std::unique_ptr<LineSocket> enter(unsigned short port, const std::string& db, const std::string& tag, int n, vd::Json* entered) {
    const std::string user = "p" + tag + "x" + std::to_string(n);
    auto s = std::make_unique<LineSocket>(port);
    s->send({{"action", "signup"},
             {"data", {{"first_name", "B"}, {"last_name", "W"}, {"username", user}, {"email", user + "@bench.local"},
                       {"password", "secret1"}, {"confirm_password", "secret1"}}}});
    s->read_until({"signup_ok", "signup_failed"}, ignore);
    s->send({{"action", "login"}, {"data", {{"username", user}, {"password", "secret1"}}}});
    s->read_until({"character_list", "login_failed"}, ignore);
    s->send({{"action", "create_character"}, {"data", {{"name", "W" + tag + std::to_string(n)}, {"gender", "Male"}}}});
    const vd::Json created = s->read_until({"character_created", "error"}, ignore);
    const long long id = created["character"].value("id", 0LL);
    {
        vd::Database d(db);
        d.prepare("UPDATE characters SET gold = 100000000 WHERE id = ?1").bind(1, id).run();
    }
    s->send({{"action", "select_character"}, {"data", {{"char_id", id}}}});
    *entered = s->read_until({"enter_game_ok"}, ignore);
    s->send({{"action", "client_features"}, {"features", {"vitals", "death", "rewards", "potions", "chat", "shop"}}});
    return s;
}

// What one bot does until `stop`: buy, sell back, strike, sell a gel. Counts the writes of play.
void play(LineSocket& s, const vd::Json& entered, const std::atomic<bool>& stop, std::atomic<long long>& writes) {
    std::set<long long> prey;
    for (const vd::Json& e : vd::array_or_empty(entered, "enemies")) prey.insert(e.value("id", 0LL));
    std::optional<long long> gel;
    const auto seen = [&](const vd::Json& m) {
        const std::string action = vd::string_or(m, "action", "");
        if (action == "enemy_spawn") prey.insert(m["data"].value("id", 0LL));
        if (action == "enemy_death") prey.erase(m["data"].value("id", 0LL));
        if (action == "item_dropped_from_enemy") {
            gel = m["data"]["item"].value("id", 0LL);
            writes.fetch_add(1);
        }
    };
    while (!stop) {
        s.send({{"action", "shop_buy"}, {"data", {{"npc_id", MIRA}, {"item_id", "health_potion"}}}});
        vd::Json bought = s.read_until({"shop_bought", "shop_refused", "error"}, seen);
        if (bought["action"] == "shop_bought") {
            writes.fetch_add(1);
            s.send({{"action", "shop_sell"},
                    {"data", {{"npc_id", MIRA}, {"inventory_item_id", bought["data"]["item"]["id"]}, {"quantity", 1}}}});
            if (s.read_until({"shop_sold", "shop_refused", "error"}, seen)["action"] == "shop_sold") writes.fetch_add(1);
        }
        if (!prey.empty()) {
            s.send({{"action", "attack"},
                    {"data", {{"target_id", *prey.begin()}, {"position", {1200.0, 895.0}}, {"direction", "right"}}}});
            s.read_until({"attack_ok", "error"}, seen);
        }
        if (gel) {
            s.send({{"action", "shop_sell"}, {"data", {{"npc_id", MIRA}, {"inventory_item_id", *gel}, {"quantity", 1}}}});
            const vd::Json sold = s.read_until({"shop_sold", "shop_refused", "error"}, seen);
            if (sold["action"] == "shop_sold") {
                writes.fetch_add(1);
                if (sold["data"].value("quantity_left", 0) == 0) gel.reset();
            } else {
                gel.reset();
            }
        }
    }
}

// A flat ground at y 1024 with the spawn at (1200, 895), Mira at x 1000 (in reach of the spawn) and
// the prey at x 1300 (in reach of a blow from the spawn).
void write_world(const std::filesystem::path& dir) {
    std::filesystem::create_directories(dir / "maps");
    std::filesystem::create_directories(dir / "data");
    std::ifstream in(vd::source_data_dir() + "/items.json");
    vd::Json items = vd::Json::parse(in);
    std::ofstream(dir / "data" / "items.json") << items.dump(1);
    vd::Json prey = {{"name", "Prey"}, {"health", 1}, {"damage", 0}, {"speed", 0}, {"aggro_range", 0},
                     {"attack_cooldown", 1.0}, {"xp", 1}, {"gold", {{"min", 1}, {"max", 1}}},
                     {"actions", {{"idle", {{"sprite_path", "assets/images/enemies/slime/idle.png"}, {"frame_count", 4}}}}},
                     {"loot", vd::Json::array({{{"item_id", "slime_gel"}, {"chance", 1.0}, {"min", 1}, {"max", 1}}})}};
    vd::Json spawns = vd::Json::array();
    for (int i = 0; i < 4; ++i) spawns.push_back({{"kind", "prey"}, {"x", 1300}});
    std::ofstream(dir / "data" / "enemies.json")
        << vd::Json{{"kinds", {{"prey", prey}}}, {"maps", {{"100001", {{"file", "town.tmx"}, {"spawns", spawns}}}}}}.dump(1);
    std::ofstream(dir / "data" / "npcs.json")
        << vd::Json{{"npcs", {{"11", {{"lines", {"Welcome!"}}, {"stock", {{{"item_id", "health_potion"}, {"price", 1}}}}}}}}}
               .dump(1);
    const std::string mira =
        " <objectgroup id=\"9\" name=\"npcs\">\n  <object id=\"2\" name=\"Mira\" x=\"1000\" y=\"896\" width=\"96\" "
        "height=\"128\">\n   <properties>\n    <property name=\"kind\" value=\"merchant\"/>\n    <property name=\"name\" "
        "value=\"Mira\"/>\n    <property name=\"npc_id\" type=\"int\" value=\"11\"/>\n   </properties>\n  </object>\n"
        " </objectgroup>\n";
    std::string map = vd::test::one_layer_map([](int r, int) { return r == 32; },
                                              "  <object id=\"1\" name=\"player_spawn\" x=\"1200\" y=\"895\"/>\n");
    map.insert(map.rfind("</map>"), mira);
    std::ofstream(dir / "maps" / "town.tmx") << map;
}

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size())))];
}

void discard(std::string_view, void*) {}

std::vector<vd::bench::Figure> run(const std::string& engine, const std::string& db, const std::filesystem::path& world) {
    vd::ServerOptions options;
    options.port = 0;
    options.db_path = db;
    options.data_dir = (world / "data").string();
    options.maps_dir = (world / "maps").string();
    options.respawn_delay = 0.0;
    options.attack_cooldown = 0.05;
    options.save_interval = 1.0;
    options.hash_ops = 1;
    options.hash_mem = 8192;
    vd::set_line_sink(discard, nullptr);  // one line a trade would be the terminal's cost, not the loop's
    vd::GameServer server(options);
    const unsigned short port = server.start();
    const std::string tag = std::to_string(std::random_device{}() % 1000000);

    std::vector<std::unique_ptr<LineSocket>> bots;
    std::vector<vd::Json> entered(BOTS);
    for (int i = 0; i < BOTS; ++i) bots.push_back(enter(port, db, tag, i, &entered[i]));
    vd::Json watcher_entered;
    auto watcher = enter(port, db, tag, 99, &watcher_entered);

    std::atomic<bool> stop{false};
    std::atomic<long long> writes{0};
    server.reset_tick_stats();
    std::vector<std::thread> threads;
    for (int i = 0; i < BOTS; ++i) threads.emplace_back([&, i] { play(*bots[i], entered[i], stop, writes); });
    std::vector<double> round_trips;
    const double t0 = vd::bench::now_ms();
    while (vd::bench::now_ms() - t0 < SECONDS * 1000.0) {
        const double sent = vd::bench::now_ms();
        watcher->send({{"action", "request_map_state"}});
        watcher->read_until({"map_snapshot"}, ignore);
        round_trips.push_back(vd::bench::now_ms() - sent);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    const double seconds = (vd::bench::now_ms() - t0) / 1000.0;
    const vd::GameServer::TickStats ticks = server.tick_stats();
    stop = true;
    for (auto& t : threads) t.join();
    // The stop writes what is still queued: how far the writes of play were behind.
    const double stop_started = vd::bench::now_ms();
    server.stop();
    const double stop_ms = vd::bench::now_ms() - stop_started;
    vd::set_line_sink(nullptr, nullptr);
    return {{"play_writes_" + engine + "_tick_p99", ticks.p99_ms, "ms"},
            {"play_writes_" + engine + "_request_p50", percentile(round_trips, 0.5), "ms"},
            {"play_writes_" + engine + "_request_p99", percentile(round_trips, 0.99), "ms"},
            {"play_writes_" + engine + "_writes", static_cast<double>(writes.load()) / seconds, "writes/s"},
            {"play_writes_" + engine + "_stop", stop_ms, "ms"}};
}

}  // namespace

VD_BENCH(play_writes) {
    const auto dir = std::filesystem::temp_directory_path() / ("valdrenn_play_writes_" + std::to_string(std::random_device{}()));
    write_world(dir);
    std::vector<vd::bench::Figure> out = run("sqlite", (dir / "bench.db").string(), dir);
    if (const char* pg = std::getenv("VALDRENN_PG_URI"); pg && *pg) {
        auto more = run("postgresql", pg, dir);
        out.insert(out.end(), more.begin(), more.end());
    }
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    return out;
}
