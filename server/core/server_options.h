#pragma once
// Everything the server is started with. The command line fills it; tests set it directly.
#include <optional>
#include <string>

namespace vd {

struct ServerOptions {
    std::string host = "127.0.0.1";
    unsigned short port = 5000;        // 0 picks a free port
    std::string db_path = "valdrenn.db";  // the command line's default: default_db_path()
    std::string data_dir;              // catalogues; empty: found beside the executable
    std::string maps_dir;              // TMX maps; empty: client/assets/maps of the resource base
    std::string hair_dir;              // installed hair styles; empty: found under the resource base
    bool debug_hitbox = false;
    bool debug_chat = false;           // chat lines' text in the log, not only the ids
    double save_interval = 30.0;       // seconds between saves of the players in the world
    // Writes of play queued and not yet written beyond which the requests that write are refused
    // until the database catches up (a flood of trades cannot grow the queue without end).
    int write_backlog = 2000;
    int tick_rate = 25;                // world ticks per second
    double attack_cooldown = 0.2;      // seconds between two granted attacks of one character
    double respawn_delay = 10.0;       // seconds before a killed enemy comes back
    double return_delay = 3.0;         // seconds from a fall to the return at the spawn
    // A connection that wrote less than this long ago holds its next lines back until then and
    // sends them in one write (0: no pacing, only the lines of one handler are joined).
    double flush_interval_ms = 4.0;
    // Argon2id cost. Tests lower it; 0 takes libsodium's interactive limits.
    unsigned long long hash_ops = 0;
    std::size_t hash_mem = 0;
    // Strangers: a connection must log in within this many seconds (0: no limit); at most this many
    // connections per address may wait for their login; and at most this many connections in all
    // (lowered at start to what the open-file limit leaves room for).
    double login_timeout = 30.0;
    int max_unauthenticated_per_address = 16;
    int max_connections = 2000;
    bool handle_signals = false;       // stop on SIGINT/SIGTERM (the executable sets it)
    unsigned random_seed = 0;          // 0: seeded from the clock
};

// Parses the command line. Returns nothing and fills `message` (help, version, or the error and
// the help) when the program should stop; `exit_code` is 0 for --help and --version, 2 for errors.
struct CommandLineResult {
    std::optional<ServerOptions> options;
    std::string message;
    int exit_code = 0;
};
CommandLineResult parse_command_line(int argc, char** argv);

}  // namespace vd
