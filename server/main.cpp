// valdrenn-server: the reference game server.
#include "common/print_line.h"
#include "server/core/game_server.h"
#include "server/db/database.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>

int main(int argc, char** argv) {
    // When no options are returned, the message is printed and the process exits. Exit code 0
    // prints to stdout, any other code to stderr.
    auto parsed = vd::parse_command_line(argc, argv);
    if (!parsed.options) {
        std::fprintf(parsed.exit_code == 0 ? stdout : stderr, "%s\n", parsed.message.c_str());
        return parsed.exit_code;
    }
    vd::ServerOptions options = *parsed.options;
    // The server handles signals when it runs as this program.
    options.handle_signals = true;
    try {
        // For a file database, its parent folder is created first. PostgreSQL URIs are skipped,
        // and a bare file name has an empty parent, so nothing is created.
        if (!vd::Database::is_postgresql_uri(options.db_path)) {
            const std::filesystem::path db_folder = std::filesystem::path(options.db_path).parent_path();
            if (!db_folder.empty()) std::filesystem::create_directories(db_folder);
        }
        vd::print_line("[Server] Database: " + vd::Database::printable(options.db_path));
        // start, wait and stop run in this order; an exception from any of them, or from setup,
        // ends the process with exit code 1.
        vd::GameServer server(options);
        server.start();
        server.wait();
        server.stop();
    } catch (const std::exception& e) {
        vd::print_line(std::string("[Server] Cannot start: ") + e.what());
        return 1;
    }
    return 0;
}
