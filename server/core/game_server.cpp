/*
 * Runs the game server on one asio event-loop thread: start builds the database stores, cluster
 * link, catalogues, world and message router, binds the listener, and launches the loop thread.
 * Accepted sockets become sessions, kept in a map by id; their callbacks route lines to the router
 * and remove the session when it closes. A steady timer drives fixed-rate ticks that advance the
 * world, send the cluster count and save periodically, and each tick's duration is recorded for
 * tick_stats. Shutdown runs inside the loop: it stops accepting and ticking, closes sessions,
 * saves, and stops the context. After that, stop joins the thread and releases the cluster and the
 * save writer.
 */
#include "server/core/game_server.h"

#include "common/print_line.h"
#include "server/core/server_context.h"
#include "server/core/server_paths.h"
#include "server/handlers/message_router.h"
#include "server/net/limit_log.h"

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <ctime>
#include <pthread.h>
#include <deque>
#include <filesystem>
#include <mutex>
#include <thread>
#include <unistd.h>
#include <unordered_map>

namespace vd {

namespace {
// This server's name in the lease table and on the message channel: host, process and a random
// part, so that a restarted process is a new owner.
std::string server_owner_name() {
    // The last byte stays zero, so the name is terminated even if gethostname truncates it.
    char host[128] = {};
    gethostname(host, sizeof host - 1);
    std::random_device rd;
    return std::string(host) + ":" + std::to_string(getpid()) + ":" + std::to_string(rd());
}
}  // namespace

// Members are destroyed in reverse order, so later members that refer to earlier ones go first:
// the stores before db, and ctx before everything it refers to.
struct GameServer::State {
    explicit State(const ServerOptions& o) : options(o) {}

    const ServerOptions& options;
    SessionCallbacks callbacks;  // before io: sessions refer to it until the io context is gone
    // The concurrency hint 1 matches running the context on a single thread.
    asio::io_context io{1};
    std::unique_ptr<FlushScheduler> flusher;
    asio::thread_pool workers{2};
    std::unique_ptr<Database> db;
    std::unique_ptr<AccountStore> accounts;
    std::unique_ptr<CharacterStore> characters;
    std::unique_ptr<InventoryStore> inventory_store;
    std::unique_ptr<LoginFailureStore> login_failures;
    std::unique_ptr<SaveWriter> writer;
    std::unique_ptr<Cluster> cluster;
    std::unique_ptr<ItemCatalogue> items;
    std::unique_ptr<EnemyCatalogue> enemies;
    std::unique_ptr<Inventory> inventory;
    std::unique_ptr<NpcDirectory> npcs;
    std::mt19937 rng;
    std::unique_ptr<World> world;
    LoginThrottle throttle;
    std::unique_ptr<PasswordHasher> hasher;
    std::unordered_map<long long, SessionPtr> account_sessions;
    std::unique_ptr<ServerContext> ctx;
    std::unique_ptr<MessageRouter> router;

    LimitLog limits{&ServerContext::now};
    SessionLimits session_limits;
    std::size_t max_connections = 0;
    std::unique_ptr<asio::ip::tcp::acceptor> acceptor;
    std::unique_ptr<asio::steady_timer> accept_pause;
    std::unique_ptr<asio::steady_timer> tick_timer;
    std::unique_ptr<asio::signal_set> signals;
    // Every open session by its id; a session leaves this map only through on_closed.
    std::unordered_map<std::uint64_t, SessionPtr> sessions;
    std::uint64_t next_session_id = 1;
    std::chrono::steady_clock::time_point next_tick;
    double last_tick = 0;
    double next_save = 0;
    bool stopping = false;
    std::thread thread;
    std::mutex stopped_mutex;
    bool stopped = false;

    // The loop thread sets this after writing loop_clock, and start spins on it, so loop_clock is
    // settled before start returns.
    std::atomic<bool> loop_clock_ready{false};
    std::optional<clockid_t> loop_clock;  // CPU clock of the event-loop thread

    mutable std::mutex tick_mutex;
    std::deque<double> tick_ms;  // the most recent tick durations
};

GameServer::GameServer(ServerOptions options) : options_(std::move(options)) {}

GameServer::~GameServer() { stop(); }

unsigned short GameServer::start() {
    // A second call returns the port already bound, without rebuilding anything.
    if (state_) return port_;
    state_ = std::make_unique<State>(options_);
    State& s = *state_;
    const std::string data_dir = options_.data_dir.empty() ? default_data_dir() : options_.data_dir;
    const std::string maps_dir = options_.maps_dir.empty() ? default_maps_dir() : options_.maps_dir;
    const std::string hair_dir = options_.hair_dir.empty() ? default_hair_dir() : options_.hair_dir;

    // Construction follows dependencies: the stores need db, the inventory needs the stores,
    // catalogue and writer, and the world needs enemies and inventory.
    s.db = std::make_unique<Database>(options_.db_path);
    s.accounts = std::make_unique<AccountStore>(*s.db);
    s.characters = std::make_unique<CharacterStore>(*s.db);
    s.inventory_store = std::make_unique<InventoryStore>(*s.db);
    const std::string owner = server_owner_name();
    // The writer and the cluster receive the same owner name.
    s.writer = std::make_unique<SaveWriter>(options_.db_path, owner);
    s.cluster = std::make_unique<Cluster>(*s.db, options_.db_path, owner, s.io);
    if (s.cluster->shared()) {  // the lockout counts hold on every server of the database
        s.login_failures = std::make_unique<LoginFailureStore>(*s.db);
        s.throttle.share_through(s.login_failures.get());
    }
    s.items = std::make_unique<ItemCatalogue>(ItemCatalogue::load((std::filesystem::path(data_dir) / "items.json").string()));
    s.enemies = std::make_unique<EnemyCatalogue>(EnemyCatalogue::load((std::filesystem::path(data_dir) / "enemies.json").string()));
    s.inventory = std::make_unique<Inventory>(*s.inventory_store, *s.items, *s.writer);
    // A zero seed takes one from the steady clock, so only a nonzero seed repeats a run.
    s.rng.seed(options_.random_seed ? options_.random_seed
                                    : static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count()));
    s.world = std::make_unique<World>(options_, *s.enemies, *s.inventory, *s.writer, s.rng);
    s.world->load_maps(maps_dir, ServerContext::now());
    std::map<long long, std::string> map_files;
    // Map file paths by id come from the enemy catalogue's rules and are passed to the NPC
    // directory.
    for (const auto& [map_id, rules] : s.enemies->maps())
        map_files[map_id] = (std::filesystem::path(maps_dir) / rules.file).string();
    s.npcs = std::make_unique<NpcDirectory>(
        NpcDirectory::load((std::filesystem::path(data_dir) / "npcs.json").string(), map_files, *s.items));
    s.hasher = std::make_unique<PasswordHasher>(options_.hash_ops, options_.hash_mem);
    s.ctx = std::make_unique<ServerContext>(ServerContext{options_, s.io, s.workers, *s.db, *s.accounts, *s.characters,
                                                          *s.inventory, *s.world, *s.writer, *s.cluster, s.throttle, *s.hasher,
                                                          s.account_sessions});
    s.ctx->npcs = s.npcs.get();
    s.router = std::make_unique<MessageRouter>(*s.ctx, list_hair_styles(hair_dir));

    s.callbacks.on_line = [this](const SessionPtr& session, std::string&& line) {
        state_->router->handle_line(session, line);
    };
    // A line over the session's length limit gets an error reply, and the connection closes once
    // that reply is flushed.
    s.callbacks.on_overflow = [](const SessionPtr& session) {
        session->send_json(error_message("Line too long"));
        session->close_after_flush();
    };
    s.callbacks.on_limit = [this](std::string_view kind, const std::string& line) { state_->limits.note(kind, line); };
    // The counters are refreshed after erasing, so connections_ drops by one for the closed
    // session.
    s.callbacks.on_closed = [this](const SessionPtr& session) {
        State& st = *state_;
        st.router->handle_closed(session);
        st.sessions.erase(session->id());
        connections_ = st.sessions.size();
        players_ = st.world->player_count();
    };

    asio::ip::tcp::endpoint endpoint;
    asio::error_code address_error;
    const auto address = asio::ip::make_address(options_.host, address_error);
    if (!address_error) {
        endpoint = asio::ip::tcp::endpoint(address, options_.port);
    } else {  // a host name: its first address
        asio::ip::tcp::resolver resolver(s.io);
        endpoint = *resolver.resolve(options_.host, std::to_string(options_.port)).begin();
    }
    // A zero or negative interval leaves flusher null, and sessions get no scheduler.
    if (options_.flush_interval_ms > 0) {
        const auto interval = std::chrono::duration<double, std::milli>(options_.flush_interval_ms);
        s.flusher = std::make_unique<FlushScheduler>(
            s.io, std::chrono::duration_cast<FlushScheduler::Clock::duration>(interval));
    }
    s.session_limits.login_timeout = options_.login_timeout;
    // Besides computing the cap, this raises the process's open-file soft limit.
    s.max_connections = connection_limit(options_.max_connections);
    s.accept_pause = std::make_unique<asio::steady_timer>(s.io);
    s.acceptor = std::make_unique<asio::ip::tcp::acceptor>(s.io);
    s.acceptor->open(endpoint.protocol());
    // reuse_address lets a restarted server bind the port while old connections linger in
    // TIME_WAIT.
    s.acceptor->set_option(asio::ip::tcp::acceptor::reuse_address(true));
    s.acceptor->bind(endpoint);
    s.acceptor->listen(asio::socket_base::max_listen_connections);
    // local_endpoint gives the port actually bound, which differs from options_.port when that is
    // 0.
    port_ = s.acceptor->local_endpoint().port();

    if (options_.handle_signals) {
        s.signals = std::make_unique<asio::signal_set>(s.io, SIGINT, SIGTERM);
        s.signals->async_wait([this](const asio::error_code& ec, int) {
            // Cancellation at shutdown arrives as an error and is ignored.
            if (!ec) _shutdown_in_loop();
        });
    }
    _accept();
    s.tick_timer = std::make_unique<asio::steady_timer>(s.io);
    s.last_tick = ServerContext::now();
    s.next_save = s.last_tick + options_.save_interval;
    // next_tick starts at now, so the first tick falls one period later.
    s.next_tick = std::chrono::steady_clock::now();
    _schedule_tick();

    print_line("[Server] Listening on " + options_.host + ":" + std::to_string(port_));
    s.thread = std::thread([this] {
        clockid_t clock{};
        if (pthread_getcpuclockid(pthread_self(), &clock) == 0) state_->loop_clock = clock;
        state_->loop_clock_ready = true;
        state_->io.run();
    });
    while (!s.loop_clock_ready) std::this_thread::yield();
    return port_;
}

std::size_t GameServer::connection_limit(int wanted) {
    // Every connection holds a descriptor: the soft limit goes up to the hard one, and some are kept
    // for the database, its journal, the catalogues and the maps.
    constexpr rlim_t RESERVED = 64;
    rlimit files{};
    // If the limits cannot be read, the wanted count is used unchanged.
    if (getrlimit(RLIMIT_NOFILE, &files) != 0) return static_cast<std::size_t>(wanted);
    const rlim_t before = files.rlim_cur;
    if (files.rlim_cur != files.rlim_max) {
        files.rlim_cur = files.rlim_max;
        // A refused raise keeps the old soft limit for the arithmetic below.
        if (setrlimit(RLIMIT_NOFILE, &files) != 0) files.rlim_cur = before;
    }
    std::size_t limit = static_cast<std::size_t>(wanted);
    if (files.rlim_cur != RLIM_INFINITY)
        limit = std::min<std::size_t>(limit, files.rlim_cur > 2 * RESERVED ? files.rlim_cur - RESERVED : files.rlim_cur / 2);
    // At least one connection is always allowed.
    limit = std::max<std::size_t>(limit, 1);
    const auto shown = [](rlim_t v) { return v == RLIM_INFINITY ? std::string("unlimited") : std::to_string(v); };
    print_line("[Server] Open files: " + shown(files.rlim_cur) + (before != files.rlim_cur ? " (raised from " + shown(before) + ")" : "") +
               "; at most " + std::to_string(limit) + " connections");
    return limit;
}

void GameServer::_accept() {
    State& s = *state_;
    s.acceptor->async_accept([this](const asio::error_code& ec, asio::ip::tcp::socket socket) {
        State& st = *state_;
        // After shutdown the acceptor is closed and the accept loop is not rearmed.
        if (st.stopping || ec == asio::error::operation_aborted) return;
        if (ec) {
            // Out of descriptors (or memory): try again a little later instead of spinning.
            st.limits.note("accept", "[Server] Cannot accept connections (" + ec.message() + "); trying again in " +
                                         std::to_string(ACCEPT_PAUSE_MS) + " ms");
            st.accept_pause->expires_after(std::chrono::milliseconds(ACCEPT_PAUSE_MS));
            st.accept_pause->async_wait([this](const asio::error_code& wait_error) {
                if (!wait_error && !state_->stopping) _accept();
            });
            return;
        }
        _admit(std::move(socket));
        // Rearming after each accepted socket keeps one accept outstanding.
        _accept();
    });
}

void GameServer::_admit(asio::ip::tcp::socket socket) {
    State& s = *state_;
    asio::error_code ec;
    const auto peer = socket.remote_endpoint(ec);
    if (ec) return;  // gone already
    const std::string address = peer.address().to_string();
    // A refused connection is closed at once: the socket goes with this function.
    if (s.sessions.size() >= s.max_connections) {
        s.limits.note("max_connections", "[Server] Connection from " + address + " refused: " +
                                             std::to_string(s.max_connections) + " connections open");
        return;
    }
    // Sessions without an account_id from the same address are counted, so with a limit of 4 the
    // fifth waiting connection is refused.
    const auto waiting = std::count_if(s.sessions.begin(), s.sessions.end(), [&](const auto& entry) {
        return !entry.second->account_id && entry.second->address() == address;
    });
    if (waiting >= options_.max_unauthenticated_per_address) {
        s.limits.note("unauthenticated_per_address",
                      "[Server] Connection from " + address + " refused: " + std::to_string(waiting) +
                          " connections from there have not logged in");
        return;
    }
    // Ids increase from 1 and are not reused while the server runs.
    auto session = std::make_shared<Session>(std::move(socket), s.next_session_id++, s.callbacks, s.flusher.get(),
                                             s.session_limits);
    s.sessions[session->id()] = session;
    connections_ = s.sessions.size();
    session->start();
}

void GameServer::_schedule_tick() {
    State& s = *state_;
    // The period is in microseconds: tick_rate 20 gives 50,000, and a rate of 0 or less counts as
    // 1.
    const auto period = std::chrono::microseconds(1000000 / std::max(1, options_.tick_rate));
    // Advancing from the previous deadline rather than from now keeps the rate from drifting by
    // the time the handler takes.
    s.next_tick += period;
    const auto now = std::chrono::steady_clock::now();
    // At 20 ticks a second, a deadline more than 250 ms in the past is moved to now, so missed
    // ticks are dropped instead of being run back to back.
    if (s.next_tick < now - period * 5) s.next_tick = now;  // fell far behind: do not try to catch up
    s.tick_timer->expires_at(s.next_tick);
    s.tick_timer->async_wait([this](const asio::error_code& ec) {
        // A cancelled timer ends the chain at shutdown.
        if (ec || state_->stopping) return;
        _tick();
        _schedule_tick();
    });
}

void GameServer::_tick() {
    State& s = *state_;
    const double now = ServerContext::now();
    // dt is limited to 0..0.25 s, so after a 0.4 s stall the world advances 0.25 s, and a negative
    // difference gives 0.
    const double dt = std::clamp(now - s.last_tick, 0.0, 0.25);
    s.last_tick = now;
    try {
        s.world->tick(dt, now);
        s.cluster->tick(s.world->player_count(), now);
        // next_save is set before saving, so a save that throws still waits a full interval before
        // the next try.
        if (now >= s.next_save) {
            s.next_save = now + options_.save_interval;
            s.world->save_all(now);
        }
    } catch (const std::exception& e) {
        print_line(std::string("[Server] Tick failed: ") + e.what());
    }
    players_ = s.world->player_count();
    const double ms = (ServerContext::now() - now) * 1000.0;
    std::lock_guard lock(s.tick_mutex);
    s.tick_ms.push_back(ms);
    // Only the latest 100,000 durations are kept.
    if (s.tick_ms.size() > 100000) s.tick_ms.pop_front();
}

void GameServer::_shutdown_in_loop() {
    State& s = *state_;
    // Repeated calls, from a signal and from stop, do nothing after the first.
    if (s.stopping) return;
    s.stopping = true;
    asio::error_code ec;
    if (s.acceptor) s.acceptor->close(ec);
    if (s.accept_pause) s.accept_pause->cancel();
    if (s.tick_timer) s.tick_timer->cancel();
    if (s.signals) s.signals->cancel(ec);
    if (s.flusher) s.flusher->cancel();
    // Closing a connection takes its character out of the world and saves it.
    std::vector<SessionPtr> open;
    // A copy is iterated because closing may reach on_closed, which erases from sessions.
    for (auto& [id, session] : s.sessions) open.push_back(session);
    for (auto& session : open) session->close();
    try {
        s.world->save_all(ServerContext::now());
    } catch (const std::exception& e) {
        print_line(std::string("[Server] Final save failed: ") + e.what());
    }
    print_line("[Server] Stopped");
    // Stopping the context makes run return, which ends the loop thread that stop joins.
    s.io.stop();
}

void GameServer::wait() {
    if (!state_) return;
    if (state_->thread.joinable()) state_->thread.join();
}

void GameServer::stop() {
    if (!state_) return;
    State& s = *state_;
    if (s.thread.joinable()) {
        // From the loop thread it cannot join itself, so it shuts down in place and returns,
        // leaving the workers, cluster and writer for a later call.
        if (std::this_thread::get_id() == s.thread.get_id()) {
            _shutdown_in_loop();
            return;
        }
        // Posting runs the shutdown on the loop thread, where State is used.
        asio::post(s.io, [this] { _shutdown_in_loop(); });
        s.thread.join();
    }
    // Waits for the jobs queued on the two worker threads to finish.
    s.workers.join();
    // The saves queued at the stop are written before the process ends (or named as lost): the
    // writer waits up to 10 s for them.
    s.cluster.reset();
    s.writer.reset();
    std::lock_guard lock(s.stopped_mutex);
    if (s.stopped) return;
    s.stopped = true;
}

GameServer::TickStats GameServer::tick_stats() const {
    TickStats stats;
    if (!state_) return stats;
    std::vector<double> ms;
    {
        std::lock_guard lock(state_->tick_mutex);
        ms.assign(state_->tick_ms.begin(), state_->tick_ms.end());
    }
    if (ms.empty()) return stats;
    std::sort(ms.begin(), ms.end());
    stats.ticks = ms.size();
    // The median is the upper middle: with 4 values it is index 2.
    stats.median_ms = ms[ms.size() / 2];
    // The 99th-percentile index is size*0.99 rounded down and capped at the last index: 100 values
    // give index 99, the maximum, and 1000 give 990.
    stats.p99_ms = ms[std::min(ms.size() - 1, static_cast<std::size_t>(ms.size() * 0.99))];
    return stats;
}

double GameServer::loop_cpu_seconds() const {
    // Returns 0 before start, or when the thread's CPU clock could not be obtained.
    if (!state_ || !state_->loop_clock) return 0;
    timespec ts{};
    if (clock_gettime(*state_->loop_clock, &ts) != 0) return 0;
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

void GameServer::reset_tick_stats() {
    if (!state_) return;
    std::lock_guard lock(state_->tick_mutex);
    state_->tick_ms.clear();
}

}  // namespace vd
