#pragma once
// The reference game server: accounts, characters and the world behind one TCP port.
//
//   GameServer server(options);        // options.port = 0 picks a free port
//   unsigned short port = server.start();   // opens the database, binds, runs on its own thread
//   ...
//   server.stop();                     // saves every character in the world and closes everything
#include "server/core/server_options.h"
#include "server/net/asio_config.h"

#include <atomic>
#include <cstddef>
#include <memory>
#include <string>

namespace vd {

class GameServer {
public:
    explicit GameServer(ServerOptions options);
    ~GameServer();
    GameServer(const GameServer&) = delete;
    GameServer& operator=(const GameServer&) = delete;

    // Opens the database, loads the catalogues and maps, binds and starts the event loop on its
    // own thread. Returns the bound port. Throws std::exception when anything cannot be set up.
    unsigned short start();
    // Blocks until the server has stopped (stop(), or SIGINT/SIGTERM with handle_signals).
    void wait();
    // Saves everything and closes every connection; safe from any thread, idempotent.
    void stop();

    unsigned short port() const { return port_; }
    std::size_t connection_count() const { return connections_.load(); }
    std::size_t players_in_world() const { return players_.load(); }

    // Recent tick durations, for the load benchmark: median and 99th percentile, milliseconds.
    struct TickStats {
        double median_ms = 0;
        double p99_ms = 0;
        std::size_t ticks = 0;
    };
    TickStats tick_stats() const;
    void reset_tick_stats();
    // CPU time used so far by the event-loop thread (connections, requests and ticks), seconds.
    double loop_cpu_seconds() const;

    // Raises the soft open-file limit to the hard one and returns how many connections fit under it
    // (at most `wanted`). Prints both.
    static std::size_t connection_limit(int wanted);

private:
    static constexpr int ACCEPT_PAUSE_MS = 100;

    void _accept();
    void _admit(asio::ip::tcp::socket socket);
    void _schedule_tick();
    void _tick();
    void _shutdown_in_loop();

    struct State;
    std::unique_ptr<State> state_;
    ServerOptions options_;
    unsigned short port_ = 0;
    std::atomic<std::size_t> connections_{0};
    std::atomic<std::size_t> players_{0};
};

}  // namespace vd
