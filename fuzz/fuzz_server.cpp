// The server's message handling with a whole server behind it: an in-memory SQLite database, the
// catalogues, a world with one small map and its enemies, and the router with every handler. The
// input is a sequence of lines, each one request from a client, handed to MessageRouter::handle_line
// the way a connection hands over what it reads. Lines that start with '@' steer the run instead:
//   @1 / @2   the next lines come from connection 1 / 2 (two clients: take-overs, broadcasts)
//   @t        one world tick of 0.1 s          @w   eleven seconds of ticks (revive, respawn)
//   @s        the periodic save                 @c   the current connection drops; a new one opens
// Time is a counter that each line moves on by 50 ms, so a run depends on the input alone. Password
// checks finish on the worker thread before the next line. Each connection is a socket pair: every
// reply must be a JSON object with a string "action". A JSON error that reaches the router's catch, a
// request that fails on the database, or a character or account still held after every connection
// closed, aborts the run. FUZZ_SERVER_TRACE=1 prints every reply (to check what a seed reaches).
#include "common/print_line.h"
#include "server/core/login_throttle.h"
#include "server/core/password_hasher.h"
#include "server/core/server_context.h"
#include "server/core/server_paths.h"
#include "server/handlers/message_router.h"
#include "support/tmx_text.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <string_view>

namespace {

namespace fs = std::filesystem;

[[noreturn]] void fail(const std::string& why) {
    std::fprintf(stderr, "fuzz_server: %s\n", why.c_str());
    std::abort();
}

// Printed lines go nowhere, but a request that failed with a JSON or database error is a fault.
void check_printed_line(std::string_view line, void*) {
    if (line.find("[Server] Request ") == 0 && line.find(" failed: ") != std::string_view::npos)
        fail("a request failed inside the server: " + std::string(line));
}

// A 60 by 40 map of 32-pixel tiles: a floor on row 32, a platform on row 26 with a slime on it,
// and the players' start.
std::string map_text() {
    return vd::test::one_layer_map([](int r, int c) { return r == 32 || (r == 26 && c >= 20 && c < 30); },
                                   R"(  <object id="1" name="enemy_spawn" x="760" y="780" width="32" height="32">
   <properties>
    <property name="enemy" value="slime"/>
   </properties>
  </object>
  <object id="2" name="player_spawn" x="1200" y="895"/>
)");
}

bool trace() {
    static const bool on = std::getenv("FUZZ_SERVER_TRACE") != nullptr;
    return on;
}

// What lives for the whole run: the event loop, the worker, the password hasher and the catalogues.
struct Shared {
    asio::io_context io{1};
    asio::executor_work_guard<asio::io_context::executor_type> guard = asio::make_work_guard(io);
    asio::thread_pool workers{1};
    vd::ServerOptions options;
    std::string maps_dir;
    std::unique_ptr<vd::PasswordHasher> hasher;
    std::unique_ptr<vd::ItemCatalogue> items;
    std::unique_ptr<vd::EnemyCatalogue> enemies;

    Shared() {
        vd::set_line_sink(&check_printed_line, nullptr);
        const fs::path dir = fs::temp_directory_path() / ("valdrenn_fuzz_server_" + std::to_string(::getpid()));
        fs::create_directories(dir);
        maps_dir = dir.string();
        const std::string data_dir = vd::source_data_dir();
        items = std::make_unique<vd::ItemCatalogue>(vd::ItemCatalogue::load(data_dir + "/items.json"));
        enemies = std::make_unique<vd::EnemyCatalogue>(vd::EnemyCatalogue::load(data_dir + "/enemies.json"));
        for (const auto& [id, rules] : enemies->maps()) std::ofstream(dir / rules.file) << map_text();
        options.port = 0;
        options.db_path = ":memory:";
        options.debug_hitbox = true;
        options.hash_ops = 1;  // the cheapest Argon2id: the run is about the requests
        options.hash_mem = 8192;
        options.random_seed = 7;
        hasher = std::make_unique<vd::PasswordHasher>(options.hash_ops, options.hash_mem);
    }
};

Shared& shared() {
    static Shared* s = new Shared();  // lives for the whole run
    return *s;
}

// One client connection: the server's Session on one end of a socket pair, the test's reader on the other.
struct Peer {
    vd::SessionPtr session;
    int reader = -1;
    std::string pending;

    Peer() = default;
    Peer(const Peer&) = delete;
    Peer& operator=(const Peer&) = delete;
    ~Peer() {
        if (reader >= 0) ::close(reader);
    }

    void open(asio::io_context& io, std::uint64_t id, const vd::SessionCallbacks& callbacks) {
        if (reader >= 0) ::close(reader);
        int fds[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) fail("socketpair failed");
        ::fcntl(fds[1], F_SETFL, O_NONBLOCK);
        reader = fds[1];
        pending.clear();
        asio::ip::tcp::socket socket(io);
        socket.assign(asio::ip::tcp::v4(), fds[0]);
        session = std::make_shared<vd::Session>(std::move(socket), id, callbacks);
    }

    // Reads what the server wrote so far; every whole line must be a message. True when anything came.
    bool drain() {
        char buf[65536];
        bool any = false;
        for (;;) {
            const ssize_t n = ::read(reader, buf, sizeof buf);
            if (n <= 0) break;
            any = true;
            pending.append(buf, static_cast<std::size_t>(n));
        }
        std::size_t begin = 0;
        for (std::size_t end; (end = pending.find('\n', begin)) != std::string::npos; begin = end + 1) {
            const vd::Json reply = vd::Json::parse(pending.begin() + begin, pending.begin() + end, nullptr, false);
            if (trace()) std::fprintf(stderr, "<%d %s\n", reader, pending.substr(begin, end - begin).c_str());
            if (reply.is_discarded() || !reply.is_object() || !vd::get_string(reply, "action"))
                fail("the server sent a line that is not a message: " + pending.substr(begin, end - begin));
        }
        pending.erase(0, begin);
        return any;
    }
};

std::string round_database_path() {
    static int count = 0;
    const std::filesystem::path dir = std::filesystem::exists("/dev/shm") ? std::filesystem::path("/dev/shm") : std::filesystem::temp_directory_path();
    return (dir / ("valdrenn_fuzz_" + std::to_string(::getpid()) + "_" + std::to_string(++count) + ".db")).string();
}

// The round's database file, removed with its journal once every connection to it has closed.
struct RoundFile {
    std::string path;
    ~RoundFile() {
        std::error_code ec;
        for (const char* end : {"", "-wal", "-shm"}) std::filesystem::remove(path + end, ec);
    }
};

// Everything one input plays against: a fresh database and world, so that each run starts the same.
struct Round {
    Shared& sh;
    double time = 1000.0;
    // A file (in memory-backed /dev/shm when there is one): the writer thread has a connection of its own.
    RoundFile file{round_database_path()};
    const std::string& db_path = file.path;
    vd::Database db{db_path};
    vd::SaveWriter writer{db_path, "fuzz"};
    vd::AccountStore accounts{db};
    vd::CharacterStore characters{db};
    vd::InventoryStore inventory_store{db};
    vd::Inventory inventory{inventory_store, *sh.items, writer};
    std::mt19937 rng{7};
    vd::World world{sh.options, *sh.enemies, inventory, writer, rng};
    vd::Cluster cluster{db, db_path, "fuzz", sh.io};
    vd::LoginThrottle throttle;
    std::unordered_map<long long, vd::SessionPtr> account_sessions;
    vd::ServerContext ctx{sh.options, sh.io,      sh.workers, db,       accounts,        characters,
                          inventory,  world,      writer,     cluster,    throttle, *sh.hasher, account_sessions};
    vd::MessageRouter router{ctx, {}};
    vd::SessionCallbacks callbacks;
    std::array<Peer, 2> peers;
    std::uint64_t next_id = 1;

    explicit Round(Shared& s) : sh(s) {
        ctx.clock = [this] { return time; };
        world.load_maps(sh.maps_dir, time);
        callbacks.on_line = [](const vd::SessionPtr&, std::string&&) {};
        callbacks.on_overflow = [](const vd::SessionPtr&) {};
        callbacks.on_closed = [this](const vd::SessionPtr& session) { router.handle_closed(session); };
        for (Peer& p : peers) p.open(sh.io, next_id++, callbacks);
    }

    // Runs what the requests left to do (password checks, writes) and reads every reply.
    void settle() {
        for (Peer& p : peers) {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (p.session->login_pending) {
                sh.io.run_one_for(std::chrono::milliseconds(100));
                if (std::chrono::steady_clock::now() > deadline) fail("a login or sign-up never finished");
            }
        }
        for (;;) {
            bool any = sh.io.poll() > 0;
            for (Peer& p : peers) any = p.drain() || any;
            if (!any) break;
        }
    }

    // A connection closed by the server (taken over) comes back as a new one, like a reconnecting client.
    Peer& connected(std::size_t which) {
        Peer& p = peers[which];
        if (!p.session->is_open()) p.open(sh.io, next_id++, callbacks);
        return p;
    }

    void tick(double seconds) {
        time += seconds;
        try {
            world.tick(seconds, time);
        } catch (const std::exception& e) {
            fail(std::string("a world tick failed: ") + e.what());
        }
    }

    void command(std::string_view line, std::size_t& current) {
        const char c = line.size() > 1 ? line[1] : '\0';
        if (c == '1' || c == '2') {
            current = static_cast<std::size_t>(c - '1');
        } else if (c == 't') {
            tick(0.1);
        } else if (c == 'w') {
            for (int i = 0; i < 44; ++i) tick(0.25);
        } else if (c == 's') {
            world.save_all(time);
        } else if (c == 'c') {
            connected(current).session->close();
            connected(current);
        }
        settle();
    }

    void run(std::string_view input) {
        std::size_t current = 0;
        std::size_t begin = 0;
        while (begin < input.size()) {
            std::size_t end = input.find('\n', begin);
            if (end == std::string_view::npos) end = input.size();
            const std::string_view line = input.substr(begin, end - begin);
            begin = end + 1;
            if (!line.empty() && line[0] == '@') {
                command(line, current);
                continue;
            }
            time += 0.05;
            router.handle_line(connected(current).session, std::string(line));
            settle();
        }
    }

    ~Round() {
        for (Peer& p : peers) p.session->close();
        settle();
        if (world.player_count() != 0) fail("a character stayed in the world after every connection closed");
        if (!account_sessions.empty()) fail("an account stayed logged in after every connection closed");
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Round round(shared());
    round.run(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
